/*
 * Keeps a line as two end points in text units and derives the base class's rectangle from them,
 * so code that changes an end must have RefreshRC run afterwards. The points keep their order in
 * records, blocks and undo states, because a sorted rectangle cannot tell which diagonal the line
 * follows. Resize moves one end or both according to m_hitCode, in the codes that GetCapture
 * returns.
 */
#include "objects/TranspLine.h"

#include "platform/Archive.h"
#include "platform/DeviceContext.h"
#include "foundation/ErrorLog.h"

#include <cstdlib>

CTranspLine::CTranspLine(CViewHost* view, int page) : CTranspGraphClass(view, page) {}

CTranspLine::CTranspLine(CViewHost* view, int x1, int y1, int x2, int y2, COLORREF color, int lineWidth, int page)
    : CTranspGraphClass(view, page), m_p1(x1, y1), m_p2(x2, y2)
{
    m_color = color;
    m_lineWidth = lineWidth;
    RefreshRC();
}

CTranspLine::CTranspLine(CViewHost* view, const CMemBlock& block, int x, int y, int page)
    : CTranspGraphClass(view, page)
{
    DEF_TRY
    if (!SetObData(block)) {
        // A constructor has no result to return, so a refused block is reported through this flag.
        SetObDataRefused(true);
        return;
    }
    RefreshRC();
    if (!FitsAt(m_rect, x, y)) {
        SetObDataRefused(true);
        return;
    }
    // Ends (500, 900) and (200, 400) span a top-left of (200, 400); pasted at (1000, 1000) both
    // move by (800, 600), to (1300, 1500) and (1000, 1000).
    const CSize delta = CPoint(x, y) - m_rect.TopLeft();
    m_p1 += delta;
    m_p2 += delta;
    RefreshRC();
    DEF_CATCH("CTranspLine::CTranspLine 3")
}

void CTranspLine::RefreshRC()
{
    m_rect = CRect(m_p1, m_p2);
    m_rect.NormalizeRect();
}

void CTranspLine::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The rectangle must stay unnormalised: ends (0, 100) and (100, 0) sorted into 0, 0, 100,
        // 100 would load as the other diagonal.
        StoreQuadRecord(ar, CRect(m_p1, m_p2));
        return;
    }
    const CRect quad = LoadQuadRecord(ar);
    m_p1 = quad.TopLeft();
    m_p2 = quad.BottomRight();
    RefreshRC();
}

void CTranspLine::Draw(CDC* dc, bool printing, const CPoint* resolution)
{
    DEF_TRY
    if (!dc)
        return;
    const CPoint p1 = ToDrawPoint(dc, printing, resolution, m_p1);
    const CPoint p2 = ToDrawPoint(dc, printing, resolution, m_p2);
    dc->SaveDC();
    dc->SelectObject(CPen(PS_SOLID, DrawPenWidth(dc, printing, resolution), m_color));
    dc->MoveTo(p1);
    dc->LineTo(p2);
    dc->RestoreDC(-1);
    if (printing)
        return;
    // A short or nearly straight line has no room for a frame: marks on its ends and middle.
    if (std::abs(p1.x - p2.x) > 7 && std::abs(p1.y - p2.y) > 7)
        DrawMarks(dc, FramePoints(CRect(p1, p2), true));
    else
        DrawMarks(dc, {p1, p2, CPoint((p1.x + p2.x) / 2, (p1.y + p2.y) / 2)});
    DEF_CATCH("CTranspLine::Draw")
}

CMemBlock CTranspLine::GetObData() { return QuadObData(OBDATA_LINE, CRect(m_p1, m_p2)); }

// The rectangle is not updated here, so the caller runs RefreshRC after a true result.
bool CTranspLine::SetObData(const CMemBlock& block)
{
    CRect quad;
    if (!ReadQuadObData(block, OBDATA_LINE, &quad))
        return false;
    m_p1 = quad.TopLeft();
    m_p2 = quad.BottomRight();
    return true;
}

HITCODE CTranspLine::GetCapture(CPoint* point)
{
    DEF_TRY
    if (!point)
        return HIT_NONE;
    CRect b;
    GetBoundsRect(&b);
    b.NormalizeRect();
    const int half = HANDLE_SIZE / 2;
    // The pairs hold copies, so the conversions to client pixels leave the members alone. The
    // codes stand for the first and second point wherever they lie, and the first wins where the
    // squares overlap.
    for (auto [end, code] : {std::pair{m_p1, HIT_TOPLEFT}, std::pair{m_p2, HIT_BOTTOMRIGHT}}) {
        UnitToPagePt(&end);
        PageToClientPt(&end);
        if (CRect(end.x - half, end.y - half, end.x + half, end.y + half).PtInRect(*point))
            return code;
    }
    return b.PtInRect(*point) ? HIT_BODY : HIT_NONE;
    DEF_CATCH("CTranspLine::GetCapture")
    return HIT_NONE;
}

void CTranspLine::GetRepaintRect(CRect* out)
{
    GrownRepaintRect(out, 1);
}

void CTranspLine::Resize(int dx, int dy)
{
    DEF_TRY
    CRect r;
    GetRepaintRect(&r);
    if (m_hitCode == HIT_BODY || m_hitCode == HIT_TOPLEFT)
        m_p1.Offset(dx, dy);
    if (m_hitCode == HIT_BODY || m_hitCode == HIT_BOTTOMRIGHT)
        m_p2.Offset(dx, dy);
    // An end may be dragged past the other; the points stay crossed and the rectangle's sides are
    // sorted here.
    RefreshRC();
    Repaint(&r);
    if (dx != 0 || dy != 0)
        SetModified();
    DEF_CATCH("CTranspLine::Resize")
}

void CTranspLine::MoveBy(int dx, int dy)
{
    DEF_TRY
    CRect r;
    GetRepaintRect(&r);
    m_p1.Offset(dx, dy);
    m_p2.Offset(dx, dy);
    RefreshRC();
    Repaint(&r);
    if (dx != 0 || dy != 0)
        SetModified();
    DEF_CATCH("CTranspLine::MoveBy")
}

std::unique_ptr<UndoState> CTranspLine::GetUndoState()
{
    DEF_TRY
    auto state = std::make_unique<LineUndoState>();
    state->color = m_color;
    state->lineWidth = m_lineWidth;
    state->p1 = m_p1;
    state->p2 = m_p2;
    return state;
    DEF_CATCH("CTranspLine::GetUndoState")
    return nullptr;
}

void CTranspLine::SetUndoState(const UndoState* state)
{
    // Casting null gives null, so a missing state and one of another kind are both ignored.
    const auto* s = dynamic_cast<const LineUndoState*>(state);
    if (!s)
        return;
    m_color = s->color;
    m_lineWidth = s->lineWidth;
    m_p1 = s->p1;
    m_p2 = s->p2;
    RefreshRC();
}
