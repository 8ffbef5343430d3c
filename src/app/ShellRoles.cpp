/*
 * Connects documents, views and mail to the main window and the application through role objects,
 * most of whose methods simply forward the call. Requests about a document first look for the
 * child frame that shows it, then ask that frame's view. The dialog methods copy current values
 * in, run the dialog and pass results out only after OK, with some choices kept in the frame's
 * options or the profile. InstallShellRoles has to run before the roles can be reached, and
 * UninstallShellRoles before the objects go away.
 */
#include "app/ShellRoles.h"

#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/KestraneApp.h"
#include "app/MainFrame.h"
#include "app/Profile.h"
#include "app/SettingsRecords.h"
#include "dialogs/DocGenPropPage.h"
#include "dialogs/MyMapi.h"
#include "dialogs/SendFaxDialog.h"
#include "dialogs/SendMailDialog.h"
#include "dialogs/WhatSaveDialog.h"
#include "document/DocFileFormat.h"
#include "foundation/ErrorLog.h"
#include "dialogs/PrintDialogs.h"
#include "document/KestraneDoc.h"
#include "view/widget/KestraneView.h"
#include "platform/LanguageResources.h"
#include "platform/Progress.h"
#include "platform/UiService.h"
#include "platform/UserFolders.h"

#include <QApplication>
#include <QFileInfo>
#include <QSettings>

namespace {
const QString kSettings = QString::fromLatin1(Profile::kSettingsSection);
const QString kInitialDir = QString::fromLatin1(kInitialDirValue);
const QString kExportDir = QStringLiteral("ExportDir");
const QString kPrintOptionIndex = QStringLiteral("PrintOptionIndex");

// For "/home/user/scans/a.tif" this is "/home/user/scans"; a relative path is resolved against the
// current directory first.
QString FolderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

// A save dialog over the document's byte strings; the chosen path comes back in fileName.
bool AskSaveFile(const CString& title, const CString& filter, const CString& defaultExt, const QString& initialDir,
                 CString& fileName)
{
    FileDialogRequest request;
    request.open = false;
    request.title = QString::fromUtf8(title);
    request.filter = QString::fromUtf8(filter);
    request.defaultExt = QString::fromUtf8(defaultExt);
    request.initialDir = initialDir;
    // fileName works both ways: it is the suggestion going in and the chosen path coming out. On
    // Cancel it keeps the suggestion.
    request.fileName = QString::fromUtf8(fileName);
    if (!Ui().FileDialog(request))
        return false;
    fileName = request.fileName.toUtf8();
    return true;
}

// Save As offers form documents; a template is saved with its own command.
bool PromptSaveAs(CDocument&, CString& fileName, bool)
{
    // The starting folder is the one PromptSaveImageFile remembers; this prompt reads it but does
    // not update it.
    return AskSaveFile(CString(), LoadResString(IDS_FILTER_DOCUMENTS) + "|", LoadResString(IDS_DOCUMENT_EXT),
                       Profile::GetString(kSettings, kInitialDir), fileName);
}
}

// ---------------------------------------------------------------------------------------
// The document's shell

void CAppDocumentShell::UpdateTools() { m_frame.UpdateTools(); }

void CAppDocumentShell::SetDefaultDrawingAttr() { m_frame.SetDefaultDrawingAttr(); }

void CAppDocumentShell::DocumentTitleChanged(CKestraneDoc* doc) { m_frame.DocumentTitleChanged(doc); }

int CAppDocumentShell::GetActivePage(CKestraneDoc* doc)
{
    // Documents are matched by address, and the first frame that shows the document answers. A
    // document without a frame gives 0.
    for (CChildFrame* frame : m_frame.ChildFrames())
        if (frame->Document() == doc)
            return frame->GetActivePage();
    return 0;
}

void CAppDocumentShell::DeactivateActiveObject()
{
    // The frame may be absent, or have no view; in either case there is nothing to deactivate.
    if (CChildFrame* frame = m_frame.ActiveChildFrame(); frame && frame->View())
        frame->View()->DeactivateActiveObject();
}

// The lookup behind the bitmap, EMF and PDF methods here, and behind CAppDocMail::PrintDirect. The
// result is null when no frame shows the document, so it is tested before use; the view still
// belongs to its frame.
CKestraneView* CAppDocumentShell::ViewOf(CKestraneDoc* doc) const
{
    for (CChildFrame* frame : m_frame.ChildFrames())
        if (frame->Document() == doc)
            return frame->View();
    return nullptr;
}

bool CAppDocumentShell::GetActivePageAsBitmap(CKestraneDoc* doc, LBitmapBase* bitmap)
{
    CKestraneView* view = ViewOf(doc);
    // False stands both for a document without a view and for a view that could not deliver the
    // bitmap.
    return view && view->GetActivePageAsBitmap(bitmap);
}

