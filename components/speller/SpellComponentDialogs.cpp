/*
 * Builds the speller's two modal windows and turns what the user did into values the caller reads
 * once the run is over. In the correction dialog, the list of suggestions feeds the edit line, the
 * edit line decides whether Change can be pressed, and the button pressed sets the code that the
 * run returns. The language dialog shows readable names but keeps the dictionary's own name with
 * each row, and that name is what it answers. Both hand their object name and their exec call to
 * the UI service instead of opening themselves.
 */
#include "SpellComponentDialogs.h"

#include "platform/UiService.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace speller {

CorrectionDialog::CorrectionDialog(const QString& word, const QStringList& suggestions, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SpellCorrection"));
    setWindowTitle(tr("Spelling"));
    auto* grid = new QGridLayout(this);
    auto* wordLabel = new QLabel(tr("Not in the dictionary:"), this);
    auto* wordText = new QLabel(word, this);
    wordText->setObjectName(QStringLiteral("word"));
    // The word comes from the checked text; plain format shows something like "<b>" as typed
    // instead of reading it as markup.
    wordText->setTextFormat(Qt::PlainText);
    QFont bold = wordText->font();
    bold.setBold(true);
    wordText->setFont(bold);
    m_changeTo = new QLineEdit(this);
    m_changeTo->setObjectName(QStringLiteral("changeTo"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("suggestions"));
    m_list->addItems(suggestions);
    m_change = new QPushButton(tr("&Change"), this);
    m_change->setObjectName(QStringLiteral("change"));
    m_change->setDefault(true);
    auto* ignore = new QPushButton(tr("&Ignore"), this);
    ignore->setObjectName(QStringLiteral("ignore"));
    auto* add = new QPushButton(tr("&Add to my words"), this);
    add->setObjectName(QStringLiteral("add"));
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));

    grid->addWidget(wordLabel, 0, 0);
    grid->addWidget(wordText, 0, 1);
    auto* changeLabel = new QLabel(tr("Change &to:"), this);
    changeLabel->setBuddy(m_changeTo);
    grid->addWidget(changeLabel, 1, 0);
    grid->addWidget(m_changeTo, 1, 1);
    auto* listLabel = new QLabel(tr("&Suggestions:"), this);
    listLabel->setBuddy(m_list);
    grid->addWidget(listLabel, 2, 0, Qt::AlignTop);
    grid->addWidget(m_list, 2, 1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {m_change, ignore, add, cancel})
        buttons->addWidget(b);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 3, 1);

    // Connected before the first row is selected below, so that the selection already fills the
    // edit line. Typing there does not change the list.
    connect(m_list, &QListWidget::currentTextChanged, m_changeTo, &QLineEdit::setText);
    connect(m_changeTo, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_change->setEnabled(!text.isEmpty()); });
    connect(m_change, &QPushButton::clicked, this, [this] { done(Change); });
    connect(ignore, &QPushButton::clicked, this, [this] { done(Ignore); });
    connect(add, &QPushButton::clicked, this, [this] { done(AddWord); });
    // reject closes with 0, which is none of the Choice values, so the caller can tell a cancel
    // from the other buttons.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // With nothing to suggest, the refused word itself is offered for correcting by hand.
    if (suggestions.isEmpty())
        m_changeTo->setText(word);
    else
        m_list->setCurrentRow(0);
    // Needed because textChanged is not sent when the text stays empty, which would leave Change
    // enabled.
    m_change->setEnabled(!m_changeTo->text().isEmpty());
}

QString CorrectionDialog::ChangeTo() const { return m_changeTo->text(); }

int CorrectionDialog::Run()
{
    return Ui().DoModal({objectName(), this, [this] { return exec(); }});
}

LanguageDialog::LanguageDialog(const QStringList& names, const QString& current, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SpellLanguage"));
    setWindowTitle(tr("Spelling language"));
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("languages"));
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(DisplayName(name), m_list);
        // The row's text is only for reading; Chosen answers from this stored name.
        item->setData(Qt::UserRole, name);
    }
    // indexOf gives -1 for a language that is not in the list, and the first row is taken instead.
    const int row = names.indexOf(current);
    m_list->setCurrentRow(row >= 0 ? row : 0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* label = new QLabel(tr("Check spelling &in:"), this);
    label->setBuddy(m_list);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

QString LanguageDialog::Chosen() const
{
    const QListWidgetItem* item = m_list->currentItem();
    // An empty list has no current item, and the caller takes the empty name as no choice.
    return item ? item->data(Qt::UserRole).toString() : QString();
}

int LanguageDialog::Run()
{
    return Ui().DoModal({objectName(), this, [this] { return exec(); }});
}

QString DisplayName(const QString& dictionary)
{
    const QLocale locale(dictionary);
    // QLocale falls back to the C locale for a name it cannot read, and such a dictionary is shown
    // by its bare name.
    if (locale.language() == QLocale::C)
        return dictionary;
    QString name = QLocale::languageToString(locale.language());
    // QLocale fills in a territory even for a bare "de", so one is shown only when the name
    // carries it: "de" becomes "German - de".
    if (dictionary.contains(QLatin1Char('_')))
        name += QStringLiteral(" (%1)").arg(QLocale::territoryToString(locale.territory()));
    return name + QStringLiteral(" - ") + dictionary;
}

}
