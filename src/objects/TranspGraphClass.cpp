/*
 * Hit-tests, draws, moves and sizes objects held as a rectangle in text units, which is converted
 * to pixels only for the screen, the mouse or the printer. A drag runs through three handlers that
 * share m_tracking, m_hitCode and m_lastPoint: button-down notes the handle and the point, each
 * move turns the distance since the last point into units for the virtual Resize, and button-up
 * normalises the rectangle, calls AddUndo and ends the drag. The remaining helpers give derived
 * classes common drawing, undo state and storage of four coordinates with colour and width.
 */
#include "objects/TranspGraphClass.h"

#include "platform/Archive.h"
#include "platform/Cursors.h"
#include "platform/DeviceContext.h"
#include "foundation/ErrorLog.h"
#include "foundation/MyProcs.h"

namespace {
// The cursor shown over an object's body, from the language resource file.
constexpr unsigned kObjectHoverCursor = 192;
}

CTranspGraphClass::CTranspGraphClass(CViewHost* view, int page) : CTranspBaseClass(view, page) {}

void CTranspGraphClass::GetAlignRect(CRect* out)
{
    if (out)
        *out = m_rect;
}

void CTranspGraphClass::GetBoundsRect(CRect* out)
{
    DEF_TRY
    if (!out)
        return;
    CRect r = m_rect;
    // During a drag the edges may be crossed, and inflating a crossed rectangle would not grow it
    // evenly outwards, so the copy is put in order first.
    r.NormalizeRect();
    UnitToPageRc(&r);
    PageToClientRc(&r);
    // Done last because the handle size is in client pixels: 7 / 2 = 3, the reach of a focus
    // square from its centre.
    r.InflateRect(HANDLE_SIZE / 2, HANDLE_SIZE / 2);
    *out = r;
    DEF_CATCH("CTranspGraphClass::GetBoundsRect")
}

void CTranspGraphClass::GetRepaintRect(CRect* out)
{
    DEF_TRY
    if (!out)
        return;
    GetBoundsRect(out);
    // Thick lines reach beyond the handles.
    const int half = GetPixelLineWidth() / 2;
    // The bounds already reach out 3 pixels, so only the excess is added: a 12-pixel line has a
    // half of 6 and adds 3, while one of 7 pixels adds nothing.
    if (half > HANDLE_SIZE / 2)
        out->InflateRect(half - HANDLE_SIZE / 2, half - HANDLE_SIZE / 2);
    DEF_CATCH("CTranspGraphClass::GetRepaintRect")
}

void CTranspGraphClass::GrownRepaintRect(CRect* out, int more)
{
    DEF_TRY
    if (!out)
        return;
    // The class is named to bypass the virtual call: an override such as the freehand stroke's
    // calls this method, and a virtual call would come back to it without end.
    CTranspGraphClass::GetRepaintRect(out);
    out->InflateRect(more, more);
    DEF_CATCH("CTranspGraphClass::GrownRepaintRect")
}

HITCODE CTranspGraphClass::GetCapture(CPoint* point)
{
    DEF_TRY
    return point ? GetBoxCapture(*point) : HIT_NONE;
    DEF_CATCH("CTranspGraphClass::GetCapture")
    return HIT_NONE;
}

// Lays a strip 7 pixels deep along each edge of the bounds; where two strips cross is a corner. In
// a box from (0, 0) to (100, 100), the point (3, 3) is the top left, (3, 50) the left edge and
// (50, 50) the body.
HITCODE CTranspGraphClass::GetBoxCapture(const CPoint& point)
{
    CRect b;
    GetBoundsRect(&b);
    b.NormalizeRect();
    if (b.IsRectEmpty())
        return HIT_NONE;
    const int s = HANDLE_SIZE;
    const bool left = CRect(b.left, b.top, b.left + s, b.bottom).PtInRect(point);
    const bool top = CRect(b.left, b.top, b.right, b.top + s).PtInRect(point);
    const bool right = CRect(b.right - s, b.top, b.right, b.bottom).PtInRect(point);
    const bool bottom = CRect(b.left, b.bottom - s, b.right, b.bottom).PtInRect(point);
    CRect inner = b;
    inner.DeflateRect(s, s);
    // Corners are tested before edges, or an edge would claim them. In a box so small that
    // opposite strips overlap, this order also decides which handle wins.
    if (left && top) return HIT_TOPLEFT;
    if (top && right) return HIT_TOPRIGHT;
    if (right && bottom) return HIT_BOTTOMRIGHT;
    if (bottom && left) return HIT_BOTTOMLEFT;
    if (left) return HIT_LEFT;
    if (top) return HIT_TOP;
    if (right) return HIT_RIGHT;
    if (bottom) return HIT_BOTTOM;
    if (inner.PtInRect(point)) return HIT_BODY;
    return HIT_NONE;
}

