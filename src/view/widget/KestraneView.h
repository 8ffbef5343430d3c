// The form view's window: shows the current page of a document at a zoom in a scrolling
// area, turns Qt's events into the view's operations and is the host through which the form
// objects reach their window.
#pragma once

#include "document/PageInfo.h"
#include "objects/ViewHost.h"
#include "platform/CommandIds.h"
#include "platform/DeviceContext.h"
#include "platform/FrameworkDocument.h"
#include "platform/MenuResource.h"
#include "view/DrawTool.h"
#include "view/ScreenRenderer.h"
#include "view/ViewGeometry.h"
#include "view/ViewPages.h"

#include <QAbstractScrollArea>
#include <QTimer>

#include <optional>

class CKestraneDoc;
class CPDFDocumentDriver;
class CTranspBaseClass;
class LBitmapBase;
class LBitmapList;

// The program modes, as the main frame's tools set them.
enum ProgramMode : int {
    MODE_TEXT = 1,
    MODE_CHECKMARK = 2,
    MODE_ZOOMIN = 3,
    MODE_ZOOMOUT = 4,
    MODE_CROP = 5,
    MODE_REFPOINTS = 6,
    MODE_BASEPOINT = 7,
    MODE_RECTANGLE = 8,
    MODE_CIRCLE = 9,
    MODE_ELLIPSE = 10,
    MODE_POLYGON = 11,
    MODE_LINE = 12,
    MODE_FREEHAND = 13,
    MODE_SELECT = 14,
    MODE_RIGHTBASEPOINT = 15,
    MODE_ERASER = 16,
    MODE_UNERASER = 17,
    MODE_OBJECTS_ONLY = 18,
    MODE_COLCORRECTIONA = 19,
    MODE_COLCORRECTIONB = 20,
};

// The view's context menu in the resource file and the zoom box's control id; its commands
// are in platform/CommandIds.h.
enum : unsigned {
    IDR_VIEW_CONTEXT_MENU = 157,
    IDC_COMBO_SCALE = 114,
};

