// A circle kept as centre and radius; its rectangle is the square around it.
#pragma once

#include "objects/TranspGraphClass.h"

struct CircleUndoState : UndoState {
    COLORREF color = 0;
    int lineWidth = 0;
    CPoint center;
    int radius = 0;
};

class CTranspCircle : public CTranspGraphClass {
public:
    CTranspCircle(CViewHost* view, int page);
    CTranspCircle(CViewHost* view, int centerX, int centerY, int radius, COLORREF color, int lineWidth, int page);
    // Pasted with the centre at (x, y): the block carries no centre.
    CTranspCircle(CViewHost* view, const CMemBlock& block, int x, int y, int page);

    void Serialize(CArchive& ar) override;
    void Draw(CDC* dc, bool printing, const CPoint* resolution) override;
    CMemBlock GetObData() override;
    bool SetObData(const CMemBlock& block);

    void GetPasteRefPoints(CRect* out) override;
    // Corners count as the body: a circle is sized only by its edges.
    HITCODE GetCapture(CPoint* point) override;
    void Resize(int dx, int dy) override;
    using CTranspGraphClass::MoveBy;
    void MoveBy(int dx, int dy) override;
    std::unique_ptr<UndoState> GetUndoState() override;
    void SetUndoState(const UndoState* state) override;

    CPoint GetCenter() const { return m_center; }
    int GetRadius() const { return m_radius; }

private:
    void RefreshRC();

    CPoint m_center;
    int m_radius = 0;
};
