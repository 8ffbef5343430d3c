/*
 * Runs the application from start-up to exit and makes its documents. A new document is asked for
 * by storing a request and then running the template with an empty path; the request is ended
 * right after. Files from the command line and File Open pass through DispatchFile, which chooses
 * between opening, metafile and image by the extension. The printer choice gives metrics that are
 * passed on to the open documents each time they are recomputed. Template, frame and shell objects
 * refer to one another, so the order in which they are built and destroyed matters.
 */
#include "pdfwriter/PdfWriterComponent.h"
#include "app/KestraneApp.h"

#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/Profile.h"
#include "app/SettingsRecords.h"
#include "app/ShellRoles.h"
#include "dialogs/NewDocDlg.h"
#include "dialogs/NewDocMultipageDlg.h"
#include "document/KestraneDoc.h"
#include "document/MyDocTemplate.h"
#include "document/NewDocRequest.h"
#include "document/PageInfo.h"
#include "foundation/ErrorLog.h"
#include "imaging/ImagingErrors.h"
#include "imaging/LMyBitmap.h"
#include "objects/TranspBaseClass.h"
#include "platform/Clipboard.h"
#include "platform/LanguageResources.h"
#include "platform/RecentFiles.h"
#include "platform/UiService.h"
#include "platform/UserFolders.h"
#include "speller/SpellComponent.h"
#include "spelling/SpellChecker.h"
#include "view/widget/KestraneView.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSettings>

namespace {
const QString kSettings = QString::fromLatin1(Profile::kSettingsSection);
const QString kInitialDir = QString::fromLatin1(kInitialDirValue);
constexpr char kStartTemplate[] = "template1.qvt";

// The document template of the running program: its documents get a document window in the
// main frame, made before the document is filled and shown after.
class CAppDocTemplate final : public CMyDocTemplate {
public:
    // The main frame is asked from the application at each use and not stored here, because
    // InitInstance makes this template before the frame exists.
    explicit CAppDocTemplate(CKestraneApp& app)
        : CMyDocTemplate(IDR_DOCTYPE, [] { return std::make_unique<CKestraneDoc>(); }), m_app(app)
    {
    }

    bool CreateNewFrame(CDocument* doc) override
    {
        CMainFrame* frame = m_app.MainFrame();
        auto* kdoc = dynamic_cast<CKestraneDoc*>(doc);
        // Counts as success: with no main frame, or for a document of another type, the document
        // simply gets no window.
        if (!frame || !kdoc)
            return true;
        return frame->CreateChildFrame(kdoc) != nullptr;
    }

    void InitialUpdateFrame(CDocument* doc) override
    {
        CMainFrame* frame = m_app.MainFrame();
        if (!frame)
            return;
        for (CChildFrame* child : frame->ChildFrames()) {
            if (child->Document() != doc)
                continue;
            child->OnUpdate(nullptr, DocChange{});
            child->UpdateTitle();
            // The tab has to exist before the window is shown, because showing activates the
            // window and CMainFrame::DocumentActivated then turns to the documents bar with this
            // document.
            frame->DocumentAdded(doc);
            frame->ShowChildFrame(child);
        }
    }

private:
    CKestraneApp& m_app;
};

// The text after the last dot in lower case, if that dot comes after the last slash: "/a/Scan.EMF"
// gives "emf", while "/a.b/scan" gives an empty string.
QString Extension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return dot > slash ? path.mid(dot + 1).toLower() : QString();
}

QString FolderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

// The canonical path resolves links, so two routes to one file compare equal. It is empty for a
// file that does not exist, and the absolute path then stands in.
QString SameFile(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// Read by both OnCmdMsg and OnUpdateCmdUI, so a command is entered here once. Recent files are a
// range of ids and are handled before this table is searched.
const CommandEntry<CKestraneApp> kCommands[] = {
    {ID_FILE_NEW, &CKestraneApp::OnFileNew},
    {ID_FILE_NEW_MULTIPAGE, &CKestraneApp::OnFileNewMD},
    {ID_FILE_OPEN, &CKestraneApp::OnFileOpen},
    {ID_FILE_PRINT_SETUP, &CKestraneApp::OnFilePrintSetup},
    {ID_APP_ABOUT, &CKestraneApp::OnAppAbout},
};
}

