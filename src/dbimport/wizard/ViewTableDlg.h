// The preview of the wizard's chosen table: a worker thread reads the rows while the dialog
// shows how many it has read; Cancel stops it and shows what was read so far.
#pragma once

#include "dbimport/wizard/DBImport.h"

#include <QDialog>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class QLabel;
class QPushButton;
class QTableView;
class PreviewModel;

// "SELECT a, b FROM t" over every column that is not binary data; names quoted as the
// wizard's result query quotes them.
CString PreviewQuery(const std::vector<FIELDNAMEANDTYPE>& columns, const CString& table, const CDatabase* database);

class CViewTableDlg : public QDialog {
public:
    CViewTableDlg(CDBImport* sheet, QWidget* parent = nullptr);
    ~CViewTableDlg() override;

    int DoModal();
    // Starts the load; false when the data source refused the query and the dialog ended.
    bool OnInitDialog();
    void OnCancel();
    void OnTimer();

    bool IsLoading() const { return m_bWorker && !m_bEnded; }
    bool IsFinished() const { return m_bFinished.load(); }
    int RowCount() const { return m_nRowCount.load(); }
    // The list's text of a cell once loading has ended; "" outside the rows read.
    QString CellText(int row, int column) const;
    QTableView* List() const { return m_list; }

    void reject() override;
    void done(int result) override;

private:
    void LoadDB();
    void EndLoadDB();
    // Stops the worker and waits for it; every path that ends the dialog or frees what the
    // worker reads passes here first.
    void StopWorker();

    QTableView* m_list;
    PreviewModel* m_model;
    std::thread m_worker;
    bool m_bWorker = false;
    bool m_bEnded = false;
    QPushButton* m_cancel;
    QLabel* m_text;
    QLabel* m_progress;
    std::atomic<bool> m_bFinished{false};
    QTimer m_timer;
    std::atomic<int> m_nRowCount{0};
    std::unique_ptr<CRecordset> m_pRecordset;
    CDBImport* m_pSheet;
    std::vector<FIELDNAMEANDTYPE> m_columns;
    CString m_binaryText;
    std::vector<std::vector<CString>> m_rows;
};
