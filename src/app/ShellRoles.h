// The one place where the shell installs what the lower layers call upward through: the
// document's shell and its sending, the view's relay, the progress display and the save
// prompts.
#pragma once

#include "app/ColCorrection.h"
#include "document/DocumentShell.h"
#include "view/ViewRelay.h"

class CKestraneApp;
class CMainFrame;

class CAppDocumentShell final : public CDocumentShell {
public:
    CAppDocumentShell(CKestraneApp& app, CMainFrame& frame) : m_app(app), m_frame(frame) {}

    void UpdateTools() override;
    void SetDefaultDrawingAttr() override;
    void DocumentTitleChanged(CKestraneDoc* doc) override;
    int GetActivePage(CKestraneDoc* doc) override;
    void DeactivateActiveObject() override;
    bool PromptSaveImageFile(SaveImageFileDialog& dialog) override;
    bool PromptSaveTemplateFile(SaveTemplateFileDialog& dialog) override;
    bool RunWhatSaveDialog(int& value) override;
    CString GetTemplateDir() override;
    void AddTemplate(const CString& path) override;
    bool EditDocProperties(const QString& title, DOCOPTIONS& options) override;
    void DocumentRemoved(CDocument* doc) override;

    // Export and Save as PDF.
    bool HasView(CKestraneDoc* doc) override { return ViewOf(doc) != nullptr; }
    bool GetActivePageAsBitmap(CKestraneDoc* doc, LBitmapBase* bitmap) override;
    bool GetDocumentAsBitmapList(CKestraneDoc* doc, LBitmapList* list) override;
    bool GetAsEmf(CKestraneDoc* doc, const CString& path) override;
    CSize GetPageSizeFromResolution(CKestraneDoc* doc, CPoint resolution) override;
    void DrawPdfPage(CKestraneDoc* doc, CDC* dc, int page, CPDFDocumentDriver* driver) override;
    std::int32_t GetPdfOption(int offset) override;
    void SetPdfOption(int offset, std::int32_t value) override;
    int SelectDocOrPage(unsigned captionId) override;
    bool PromptExportFile(SaveImageFileDialog& dialog) override;
    void RememberExportFolder(const CString& path) override;
    bool PromptSavePdfFile(SaveImageFileDialog& dialog) override;
    int AskTiffOptions() override;
    int AskJpegOptions() override;
    // Colour correction through the library in the program's folder.
    bool CorrectBitmap(const LBitmapBase& source, LBitmapBase& result, const ColCorrectionParams& params,
                       int argument) override
    {
        return CorrectWithLibrary(TintrelLibraryPath(), source, result, params, argument);
    }

    // The view of the document's window; null without one.
    CKestraneView* ViewOf(CKestraneDoc* doc) const;

private:
    CKestraneApp& m_app;
    CMainFrame& m_frame;
};

// Sending: the mail and fax dialogs and the mail transport of the shell, and faxing as a
// direct print of the document's view on the chosen queue.
class CAppDocMail final : public CDocMail {
public:
    CAppDocMail(CKestraneApp& app, CMainFrame& frame, CAppDocumentShell& shell)
        : m_app(app), m_frame(frame), m_shell(shell)
    {
    }
    int RunSendMailDialog(bool wholeDocument, bool pageOfMultipage) override;
    bool SendFilesByMail(const QStringList& paths) override;
    bool RunSendFaxDialog(QString& printer) override;
    void PrintDirect(CKestraneDoc* doc, const QString& printer) override;

private:
    CKestraneApp& m_app;
    CMainFrame& m_frame;
    CAppDocumentShell& m_shell;
};

class CAppViewRelay final : public CViewRelay {
public:
    CAppViewRelay(CKestraneApp& app, CMainFrame& frame) : m_app(app), m_frame(frame) {}
    void MessageBeep() override;
    void OpenDroppedFiles(const QStringList& paths) override;
    void AddObjectToCollection(CMemBlock block) override;
    QString GetGraphicInitialDir() override;
    void SetGraphicInitialDir(const QString& folder) override;

    int* GetProgramModePtr() override;
    void SetProgramMode(int mode, bool resetBars) override;
    TEXTSTYLE GetTextStyle() override;
    void SetTextStyle(const TEXTSTYLE* style) override;
    bool GetLineColor(COLORREF* color) override;
    void SetLineColor(COLORREF color) override;
    bool GetLineWidth(int* width) override;
    void SetLineWidth(int width) override;
    int GetEraseSize() override;
    void SetViewScaleList(const int* percents, int count, int selection) override;
    void SetViewScaleSelIndex(int index) override;
    int GetViewScaleSelIndex() override;
    bool GetSnapToGrid() override;
    CSize GetGridStep() override;
    bool GetWarnOutsidePrintable() override;
    int CurrentToTextunit(double value) override;
    double TextunitToCurrent(int value) override;
    CString GetTempDirPath() override;
    void OnNewDocumentOpened(CDocument* doc) override;
    void DocumentActivated(CDocument* doc) override;
    void UpdateTools() override;
    CSize GetPrinterResolution() override;
    CSize GetPrinterPageSize() override;
    CPoint GetPrinterOffset() override;
    CSize GetPrinterSizeMM() override;
    void UpdatePagesBar(CKestraneView* view, int pageCount) override;
    bool RunPrintOptions(CString& offsetX, CString& offsetY, int& printMode) override;
    QString GetPrintToPrinter() override;

private:
    CKestraneApp& m_app;
    CMainFrame& m_frame;
};

// Installs the roles above, the frame as progress display and the Save As prompt; the
// uninstall puts the defaults back.
void InstallShellRoles(CAppDocumentShell& shell, CAppViewRelay& relay, CAppDocMail& mail, CMainFrame& frame);
void UninstallShellRoles();
