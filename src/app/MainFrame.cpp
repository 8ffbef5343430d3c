/*
 * Builds and runs the main window with its bars, menus, status bar and document windows. The
 * router holds the action of each command; OnCmdMsg carries commands out, and OnUpdateCmdUI
 * enables and checks the same ids. Activating a document window drives the rest: title, menu,
 * documents bar and record number follow it. The program mode ties tool buttons, cursor and views
 * together. Long operations show a progress bar that swallows input and pauses the router until it
 * is hidden. Create() must succeed before most other methods are used, since the bars are made
 * there.
 */
#include "app/MainFrame.h"

#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/DesktopLauncher.h"
#include "app/KestraneApp.h"
#include "app/MultiTwain.h"
#include "app/Profile.h"
#include "app/ResourceUi.h"
#include "app/StartBox.h"
#include "app/BarHosts.h"
#include "bars/CollectionBar.h"
#include "bars/CommandBar.h"
#include "bars/DrawingToolsBar.h"
#include "bars/MainBars.h"
#include "bars/TextStyleBar.h"
#include "bars/TemplatesBar.h"
#include "document/DocumentShell.h"
#include "document/KestraneDoc.h"
#include "foundation/ErrorLog.h"
#include "foundation/Units.h"
#include "imaging/ImagingErrors.h"
#include "imaging/LMyBitmap.h"
#include "platform/Cursors.h"
#include "platform/LanguageResources.h"
#include "platform/RecentFiles.h"
#include "platform/UiService.h"
#include "platform/UserFolders.h"
#include "platform/widgets/PopupMenu.h"
#include "view/SpellingPass.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QToolButton>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QToolButton>
#include <QMimeData>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>

namespace {
const QString kSettings = QString::fromLatin1(Profile::kSettingsSection);
// Given to both saveState and restoreState. Qt rejects a layout saved under another number, so
// raising it discards the stored layouts.
constexpr int kBarStateVersion = 1;

// The tool command of each program mode; modes without a button have none.
struct ModeTool {
    int mode;
    unsigned command;
    unsigned cursor;   // 0: the arrow
};
// SetProgramMode and the tool commands search this table, so a new tool needs one row here and its
// mode in one of the two functions below that assign modes to bars. Mode 4 has command 0 because
// Alt switches to it from mode 3.
constexpr ModeTool kModeTools[] = {
    {1, 32917, 152}, {2, 32916, 200}, {3, 32866, 109}, {4, 0, 110}, {5, 32875, 213}, {6, 32872, 211},
    {7, 32881, 214}, {8, 32901, 227}, {9, 32919, 241}, {10, 32902, 226}, {11, 32903, 229}, {12, 32904, 228},
    {13, 32906, 229}, {14, 32915, 0}, {15, 32968, 214}, {16, 32970, 288}, {17, 32971, 289},
    {19, 33050, 399}, {20, 33051, 398},
};

// Watches every key for Alt, and the application losing the focus; consumes nothing.
class CAltModeFilter final : public QObject {
public:
    // Being a child of the frame, the filter is deleted with it, and Qt then drops it from the
    // application's filters.
    explicit CAltModeFilter(CMainFrame& frame) : QObject(&frame), m_frame(frame) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            // A key reaches the filter once for each object it passes; a switch to the mode
            // already set does nothing, so the repeats are harmless.
            const auto* key = static_cast<const QKeyEvent*>(event);
            m_frame.PreProcessKey(event->type(), key->key(), key->isAutoRepeat());
            break;
        }
        case QEvent::ApplicationDeactivate:
            m_frame.ApplicationDeactivated();
            break;
        default:
            break;
        }
        return false;
    }

private:
    CMainFrame& m_frame;
};

// These two say which bar holds a mode's button, so that SetProgramMode resets only the other
// bars. Mode 1 is in neither, as it belongs to the text style bar.
bool IsMainBarMode(int mode) { return (mode >= 3 && mode <= 7) || mode == 15 || mode == 19 || mode == 20; }
bool IsDrawingToolsMode(int mode) { return mode == 2 || (mode >= 8 && mode <= 14) || mode == 16 || mode == 17; }

// A bar's binary record under "Settings", read only when it has exactly the bar's size.
BarRecordStore SettingsRecordStore(const char* value)
{
    const QString section = QString::fromLatin1(Profile::kSettingsSection);
    const QString name = QString::fromLatin1(value);
    // The names are captured by value because the two functions are used after this call has
    // returned.
    return {[section, name](void* buffer, std::size_t size) { return Profile::GetProfileData(section, name, buffer, size); },
            [section, name](const void* data, std::size_t size) {
                return Profile::WriteProfileData(section, name, data, size);
            }};
}

// A recent file's menu text: the name alone when the path is long.
QString ShortName(const QString& path)
{
    // Up to 40 characters the path is shown whole. A longer one keeps its last folder and its
    // name, as in "…/letters/offer.qvt".
    if (path.size() <= 40)
        return path;
    const QFileInfo info(path);
    return QStringLiteral("…/") + info.dir().dirName() + QLatin1Char('/') + info.fileName();
}
}

CMainFrame::CMainFrame(CKestraneApp& app) : m_app(app), m_twain(std::make_unique<LMultiTwain>(*this, app))
{
    setObjectName(QStringLiteral("QuorvaneMainFrame"));
    // The application owns the frame through a unique_ptr, so Qt must not delete it on closing as
    // well.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Caches of runs that crashed would otherwise pile up in the temporary folder.
    UserFolders::RemoveStalePrivateTempDirs();
    // Called for its effect, not its result: the folder of this run is set up once the stale ones
    // are gone.
    UserFolders::PrivateTempDir();
}

CMainFrame::~CMainFrame()
{
    // DoProgress installs the frame as a filter on the application. Removing a filter that is not
    // installed does nothing, so this needs no check for a running operation.
    if (qApp)
        qApp->removeEventFilter(this);
    // The shelf is written while the window still stands.
    if (m_collectionBar) {
        m_collectionBar->Shutdown();
        Profile::WriteInt(kSettings, QString::fromLatin1(kSmallShelfValue), m_collectionBar->GetSmall() ? 1 : 0);
    }
}

