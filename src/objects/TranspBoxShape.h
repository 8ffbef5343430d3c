// What the rectangle and the ellipse share: an outline in the object's rectangle, stored and
// copied as that rectangle with colour and width. The two classes differ only in the figure
// and in their kind, and stay unrelated types for the code that tells objects apart.
#pragma once

#include "objects/TranspGraphClass.h"

class CTranspBoxShape : public CTranspGraphClass {
public:
    void Serialize(CArchive& ar) override;
    void Draw(CDC* dc, bool printing, const CPoint* resolution) override;
    CMemBlock GetObData() override;
    // False, and nothing taken, for a damaged block or one of another kind.
    bool SetObData(const CMemBlock& block);

protected:
    CTranspBoxShape(CViewHost* view, int page, OBDATA_KIND kind);
    CTranspBoxShape(CViewHost* view, const CRect* rect, COLORREF color, int lineWidth, int page, OBDATA_KIND kind);
    // Pasted with the top-left at (x, y).
    CTranspBoxShape(CViewHost* view, const CMemBlock& block, int x, int y, int page, OBDATA_KIND kind);

private:
    OBDATA_KIND m_kind;
};
