/*
 * Connects page logic, page windows and the sheet's buttons. A change in a page's modified mark
 * travels from the data through the page's signal to UpdateApply, which looks at every page again.
 * OK and Apply share ApplyPages; OK closes the sheet only if all pages agree.
 */
#include "dialogs/PropertySheet.h"

#include "platform/UiService.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// The page keeps a reference to its data and detaches itself in the destructor, so the data must
// outlive the page.
CPropertyPage::CPropertyPage(CPropertyPageData& data, int templateId, QWidget* parent)
    : QWidget(parent), m_data(data), m_templateId(templateId)
{
    setObjectName(QString::number(templateId));
    m_data.AttachWindow(this);
}

CPropertyPage::~CPropertyPage() { m_data.AttachWindow(nullptr); }

void CPropertyPage::ModifiedChanged(bool modified) { emit modifiedChanged(modified); }

CPropertySheet::CPropertySheet(const QString& caption, QWidget* parent) : QDialog(parent), m_tabs(new QTabWidget(this))
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(IDOK));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(IDCANCEL));
    m_apply = buttons->button(QDialogButtonBox::Apply);
    m_apply->setObjectName(QString::number(ID_APPLY_NOW));
    m_apply->setEnabled(false);
    // OK is wired to PressOk, not directly to accept, so that a refusing page can keep the sheet
    // open.
    connect(buttons->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, &CPropertySheet::PressOk);
    connect(m_apply, &QPushButton::clicked, this, &CPropertySheet::PressApply);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CPropertySheet::AddPage(CPropertyPage* page, const QString& title)
{
    m_pages.append(page);
    m_tabs->addTab(page, title);
    connect(page, &CPropertyPage::modifiedChanged, this, &CPropertySheet::UpdateApply);
    // A page may already carry the modified mark when it is added.
    UpdateApply();
}

int CPropertySheet::DoModal(const QString& name)
{
    for (CPropertyPage* page : m_pages)
        page->ShowFields();
    return Ui().DoModal({name, this, [this] { return exec() == QDialog::Accepted ? int(IDOK) : int(IDCANCEL); }});
}

bool CPropertySheet::ApplyPages()
{
    // Pages are handled in the order added, and each must pass OnKillActive before its OnApply
    // runs. Nothing is rolled back: if the second of three pages refuses, the first has been
    // applied and the third has not been asked.
    for (CPropertyPage* page : m_pages) {
        if (!page->Data().OnKillActive() || !page->Data().OnApply()) {
            m_tabs->setCurrentWidget(page);
            return false;
        }
    }
    return true;
}

bool CPropertySheet::PressApply()
{
    const bool applied = ApplyPages();
    // Needed after a refusal too, because pages before the refusing one may have cleared their
    // marks.
    UpdateApply();
    return applied;
}

void CPropertySheet::PressOk()
{
    if (ApplyPages())
        accept();
}

void CPropertySheet::UpdateApply()
{
    bool any = false;
    for (CPropertyPage* page : m_pages)
        any = any || page->Data().IsModified();
    m_apply->setEnabled(any);
}