// Builds the window in dependent steps: the options are read before the bars show them, the stored
// layout is restored once the bars exist, and the menus come after the shortcuts. False means that
// a bar could not be made, and InitInstance then gives up.
bool CMainFrame::Create()
{
    setWindowTitle(ResString(IDS_APP_TITLE));
    setWindowIcon(LoadIconResource(IDR_MAINFRAME));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MdiClient"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        // The window losing activation is told first. If Qt reports the same window again, the
        // comparison spares it a pointless deactivation.
        if (m_activeFrame && m_activeFrame != (sub ? sub->widget() : nullptr))
            m_activeFrame->OnActivateView(false);
        m_activeFrame = sub ? qobject_cast<CChildFrame*>(sub->widget()) : nullptr;
        if (m_activeFrame)
            m_activeFrame->OnActivateView(true);
        // ActiveChildFrame can find a window even when sub is null, because it falls back on the
        // current one; title and bars then stay with that document.
        if (CChildFrame* frame = ActiveChildFrame())
            DocumentActivated(frame->Document());
        else
            UpdateFrameTitle();
        BuildMenu();
        UpdateTools();
        m_router.ScheduleUpdate();
    });

    m_options = ReadSettingsRecord<OptionsBlock>(kOptionsValue);
    // A stored record may hold values out of range, so it is repaired before anything reads it.
    m_options.RepairValues();
    m_textStyle.step = Profile::GetInt(kSettings, QString::fromLatin1(kCharStepValue), kDefaultCharStep);
    m_pdfOptions = ReadSettingsRecord<PDFOptionsBlock>(kPdfOptionsValue);
    m_pdfOptions2 = ReadSettingsRecord<PDFOptionsBlock2>(kPdfOptions2Value);

    if (!CreateBars())
        return false;
    // Sets its values through the bars, so it has to come after CreateBars.
    SetDefaultDrawingAttr();
    m_groupBar->SetSnapToGrid(GetSnapToGrid());
    CreateStatusBar();

    const QVariant state = Profile::Open()->value(kSettings + QLatin1Char('/') + QLatin1String(kBarStateValue));
    // Qt finds the bars by object name, so they must all exist by now. A missing value or one of
    // another type leaves the rows as CreateBars made them.
    if (state.typeId() == QMetaType::QByteArray)
        restoreState(state.toByteArray(), kBarStateVersion);

    setAcceptDrops(true);
    for (const Accelerator& key : LoadAcceleratorResource(IDR_MAINFRAME)) {
        QAction* action = m_router.Action(key.id);
        // Added to the keys the action already has, since several accelerators may lead to one
        // command.
        QList<QKeySequence> keys = action->shortcuts();
        keys.append(key.keys);
        action->setShortcuts(keys);
        // Also attached to the window itself, so that the shortcut works for a command that no
        // menu shows.
        addAction(action);
    }
    BuildMenu();
    CreateBasePointDropDown();
    m_router.UpdateAll();
    m_altFilter = new CAltModeFilter(*this);
    // Watches the whole application, because Alt goes to whichever widget has the focus.
    qApp->installEventFilter(m_altFilter);

    // The start box waits for the event loop, so it comes after start-up has finished.
    m_twain->SetWindow(this);
    m_startPending = true;
    // Queued, so it runs from the event loop. If that happens before StartUpFinished(), OnStartApp
    // returns with m_startPending still set, and StartUpFinished() queues it again.
    QMetaObject::invokeMethod(this, &CMainFrame::OnStartApp, Qt::QueuedConnection);
    // Brings buttons, cursor and documents in line with the initial mode, which needs the actions
    // and bars made above.
    SetProgramMode(m_programMode, true);
    UpdateTools();
    ApplyPlacement();
    return true;
}

// The spelling button drops down its own menu: the check itself and the language choice.
void CMainFrame::AttachSpellingMenu()
{
    auto* button = qobject_cast<QToolButton*>(m_mainBar->widgetForAction(m_mainBar->ButtonAction(ID_TOOLBAR_SPELLING)));
    const QList<MenuItem> menus = LoadMenuResource(IDR_SPELLING_MENU);
    // A missing button or menu costs only the drop-down; the start goes on without it.
    if (!button || menus.isEmpty())
        return;
    auto* menu = new QMenu(button);
    for (const MenuItem& item : menus.first().children)
        if (item.kind == MenuItem::Command)
            menu->addAction(m_router.Action(item.id, item.text));
    m_router.Watch(menu);
    button->setMenu(menu);
    // A click on the button still runs its own command; the menu opens from the separate arrow.
    button->setPopupMode(QToolButton::MenuButtonPopup);
}

bool CMainFrame::CreateBars()
{
    // The bars take their actions from the router, as the menus do, so a command has one QAction,
    // and checking or disabling it shows in both places.
    const ActionForCommand actionFor = [this](unsigned id, const QString& tip) { return m_router.Action(id, tip); };
    m_mainBar = new CMainBar(this);
    m_multipageBar = new CMultipageToolBar(this);
    m_databaseBar = new CDatabaseBar(this);
    m_drawingToolsBar = new CDrawingToolsBar(this, SettingsRecordStore(kDrawingToolsBarSettingsValue));
    // The first failure ends the start. Bars made so far are children of the frame and are deleted
    // with it.
    if (!m_mainBar->Create(actionFor) || !m_multipageBar->Create(actionFor) || !m_databaseBar->Create(actionFor)
        || !m_drawingToolsBar->Create(actionFor) || !CreateTextStyleBar(actionFor))
        return false;
    AttachSpellingMenu();
    connect(m_drawingToolsBar, &CDrawingToolsBar::LineColorChosen, this, &CMainFrame::OnSelchangeLineColor);
    connect(m_drawingToolsBar, &CDrawingToolsBar::LineWidthChosen, this, &CMainFrame::OnSelchangeLineWidth);
    connect(m_mainBar, &CMainBar::ScaleChosen, this, [this] {
        if (CChildFrame* frame = ActiveChildFrame(); frame && frame->View())
            frame->View()->OnSelchangeComboScale();
    });
    m_groupBar = new CGroupBar(this);
    if (!m_groupBar->Create(actionFor))
        return false;
    m_collectionBar = new CCollectionBar(ResString(IDS_COLLECTION_BAR),
                                         Profile::GetInt(kSettings, QString::fromLatin1(kSmallShelfValue), 0) != 0, this);
    const QString dataDir = UserFolders::DataDir();
    // Without a data folder the shelf gets an empty path instead of a file name.
    if (!m_collectionBar->CreateBar(dataDir.isEmpty() ? QString() : QDir(dataDir).filePath(QLatin1String(CollectionFile::kFileName))))
        return false;
    connect(m_collectionBar, &CCollectionBar::FilesDropped, this, [this](const QStringList& paths) {
        for (const QString& path : paths)
            m_app.OpenDocumentFile(path);
    });
    m_documentsBar = new CDocumentsBar(this);
    // The bar knows a document only as an untyped pointer that it hands back when its tab is
    // chosen; the window is looked up from it here.
    connect(m_documentsBar, &CDocumentsBar::DocumentChosen, this,
            [this](const void* doc) { ActivateDocument(static_cast<const CDocument*>(doc)); });
    m_templatesBar = new CTemplatesBar(this);
    m_templatesHost = std::make_unique<CAppTemplatesHost>(m_app, *this);
    // Without a templates folder (no user data folder) the bar stays empty; the program
    // still starts.
    m_templatesBar->Create(m_templatesHost.get());

    for (QToolBar* bar : {static_cast<QToolBar*>(m_mainBar), static_cast<QToolBar*>(m_databaseBar),
                          static_cast<QToolBar*>(m_textStyleBar), static_cast<QToolBar*>(m_drawingToolsBar),
                          static_cast<QToolBar*>(m_groupBar)})
        bar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    m_multipageBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_documentsBar->setAllowedAreas(Qt::TopToolBarArea);
    m_templatesBar->setAllowedAreas(Qt::BottomToolBarArea);

    // Rows as the bars are docked: main, multipage and database; text style; drawing tools
    // and group; then the documents bar on its own row.
    addToolBar(Qt::TopToolBarArea, m_mainBar);
    addToolBar(Qt::TopToolBarArea, m_multipageBar);
    addToolBar(Qt::TopToolBarArea, m_databaseBar);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, m_textStyleBar);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, m_drawingToolsBar);
    addToolBar(Qt::TopToolBarArea, m_groupBar);
    addDockWidget(Qt::RightDockWidgetArea, m_collectionBar);
    addToolBar(Qt::BottomToolBarArea, m_templatesBar);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, m_documentsBar);
    return true;
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("59393"));
    m_message = new QLabel(ResString(IDS_IDLE_MESSAGE), bar);
    m_message->setObjectName(QStringLiteral("Pane0"));
    bar->addWidget(m_message, 1);
    // The keyboard lock states cannot be read portably; the panes keep their place.
    for (unsigned id : {59137u, 59138u, 59139u}) {
        auto* pane = new QLabel(bar);
        pane->setObjectName(QString::number(id));
        pane->setMinimumWidth(32);
        bar->addPermanentWidget(pane);
    }
    // A child of the status bar but not part of its layout: DoProgress places it by hand over the
    // message pane, beside the caption.
    m_progress = new QProgressBar(bar);
    m_progress->setObjectName(QStringLiteral("Progress"));
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_progress->hide();
}

