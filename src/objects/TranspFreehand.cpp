/*
 * Keeps a stroke as a list of points and derives the rectangle from it, so a change to the points
 * must be followed by RefreshRC; SetObData leaves that to its caller. Loading and pasting fill a
 * local list and check it whole before it replaces the stroke's own. Moving and undo both shift
 * the points by a delta, undo taking it from the distance between the present rectangle and the
 * stored one.
 */
#include "objects/TranspFreehand.h"

#include "platform/Archive.h"
#include "platform/DeviceContext.h"
#include "foundation/ErrorLog.h"

#include <algorithm>

namespace {
constexpr std::int32_t kRecordSize = 48;
// This is a size, not the offset of the first point: the points start at byte 36 of the block.
constexpr std::size_t kObDataFixed = 48;   // the block without its points
constexpr std::size_t kPointBytes = 8;

// An empty list passes, so a stroke without points can be loaded and pasted.
bool validPoints(const std::vector<CPoint>& points)
{
    return std::all_of(points.begin(), points.end(), [](const CPoint& p) {
        return CTranspBaseClass::IsValidCoordinate(p.x) && CTranspBaseClass::IsValidCoordinate(p.y);
    });
}
}

CTranspFreehand::CTranspFreehand(CViewHost* view, int page) : CTranspGraphClass(view, page) {}

CTranspFreehand::CTranspFreehand(CViewHost* view, const CPoint* points, int count, COLORREF color, int lineWidth,
                                 int page)
    : CTranspGraphClass(view, page)
{
    DEF_TRY
    m_color = color;
    m_lineWidth = lineWidth;
    if (points && count > 0)
        m_points.assign(points, points + count);
    RefreshRC();
    DEF_CATCH("CTranspFreehand::CTranspFreehand 2")
}

CTranspFreehand::CTranspFreehand(CViewHost* view, const CMemBlock& block, int x, int y, int page)
    : CTranspGraphClass(view, page)
{
    DEF_TRY
    if (!SetObData(block)) {
        SetObDataRefused(true);
        return;
    }
    RefreshRC();
    // The rectangle reaches one past the outermost points; only the points are stored.
    if (!FitsAt(CRect(m_rect.left, m_rect.top, m_rect.right - 1, m_rect.bottom - 1), x, y)) {
        SetObDataRefused(true);
        return;
    }
    OffsetPoints(x - m_rect.left, y - m_rect.top);
    RefreshRC();
    DEF_CATCH("CTranspFreehand::CTranspFreehand 3")
}

void CTranspFreehand::RefreshRC()
{
    // Without points minmax_element returns end iterators, which must not be dereferenced below.
    if (m_points.empty()) {
        m_rect.SetRectEmpty();
        return;
    }
    const auto [minX, maxX] = std::minmax_element(m_points.begin(), m_points.end(),
        [](const CPoint& a, const CPoint& b) { return a.x < b.x; });
    const auto [minY, maxY] = std::minmax_element(m_points.begin(), m_points.end(),
        [](const CPoint& a, const CPoint& b) { return a.y < b.y; });
    // The extra one keeps the rectangle from being empty for a single point or a straight
    // horizontal or vertical stroke: the point (5, 5) gives (5, 5, 6, 6).
    m_rect = CRect(minX->x, minY->y, maxX->x + 1, maxY->y + 1);
}

void CTranspFreehand::OffsetPoints(int dx, int dy)
{
    for (CPoint& p : m_points)
        p.Offset(dx, dy);
}

void CTranspFreehand::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const auto count = static_cast<std::int32_t>(m_points.size());
        CMemBlock record = NewRecord(kRecordSize, 1);
        PutInt32(record, 16, static_cast<std::int32_t>(m_color));
        PutInt32(record, 20, m_lineWidth);
        PutInt32(record, 24, count);
        PutInt32(record, 28, m_page);
        // The points follow the record in the archive as pairs of int32, and StoreRecord is told
        // their length in bytes.
        StoreRecord(ar, record, static_cast<std::int64_t>(kPointBytes) * count);
        for (const CPoint& p : m_points)
            ar << std::int32_t(p.x) << std::int32_t(p.y);
        return;
    }
    const CMemBlock record = LoadRecord(ar, kRecordSize);
    const std::int32_t count = GetInt32(record, 24);
    // Checked before the list is allocated, so a damaged count cannot ask for more points than the
    // archive can hold. With 20 bytes left, at most 2 points pass. Dividing the remainder avoids a
    // product that could overflow.
    if (count < 0 || count > ar.BytesRemaining() / static_cast<qint64>(kPointBytes))
        throw CArchiveException(CArchiveException::badSchema);
    std::vector<CPoint> points(static_cast<std::size_t>(count));
    for (CPoint& p : points) {
        std::int32_t x = 0, y = 0;
        ar >> x >> y;
        p = CPoint(x, y);
    }
    if (!validPoints(points))
        throw CArchiveException(CArchiveException::badSchema);
    // The object is changed only from here on, after the points have been read and checked.
    SetTextunitSize(RecordUnitSize(record));
    m_color = static_cast<COLORREF>(GetInt32(record, 16));
    m_lineWidth = GetInt32(record, 20);
    m_page = GetInt32(record, 28);
    m_points = std::move(points);
    RefreshRC();
}