// Goes through the arguments once; the first one that is no option becomes the file. {"/pt",
// "a.qvt", "Office"} gives FilePrintTo with file "a.qvt" and printer "Office". {"a.qvt", "/p"}
// ends as FilePrint, since the later option replaces FileOpen.
CommandLineInfo CommandLineInfo::Parse(const QStringList& arguments)
{
    CommandLineInfo info;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("/p") || arg == QLatin1String("--print")) {
            info.shell = FilePrint;
        } else if (arg == QLatin1String("/pt") || arg == QLatin1String("--print-to")) {
            info.shell = FilePrintTo;
            // A file name found earlier is kept, and the argument after the option is then read as
            // the printer.
            if (i + 1 < arguments.size() && info.fileName.isEmpty())
                info.fileName = arguments[++i];
            if (i + 1 < arguments.size())
                info.printerName = arguments[++i];
            // The driver and port of the old form carry nothing here.
            while (i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1Char('-')))
                ++i;
        } else if (!arg.startsWith(QLatin1Char('-')) && info.fileName.isEmpty()) {
            info.fileName = arg;
            // A print option that came before the file keeps its own value; only the initial
            // FileNew turns into FileOpen.
            if (info.shell == FileNew)
                info.shell = FileOpen;
        }
    }
    return info;
}

CKestraneApp::CKestraneApp(CPrinterProvider* printers)
    : m_printers(printers ? *printers : SystemPrinterProvider())
{
}

// Repeats most of ExitInstance, so it has to cope with parts that are already gone or were never
// made. The shell roles go first because they refer to the frame and to the shell, relay and mail
// objects owned here.
CKestraneApp::~CKestraneApp()
{
    UninstallShellRoles();
    // The frames go before the documents they show.
    if (m_docTemplate)
        m_docTemplate->CloseAllDocuments();
    m_mainFrame.reset();
    m_docTemplate.reset();
    // A start-up that failed half-way leaves no folder behind either.
    UserFolders::RemovePrivateTempDir();
}

void CKestraneApp::ApplyPageImageBudget()
{
    // Megabytes of decoded page images; a value that is no size keeps the default.
    const int megabytes = Profile::GetInt(kSettings, QString::fromLatin1(kPageImageMemoryValue),
                                          int(kDefaultPageImageBudget >> 20));
    // Widened to 64 bits before the shift, so that 4096 megabytes become 4294967296 bytes instead
    // of overflowing an int.
    SetPageImageBudget(megabytes > 0 ? qint64(megabytes) << 20 : kDefaultPageImageBudget);
}

