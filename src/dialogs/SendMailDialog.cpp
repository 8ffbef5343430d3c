/*
 * Lets the user pick the file format for a mail attachment. OfferedFormats filters the format
 * table by the two mode members, OnInitDialog lists the result, and accept records the selection.
 * The caller sets the mode members before DoModal, which rebuilds the list on every run.
 */
#include "dialogs/SendMailDialog.h"

#include "platform/LanguageResources.h"
#include "platform/StringIds.h"
#include "platform/UiService.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

// The labels are the program's own literal texts, not resource strings.
const MailFormatRow kMailFormats[8] = {
    {MAIL_PDF, 0, 1, "PDF"},
    {MAIL_DOCUMENT, 1, 1, "Document"},
    {MAIL_TIFF, 0, 1, "TIFF"},
    {MAIL_BITMAP, 0, 0, "Bitmap"},
    {MAIL_PCX, 0, 0, "PCX"},
    {MAIL_JPEG, 0, 0, "JPEG"},
    {MAIL_PNG, 0, 0, "PNG"},
    {MAIL_EMF, 0, 0, "Enhanced Windows Metafile"},
};

CSendMailDialog::CSendMailDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(ResString(IDS_SEND_MAIL_TITLE));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(ResString(IDS_SEND_MAIL_FORMAT), this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QString::number(IDC_FORMATS));
    // A double click goes through the same accept override as OK, so the selection is recorded
    // either way.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// The two filters are independent: one drops rows barred for a single page, the other keeps only
// rows fit for a whole document. With both arguments 0 all eight formats are returned, in table
// order.
QList<int> CSendMailDialog::OfferedFormats(int wholeDocument, int pageOfMultipage)
{
    QList<int> ids;
    for (const MailFormatRow& row : kMailFormats) {
        if (pageOfMultipage && row.notForOnePage)
            continue;
        if (!wholeDocument || row.wholeDocument)
            ids.append(row.id);
    }
    return ids;
}

void CSendMailDialog::OnInitDialog()
{
    m_list->clear();
    for (int id : OfferedFormats(m_wholeDocument, m_pageOfMultipage)) {
        // The id doubles as the index into kMailFormats, so each row must stand at the position
        // equal to its id or the labels would be wrong.
        auto* item = new QListWidgetItem(QString::fromLatin1(kMailFormats[id].label), m_list);
        item->setData(Qt::UserRole, id);
    }
    m_list->setCurrentRow(0);
}

int CSendMailDialog::DoModal()
{
    OnInitDialog();
    return Ui().DoModal({QString::number(IDD), this, [this] { return exec() == QDialog::Accepted ? IDOK : IDCANCEL; }});
}

void CSendMailDialog::accept()
{
    const QListWidgetItem* item = m_list->currentItem();
    // Without a current row the dialog stays open and the earlier result is kept.
    if (!item)
        return;
    // The row counts only the formats on offer, while m_format is the id from the table. If ids 3
    // and 5 are listed, picking the second gives row 1 and format 5.
    m_selected = m_list->currentRow();
    m_format = item->data(Qt::UserRole).toInt();
    QDialog::accept();
}
