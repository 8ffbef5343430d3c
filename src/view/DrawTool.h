// The drawing tools: the feedback of the view's mouse gestures (rubber bands, the freehand
// trace, the polygon, the crop frame, reference markers, the cross-hair and the brush outline)
// and the points the view turns into objects or page operations when a gesture ends.
//
// Nothing here draws on the window outside a paint. A tool holds its figure as state and
// tells its host which client pixels the figure covered before and after each change; the
// view's paint draws every tool's figures last, inverting the pixels beneath them, so that a
// figure shown and taken away leaves the page as it was. Points that must survive a scroll in
// the middle of a gesture are kept in view pixels (client + scroll position).
#pragma once

#include "platform/DeviceContext.h"
#include "platform/Geometry.h"
#include "platform/WinTypes.h"

#include <QRegion>

#include <vector>

class CViewGeometry;

// One figure of a tool, in client pixels. Inverted figures are drawn with R2_NOT and no fill;
// the polygon's finished segments are drawn in their own pen.
struct OverlayFigure {
    enum Kind { Rect, Ellipse, Line };
    Kind kind = Rect;
    // Rect and Ellipse: the figure's rectangle; Line: from its top-left to its bottom-right.
    CRect rect;
    int penWidth = 1;
    bool invert = true;
    COLORREF color = 0;
};
using OverlayFigures = std::vector<OverlayFigure>;

// Draws figures onto a device context whose logical pixels are client pixels.
void DrawOverlayFigures(CDC& dc, const OverlayFigures& figures);
// The client pixels a figure may touch: its outline only, never the inside of a band.
QRegion OverlayRegion(const OverlayFigures& figures);

// What a tool needs of its view.
class CToolHost {
public:
    virtual ~CToolHost() = default;
    virtual const CViewGeometry& Geometry() const = 0;
    // The figures' pixels changed there (client pixels).
    virtual void InvalidateOverlay(const QRegion& client) = 0;
    // The view keeps the mouse until the gesture ends.
    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;
};

// The part every tool shares: its host and the repaint of what a change touched.
class COverlayTool {
public:
    virtual ~COverlayTool() = default;
    // The figures as they are now, appended in client pixels.
    virtual void AppendFigures(OverlayFigures& out) const = 0;
    CToolHost* Host() const { return m_host; }

protected:
    void SetHost(CToolHost* host) { m_host = host; }
    CPoint ToView(CPoint client) const;
    CPoint ToClient(CPoint view) const;
    std::vector<CPoint> ToClient(const std::vector<CPoint>& view) const;
    // Runs a change of the figures and repaints where they were and where they are now.
    template <typename Change> void Update(Change&& change)
    {
        const QRegion before = Region();
        change();
        Invalidate(before + Region());
    }
    QRegion Region() const;
    void Invalidate(const QRegion& region) const;

private:
    CToolHost* m_host = nullptr;
};

// A rubber band from the point of the button press to the mouse.
class CDrawTool : public COverlayTool {
public:
    ~CDrawTool() override = default;

    void MouseDown(CToolHost* view, CPoint* p);
    void MouseMove(CPoint* p);
    // The gesture's start and end points in client pixels, not normalised.
    void MouseUp(CRect* out);
    void SetPenWidth(int width);
    bool IsDrawing() const { return m_bDrawing; }
    // Client pixels at the present scroll position.
    CPoint GetStartPoint() const { return ToClient(m_start); }
    CPoint GetCurrentPoint() const { return ToClient(m_current); }
    void AppendFigures(OverlayFigures& out) const override;

protected:
    virtual void DrawBegin(CPoint* p);
    virtual void DrawTo(CPoint* p);
    virtual void DrawEnd();
    // True when DrawTo repaints what it changed, so that a move need not repaint the figure.
    virtual bool DrawToRepaintsItself() const { return false; }
    // The band between two client points.
    virtual void AppendBand(OverlayFigures& out, CPoint start, CPoint current) const = 0;

    int m_nPenWidth = 1;
    // View pixels.
    CPoint m_start;
    CPoint m_current;
    bool m_bDrawing = false;
};

class CDrawRect : public CDrawTool {
protected:
    void AppendBand(OverlayFigures& out, CPoint start, CPoint current) const override;
};

class CDrawEllipse : public CDrawTool {
protected:
    void AppendBand(OverlayFigures& out, CPoint start, CPoint current) const override;
};

class CDrawCircle : public CDrawTool {
public:
    static int CalcRadius(CPoint a, CPoint b);
    static CRect CalcRect(CPoint centre, CPoint p);
    CPoint GetCenter() const { return GetStartPoint(); }
    int GetRadius() const { return CalcRadius(m_start, m_current); }

protected:
    void AppendBand(OverlayFigures& out, CPoint start, CPoint current) const override;
};

class CDrawLine : public CDrawTool {
protected:
    void AppendBand(OverlayFigures& out, CPoint start, CPoint current) const override;
};