bool CTranspGraphClass::OnLButtonDown(unsigned flags, CPoint point)
{
    DEF_TRY
    CTranspBaseClass::OnLButtonDown(flags, point);
    // With Ctrl held the press goes to BeginDrag, and no handle is taken for tracking.
    if (flags & MK_CONTROL) {
        BeginDrag();
        return false;
    }
    m_tracking = true;
    // GetCapture is virtual, so a class that merges handles stores only codes its own Resize
    // expects.
    m_hitCode = GetCapture(&point);
    m_lastPoint = point;
    return true;
    DEF_CATCH("CTranspGraphClass::OnLButtonDown")
    return false;
}

bool CTranspGraphClass::OnMouseMove(unsigned flags, CPoint point)
{
    // The base is consulted only while the body is held, and its false stops the move before
    // Resize.
    DEF_TRY
    if (m_hitCode == HIT_BODY && !CTranspBaseClass::OnMouseMove(flags, point))
        return false;
    if (m_tracking) {
        const CSize d = ClientDeltaToUnits(m_lastPoint, point);
        // Moved on each time because Resize adds to the present geometry; measured from the first
        // point, earlier distance would be counted again.
        m_lastPoint = point;
        Resize(d.cx, d.cy);
        return true;
    }
    if (!m_view)
        return true;
    // Reached only when nothing is being dragged, to show what a press here would do. HIT_NONE
    // leaves the cursor as it is.
    switch (GetCapture(&point)) {
    case HIT_BODY: m_view->SetCursor(LoadCursor(kObjectHoverCursor)); break;
    case HIT_LEFT: case HIT_RIGHT: m_view->SetCursor(LoadStandardCursor(IDC_SIZEWE)); break;
    case HIT_TOP: case HIT_BOTTOM: m_view->SetCursor(LoadStandardCursor(IDC_SIZENS)); break;
    case HIT_TOPLEFT: case HIT_BOTTOMRIGHT: m_view->SetCursor(LoadStandardCursor(IDC_SIZENWSE)); break;
    case HIT_TOPRIGHT: case HIT_BOTTOMLEFT: m_view->SetCursor(LoadStandardCursor(IDC_SIZENESW)); break;
    case HIT_NONE: break;
    }
    return true;
    DEF_CATCH("CTranspGraphClass::OnMouseMove")
    return false;
}

// Normalising comes before AddUndo, while the rectangle may still have crossed edges. A press and
// release without movement calls AddUndo too.
void CTranspGraphClass::OnLButtonUp(unsigned, CPoint)
{
    DEF_TRY
    m_rect.NormalizeRect();
    if (m_tracking)
        AddUndo();
    m_tracking = false;
    m_hitCode = HIT_NONE;
    DEF_CATCH("CTranspGraphClass::OnLButtonUp")
}

void CTranspGraphClass::MoveBy(int dx, int dy)
{
    DEF_TRY
    CRect r;
    // Taken before the move, since afterwards the rectangle no longer tells where the object was
    // drawn.
    GetRepaintRect(&r);
    m_rect.OffsetRect(dx, dy);
    Repaint(&r);
    if (dx != 0 || dy != 0)
        SetModified();
    DEF_CATCH("CTranspGraphClass::MoveBy")
}

// No minimum size: an edge may cross the opposite one; button-up normalises.
void CTranspGraphClass::Resize(int dx, int dy)
{
    DEF_TRY
    CRect r;
    GetRepaintRect(&r);
    // The handle stays tied to the same stored edge even after crossing: with left 10 and right
    // 50, dragging the right edge by -60 puts it at -10, and it can be dragged back without
    // swapping codes.
    switch (m_hitCode) {
    case HIT_BODY: m_rect.OffsetRect(dx, dy); break;
    case HIT_LEFT: m_rect.left += dx; break;
    case HIT_TOP: m_rect.top += dy; break;
    case HIT_RIGHT: m_rect.right += dx; break;
    case HIT_BOTTOM: m_rect.bottom += dy; break;
    case HIT_TOPLEFT: m_rect.top += dy; m_rect.left += dx; break;
    case HIT_TOPRIGHT: m_rect.top += dy; m_rect.right += dx; break;
    case HIT_BOTTOMRIGHT: m_rect.bottom += dy; m_rect.right += dx; break;
    case HIT_BOTTOMLEFT: m_rect.bottom += dy; m_rect.left += dx; break;
    case HIT_NONE: break;
    }
    Repaint(&r);
    if (dx != 0 || dy != 0)
        SetModified();
    DEF_CATCH("CTranspGraphClass::Resize")
}