void CMainFrame::BuildMenu()
{
    const bool hasDocument = !m_mdi->subWindowList().isEmpty();
    // The menu changes only when the first document window opens or the last one closes. Switching
    // between documents leaves it as it is.
    if (menuBar()->actions().size() > 0 && hasDocument == m_menuHasDocument)
        return;
    m_menuHasDocument = hasDocument;
    menuBar()->clear();
    // A std::function rather than a plain lambda, because it calls itself for submenus.
    const std::function<void(QMenu*, const QList<MenuItem>&)> fill = [&](QMenu* menu, const QList<MenuItem>& items) {
        for (const MenuItem& item : items) {
            switch (item.kind) {
            case MenuItem::Separator: menu->addSeparator(); break;
            case MenuItem::Popup: fill(menu->addMenu(item.text), item.children); break;
            case MenuItem::RecentFiles: {
                // A hidden separator marks the place of the recent files. They are inserted before
                // it, once now and again whenever the menu is about to open, since the list
                // changes while the menu lives.
                QAction* marker = menu->addSeparator();
                marker->setObjectName(QStringLiteral("RecentFiles"));
                marker->setVisible(false);
                connect(menu, &QMenu::aboutToShow, this, [this, menu, marker] { FillRecentFiles(menu, marker); });
                FillRecentFiles(menu, marker);
                break;
            }
            case MenuItem::Command: menu->addAction(m_router.Action(item.id, item.text)); break;
            }
        }
        m_router.Watch(menu);
    };
    for (const MenuItem& popup : LoadMenuResource(hasDocument ? IDR_DOCTYPE : IDR_MAINFRAME)) {
        QMenu* menu = menuBar()->addMenu(popup.text);
        fill(menu, popup.children);
    }
}

void CMainFrame::FillRecentFiles(QMenu* menu, QAction* before)
{
    // Takes out the entries of the previous filling, known by the property set below. actions()
    // returns a list by value, so removing entries during the loop is allowed.
    for (QAction* action : menu->actions())
        if (action->property("recentFile").isValid())
            menu->removeAction(action);
    const CRecentFileList& recent = AppRecentFileList();
    // Stops at the end of the id range even if the list is longer, as each entry needs a command
    // id of its own.
    for (int i = 0; i < recent.Count() && i <= int(ID_FILE_MRU_LAST - ID_FILE_MRU_FILE1); ++i) {
        QAction* action = m_router.Action(ID_FILE_MRU_FILE1 + unsigned(i));
        // The ampersand makes the number the access key, so the first entry reads "&1" and its
        // name.
        action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(ShortName(recent[i])));
        action->setProperty("recentFile", recent[i]);
        menu->insertAction(before, action);
    }
}

void CMainFrame::ApplyPlacement()
{
    const WindowPlacement placement = ReadSettingsRecord<WindowPlacement>(kPlacementValue);
    // Only a record whose length field holds the expected size is used; otherwise the window keeps
    // its default geometry.
    if (placement.At(WindowPlacement::Length) != WindowPlacement::kBytes)
        return;
    const CRect r = placement.Normal();
    // The record holds edges, while QRect wants a size: left 100 and right 900 give a width of
    // 800.
    QRect rect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    // A window narrower or lower than 100 would be hard to find and to grab, so such a record is
    // ignored.
    if (rect.width() < 100 || rect.height() < 100)
        return;
    // A rectangle that lies off every screen (a monitor gone) is moved onto the primary one.
    bool visible = false;
    for (QScreen* screen : QGuiApplication::screens())
        visible = visible || screen->availableGeometry().intersects(rect);
    if (!visible) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // Shrunk before it is moved, so that the whole window fits: 2560 x 1400 on an area of
            // 1920 x 1040 becomes 1920 x 1040 at its corner.
            rect.setSize(rect.size().boundedTo(area.size()));
            rect.moveTopLeft(area.topLeft());
        }
    }
    setGeometry(rect);
    // Only marks the state; ShowAtStart reads it later and shows the window. The rectangle set
    // above remains the size to return to.
    if (placement.At(WindowPlacement::ShowCmd) == WindowPlacement::SW_SHOWMAXIMIZED)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void CMainFrame::ShowAtStart()
{
    // Tested here because a plain show() is meant for the normal state, while the placement may
    // have asked for a maximised window.
    if (windowState() & Qt::WindowMaximized)
        showMaximized();
    else
        show();
}

// ---------------------------------------------------------------------------------------
// Document windows

CChildFrame* CMainFrame::CreateChildFrame(CKestraneDoc* doc)
{
    auto* frame = new CChildFrame(doc, *this);
    QMdiSubWindow* sub = m_mdi->addSubWindow(frame);
    // Closing deletes the subwindow together with the frame inside it, so a stored CChildFrame
    // pointer must not be used after a close.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // Maximising moves the document's title into the main window's own, so the title is made anew
    // when the state changes.
    connect(sub, &QMdiSubWindow::windowStateChanged, this, [this] { UpdateFrameTitle(); });
    sub->setWindowIcon(windowIcon());
    sub->resize(700, 500);
    return frame;
}

void CMainFrame::ShowChildFrame(CChildFrame* frame)
{
    QMdiSubWindow* sub = frame->SubWindow();
    if (!sub)
        return;
    // The new subwindow is already in the list, so the menu gets its document form before the
    // window is shown and takes its size.
    BuildMenu();
    if (GetOpenMaximized() && !sub->isMaximized())
        sub->showMaximized();
    else
        sub->show();
    m_mdi->setActiveSubWindow(sub);
    // The view fits the page to the window, so it needs the window's final size.
    frame->OnInitialUpdate();
    m_router.ScheduleUpdate();
}

CChildFrame* CMainFrame::ActiveChildFrame() const
{
    QMdiSubWindow* sub = m_mdi ? m_mdi->activeSubWindow() : nullptr;
    // No subwindow is active while the main window itself is not, for example behind another
    // program or before it is first shown. The current one then stands in, so that commands still
    // find their document.
    if (!sub && m_mdi && !m_mdi->subWindowList().isEmpty())
        sub = m_mdi->currentSubWindow();
    return sub ? qobject_cast<CChildFrame*>(sub->widget()) : nullptr;
}

