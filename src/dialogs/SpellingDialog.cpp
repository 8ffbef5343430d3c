/*
 * Shows one doubtful word inside its context and lets the user replace or ignore it. The caller
 * fills the public fields and calls DoModal, which loads them into the widgets through
 * OnInitDialog and then runs the dialog. The line edit is the meeting point: picking a suggestion
 * writes into it, typing changes it directly, and m_strChangeTo follows it either way. Change,
 * Ignore and Cancel each end the dialog with their own id as its result.
 */
#include "dialogs/SpellingDialog.h"

#include "foundation/ErrorLog.h"
#include "platform/LanguageResources.h"
#include "platform/StringIds.h"
#include "platform/UiService.h"
#include "spelling/SpellChecker.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
// The context as the box holds it: a line break is one character there.
QString BoxText(const CString& bytes)
{
    QString text = QString::fromUtf8(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// A byte offset into the context as a position in the box, which counts characters.
int BoxPosition(const CString& context, int byteOffset)
{
    // An offset outside the context is moved to its nearest end. The bytes before it are converted
    // just as the whole text is, and their length is the position: for "é", a two-byte line break
    // and "ab", byte offset 4 gives position 2.
    const int clamped = std::clamp(byteOffset, 0, int(context.size()));
    return int(BoxText(context.left(clamped)).size());
}
}

CSpellingDialog::CSpellingDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(IDD));
    m_context_box = new QTextEdit(this);
    m_context_box->setObjectName(QString::number(IDC_SPELLING_CONTEXT));
    m_context_box->setReadOnly(true);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QString::number(IDC_SPELLING_CHANGE_TO));
    m_list = new QListWidget(this);
    m_list->setObjectName(QString::number(IDC_SPELLING_SUGGESTIONS));
    m_change = new QPushButton(ResString(IDS_SPELLING_CHANGE), this);
    m_change->setObjectName(QString::number(IDC_SPELLING_CHANGE));
    m_change->setDefault(true);
    auto* ignore = new QPushButton(ResString(IDS_SPELLING_IGNORE), this);
    ignore->setObjectName(QString::number(IDC_SPELLING_IGNORE));
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QString::number(IDCANCEL));

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(ResString(IDS_SPELLING_CONTEXT), this), 0, 0, 1, 2);
    grid->addWidget(m_context_box, 1, 0, 1, 2);
    auto* changeLabel = new QLabel(ResString(IDS_SPELLING_CHANGE_TO), this);
    changeLabel->setBuddy(m_edit);
    grid->addWidget(changeLabel, 2, 0);
    grid->addWidget(m_edit, 2, 1);
    auto* listLabel = new QLabel(ResString(IDS_SPELLING_SUGGESTIONS), this);
    listLabel->setBuddy(m_list);
    grid->addWidget(listLabel, 3, 0, Qt::AlignTop);
    grid->addWidget(m_list, 3, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_change);
    buttons->addWidget(ignore);
    buttons->addWidget(cancel);
    buttons->addStretch();
    grid->addLayout(buttons, 1, 2, 3, 1);

    connect(m_list, &QListWidget::currentRowChanged, this, [this] { OnSelchangeSpellingSuggestions(); });
    connect(m_edit, &QLineEdit::textChanged, this, [this] { OnChangeSpellingChangeTo(); });
    connect(m_change, &QPushButton::clicked, this, [this] { OnChange(); });
    connect(ignore, &QPushButton::clicked, this, [this] { OnIgnore(); });
    connect(cancel, &QPushButton::clicked, this, &CSpellingDialog::reject);
}

int CSpellingDialog::DoModal()
{
    // The widgets are filled before the dialog runs; if that fails, the caller gets the same
    // result as for a cancel.
    if (!OnInitDialog())
        return IDCANCEL;
    return Ui().DoModal({objectName(), this, [this] { return exec(); }});
}

