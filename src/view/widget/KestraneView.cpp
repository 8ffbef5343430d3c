/*
 * Keeps one page of a document on screen: it turns zoom, scroll, resize and document changes into
 * a view geometry, and paints from that geometry. Metrics flow from the document's pages and the
 * relay through UpdatePrinterSettings into m_geometry, then through SetViewScale to the zoom box,
 * the scroll bars and a repaint. The scroll position lives in the Qt scroll bars and is copied
 * into m_geometry after each move, so drawing and coordinate conversion agree. Painting renders
 * the page, then the tool overlays, then the caret into an image that is copied to the viewport.
 * OnCreate must attach the document before OnInitialUpdate links the objects, sends the metrics
 * and picks the first zoom.
 */
#include "view/widget/KestraneView.h"

#include "document/KestraneDoc.h"
#include "foundation/ErrorLog.h"
#include "imaging/LBitmapBase.h"
#include "objects/TranspBaseClass.h"
#include "objects/TranspImage.h"
#include "objects/TranspText.h"
#include "platform/CommandUpdate.h"
#include "view/ViewRelay.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

// The cast is unchecked, so the host must really be a CKestraneView. Because the view has several
// base classes, the cast may also adjust the pointer; a reinterpret_cast would not do the same.
CKestraneView* KSView(CViewHost* view) { return static_cast<CKestraneView*>(view); }

