// The application: start-up and exit, the document template, the requests through which
// every new document is made, the file commands New, Open and Print Setup, and the selected
// printer's metrics.
#pragma once

#include "app/PrinterSettings.h"
#include "platform/CommandUpdate.h"
#include "platform/FrameworkDocument.h"
#include "platform/WinTypes.h"

#include <QList>
#include <QStringList>

#include <memory>

class CAppDocMail;
class CAppDocumentShell;
class CAppViewRelay;
class CKestraneDoc;
class CKestraneView;
class CMainFrame;
class LBitmapBase;
class LBitmapList;
class PAGEINFO;

// The command line: the files to open (the first is acted on) and the print requests, which
// the printing code takes up.
struct CommandLineInfo {
    enum Shell { FileNew, FileOpen, FilePrint, FilePrintTo, FileNothing };
    Shell shell = FileNew;
    QString fileName;
    QString printerName;
    static CommandLineInfo Parse(const QStringList& arguments);
};

class CKestraneApp final : public CCmdTarget {
public:
    explicit CKestraneApp(CPrinterProvider* printers = nullptr);
    ~CKestraneApp() override;
    CKestraneApp(const CKestraneApp&) = delete;
    CKestraneApp& operator=(const CKestraneApp&) = delete;

    // Start-up; false ends the program. `arguments` excludes the program's name.
    bool InitInstance(const QStringList& arguments);
    // The memory budget of decoded page images from the settings.
    static void ApplyPageImageBudget();
    // Saves the printer choice and removes the temporary folder; the exit code.
    int ExitInstance();

    CMainFrame* MainFrame() const { return m_mainFrame.get(); }
    CDocTemplate* DocTemplate() const { return m_docTemplate.get(); }

    // ---- Documents.
    // Opens a document or template; a file already open gets its window activated instead.
    CDocument* OpenDocumentFile(const QString& path);
    void CreateEmptyDoc(bool autoCreated);
    void CreateDocFromTemplate(const QString& path);
    void CreateDocFromImage(const QString& path, bool fromVirtualPrinter);
    void CreateDocFromEMF(const QString& path);
    void CreateDocFromBitmap(LBitmapBase* bitmap, const CPoint* topLeft);
    void CreateDocFromBitmapList(LBitmapList* list, CString* title);
    void CreateDocFromPagesList(const QList<PAGEINFO*>& pages);
    void DeleteAutoCreatedDocs();
    QList<CDocument*> GetDocumentsList() const;
    bool SaveAllModified();
    void CloseAllDocuments();
    // Opens a file as File Open does: documents and templates opened, metafiles to the
    // metafile path, anything else to a new document made from the image.
    void DispatchFile(const QString& path);

    // ---- Printer.
    void UpdatePrinterSettings();
    const PrinterMetrics& GetPrinterMetrics() const { return m_printerMetrics; }
    CSize GetPrinterResolution() const { return CSize(m_printerMetrics.dpiX, m_printerMetrics.dpiY); }
    // The printer a pending print-to request names, while the request is carried out.
    const QString& GetPrintToPrinter() const { return m_printToPrinter; }
    // Prints the view's document at once on that queue (empty: the selected printer), with
    // no print dialog: the command line's print requests and faxes.
    void PrintDirect(CKestraneView* view, const QString& queue);
    CSize GetPrinterPageSize() const { return CSize(m_printerMetrics.pageWidth, m_printerMetrics.pageHeight); }
    CPoint GetPrinterOffset() const { return CPoint(m_printerMetrics.offsetX, m_printerMetrics.offsetY); }
    CSize GetPrinterSizeMM() const { return CSize(m_printerMetrics.widthMM, m_printerMetrics.heightMM); }
    const PrinterChoice& GetPrinterChoice() const { return m_printerChoice; }
    CPrinterProvider& Printers() { return m_printers; }

    // The user's templates folder, seeded with the templates installed beside the program.
    QString GetTemplateDir() const;

    // ---- Commands.
    void OnFileNew();
    void OnFileNewMD();
    void OnFileOpen();
    void OnFilePrintSetup();
    void OnAppAbout();
    bool OnCmdMsg(unsigned id) override;
    bool OnUpdateCmdUI(CCmdUI& ui) override;

private:
    // Runs the framework's File New on the pending request, then closes the untouched
    // automatic documents unless told not to.
    CDocument* RunNewDocument(bool deleteAutoCreated = true);
    void RestorePrinter();

    CPrinterProvider& m_printers;
    PrinterChoice m_printerChoice;
    PrinterMetrics m_printerMetrics;
    std::unique_ptr<CDocTemplate> m_docTemplate;
    std::unique_ptr<CMainFrame> m_mainFrame;
    std::unique_ptr<CAppDocumentShell> m_documentShell;
    std::unique_ptr<CAppViewRelay> m_viewRelay;
    std::unique_ptr<CAppDocMail> m_docMail;
    QString m_printToPrinter;
};