bool CAppDocumentShell::GetDocumentAsBitmapList(CKestraneDoc* doc, LBitmapList* list)
{
    CKestraneView* view = ViewOf(doc);
    return view && view->GetDocumentAsBitmapList(list);
}

bool CAppDocumentShell::GetAsEmf(CKestraneDoc* doc, const CString& path)
{
    CKestraneView* view = ViewOf(doc);
    return view && view->GetAsEmf(path);
}

CSize CAppDocumentShell::GetPageSizeFromResolution(CKestraneDoc* doc, CPoint resolution)
{
    CKestraneView* view = ViewOf(doc);
    if (!view)
        return CSize();
    const CSize printer = m_app.GetPrinterResolution();
    // The view takes both resolutions as pointers to points, so the printer's size is repacked
    // into a local point that lives for the duration of the call.
    const CPoint printerResolution(printer.cx, printer.cy);
    return view->GetPageSizeFromResolution(&resolution, &printerResolution);
}

void CAppDocumentShell::DrawPdfPage(CKestraneDoc* doc, CDC* dc, int page, CPDFDocumentDriver* driver)
{
    // PDF pages are drawn by the view's own DrawPrint, with the PDF driver passed along. Without a
    // view nothing is drawn.
    if (CKestraneView* view = ViewOf(doc))
        view->DrawPrint(dc, page, 2, driver);
}

std::int32_t CAppDocumentShell::GetPdfOption(int offset)
{
    const PDFOptionsBlock& options = m_frame.GetPDFOptions();
    // The offset is in bytes, and At does no checking of its own. With 15 words the valid range is
    // 0 to 59, so 60 gives 0 instead of reading past the array.
    return offset >= 0 && offset < PDFOptionsBlock::kBytes ? options.At(offset) : 0;
}

void CAppDocumentShell::SetPdfOption(int offset, std::int32_t value)
{
    // This changes the frame's block in memory and does not write it to the profile. An offset
    // outside the record is ignored.
    if (offset >= 0 && offset < PDFOptionsBlock::kBytes)
        m_frame.GetPDFOptions().Set(offset, value);
}

int CAppDocumentShell::SelectDocOrPage(unsigned captionId)
{
    CSelectDocOrPage dialog;
    dialog.SetCaption(captionId);
    // -1 marks Cancel, as in the other methods here that return a choice as a number.
    return dialog.DoModal(&m_frame) == IDOK ? dialog.GetResult() : -1;
}

bool CAppDocumentShell::PromptExportFile(SaveImageFileDialog& dialog)
{
    // The dialog opens in the last export folder but does not store the new one; that is left to
    // RememberExportFolder, a separate call.
    return AskSaveFile(dialog.title, dialog.filter, dialog.defaultExt, Profile::GetString(kSettings, kExportDir),
                       dialog.fileName);
}

void CAppDocumentShell::RememberExportFolder(const CString& path)
{
    Profile::WriteString(kSettings, kExportDir, FolderOf(QString::fromUtf8(path)));
}

bool CAppDocumentShell::PromptSavePdfFile(SaveImageFileDialog& dialog)
{
    // No folder is suggested here, and the chosen one is not remembered.
    return AskSaveFile(dialog.title, dialog.filter, dialog.defaultExt, QString(), dialog.fileName);
}

int CAppDocumentShell::AskTiffOptions()
{
    // A reference, not a copy: the choice stored below lands in the frame's own options, so the
    // next dialog opens with it. Cancel returns before that and changes nothing.
    OptionsBlock& options = m_frame.Options();
    CTIFFOptions dialog(options.At(OptionsBlock::TiffOption));
    if (dialog.DoModal(&m_frame) != IDOK)
        return -1;
    options.Set(OptionsBlock::TiffOption, dialog.m_nChoice);
    return dialog.m_nChoice;
}

int CAppDocumentShell::AskJpegOptions()
{
    OptionsBlock& options = m_frame.Options();
    // The dialog starts from the current quality, which is 7 in the default options and held to 0
    // to 9 by RepairValues.
    CJPEGOptions dialog(options.At(OptionsBlock::JpegQuality));
    if (dialog.DoModal(&m_frame) != IDOK)
        return -1;
    options.Set(OptionsBlock::JpegQuality, dialog.m_nQuality);
    return dialog.m_nQuality;
}

bool CAppDocumentShell::PromptSaveImageFile(SaveImageFileDialog& dialog)
{
    if (!AskSaveFile(dialog.title, dialog.filter, dialog.defaultExt, Profile::GetString(kSettings, kInitialDir),
                     dialog.fileName))
        return false;
    // Stored only after the dialog was accepted. PromptSaveAs reads the same value, so saving an
    // image also moves the folder where the next Save As starts.
    Profile::WriteString(kSettings, kInitialDir, FolderOf(QString::fromUtf8(dialog.fileName)));
    return true;
}