// Each step builds on earlier ones: texts need the language resources, the shell objects need the
// main frame, and the roles need both. When it returns false, whatever was built so far is left to
// the destructor.
bool CKestraneApp::InitInstance(const QStringList& arguments)
{
    DEF_TRY
    if (!StartLanguageResources())
        return false;
    SetApplicationTitle(ResString(IDS_APP_TITLE));
    speller::RegisterSpellComponent();

    // A first launch after installation starts from the default settings.
    const QString firstLaunch = QString::fromLatin1(kFirstLaunchValue);
    // Only a stored 1 resets the settings. The default -1 means that no flag is stored, so such a
    // profile keeps its settings, and writing 0 makes the reset happen once.
    if (Profile::GetInt(QString(), firstLaunch, -1) == 1) {
        Profile::DeleteProfileSection(kSettings);
        Profile::WriteInt(QString(), firstLaunch, 0);
    }
    AppRecentFileList().ReadList(*Profile::Open());
    // Has to follow the reset above, which deletes the section this value is read from.
    ApplyPageImageBudget();

    // The metrics are computed from the restored choice, so this comes first. There is no template
    // yet and so no document to notify.
    RestorePrinter();
    UpdatePrinterSettings();

    m_docTemplate = std::make_unique<CAppDocTemplate>(*this);
    StartErrorLog();
#ifndef VESKTAL_WITHOUT_PDF_COMPONENT
    RegisterPdfWriterComponent();
#endif

    m_mainFrame = std::make_unique<CMainFrame>(*this);
    m_documentShell = std::make_unique<CAppDocumentShell>(*this, *m_mainFrame);
    m_viewRelay = std::make_unique<CAppViewRelay>(*this, *m_mainFrame);
    m_docMail = std::make_unique<CAppDocMail>(*this, *m_mainFrame, *m_documentShell);
    InstallShellRoles(*m_documentShell, *m_viewRelay, *m_docMail, *m_mainFrame);
    // The order in which targets are offered a command: active view, its document, its window,
    // main frame, application. The active window is looked up when the lambda is called, so the
    // list follows a change of window.
    m_mainFrame->Router().SetChain([this] {
        QList<CCmdTarget*> chain;
        if (CChildFrame* frame = m_mainFrame->ActiveChildFrame()) {
            chain.append(frame->View());
            chain.append(frame->Document());
            chain.append(frame);
        }
        chain.append(m_mainFrame.get());
        chain.append(this);
        return chain;
    });
    if (!m_mainFrame->Create())
        return false;

    const CommandLineInfo commandLine = CommandLineInfo::Parse(arguments);
    CTranspBaseClass::SetClipboardFormat(RegisterClipboardFormat("Corvid Applications Transparent Objects"));
    CTranspBaseClass::SetClipboardFormat2(RegisterClipboardFormat("Corvid Applications Transparent Objects Fmt 2"));

    // The start document is made only if the option asks for it. It is marked as automatic, so a
    // later new or opened document makes DeleteAutoCreatedDocs close it, provided it is still
    // empty and unmodified.
    if (commandLine.fileName.isEmpty()) {
        if (m_mainFrame->GetNewDocAtStart())
            CreateEmptyDoc(true);
    } else {
        DispatchFile(commandLine.fileName);
        // A print request prints the opened file at once, without the print dialog, on the
        // printer it names or the selected one.
        if (commandLine.shell == CommandLineInfo::FilePrint || commandLine.shell == CommandLineInfo::FilePrintTo) {
            // DispatchFile returns nothing, so the opened file is reached through the active
            // window. If the file could not be opened there is no window, and nothing is printed.
            if (CChildFrame* frame = m_mainFrame->ActiveChildFrame())
                PrintDirect(frame->View(), commandLine.shell == CommandLineInfo::FilePrintTo ? commandLine.printerName
                                                                                             : QString());
        }
    }

    m_mainFrame->ShowAtStart();
    // Computed again now that the first document may exist, so that it is told about the metrics
    // as well.
    UpdatePrinterSettings();
    // This document is made through RunNewDocument, which also closes the automatic empty document
    // from above if it is untouched.
    if (m_mainFrame->GetOpenTemplateAtStart()) {
        const QString dir = GetTemplateDir();
        if (!dir.isEmpty())
            CreateDocFromTemplate(dir + QLatin1Char('/') + QLatin1String(kStartTemplate));
    }
    // Lets the start box appear: CMainFrame::OnStartApp does nothing until this has been called.
    m_mainFrame->StartUpFinished();
    SetSpellLanguage(LocaleToLcid(QLocale::system()));
    return true;
    DEF_CATCH("CKestraneApp::InitInstance")
    return false;
}

// Saves first, then tears down. The printer choice is written only when it names a queue, so an
// empty one does not replace what is stored. The inner braces let go of the settings object before
// the documents and the frame are closed.
int CKestraneApp::ExitInstance()
{
    DEF_TRY
    if (!m_printerChoice.queue.isEmpty())
        WritePrinterChoice(m_printerChoice);
    {
        auto settings = Profile::Open();
        AppRecentFileList().WriteList(*settings);
    }
    UninstallShellRoles();
    if (m_docTemplate)
        m_docTemplate->CloseAllDocuments();
    m_mainFrame.reset();
    UserFolders::RemovePrivateTempDir();
    return 0;
    DEF_CATCH("CKestraneApp::ExitInstance")
    return 1;
}

// ---------------------------------------------------------------------------------------
// Documents

CDocument* CKestraneApp::OpenDocumentFile(const QString& path)
{
    DEF_TRY
    // A file already open is shown, not opened a second time beside itself.
    const QString wanted = SameFile(path);
    for (CDocument* doc : GetDocumentsList()) {
        // Documents without a path are passed over, as there is no file to compare.
        if (!doc->GetPathName().isEmpty() && SameFile(QString::fromUtf8(doc->GetPathName())) == wanted) {
            if (m_mainFrame)
                m_mainFrame->ActivateDocument(doc);
            return doc;
        }
    }
    CDocument* doc = m_docTemplate ? m_docTemplate->OpenDocumentFile(path.toUtf8()) : nullptr;
    // Reached only when the file was not open yet; activating an open document leaves the
    // automatic ones alone.
    DeleteAutoCreatedDocs();
    return doc;
    DEF_CATCH("CKestraneApp::OpenDocumentFile")
    return nullptr;
}

