#pragma once

#include "objects/TranspBoxShape.h"

class CTranspRectangle : public CTranspBoxShape {
public:
    // For loading.
    CTranspRectangle(CViewHost* view, int page) : CTranspBoxShape(view, page, OBDATA_RECTANGLE) {}
    // Drawn by the rectangle tool.
    CTranspRectangle(CViewHost* view, const CRect* rect, COLORREF color, int lineWidth, int page)
        : CTranspBoxShape(view, rect, color, lineWidth, page, OBDATA_RECTANGLE)
    {
    }
    // Pasted with the top-left at (x, y).
    CTranspRectangle(CViewHost* view, const CMemBlock& block, int x, int y, int page)
        : CTranspBoxShape(view, block, x, y, page, OBDATA_RECTANGLE)
    {
    }
};