bool CAppDocumentShell::PromptSaveTemplateFile(SaveTemplateFileDialog& dialog)
{
    return AskSaveFile(CString(), dialog.filter, dialog.defaultExt, QString::fromUtf8(dialog.initialDir),
                       dialog.fileName);
}

bool CAppDocumentShell::RunWhatSaveDialog(int& value)
{
    DEF_TRY
    CWhatSaveDialog dialog(&m_frame);
    // The document's constants and the dialog's are translated in both directions, so their
    // numbers need not agree. A value other than SAVE_WITHOUT_IMAGES opens the dialog on saving
    // with images.
    dialog.m_nValue = value == SAVE_WITHOUT_IMAGES ? CWhatSaveDialog::WITHOUT_IMAGES : CWhatSaveDialog::WITH_IMAGES;
    if (dialog.DoModal() != IDOK)
        return false;
    // Reached only after OK, so the caller's value survives Cancel.
    value = dialog.m_nValue == CWhatSaveDialog::WITHOUT_IMAGES ? SAVE_WITHOUT_IMAGES : SAVE_WITH_IMAGES;
    return true;
    DEF_CATCH("CAppDocumentShell::RunWhatSaveDialog")
    return false;
}

bool CAppDocumentShell::EditDocProperties(const QString& title, DOCOPTIONS& options)
{
    DEF_TRY
    CDocGenPropPage page;
    // The page is filled before its widget is created for the sheet. It is also declared before
    // the sheet, so it is destroyed after it and can still be read once the dialog has closed.
    page.SetOptions(options);
    CPropertySheet sheet(title, &m_frame);
    sheet.AddPage(page.CreatePage(), ResString(IDS_DOCPROP_GENERAL));
    if (sheet.DoModal(QStringLiteral("DocProperties")) != IDOK)
        return false;
    // The page writes to options only on this path, and its own result decides whether the edit
    // counts.
    return page.GetOptions(options);
    DEF_CATCH("CAppDocumentShell::EditDocProperties")
    return false;
}

// The application works with QString and the document side with byte strings, so paths are
// converted as UTF-8 at this border.
CString CAppDocumentShell::GetTemplateDir() { return m_app.GetTemplateDir().toUtf8(); }
void CAppDocumentShell::AddTemplate(const CString& path) { m_frame.AddTemplate(QString::fromUtf8(path)); }

void CAppDocumentShell::DocumentRemoved(CDocument* doc) { m_frame.DocumentRemoved(doc); }

// ---------------------------------------------------------------------------------------
// Sending

int CAppDocMail::RunSendMailDialog(bool wholeDocument, bool pageOfMultipage)
{
    CSendMailDialog dialog(&m_frame);
    dialog.SetWholeDocument(wholeDocument);
    // The flag matters only when a single page is sent: with wholeDocument true it is passed as
    // false whatever the caller gave.
    dialog.SetPageOfMultipage(!wholeDocument && pageOfMultipage);
    return dialog.DoModal() == IDOK ? dialog.GetFormat() : -1;
}

bool CAppDocMail::RunSendFaxDialog(QString& queue)
{
    const QString settings = QString::fromLatin1(Profile::kSettingsSection);
    const QString value = QStringLiteral("FaxDriverName");
    // The dialog gets the current queues together with the name of the last fax printer used.
    CSendFaxDialog dialog(m_app.Printers().Queues(), Profile::GetString(settings, value), &m_frame);
    QString port;
    // The selection is read only after OK, because || stops at the first true test. The port is
    // needed for the call but is not passed on.
    if (dialog.DoModal() != IDOK || !dialog.GetSelectedPrinter(queue, port))
        return false;
    // So that the next fax offers it first.
    Profile::WriteString(settings, value, queue);
    return true;
}

// The global function of the same name does the sending; without the leading :: this method would
// call itself without end.
bool CAppDocMail::SendFilesByMail(const QStringList& paths)
{
    ::SendFilesByMail(paths);
    return true;
}

