// A freehand stroke or polygon: an open polyline through its points. It is moved, never
// resized, and its undo restores its place, not its shape.
#pragma once

#include "objects/TranspGraphClass.h"

#include <vector>

class CTranspFreehand : public CTranspGraphClass {
public:
    CTranspFreehand(CViewHost* view, int page);
    // The points are copied.
    CTranspFreehand(CViewHost* view, const CPoint* points, int count, COLORREF color, int lineWidth, int page);
    // Pasted with the top-left of its rectangle at (x, y).
    CTranspFreehand(CViewHost* view, const CMemBlock& block, int x, int y, int page);

    void Serialize(CArchive& ar) override;
    void Draw(CDC* dc, bool printing, const CPoint* resolution) override;
    CMemBlock GetObData() override;
    bool SetObData(const CMemBlock& block);

    HITCODE GetCapture(CPoint* point) override;
    void GetRepaintRect(CRect* out) override;
    void Resize(int dx, int dy) override;
    using CTranspGraphClass::MoveBy;
    void MoveBy(int dx, int dy) override;
    void SetUndoState(const UndoState* state) override;

    const std::vector<CPoint>& GetPoints() const { return m_points; }

private:
    void RefreshRC();
    void OffsetPoints(int dx, int dy);

    // Empty only for a stroke made or loaded without points, which draws nothing.
    std::vector<CPoint> m_points;
};
