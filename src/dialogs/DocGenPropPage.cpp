/*
 * Lets the user edit four strings of the document options and copies them back. The page object
 * holds the strings; the window made by CreatePage fills them from its edits or shows them when
 * UpdateData asks. Without a window the strings pass directly between fields and record.
 */
#include "dialogs/DocGenPropPage.h"

#include "document/DocFileFormat.h"
#include "foundation/ErrorLog.h"
#include "foundation/UtilFn.h"
#include "platform/LanguageResources.h"
#include "platform/StringIds.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

class CDocGenPageWindow final : public CPropertyPage {
public:
    CDocGenPageWindow(CDocGenPropPage& page, QWidget* parent) : CPropertyPage(page, CDocGenPropPage::IDD, parent), m_page(page)
    {
        auto* form = new QFormLayout(this);
        const unsigned labels[] = {IDS_DOCPROP_INFO_A, IDS_DOCPROP_INFO_B, IDS_DOCPROP_INFO_C, IDS_DOCPROP_INFO_D};
        for (int i = 0; i < CDocGenPropPage::kInfoCount; ++i) {
            m_edits[i] = new QLineEdit(this);
            // The ids run on from IDC_INFO_A, so the third edit (i = 2) is 1232.
            m_edits[i]->setObjectName(QString::number(CDocGenPropPage::IDC_INFO_A + i));
            m_edits[i]->setMaxLength(CDocGenPropPage::kInfoLimit);
            m_edits[i]->setReadOnly(page.m_bReadOnly != 0);
            m_edits[i]->setMinimumWidth(320);
            connect(m_edits[i], &QLineEdit::textChanged, this, [this] { m_page.OnChangeEdit(); });
            form->addRow(ResString(labels[i]), m_edits[i]);
        }
    }

    // 254 two-byte letters satisfy the edit's limit but make 508 bytes of UTF-8, hence the second
    // cut here.
    bool ReadControls() override
    {
        // The edit counts characters; the record's place counts bytes.
        for (int i = 0; i < CDocGenPropPage::kInfoCount; ++i)
            m_page.m_strText[i] = ExtractLeftBytes(m_edits[i]->text().toUtf8(), CDocGenPropPage::kInfoLimit);
        return true;
    }

    void ShowFields() override
    {
        for (int i = 0; i < CDocGenPropPage::kInfoCount; ++i) {
            // setText emits textChanged, which would mark the page as modified merely for being
            // loaded.
            const QSignalBlocker blocker(m_edits[i]);
            m_edits[i]->setText(QString::fromUtf8(m_page.m_strText[i]));
        }
    }

private:
    CDocGenPropPage& m_page;
    QLineEdit* m_edits[CDocGenPropPage::kInfoCount] = {};
};

} // namespace

void CDocGenPropPage::SetOptions(const DOCOPTIONS& options)
{
    DEF_TRY
    for (int i = 0; i < kInfoCount; ++i)
        m_strText[i] = options.GetInfoString(i);
    UpdateData(false);
    DEF_CATCH("CDocGenPropPage::SetOptions")
}

bool CDocGenPropPage::GetOptions(DOCOPTIONS& options)
{
    DEF_TRY
    if (!UpdateData(true))
        return false;
    // Reached only after a successful read, so a failed one leaves the record untouched.
    for (int i = 0; i < kInfoCount; ++i)
        options.SetInfoString(i, m_strText[i]);
    return true;
    DEF_CATCH("CDocGenPropPage::GetOptions")
    return false;
}

CPropertyPage* CDocGenPropPage::CreatePage(QWidget* parent)
{
    auto* page = new CDocGenPageWindow(*this, parent);
    UpdateData(false);
    return page;
}
