// The pages of every open document in one list for choosing several: the chosen pages make a
// new document or are appended to the active one, as the caller decides.
#pragma once

#include "dialogs/DialogData.h"

#include <QList>
#include <QString>

#include <vector>

class CDocument;
class PAGEINFO;
class QWidget;

class CNewDocMultipageDlg : public CDialogData {
public:
    enum { IDD = 305, IDC_COUNT = 1153, IDC_PAGES = 1154 };
    static constexpr int kDocumentColumnWidth = 258;
    static constexpr int kPageColumnWidth = 100;

    struct Row {
        QString document;   // the document's title
        QString page;       // the page number from 1; empty for a one-page document
        PAGEINFO* info = nullptr;
        bool selected = false;
    };

    // The caller sets both before running it; the documents stay the caller's.
    void SetCaption(const QString& caption) { m_strCaption = caption; }
    void SetDocuments(const QList<CDocument*>* documents) { m_pDocuments = documents; }

    // IDOK with the chosen pages in GetResult, or IDCANCEL with an empty result.
    int DoModal(QWidget* parent = nullptr);
    // The chosen pages in the order of the rows; they stay owned by their documents.
    const QList<PAGEINFO*>& GetResult() const { return m_result; }

    // What the window shows and does.
    bool OnInitDialog();
    const QString& Caption() const { return m_strCaption; }
    const std::vector<Row>& Rows() const { return m_rows; }
    // The user (de)selected a row; the count display follows when the selection changed.
    void SetRowSelected(int row, bool selected);
    // The count display: empty until the selection first changes.
    const QString& CountText() const { return m_strCount; }
    void OnOK();

private:
    void FillPagesList();
    void UpdateSelectedDocCnt();

    QString m_strCaption;
    const QList<CDocument*>* m_pDocuments = nullptr;
    std::vector<Row> m_rows;
    QString m_strCount;
    QList<PAGEINFO*> m_result;
};