// The empty path makes the template create a document instead of loading one. The caller must have
// stored its request before, and the request is ended even if the result is null, so that it does
// not carry over to the next new document.
CDocument* CKestraneApp::RunNewDocument(bool deleteAutoCreated)
{
    CDocument* doc = m_docTemplate ? m_docTemplate->OpenDocumentFile(CString()) : nullptr;
    EndNewDocRequest();
    if (deleteAutoCreated)
        DeleteAutoCreatedDocs();
    return doc;
}

void CKestraneApp::CreateEmptyDoc(bool autoCreated)
{
    DEF_TRY
    RequestEmptyDoc(autoCreated);
    // The flag is negated because an automatic document is itself empty and unmodified: running
    // the clean-up after making it would close it at once.
    RunNewDocument(!autoCreated);
    DEF_CATCH("CKestraneApp::CreateEmptyDoc")
}

void CKestraneApp::CreateDocFromTemplate(const QString& path)
{
    DEF_TRY
    RequestDocFromTemplate(path.toUtf8());
    RunNewDocument();
    DEF_CATCH("CKestraneApp::CreateDocFromTemplate")
}

void CKestraneApp::CreateDocFromImage(const QString& path, bool fromVirtualPrinter)
{
    DEF_TRY
    if (Extension(path) == QLatin1String("emf")) {
        // A metafile is loaded into a bitmap and takes the bitmap's route, where the printer flag
        // plays no part.
        CreateDocFromEMF(path);
        return;
    }
    RequestDocFromImage(path.toUtf8(), fromVirtualPrinter);
    RunNewDocument();
    DEF_CATCH("CKestraneApp::CreateDocFromImage")
}

void CKestraneApp::CreateDocFromEMF(const QString& path)
{
    DEF_TRY
    LMyBitmap bitmap;
    const int rc = bitmap.LoadEMF(path);
    // Here 1 is success; any other code is turned into its message.
    if (rc != 1) {
        // Without a word, File Open would seem to do nothing at all.
        ErrorBox(LBase::GetErrorString(rc));
        return;
    }
    // The bitmap is a local variable passed on by pointer. The document is made and the request
    // ended within this call, before the bitmap goes out of scope.
    CreateDocFromBitmap(&bitmap, nullptr);
    DEF_CATCH("CKestraneApp::CreateDocFromEMF")
}

void CKestraneApp::CreateDocFromBitmap(LBitmapBase* bitmap, const CPoint* topLeft)
{
    DEF_TRY
    RequestDocFromBitmap(bitmap, topLeft);
    RunNewDocument();
    DEF_CATCH("CKestraneApp::CreateDocFromBitmap")
}

void CKestraneApp::CreateDocFromBitmapList(LBitmapList* list, CString* title)
{
    DEF_TRY
    RequestDocFromBitmapList(list, title);
    RunNewDocument();
    DEF_CATCH("CKestraneApp::CreateDocFromBitmapList")
}

void CKestraneApp::CreateDocFromPagesList(const QList<PAGEINFO*>& pages)
{
    DEF_TRY
    RequestDocFromPagesList(&pages);
    // The request holds the address of the caller's list, so the document has to be made before
    // this method returns.
    RunNewDocument();
    DEF_CATCH("CKestraneApp::CreateDocFromPagesList")
}

// Closes automatic documents, but only if they are both empty and unmodified, so nothing the user
// has put in is lost. The loop runs over a list returned by value, so closing a document does not
// disturb it.
void CKestraneApp::DeleteAutoCreatedDocs()
{
    DEF_TRY
    for (CDocument* doc : GetDocumentsList()) {
        auto* kdoc = dynamic_cast<CKestraneDoc*>(doc);
        if (kdoc && kdoc->IsAutoCreated() && kdoc->IsEmpty() && !kdoc->IsModified())
            kdoc->OnCloseDocument();
    }
    DEF_CATCH("CKestraneApp::DeleteAutoCreatedDocs")
}

QList<CDocument*> CKestraneApp::GetDocumentsList() const
{
    return m_docTemplate ? m_docTemplate->GetDocuments() : QList<CDocument*>();
}

// Without a template there are no documents, and that counts as saved.
bool CKestraneApp::SaveAllModified() { return !m_docTemplate || m_docTemplate->SaveAllModified(); }

void CKestraneApp::CloseAllDocuments()
{
    if (m_docTemplate)
        m_docTemplate->CloseAllDocuments();
}