// Setting the same colour still repaints and calls AddUndo, but does not mark the object modified.
void CTranspGraphClass::SetColor(COLORREF color)
{
    DEF_TRY
    if (color != m_color)
        SetModified();
    m_color = color;
    Repaint();
    AddUndo();
    DEF_CATCH("CTranspGraphClass::SetColor")
}

void CTranspGraphClass::SetLineWidth(int width)
{
    DEF_TRY
    if (width != m_lineWidth)
        SetModified();
    CRect r;
    // The old area is measured with the old width; after a change from thick to thin, the new area
    // alone would miss the outer part of the old line.
    GetRepaintRect(&r);
    m_lineWidth = width;
    Repaint(&r);
    AddUndo();
    DEF_CATCH("CTranspGraphClass::SetLineWidth")
}

// The width is sent through the point conversions as both coordinates, and the horizontal result
// is used.
int CTranspGraphClass::GetPixelLineWidth()
{
    CPoint p(m_lineWidth, m_lineWidth);
    UnitToPagePt(&p);
    PageToViewPt(&p);
    return p.x;
}

void CTranspGraphClass::FillGraphState(GraphUndoState& state) const
{
    state.rect = m_rect;
    state.color = m_color;
    state.lineWidth = m_lineWidth;
}

// Neither repaints nor marks the object modified. A class that derives its rectangle from other
// data must bring that data into line afterwards, as the freehand stroke does.
void CTranspGraphClass::ApplyGraphState(const GraphUndoState& state)
{
    m_rect = state.rect;
    m_color = state.color;
    m_lineWidth = state.lineWidth;
}

std::unique_ptr<UndoState> CTranspGraphClass::GetUndoState()
{
    DEF_TRY
    auto state = std::make_unique<GraphUndoState>();
    FillGraphState(*state);
    return state;
    DEF_CATCH("CTranspGraphClass::GetUndoState")
    return nullptr;
}

void CTranspGraphClass::SetUndoState(const UndoState* state)
{
    // A null state or one of another type fails the cast and changes nothing.
    if (const auto* s = dynamic_cast<const GraphUndoState*>(state))
        ApplyGraphState(*s);
}

// The 7 by 7 square is centred on the point, from x - 3 to x + 3. It inverts what is there, so
// drawing it twice at one place restores the pixels.
void CTranspGraphClass::DrawFocusSquare(CDC* dc, int x, int y)
{
    DEF_TRY
    if (dc)
        dc->PatBlt(x - 3, y - 3, 7, 7, DSTINVERT);
    DEF_CATCH("CTranspGraphClass::DrawFocusSquare")
}

void CTranspGraphClass::DrawFocusFrame(CDC* dc, CRect rect, bool middles)
{
    for (const CPoint& p : FramePoints(rect, middles))
        DrawFocusSquare(dc, p);
}

HITCODE CTranspGraphClass::MirrorHitCode(HITCODE code, bool h, bool v)
{
    switch (code) {
    case HIT_NONE: case HIT_BODY: return code;
    case HIT_LEFT: return h ? HIT_RIGHT : HIT_LEFT;
    case HIT_RIGHT: return h ? HIT_LEFT : HIT_RIGHT;
    case HIT_TOP: return v ? HIT_BOTTOM : HIT_TOP;
    case HIT_BOTTOM: return v ? HIT_TOP : HIT_BOTTOM;
    case HIT_TOPLEFT: case HIT_TOPRIGHT: case HIT_BOTTOMRIGHT: case HIT_BOTTOMLEFT: {
        // A corner is a left-or-right and a top-or-bottom, each flipped on its own.
        const bool left = (code == HIT_TOPLEFT || code == HIT_BOTTOMLEFT) != h;
        // For HIT_TOPLEFT flipped only horizontally, left becomes false and top stays true, which
        // gives HIT_TOPRIGHT.
        const bool top = (code == HIT_TOPLEFT || code == HIT_TOPRIGHT) != v;
        if (top)
            return left ? HIT_TOPLEFT : HIT_TOPRIGHT;
        return left ? HIT_BOTTOMLEFT : HIT_BOTTOMRIGHT;
    }
    }
    // Reached only by a value outside the ten codes.
    return HIT_NONE;
}

CRect CTranspGraphClass::ToDrawRect(CDC* dc, bool printing, const CPoint* resolution, const CRect& units)
{
    CRect r = units;
    if (printing) {
        UnitToDeviceRc(dc, &r, resolution);
    } else {
        UnitToPageRc(&r);
        PageToViewRc(&r);
    }
    return r;
}

CPoint CTranspGraphClass::ToDrawPoint(CDC* dc, bool printing, const CPoint* resolution, CPoint units)
{
    if (printing) {
        UnitToDevicePt(dc, &units, resolution);
    } else {
        UnitToPagePt(&units);
        PageToViewPt(&units);
    }
    return units;
}

