// The form view's mouse and keys in every program mode: object handling, rubber bands, the
// zoom, reference and base points, the eraser and restore brush, the selection; Tab cycling
// of the fields; what a change of program mode does to the active object and the selection.
#include "view/widget/KestraneView.h"

#include "document/KestraneDoc.h"
#include "foundation/ErrorLog.h"
#include "objects/EraseList.h"
#include "objects/TranspBaseClass.h"
#include "objects/TranspText.h"
#include "platform/Cursors.h"
#include "platform/KeyInput.h"
#include "platform/ProcessState.h"
#include "platform/StringIds.h"
#include "view/GridSnap.h"
#include "view/ViewRelay.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include <cmath>

namespace {

// The cursor of the current program mode, for every view; new views take it.
ProcessGlobal<std::optional<QCursor>> g_classCursor(std::nullopt);

// Qt's buttons() is the state after the event, so on a release the released button is already gone
// from the flags, while on a press the new button is in them.
unsigned MouseFlags(const QMouseEvent* e)
{
    unsigned flags = 0;
    if (e->buttons() & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (e->buttons() & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (e->buttons() & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (e->modifiers() & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier)
        flags |= MK_CONTROL;
    if (e->modifiers() & Qt::AltModifier)
        flags |= MK_ALT;
    return flags;
}

CPoint EventPoint(const QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    return CPoint(p.x(), p.y());
}

// Passes width and height instead of the far corner, because QRect's integer right() and bottom()
// lie one pixel inside the edge that CRect stores.
QRect ToQRect(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// Press and release reach the object handlers only for these modes. The numbers are bare, so they
// must stay in step with the MODE_ constants: a drawing mode left out here would have its press
// and release ignored.
bool IsObjectMode(int mode) { return mode == 1 || mode == 2 || (mode >= 8 && mode <= 13) || mode == 18; }
bool IsCropMode(int mode) { return mode == MODE_CROP || mode == MODE_COLCORRECTIONA || mode == MODE_COLCORRECTIONB; }

} // namespace

// ---------------------------------------------------------------------------------------
// Cursors

void CKestraneView::SetCurrentCursor(const QCursor& cursor) { g_classCursor = cursor; }

// Until a mode has set a cursor the shared value is empty, and the arrow stands in for it.
QCursor CKestraneView::GetCurrentCursor() { return g_classCursor.get().value_or(QCursor(Qt::ArrowCursor)); }

// Changes the shared cursor and this view's viewport. Another view that is already open keeps
// showing its old cursor until it calls RestoreClassCursor, which reads the shared value.
void CKestraneView::SetClassCursor(const QCursor& cursor)
{
    g_classCursor = cursor;
    viewport()->setCursor(cursor);
}

QCursor CKestraneView::GetShownCursor() const { return viewport()->cursor(); }

// Leaves the shared cursor alone, which is what lets RestoreClassCursor go back to the mode's
// cursor afterwards.
void CKestraneView::ShowTemporaryCursor(const QCursor& cursor) { viewport()->setCursor(cursor); }

void CKestraneView::RestoreClassCursor() { viewport()->setCursor(GetCurrentCursor()); }

// ---------------------------------------------------------------------------------------
// Finding objects, selection, grid, reference points

CTranspBaseClass* CKestraneView::PtInObject(const CPoint* point)
{
    DEF_TRY
    const CTranspObjectList* list = GetObjectsList();
    if (!point || !list)
        return nullptr;
    // Runs from the end of the list, so where objects overlap the later one gets the click. Each
    // test works on a fresh copy, because PtInBox takes a pointer it could write through.
    for (qsizetype i = list->size() - 1; i >= 0; --i) {
        CPoint p = *point;
        if (list->at(i)->PtInBox(&p))
            return list->at(i);
    }
    DEF_CATCH("CKestraneView::PtInObject")
    return nullptr;
}

// Tests the alignment rectangle instead of the object's own PtInBox, and is the hit test of
// selection mode. The point is converted to units once, since GetAlignRect answers in units.
CTranspBaseClass* CKestraneView::PtInObjectAlign(const CPoint* point)
{
    DEF_TRY
    const CTranspObjectList* list = GetObjectsList();
    if (!point || !list)
        return nullptr;
    const CPoint u = ClientToUnit(*point);
    for (qsizetype i = list->size() - 1; i >= 0; --i) {
        CRect align;
        list->at(i)->GetAlignRect(&align);
        if (align.PtInRect(u))
            return list->at(i);
    }
    DEF_CATCH("CKestraneView::PtInObjectAlign")
    return nullptr;
}

void CKestraneView::DeselectObjects()
{
    DEF_TRY
    const CTranspObjectList* list = GetObjectsList();
    if (!list)
        return;
    for (CTranspBaseClass* object : *list)
        if (object->IsSelected())
            object->SetSelected(false);
    DEF_CATCH("CKestraneView::DeselectObjects")
}

// Expects a normalized rectangle in client pixels. An overlap is enough, the object need not lie
// wholly inside. It only adds to the selection; the press that starts the band has already cleared
// the old one.
void CKestraneView::SelectObjects(const CRect* rect)
{
    DEF_TRY
    const CTranspObjectList* list = GetObjectsList();
    if (!rect || !list)
        return;
    for (CTranspBaseClass* object : *list) {
        CRect align;
        object->GetAlignRect(&align);
        UnitToPage(&align);
        PageToClient(&align);
        align.NormalizeRect();
        CRect common;
        if (common.IntersectRect(align, *rect))
            object->SetSelected(true);
    }
    DEF_CATCH("CKestraneView::SelectObjects")
}

// The distance comes in view pixels and is taken to page pixels and then to units, the measure
// MoveBy is given here.
void CKestraneView::MoveGroupBy(CPoint delta)
{
    DEF_TRY
    const CTranspObjectList* list = GetObjectsList();
    if (!list)
        return;
    ViewToPage(&delta);
    PageToUnit(&delta);
    for (CTranspBaseClass* object : list->ToList())
        if (object->IsSelected())
            object->MoveBy(delta.x, delta.y);
    DEF_CATCH("CKestraneView::MoveGroupBy")
}

// Works in place on a client point: to units, onto the grid, and back. With snapping off, or a
// grid step that is not positive in both directions, the point stays as it was.
void CKestraneView::SnapToGrid(CPoint* point)
{
    DEF_TRY
    if (!point || !ViewRelay().GetSnapToGrid())
        return;
    const CSize step = ViewRelay().GetGridStep();
    if (step.cx <= 0 || step.cy <= 0)
        return;
    CPoint u = SnapPointUnits(ClientToUnit(*point), step);
    UnitToPage(&u);
    PageToClient(&u);
    *point = u;
    DEF_CATCH("CKestraneView::SnapToGrid")
}

// Does not ask whether snapping is switched on; that is left to the caller, as OnLButtonUpSelect
// does. The left and bottom edges are the ones put on the grid.
void CKestraneView::SnapObjectToGrid(CTranspBaseClass* object)
{
    DEF_TRY
    if (!object)
        return;
    const CSize step = ViewRelay().GetGridStep();
    if (step.cx <= 0 || step.cy <= 0)
        return;
    CRect align;
    object->GetAlignRect(&align);
    const CPoint edges = SnapEdgesUnits(align, step);
    object->AlignLeftTo(edges.x);
    object->AlignBottomTo(edges.y);
    DEF_CATCH("CKestraneView::SnapObjectToGrid")
}

// Each object snaps by its own edges, so distances inside the group can change a little.
void CKestraneView::SnapGroupToGrid()
{
    DEF_TRY
    const CTranspObjectList* list = GetObjectsList();
    if (!list)
        return;
    for (CTranspBaseClass* object : list->ToList())
        if (object->IsSelected())
            SnapObjectToGrid(object);
    DEF_CATCH("CKestraneView::SnapGroupToGrid")
}

namespace {

// The marker's rectangle in client pixels: on the centre of an enlarged page pixel.
CRect MarkerRect(const CKestraneView& view, const CRefPointTool& marker)
{
    CPoint p = marker.GetPagePoint();
    view.PageToClient(&p);
    // At a scale of 8 a page pixel covers 8 client pixels, so the marker's centre moves 4 to the
    // right and 4 down from that pixel's corner. At scales of zero or below nothing is added.
    if (view.GetViewScale() > 0) {
        p.x += view.GetViewScale() / 2;
        p.y += view.GetViewScale() / 2;
    }
    CRect r;
    CRefPointTool::GetBoundRect(&r, &p);
    return r;
}

} // namespace

// Goes from the newest marker to the oldest, so the newest wins where two overlap. m_RefPoints
// keeps ownership: the returned pointer is good only until DeleteRefPoints.
CRefPointTool* CKestraneView::GetRefPointFromPoint(int x, int y)
{
    for (auto it = m_RefPoints.rbegin(); it != m_RefPoints.rend(); ++it)
        if (MarkerRect(*this, **it).PtInRect(CPoint(x, y)))
            return it->get();
    return nullptr;
}

void CKestraneView::RepaintRefPoint(CRefPointTool* point)
{
    if (point)
        InvalidateRect(MarkerRect(*this, *point));
}

void CKestraneView::DeleteRefPoints(bool repaint)
{
    // The repaint has to be requested while the markers still exist, since their rectangles are
    // computed from their positions. m_pDraggedRefPoint is a plain pointer into the same vector
    // and is reset before the markers are destroyed.
    if (repaint)
        for (const auto& marker : m_RefPoints)
            RepaintRefPoint(marker.get());
    m_pDraggedRefPoint = nullptr;
    m_RefPoints.clear();
}

// ---------------------------------------------------------------------------------------
// Image pixels

CRect CKestraneView::PageToImagePixels(CRect page) const
{
    if (m_bFormView)
        return page;
    // Both corners go through the same conversion, so rectangles that share an edge on the page
    // still share it in the image, with neither gap nor overlap.
    CPoint a = PageToImagePixels(page.TopLeft());
    CPoint b = PageToImagePixels(page.BottomRight());
    return CRect(a.x, a.y, b.x, b.y);
}

CPoint CKestraneView::PageToImagePixels(CPoint page) const
{
    // Outside form view a page pixel is a screen pixel.
    const CPoint image = m_pages.Resolution(m_nCurrentPage);
    const CPoint screen = m_geometry.screenResolution;
    if (m_bFormView || image.x <= 0 || image.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return page;
    // With an image resolution of 300 and a screen resolution of 96, page pixel 10 gives 31.25 and
    // so 31. Rounding is downwards, not towards zero: -1 gives -3.125 and so -4, which keeps steps
    // even across the image's edge.
    return CPoint(int(std::floor(double(page.x) * image.x / screen.x)),
                  int(std::floor(double(page.y) * image.y / screen.y)));
}

void CKestraneView::ClampToImage(CPoint* client) const
{
    // The crop and colour-correction frames stay on the image.
    const CRect image = GetImageRect();
    // The last pixel inside is right - 1, because the right edge is exclusive. The inner max
    // covers an image without width: std::clamp requires its lower bound not to exceed the upper
    // one.
    client->x = std::clamp(client->x, image.left, std::max(image.left, image.right - 1));
    client->y = std::clamp(client->y, image.top, std::max(image.top, image.bottom - 1));
}

// Takes the point by value, so the conversion to view coordinates does not reach the caller's
// copy. Both press handlers use it to ignore clicks beside the sheet.
bool CKestraneView::OnSheet(CPoint client) const
{
    m_geometry.ClientToView(&client);
    return m_geometry.SheetViewRect().PtInRect(client);
}

// Called for the press and again for each move with the button held. It takes the square from
// m_ConstRectTool, whose size OnMouseMove sets when it captures the mouse. In eraser mode the
// square joins the erased areas, otherwise the restored ones.
void CKestraneView::EraseUnderBrush()
{
    CKestraneDoc* doc = GetDocument();
    CEraseList* list = doc ? doc->GetErasedList(m_nCurrentPage) : nullptr;
    if (!list)
        return;
    CRect r;
    m_ConstRectTool.GetCurRect(&r);
    ClientToPage(&r);
    const CRect image = PageToImagePixels(r);
    // The lists hold image pixels, while r stays in page pixels for the way back to the screen. If
    // the list reports no change, the document is not marked modified and nothing is repainted.
    const bool changed = ProgramMode() == MODE_ERASER ? list->AddErased(&image) : list->AddUnerased(&image);
    if (!changed)
        return;
    SetModifiedFlag();
    PageToClient(&r);
    r.NormalizeRect();
    // Painted now, without running other events: the square shows under the brush at once.
    viewport()->repaint(WidenToEnlargedPixels(ToQRect(r)));
}

// ---------------------------------------------------------------------------------------
// Button press

void CKestraneView::OnLButtonDown(unsigned flags, CPoint point)
{
    DEF_TRY
    const int mode = ProgramMode();
    // A press outside the sheet returns before m_bLButtonDown is set, so the moves and the release
    // that follow do not act as a drag.
    if (mode < 1 || mode > 20 || !OnSheet(point))
        return;
    SetCapture();
    m_bLButtonDown = true;
    // The way to page pixels and back puts p on the client position of a whole page pixel, so in
    // an enlarged view tools start on the pixel raster. Hit tests keep using the untouched point.
    CPoint p = point;
    ClientToPage(&p);
    PageToClient(&p);
    switch (mode) {
    case MODE_ZOOMIN:
        m_RectTool.SetPenWidth(2);
        m_RectTool.MouseDown(this, &p);
        break;
    case MODE_ZOOMOUT: {
        CPoint page = point;
        ClientToPage(&page);
        DecViewScale(&page);
        break;
    }
    case MODE_CROP:
    case MODE_COLCORRECTIONA:
    case MODE_COLCORRECTIONB: {
        ClampToImage(&p);
        m_CropTool.MouseDown(&p);
        break;
    }
    // A press has three outcomes: on a marker it starts a drag; elsewhere, with two markers
    // present, it removes both; otherwise it sets a new one. After removing a pair, the next press
    // sets the first marker of a new pair.
    case MODE_REFPOINTS:
        m_pDraggedRefPoint = GetRefPointFromPoint(point.x, point.y);
        if (m_pDraggedRefPoint) {
            m_pDraggedRefPoint->StartMove(&p);
        } else if (m_RefPoints.size() >= 2) {
            DeleteRefPoints(true);
        } else {
            CPoint page = point;
            ClientToPage(&page);
            m_RefPoints.push_back(std::make_unique<CRefPointTool>(this, page));
            RepaintRefPoint(m_RefPoints.back().get());
        }
        break;
    case MODE_BASEPOINT: {
        CPoint q = point;
        ClientToPage(&q);
        CPoint origin = GetPageBitmapPos();
        UnitToPage(&origin);
        // q becomes the click's offset from the image's corner. With the image at (20, 10) and a
        // click at (50, 40), in page pixels, q is (30, 30); the image then goes to (-30, -30),
        // which puts the clicked spot at the sheet's origin. A click beyond the image's size only
        // beeps.
        q.Offset(-origin.x, -origin.y);
        const CPoint inImage = PageToImagePixels(q);
        const CPoint size = GetPageSize();
        if (inImage.x < size.x && inImage.y < size.y) {
            PageToUnit(&q);
            SetPageBitmapPos(-q.x, -q.y);
            SetModifiedFlag();
            m_CrossLineTool.Kill();
            viewport()->update();
        } else {
            ViewRelay().MessageBeep();
        }
        break;
    }
    case MODE_RIGHTBASEPOINT: {
        CPoint q = point;
        ClientToPage(&q);
        CPoint origin = GetPageBitmapPos();
        UnitToPage(&origin);
        // Moves the clicked spot to the sheet's top right corner. On a sheet 800 wide, with the
        // image at (20, 10) and a click at (700, 40), the image goes to (120, -30): everything
        // shifts by (100, -40), and the clicked spot lands on (800, 0).
        origin.Offset(GetSheetSize().cx - q.x, -q.y);
        PageToUnit(&origin);
        SetPageBitmapPos(&origin);
        SetModifiedFlag();
        m_CrossLineTool.Kill();
        viewport()->update();
        break;
    }
    case MODE_ERASER:
    case MODE_UNERASER:
        EraseUnderBrush();
        break;
    case MODE_SELECT:
        OnLButtonDownSelect(flags, point);
        break;
    default:
        if (IsObjectMode(mode))
            OnLButtonDownObject(flags, point);
        break;
    }
    DEF_CATCH("CKestraneView::OnLButtonDown")
}

// The order of the tests matters. A polygon in progress takes every press, even one on top of an
// object; next comes an object under the mouse; then a selected group; only a press that meets
// none of these starts something new.
void CKestraneView::OnLButtonDownObject(unsigned flags, CPoint point)
{
    const int mode = ProgramMode();
    if (m_PolygonTool.IsStarted()) {
        CPoint p = point;
        ClientToPage(&p);
        PageToClient(&p);
        SnapToGrid(&p);
        m_PolygonTool.MouseDown(this, &p);
        return;
    }
    if (CTranspBaseClass* hit = PtInObject(&point)) {
        DeselectObjects();
        if (hit->OnLButtonDown(flags, point)) {
            m_pCapturedObject = hit;
        } else {
            // The object declined the drag. Clearing the flag makes the following moves count as
            // hovering and keeps the release from reaching OnLButtonUpObject.
            m_bLButtonDown = false;
            m_pCapturedObject = nullptr;
        }
        if (hit != m_pActiveObject) {
            DeactivateObject(m_pActiveObject);
            // The deactivation may have removed an empty new text box, never the hit object.
            ActivateObject(hit);
        }
        return;
    }
    // With a group selected, a press on empty ground only dissolves the group. No tool is started,
    // which is one reason why the release code asks IsDrawing first.
    if (IsGroup()) {
        DeselectObjects();
        return;
    }
    m_pActiveObject = DeactivateObject(m_pActiveObject);
    CPoint p = point;
    ClientToPage(&p);
    PageToClient(&p);
    SnapToGrid(&p);
    // Text boxes and check marks are created at the press. The other shapes only start their tool
    // here: OnLButtonUpObject creates the object on release, except for the polygon, which grows
    // click by click until OnLButtonDblClk finishes it.
    switch (mode) {
    case MODE_TEXT:
        CreateTextBoxDefault(nullptr, &p, true);
        break;
    case MODE_CHECKMARK:
        CreateCheckMark(&p, true);
        break;
    case MODE_RECTANGLE:
        m_RectTool.SetPenWidth(1);
        m_RectTool.MouseDown(this, &p);
        break;
    case MODE_CIRCLE:
        m_CircleTool.MouseDown(this, &p);
        break;
    case MODE_ELLIPSE:
        m_EllipseTool.MouseDown(this, &p);
        break;
    case MODE_LINE:
        m_LineTool.MouseDown(this, &p);
        break;
    case MODE_FREEHAND:
        m_FreehandTool.MouseDown(this, &p);
        break;
    case MODE_POLYGON: {
        // The width travels as a point because the conversions work on points; only x is used
        // afterwards. It ends in view pixels, so the polygon being drawn shows its line at the
        // current zoom.
        CPoint w(CurrentLineWidth(), CurrentLineWidth());
        UnitToPage(&w);
        PageToView(&w);
        m_PolygonTool.SetLine(w.x, CurrentLineColor());
        m_PolygonTool.MouseDown(this, &p);
        break;
    }
    default:
        break;
    }
}

// A press on empty ground clears the selection and opens a band, also with Ctrl held. On an
// object, Ctrl toggles that object alone. Without Ctrl, a selected object starts a group move,
// while an unselected one becomes the whole selection and needs a second press before it can be
// dragged.
void CKestraneView::OnLButtonDownSelect(unsigned flags, CPoint point)
{
    CTranspBaseClass* hit = PtInObjectAlign(&point);
    if (!hit) {
        DeselectObjects();
        m_RectTool.SetPenWidth(1);
        CPoint p = point;
        ClientToPage(&p);
        PageToClient(&p);
        m_RectTool.MouseDown(this, &p);
    } else if (!(flags & MK_CONTROL)) {
        if (hit->IsSelected()) {
            m_bGroupMove = true;
            m_lastDragPoint = point + (GetScrollPosition() - CPoint());
        } else {
            DeselectObjects();
            hit->SetSelected(true);
        }
    } else {
        hit->SetSelected(!hit->IsSelected());
    }
}

// ---------------------------------------------------------------------------------------
// Mouse move

void CKestraneView::OnMouseMove(unsigned flags, CPoint point)
{
    DEF_TRY
    const int mode = ProgramMode();
    if (mode < 1 || mode > 20)
        return;
    const bool inClient = GetClientRect().PtInRect(point);
    if (mode == MODE_BASEPOINT || mode == MODE_RIGHTBASEPOINT) {
        // These modes take the mouse while merely hovering, so that moves outside the client area
        // still arrive and the tool can be removed there. HasCapture doubles as the sign that
        // hovering has begun; once released, the next move starts it afresh.
        if (!HasCapture()) {
            SetCapture();
        } else if (!inClient) {
            m_CrossLineTool.Kill();
            ReleaseCapture();
            return;
        }
    } else if (mode == MODE_ERASER || mode == MODE_UNERASER) {
        if (!HasCapture()) {
            SetCapture();
            const int erase = ViewRelay().GetEraseSize();
            const int scale = m_geometry.scale;
            // An eraser of 5 at scale 3 is 15 client pixels wide; one of 10 at scale -4 is 10 / 4
            // = 2. The inner max prevents a division by zero at scale 0, the outer one keeps the
            // square at least one pixel wide.
            const int side = std::max(1, scale > 0 ? erase * scale : erase / std::max(1, std::abs(scale)));
            m_ConstRectTool.SetSize(side, side);
            m_ConstRectTool.Show();
        } else if (!inClient) {
            m_ConstRectTool.Hide();
            ReleaseCapture();
            return;
        }
    } else {
        // After a change of mode the cross-hair or the brush outline may still be showing; the
        // first move in another mode removes it.
        if (!m_CrossLineTool.IsHidden())
            m_CrossLineTool.Kill();
        if (m_ConstRectTool.IsVisible())
            m_ConstRectTool.Hide();
    }
    CPoint p = point;
    ClientToPage(&p);
    PageToClient(&p);
    switch (mode) {
    case MODE_ZOOMIN:
        if (m_bLButtonDown) {
            CPoint q(point.x + 1, point.y + 1);
            m_RectTool.MouseMove(&q);
        }
        break;
    case MODE_ZOOMOUT:
        break;
    case MODE_CROP:
    case MODE_COLCORRECTIONA:
    case MODE_COLCORRECTIONB:
        if (m_bLButtonDown) {
            ClampToImage(&p);
            m_CropTool.MouseMove(&p);
        } else {
            // With no button down the frame is only probed, and the cursor tells what a press at
            // this spot would take hold of. A result outside 1 to 9 brings back the mode's own
            // cursor.
            switch (m_CropTool.GetCapture(&point)) {
            case 1: ShowTemporaryCursor(LoadStandardCursor(IDC_SIZEALL)); break;
            case 2: case 4: ShowTemporaryCursor(LoadStandardCursor(IDC_SIZEWE)); break;
            case 3: case 5: ShowTemporaryCursor(LoadStandardCursor(IDC_SIZENS)); break;
            case 6: case 8: ShowTemporaryCursor(LoadStandardCursor(IDC_SIZENWSE)); break;
            case 7: case 9: ShowTemporaryCursor(LoadStandardCursor(IDC_SIZENESW)); break;
            default: RestoreClassCursor(); break;
            }
        }
        break;
    case MODE_REFPOINTS:
        if (m_pDraggedRefPoint)
            m_pDraggedRefPoint->MoveTo(&p);
        else if (GetRefPointFromPoint(point.x, point.y))
            ShowTemporaryCursor(LoadStandardCursor(IDC_ARROW));
        else
            RestoreClassCursor();
        break;
    case MODE_BASEPOINT:
    case MODE_RIGHTBASEPOINT:
        m_CrossLineTool.MoveTo(&p);
        break;
    case MODE_POLYGON:
        // Between clicks the polygon follows the mouse with the button up, so IsStarted decides
        // here and not m_bLButtonDown. Until the first corner is set, the move is treated as in
        // the other object modes.
        if (m_PolygonTool.IsStarted()) {
            CPoint q = point;
            SnapToGrid(&q);
            m_PolygonTool.MouseMove(&q);
        } else {
            OnMouseMoveObject(flags, point);
        }
        break;
    case MODE_SELECT:
        OnMouseMoveSelect(flags, point);
        break;
    case MODE_ERASER:
    case MODE_UNERASER:
        m_ConstRectTool.MoveTo(&p);
        if (m_bLButtonDown) {
            EraseUnderBrush();
        } else if (mode == MODE_UNERASER) {
            // The preview is in page pixels, where the paint places it.
            CRect square;
            m_ConstRectTool.GetCurRect(&square);
            square.NormalizeRect();
            // The region takes in the new square and both remembered previews, so that the places
            // the preview has left are painted over too. Each old rectangle is widened by a pixel
            // on every side before it is added.
            QRegion dirty = WidenToEnlargedPixels(ToQRect(square));
            for (const CRect& old : {m_rcRestorePreview, m_rcPrevRestorePreview}) {
                if (old.IsRectEmpty())
                    continue;
                CRect client = old;
                PageToClient(&client);
                client.NormalizeRect();
                client.InflateRect(1, 1);
                dirty += WidenToEnlargedPixels(ToQRect(client));
            }
            CRect page = square;
            ClientToPage(&page);
            // Stored after the loop, which still needs the previous value, and before repaint(),
            // which paints at once and not on a later event.
            m_rcRestorePreview = page;
            viewport()->repaint(dirty);
        }
        break;
    default:
        if (IsObjectMode(mode))
            OnMouseMoveObject(flags, point);
        break;
    }
    DEF_CATCH("CKestraneView::OnMouseMove")
}

// With the button up, the object under the mouse gets the move. With it down, the move goes to the
// captured object, or to the mode's drawing tool if there is none.
void CKestraneView::OnMouseMoveObject(unsigned flags, CPoint point)
{
    if (!m_bLButtonDown) {
        if (CTranspBaseClass* hit = PtInObject(&point))
            hit->OnMouseMove(flags, point);
        else
            RestoreClassCursor();
        return;
    }
    if (!m_pCapturedObject) {
        CPoint p = point;
        ClientToPage(&p);
        PageToClient(&p);
        switch (ProgramMode()) {
        case MODE_RECTANGLE:
        case MODE_OBJECTS_ONLY: m_RectTool.MouseMove(&p); break;
        case MODE_CIRCLE: m_CircleTool.MouseMove(&p); break;
        case MODE_ELLIPSE: m_EllipseTool.MouseMove(&p); break;
        case MODE_LINE: m_LineTool.MouseMove(&p); break;
        case MODE_FREEHAND: m_FreehandTool.MouseMove(&p); break;
        default: break;
        }
        return;
    }
    // A false result ends the drag early: later moves count as hovering, and the release no longer
    // reaches the object.
    if (!m_pCapturedObject->OnMouseMove(flags, point)) {
        m_bLButtonDown = false;
        m_pCapturedObject = nullptr;
    }
}

void CKestraneView::OnMouseMoveSelect(unsigned flags, CPoint point)
{
    if (m_RectTool.IsDrawing()) {
        CPoint q(point.x + 1, point.y + 1);
        m_RectTool.MouseMove(&q);
    } else if (m_bGroupMove) {
        // Adding the scroll position makes scrolling count as movement. If the mouse rests at x =
        // 100 while the view scrolls from 0 to 40, v goes from 100 to 140 and the group moves by
        // 40, staying under the mouse. The distance is measured from the previous event, so
        // m_lastDragPoint has to advance every time.
        const CPoint v = point + (GetScrollPosition() - CPoint());
        const CSize delta = v - m_lastDragPoint;
        MoveGroupBy(CPoint(delta.cx, delta.cy));
        m_lastDragPoint = v;
    } else if (!(flags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) {
        CTranspBaseClass* hit = PtInObjectAlign(&point);
        if (hit && hit->IsSelected())
            ShowTemporaryCursor(LoadCursor(192));
        else
            RestoreClassCursor();
    }
}

// ---------------------------------------------------------------------------------------
// Button release and double click

void CKestraneView::OnLButtonUp(unsigned flags, CPoint point)
{
    DEF_TRY
    const int mode = ProgramMode();
    if (mode < 1 || mode > 20)
        return;
    if (m_bLButtonDown) {
        if (IsObjectMode(mode)) {
            OnLButtonUpObject(flags, point);
        } else if (mode == MODE_ZOOMIN) {
            CRect r;
            m_RectTool.MouseUp(&r);
            r.NormalizeRect();
            // The band must be larger than m in both directions to count as a drag. At scale 4, m
            // is 8: a band of 9 by 9 zooms to the rectangle, while 8 by 30 is taken for a click
            // and enlarges one step around the point.
            const int m = m_geometry.scale > 0 ? 2 * m_geometry.scale : 2;
            if (r.Width() > m && r.Height() > m) {
                ClientToPage(&r);
                ZoomPageRect(r);
            } else {
                CPoint page = point;
                ClientToPage(&page);
                IncViewScale(&page);
            }
        } else if (IsCropMode(mode)) {
            m_CropTool.MouseUp();
        } else if (mode == MODE_REFPOINTS) {
            if (m_pDraggedRefPoint) {
                m_pDraggedRefPoint->StopMove();
                RepaintRefPoint(m_pDraggedRefPoint);
                m_pDraggedRefPoint = nullptr;
            }
        } else if (mode == MODE_SELECT) {
            OnLButtonUpSelect(flags, point);
        }
    }
    // Runs even if the press was ignored or the object ended the drag early, so neither the flag
    // nor the capture outlives the button.
    m_bLButtonDown = false;
    // A polygon keeps the mouse from click to click until its double click.
    if (!m_PolygonTool.IsStarted())
        ReleaseCapture();
    DEF_CATCH("CKestraneView::OnLButtonUp")
}

void CKestraneView::OnLButtonUpObject(unsigned flags, CPoint point)
{
    if (m_pCapturedObject) {
        CTranspBaseClass* captured = m_pCapturedObject;
        // Cleared before the call, so that nothing reached from the object's handler still finds
        // it captured.
        m_pCapturedObject = nullptr;
        captured->OnLButtonUp(flags, point);
    } else {
        CRect r;
        switch (ProgramMode()) {
        case MODE_RECTANGLE:
        case MODE_ELLIPSE: {
            // Both tools are handled through their common base; the cast gives the conditional
            // expression one type. MouseUp fills r, which is normalized because a drag may run up
            // or to the left. An empty rectangle creates nothing.
            CDrawTool& tool = ProgramMode() == MODE_RECTANGLE ? static_cast<CDrawTool&>(m_RectTool) : m_EllipseTool;
            if (!tool.IsDrawing())
                break;
            tool.MouseUp(&r);
            r.NormalizeRect();
            if (!r.IsRectEmpty()) {
                if (ProgramMode() == MODE_RECTANGLE)
                    CreateRectangle(&r, true);
                else
                    CreateEllipse(&r, true);
            }
            break;
        }
        case MODE_OBJECTS_ONLY:
            if (m_RectTool.IsDrawing())
                m_RectTool.MouseUp(&r);
            break;
        case MODE_CIRCLE:
            if (m_CircleTool.IsDrawing()) {
                // Centre and radius are read while the tool is still drawing, before MouseUp ends
                // it. A click without a drag leaves the radius at 0 and creates no circle.
                const CPoint centre = m_CircleTool.GetCenter();
                const int radius = m_CircleTool.GetRadius();
                m_CircleTool.MouseUp(&r);
                if (radius != 0)
                    CreateCircle(&centre, radius, true);
            }
            break;
        case MODE_LINE:
            if (m_LineTool.IsDrawing()) {
                m_LineTool.MouseUp(&r);
                // Here r carries the two end points and must not be normalized. A line from (10,
                // 50) to (40, 20) would turn into one from (10, 20) to (40, 50), the other
                // diagonal.
                const CPoint from = r.TopLeft();
                const CPoint to = r.BottomRight();
                if (from != to)
                    CreateLine(&from, &to, true);
            }
            break;
        case MODE_FREEHAND:
            if (m_FreehandTool.IsDrawing()) {
                m_FreehandTool.MouseUp(&r);
                if (!m_FreehandTool.IsEmpty())
                    CreateFreehand(true);
                // The points stay in the tool until CreateFreehand has run, then go, so the next
                // stroke does not begin with old ones.
                m_FreehandTool.RemovePoints();
            }
            break;
        case MODE_POLYGON:
            // A release is only one corner of a polygon, so this leaves before the warning about
            // the printable area as well.
            return;
        default:
            break;
        }
    }
    if (ViewRelay().GetWarnOutsidePrintable() && !IsPrintableArea(point)) {
        // Told once the gesture is over: a message box here would run its own event loop
        // inside the mouse handler.
        QMetaObject::invokeMethod(
            this, [] { InformationBox(IDP_OUTSIDE_PRINTABLE); }, Qt::QueuedConnection);
    }
}

void CKestraneView::OnLButtonUpSelect(unsigned, CPoint)
{
    if (m_RectTool.IsDrawing()) {
        CRect r;
        m_RectTool.MouseUp(&r);
        r.NormalizeRect();
        SelectObjects(&r);
    } else if (m_bGroupMove) {
        m_bGroupMove = false;
        // Snapping waits for the end of the move. During the drag the group follows the mouse
        // freely, so small steps are not swallowed by the grid.
        if (ViewRelay().GetSnapToGrid())
            SnapGroupToGrid();
    }
}

void CKestraneView::OnLButtonDblClk(unsigned flags, CPoint point)
{
    DEF_TRY
    const int mode = ProgramMode();
    // The polygon is tested first, because an active object could otherwise take the double click
    // that finishes it. CreatePolygon has to run before the tool's points are removed.
    if (mode == MODE_POLYGON && m_PolygonTool.IsStarted()) {
        m_PolygonTool.MouseDblClick();
        CreatePolygon(true);
        m_PolygonTool.RemovePoints();
    } else if (IsObjectMode(mode) && m_pActiveObject) {
        m_pActiveObject->OnLButtonDblClk(flags, point);
    }
    DEF_CATCH("CKestraneView::OnLButtonDblClk")
}

void CKestraneView::OnRButtonDown(unsigned, CPoint point)
{
    DEF_TRY
    if (!OnSheet(point))
        return;
    // In zoom-in mode the right button is the way back: it reduces the scale around the clicked
    // point. In other modes a right press does nothing here.
    if (ProgramMode() == MODE_ZOOMIN) {
        CPoint page = point;
        ClientToPage(&page);
        DecViewScale(&page);
    }
    DEF_CATCH("CKestraneView::OnRButtonDown")
}

// ---------------------------------------------------------------------------------------
// Keys

void CKestraneView::OnChar(unsigned ch, unsigned repeat)
{
    // Tab moves between objects and is never passed on as text. The last argument, 0, marks a real
    // character, in contrast to the key codes that OnKeyDown sends with 1.
    DEF_TRY
    if (ch == VK_TAB)
        ProcessTabKey();
    else if (m_pActiveObject)
        m_pActiveObject->OnChar(ch, repeat, 0);
    DEF_CATCH("CKestraneView::OnChar")
}

void CKestraneView::OnKeyDown(unsigned key, unsigned repeat)
{
    DEF_TRY
    const bool ctrlOrShift = GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_SHIFT) < 0;
    // Alt together with Ctrl or Shift makes the arrows move the active object by one page pixel,
    // converted to units. Any other key in this combination gives a zero distance and stops here,
    // so it does not reach the switch below.
    if (m_pActiveObject && ctrlOrShift && GetKeyState(VK_MENU) < 0) {
        CPoint delta;
        switch (key) {
        case VK_LEFT: delta = CPoint(-1, 0); break;
        case VK_UP: delta = CPoint(0, -1); break;
        case VK_RIGHT: delta = CPoint(1, 0); break;
        case VK_DOWN: delta = CPoint(0, 1); break;
        default: break;
        }
        PageToUnit(&delta);
        m_pActiveObject->MoveBy(&delta);
        return;
    }
    if (!m_pActiveObject)
        return;
    // These codes share their numbers with characters: VK_LEFT is also '%' and VK_DELETE is also
    // '.'. The 1 passed as the last argument is what lets the object tell them apart.
    switch (key) {
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        m_pActiveObject->OnChar(key, repeat, 1);
        break;
    case VK_DELETE:
        // A text object handles Delete itself, as an editing key; an object of another kind is
        // removed as a whole.
        if (dynamic_cast<CTranspText*>(m_pActiveObject))
            m_pActiveObject->OnChar(key, repeat, 1);
        else
            DeleteActiveObject();
        break;
    default:
        break;
    }
    DEF_CATCH("CKestraneView::OnKeyDown")
}

// Returns true when the cycle went past its end, and also when there is nothing to step through:
// no document, no list, or fewer than two entries.
bool CKestraneView::ProcessTabKey()
{
    DEF_TRY
    CKestraneDoc* doc = GetDocument();
    if (!doc || !GetObjectsList())
        return true;
    QList<CTranspBaseClass*> list;
    // If the page has fields, Tab visits only those; otherwise it visits all objects, in list
    // order.
    if (const QList<CTranspText*>* fields = doc->GetFieldObjectsList(m_nCurrentPage); fields && !fields->isEmpty())
        for (CTranspText* field : *fields)
            list.append(field);
    else
        list = GetObjectsList()->ToList();
    bool wrapped = false;
    if (list.size() == 1) {
        if (m_pActiveObject && m_pActiveObject != list.first())
            DeactivateObject(m_pActiveObject);
        ActivateObject(list.first());
        return true;
    }
    // The active object may be outside the cycle, for example a rectangle on a page with fields.
    // It is deactivated, and the cycle then starts at the first entry.
    if (m_pActiveObject && !list.contains(m_pActiveObject)) {
        DeactivateObject(m_pActiveObject);
        m_pActiveObject = nullptr;
    }
    if (list.size() < 2)
        return true;
    if (m_pActiveObject) {
        // The successor is chosen before the deactivation, which can remove the current object and
        // shift the positions. With entries A, B and C, Tab on C goes to A and sets wrapped.
        const qsizetype at = list.indexOf(m_pActiveObject);
        CTranspBaseClass* next = nullptr;
        if (at + 1 < list.size()) {
            next = list.at(at + 1);
        } else {
            next = list.first();
            wrapped = true;
        }
        if (next != m_pActiveObject) {
            m_pActiveObject = DeactivateObject(m_pActiveObject);
            // An empty new text box removed by the deactivation is not in the list any more.
            if (GetObjectsList()->contains(next))
                ActivateObject(next);
        }
    } else {
        ActivateObject(list.first());
    }
    if (m_pActiveObject) {
        CRect bounds;
        m_pActiveObject->GetBoundsRect(&bounds);
        const CRect client = GetClientRect();
        // The view moves only if the top left or bottom right corner is out of sight, and then
        // centres on the object. The bounds are in client pixels, so the centre is converted
        // before it goes to SetPageCenterTo.
        if (!client.PtInRect(bounds.TopLeft()) || !client.PtInRect(bounds.BottomRight())) {
            CPoint centre((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
            ClientToPage(&centre);
            SetPageCenterTo(centre.x, centre.y);
            viewport()->update();
        }
    }
    return wrapped;
    DEF_CATCH("CKestraneView::ProcessTabKey")
    return false;
}

void CKestraneView::ProgramModeChanged()
{
    DEF_TRY
    const int mode = ProgramMode();
    // A polygon in progress belongs to the tool that started it.
    AbandonPolygon();
    // The modes fall into three groups. These drop both the active object and the selection;
    // selection mode drops the active object but keeps the selection; the rest keep the active
    // object and drop the selection. A new mode number not listed here falls into the last group.
    const bool imageMode = (mode >= 3 && mode <= 7) || mode == 15 || mode == 19 || mode == 20;
    if (imageMode) {
        DeactivateObject(m_pActiveObject);
        m_pActiveObject = nullptr;
        DeselectObjects();
    } else if (mode == MODE_SELECT) {
        DeactivateObject(m_pActiveObject);
        m_pActiveObject = nullptr;
    } else {
        DeselectObjects();
    }
    viewport()->update();
    DEF_CATCH("CKestraneView::ProgramModeChanged")
}

// ---------------------------------------------------------------------------------------
// Qt's events

void CKestraneView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(MouseFlags(event), EventPoint(event));
    else if (event->button() == Qt::RightButton)
        OnRButtonDown(MouseFlags(event), EventPoint(event));
}

void CKestraneView::mouseMoveEvent(QMouseEvent* event) { OnMouseMove(MouseFlags(event), EventPoint(event)); }

void CKestraneView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(MouseFlags(event), EventPoint(event));
}

void CKestraneView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The second press of a double click arrives as the double click alone, not as a press.
    OnLButtonDblClk(MouseFlags(event), EventPoint(event));
}

void CKestraneView::leaveEvent(QEvent* event)
{
    QAbstractScrollArea::leaveEvent(event);
    // Hovering ends: the cross-hair and the brush outline leave with the mouse.
    const int mode = ProgramMode();
    // During a drag the tool and the capture stay, and the release cleans up. When only hovering,
    // giving up the capture lets OnMouseMove set the tool up again once the mouse returns.
    if (m_bLButtonDown)
        return;
    if (mode == MODE_BASEPOINT || mode == MODE_RIGHTBASEPOINT) {
        m_CrossLineTool.Kill();
        ReleaseCapture();
    } else if (mode == MODE_ERASER || mode == MODE_UNERASER) {
        m_ConstRectTool.Hide();
        ReleaseCapture();
    }
}

void CKestraneView::keyPressEvent(QKeyEvent* event)
{
    DEF_TRY
    // The page keys still scroll; every other key is the active object's or the view's.
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const KeyStateScope keys(*event);
    // The guard notices when a key's handling closed the view.
    const QPointer<CKestraneView> alive(this);
    // One key press can give several messages, key codes for OnKeyDown and characters for OnChar.
    // Since any of them may close the view, the guard is asked before each one.
    for (const CharMessage& message : TranslateKeyPress(*event)) {
        if (!alive)
            return;
        if (message.virtualKey)
            OnKeyDown(message.code, message.repeat);
        else
            OnChar(message.code, message.repeat);
    }
    event->accept();
    DEF_CATCH("CKestraneView::keyPressEvent")
}

// Returning false tells Qt that focus did not move, so Tab and Shift+Tab arrive in keyPressEvent
// instead of leaving the view. ProcessTabKey depends on this.
bool CKestraneView::focusNextPrevChild(bool) { return false; }

void CKestraneView::contextMenuEvent(QContextMenuEvent* event)
{
    OnContextMenu(event->globalPos());
    // Accepting the event keeps Qt from offering it to the parent widget as well.
    event->accept();
}
