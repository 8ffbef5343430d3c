// The form view's window: shows the current page of a document at a zoom in a scrolling
// area, turns Qt's events into the view's operations and is the host through which the form
// objects reach their window.
#pragma once

#include "document/PageInfo.h"
#include "objects/TextStyle.h"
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

#include <functional>
#include <map>
#include <optional>

class CKestraneDoc;
class CTranspBaseClass;
class CTranspImage;
class LBitmapBase;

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
    // The current mode's cursor, kept for every view (new views take it); a temporary cursor
    // of a gesture gives way to it again.
    void SetClassCursor(const QCursor& cursor);
    static void SetCurrentCursor(const QCursor& cursor);
    static QCursor GetCurrentCursor();
    // The cursor the window shows now.
    QCursor GetShownCursor() const;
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
    CTranspBaseClass* GetCapturedObject() const { return m_pCapturedObject; }
    // Asked of the document each time: a document filled anew replaces its pages.
    const CTranspObjectList* GetObjectsList() const { return m_pages.Objects(m_nCurrentPage); }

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
    // Checks the spelling of the current page's text boxes, field by field.
    void OnToolbarSpelling();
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
    // The crop or colour-correction frame in the page image's pixels, for the commands that
    // apply it (outside form view the frame's page pixels are screen pixels).
    CRect GetCropRectImagePixels() const { return PageToImagePixels(m_CropTool.GetRect()); }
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

    // ---- Objects on the page (client pixels). Each creation answers the new object or
    // null; activate makes it the active object.
    CTranspBaseClass* CreateTextBoxDefault(const char* text, const CPoint* point, bool activate);
    CTranspBaseClass* CreateTextBox(const char* text, const CPoint* point, bool activate);
    CTranspBaseClass* CreateTextBox(const CMemBlock& block, const CPoint* point, bool activate);
    CTranspBaseClass* CreateCheckMark(const CPoint* point, bool activate);
    CTranspBaseClass* CreateCheckMark(const CMemBlock& block, const CPoint* point, bool activate);
    CTranspBaseClass* CreateRectangle(const CRect* rect, bool activate);
    CTranspBaseClass* CreateEllipse(const CRect* rect, bool activate);
    CTranspBaseClass* CreateRectangle2(const CMemBlock& block, const CPoint* point, bool activate);
    CTranspBaseClass* CreateEllipse2(const CMemBlock& block, const CPoint* point, bool activate);
    CTranspBaseClass* CreateCircle(const CPoint* centre, int radius, bool activate);
    CTranspBaseClass* CreateCircle2(const CMemBlock& block, const CPoint* point, bool activate);
    CTranspBaseClass* CreateLine(const CPoint* from, const CPoint* to, bool activate);
    CTranspBaseClass* CreateLine2(const CMemBlock& block, const CPoint* point, bool activate);
    CTranspBaseClass* CreateFreehand(bool activate);
    CTranspBaseClass* CreatePolygon(bool activate);
    CTranspBaseClass* CreateFreehand2(const CMemBlock& block, const CPoint* point, bool activate);
    CTranspBaseClass* CreateImageObject(const char* path, const CPoint* point, bool activate);
    CTranspBaseClass* CreateImageObject2(const CMemBlock& block, const CPoint* point, bool activate);
    CTranspBaseClass* CreateDibObject(const CMemBlock& dib, const CPoint* point, bool activate);

    void ActivateObject(CTranspBaseClass* object);
    // Null when an empty new text box was removed, else the object, without the focus.
    CTranspBaseClass* DeactivateObject(CTranspBaseClass* object);
    CTranspBaseClass* DeactivateActiveObject();
    // The client rectangle to repaint; empty when nothing was deleted.
    CRect DeleteObject1(qsizetype position);
    CRect DeleteObject2(CTranspBaseClass* object);
    void RemoveObjectAt(qsizetype position);
    void DeleteActiveObject();
    void DeleteSelectedObjects();
    // Before the current page's objects go away: the active and captured objects, and any
    // gesture or polygon, are let go of.
    void ReleasePageObjects();

    // Between the active object and the main frame's bars.
    void SetToolbarsState(CTranspBaseClass* object);
    void SetTextStyle(const TEXTSTYLE* style);
    void SetLineColor(COLORREF color);
    void SetLineWidth(int width);
    static bool IsTextStyleRelayOn();

    // Edit commands.
    bool IsCopyAvailable();
    // True when the object is on the clipboard.
    bool OnEditCopy();
    void OnEditCut();
    void OnEditDelete();
    void OnEditUndo();
    void OnEditRedo();
    void OnEditAddToCollection();
    void OnEditRotateImage();
    void OnEditAlignToGrid();
    // The context menu's state at the moment it shows: each command's enabled flag.
    std::map<unsigned, bool> ContextMenuStates();
    void OnContextMenu(const QPoint& globalPos);

    // ---- Selection, grid and reference points.
    void DeselectObjects();
    void SelectObjects(const CRect* rect);
    int GetSelObjectsCount() const;
    bool IsGroup() const { return GetSelObjectsCount() > 1; }
    void MoveGroupBy(CPoint delta);
    void SnapToGrid(CPoint* point);
    void SnapObjectToGrid(CTranspBaseClass* object);
    void SnapGroupToGrid();
    CRefPointTool* GetRefPointFromPoint(int x, int y);
    void RepaintRefPoint(CRefPointTool* point);
    void DeleteRefPoints(bool repaint);

    // ---- Mouse and keys, by program mode (client pixels, MK_ flags).
    void OnLButtonDown(unsigned flags, CPoint point);
    void OnMouseMove(unsigned flags, CPoint point);
    void OnLButtonUp(unsigned flags, CPoint point);
    void OnLButtonDblClk(unsigned flags, CPoint point);
    void OnRButtonDown(unsigned flags, CPoint point);
    void OnChar(unsigned ch, unsigned repeat);
    void OnKeyDown(unsigned key, unsigned repeat);
    // True when the cycle wrapped around or there was nothing to cycle.
    bool ProcessTabKey();
    CTranspBaseClass* PtInObject(const CPoint* point);
    CTranspBaseClass* PtInObjectAlign(const CPoint* point);
    void ProgramModeChanged();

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
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Tab cycles the fields instead of moving the focus.
    bool focusNextPrevChild(bool next) override;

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
    int ProgramMode() const { return m_pProgramMode ? *m_pProgramMode : 0; }
    void OnLButtonDownObject(unsigned flags, CPoint point);
    void OnMouseMoveObject(unsigned flags, CPoint point);
    void OnLButtonUpObject(unsigned flags, CPoint point);
    void OnLButtonDownSelect(unsigned flags, CPoint point);
    void OnMouseMoveSelect(unsigned flags, CPoint point);
    void OnLButtonUpSelect(unsigned flags, CPoint point);
    // The brush's square erased or restored, and repainted at once.
    void EraseUnderBrush();
    // A page rectangle or point in the page image's pixels (outside form view page pixels are
    // screen pixels).
    CRect PageToImagePixels(CRect page) const;
    CPoint PageToImagePixels(CPoint page) const;
    bool OnSheet(CPoint client) const;
    void ClampToImage(CPoint* client) const;
    // A temporary cursor of a gesture, and back to the mode's.
    void ShowTemporaryCursor(const QCursor& cursor);
    void RestoreClassCursor();
    // Puts a finished object on the current page (steps common to every kind).
    CTranspBaseClass* PlaceObject(std::unique_ptr<CTranspBaseClass> object, bool activate, bool textBox,
                                  const TEXTSTYLE* style, bool updateBars);
    // Makes the object and places it, inside the failure convention under that name; a null
    // object from make (a refused block, an image that would not load) places nothing.
    CTranspBaseClass* CreateWith(const char* name, const std::function<std::unique_ptr<CTranspBaseClass>()>& make,
                                 bool activate, const TEXTSTYLE* style = nullptr, bool updateBars = false);
    CTranspBaseClass* CreateFromBlock(const char* name, const CMemBlock& block, const CPoint* point, bool activate,
                                      int kind);
    CTranspBaseClass* CreateBox(const char* name, const CRect* rect, bool activate, bool ellipse);
    CTranspBaseClass* CreateStroke(const char* name, std::vector<CPoint> points, bool activate);
    CTranspBaseClass* CreatePicture(const char* name, const CPoint* point, bool activate,
                                    const std::function<bool(CTranspImage&, CPoint)>& load);
    PAGEINFO* CurrentPage() const;
    COLORREF CurrentLineColor() const;
    int CurrentLineWidth() const;
    CPoint ClientToUnit(CPoint p) const;
    void AbandonPolygon();

    int* m_pProgramMode;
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
    bool m_bGroupMove = false;
    CPoint m_lastDragPoint;
    CRect m_rcPrevRestorePreview;
    bool m_bFormView = true;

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
