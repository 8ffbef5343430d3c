/*
 * Fills a list with the spelling languages the spell checker enumerates and returns the one
 * picked. DoModal runs OnInitDialog before showing anything, so the caller must set
 * m_initialLanguage first. Each row carries its language id as item data, which GetCurLID and
 * SetCurLID use to translate between rows and ids.
 */
#include "dialogs/SelectLanguageDialog.h"

#include "foundation/ErrorLog.h"
#include "platform/LanguageResources.h"
#include "platform/StringIds.h"
#include "platform/UiService.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

CSelectLanguageDialog::CSelectLanguageDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(ResString(IDS_SELECT_LANGUAGE_TITLE));
    m_list = new QListWidget(this);
    m_list->setObjectName(QString::number(IDC_LANGUAGE_LIST));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &CSelectLanguageDialog::reject);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(ResString(IDS_SELECT_LANGUAGE_LIST), this);
    label->setBuddy(m_list);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

// If the list cannot be prepared, the caller gets IDCANCEL and no window appears.
int CSelectLanguageDialog::DoModal()
{
    if (!OnInitDialog())
        return IDCANCEL;
    return Ui().DoModal({objectName(), this, [this] { return exec(); }});
}

// DoModal passes on exec()'s result unchanged, and the base reject would end with
// QDialog::Rejected, which is 0 and not IDCANCEL.
void CSelectLanguageDialog::reject() { done(IDCANCEL); }

bool CSelectLanguageDialog::OnInitDialog()
{
    DEF_TRY
    m_list->clear();
    for (int index = 0;; ++index) {
        const LCID lcid = CSpellChecker::EnumSpellLocales(index);
        // -1 ends the enumeration, while -2 skips just this index. Results of 1033, -2, 1031 and
        // -1 give two rows.
        if (lcid == -1)
            break;
        if (lcid == -2)
            continue;
        auto* item = new QListWidgetItem(CSpellChecker::GetSpellLanguageName(lcid), m_list);
        item->setData(Qt::UserRole, lcid);
    }
    if (m_initialLanguage == -1) {
        if (m_list->count() > 0)
            m_list->setCurrentRow(0);
    } else {
        SetCurLID(m_initialLanguage);
    }
    // Set here so that a cancel returns the initial language, even when that language is not in
    // the list and the first row is highlighted instead.
    m_chosenLanguage = m_initialLanguage;
    return true;
    DEF_CATCH("CSelectLanguageDialog::OnInitDialog")
    return false;
}

LCID CSelectLanguageDialog::GetCurLID() const
{
    DEF_TRY
    const QListWidgetItem* item = m_list->currentItem();
    // -1 means no row is current, as with an empty list.
    return item ? item->data(Qt::UserRole).toInt() : -1;
    DEF_CATCH("CSelectLanguageDialog::GetCurLID")
    return -1;
}

// Selects the first row when the language is not found; an empty list is left without a selection.
void CSelectLanguageDialog::SetCurLID(LCID lcid)
{
    DEF_TRY
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->data(Qt::UserRole).toInt() == lcid) {
            m_list->setCurrentRow(row);
            return;
        }
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    DEF_CATCH("CSelectLanguageDialog::SetCurLID")
}

void CSelectLanguageDialog::OnOK()
{
    DEF_TRY
    m_chosenLanguage = GetCurLID();
    done(IDOK);
    DEF_CATCH("CSelectLanguageDialog::OnOK")
}
