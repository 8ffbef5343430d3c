// A straight line between two end points; its rectangle is the one they span.
#pragma once

#include "objects/TranspGraphClass.h"

struct LineUndoState : UndoState {
    COLORREF color = 0;
    int lineWidth = 0;
    CPoint p1;
    CPoint p2;
};

class CTranspLine : public CTranspGraphClass {
public:
    CTranspLine(CViewHost* view, int page);
    CTranspLine(CViewHost* view, int x1, int y1, int x2, int y2, COLORREF color, int lineWidth, int page);
    // Pasted with the top-left of the spanned rectangle at (x, y).
    CTranspLine(CViewHost* view, const CMemBlock& block, int x, int y, int page);

    void Serialize(CArchive& ar) override;
    void Draw(CDC* dc, bool printing, const CPoint* resolution) override;
    CMemBlock GetObData() override;
    bool SetObData(const CMemBlock& block);

    // A small square on each end point holds that end, the rest of the bounds the line.
    HITCODE GetCapture(CPoint* point) override;
    void GetRepaintRect(CRect* out) override;
    void Resize(int dx, int dy) override;
    using CTranspGraphClass::MoveBy;
    void MoveBy(int dx, int dy) override;
    std::unique_ptr<UndoState> GetUndoState() override;
    void SetUndoState(const UndoState* state) override;

    CPoint GetPoint1() const { return m_p1; }
    CPoint GetPoint2() const { return m_p2; }

private:
    void RefreshRC();

    CPoint m_p1;
    CPoint m_p2;
};