// QDialog's own reject would end with QDialog::Rejected, which is 0, instead of IDCANCEL.
void CSpellingDialog::reject() { done(IDCANCEL); }

bool CSpellingDialog::OnInitDialog()
{
    DEF_TRY
    setWindowTitle(ResString(IDS_SPELLING_TITLE) + QStringLiteral(": ")
                   + CSpellChecker::GetSpellLanguageName(GetSpellLanguage()));
    m_list->clear();
    if (m_suggestions.isEmpty()) {
        // This row is only a message. OnSelchangeSpellingSuggestions returns while m_suggestions
        // is empty, so the message never reaches the edit.
        m_list->addItem(ResString(IDS_SPELL_NO_SUGGESTIONS));
        m_list->setEnabled(false);
    } else {
        m_list->setEnabled(true);
        m_list->addItems(m_suggestions);
        m_strChangeTo = m_suggestions.first();
        // Selecting the first row would otherwise run OnSelchangeSpellingSuggestions in the middle
        // of the setup; the edit is filled further down, once for both branches.
        const QSignalBlocker quiet(m_list);
        m_list->setCurrentRow(0);
    }

    m_context_box->setPlainText(BoxText(m_context));
    QTextCursor word(m_context_box->document());
    word.setPosition(BoxPosition(m_context, m_nWordStart));
    // Moving with KeepAnchor selects from the word's start to its end, and the format is merged
    // into that selection alone.
    word.setPosition(BoxPosition(m_context, m_nWordEnd), QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    // A COLORREF holds red in its low byte, then green, then blue, so 0x0000FF splits into 255, 0,
    // 0.
    format.setForeground(QColor(int(WORD_COLOR & 0xFF), int((WORD_COLOR >> 8) & 0xFF), int((WORD_COLOR >> 16) & 0xFF)));
    word.mergeCharFormat(format);
    // The word shows by its format; the box keeps no selection of its own.
    QTextCursor caret(m_context_box->document());
    caret.setPosition(BoxPosition(m_context, m_nWordStart));
    m_context_box->setTextCursor(caret);

    m_edit->setText(m_strChangeTo);
    // setText sends no signal when the text is unchanged, so the state of Change is brought up to
    // date by a direct call.
    OnChangeSpellingChangeTo();
    // This comes after the call above, which may have enabled Change for a word the caller left in
    // m_strChangeTo. Typing turns the button on again through textChanged.
    if (m_suggestions.isEmpty())
        m_change->setEnabled(false);
    return true;
    DEF_CATCH("CSpellingDialog::OnInitDialog")
    return false;
}

void CSpellingDialog::OnSelchangeSpellingSuggestions()
{
    DEF_TRY
    const int row = m_list->currentRow();
    // The row is -1 when the list has no current item.
    if (m_suggestions.isEmpty() || row < 0 || row >= m_suggestions.size())
        return;
    m_strChangeTo = m_suggestions[row];
    // A changed text comes back through OnChangeSpellingChangeTo, which stores it again and
    // enables Change; that method leaves the list alone, so the chain ends there.
    m_edit->setText(m_strChangeTo);
    DEF_CATCH("CSpellingDialog::OnSelchangeSpellingSuggestions")
}

void CSpellingDialog::OnChangeSpellingChangeTo()
{
    DEF_TRY
    m_strChangeTo = m_edit->text();
    m_change->setEnabled(!m_strChangeTo.isEmpty());
    DEF_CATCH("CSpellingDialog::OnChangeSpellingChangeTo")
}

void CSpellingDialog::OnChange()
{
    DEF_TRY
    // The edit already follows the list, so what it holds is what the user wants, typed or chosen.
    m_strChangeTo = m_edit->text();
    done(IDC_SPELLING_CHANGE);
    DEF_CATCH("CSpellingDialog::OnChange")
}

void CSpellingDialog::OnIgnore()
{
    DEF_TRY
    done(IDC_SPELLING_IGNORE);
    DEF_CATCH("CSpellingDialog::OnIgnore")
}
