/*
 * Lists the pages of the open documents and collects the ones the user selects. DoModal makes the
 * window, which attaches itself to the dialog data, and OnInitDialog then builds the rows and has
 * them shown. A selection change runs from the list through ReadControls to SetRowSelected, which
 * recounts and refreshes the display. OnOK copies the page pointers of the selected rows into
 * m_result. List items and m_rows are tied by position alone, so both must keep the same order.
 */
#include "dialogs/NewDocMultipageDlg.h"

#include "document/KestraneDoc.h"
#include "foundation/ErrorLog.h"
#include "platform/LanguageResources.h"
#include "platform/StringIds.h"
#include "platform/UiService.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

class CMultipageWindow final : public QDialog, public CDialogWindow {
public:
    CMultipageWindow(CNewDocMultipageDlg& dlg, QWidget* parent) : QDialog(parent), m_dlg(dlg)
    {
        setObjectName(QString::number(CNewDocMultipageDlg::IDD));
        auto* layout = new QVBoxLayout(this);
        m_list = new QTreeWidget(this);
        m_list->setObjectName(QString::number(CNewDocMultipageDlg::IDC_PAGES));
        m_list->setRootIsDecorated(false);
        m_list->setSelectionMode(QAbstractItemView::MultiSelection);
        m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_list->setHeaderLabels({ResString(IDS_MULTIPAGE_DOCUMENT_COLUMN), ResString(IDS_MULTIPAGE_PAGE_COLUMN)});
        m_list->setColumnWidth(0, CNewDocMultipageDlg::kDocumentColumnWidth);
        m_list->setColumnWidth(1, CNewDocMultipageDlg::kPageColumnWidth);
        m_list->setMinimumWidth(CNewDocMultipageDlg::kDocumentColumnWidth + CNewDocMultipageDlg::kPageColumnWidth + 30);
        layout->addWidget(m_list);
        auto* countRow = new QHBoxLayout;
        countRow->addWidget(new QLabel(ResString(IDS_MULTIPAGE_SELECTED), this));
        m_count = new QLabel(QStringLiteral("0"), this);
        m_count->setObjectName(QString::number(CNewDocMultipageDlg::IDC_COUNT));
        countRow->addWidget(m_count, 1);
        layout->addLayout(countRow);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(IDOK));
        buttons->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(IDCANCEL));
        // OnOK comes before accept, so the result is filled by the time exec returns.
        connect(buttons, &QDialogButtonBox::accepted, this, [this] {
            m_dlg.OnOK();
            accept();
        });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
        connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { ReadControls(); });
        m_dlg.AttachWindow(this);
    }
    // The window dies at the end of DoModal while the data object lives on, so the attachment made
    // by the constructor is taken back.
    ~CMultipageWindow() override { m_dlg.AttachWindow(nullptr); }

    bool ReadControls() override
    {
        // The signal does not say which rows changed, so the whole list is compared;
        // SetRowSelected returns at once for a row that is as it was.
        for (int i = 0; i < m_list->topLevelItemCount(); ++i)
            m_dlg.SetRowSelected(i, m_list->topLevelItem(i)->isSelected());
        return true;
    }

    void ShowFields() override
    {
        // Filling and selecting would raise itemSelectionChanged and run ReadControls on a
        // half-filled list.
        const QSignalBlocker blocker(m_list);
        setWindowTitle(m_dlg.Caption());
        // The selection is the list's own while it shows; only a new list takes the rows'.
        if (m_list->topLevelItemCount() != int(m_dlg.Rows().size())) {
            m_list->clear();
            for (const CNewDocMultipageDlg::Row& row : m_dlg.Rows()) {
                auto* item = new QTreeWidgetItem({row.document, row.page});
                // The item joins the tree first, because setSelected has no effect on an item
                // without a view.
                m_list->addTopLevelItem(item);
                item->setSelected(row.selected);
            }
        }
        // An empty count text leaves the "0" the constructor put there.
        if (!m_dlg.CountText().isEmpty())
            m_count->setText(m_dlg.CountText());
    }

private:
    CNewDocMultipageDlg& m_dlg;
    QTreeWidget* m_list;
    QLabel* m_count;
};

} // namespace

int CNewDocMultipageDlg::DoModal(QWidget* parent)
{
    DEF_TRY
    m_result.clear();
    CMultipageWindow window(*this, parent);
    // The window has to exist by now: its constructor attaches it, and OnInitDialog shows the new
    // rows through it.
    if (!OnInitDialog())
        return IDCANCEL;
    const int result = Ui().DoModal({QStringLiteral("NewDocMultipage"), &window,
                                     [&window] { return window.exec() == QDialog::Accepted ? int(IDOK) : int(IDCANCEL); }});
    if (result != IDOK)
        m_result.clear();
    return result;
    DEF_CATCH("CNewDocMultipageDlg::DoModal")
    m_result.clear();
    return IDCANCEL;
}

bool CNewDocMultipageDlg::OnInitDialog()
{
    DEF_TRY
    m_strCount.clear();
    FillPagesList();
    UpdateData(false);
    return true;
    DEF_CATCH("CNewDocMultipageDlg::OnInitDialog")
    return false;
}

void CNewDocMultipageDlg::FillPagesList()
{
    m_rows.clear();
    if (!m_pDocuments)
        return;
    for (CDocument* doc : *m_pDocuments) {
        // A null entry or a document of another class gives null here and adds no rows.
        auto* kdoc = dynamic_cast<CKestraneDoc*>(doc);
        if (!kdoc)
            continue;
        // Three pages give rows numbered 1, 2 and 3; a single page gives one row with an empty
        // page column, and a document without pages gives none.
        const int pages = kdoc->GetPageCount();
        for (int page = 0; page < pages; ++page) {
            Row row;
            row.document = QString::fromUtf8(kdoc->GetTitle());
            if (pages > 1)
                row.page = QString::number(page + 1);
            row.info = kdoc->GetPageInfo(page);
            m_rows.push_back(row);
        }
    }
}

void CNewDocMultipageDlg::SetRowSelected(int row, bool selected)
{
    // Besides the range, this stops unchanged rows, so that one click in a long list does not
    // recount and redraw for each row.
    if (row < 0 || row >= int(m_rows.size()) || m_rows[size_t(row)].selected == selected)
        return;
    m_rows[size_t(row)].selected = selected;
    UpdateSelectedDocCnt();
}

void CNewDocMultipageDlg::UpdateSelectedDocCnt()
{
    int count = 0;
    for (const Row& row : m_rows)
        count += row.selected ? 1 : 0;
    m_strCount = QString::number(count);
    UpdateData(false);
}

void CNewDocMultipageDlg::OnOK()
{
    DEF_TRY
    UpdateData(true);
    // Emptied before the copy, so a repeated call does not list a page twice.
    m_result.clear();
    for (const Row& row : m_rows)
        if (row.selected && row.info)
            m_result.append(row.info);
    DEF_CATCH("CNewDocMultipageDlg::OnOK")
}