// The two document extensions come from the resources and are lowered to match what Extension()
// returns. Whatever matches neither of them nor emf is tried as an image, where a file of an
// unknown kind can still fail.
void CKestraneApp::DispatchFile(const QString& path)
{
    const QString ext = Extension(path);
    if (ext == ResString(IDS_DOCUMENT_EXT).toLower() || ext == ResString(IDS_TEMPLATE_EXT).toLower())
        OpenDocumentFile(path);
    else if (ext == QLatin1String("emf"))
        CreateDocFromEMF(path);
    else
        CreateDocFromImage(path, false);
}

// ---------------------------------------------------------------------------------------
// Printer

void CKestraneApp::RestorePrinter()
{
    const std::optional<PrinterChoice> stored = ReadPrinterChoice();
    // A queue that is gone gives the system's default printer.
    if (stored && m_printers.QueueExists(stored->queue)) {
        m_printerChoice = *stored;
        return;
    }
    // Starts from a blank choice, so that nothing stored for the missing queue is applied to the
    // default one.
    m_printerChoice = PrinterChoice{};
    m_printerChoice.queue = m_printers.DefaultQueue();
}

void CKestraneApp::PrintDirect(CKestraneView* view, const QString& queue)
{
    if (!view)
        return;
    // The view asks for the queue while it prints; it names no queue once the job is done.
    m_printToPrinter = queue;
    // The guard clears the name even if printing throws; otherwise a later job could still find
    // this queue.
    const auto clear = qScopeGuard([this] { m_printToPrinter.clear(); });
    view->OnFilePrintDirect();
}

void CKestraneApp::UpdatePrinterSettings()
{
    DEF_TRY
    PrinterMetrics metrics;
    // With no queue, or when the printer gives no metrics, the default values are used.
    // RepairZeros runs in each case, before the getters can hand the numbers out.
    if (!m_printerChoice.queue.isEmpty())
        metrics = m_printers.Metrics(m_printerChoice).value_or(PrinterMetrics{});
    metrics.RepairZeros();
    m_printerMetrics = metrics;
    for (CDocument* doc : GetDocumentsList())
        if (auto* kdoc = dynamic_cast<CKestraneDoc*>(doc))
            kdoc->UpdatePrinterSettings();
    DEF_CATCH("CKestraneApp::UpdatePrinterSettings")
}

// ---------------------------------------------------------------------------------------
// Templates folder

QString CKestraneApp::GetTemplateDir() const
{
    // Gives an empty string when there is no data folder or the folder cannot be made. The
    // templates are copied only when the folder is first created, so one the user deletes later
    // does not come back.
    DEF_TRY
    const QString data = UserFolders::DataDir();
    if (data.isEmpty())
        return QString();
    const QString dir = data + QStringLiteral("/Templates");
    if (QFileInfo(dir).isDir())
        return dir;
    if (!QDir().mkpath(dir))
        return QString();
    // A new templates folder starts with the templates installed with the program.
    const QString program = UserFolders::ProgramDir();
    for (const QString& seeds : {program + QStringLiteral("/Templates"), program + QStringLiteral("/../share/vesktal/Templates")}) {
        const QDir source(seeds);
        // A source folder that does not exist gives an empty list. QFile::copy does not overwrite,
        // so for a name found in both places the copy from beside the program stays.
        for (const QString& name : source.entryList({QStringLiteral("*.qvt")}, QDir::Files))
            QFile::copy(source.filePath(name), dir + QLatin1Char('/') + name);
    }
    return dir;
    DEF_CATCH("CKestraneApp::GetTemplateDir")
    return QString();
}

// ---------------------------------------------------------------------------------------
// Commands

void CKestraneApp::OnFileNew()
{
    DEF_TRY
    CNewDocDlg dialog;
    if (dialog.DoModal(m_mainFrame.get()) != IDOK)
        return;
    const QString initialDir = Profile::GetString(kSettings, kInitialDir);
    switch (dialog.GetResult()) {
    case NEWDOC_TEMPLATE: {
        FileDialogRequest request;
        request.filter = ResString(IDS_DOCFILE_TEMPLATE_FILTER) + QLatin1Char('|');
        request.defaultExt = ResString(IDS_TEMPLATE_EXT);
        // Templates start in their own folder and leave the remembered folder alone; the image
        // branch below reads it and stores it again.
        request.initialDir = GetTemplateDir();
        if (Ui().FileDialog(request))
            CreateDocFromTemplate(request.fileName);
        break;
    }
    case NEWDOC_IMAGE: {
        FileDialogRequest request;
        request.filter = ResString(IDS_FILTER_ONE_PAGE) + ResString(IDS_FILTER_ONE_PAGE_MORE);
        request.defaultExt = QStringLiteral("bmp");
        request.initialDir = initialDir;
        if (!Ui().FileDialog(request))
            break;
        Profile::WriteString(kSettings, kInitialDir, FolderOf(request.fileName));
        CreateDocFromImage(request.fileName, false);
        break;
    }
    // Other results give an empty document that is not automatic, which also clears away an
    // untouched automatic one.
    default: CreateEmptyDoc(false); break;
    }
    DEF_CATCH("CKestraneApp::OnFileNew")
}