int CTranspGraphClass::DrawPenWidth(CDC* dc, bool printing, const CPoint* resolution)
{
    if (!printing)
        return GetPixelLineWidth();
    CPoint w(m_lineWidth, m_lineWidth);
    UnitToDevicePt(dc, &w, resolution);
    return w.x;
}

void CTranspGraphClass::DrawOutline(CDC* dc, bool printing, const CPoint* resolution, bool ellipse)
{
    if (!dc)
        return;
    dc->SaveDC();
    CRect r = ToDrawRect(dc, printing, resolution, m_rect);
    // The rectangle may have crossed edges in the middle of a drag, and the frame points below are
    // taken from it as well.
    r.NormalizeRect();
    dc->SelectObject(CPen(PS_SOLID, DrawPenWidth(dc, printing, resolution), m_color));
    // Without a brush the printed form stays visible inside the outline.
    dc->SelectStockObject(HOLLOW_BRUSH);
    if (ellipse)
        dc->Ellipse(r);
    else
        dc->Rectangle(r);
    // Restored before the marks, so they are not drawn with the object's pen and brush.
    dc->RestoreDC(-1);
    if (!printing)
        DrawMarks(dc, FramePoints(r, true));
}

void CTranspGraphClass::DrawMarks(CDC* dc, const std::vector<CPoint>& points)
{
    if (!m_selected && !m_focused)
        return;
    if (m_view && m_view->HasFocus())
        m_view->HideCaret();
    for (const CPoint& p : points) {
        if (m_selected)
            DrawSelectSquare(dc, p);
        else
            DrawFocusSquare(dc, p);
    }
}

bool CTranspGraphClass::IsValidCoordinates(const CRect& r)
{
    return IsValidCoordinate(r.left) && IsValidCoordinate(r.top) && IsValidCoordinate(r.right)
        && IsValidCoordinate(r.bottom);
}

namespace {
constexpr std::int32_t kQuadRecordSize = 56;
constexpr std::size_t kQuadObDataSize = 48;
}

// The edges are written as given, without normalising. Offsets and order must match
// LoadQuadRecord.
void CTranspGraphClass::StoreQuadRecord(CArchive& ar, const CRect& quad)
{
    CMemBlock record = NewRecord(kQuadRecordSize, 1);
    PutInt32(record, 16, quad.left);
    PutInt32(record, 20, quad.top);
    PutInt32(record, 24, quad.right);
    PutInt32(record, 28, quad.bottom);
    PutInt32(record, 32, static_cast<std::int32_t>(m_color));
    PutInt32(record, 36, m_lineWidth);
    PutInt32(record, 40, m_page);
    StoreRecord(ar, record);
}

// The geometry is only returned; m_rect is not set, so the caller must store it. The coordinates
// are checked before the first field is assigned.
CRect CTranspGraphClass::LoadQuadRecord(CArchive& ar)
{
    const CMemBlock record = LoadRecord(ar, kQuadRecordSize);
    const CRect quad(GetInt32(record, 16), GetInt32(record, 20), GetInt32(record, 24), GetInt32(record, 28));
    if (!IsValidCoordinates(quad))
        throw CArchiveException(CArchiveException::badSchema);
    SetTextunitSize(RecordUnitSize(record));
    m_color = static_cast<COLORREF>(GetInt32(record, 32));
    m_lineWidth = GetInt32(record, 36);
    m_page = GetInt32(record, 40);
    return quad;
}

CMemBlock CTranspGraphClass::QuadObData(std::int32_t kind, const CRect& quad)
{
    DEF_TRY
    CMemBlock block = NewObData(kQuadObDataSize, kind, 1);
    PutInt32(block, 24, quad.left);
    PutInt32(block, 28, quad.top);
    PutInt32(block, 32, quad.right);
    PutInt32(block, 36, quad.bottom);
    // Width comes before colour here, the reverse of the record. The page is left out, as a pasted
    // object gets its page from the constructor.
    PutInt32(block, 40, m_lineWidth);
    PutInt32(block, 44, static_cast<std::int32_t>(m_color));
    return block;
    DEF_CATCH("CTranspGraphClass::QuadObData")
    return CMemBlock();
}

// Needs a non-null quad, which is written only on success. As with the record, m_rect is left to
// the caller.
bool CTranspGraphClass::ReadQuadObData(const CMemBlock& block, std::int32_t kind, CRect* quad)
{
    if (!CheckObData(block, kind, kQuadObDataSize))
        return false;
    const CRect q(GetInt32(block, 24), GetInt32(block, 28), GetInt32(block, 32), GetInt32(block, 36));
    if (!IsValidCoordinates(q))
        return false;
    SetTextunitSize(ObDataUnitSize(block));
    m_lineWidth = GetInt32(block, 40);
    m_color = static_cast<COLORREF>(GetInt32(block, 44));
    *quad = q;
    return true;
}