class CKestraneView : public QAbstractScrollArea,
                      public CViewHost,
                      public CDocumentListener,
                      public CToolHost,
                      public CCmdTarget {
    Q_OBJECT

public:
    explicit CKestraneView(QWidget* parent = nullptr);
    ~CKestraneView() override;

    // ---- Life cycle. OnCreate attaches the document and loads the context menu; false (the
    // window cannot be used) when the menu is missing from the resource file.
    bool OnCreate(CKestraneDoc* doc);
    void OnInitialUpdate();
    void OnUpdate(CDocumentListener* sender, const DocChange& change) override;
    void OnDocumentClosing(CDocument* doc) override;
    void OnActivateView(bool activate);

    // ---- Commands: the view is first in the command chain of its window.
    bool OnCmdMsg(unsigned id) override;
    bool OnUpdateCmdUI(CCmdUI& ui) override;
    // The current mode's cursor; a temporary cursor of a gesture gives way to it again.
    void SetClassCursor(const QCursor& cursor);
    CKestraneDoc* GetDocument() const { return m_pages.Document(); }
    const CMenu* GetContextMenu() const { return m_pContextMenu.IsLoaded() ? &m_pContextMenu : nullptr; }
    // The screen's dots per inch; taken from the window when not set.
    void SetScreenResolution(CPoint dpi);

    // ---- Coordinates (in place; a rectangle corner by corner).
    void ClientToPage(CPoint* p) const { m_geometry.ClientToPage(p); }
    void PageToClient(CPoint* p) const { m_geometry.PageToClient(p); }
    void PageToView(CPoint* p) const { m_geometry.PageToView(p); }
    void ViewToPage(CPoint* p) const { m_geometry.ViewToPage(p); }
    void ViewToClient(CPoint* p) const { m_geometry.ViewToClient(p); }
    void UnitToPage(CPoint* p) const { m_geometry.UnitToPage(p); }
    void PageToUnit(CPoint* p) const { m_geometry.PageToUnit(p); }
    void ClientToPage(CRect* r) const { m_geometry.ClientToPage(r); }
    void PageToClient(CRect* r) const { m_geometry.PageToClient(r); }
    void PageToView(CRect* r) const { m_geometry.PageToView(r); }
    void ViewToPage(CRect* r) const { m_geometry.ViewToPage(r); }
    void ViewToClient(CRect* r) const { m_geometry.ViewToClient(r); }
    void UnitToPage(CRect* r) const { m_geometry.UnitToPage(r); }
    void PageToUnit(CRect* r) const { m_geometry.PageToUnit(r); }
    double GetFontScaleFactor() const;
    CPoint GetCurrentResolution() const;
    CRect GetImageRect() const;

    // ---- Page metrics.
    void UpdatePrinterSettings();
    bool IsPrintableArea(CPoint point) const;
    CSize GetSheetSize() const { return m_geometry.sheetSize; }
    CRect GetSheetRect() const { return m_geometry.SheetViewRect(); }

    // ---- The current page.
    int GetActivePage() const { return m_nCurrentPage; }
    int GetViewScale() const { return m_geometry.scale; }
    int GetPageCount() const { return m_pages.Count(); }
    LBitmapBase* GetPageBitmap() const { return m_pages.Bitmap(m_nCurrentPage); }
    CPoint GetPageBitmapPos() const { return m_pages.ImagePos(m_nCurrentPage); }
    void SetPageBitmapPos(const CPoint* pos) { m_pages.SetImagePos(m_nCurrentPage, *pos); }
    void SetPageBitmapPos(int x, int y) { m_pages.SetImagePos(m_nCurrentPage, CPoint(x, y)); }
    bool IsPageImageAvailable() const { return m_pages.HasImage(m_nCurrentPage); }
    CPoint GetPageSize() const { return m_pages.ImageSize(m_nCurrentPage); }
    void SetActivePage(int index);
    void SetTranspView(CKestraneView* view);
    CTranspBaseClass* GetActiveObject() const { return m_pActiveObject; }

    // ---- Zoom.
    ScaleList GetScaleList() const { return m_geometry.GetScaleList(); }
    void UpdateScaleList();
    void SetViewScale(int scale);
    void IncViewScale(const CPoint* page);
    void DecViewScale(const CPoint* page);
    void ZoomPageRect(CRect page);
    void SetPageCenterTo(int x, int y);
    void FitImageToWindow();
    void FitPageToWindow();
    void OnToolbarFitToWindow() { FitPageToWindow(); }
    void OnSelchangeComboScale();
    void OnToolbarFormview();
    void OnUpdateToolbarFormview(CCmdUI* ui) const;
    bool IsFormView() const { return m_bFormView; }
    // The scroll bars' steps: a line, and the page step the bars' page actions move by.
    int GetLineStep() const { return m_geometry.LineStep(); }
    int GetPageStep() const { return m_geometry.PageStep(); }

    // ---- Drawing. The paint of a client rectangle as it appears in the window, overlays
    // included; the window's paint event shows exactly this.
    QImage RenderClientArea(const QRect& client);
    // Screen DCs get logical pixels that are view pixels (their viewport origin moves by minus
    // the scroll position); a print removes the cross-hair.
    void OnPrepareDC(CDC* dc, bool printing);
    // dc's logical pixels are view pixels; paint is the client rectangle to repaint.
    void DrawScreen(CDC* dc, const CRect& paint);

    // ---- Printing, preview and page rendering (KestraneViewPrint.cpp; view/PageRenderer.h).
    int GetPrintMode() const { return m_nPrintMode; }
    void SetPrintMode(int mode) { m_nPrintMode = mode; }
    void DrawPrint(CDC* dc, int page, int type, CPDFDocumentDriver* driver);
    CSize GetPageSizeFromResolution(const CPoint* resolution, const CPoint* printerResolution);
    void DrawOnImagePage(CDC* dc, int page, const CPoint* printerResolution);
    bool GetPageAsBitmap(int page, LBitmapBase* bitmap);
    bool GetActivePageAsBitmap(LBitmapBase* bitmap) { return GetPageAsBitmap(m_nCurrentPage, bitmap); }
    bool GetDocumentAsBitmapList(LBitmapList* list);
    // The current page as a metafile file; false, with no file left, on failure.
    bool GetAsEmf(const CString& path);
    void OnFilePrint();
    void OnFilePrintPreview();
    void OnFilePrintDirect();

    // ---- The tools.
    CDrawRect& RectTool() { return m_RectTool; }
    CDrawEllipse& EllipseTool() { return m_EllipseTool; }
    CDrawCircle& CircleTool() { return m_CircleTool; }
    CDrawLine& LineTool() { return m_LineTool; }
    CDrawFreehand& FreehandTool() { return m_FreehandTool; }
    CDrawPolygon& PolygonTool() { return m_PolygonTool; }
    CCropTool& CropTool() { return m_CropTool; }
    CCrossLineTool& CrossLineTool() { return m_CrossLineTool; }
    CConstRectTool& BrushTool() { return m_ConstRectTool; }
    // Owned by the view; at most two.
    std::vector<std::unique_ptr<CRefPointTool>>& RefPoints() { return m_RefPoints; }
    // The area under the restore brush that the next paint shows un-erased (page pixels).
    void SetRestorePreview(const CRect& page) { m_rcRestorePreview = page; }
    CRect GetPreviousRestorePreview() const { return m_rcPrevRestorePreview; }
    bool HasCapture() const { return m_bCaptured; }

    // ---- The objects' host.
    void InvalidateRect(const CRect& rect) override;
    CRect GetClientRect() const override;
    void SetFocus() override;
    bool HasFocus() const override;
    void SetCursor(const QCursor& cursor) override;
    CPoint GetScrollPosition() const override { return m_geometry.scroll; }
    void SetModifiedFlag() override;
    const TranspViewCallbacks* GetCallbacks() const override;

    // ---- The tools' host.
    const CViewGeometry& Geometry() const override { return m_geometry; }
    void InvalidateOverlay(const QRegion& client) override;
    void SetCapture() override { m_bCaptured = true; }
    void ReleaseCapture() override { m_bCaptured = false; }

    // ---- Mouse, by program mode (client pixels, MK_ flags).
    void OnLButtonDown(unsigned flags, CPoint point);
    void OnMouseMove(unsigned flags, CPoint point);
    void OnLButtonUp(unsigned flags, CPoint point);
    void OnLButtonDblClk(unsigned flags, CPoint point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The bars' ranges and steps for the sheet at the present scale and client size.
    void UpdateScrollBars();
    void ApplyPageStep(Qt::Orientation orientation, int action);
    void SetScrollPosition(CPoint position);
    void SyncClientSize();
    // A client rectangle grown to the whole enlarged pixels it cuts.
    QRect WidenToEnlargedPixels(const QRect& client) const;
    // The figures of every tool, in the order they are drawn.
    OverlayFigures OverlayFiguresNow() const;
    // The parts of the overlay that sit on client pixels rather than on the page.
    QRegion ClientOverlayRegion() const;
    // The rubber band of an object mode or the selection; null for the other modes.
    CDrawTool* BandTool(int mode);
    int ProgramMode() const { return m_pProgramMode ? *m_pProgramMode : 0; }

    int* m_pProgramMode;
    const CTranspObjectList* m_pObjectsList = nullptr;
    int m_nCurrentPage = 0;
    CDrawRect m_RectTool;
    CDrawEllipse m_EllipseTool;
    CDrawCircle m_CircleTool;
    CDrawLine m_LineTool;
    CDrawFreehand m_FreehandTool;
    CDrawPolygon m_PolygonTool;
    CCropTool m_CropTool;
    CCrossLineTool m_CrossLineTool;
    CConstRectTool m_ConstRectTool;
    bool m_bLButtonDown = false;
    CTranspBaseClass* m_pCapturedObject = nullptr;
    CMenu m_pContextMenu;
    CTranspBaseClass* m_pActiveObject = nullptr;
    std::vector<std::unique_ptr<CRefPointTool>> m_RefPoints;
    CRefPointTool* m_pDraggedRefPoint = nullptr;
    std::optional<CPoint> m_screenResolutionSet;
    CRect m_rcRestorePreview;
    CRect m_rcPrevRestorePreview;
    bool m_bFormView = true;
    int m_nPrintMode = 0;

    CViewPages m_pages;
    CViewGeometry m_geometry;
    CScreenImageCache m_imageCache;
    bool m_bCaptured = false;
    QTimer m_caretTimer;
    // While the view sets its scroll bars itself, their moves are not scrolls of the content.
    bool m_bSettingBars = false;
};

// The view behind an object's host, as the conversion table's entries reach it.
CKestraneView* KSView(CViewHost* view);
