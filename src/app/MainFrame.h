// The main window: the document windows in an MDI area, the nine bars, the status bar with
// its progress control, the program options and the current tool and text style. Views,
// documents and bars reach it only through the relays installed in ShellRoles.
#pragma once

#include "app/CommandRouter.h"
#include "app/SettingsRecords.h"
#include "bars/CommandBar.h"
#include "objects/TextStyle.h"
#include "platform/CommandUpdate.h"
#include "platform/MemBlock.h"
#include "platform/Progress.h"
#include "platform/WinTypes.h"

#include <QEvent>
#include <QMainWindow>
#include <QPointer>

#include <memory>

class CAppTemplatesHost;
class CChildFrame;
class CCollectionBar;
class CDatabaseBar;
class CDocument;
class CDocumentsBar;
class CDrawingToolsBar;
class CGroupBar;
class CKestraneApp;
class CKestraneDoc;
class CMainBar;
class CMultipageToolBar;
class CTemplatesBar;
class CTextStyleBar;
class LMultiTwain;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QProgressBar;

class CMainFrame final : public QMainWindow, public CCmdTarget, public CProgressDisplay {
    Q_OBJECT
public:
    explicit CMainFrame(CKestraneApp& app);
    ~CMainFrame() override;

    // Reads the settings, makes the bars and the status bar; false when any of them fails.
    bool Create();
    // Shows the window as the stored placement says (normal or maximised, on a screen).
    void ShowAtStart();
    CCommandRouter& Router() { return m_router; }

    // ---- Document windows.
    CChildFrame* CreateChildFrame(CKestraneDoc* doc);
    void ShowChildFrame(CChildFrame* frame);
    CChildFrame* ActiveChildFrame() const;
    QList<CChildFrame*> ChildFrames() const;
    void ActivateDocument(const CDocument* doc);
    QMdiArea* MdiArea() const { return m_mdi; }

    // ---- Options.
    OptionsBlock& Options() { return m_options; }
    bool GetShowStartBox() const { return m_options.At(OptionsBlock::ShowStartBox) != 0; }
    void SetShowStartBox(bool on) { m_options.Set(OptionsBlock::ShowStartBox, on ? 1 : 0); }
    bool GetOpenMaximized() const { return m_options.At(OptionsBlock::OpenMaximized) != 0; }
    int GetCurrentUnit() const { return m_options.At(OptionsBlock::CurrentUnit); }
    int GetFileOpenFilterIndex() const { return m_options.At(OptionsBlock::FileOpenFilterIndex); }
    void SetFileOpenFilterIndex(int index) { m_options.Set(OptionsBlock::FileOpenFilterIndex, index); }
    bool GetSnapToGrid() const { return m_options.At(OptionsBlock::SnapToGrid) != 0; }
    void SetSnapToGrid(bool on);
    bool GetNewDocAtStart() const { return m_options.At(OptionsBlock::NewDocAtStart) != 0; }
    bool GetOpenTemplateAtStart() const { return m_options.At(OptionsBlock::OpenTemplateAtStart) != 0; }
    CSize GetGridStep() const;
    PDFOptionsBlock& GetPDFOptions() { return m_pdfOptions; }
    PDFOptionsBlock2& GetPDFOptions2() { return m_pdfOptions2; }

    // ---- Tools and text style.
    int* GetProgramModePtr() { return &m_programMode; }
    int GetProgramMode() const { return m_programMode; }
    void SetProgramMode(int mode, bool resetBars);
    TEXTSTYLE GetTextStyle() const { return m_textStyle; }
    void SetTextStyle(const TEXTSTYLE* style);
    static void GetDefaultTextStyle(TEXTSTYLE* style);
    // The pitch switch and step from the text style bar (the step in the current unit); false
    // when the bar's number is not valid.
    bool GetCharPitch();
    // Shows the current style's pitch on the text style bar in the current unit.
    void SetCharPitch();
    CTextStyleBar* TextStyleBar() const { return m_textStyleBar; }
    void SetDefaultDrawingAttr();
    bool GetLineColor(COLORREF* color) const;
    void SetLineColor(COLORREF color);
    bool GetLineWidth(int* width) const;
    void SetLineWidth(int width);
    // The eraser's side in pixels; 1 when the drawing tools bar has no size selected.
    int GetEraseSize() const;
    // The view's zoom rows and selection, shown in the main bar's zoom box.
    void SetViewScaleList(const int* percents, int count, int selection);
    void SetViewScaleSelIndex(int index);
    int GetViewScaleSelIndex() const;
    int CurrentToTextunit(double value) const;
    double TextunitToCurrent(int value) const;

    // ---- Bars that follow the documents.
    void DocumentAdded(CDocument* doc);
    void DocumentRemoved(CDocument* doc);
    void DocumentActivated(CDocument* doc);
    void DocumentTitleChanged(CDocument* doc);
    // The database bar shows the active document's current record, and is empty and off
    // without a document window.
    void UpdateTools();
    void SetRecNum(int number);
    CDocumentsBar* DocumentsBar() const { return m_documentsBar; }
    CMainBar* MainBar() const { return m_mainBar; }
    CDrawingToolsBar* DrawingToolsBar() const { return m_drawingToolsBar; }
    CGroupBar* GroupBar() const { return m_groupBar; }
    CDatabaseBar* DatabaseBar() const { return m_databaseBar; }
    QList<QToolBar*> Bars() const;
    CCollectionBar* CollectionBar() const { return m_collectionBar; }
    CTemplatesBar* TemplatesBar() const { return m_templatesBar; }
    // A template just saved, for its tab.
    void AddTemplate(const QString& path);
    // The view's Add to Collection: the shelf shows (and so reads its file) and takes the block.
    void AddObjectToCollection(const CMemBlock& block);