// A stroke through every point the mouse passed.
class CDrawFreehand : public CDrawTool {
public:
    void AddPoint(CPoint* p);
    void RemovePoints();
    // Fewer than two points make no stroke.
    bool IsEmpty() const { return m_points.size() < 2; }
    // Client pixels at the present scroll position.
    std::vector<CPoint> GetPoints() const;
    void AppendFigures(OverlayFigures& out) const override;

protected:
    void DrawBegin(CPoint* p) override;
    void DrawTo(CPoint* p) override;
    void DrawEnd() override;
    bool DrawToRepaintsItself() const override { return true; }
    void AppendBand(OverlayFigures&, CPoint, CPoint) const override {}

private:
    // View pixels.
    std::vector<CPoint> m_points;
};

// A reference-point marker: a cross in a circle on a page point.
class CRefPointTool : public COverlayTool {
public:
    CRefPointTool(CToolHost* view, CPoint page);
    static void GetBoundRect(CRect* out, const CPoint* p);
    // Inverted cross and circle at a client point, with the DC's pen.
    static void Draw(CDC* dc, const CPoint* p);
    void StartMove(CPoint* mouse);
    void MoveTo(CPoint* mouse);
    void StopMove();
    bool IsMoving() const { return m_bMoving; }
    CPoint GetPagePoint() const { return m_page; }
    // Only while it is dragged: the marker otherwise belongs to the page's paint.
    void AppendFigures(OverlayFigures& out) const override;

private:
    // View pixels of the marker being dragged, and the last mouse point in client pixels.
    CPoint m_current;
    CPoint m_lastMouse;
    CPoint m_page;
    bool m_bMoving = false;
};

// Handle codes of the crop frame: 0 none, 1 inside, 2 left, 3 top, 4 right, 5 bottom,
// 6 top-left, 7 top-right, 8 bottom-right, 9 bottom-left.
class CCropTool : public COverlayTool {
public:
    void SetView(CToolHost* view) { SetHost(view); }
    // Page pixels.
    CRect GetRect() const { return m_rect; }
    bool IsEmpty() const { return m_rect.IsRectEmpty(); }
    // Inverted frame of a client rectangle, with the DC's pen; nothing when it is empty.
    static void Draw(CDC* dc, CRect r);
    void Kill();
    int GetCapture(const CPoint* p) const;
    void MouseDown(CPoint* p);
    void MouseMove(CPoint* p);
    void MouseUp();
    bool IsDragging() const { return m_bGesture; }
    // The frame being dragged; the frame at rest belongs to the page's paint.
    void AppendFigures(OverlayFigures& out) const override;

private:
    CRect m_rect;
    // View pixels while a gesture runs.
    CRect m_work;
    int m_code = 0;
    bool m_bGesture = false;
    CPoint m_last;
};

// The full-window cross-hair of the base-point modes, in client pixels.
class CCrossLineTool : public COverlayTool {
public:
    void SetWnd(CToolHost* view) { SetHost(view); }
    bool IsHidden() const { return m_point == CPoint(-1, -1); }
    void MoveTo(CPoint* p);
    void Kill();
    void AppendFigures(OverlayFigures& out) const override;

private:
    CPoint m_point{-1, -1};
};

// Click by click: each click fixes the segment to it in the chosen pen and starts the next.
class CDrawPolygon : public COverlayTool {
public:
    void SetLine(int width, COLORREF color);
    void Start(CToolHost* view, CPoint* p);
    void MouseDown(CToolHost* view, CPoint* p);
    void MouseMove(CPoint* p);
    void MouseDblClick();
    void Stop();
    void AddPoint(CPoint* p);
    // Also takes the fixed segments off the screen.
    void RemovePoints();
    bool IsStarted() const { return m_bStarted; }
    // Client pixels at the present scroll position.
    std::vector<CPoint> GetPoints() const;
    void AppendFigures(OverlayFigures& out) const override;

private:
    int m_nLineWidth = 1;
    COLORREF m_lineColor = 0;
    // View pixels.
    CPoint m_segStart;
    CPoint m_segEnd;
    bool m_bStarted = false;
    std::vector<CPoint> m_points;
    std::vector<CRect> m_fixed;
};

// A square of fixed size centred on a client point: the eraser's and restore brush's outline.
class CConstRectTool : public COverlayTool {
public:
    void SetWnd(CToolHost* view) { SetHost(view); }
    void SetSize(int cx, int cy);
    void SetSize(const CSize* size) { SetSize(size->cx, size->cy); }
    void GetRect(const CPoint* p, CRect* out) const;
    void GetCurRect(CRect* out) const { GetRect(&m_point, out); }
    void MoveTo(CPoint* p);
    void Show();
    void Hide();
    bool IsVisible() const { return m_bVisible; }
    void Kill();
    void AppendFigures(OverlayFigures& out) const override;

private:
    CPoint m_point{-1, -1};
    CSize m_size;
    bool m_bVisible = true;
};
