/*
 * Implements the rectangle and the ellipse with one body of code: m_kind picks the figure drawn,
 * and is both the kind written into a data block and the one demanded when a block is read.
 * Pasting loads the block into m_rect first and only then checks and shifts it, since both steps
 * work from the loaded rectangle.
 */
#include "objects/TranspBoxShape.h"

#include "platform/Archive.h"
#include "foundation/ErrorLog.h"

CTranspBoxShape::CTranspBoxShape(CViewHost* view, int page, OBDATA_KIND kind)
    : CTranspGraphClass(view, page), m_kind(kind)
{
}

CTranspBoxShape::CTranspBoxShape(CViewHost* view, const CRect* rect, COLORREF color, int lineWidth, int page,
                                 OBDATA_KIND kind)
    : CTranspGraphClass(view, page), m_kind(kind)
{
    if (rect)
        m_rect = *rect;
    m_color = color;
    m_lineWidth = lineWidth;
}

CTranspBoxShape::CTranspBoxShape(CViewHost* view, const CMemBlock& block, int x, int y, int page, OBDATA_KIND kind)
    : CTranspGraphClass(view, page), m_kind(kind)
{
    DEF_TRY
    if (!SetObData(block) || !FitsAt(m_rect, x, y)) {
        SetObDataRefused(true);
        return;
    }
    // Moves without resizing: a block whose corner is (100, 50), pasted at (300, 80), shifts by
    // (200, 30).
    m_rect.OffsetRect(x - m_rect.left, y - m_rect.top);
    DEF_CATCH(m_kind == OBDATA_ELLIPSE ? "CTranspEllipse::CTranspEllipse 3" : "CTranspRectangle::CTranspRectangle 3")
}

void CTranspBoxShape::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        StoreQuadRecord(ar, m_rect);
    else
        m_rect = LoadQuadRecord(ar);
}

void CTranspBoxShape::Draw(CDC* dc, bool printing, const CPoint* resolution)
{
    DEF_TRY
    DrawOutline(dc, printing, resolution, m_kind == OBDATA_ELLIPSE);
    DEF_CATCH(m_kind == OBDATA_ELLIPSE ? "CTranspEllipse::Draw" : "CTranspRectangle::Draw")
}

CMemBlock CTranspBoxShape::GetObData() { return QuadObData(m_kind, m_rect); }

bool CTranspBoxShape::SetObData(const CMemBlock& block) { return ReadQuadObData(block, m_kind, &m_rect); }