QList<CChildFrame*> CMainFrame::ChildFrames() const
{
    QList<CChildFrame*> frames;
    if (!m_mdi)
        return frames;
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        if (auto* frame = qobject_cast<CChildFrame*>(sub->widget()))
            frames.append(frame);
    return frames;
}

void CMainFrame::ActivateDocument(const CDocument* doc)
{
    for (CChildFrame* frame : ChildFrames()) {
        // If several windows show the document, the first one found is activated. If none does,
        // nothing happens.
        if (frame->Document() == doc && frame->SubWindow()) {
            m_mdi->setActiveSubWindow(frame->SubWindow());
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Options, tools and text style

void CMainFrame::SetSnapToGrid(bool on)
{
    m_options.Set(OptionsBlock::SnapToGrid, on ? 1 : 0);
    // A null sender leaves no view out, so all of them take up the new setting.
    for (CDocument* doc : m_app.GetDocumentsList())
        doc->UpdateAllViews(nullptr);
}

CSize CMainFrame::GetGridStep() const
{
    return CSize(m_options.At(OptionsBlock::GridStepX), m_options.At(OptionsBlock::GridStepY));
}

// Switches the tool: releases the buttons of bars that do not hold the new mode, checks the mode's
// action, gives the cursor to open and future views and then tells the documents. It does not test
// whether the mode is already set; PreProcessKey does that itself.
void CMainFrame::SetProgramMode(int mode, bool resetBars)
{
    if (resetBars) {
        // For mode 8, a drawing tool, the main bar and the text style bar are reset and the
        // drawing tools bar keeps its buttons.
        if (!IsMainBarMode(mode))
            m_mainBar->ResetButtons();
        if (mode != 1)
            m_textStyleBar->ResetButtons();
        if (!IsDrawingToolsMode(mode))
            m_drawingToolsBar->ResetButtons();
    }
    m_programMode = mode;
    unsigned cursorId = 0;
    for (const ModeTool& tool : kModeTools) {
        if (tool.mode != mode)
            continue;
        cursorId = tool.cursor;
        // Mode 4 gets its cursor but has no action to check; OnUpdateToolCommand shows the button
        // of mode 3 as checked for it.
        if (tool.command)
            if (QAction* action = m_router.Find(tool.command); action && action->isCheckable())
                action->setChecked(true);
    }
    // Mode 14 and modes that are not in the table leave the id at 0 and get the arrow.
    const QCursor cursor = cursorId ? LoadCursor(cursorId) : QCursor(Qt::ArrowCursor);
    // New views take the stored cursor; open ones change now, so that Alt changes the pointer
    // under the mouse at once.
    CKestraneView::SetCurrentCursor(cursor);
    for (CChildFrame* frame : ChildFrames())
        frame->SetViewCursor(cursor);
    for (CDocument* doc : m_app.GetDocumentsList())
        if (auto* kdoc = dynamic_cast<CKestraneDoc*>(doc))
            kdoc->ProgramModeChanged();
}

void CMainFrame::GetDefaultTextStyle(TEXTSTYLE* style)
{
    if (style)
        *style = DefaultTextStyle();
}

// Goes through the setters, so that the bars show the defaults as well.
void CMainFrame::SetDefaultDrawingAttr()
{
    SetLineColor(0);
    SetLineWidth(0);
    TEXTSTYLE style;
    GetDefaultTextStyle(&style);
    SetTextStyle(&style);
}

bool CMainFrame::GetLineColor(COLORREF* color) const
{
    return m_drawingToolsBar && m_drawingToolsBar->GetLineColor(color);
}

// Keeps both bars and the stored text style on one colour. The views are not touched;
// OnSelchangeLineColor does that when the user picks a colour. The tests for null allow a call
// before the bars exist.
void CMainFrame::SetLineColor(COLORREF color)
{
    if (m_drawingToolsBar)
        m_drawingToolsBar->SetLineColor(color);
    if (m_textStyleBar)
        m_textStyleBar->SetLineColor(color);
    m_textStyle.color = color;
}

bool CMainFrame::GetLineWidth(int* width) const
{
    return m_drawingToolsBar && m_drawingToolsBar->GetLineWidth(width);
}

void CMainFrame::SetLineWidth(int width)
{
    if (m_drawingToolsBar)
        m_drawingToolsBar->SetLineWidth(width);
}

int CMainFrame::GetEraseSize() const
{
    int size = 1;
    // Without a bar, or when the bar reports no size, the eraser has size 1.
    if (!m_drawingToolsBar || !m_drawingToolsBar->GetEraseSize(&size))
        return 1;
    return size;
}

void CMainFrame::OnSelchangeLineColor()
{
    DEF_TRY
    COLORREF color = 0;
    // Nothing is passed on when the bar has no colour to give. Otherwise the text style bar
    // follows even with no document open, while the view and the stored style need an active
    // window.
    if (!GetLineColor(&color))
        return;
    if (m_textStyleBar)
        m_textStyleBar->SetLineColor(color);
    CChildFrame* frame = ActiveChildFrame();
    if (!frame)
        return;
    m_textStyle.color = color;
    TextStyleChanged(true);
    if (frame->View()) {
        frame->View()->SetLineColor(color);
        // Gives the keyboard back to the document after the choice in the bar.
        frame->View()->setFocus();
    }
    DEF_CATCH("CMainFrame::OnSelchangeLineColor")
}

void CMainFrame::OnSelchangeLineWidth()
{
    DEF_TRY
    int width = 0;
    CChildFrame* frame = ActiveChildFrame();
    // Without an active view there is nothing to set; the bar itself keeps the chosen width.
    if (!GetLineWidth(&width) || !frame || !frame->View())
        return;
    frame->View()->SetLineWidth(width);
    frame->View()->setFocus();
    DEF_CATCH("CMainFrame::OnSelchangeLineWidth")
}

void CMainFrame::SetViewScaleList(const int* percents, int count, int selection)
{
    if (m_mainBar)
        m_mainBar->SetScaleList(percents, count, selection);
}

void CMainFrame::SetViewScaleSelIndex(int index)
{
    if (m_mainBar)
        m_mainBar->SetScaleSelIndex(index);
}

int CMainFrame::GetViewScaleSelIndex() const { return m_mainBar ? m_mainBar->GetScaleSelIndex() : 1; }

int CMainFrame::CurrentToTextunit(double value) const { return unitConvertToTextunit(value, GetCurrentUnit()); }

double CMainFrame::TextunitToCurrent(int value) const { return unitConvertTextunitTo(value, GetCurrentUnit()); }

// ---------------------------------------------------------------------------------------
// Bars that follow the documents

void CMainFrame::DocumentAdded(CDocument* doc)
{
    if (!doc || !m_documentsBar)
        return;
    // The tab takes the document's place in the template's list, so both stay in the same order. A
    // document not in the list has index -1 and gets the last tab.
    const int position = int(m_app.GetDocumentsList().indexOf(doc));
    m_documentsBar->DocumentAdded(doc, doc->GetTitle(), position < 0 ? m_documentsBar->TabCount() : position);
}

void CMainFrame::DocumentRemoved(CDocument* doc)
{
    if (m_documentsBar)
        m_documentsBar->DocumentRemoved(doc);
    m_router.ScheduleUpdate();
}

void CMainFrame::DocumentActivated(CDocument* doc)
{
    if (!doc)
        return;
    m_documentsBar->DocumentActivated(doc);
    UpdateFrameTitle();
}

void CMainFrame::UpdateFrameTitle()
{
    // A maximised document window adds " - [title]" to the main window's title itself.
    const CChildFrame* frame = ActiveChildFrame();
    const QMdiSubWindow* sub = frame ? frame->SubWindow() : nullptr;
    QString title = ResString(IDS_APP_TITLE);
    // For a window that is not maximised the title is added here, as Qt does it only for a
    // maximised one; doing both would show it twice.
    if (frame && frame->Document() && sub && !sub->isMaximized())
        title += QStringLiteral(" - ") + QString::fromUtf8(frame->Document()->GetTitle());
    setWindowTitle(title);
}

void CMainFrame::DocumentTitleChanged(CDocument* doc)
{
    m_documentsBar->DocumentTitleChanged(doc, doc->GetTitle());
    for (CChildFrame* frame : ChildFrames())
        if (frame->Document() == doc)
            frame->UpdateTitle();
    // Going through DocumentActivated renews the main window's title, which is needed only if the
    // renamed document is the active one.
    if (CChildFrame* active = ActiveChildFrame(); active && active->Document() == doc)
        DocumentActivated(doc);
}

void CMainFrame::UpdateTools()
{
    if (m_databaseBar) {
        const CChildFrame* frame = ActiveChildFrame();
        const CKestraneDoc* doc = frame ? frame->Document() : nullptr;
        m_databaseBar->EnableRecNumEdit(doc != nullptr);
        // With no document the box is disabled and the last number is left in it.
        if (doc)
            m_databaseBar->SetRecNum(doc->GetCurrentRecord());
    }
    m_router.ScheduleUpdate();
}

void CMainFrame::SetRecNum(int number)
{
    if (m_databaseBar)
        m_databaseBar->SetRecNum(number);
}

QList<QToolBar*> CMainFrame::Bars() const
{
    return {m_mainBar, m_multipageBar, m_databaseBar, m_drawingToolsBar, m_textStyleBar, m_groupBar,
            m_documentsBar, m_templatesBar};
}

// ---------------------------------------------------------------------------------------
// Progress

bool CMainFrame::ProgressVisible() const { return m_progress && !m_progress->isHidden(); }

// Shows or advances the progress and tells whether the user cancelled. The first call sets the
// display up. 100 or more hides it and gives false; Escape, if allowed, hides it and gives true. A
// further call would start a new display, so the caller has to stop its work on true.
bool CMainFrame::DoProgress(int percent, bool allowCancel)
{
    if (!m_progress)
        return false;
    if (!ProgressVisible()) {
        m_progressCancel = allowCancel;
        // Cleared so that an Escape from an earlier operation does not cancel this one.
        m_escPressed = false;
        const QString caption = allowCancel ? ResString(IDS_PROGRESS_CAPTION) : QStringLiteral("   ");
        m_message->setText(caption);
        const QRect client = statusBar()->contentsRect();
        const int left = client.left() + m_message->fontMetrics().horizontalAdvance(caption) + 8;
        // The bar starts 8 pixels after the caption and ends in the middle of the status bar. With
        // a left edge of 0, a caption 92 wide and a right edge of 1000 it reaches from 100 to 500.
        m_progress->setGeometry(QRect(QPoint(left, client.top() + 3), QPoint(client.right() / 2, client.bottom() - 3)));
        m_progress->show();
        m_progress->raise();
        // Events are processed further down while the caller is in the middle of its work, so the
        // router rests until HideProgress wakes it. Each way out of the display has to pass
        // through there.
        m_router.Pause(true);
        qApp->installEventFilter(this);
    }
    // The value is limited for display only; the test for 100 below uses the number as it was
    // passed.
    m_progress->setValue(std::clamp(percent, 0, 100));
    m_progress->repaint();
    // The filter sees the keys pressed since the last call; it lets nothing else through.
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    // Tested before Escape, so a key pressed during the last step no longer cancels a finished
    // operation.
    if (percent >= 100) {
        HideProgress();
        return false;
    }
    if (allowCancel && m_escPressed) {
        HideProgress();
        return true;
    }
    return false;
}

// Undoes what the first DoProgress call set up: event filter, caption and paused router. Called
// with no progress showing, it merely restores the idle text and lets the router run.
void CMainFrame::HideProgress()
{
    if (!m_progress)
        return;
    qApp->removeEventFilter(this);
    m_escPressed = false;
    m_progress->hide();
    m_message->setText(ResString(IDS_IDLE_MESSAGE));
    m_router.Pause(false);
}

void CMainFrame::Begin(bool allowCancel)
{
    // Stored here as well, because DoProgress takes the flag over only when no display is up yet,
    // and Percent() passes on the stored one.
    m_progressCancel = allowCancel;
    DoProgress(0, allowCancel);
}

bool CMainFrame::Percent(int percent) { return DoProgress(percent, m_progressCancel); }

void CMainFrame::End() { HideProgress(); }

// Works on events of the whole application while progress is shown. Returning true ends an event
// before its target sees it, so keys, mouse, drops and closing have no effect, while painting and
// timers take the default branch. Escape is noted on the way for DoProgress to find.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (!ProgressVisible())
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            m_escPressed = true;
        return true;
    case QEvent::Close:
        // A close event left accepted would close the window all the same.
        event->ignore();
        return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::DragEnter:
    case QEvent::Drop:
    case QEvent::ContextMenu:
        return true;
    default:
        return QMainWindow::eventFilter(watched, event);
    }
}

// ---------------------------------------------------------------------------------------
// Closing

void CMainFrame::WriteSettings()
{
    // The normal geometry is the size to return to from a maximised window; the current one stands
    // in when Qt has none.
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    const int show = isMaximized() ? WindowPlacement::SW_SHOWMAXIMIZED : WindowPlacement::SW_SHOWNORMAL;
    // The edges are left plus width and top plus height, because QRect::right() is one less than
    // that. Left 100 and width 800 are stored as 900, and ApplyPlacement gets 800 back.
    WriteSettingsRecord(kPlacementValue,
                        WindowPlacement::Make(CRect(normal.left(), normal.top(), normal.left() + normal.width(),
                                                    normal.top() + normal.height()),
                                              show));
    {
        auto settings = Profile::Open();
        // Stores the layout of the bars as they stand, so this has to run while they all still
        // exist.
        settings->setValue(kSettings + QLatin1Char('/') + QLatin1String(kBarStateValue), saveState(kBarStateVersion));
    }
    Profile::WriteInt(kSettings, QString::fromLatin1(kCharStepValue), m_textStyle.step);
    WriteTextStyleBarSettings();
    WriteSettingsRecord(kOptionsValue, m_options);
    WriteSettingsRecord(kPdfOptionsValue, m_pdfOptions);
    WriteSettingsRecord(kPdfOptions2Value, m_pdfOptions2);
}

void CMainFrame::AddTemplate(const QString& path)
{
    if (m_templatesBar)
        m_templatesBar->AddTemplate(path);
}

void CMainFrame::AddObjectToCollection(const CMemBlock& block)
{
    DEF_TRY
    if (!m_collectionBar)
        return;
    m_collectionBar->show();
    // Comes before AddItem, so that the new item joins a shelf whose stored items are already
    // there.
    m_collectionBar->EnsureRead();
    m_collectionBar->AddItem(block);
    DEF_CATCH("CMainFrame::AddObjectToCollection")
}

// Closing is refused while an operation or a scan runs. Otherwise the scanner session ends and the
// settings are written, also when the user then keeps the window by cancelling the saving of a
// document. Documents are closed only after SaveAllModified has agreed. A caught exception leads
// to the last line, which keeps the window open.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    DEF_TRY
    if (ProgressVisible() || m_acquiring) {
        event->ignore();
        return;
    }
    m_twain->CloseSession();
    WriteSettings();
    if (!m_app.SaveAllModified()) {
        event->ignore();
        return;
    }
    m_app.CloseAllDocuments();
    event->accept();
    return;
    DEF_CATCH("CMainFrame::closeEvent")
    event->ignore();
}