    // ---- Progress in the status bar.
    // Shows and advances the bar; true when the user pressed Esc (then the bar is hidden).
    // While it shows, input goes nowhere and Esc is only recorded.
    bool DoProgress(int percent, bool allowCancel);
    void HideProgress();
    bool ProgressVisible() const;
    QProgressBar* ProgressBar() const { return m_progress; }
    void Begin(bool allowCancel) override;
    bool Percent(int percent) override;
    void End() override;

    // ---- Scanning. While an acquisition runs the window refuses to close and Exit is off.
    void OnFileSelectSource();
    void OnFileAcquire();
    bool IsAcquiring() const { return m_acquiring; }
    LMultiTwain& Twain() { return *m_twain; }

    // ---- Settings written when the window closes.
    void WriteSettings();

    bool OnCmdMsg(unsigned id) override;
    // Objects into page images: the current page or every page rendered with its objects into
    // a new document.
    void OnImageText();
    bool OnUpdateCmdUI(CCmdUI& ui) override;

    // ---- Page, help and example commands on the active document window.
    void OnMultipageDelete();
    // Swaps the current page with its neighbour (-1 left, +1 right).
    void OnMultipageMove(int direction);
    void OnMultipageStep(int direction);
    void OnMultipageToDoc();
    void OnHelp(unsigned id);
    void OnExample(int n);
    // Alt in the zoom modes: pressed gives zoom out, released zoom in again.
    void PreProcessKey(QEvent::Type type, int key, bool autoRepeat);
    void ApplicationDeactivated();

    // The start box, once the event loop runs. Start-up's own long operations process
    // events, so the box waits until start-up says it has finished.
    void OnStartApp();
    void StartUpFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool CreateBars();
    void CreateStatusBar();
    void BuildMenu();
    void FillRecentFiles(QMenu* menu, QAction* before);
    void ApplyPlacement();
    void UpdateFrameTitle();
    QToolBar* BarOfCommand(unsigned id) const;
    void OnViewBar(unsigned id);
    void OnSnapToGrid();
    void OnSpellingSelectLanguage();
    void AttachSpellingMenu();
    void OnOptions();
    void OnMultipageToolsAdd();
    void OnToolCommand(unsigned id);
    void OnUpdateToolCommand(CCmdUI* ui);
    void OnUpdateViewBar(CCmdUI* ui);
    void OnWindowCommand(unsigned id);
    // The text style bar: made with its stored choices, which go back when the window closes.
    bool CreateTextStyleBar(const ActionForCommand& actionFor);
    void WriteTextStyleBarSettings();
    bool OnTextStyleCommand(unsigned id);
    bool OnUpdateTextStyleCommand(CCmdUI& ui);
    void OnTextStyleBarControl(unsigned id);
    void OnPitchSpin(int delta);
    // Hands the current style to the active document window's view.
    void TextStyleChanged(bool focusView);
    // The user chose a colour or width in the drawing tools bar: it goes to the active object.
    void OnSelchangeLineColor();
    void OnSelchangeLineWidth();
    bool OnPageCommand(unsigned id);
    bool OnUpdatePageCommand(CCmdUI& ui);
    // The right base point button's drop-down of menu 219.
    void CreateBasePointDropDown();
    QObject* m_altFilter = nullptr;

    CKestraneApp& m_app;
    CCommandRouter m_router;
    QMdiArea* m_mdi = nullptr;
    // The document window whose view was last told it is active.
    QPointer<CChildFrame> m_activeFrame;
    CMainBar* m_mainBar = nullptr;
    CMultipageToolBar* m_multipageBar = nullptr;
    CDatabaseBar* m_databaseBar = nullptr;
    CDrawingToolsBar* m_drawingToolsBar = nullptr;
    CTextStyleBar* m_textStyleBar = nullptr;
    CGroupBar* m_groupBar = nullptr;
    CCollectionBar* m_collectionBar = nullptr;
    CDocumentsBar* m_documentsBar = nullptr;
    CTemplatesBar* m_templatesBar = nullptr;
    std::unique_ptr<CAppTemplatesHost> m_templatesHost;
    QLabel* m_message = nullptr;
    QProgressBar* m_progress = nullptr;
    bool m_progressCancel = false;
    bool m_escPressed = false;
    bool m_menuHasDocument = false;

    OptionsBlock m_options = OptionsBlock::Defaults();
    PDFOptionsBlock m_pdfOptions = PDFOptionsBlock::Defaults();
    PDFOptionsBlock2 m_pdfOptions2 = PDFOptionsBlock2::Defaults();
    TEXTSTYLE m_textStyle{};
    int m_programMode = 1;
    bool m_startPending = false;
    bool m_startUpFinished = false;
    std::unique_ptr<LMultiTwain> m_twain;
    bool m_acquiring = false;
};