namespace {

// Each entry converts inside the failure convention; a failure leaves the argument as far
// as it got.
template <typename T, void (CKestraneView::*Convert)(T*) const> void Entry(CViewHost* view, T* value)
{
    DEF_TRY
    (KSView(view)->*Convert)(value);
    DEF_CATCH("TranspViewCallbacks")
}

// Needs its own function because it returns a value, which the template above does not. A failure
// answers 0.0, so a caller that divides by the factor has to allow for zero.
double FontScaleEntry(CViewHost* view)
{
    DEF_TRY
    return KSView(view)->GetFontScaleFactor();
    DEF_CATCH("GetFontScaleFactor")
    return 0.0;
}

void ViewToClientPtEntry(CViewHost* view, CPoint* p)
{
    DEF_TRY
    KSView(view)->ViewToClient(p);
    DEF_CATCH("ViewToClientPt")
}

void ViewToClientRcEntry(CViewHost* view, CRect* r)
{
    DEF_TRY
    KSView(view)->ViewToClient(r);
    DEF_CATCH("ViewToClientRc")
}

// The entries are matched to the structure's fields by position alone. All the point entries share
// one type and so do all the rectangle entries, so two of them swapped would still compile and
// convert wrongly.
const TranspViewCallbacks kCallbacks = {
    &Entry<CPoint, &CKestraneView::UnitToPage>,   &Entry<CRect, &CKestraneView::UnitToPage>,
    &Entry<CPoint, &CKestraneView::PageToUnit>,   &Entry<CRect, &CKestraneView::PageToUnit>,
    &Entry<CPoint, &CKestraneView::PageToView>,   &Entry<CRect, &CKestraneView::PageToView>,
    &Entry<CPoint, &CKestraneView::PageToClient>, &Entry<CRect, &CKestraneView::PageToClient>,
    &Entry<CPoint, &CKestraneView::ClientToPage>, &Entry<CRect, &CKestraneView::ClientToPage>,
    &ViewToClientPtEntry,                         &ViewToClientRcEntry,
    &FontScaleEntry,
};

// Goes by width and height because a CRect's right and bottom lie one past the last pixel, while
// QRect::right() is the last pixel. A CRect of 10, 20, 30, 50 becomes a QRect at 10, 20 of size 20
// by 30, whose right() is 29.
QRect ToQRect(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

} // namespace

// The address of the program mode is taken from the relay once, here. The shell's relay therefore
// has to be installed before a view is built, and the integer it points at has to outlive the
// view; a relay installed later does not change the pointer.
CKestraneView::CKestraneView(QWidget* parent)
    : QAbstractScrollArea(parent), m_pProgramMode(ViewRelay().GetProgramModePtr())
{
    // The window paints every pixel itself: no background fill before a paint.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    // Without tracking, Qt delivers mouse moves only while a button is held.
    viewport()->setMouseTracking(true);
    viewport()->setCursor(GetCurrentCursor());
    setFocusPolicy(Qt::StrongFocus);
    // actionTriggered arrives after Qt has moved the slider position but before the bar takes it
    // as its value. In that gap ApplyPageStep can replace Qt's page step with the view's own.
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { ApplyPageStep(Qt::Horizontal, action); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { ApplyPageStep(Qt::Vertical, action); });
    Caret().SetRepaintHandler([this](const CRect& r) { InvalidateRect(r); });
    connect(&m_caretTimer, &QTimer::timeout, this, [this] { Caret().Blink(); });
    // An interval of zero or less means a caret that does not blink, so the timer is not started.
    if (CCaret::BlinkInterval() > 0)
        m_caretTimer.start(CCaret::BlinkInterval());
    SyncClientSize();
}

CKestraneView::~CKestraneView()
{
    m_pContextMenu.DestroyMenu();
    m_RefPoints.clear();
    // After OnDocumentClosing the view has no document, so a document that closed first is not
    // touched here.
    if (CKestraneDoc* doc = GetDocument())
        doc->RemoveView(this);
}

bool CKestraneView::OnCreate(CKestraneDoc* doc)
{
    // The menu is loaded before the document is attached, so a failure leaves no view registered
    // with the document. A null document is accepted and leaves the view without pages.
    if (!m_pContextMenu.LoadMenu(IDR_VIEW_CONTEXT_MENU))
        return false;
    m_pages.SetDocument(doc);
    if (doc)
        doc->AddView(this);
    // Dropped files and objects arrive through the drop handling of the clipboard work.
    setAcceptDrops(true);
    return true;
}

// A value with a zero or negative part is ignored and the earlier setting stays. Only the geometry
// changes here; the zoom list and scroll bars follow at the next UpdatePrinterSettings.
void CKestraneView::SetScreenResolution(CPoint dpi)
{
    if (dpi.x > 0 && dpi.y > 0)
        m_screenResolutionSet = dpi;
    m_geometry.screenResolution = m_screenResolutionSet.value_or(m_geometry.screenResolution);
}

void CKestraneView::OnInitialUpdate()
{
    DEF_TRY
    m_CropTool.SetView(this);
    m_CrossLineTool.SetWnd(this);
    m_ConstRectTool.SetWnd(this);
    // The screen's resolution comes first, so that the zoom list sent below is already right.
    if (m_screenResolutionSet)
        m_geometry.screenResolution = *m_screenResolutionSet;
    else if (viewport()->logicalDpiX() > 0 && viewport()->logicalDpiY() > 0)
        m_geometry.screenResolution = CPoint(viewport()->logicalDpiX(), viewport()->logicalDpiY());
    OnUpdate(nullptr, DocChange{});
    SetTranspView(this);
    UpdatePrinterSettings();
    ViewRelay().UpdatePagesBar(this, GetPageCount());
    ViewRelay().OnNewDocumentOpened(GetDocument());
    // A form opens ready for its first field.
    if (CKestraneDoc* doc = GetDocument())
        if (const QList<CTranspText*>* fields = doc->GetFieldObjectsList(m_nCurrentPage); fields && !fields->isEmpty())
            ActivateObject(fields->first());
    // Comes last because the fitting scale is computed from the page and sheet metrics set above.
    FitImageToWindow();
    DEF_CATCH("CKestraneView::OnInitialUpdate")
}

void CKestraneView::OnUpdate(CDocumentListener*, const DocChange& change)
{
    // A mode change concerns the tools and leaves the page metrics alone. Any other change
    // refreshes them, which also repaints the whole window by way of SetViewScale.
    if (change.kind == DocChangeKind::ProgramMode) {
        ProgramModeChanged();
        return;
    }
    UpdatePrinterSettings();
}

void CKestraneView::OnDocumentClosing(CDocument* doc)
{
    // Notices about other documents are ignored. The active and captured objects are plain
    // pointers into the document's pages, so they are dropped together with the document.
    if (doc && doc == GetDocument()) {
        doc->RemoveView(this);
        m_pages.SetDocument(nullptr);
        m_pActiveObject = nullptr;
        m_pCapturedObject = nullptr;
        AbandonPolygon();
    }
}

void CKestraneView::OnActivateView(bool activate)
{
    // The zoom box is shared by the views, so the one becoming active sends its own list and
    // selection. The tools are updated on deactivation too.
    if (activate) {
        UpdateScaleList();
        ViewRelay().DocumentActivated(GetDocument());
    }
    ViewRelay().UpdateTools();
}

// ---------------------------------------------------------------------------------------
// Coordinates and metrics

double CKestraneView::GetFontScaleFactor() const
{
    DEF_TRY
    return m_geometry.GetFontScaleFactor();
    DEF_CATCH("CKestraneView::GetFontScaleFactor")
    return 0.0;
}

// In form view the page's own resolution counts; otherwise page pixels are screen pixels.
// UpdatePrinterSettings stores the answer in the geometry, so a change of mode or page has no
// effect on conversions until that runs.
CPoint CKestraneView::GetCurrentResolution() const
{
    DEF_TRY
    const CPoint res = m_bFormView ? m_pages.Resolution(m_nCurrentPage) : m_geometry.screenResolution;
    // Without a document the page has the screen's resolution.
    return res.x > 0 && res.y > 0 ? res : m_geometry.screenResolution;
    DEF_CATCH("CKestraneView::GetCurrentResolution")
    return CPoint();
}

CRect CKestraneView::GetImageRect() const
{
    DEF_TRY
    const CPoint size = GetPageSize();
    CRect r(0, 0, size.x, size.y);
    PageToClient(&r);
    return r;
    DEF_CATCH("CKestraneView::GetImageRect")
    return CRect();
}

// The geometry is completed first, because the zoom list and scroll ranges are computed from it.
// Setting the unchanged scale again at the end is deliberate: it normalizes the scale, recomputes
// the scroll bars and repaints.
void CKestraneView::UpdatePrinterSettings()
{
    DEF_TRY
    m_geometry.currentResolution = GetCurrentResolution();
    m_geometry.docScale = m_pages.Scale();
    CViewRelay& relay = ViewRelay();
    m_geometry.SetPrinterSheet({relay.GetPrinterResolution(), relay.GetPrinterPageSize(), relay.GetPrinterOffset(),
                                relay.GetPrinterSizeMM()});
    UpdateScaleList();
    SetViewScale(m_geometry.scale);
    DEF_CATCH("CKestraneView::UpdatePrinterSettings")
}

bool CKestraneView::IsPrintableArea(CPoint point) const
{
    DEF_TRY
    return m_geometry.IsPrintableArea(point);
    DEF_CATCH("CKestraneView::IsPrintableArea")
    return false;
}

void CKestraneView::SetActivePage(int index)
{
    // Pages count from zero, and an index outside the document changes nothing.
    DEF_TRY
    if (index < 0 || index >= GetPageCount())
        return;
    // The page's objects and gestures stay behind; an empty new text box goes away.
    AbandonPolygon();
    m_pCapturedObject = nullptr;
    m_bGroupMove = false;
    // Must happen while the old page is still current: deactivating can remove an empty text box,
    // and GetObjectsList answers for the current page.
    DeactivateObject(m_pActiveObject);
    m_pActiveObject = nullptr;
    m_nCurrentPage = index;
    UpdatePrinterSettings();
    DEF_CATCH("CKestraneView::SetActivePage")
}

// Links the objects of every page, not just the current one, so that switching pages needs no
// further linking.
void CKestraneView::SetTranspView(CKestraneView* view)
{
    DEF_TRY
    bool any = false;
    for (int page = 0; page < GetPageCount(); ++page) {
        if (const CTranspObjectList* list = m_pages.Objects(page)) {
            for (CTranspBaseClass* object : *list) {
                object->SetParentView(view);
                any = true;
            }
        }
    }
    // The text unit size is a static setting shared by all objects of all views, so the last call
    // decides it. A document without objects leaves it as it was.
    if (any)
        CTranspBaseClass::SetTextunitSize(m_pages.Scale());
    DEF_CATCH("CKestraneView::SetTranspView")
}

// ---------------------------------------------------------------------------------------
// Zoom

void CKestraneView::UpdateScaleList()
{
    const ScaleList list = GetScaleList();
    ViewRelay().SetViewScaleList(list.data(), kScaleCount, ScaleToIndex(m_geometry.scale));
}

// The one place that should change the zoom in use: it normalizes the value, selects it in the
// zoom box, refits the scroll bars and repaints. It does not keep any point centred; callers do
// that afterwards with SetPageCenterTo.
void CKestraneView::SetViewScale(int scale)
{
    DEF_TRY
    m_geometry.scale = NormalizeViewScale(scale);
    ViewRelay().SetViewScaleSelIndex(ScaleToIndex(m_geometry.scale));
    UpdateScrollBars();
    viewport()->update();
    DEF_CATCH("CKestraneView::SetViewScale")
}

void CKestraneView::IncViewScale(const CPoint* page)
{
    SetViewScale(m_geometry.scale + 1);
    // Centring has to follow the zoom, since the scroll position for a page point depends on the
    // scale. The point itself is in page pixels and stays valid across the change.
    if (page)
        SetPageCenterTo(page->x, page->y);
}

void CKestraneView::DecViewScale(const CPoint* page)
{
    // Scales step 3, 2, 1, -2, -3: enlargements are positive and reductions negative. Going down
    // from 1 therefore jumps over 0 and -1.
    SetViewScale(m_geometry.scale == 1 ? -2 : m_geometry.scale - 1);
    if (page)
        SetPageCenterTo(page->x, page->y);
}

void CKestraneView::ZoomPageRect(CRect page)
{
    // The client size is refreshed first because the scale is chosen to fit the rectangle into it.
    // When no scale results, the view stays as it is. A rectangle from 100, 50 to 300, 150 ends up
    // centred on 200, 100.
    DEF_TRY
    SyncClientSize();
    const std::optional<int> scale = m_geometry.ZoomRectScale(page);
    if (!scale)
        return;
    page.NormalizeRect();
    SetViewScale(*scale);
    SetPageCenterTo((page.left + page.right) / 2, (page.top + page.bottom) / 2);
    DEF_CATCH("CKestraneView::ZoomPageRect")
}

void CKestraneView::SetPageCenterTo(int x, int y)
{
    DEF_TRY
    SyncClientSize();
    // The scroll bars limit the position to their range, so a point near the sheet's edge may end
    // up away from the centre.
    SetScrollPosition(m_geometry.CenterScrollOn(CPoint(x, y)));
    DEF_CATCH("CKestraneView::SetPageCenterTo")
}

void CKestraneView::FitImageToWindow()
{
    SyncClientSize();
    SetViewScale(m_geometry.FitImageScale());
}

void CKestraneView::FitPageToWindow()
{
    SyncClientSize();
    SetViewScale(m_geometry.FitPageScale());
}

void CKestraneView::OnSelchangeComboScale()
{
    DEF_TRY
    const int index = ViewRelay().GetViewScaleSelIndex();
    // The default relay answers -1, meaning no selection, and this check turns that into no
    // change.
    if (index < 0 || index >= kScaleCount)
        return;
    // The page point in the middle of the window is worked out at the old scale, before
    // SetViewScale, and centred again at the new one. In a client area of 800 by 600 it is the
    // point under 400, 300.
    CPoint centre(m_geometry.client.cx / 2, m_geometry.client.cy / 2);
    ClientToPage(&centre);
    SetViewScale(IndexToScale(index));
    SetPageCenterTo(centre.x, centre.y);
    DEF_CATCH("CKestraneView::OnSelchangeComboScale")
}

void CKestraneView::OnToolbarFormview()
{
    // Switching form view changes the resolution and with it the percentage each scale stands for.
    // The old list is kept, the new one is computed on a copy of the geometry, and the scale is
    // chosen to keep the percentage. UpdatePrinterSettings then applies the new resolution for
    // real; called earlier, it would overwrite the list needed for the comparison.
    DEF_TRY
    const ScaleList before = GetScaleList();
    m_bFormView = !m_bFormView;
    CViewGeometry next = m_geometry;
    next.currentResolution = GetCurrentResolution();
    m_geometry.scale = ScaleKeepingPercent(before, m_geometry.scale, next.GetScaleList());
    UpdatePrinterSettings();
    DEF_CATCH("CKestraneView::OnToolbarFormview")
}

void CKestraneView::OnUpdateToolbarFormview(CCmdUI* ui) const
{
    if (ui)
        ui->SetCheck(m_bFormView ? 1 : 0);
}

// False passes the command on along the chain. True means only that the command belongs to this
// view: the handlers run without asking OnUpdateCmdUI, so each has to cope with there being no
// active object.
bool CKestraneView::OnCmdMsg(unsigned id)
{
    switch (id) {
    case ID_TOOLBAR_FIT_TO_WINDOW: OnToolbarFitToWindow(); return true;
    case ID_TOOLBAR_FORMVIEW: OnToolbarFormview(); return true;
    case ID_EDIT_CUT: OnEditCut(); return true;
    case ID_EDIT_COPY: OnEditCopy(); return true;
    case ID_EDIT_DELETE: OnEditDelete(); return true;
    case ID_EDIT_UNDO: OnEditUndo(); return true;
    case ID_EDIT_REDO: OnEditRedo(); return true;
    case ID_EDIT_ADD_TO_COLLECTION: OnEditAddToCollection(); return true;
    case ID_EDIT_ROTATE_IMAGE: OnEditRotateImage(); return true;
    case ID_EDIT_ALIGN_TO_GRID: OnEditAlignToGrid(); return true;
    case ID_TOOLBAR_SPELLING: OnToolbarSpelling(); return true;
    default: return false;
    }
}

// Handles the same ids as OnCmdMsg, and a command added to one belongs in the other as well.
bool CKestraneView::OnUpdateCmdUI(CCmdUI& ui)
{
    switch (ui.m_nID) {
    case ID_TOOLBAR_FIT_TO_WINDOW: ui.Enable(true); return true;
    case ID_TOOLBAR_FORMVIEW: ui.Enable(true); OnUpdateToolbarFormview(&ui); return true;
    case ID_EDIT_CUT:
    case ID_EDIT_COPY: ui.Enable(IsCopyAvailable()); return true;
    case ID_EDIT_DELETE:
    case ID_EDIT_ALIGN_TO_GRID: ui.Enable(m_pActiveObject || GetSelObjectsCount() > 0); return true;
    case ID_EDIT_UNDO: ui.Enable(m_pActiveObject && m_pActiveObject->IsUndo()); return true;
    case ID_EDIT_REDO: ui.Enable(m_pActiveObject && m_pActiveObject->IsRedo()); return true;
    case ID_EDIT_ADD_TO_COLLECTION: ui.Enable(m_pActiveObject != nullptr); return true;
    // A dynamic_cast of a null pointer gives null, so having no active object disables the command
    // too.
    case ID_EDIT_ROTATE_IMAGE: ui.Enable(dynamic_cast<CTranspImage*>(m_pActiveObject) != nullptr); return true;
    case ID_TOOLBAR_SPELLING: ui.Enable(GetDocument() != nullptr); return true;
    default: return false;
    }
}

// ---------------------------------------------------------------------------------------
// Scrolling

void CKestraneView::SyncClientSize()
{
    m_geometry.client = CSize(viewport()->width(), viewport()->height());
}

void CKestraneView::UpdateScrollBars()
{
    SyncClientSize();
    const CRect sheet = m_geometry.SheetViewRect();
    // Changing a range can clamp the value, which makes Qt call scrollContentsBy. The flag limits
    // that call to recording the position, with no blit of pixels drawn at the old scale.
    m_bSettingBars = true;
    QScrollBar* bars[2] = {horizontalScrollBar(), verticalScrollBar()};
    const int total[2] = {sheet.Width(), sheet.Height()};
    const int client[2] = {m_geometry.client.cx, m_geometry.client.cy};
    for (int i = 0; i < 2; ++i) {
        // A sheet 1000 wide in a client area of 800 gives the range 0 to 200. In a client area of
        // 1200 the difference is negative, and the range becomes 0 to 0.
        bars[i]->setRange(0, std::max(0, total[i] - client[i]));
        // The thumb shows the share of the sheet in view; the page actions move by the
        // view's own page step (ApplyPageStep).
        bars[i]->setPageStep(std::max(1, client[i]));
        bars[i]->setSingleStep(m_geometry.LineStep());
    }
    m_bSettingBars = false;
    // Read back because the new ranges may have clamped the old position.
    m_geometry.scroll = CPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// Runs while value() is still the position before the click, so the step starts there and replaces
// Qt's own. From 100 with a page step of 50 the bar goes to 150, however wide the window is. Other
// actions keep Qt's behaviour.
void CKestraneView::ApplyPageStep(Qt::Orientation orientation, int action)
{
    QScrollBar* bar = orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    if (action == QAbstractSlider::SliderPageStepAdd)
        bar->setSliderPosition(bar->value() + m_geometry.PageStep());
    else if (action == QAbstractSlider::SliderPageStepSub)
        bar->setSliderPosition(bar->value() - m_geometry.PageStep());
}

// Each setValue clamps to the range and, when the value changes, scrolls the content through
// scrollContentsBy before it returns. The position is then read back as the bars accepted it.
void CKestraneView::SetScrollPosition(CPoint position)
{
    horizontalScrollBar()->setValue(position.x);
    verticalScrollBar()->setValue(position.y);
    m_geometry.scroll = CPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CKestraneView::scrollContentsBy(int dx, int dy)
{
    // Overlays on client pixels (cross-hair, brush outline) do not move with the page: where
    // the blit carried them and where they are stay to be repainted. The caret moves with
    // the text under it.
    const QRegion clientOverlay = ClientOverlayRegion();
    m_geometry.scroll = CPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // While the view sets its own bars, the new position is recorded but nothing is moved.
    if (m_bSettingBars || (dx == 0 && dy == 0))
        return;
    viewport()->scroll(dx, dy);
    // The strips the blit exposed are repainted from whole enlarged pixels, so that a scroll
    // that is not a multiple of the scale joins the blitted part without a seam.
    const QRect client = viewport()->rect();
    // A positive dx moves the content right and exposes a strip at the left edge; a negative one
    // exposes the right edge. With a client width of 800 and a dx of -30, the strip starts at 770
    // and is 30 wide.
    if (dx != 0)
        viewport()->update(WidenToEnlargedPixels(dx > 0 ? QRect(0, 0, dx, client.height())
                                                        : QRect(client.width() + dx, 0, -dx, client.height())));
    if (dy != 0)
        viewport()->update(WidenToEnlargedPixels(dy > 0 ? QRect(0, 0, client.width(), dy)
                                                        : QRect(0, client.height() + dy, client.width(), -dy)));
    if (!clientOverlay.isEmpty())
        viewport()->update(clientOverlay.translated(dx, dy) + clientOverlay);
    if (Caret().Exists())
        Caret().SetPos(CPoint(Caret().GetPos().x + dx, Caret().GetPos().y + dy));
}

QRect CKestraneView::WidenToEnlargedPixels(const QRect& client) const
{
    const int s = m_geometry.scale;
    if (s <= 1 || client.isEmpty())
        return client;
    // View coordinates are never negative here, so dividing truncates downwards.
    const int left = (client.left() + m_geometry.scroll.x) / s * s - m_geometry.scroll.x;
    const int top = (client.top() + m_geometry.scroll.y) / s * s - m_geometry.scroll.y;
    // QRect::right() is the last pixel, hence the added 1; adding s - 1 before dividing rounds up.
    // At scale 4 with scroll 10, client pixels 5 to 7 are view pixels 15 to 17. They widen to view
    // pixels 12 up to but not including 20, so left becomes 2 and right 10.
    const int right = (client.right() + 1 + m_geometry.scroll.x + s - 1) / s * s - m_geometry.scroll.x;
    const int bottom = (client.bottom() + 1 + m_geometry.scroll.y + s - 1) / s * s - m_geometry.scroll.y;
    return QRect(left, top, right - left, bottom - top);
}

void CKestraneView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

// ---------------------------------------------------------------------------------------
// Painting

void CKestraneView::DrawScreen(CDC* dc, const CRect& paint)
{
    // The structure borrows pointers to members of the view and is valid only for this call.
    // Options, objects and markers are gathered anew for each paint, so a change to them shows at
    // the next repaint without being announced here.
    ScreenPaint in;
    in.geometry = &m_geometry;
    in.formView = m_bFormView;
    if (IsPageImageAvailable()) {
        in.bitmap = GetPageBitmap();
        in.imagePos = GetPageBitmapPos();
        in.imageResolution = m_pages.Resolution(m_nCurrentPage);
    }
    in.erased = m_pages.Erased(m_nCurrentPage);
    in.restorePreview = &m_rcRestorePreview;
    in.previousRestorePreview = &m_rcPrevRestorePreview;
    in.snapToGrid = ViewRelay().GetSnapToGrid();
    in.gridStep = ViewRelay().GetGridStep();
    in.objects = GetObjectsList();
    // Markers being moved, and below them a crop frame being dragged, are left out of the page
    // paint.
    for (const auto& marker : m_RefPoints)
        if (!marker->IsMoving())
            in.markers.push_back(marker->GetPagePoint());
    if (!m_CropTool.IsDragging())
        in.cropRect = m_CropTool.GetRect();
    // The cache belongs to the view and so lasts from one paint to the next.
    in.imageCache = &m_imageCache;
    ::DrawScreen(*dc, paint, in);
}

void CKestraneView::OnPrepareDC(CDC* dc, bool printing)
{
    // On the screen the cross-hair is part of the paint; a print must not carry it along.
    if (printing)
        m_CrossLineTool.Kill();
    else
        dc->OffsetViewportOrg(-m_geometry.scroll.x, -m_geometry.scroll.y);
}

QImage CKestraneView::RenderClientArea(const QRect& client)
{
    QImage image(client.size(), QImage::Format_RGB32);
    // Beyond the sheet the window shows its background, the colour of buttons.
    image.fill(viewport()->palette().color(QPalette::Button));
    if (client.isEmpty())
        return image;
    SyncClientSize();
    CImageDC dc(image, m_geometry.screenResolution.x, m_geometry.screenResolution.y);
    // The image holds the client rectangle: its origin is the rectangle's top-left.
    dc.SetViewportOrg(-client.left(), -client.top());
    // Adds the scroll offset to the origin set above. With a client left of 20 and a scroll of
    // 100, view pixel 120 lands in column 0 of the image.
    OnPrepareDC(&dc, false);
    DrawScreen(&dc, CRect(client.left(), client.top(), client.left() + client.width(), client.top() + client.height()));
    // The overlays are drawn in client pixels.
    dc.SetViewportOrg(-client.left(), -client.top());
    DrawOverlayFigures(dc, OverlayFiguresNow());
    // The caret inverts what lies beneath it, so it has to come after the page and the overlays.
    if (Caret().IsDrawn()) {
        const CRect caret = Caret().Rect();
        dc.PatBlt(caret.left, caret.top, caret.Width(), caret.Height(), DSTINVERT);
    }
    return image;
}

void CKestraneView::paintEvent(QPaintEvent* event)
{
    // This is the bounding rectangle of everything to be repainted, so separate dirty strips also
    // repaint the area between them.
    const QRect area = event->rect();
    const QImage image = RenderClientArea(area);
    QPainter painter(viewport());
    painter.drawImage(area.topLeft(), image);
}

OverlayFigures CKestraneView::OverlayFiguresNow() const
{
    OverlayFigures figures;
    // The array's order is the drawing order: the cross-hair and the brush outline come after the
    // shapes, and the reference markers after all of these.
    const COverlayTool* tools[] = {&m_RectTool,     &m_EllipseTool, &m_CircleTool,    &m_LineTool,
                                   &m_FreehandTool, &m_PolygonTool, &m_CropTool,      &m_CrossLineTool,
                                   &m_ConstRectTool};
    for (const COverlayTool* tool : tools)
        tool->AppendFigures(figures);
    for (const auto& marker : m_RefPoints)
        marker->AppendFigures(figures);
    return figures;
}

// Lists just the tools whose figures stay put while the page scrolls. A new tool of that kind has
// to be added here, or scrolling will leave a shifted copy of its figure behind.
QRegion CKestraneView::ClientOverlayRegion() const
{
    OverlayFigures figures;
    m_CrossLineTool.AppendFigures(figures);
    m_ConstRectTool.AppendFigures(figures);
    return OverlayRegion(figures);
}

// ---------------------------------------------------------------------------------------
// The objects' host

void CKestraneView::InvalidateRect(const CRect& rect)
{
    CRect r = rect;
    // Corners may come in any order, as after a drag up or to the left. A rectangle without area
    // requests no repaint.
    r.NormalizeRect();
    if (!r.IsRectEmpty())
        viewport()->update(ToQRect(r));
}

CRect CKestraneView::GetClientRect() const { return CRect(0, 0, viewport()->width(), viewport()->height()); }

void CKestraneView::SetFocus() { setFocus(Qt::OtherFocusReason); }

bool CKestraneView::HasFocus() const { return hasFocus(); }

void CKestraneView::SetCursor(const QCursor& cursor) { viewport()->setCursor(cursor); }

void CKestraneView::SetModifiedFlag()
{
    if (CKestraneDoc* doc = GetDocument())
        doc->SetModifiedFlag(true);
}

// One constant table serves all views, so the pointer stays valid for the whole run; the entries
// find their view through the host passed to them.
const TranspViewCallbacks* CKestraneView::GetCallbacks() const { return &kCallbacks; }

void CKestraneView::InvalidateOverlay(const QRegion& client) { viewport()->update(client); }

void CKestraneView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    Caret().Show();
}

void CKestraneView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    Caret().Hide();
}
