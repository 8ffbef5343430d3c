#include "app/ShellRoles.h"

#include "app/ChildFrame.h"
#include "app/KestraneApp.h"
#include "app/MainFrame.h"
#include "app/Profile.h"
#include "app/SettingsRecords.h"
#include "document/KestraneDoc.h"
#include "platform/Progress.h"
#include "platform/UiService.h"
#include "platform/UserFolders.h"

#include <QFileInfo>
#include <QSettings>

namespace {
const QString kSettings = QString::fromLatin1(Profile::kSettingsSection);
const QString kInitialDir = QString::fromLatin1(kInitialDirValue);

QString FolderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

bool PromptSaveAs(CDocument& doc, CString& fileName, bool)
{
    FileDialogRequest request;
    request.open = false;
    if (CDocTemplate* docTemplate = doc.GetDocTemplate()) {
        request.filter = QString::fromUtf8(docTemplate->GetDocString(CDocTemplate::filterName) + "|*"
                                           + docTemplate->GetDocString(CDocTemplate::filterExt) + "||");
    }
    request.fileName = QString::fromUtf8(fileName);
    request.initialDir = Profile::GetString(kSettings, kInitialDir);
    if (!Ui().FileDialog(request))
        return false;
    fileName = request.fileName.toUtf8();
    return true;
}
}

// ---------------------------------------------------------------------------------------
// The document's shell

void CAppDocumentShell::UpdateTools() { m_frame.UpdateTools(); }

void CAppDocumentShell::SetDefaultDrawingAttr() { m_frame.SetDefaultDrawingAttr(); }

void CAppDocumentShell::DocumentTitleChanged(CKestraneDoc* doc) { m_frame.DocumentTitleChanged(doc); }

int CAppDocumentShell::GetActivePage(CKestraneDoc* doc)
{
    for (CChildFrame* frame : m_frame.ChildFrames())
        if (frame->Document() == doc)
            return frame->GetActivePage();
    return 0;
}

bool CAppDocumentShell::PromptSaveImageFile(SaveImageFileDialog& dialog)
{
    FileDialogRequest request;
    request.open = false;
    request.title = QString::fromUtf8(dialog.title);
    request.filter = QString::fromUtf8(dialog.filter);
    request.defaultExt = QString::fromUtf8(dialog.defaultExt);
    request.fileName = QString::fromUtf8(dialog.fileName);
    request.initialDir = Profile::GetString(kSettings, kInitialDir);
    if (!Ui().FileDialog(request))
        return false;
    dialog.fileName = request.fileName.toUtf8();
    Profile::WriteString(kSettings, kInitialDir, FolderOf(request.fileName));
    return true;
}

bool CAppDocumentShell::PromptSaveTemplateFile(SaveTemplateFileDialog& dialog)
{
    FileDialogRequest request;
    request.open = false;
    request.filter = QString::fromUtf8(dialog.filter);
    request.defaultExt = QString::fromUtf8(dialog.defaultExt);
    request.initialDir = QString::fromUtf8(dialog.initialDir);
    request.fileName = QString::fromUtf8(dialog.fileName);
    if (!Ui().FileDialog(request))
        return false;
    dialog.fileName = request.fileName.toUtf8();
    return true;
}

CString CAppDocumentShell::GetTemplateDir() { return m_app.GetTemplateDir().toUtf8(); }

void CAppDocumentShell::DocumentRemoved(CDocument* doc) { m_frame.DocumentRemoved(doc); }

// ---------------------------------------------------------------------------------------
// The view's relay

int* CAppViewRelay::GetProgramModePtr() { return m_frame.GetProgramModePtr(); }
void CAppViewRelay::SetProgramMode(int mode, bool resetBars) { m_frame.SetProgramMode(mode, resetBars); }
TEXTSTYLE CAppViewRelay::GetTextStyle() { return m_frame.GetTextStyle(); }
void CAppViewRelay::SetTextStyle(const TEXTSTYLE* style) { m_frame.SetTextStyle(style); }
bool CAppViewRelay::GetLineColor(COLORREF* color) { return m_frame.GetLineColor(color); }
void CAppViewRelay::SetLineColor(COLORREF color) { m_frame.SetLineColor(color); }
bool CAppViewRelay::GetLineWidth(int* width) { return m_frame.GetLineWidth(width); }
void CAppViewRelay::SetLineWidth(int width) { m_frame.SetLineWidth(width); }
int CAppViewRelay::GetEraseSize() { return m_frame.GetEraseSize(); }
bool CAppViewRelay::GetSnapToGrid() { return m_frame.GetSnapToGrid(); }
CSize CAppViewRelay::GetGridStep() { return m_frame.GetGridStep(); }
bool CAppViewRelay::GetWarnOutsidePrintable()
{
    return m_frame.Options().At(OptionsBlock::WarnOutsidePrintable) != 0;
}
int CAppViewRelay::CurrentToTextunit(double value) { return m_frame.CurrentToTextunit(value); }
double CAppViewRelay::TextunitToCurrent(int value) { return m_frame.TextunitToCurrent(value); }
// The private folder of this process, never a shared one.
CString CAppViewRelay::GetTempDirPath() { return UserFolders::PrivateTempDir().toUtf8(); }
void CAppViewRelay::OnNewDocumentOpened(CDocument* doc) { m_frame.DocumentAdded(doc); }
void CAppViewRelay::DocumentActivated(CDocument* doc) { m_frame.DocumentActivated(doc); }
void CAppViewRelay::UpdateTools() { m_frame.UpdateTools(); }
CSize CAppViewRelay::GetPrinterResolution() { return m_app.GetPrinterResolution(); }
CSize CAppViewRelay::GetPrinterPageSize() { return m_app.GetPrinterPageSize(); }
CPoint CAppViewRelay::GetPrinterOffset() { return m_app.GetPrinterOffset(); }
CSize CAppViewRelay::GetPrinterSizeMM() { return m_app.GetPrinterSizeMM(); }

void CAppViewRelay::UpdatePagesBar(CKestraneView* view, int pageCount)
{
    // The view is known here only by its address; the frame whose view it is answers.
    for (CChildFrame* frame : m_frame.ChildFrames())
        if (static_cast<const void*>(frame->View()) == static_cast<const void*>(view))
            frame->UpdatePagesBar(pageCount);
}

void InstallShellRoles(CAppDocumentShell& shell, CAppViewRelay& relay, CMainFrame& frame)
{
    SetDocumentShell(&shell);
    SetViewRelay(&relay);
    SetProgressDisplay(&frame);
    SetSaveFileNamePrompt(&PromptSaveAs);
}

void UninstallShellRoles()
{
    SetSaveFileNamePrompt({});
    SetProgressDisplay(nullptr);
    SetViewRelay(nullptr);
    SetDocumentShell(nullptr);
}
