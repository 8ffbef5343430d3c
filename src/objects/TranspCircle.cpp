/*
 * Keeps a circle as centre and radius and derives the base's rectangle from them, so the base can
 * draw it, hit-test it and work out its repaint area. A change to either value must be followed by
 * RefreshRC, as the drag, move, undo and load paths do. SetObData is the exception: it leaves the
 * rectangle to its caller, which still has to place the centre.
 */
#include "objects/TranspCircle.h"

#include "platform/Archive.h"
#include "foundation/ErrorLog.h"

#include <cstdlib>

namespace {
constexpr std::int32_t kRecordSize = 56;
constexpr std::size_t kObDataSize = 40;
}

CTranspCircle::CTranspCircle(CViewHost* view, int page) : CTranspGraphClass(view, page) {}

CTranspCircle::CTranspCircle(CViewHost* view, int centerX, int centerY, int radius, COLORREF color, int lineWidth,
                             int page)
    : CTranspGraphClass(view, page), m_center(centerX, centerY), m_radius(radius)
{
    m_color = color;
    m_lineWidth = lineWidth;
    RefreshRC();
}

CTranspCircle::CTranspCircle(CViewHost* view, const CMemBlock& block, int x, int y, int page)
    : CTranspGraphClass(view, page)
{
    DEF_TRY
    if (!SetObData(block)) {
        // A constructor cannot return failure, so the refusal is marked on the object, whose
        // radius stays 0.
        SetObDataRefused(true);
        return;
    }
    m_center = CPoint(x, y);
    RefreshRC();
    DEF_CATCH("CTranspCircle::CTranspCircle 3")
}

void CTranspCircle::RefreshRC()
{
    // Centre (100, 50) with radius 20 gives the rectangle (80, 30, 120, 70).
    m_rect = CRect(m_center.x - m_radius, m_center.y - m_radius, m_center.x + m_radius, m_center.y + m_radius);
}

void CTranspCircle::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CMemBlock record = NewRecord(kRecordSize, 1);
        PutInt32(record, 16, m_center.x);
        PutInt32(record, 20, m_center.y);
        PutInt32(record, 24, m_radius);
        PutInt32(record, 28, static_cast<std::int32_t>(m_color));
        PutInt32(record, 32, m_lineWidth);
        PutInt32(record, 36, m_page);
        StoreRecord(ar, record);
        return;
    }
    const CMemBlock record = LoadRecord(ar, kRecordSize);
    const CPoint center(GetInt32(record, 16), GetInt32(record, 20));
    const std::int32_t radius = GetInt32(record, 24);
    // The values are checked as locals first, so a bad one throws before the circle's own fields
    // are overwritten.
    if (!IsValidCoordinate(center.x) || !IsValidCoordinate(center.y) || !IsValidCoordinate(radius))
        throw CArchiveException(CArchiveException::badSchema);
    SetTextunitSize(RecordUnitSize(record));
    m_center = center;
    m_radius = radius;
    m_color = static_cast<COLORREF>(GetInt32(record, 28));
    m_lineWidth = GetInt32(record, 32);
    m_page = GetInt32(record, 36);
    RefreshRC();
}

void CTranspCircle::Draw(CDC* dc, bool printing, const CPoint* resolution)
{
    DEF_TRY
    DrawOutline(dc, printing, resolution, true);
    DEF_CATCH("CTranspCircle::Draw")
}

CMemBlock CTranspCircle::GetObData()
{
    DEF_TRY
    CMemBlock block = NewObData(kObDataSize, OBDATA_CIRCLE, 1);
    PutInt32(block, 24, m_radius);
    PutInt32(block, 28, m_lineWidth);
    PutInt32(block, 32, static_cast<std::int32_t>(m_color));
    return block;
    DEF_CATCH("CTranspCircle::GetObData")
    return CMemBlock();
}