// ---------------------------------------------------------------------------------------
// Scanning

void CMainFrame::OnFileSelectSource()
{
    DEF_TRY
    if (m_acquiring)
        return;
    if (!m_twain->IsAvailable()) {
        ErrorBox(IDS_NO_SCANNER);
        return;
    }
    m_twain->Select();
    DEF_CATCH("CMainFrame::OnFileSelectSource")
}

void CMainFrame::OnFileAcquire()
{
    DEF_TRY
    if (m_acquiring)
        return;
    LMyBitmap bitmap;
    // The scanner gets the address of a local bitmap. The guard below is declared later and so
    // runs before the bitmap is destroyed, taking the address back in time.
    m_twain->SetBitmap(&bitmap);
    // Whatever ends the acquisition, the window must close again and Exit come back.
    const auto restore = qScopeGuard([this] {
        m_twain->SetBitmap(nullptr);
        m_acquiring = false;
        if (ProgressVisible())
            HideProgress();
        m_router.UpdateAll();
    });
    if (!m_twain->IsAvailable()) {
        ErrorBox(IDS_NO_SCANNER);
        return;
    }
    // Set before the modal acquisition, during which commands can still arrive: closeEvent,
    // OnFileSelectSource, this method and the command updates all test it. The update that follows
    // disables Exit and the scan commands at once.
    m_acquiring = true;
    m_router.UpdateAll();
    const int rc = m_twain->Acquire(LTWAIN_SHOW_USER_INTERFACE | LTWAIN_MODAL_USER_INTERFACE | LTWAIN_KEEP_OPEN);
    // The progress display swallows input; the message below needs it.
    if (ProgressVisible())
        HideProgress();
    // A scan the user broke off is no failure and gets no message.
    if (rc != IMG_SUCCESS && rc != IMG_ERROR_USER_ABORT)
        ErrorBox(IDS_IMAGE_OPERATION_FAILED);
    DEF_CATCH("CMainFrame::OnFileAcquire")
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    // URLs that do not name a local file are passed over.
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            m_app.OpenDocumentFile(url.toLocalFile());
}

