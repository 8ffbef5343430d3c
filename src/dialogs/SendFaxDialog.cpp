/*
 * Offers the given printer names in a combo box and keeps the index of the one accepted. The
 * constructor preselects the last choice, accept checks and stores the selection, and
 * GetSelectedPrinter turns the stored index back into a name.
 */
#include "dialogs/SendFaxDialog.h"

#include "platform/LanguageResources.h"
#include "platform/StringIds.h"
#include "platform/UiService.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

CSendFaxDialog::CSendFaxDialog(const QStringList& printers, const QString& lastChosen, QWidget* parent)
    : QDialog(parent), m_printers(printers)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(ResString(IDS_SEND_FAX_TITLE));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QString::number(IDC_PRINTER));
    for (int i = 0; i < m_printers.size(); ++i)
        m_combo->addItem(m_printers[i], i);
    // The combo box's exact search ignores case.
    const int last = lastChosen.isEmpty() ? -1 : m_combo->findText(lastChosen, Qt::MatchFixedString);
    // An unknown or empty last name falls back to the first entry. With no printers the combo box
    // stays at -1, which accept relies on.
    m_combo->setCurrentIndex(last >= 0 ? last : 0);
    form->addRow(ResString(IDS_SEND_FAX_PRINTER), m_combo);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

int CSendFaxDialog::DoModal()
{
    return Ui().DoModal({QString::number(IDD), this, [this] { return exec() == QDialog::Accepted ? IDOK : IDCANCEL; }});
}

// The OK button's connection to QDialog::accept reaches this override because the method is
// virtual.
void CSendFaxDialog::accept()
{
    const int index = m_combo->currentIndex() >= 0 ? m_combo->currentData().toInt() : -1;
    // Returning without calling the base accept is what keeps the dialog open.
    if (index < 0 || index >= m_printers.size()) {
        Ui().MessageBox({ResString(IDS_SEND_FAX_NO_PRINTER), ApplicationTitle(), MB_OK | MB_ICONEXCLAMATION, IDS_SEND_FAX_NO_PRINTER});
        return;
    }
    m_chosen = index;
    QDialog::accept();
}

bool CSendFaxDialog::GetSelectedPrinter(QString& name, QString& port) const
{
    // m_chosen starts at 0, so before any OK this reports the first printer; only an empty list
    // fails the check then.
    if (m_chosen < 0 || m_chosen >= m_printers.size())
        return false;
    name = m_printers[m_chosen];
    port.clear();
    return true;
}
