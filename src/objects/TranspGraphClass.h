// The base of the drawn objects: line colour and width, a rectangle in text units, and the
// handles by which the mouse moves and sizes them.
#pragma once

#include "objects/TranspBaseClass.h"

// The handle a point hits; the crop tool numbers its handles the same way.
enum HITCODE : int {
    HIT_NONE = 0,
    HIT_BODY = 1,
    HIT_LEFT = 2,
    HIT_TOP = 3,
    HIT_RIGHT = 4,
    HIT_BOTTOM = 5,
    HIT_TOPLEFT = 6,
    HIT_TOPRIGHT = 7,
    HIT_BOTTOMRIGHT = 8,
    HIT_BOTTOMLEFT = 9,
};

// The undo state of the rectangle, the ellipse, the freehand stroke and the picture.
struct GraphUndoState : UndoState {
    CRect rect;
    COLORREF color = 0;
    int lineWidth = 0;
};

class CTranspGraphClass : public CTranspBaseClass {
public:
    // Handles are squares of this side in client pixels, the size of the selection marks.
    static constexpr int HANDLE_SIZE = 7;

    CTranspGraphClass(CViewHost* view, int page);

    // Applies a delta in text units to the handle the present drag holds.
    virtual void Resize(int dx, int dy);
    // The handle under a point in client pixels.
    virtual HITCODE GetCapture(CPoint* point);

    void GetAlignRect(CRect* out) override;
    void GetBoundsRect(CRect* out) override;
    void GetRepaintRect(CRect* out) override;
    bool OnLButtonDown(unsigned flags, CPoint point) override;
    bool OnMouseMove(unsigned flags, CPoint point) override;
    void OnLButtonUp(unsigned flags, CPoint point) override;
    using CTranspBaseClass::MoveBy;
    void MoveBy(int dx, int dy) override;
    void SetUndoState(const UndoState* state) override;
    std::unique_ptr<UndoState> GetUndoState() override;

    void SetColor(COLORREF color);
    void SetLineWidth(int width);
    void GetColor(COLORREF* color) const { if (color) *color = m_color; }
    void GetLineWidth(int* width) const { if (width) *width = m_lineWidth; }
    CRect GetRect() const { return m_rect; }
    HITCODE GetHitCode() const { return m_hitCode; }
    // The line width in view pixels.
    int GetPixelLineWidth();

    static void DrawFocusSquare(CDC* dc, int x, int y);
    static void DrawFocusSquare(CDC* dc, CPoint p) { DrawFocusSquare(dc, p.x, p.y); }
    static void DrawFocusFrame(CDC* dc, CRect rect, bool middles);

    // The handle that a box's handle becomes when the box is dragged across its opposite
    // edge horizontally, vertically or both.
    static HITCODE MirrorHitCode(HITCODE code, bool flippedHorizontally, bool flippedVertically);

protected:
    // The answer of the ten-code handle layout, before a class merges some handles.
    HITCODE GetBoxCapture(const CPoint& point);
    // A rectangle in text units where it is drawn: device pixels when printing, else view pixels.
    CRect ToDrawRect(CDC* dc, bool printing, const CPoint* resolution, const CRect& units);
    CPoint ToDrawPoint(CDC* dc, bool printing, const CPoint* resolution, CPoint units);
    int DrawPenWidth(CDC* dc, bool printing, const CPoint* resolution);
    // Draws the outline of the object's rectangle, or the ellipse in it, with the object's
    // pen and no fill, and then the marks when on the screen.
    void DrawOutline(CDC* dc, bool printing, const CPoint* resolution, bool ellipse);
    // The repaint area grown by `more` pixels on every side, for figures whose round pen
    // ends reach past their rectangle.
    void GrownRepaintRect(CRect* out, int more);
    // Selection marks at the points when selected, else focus marks when focused; the
    // view's caret is hidden first so the marks do not smear it.
    void DrawMarks(CDC* dc, const std::vector<CPoint>& points);
    // The layout the rectangle, the ellipse and the line share: four int32 of geometry, then
    // colour, width and page in the record (N = 56), width and colour in the block (48 bytes).
    // Loading takes the unit size, colour, width and page and answers the geometry; a
    // damaged record throws, a damaged block answers false; either leaves the object as it was.
    void StoreQuadRecord(CArchive& ar, const CRect& quad);
    CRect LoadQuadRecord(CArchive& ar);
    CMemBlock QuadObData(std::int32_t kind, const CRect& quad);
    bool ReadQuadObData(const CMemBlock& block, std::int32_t kind, CRect* quad);
    static bool IsValidCoordinates(const CRect& r);

    void ApplyGraphState(const GraphUndoState& state);
    void FillGraphState(GraphUndoState& state) const;

    COLORREF m_color = 0;
    int m_lineWidth = 0;
    CRect m_rect;
    HITCODE m_hitCode = HIT_NONE;
};