// ---------------------------------------------------------------------------------------
// Start box

void CMainFrame::OnStartApp()
{
    // Needs both the call queued by Create() and a finished start-up. m_startPending is cleared
    // below, so the box comes up once, however many calls are waiting.
    if (!m_startPending || !m_startUpFinished)
        return;
    // A long operation that processes events must not see the box open under it.
    if (ProgressVisible()) {
        // Tries again every 50 milliseconds until the operation is over. m_startPending is still
        // set, so the next try passes the first test.
        QTimer::singleShot(50, this, &CMainFrame::OnStartApp);
        return;
    }
    m_startPending = false;
    DEF_TRY
    if (!GetShowStartBox())
        return;
    CStartBox box;
    // The box appears only when the option is on, so its tick starts set; the state the user
    // leaves is stored as the option.
    box.m_showAtStart = true;
    box.DoModal();
    SetShowStartBox(box.m_showAtStart);
    DEF_CATCH("CMainFrame::OnStartApp")
}

void CMainFrame::StartUpFinished()
{
    // Set even if no start box is pending, because a call already waiting in the queue tests this
    // flag.
    m_startUpFinished = true;
    if (m_startPending)
        QMetaObject::invokeMethod(this, &CMainFrame::OnStartApp, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------
// Commands

QToolBar* CMainFrame::BarOfCommand(unsigned id) const
{
    // A null result also serves as the test whether an id belongs to a tool bar. The shelf and the
    // status bar are no QToolBar, so the callers handle them separately.
    switch (id) {
    case ID_VIEW_MAIN_BAR: return m_mainBar;
    case ID_VIEW_TEXT_STYLE_BAR: return m_textStyleBar;
    case ID_VIEW_DRAWING_TOOLS_BAR: return m_drawingToolsBar;
    case ID_VIEW_GROUP_BAR: return m_groupBar;
    case ID_VIEW_DOCUMENTS_BAR: return m_documentsBar;
    case ID_VIEW_TEMPLATES_BAR: return m_templatesBar;
    case ID_VIEW_MULTIPAGE_BAR: return m_multipageBar;
    case ID_VIEW_DB_BAR: return m_databaseBar;
    default: return nullptr;
    }
}

void CMainFrame::OnViewBar(unsigned id)
{
    if (id == ID_VIEW_SHELF_BAR) {
        // isHidden() tells whether the bar itself was hidden. isVisible() would also be false
        // while only the main window is not showing.
        m_collectionBar->setVisible(m_collectionBar->isHidden());
    } else if (id == ID_VIEW_STATUS_BAR) {
        statusBar()->setVisible(statusBar()->isHidden());
    } else if (QToolBar* bar = BarOfCommand(id)) {
        bar->setVisible(bar->isHidden());
    }
}

void CMainFrame::OnUpdateViewBar(CCmdUI* ui)
{
    ui->Enable(true);
    if (ui->m_nID == ID_VIEW_SHELF_BAR)
        ui->SetCheck(!m_collectionBar->isHidden());
    else if (ui->m_nID == ID_VIEW_STATUS_BAR)
        ui->SetCheck(!statusBar()->isHidden());
    else if (QToolBar* bar = BarOfCommand(ui->m_nID))
        ui->SetCheck(!bar->isHidden());
}

void CMainFrame::OnToolCommand(unsigned id)
{
    // The mode is found by its command id: 32917 gives mode 1, 32881 mode 7.
    for (const ModeTool& tool : kModeTools)
        if (tool.command == id)
            SetProgramMode(tool.mode, true);
}

void CMainFrame::OnUpdateToolCommand(CCmdUI* ui)
{
    CChildFrame* frame = ActiveChildFrame();
    bool enable = frame != nullptr;
    // The image tools need a page with an image.
    switch (ui->m_nID) {
    // In the order of the labels these are the commands of modes 7, 15, 6, 5, 19, 20, 16 and 17 in
    // kModeTools.
    case 32881: case 32968: case 32872: case 32875: case 33050: case 33051: case 32970: case 32971:
        enable = frame && frame->IsPageImageAvailable();
        break;
    default: break;
    }
    ui->Enable(enable);
    // While Alt holds mode 4, the button of mode 3 stays checked, since mode 4 has none of its
    // own.
    for (const ModeTool& tool : kModeTools)
        if (tool.command == ui->m_nID)
            ui->SetCheck(m_programMode == tool.mode || (tool.mode == 3 && m_programMode == 4) ? 1 : 0);
}

void CMainFrame::OnWindowCommand(unsigned id)
{
    if (id == ID_WINDOW_CASCADE)
        m_mdi->cascadeSubWindows();
    else if (id == ID_WINDOW_TILE_HORZ)
        m_mdi->tileSubWindows();
}

void CMainFrame::OnSnapToGrid()
{
    // The action has already toggled when its command arrives, so the new setting is read from its
    // check mark. OnUpdateCmdUI later sets the mark from the option, which keeps the two in step.
    const QAction* snap = m_router.Find(ID_SNAP_TO_GRID);
    SetSnapToGrid(snap && snap->isChecked());
}

void CMainFrame::OnSpellingSelectLanguage() { RunSpellingLanguageCommand(); }

// Goes through the handlers in turn and returns true at the first that knows the id; false leaves
// the command to the application, the next target in the chain. A command added here needs its
// counterpart in OnUpdateCmdUI.
bool CMainFrame::OnCmdMsg(unsigned id)
{
    DEF_TRY
    if (id == ID_APP_EXIT) {
        close();
        return true;
    }
    if (id == ID_FILE_SELECT_SOURCE) {
        OnFileSelectSource();
        return true;
    }
    if (id == ID_FILE_ACQUIRE) {
        OnFileAcquire();
        return true;
    }
    if (id == ID_SNAP_TO_GRID) {
        OnSnapToGrid();
        return true;
    }
    if (id == ID_SPELLING_SELECT_LANGUAGE) {
        OnSpellingSelectLanguage();
        return true;
    }
    if (id == ID_OPTIONS) {
        OnOptions();
        return true;
    }
    if (id == ID_MULTIPAGE_ADD) {
        OnMultipageToolsAdd();
        return true;
    }
    if (id == ID_IMAGE_TEXT) {
        OnImageText();
        return true;
    }
    if (OnTextStyleCommand(id))
        return true;
    if (OnPageCommand(id))
        return true;
    if (id == ID_WINDOW_CASCADE || id == ID_WINDOW_TILE_HORZ || id == ID_WINDOW_ARRANGE) {
        OnWindowCommand(id);
        return true;
    }
    if (id == ID_VIEW_SHELF_BAR || id == ID_VIEW_STATUS_BAR || BarOfCommand(id)) {
        OnViewBar(id);
        return true;
    }
    for (const ModeTool& tool : kModeTools) {
        // The test for zero passes over the row of mode 4, which has no command.
        if (tool.command && tool.command == id) {
            OnToolCommand(id);
            return true;
        }
    }
    DEF_CATCH("CMainFrame::OnCmdMsg")
    return false;
}

bool CMainFrame::OnUpdateCmdUI(CCmdUI& ui)
{
    const unsigned id = ui.m_nID;
    if (id == ID_APP_EXIT) {
        // The same two conditions under which closeEvent refuses to close.
        ui.Enable(!ProgressVisible() && !m_acquiring);
        return true;
    }
    // Choosing another source would close the device the running acquisition reads from.
    if (id == ID_FILE_ACQUIRE || id == ID_FILE_SELECT_SOURCE) {
        ui.Enable(!m_acquiring);
        return true;
    }
    if (id == ID_SNAP_TO_GRID) {
        ui.Enable(true);
        ui.SetCheck(GetSnapToGrid());
        return true;
    }
    if (id == ID_SPELLING_SELECT_LANGUAGE) {
        ui.Enable(true);
        return true;
    }
    if (id == ID_OPTIONS || id == ID_MULTIPAGE_ADD) {
        // The options can be opened without a document; adding pages needs a document window.
        ui.Enable(id == ID_OPTIONS || ActiveChildFrame() != nullptr);
        return true;
    }
    if (OnUpdateTextStyleCommand(ui))
        return true;
    if (OnUpdatePageCommand(ui))
        return true;
    if (id == ID_WINDOW_CASCADE || id == ID_WINDOW_TILE_HORZ || id == ID_WINDOW_ARRANGE) {
        ui.Enable(ActiveChildFrame() != nullptr);
        return true;
    }
    if (id == ID_VIEW_SHELF_BAR || id == ID_VIEW_STATUS_BAR || BarOfCommand(id)) {
        OnUpdateViewBar(&ui);
        return true;
    }
    for (const ModeTool& tool : kModeTools) {
        if (tool.command && tool.command == id) {
            OnUpdateToolCommand(&ui);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// The zoom direction under Alt

void CMainFrame::PreProcessKey(QEvent::Type type, int key, bool autoRepeat)
{
    DEF_TRY
    if (key != Qt::Key_Alt || autoRepeat || (m_programMode != 3 && m_programMode != 4))
        return;
    // Pressing Alt gives mode 4 and releasing it gives mode 3. Other modes have already returned
    // above, so Alt does not disturb another tool.
    const int target = type == QEvent::KeyPress ? 4 : 3;
    if (m_programMode != target)
        SetProgramMode(target, true);
    DEF_CATCH("CMainFrame::PreProcessKey")
}

void CMainFrame::ApplicationDeactivated()
{
    // The release of Alt goes to another program: zoom out must not stick.
    if (m_programMode == 4)
        SetProgramMode(3, true);
}

// ---------------------------------------------------------------------------------------
// Pages, help and examples

bool CMainFrame::OnPageCommand(unsigned id)
{
    switch (id) {
    case ID_MULTIPAGE_DELETE: OnMultipageDelete(); return true;
    case ID_MULTIPAGE_MOVE_LEFT: OnMultipageMove(-1); return true;
    case ID_MULTIPAGE_MOVE_RIGHT: OnMultipageMove(1); return true;
    case ID_MULTIPAGE_PREVIOUS: OnMultipageStep(-1); return true;
    case ID_MULTIPAGE_NEXT: OnMultipageStep(1); return true;
    case ID_MULTIPAGE_PAGE_TO_DOC: OnMultipageToDoc(); return true;
    case ID_HELP_FIRST_STEP:
    case ID_HELP_CONTENTS:
    case ID_HELP_DEVELOPMENTS:
    case ID_HELP_SUPPORT:
    case ID_HELP_FAQ:
    case ID_HELP_HOWTO: OnHelp(id); return true;
    // Reported as handled although it does nothing, so that the command goes no further.
    case ID_TOOLS_NOTHING: return true;
    default:
        // Relies on the ids of the examples being consecutive: ID_EXAMPLES_1 + 2 runs example 3.
        if (id >= ID_EXAMPLES_1 && id <= ID_EXAMPLES_5) {
            OnExample(int(id - ID_EXAMPLES_1) + 1);
            return true;
        }
        return false;
    }
}

bool CMainFrame::OnUpdatePageCommand(CCmdUI& ui)
{
    CChildFrame* frame = ActiveChildFrame();
    // Without a document both numbers are 0, and the comparisons below then disable the page
    // commands by themselves.
    const int pages = frame && frame->Document() ? frame->Document()->GetPageCount() : 0;
    const int page = frame ? frame->GetActivePage() : 0;
    switch (ui.m_nID) {
    case ID_MULTIPAGE_DELETE: ui.Enable(pages > 1); return true;
    case ID_MULTIPAGE_MOVE_LEFT:
    case ID_MULTIPAGE_PREVIOUS: ui.Enable(pages > 1 && page > 0); return true;
    case ID_MULTIPAGE_MOVE_RIGHT:
    // Pages count from 0: with 3 pages, this is disabled on page 2, and the previous command on
    // page 0.
    case ID_MULTIPAGE_NEXT: ui.Enable(pages > 1 && page < pages - 1); return true;
    case ID_MULTIPAGE_PAGE_TO_DOC:
    case ID_TOOLS_NOTHING: ui.Enable(frame != nullptr); return true;
    case ID_HELP_FIRST_STEP:
    case ID_HELP_CONTENTS:
    case ID_HELP_DEVELOPMENTS:
    case ID_HELP_SUPPORT:
    case ID_HELP_FAQ:
    case ID_HELP_HOWTO: ui.Enable(true); return true;
    default:
        if (ui.m_nID >= ID_EXAMPLES_1 && ui.m_nID <= ID_EXAMPLES_5) {
            ui.Enable(true);
            return true;
        }
        return false;
    }
}

void CMainFrame::OnMultipageDelete()
{
    DEF_TRY
    CChildFrame* frame = ActiveChildFrame();
    CKestraneDoc* doc = frame ? frame->Document() : nullptr;
    // The last page cannot be deleted, so a document keeps at least one. OnUpdatePageCommand
    // disables the command under the same condition.
    if (!doc || doc->GetPageCount() < 2)
        return;
    if (YesNoBox(IDP_DELETE_PAGE) != IDYES)
        return;
    const int page = frame->GetActivePage();
    // Taken once, because the same windows are visited before the deletion to release the page and
    // after it to choose a new one.
    const QList<CChildFrame*> frames = ChildFrames();
    // No view may keep a pointer into the page's objects once it is gone.
    for (CChildFrame* other : frames)
        if (other->Document() == doc && other->View() && other->GetActivePage() == page)
            other->View()->ReleasePageObjects();
    if (!doc->DeletePage(page)) {
        ErrorBox(IDS_DELETE_PAGE_FAILED);
        return;
    }
    doc->UpdateAllObjectsPageNumbers();
    const int count = doc->GetPageCount();
    for (CChildFrame* other : frames) {
        if (other->Document() != doc)
            continue;
        other->UpdatePagesBar(count);
        const int shown = other->GetActivePage();
        // Example with page 2 of 5 deleted, counted from 0: a window on page 4 goes to 3 and so
        // keeps its content, one on page 1 stays, and those that showed page 2 go to page 1. The
        // limit below keeps the result inside the shortened document.
        int next = shown > page ? shown - 1 : shown;
        if (other == frame || shown == page)
            next = page > 0 ? page - 1 : 0;
        other->SetActivePage(std::min(next, count - 1));
    }
    DEF_CATCH("CMainFrame::OnMultipageDelete")
}

void CMainFrame::OnMultipageMove(int direction)
{
    DEF_TRY
    CChildFrame* frame = ActiveChildFrame();
    CKestraneDoc* doc = frame ? frame->Document() : nullptr;
    if (!doc)
        return;
    const int page = frame->GetActivePage();
    const int target = page + direction;
    // A target before the first or after the last page, or a move the document refuses, ends the
    // command. Otherwise the window follows the page to its new place.
    if (target < 0 || target >= doc->GetPageCount() || !doc->MovePage(page, target))
        return;
    frame->SetActivePage(target);
    DEF_CATCH("CMainFrame::OnMultipageMove")
}

void CMainFrame::OnMultipageStep(int direction)
{
    DEF_TRY
    CChildFrame* frame = ActiveChildFrame();
    CKestraneDoc* doc = frame ? frame->Document() : nullptr;
    if (!doc)
        return;
    const int target = frame->GetActivePage() + direction;
    // At either end the step is ignored; it does not wrap round.
    if (target >= 0 && target < doc->GetPageCount())
        frame->SetActivePage(target);
    DEF_CATCH("CMainFrame::OnMultipageStep")
}

void CMainFrame::OnMultipageToDoc()
{
    DEF_TRY
    CChildFrame* frame = ActiveChildFrame();
    CKestraneDoc* doc = frame ? frame->Document() : nullptr;
    if (!doc)
        return;
    // A missing page gives null and no document. Otherwise a list of this one page takes the same
    // route as a new multipage document.
    PAGEINFO* page = doc->GetPageInfo(DocViewLink().GetActivePage(doc));
    if (page)
        m_app.CreateDocFromPagesList({page});
    DEF_CATCH("CMainFrame::OnMultipageToDoc")
}

void CMainFrame::OnHelp(unsigned id)
{
    DEF_TRY
    int context = 0;
    switch (id) {
    case ID_HELP_FIRST_STEP: context = 1; break;
    case ID_HELP_DEVELOPMENTS: context = 2; break;
    case ID_HELP_SUPPORT: context = 3; break;
    case ID_HELP_FAQ: context = 6; break;
    case ID_HELP_HOWTO: context = 7; break;
    // Takes the contents command, whose context is 0, the index page.
    default: context = 0; break;
    }
    const QString page = HelpPagePath(context);
    // Checked on disk first, so that the user gets a message from the program rather than an error
    // in the browser.
    if (page.isEmpty() || !QFile::exists(page)) {
        InformationBox(IDS_HELP_NOT_INSTALLED);
        return;
    }
    DesktopLauncher().OpenUrl(QUrl::fromLocalFile(page));
    DEF_CATCH("CMainFrame::OnHelp")
}

void CMainFrame::OnExample(int n)
{
    DEF_TRY
    const QString player = ExamplePlayer();
    const QStringList arguments = ExampleArguments(n);
    const QString folder = ExamplesFolder();
    // Player, arguments and movie are checked together, so whatever is missing gives the same
    // message. The first argument is the movie's file name, looked up in the folder that also
    // becomes the player's working folder.
    if (player.isEmpty() || !QFileInfo(player).isExecutable() || arguments.isEmpty() ||
        !QFile::exists(folder + QLatin1Char('/') + arguments.first())) {
        InformationBox(IDS_EXAMPLE_NOT_INSTALLED);
        return;
    }
    DesktopLauncher().StartDetached(player, arguments, folder);
    DEF_CATCH("CMainFrame::OnExample")
}

void CMainFrame::CreateBasePointDropDown()
{
    // This number is the command of mode 15 in kModeTools. The action exists only after the bars
    // have been made, which is why Create() calls this late.
    QAction* rightBase = m_router.Find(32968);
    auto* button = rightBase && m_mainBar ? qobject_cast<QToolButton*>(m_mainBar->widgetForAction(rightBase)) : nullptr;
    if (!button)
        return;
    CMenu resource;
    const MenuItem* popup = resource.LoadMenu(IDR_BASEPOINT_MENU) ? resource.GetSubMenu(0) : nullptr;
    // Without the menu resource the button simply stays without a drop-down.
    if (!popup)
        return;
    // The items send the frame's own commands.
    QMenu* menu = BuildPopupMenu(*popup, button, [this](unsigned id) { m_router.Execute(id); });
    menu->setObjectName(QStringLiteral("BasePointMenu"));
    button->setMenu(menu);
    // Clicking the button still picks the tool itself; the menu opens from the arrow beside it.
    button->setPopupMode(QToolButton::MenuButtonPopup);
}