void CAppDocMail::PrintDirect(CKestraneDoc* doc, const QString& printer)
{
    // The application prints from a view, so the document is first turned into one by the shell's
    // lookup.
    m_app.PrintDirect(m_shell.ViewOf(doc), printer);
}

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
void CAppViewRelay::SetViewScaleList(const int* percents, int count, int selection)
{
    m_frame.SetViewScaleList(percents, count, selection);
}
void CAppViewRelay::SetViewScaleSelIndex(int index) { m_frame.SetViewScaleSelIndex(index); }
int CAppViewRelay::GetViewScaleSelIndex() { return m_frame.GetViewScaleSelIndex(); }
bool CAppViewRelay::GetSnapToGrid() { return m_frame.GetSnapToGrid(); }
CSize CAppViewRelay::GetGridStep() { return m_frame.GetGridStep(); }
bool CAppViewRelay::GetWarnOutsidePrintable()
{
    // Read from the frame's options on each call, so a changed setting applies at once.
    return m_frame.Options().At(OptionsBlock::WarnOutsidePrintable) != 0;
}
int CAppViewRelay::CurrentToTextunit(double value) { return m_frame.CurrentToTextunit(value); }
double CAppViewRelay::TextunitToCurrent(int value) { return m_frame.TextunitToCurrent(value); }
// The private folder of this process, never a shared one.
bool CAppViewRelay::RunPrintOptions(CString& offsetX, CString& offsetY, int& printMode)
{
    CPrintOptions dialog;
    // What is kept between runs is the dialog's raw index, while the caller receives the mode that
    // GetPrintOption derives from the dialog.
    dialog.m_nPrintOption = Profile::GetInt(kSettings, kPrintOptionIndex, 0);
    dialog.m_strOffsetX = offsetX;
    dialog.m_strOffsetY = offsetY;
    if (dialog.DoModal(&m_frame) != IDOK)
        return false;
    // Only the option index is stored here. The offsets go back to the caller as text, and Cancel
    // leaves all three arguments as they were.
    Profile::WriteInt(kSettings, kPrintOptionIndex, dialog.m_nPrintOption);
    offsetX = dialog.m_strOffsetX;
    offsetY = dialog.m_strOffsetY;
    printMode = dialog.GetPrintOption();
    return true;
}

QString CAppViewRelay::GetPrintToPrinter() { return m_app.GetPrintToPrinter(); }

CString CAppViewRelay::GetTempDirPath() { return UserFolders::PrivateTempDir().toUtf8(); }
void CAppViewRelay::OnNewDocumentOpened(CDocument* doc) { m_frame.DocumentAdded(doc); }
void CAppViewRelay::DocumentActivated(CDocument* doc) { m_frame.DocumentActivated(doc); }
void CAppViewRelay::UpdateTools() { m_frame.UpdateTools(); }
void CAppViewRelay::MessageBeep() { QApplication::beep(); }

void CAppViewRelay::AddObjectToCollection(CMemBlock block) { m_frame.AddObjectToCollection(block); }

void CAppViewRelay::OpenDroppedFiles(const QStringList& paths)
{
    // The files are opened one after another in the order they were dropped.
    for (const QString& path : paths)
        m_app.OpenDocumentFile(path);
}

QString CAppViewRelay::GetGraphicInitialDir()
{
    // The graphics folder has a value of its own, apart from the folders for documents and
    // exports; it is empty until one has been stored.
    return Profile::GetString(QLatin1String(Profile::kSettingsSection), QStringLiteral("GraphicInitialDir"));
}

void CAppViewRelay::SetGraphicInitialDir(const QString& folder)
{
    Profile::WriteString(QLatin1String(Profile::kSettingsSection), QStringLiteral("GraphicInitialDir"), folder);
}
CSize CAppViewRelay::GetPrinterResolution() { return m_app.GetPrinterResolution(); }
CSize CAppViewRelay::GetPrinterPageSize() { return m_app.GetPrinterPageSize(); }
CPoint CAppViewRelay::GetPrinterOffset() { return m_app.GetPrinterOffset(); }
CSize CAppViewRelay::GetPrinterSizeMM() { return m_app.GetPrinterSizeMM(); }

// The count goes to each frame whose view has this address; a view that belongs to none of the
// frames changes nothing.
void CAppViewRelay::UpdatePagesBar(CKestraneView* view, int pageCount)
{
    // The view is known here only by its address; the frame whose view it is answers.
    for (CChildFrame* frame : m_frame.ChildFrames())
        if (static_cast<const void*>(frame->View()) == static_cast<const void*>(view))
            frame->UpdatePagesBar(pageCount);
}

// The roles are registered by address and nothing here takes ownership, so all four objects must
// stay alive until UninstallShellRoles has run. The frame itself serves as the progress display.
void InstallShellRoles(CAppDocumentShell& shell, CAppViewRelay& relay, CAppDocMail& mail, CMainFrame& frame)
{
    SetDocumentShell(&shell);
    SetDocMail(&mail);
    SetViewRelay(&relay);
    SetProgressDisplay(&frame);
    SetSaveFileNamePrompt(&PromptSaveAs);
}

void UninstallShellRoles()
{
    // The roles are cleared in the reverse order of InstallShellRoles. This must happen before the
    // shell, relay, mail and frame objects are destroyed, or the registered pointers would dangle.
    SetSaveFileNamePrompt({});
    SetProgressDisplay(nullptr);
    SetViewRelay(nullptr);
    SetDocMail(nullptr);
    SetDocumentShell(nullptr);
}
