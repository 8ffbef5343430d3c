/*
 * Fills a table view with the rows of the chosen table, read by a worker thread while the dialog
 * goes on handling events. Opening the dialog copies the columns, opens the query and starts timer
 * and thread; the worker appends to the row arrays and the timer shows the atomic count. End of
 * data, a failed fetch and Cancel all lead to EndLoadDB, which joins the worker before the list is
 * given its rows. Rows and record set have no lock: they belong to the worker until that join and
 * to the dialog's thread afterwards.
 */
#include "dbimport/wizard/ViewTableDlg.h"

#include "dbimport/wizard/ControlIds.h"
#include "dbimport/wizard/DbImportUi.h"
#include "foundation/ErrorLog.h"
#include "platform/LanguageResources.h"
#include "platform/UiService.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

// The list's rows come from the dialog's own row arrays, which are complete before the list
// is told how many there are.
class PreviewModel final : public QAbstractTableModel {
public:
    explicit PreviewModel(const CViewTableDlg* dialog, QObject* parent) : QAbstractTableModel(parent), m_dialog(dialog) {}

    // The headings come with no rows, so the view asks for no cell while the worker is still
    // filling the arrays.
    void SetColumns(const QStringList& headers)
    {
        beginResetModel();
        m_headers = headers;
        m_rows = 0;
        endResetModel();
    }
    void SetRowCount(int rows)
    {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }
    // A flat table: a valid parent is a cell, and cells have no children.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : static_cast<int>(m_headers.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() < 0)
            return {};
        return m_dialog->CellText(index.row(), index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
            return m_headers[section];
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    const CViewTableDlg* m_dialog;
    QStringList m_headers;
    int m_rows = 0;
};

CString PreviewQuery(const std::vector<FIELDNAMEANDTYPE>& columns, const CString& table, const CDatabase* database)
{
    CString sql = "SELECT ";
    bool first = true;
    for (const FIELDNAMEANDTYPE& c : columns) {
        // Binary columns are not fetched at all; LoadDB puts a fixed text into their cells.
        if (c.type == vtBinary)
            continue;
        if (!first)
            sql += ", ";
        first = false;
        sql += SqlColumnName(c.name, database);
    }
    return sql + " FROM " + SqlTableName(table, database);
}

CViewTableDlg::CViewTableDlg(CDBImport* sheet, QWidget* parent) : QDialog(parent), m_pSheet(sheet)
{
    setObjectName(QStringLiteral("327"));
    auto* layout = new QVBoxLayout(this);
    m_text = new QLabel(ResString(kStrPreviewLoading), this);
    m_text->setObjectName(QString::number(IDC_PREVIEW_TEXT));
    m_progress = new QLabel(this);
    m_progress->setObjectName(QString::number(IDC_PREVIEW_PROGRESS));
    m_list = new QTableView(this);
    m_list->setObjectName(QString::number(IDC_PREVIEW_LIST));
    m_model = new PreviewModel(this, this);
    m_list->setModel(m_model);
    m_list->setShowGrid(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSortingEnabled(false);
    m_list->horizontalHeader()->setSectionsClickable(false);
    m_list->verticalHeader()->hide();
    m_cancel = new QPushButton(ResString(kStrCancel), this);
    m_cancel->setObjectName(QString::number(IDC_CANCEL));
    m_cancel->setAutoDefault(false);
    layout->addWidget(m_text);
    layout->addWidget(m_progress);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_cancel);
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    m_timer.setInterval(200);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
}

CViewTableDlg::~CViewTableDlg()
{
    // Destroying a std::thread that is still joinable terminates the program, and the worker uses
    // members that are freed after this.
    StopWorker();
}

int CViewTableDlg::DoModal()
{
    DEF_TRY
    if (!OnInitDialog())
        return 0;
    return DbDialogs().RunModal(*this);
    DEF_CATCH("CViewTableDlg::DoModal")
    return 0;
}

bool CViewTableDlg::OnInitDialog()
{
    DEF_TRY
    if (!m_pSheet)
        return true;
    m_columns = m_pSheet->m_columns;
    const int n = static_cast<int>(m_columns.size());
    // Without columns no worker starts; m_bWorker stays false and Cancel closes the dialog at
    // once.
    if (n == 0)
        return true;
    m_binaryText = ResString(kStrBinaryCell).toUtf8();
    m_pRecordset = std::make_unique<CRecordset>(&m_pSheet->m_database);
    QStringList headers;
    for (const FIELDNAMEANDTYPE& c : m_columns)
        headers << QString::fromUtf8(c.name);
    m_model->SetColumns(headers);
    for (int c = 0; c < n; ++c)
        m_list->setColumnWidth(c, 100);
    try {
        m_pRecordset->Open(CRecordset::forwardOnly, PreviewQuery(m_columns, m_pSheet->m_strTableName, &m_pSheet->m_database).constData());
    } catch (const CDBException& e) {
        const QString caption = ResString(kStrCaption);
        const QString text = QStringLiteral("%1\n%2:\n%3\n").arg(ResString(kStrPreviewFailed), caption, QString::fromUtf8(e.m_strError));
        Ui().MessageBox({text, caption, MB_OK | MB_ICONSTOP, 0});
        // The base version is enough here, as no worker runs yet.
        QDialog::done(0);
        return false;
    }
    m_bFinished = false;
    m_nRowCount = 0;
    m_timer.start();
    m_list->setUpdatesEnabled(false);
    m_list->hide();
    // The frame cannot be resized while loading.
    setFixedSize(sizeHint());
    // The columns, the binary text and the open record set are in place before the thread starts;
    // the dialog must leave them alone until it is joined.
    m_bWorker = true;
    m_worker = std::thread([this] { LoadDB(); });
    setWindowTitle(ResString(kStrPreviewTitle) + QString::fromUtf8(m_pSheet->m_strTableName));
    return true;
    DEF_CATCH("CViewTableDlg::OnInitDialog")
    QDialog::done(0);
    return false;
}

void CViewTableDlg::LoadDB()
{
    // Only this thread touches the record set and the rows until it has ended.
    try {
        // The flag is looked at between rows, so a cancel takes effect only after the row in hand,
        // and StopWorker waits that long.
        while (!m_pRecordset->IsEOF() && !m_bFinished.load()) {
            std::vector<CString> row(m_columns.size());
            for (std::size_t c = 0; c < m_columns.size(); ++c) {
                if (m_columns[c].type == vtBinary) {
                    row[c] = m_binaryText;
                    continue;
                }
                // A failing field costs only its own cell, which then shows the error text; the
                // row and the load go on.
                try {
                    m_pRecordset->GetFieldValue(m_columns[c].name.constData(), row[c]);
                } catch (const CDBException& e) {
                    row[c] = e.m_strError;
                }
            }
            m_rows.push_back(std::move(row));
            m_pRecordset->MoveNext();
            // Counted last, so the number shown never runs ahead of the stored rows; a MoveNext
            // that throws leaves it one short of them.
            m_nRowCount.fetch_add(1);
        }
    } catch (...) {
        // A row the driver cannot fetch ends the load; what was read is shown.
    }
    m_bFinished.store(true);
}

void CViewTableDlg::OnTimer()
{
    m_progress->setText(ResString(kStrRowsRead).replace(QStringLiteral("%d"), QString::number(RowCount())));
    // The worker touches no widget. It only sets the flag, and the switch to the finished view
    // happens here, on the dialog's thread.
    if (m_bFinished.load())
        EndLoadDB();
}

// During the load this stops the worker and keeps the dialog open with the rows read so far;
// otherwise it closes the dialog.
void CViewTableDlg::OnCancel()
{
    if (!m_bWorker || m_bEnded) {
        QDialog::reject();
        return;
    }
    m_bFinished.store(true);
    EndLoadDB();
}

// Escape and the window's close button arrive here, so they too end a running load first and close
// only the next time.
void CViewTableDlg::reject() { OnCancel(); }

void CViewTableDlg::done(int result)
{
    StopWorker();
    QDialog::done(result);
}

void CViewTableDlg::StopWorker()
{
    // Set before the join, which would otherwise wait for the whole table.
    m_bFinished.store(true);
    if (m_worker.joinable())
        m_worker.join();
}

void CViewTableDlg::EndLoadDB()
{
    // The timer and Cancel can both lead here; only the first call does the work.
    if (m_bEnded)
        return;
    m_timer.stop();
    StopWorker();
    // Set after the join and before the model learns its row count, because CellText answers ""
    // until then.
    m_bEnded = true;
    m_text->hide();
    m_progress->hide();
    m_cancel->hide();
    m_model->SetRowCount(static_cast<int>(m_rows.size()));
    m_list->show();
    m_list->setUpdatesEnabled(true);
    m_list->resizeColumnsToContents();
    if (m_pRecordset)
        m_pRecordset->Close();
    // Lifts the fixed size set for the load, which would hold back the resize below.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // setWindowFlags hides a visible window, so its state is noted first and the window is shown
    // again at the end.
    const bool shown = isVisible();
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    resize(614, 460);
    // Centres the dialog on the free screen area: 1920 by 1040 has its centre at (959, 519), a 614
    // by 460 window at (306, 229), so it moves to (653, 290).
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    if (shown)
        show();
}

QString CViewTableDlg::CellText(int row, int column) const
{
    // m_bEnded is tested first, since the worker may still be growing m_rows before that.
    if (!m_bEnded || row < 0 || row >= static_cast<int>(m_rows.size()) || column < 0)
        return QString();
    const std::vector<CString>& cells = m_rows[static_cast<std::size_t>(row)];
    return column < static_cast<int>(cells.size()) ? QString::fromUtf8(cells[static_cast<std::size_t>(column)]) : QString();
}
