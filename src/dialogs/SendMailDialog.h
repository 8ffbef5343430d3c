// The choice of the attachment format for Send by Mail, among those that fit what is sent.
#pragma once

#include <QDialog>
#include <QList>

class QListWidget;

// The attachment formats, 0 PDF to 7 Enhanced Windows Metafile.
enum MailFormat : int { MAIL_PDF, MAIL_DOCUMENT, MAIL_TIFF, MAIL_BITMAP, MAIL_PCX, MAIL_JPEG, MAIL_PNG, MAIL_EMF };

struct MailFormatRow {
    int id;
    int notForOnePage;     // not offered for one page of a multi-page document
    int wholeDocument;     // offered when the whole document is sent
    const char* label;
};
extern const MailFormatRow kMailFormats[8];

class CSendMailDialog final : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 256, IDC_FORMATS = 1117 };

    explicit CSendMailDialog(QWidget* parent = nullptr);
    // At most one of them: the whole document is sent; one page of a multi-page document is.
    void SetWholeDocument(int flag) { m_wholeDocument = flag; }
    void SetPageOfMultipage(int flag) { m_pageOfMultipage = flag; }
    // Fills the list, then runs the dialog through the UI service: IDOK or IDCANCEL.
    int DoModal();
    // The format chosen with OK.
    int GetFormat() const { return m_format; }

    // The ids offered for the two flags, in table order.
    static QList<int> OfferedFormats(int wholeDocument, int pageOfMultipage);
    QListWidget* Formats() const { return m_list; }

    void accept() override;

private:
    void OnInitDialog();

    QListWidget* m_list;
    int m_wholeDocument = 0;
    int m_pageOfMultipage = 0;
    int m_selected = 0;
    int m_format = MAIL_PDF;
};
