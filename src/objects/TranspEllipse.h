// An ellipse drawn in its bounding rectangle.
#pragma once

#include "objects/TranspBoxShape.h"

// Adds only the block kind to CTranspBoxShape: each constructor hands OBDATA_ELLIPSE to the base,
// and nothing is overridden here, so any difference in behaviour hangs on that value.
class CTranspEllipse : public CTranspBoxShape {
public:
    CTranspEllipse(CViewHost* view, int page) : CTranspBoxShape(view, page, OBDATA_ELLIPSE) {}
    CTranspEllipse(CViewHost* view, const CRect* rect, COLORREF color, int lineWidth, int page)
        : CTranspBoxShape(view, rect, color, lineWidth, page, OBDATA_ELLIPSE)
    {
    }
    CTranspEllipse(CViewHost* view, const CMemBlock& block, int x, int y, int page)
        : CTranspBoxShape(view, block, x, y, page, OBDATA_ELLIPSE)
    {
    }
};