void CKestraneApp::OnFileNewMD()
{
    DEF_TRY
    const QList<CDocument*> documents = GetDocumentsList();
    CNewDocMultipageDlg dialog;
    dialog.SetCaption(ResString(IDS_NEW_MULTIPAGE_CAPTION));
    // The dialog gets the address of the list, which is declared before the dialog and therefore
    // outlives it.
    dialog.SetDocuments(&documents);
    if (dialog.DoModal(m_mainFrame.get()) != IDOK || dialog.GetResult().isEmpty())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every way out, exceptions included; override cursors are stacked, so
    // each set needs its restore.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    CreateDocFromPagesList(dialog.GetResult());
    DEF_CATCH("CKestraneApp::OnFileNewMD")
}

void CKestraneApp::OnFileOpen()
{
    DEF_TRY
    FileDialogRequest request;
    request.filter = ResString(IDS_FILTER_DOCUMENTS) + ResString(IDS_DOCFILE_TEMPLATE_FILTER) + ResString(IDS_FILTER_ONE_PAGE)
                     + ResString(IDS_FILTER_IMAGES);
    request.defaultExt = ResString(IDS_DOCUMENT_EXT);
    request.initialDir = Profile::GetString(kSettings, kInitialDir);
    request.filterIndex = m_mainFrame ? m_mainFrame->GetFileOpenFilterIndex() : 1;
    // An index beyond the filters (a stored value from another version) starts at the first.
    const int filters = int(request.filter.count(QLatin1Char('|')) / 2);
    if (request.filterIndex < 1 || request.filterIndex > filters)
        request.filterIndex = 1;
    if (!Ui().FileDialog(request))
        return;
    Profile::WriteString(kSettings, kInitialDir, FolderOf(request.fileName));
    if (m_mainFrame)
        m_mainFrame->SetFileOpenFilterIndex(request.filterIndex);
    DispatchFile(request.fileName);
    DEF_CATCH("CKestraneApp::OnFileOpen")
}

void CKestraneApp::OnFilePrintSetup()
{
    DEF_TRY
    PrinterChoice choice = m_printerChoice;
    // Works on a copy, so cancelling leaves the current choice and its metrics as they were.
    if (!m_printers.PageSetup(choice))
        return;
    m_printerChoice = choice;
    UpdatePrinterSettings();
    DEF_CATCH("CKestraneApp::OnFilePrintSetup")
}

void CKestraneApp::OnAppAbout()
{
    DEF_TRY
    QMessageBox about(QMessageBox::Information, ResString(IDS_APP_TITLE), ResString(IDS_ABOUT_TEXT), QMessageBox::Ok,
                      m_mainFrame.get());
    about.setIconPixmap(m_mainFrame ? m_mainFrame->windowIcon().pixmap(64, 64) : QPixmap());
    // The lambda refers to the box on this stack, so it may run only during this call.
    Ui().DoModal({QStringLiteral("About"), &about, [&about] { about.exec(); return int(IDOK); }});
    DEF_CATCH("CKestraneApp::OnAppAbout")
}

bool CKestraneApp::OnCmdMsg(unsigned id)
{
    // The offset into the id range is the index in the list: ID_FILE_MRU_FILE1 + 2 opens the third
    // entry. An entry that cannot be opened is taken off the list.
    if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_LAST) {
        const int index = int(id - ID_FILE_MRU_FILE1);
        const QString path = AppRecentFileList()[index];
        if (!path.isEmpty() && !OpenDocumentFile(path))
            AppRecentFileList().Remove(index);
        return true;
    }
    return RouteCommand<CKestraneApp>(*this, kCommands, id);
}

bool CKestraneApp::OnUpdateCmdUI(CCmdUI& ui)
{
    if (ui.m_nID >= ID_FILE_MRU_FILE1 && ui.m_nID <= ID_FILE_MRU_LAST) {
        ui.Enable(true);
        return true;
    }
    return RouteUpdate<CKestraneApp>(*this, kCommands, ui);
}