void CTranspFreehand::Draw(CDC* dc, bool printing, const CPoint* resolution)
{
    DEF_TRY
    if (!dc || m_points.empty())
        return;
    dc->SaveDC();
    dc->SelectObject(CPen(PS_SOLID, DrawPenWidth(dc, printing, resolution), m_color));
    dc->MoveTo(ToDrawPoint(dc, printing, resolution, m_points.front()));
    for (std::size_t i = 1; i < m_points.size(); ++i)
        dc->LineTo(ToDrawPoint(dc, printing, resolution, m_points[i]));
    // Drops the stroke's pen before the marks are drawn.
    dc->RestoreDC(-1);
    if (printing)
        return;
    CRect r = ToDrawRect(dc, printing, resolution, m_rect);
    r.NormalizeRect();
    DrawMarks(dc, FramePoints(r, true));
    DEF_CATCH("CTranspFreehand::Draw")
}

CMemBlock CTranspFreehand::GetObData()
{
    DEF_TRY
    const std::size_t count = m_points.size();
    CMemBlock block = NewObData(kObDataFixed + kPointBytes * count, OBDATA_FREEHAND, 1);
    PutInt32(block, 24, m_lineWidth);
    PutInt32(block, 28, static_cast<std::int32_t>(m_color));
    PutInt32(block, 32, static_cast<std::int32_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        // Each point takes 8 bytes, so the second one has its x at byte 44 and its y at 48.
        PutInt32(block, 36 + kPointBytes * i, m_points[i].x);
        PutInt32(block, 40 + kPointBytes * i, m_points[i].y);
    }
    return block;
    DEF_CATCH("CTranspFreehand::GetObData")
    return CMemBlock();
}

bool CTranspFreehand::SetObData(const CMemBlock& block)
{
    if (!CheckObData(block, OBDATA_FREEHAND, kObDataFixed))
        return false;
    // The count must describe exactly the points the block holds.
    const std::int32_t count = GetInt32(block, 32);
    // A block of 64 bytes must say 2 points, since (64 - 48) / 8 = 2; one of 68 bytes leaves a
    // remainder of 4 and is refused. The sizes are unsigned, so the subtraction needs a block of
    // at least kObDataFixed bytes.
    if (count < 0 || static_cast<std::uint64_t>(count) != (block.Size() - kObDataFixed) / kPointBytes
        || (block.Size() - kObDataFixed) % kPointBytes != 0)
        return false;
    std::vector<CPoint> points(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = CPoint(GetInt32(block, 36 + kPointBytes * i), GetInt32(block, 40 + kPointBytes * i));
    if (!validPoints(points))
        return false;
    SetTextunitSize(ObDataUnitSize(block));
    m_lineWidth = GetInt32(block, 24);
    m_color = static_cast<COLORREF>(GetInt32(block, 28));
    m_points = std::move(points);
    return true;
}

// The point is not looked at: any press holds the body, which is what makes every drag a move.
HITCODE CTranspFreehand::GetCapture(CPoint*) { return HIT_BODY; }

void CTranspFreehand::GetRepaintRect(CRect* out)
{
    GrownRepaintRect(out, 1);
}

// The base's version would change the rectangle and leave the points behind, so a body drag goes
// to MoveBy and other codes do nothing.
void CTranspFreehand::Resize(int dx, int dy)
{
    if (m_hitCode == HIT_BODY)
        MoveBy(dx, dy);
}

void CTranspFreehand::MoveBy(int dx, int dy)
{
    DEF_TRY
    CRect r;
    GetRepaintRect(&r);
    OffsetPoints(dx, dy);
    RefreshRC();
    Repaint(&r);
    if (dx != 0 || dy != 0)
        SetModified();
    DEF_CATCH("CTranspFreehand::MoveBy")
}

// The state holds the rectangle, not the points: undo moves the stroke back as it is.
void CTranspFreehand::SetUndoState(const UndoState* state)
{
    const auto* s = dynamic_cast<const GraphUndoState*>(state);
    if (!s)
        return;
    // Must be read before ApplyGraphState overwrites the rectangle. If the left edge was at 50 and
    // the state says 20, the points shift by -30.
    const CPoint before = m_rect.TopLeft();
    ApplyGraphState(*s);
    OffsetPoints(m_rect.left - before.x, m_rect.top - before.y);
    RefreshRC();
}