bool CTranspCircle::SetObData(const CMemBlock& block)
{
    // The order matters: the radius is read only once CheckObData has accepted the block. Nothing
    // is assigned until both tests pass.
    if (!CheckObData(block, OBDATA_CIRCLE, kObDataSize) || !IsValidCoordinate(GetInt32(block, 24)))
        return false;
    SetTextunitSize(ObDataUnitSize(block));
    m_radius = GetInt32(block, 24);
    m_lineWidth = GetInt32(block, 28);
    m_color = static_cast<COLORREF>(GetInt32(block, 32));
    return true;
}

// Answers an empty rectangle at the centre, the same point that the pasting constructor puts at
// (x, y).
void CTranspCircle::GetPasteRefPoints(CRect* out)
{
    if (out)
        *out = CRect(m_center, m_center);
}

HITCODE CTranspCircle::GetCapture(CPoint* point)
{
    DEF_TRY
    const HITCODE code = CTranspGraphClass::GetCapture(point);
    // Relies on the order of HITCODE, where the four corners have the highest values, 6 to 9.
    return code >= HIT_TOPLEFT ? HIT_BODY : code;
    DEF_CATCH("CTranspCircle::GetCapture")
    return HIT_NONE;
}

// An edge drag changes the radius by the full delta while the centre stays, so the opposite edge
// moves too: radius 30 with the left handle dragged by -10 becomes 40.
void CTranspCircle::Resize(int dx, int dy)
{
    DEF_TRY
    CRect r;
    GetRepaintRect(&r);
    switch (m_hitCode) {
    case HIT_BODY: m_center.Offset(dx, dy); break;
    case HIT_LEFT: m_radius -= dx; break;
    case HIT_TOP: m_radius -= dy; break;
    case HIT_RIGHT: m_radius += dx; break;
    case HIT_BOTTOM: m_radius += dy; break;
    default: break;
    }
    // Dragged across the centre: the drag goes on with the opposite edge.
    if (m_radius < 0) {
        // With radius 10, dragging the left handle by 25 gives -15. The handle becomes HIT_RIGHT
        // and the radius 15, so a further 5 to the right makes it 20 instead of shrinking it.
        switch (m_hitCode) {
        case HIT_LEFT: m_hitCode = HIT_RIGHT; break;
        case HIT_TOP: m_hitCode = HIT_BOTTOM; break;
        case HIT_RIGHT: m_hitCode = HIT_LEFT; break;
        case HIT_BOTTOM: m_hitCode = HIT_TOP; break;
        default: break;
        }
    }
    m_radius = std::abs(m_radius);
    RefreshRC();
    Repaint(&r);
    if (dx != 0 || dy != 0)
        SetModified();
    DEF_CATCH("CTranspCircle::Resize")
}

// The base's version shifts only the rectangle, which the next RefreshRC would put back, so the
// centre has to move here.
void CTranspCircle::MoveBy(int dx, int dy)
{
    DEF_TRY
    CRect r;
    GetRepaintRect(&r);
    m_center.Offset(dx, dy);
    RefreshRC();
    Repaint(&r);
    if (dx != 0 || dy != 0)
        SetModified();
    DEF_CATCH("CTranspCircle::MoveBy")
}

std::unique_ptr<UndoState> CTranspCircle::GetUndoState()
{
    DEF_TRY
    auto state = std::make_unique<CircleUndoState>();
    state->color = m_color;
    state->lineWidth = m_lineWidth;
    state->center = m_center;
    state->radius = m_radius;
    return state;
    DEF_CATCH("CTranspCircle::GetUndoState")
    return nullptr;
}

void CTranspCircle::SetUndoState(const UndoState* state)
{
    const auto* s = dynamic_cast<const CircleUndoState*>(state);
    if (!s)
        return;
    m_color = s->color;
    m_lineWidth = s->lineWidth;
    m_center = s->center;
    m_radius = s->radius;
    // The state carries no rectangle, so it is rebuilt from the restored centre and radius.
    RefreshRC();
}
