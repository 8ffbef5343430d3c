/*
 * Turns mouse gestures into overlay figures and tells the host which client pixels to repaint. A
 * tool changes its state inside Update, which takes the region its AppendFigures yields before and
 * after the change and invalidates both; painting happens later, when a caller passes figures to
 * DrawOverlayFigures. The region code must therefore cover each pixel the drawing code can touch,
 * or traces stay behind. Gestures run press, move, release, and most keep their points in view
 * pixels, converting to client pixels when figures or results are asked for.
 */
#include "view/DrawTool.h"

#include "foundation/MyProcs.h"
#include "view/ViewGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

OverlayFigure Figure(OverlayFigure::Kind kind, CRect rect, int penWidth = 1)
{
    OverlayFigure f;
    f.kind = kind;
    f.rect = rect;
    f.penWidth = penWidth;
    return f;
}

// The rectangle only carries the two end points and must not be normalised: a line from (10,0) to
// (0,10) would become (0,0) to (10,10), the other diagonal.
OverlayFigure LineFigure(CPoint a, CPoint b, int penWidth = 1) { return Figure(OverlayFigure::Line, CRect(a, b), penWidth); }

CRect Normalized(CRect r)
{
    r.NormalizeRect();
    return r;
}

QRect ToQRect(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// How far a pen reaches beyond the line it is centred on, with a pixel to spare for rounding.
int PenReach(int penWidth) { return std::max(penWidth, 1) / 2 + 2; }

// A line as a chain of small boxes, so that a long diagonal does not repaint its whole
// bounding rectangle.
QRegion LineRegion(CPoint a, CPoint b, int penWidth)
{
    constexpr int kChunk = 16;
    const int reach = PenReach(penWidth);
    const long long dx = b.x - a.x;
    const long long dy = b.y - a.y;
    const long long length = std::max(std::llabs(dx), std::llabs(dy));
    // The added one gives a zero-length line one box, so a single dot is still repainted. A length
    // of 100 gives 100 / 16 + 1 = 7 pieces.
    const long long pieces = length / kChunk + 1;
    QRegion region;
    for (long long k = 0; k < pieces; ++k) {
        // Both ends are computed from the whole line, not from the previous piece, so rounding
        // does not add up: each piece starts exactly where the last one ended, and the final one
        // ends on b.
        const CPoint p0(int(a.x + dx * k / pieces), int(a.y + dy * k / pieces));
        const CPoint p1(int(a.x + dx * (k + 1) / pieces), int(a.y + dy * (k + 1) / pieces));
        CRect box = Normalized(CRect(p0, p1));
        // A horizontal or vertical piece has no height or width, so without the inflation its box
        // would be empty and add nothing to the region.
        box.InflateRect(reach, reach);
        region += ToQRect(box);
    }
    return region;
}

// Lines are handled before any normalising, because their direction matters. The other kinds
// become a ring: the shape grown by the pen's reach minus the shape shrunk by it, so that the page
// inside a large band is not repainted.
QRegion FigureRegion(const OverlayFigure& f)
{
    if (f.kind == OverlayFigure::Line)
        return LineRegion(f.rect.TopLeft(), f.rect.BottomRight(), f.penWidth);
    const CRect r = Normalized(f.rect);
    const int reach = PenReach(f.penWidth);
    CRect outer = r;
    outer.InflateRect(reach, reach);
    CRect inner = r;
    inner.DeflateRect(reach, reach);
    if (f.kind == OverlayFigure::Rect) {
        QRegion ring(ToQRect(outer));
        // A band too small to have an inside is repainted whole. With pen width 1 the reach is 2,
        // so a 10 by 10 band keeps a 6 by 6 hole and a 4 by 4 band keeps none.
        return inner.IsRectEmpty() ? ring : ring - QRegion(ToQRect(inner));
    }
    // An ellipse's outline lies between two ellipses, each a pen's reach away from it.
    CRect innerEllipse = r;
    // The hole is one pixel smaller on each side than a rectangle's would be, which leaves the
    // ring a little more room along the curve.
    innerEllipse.DeflateRect(reach + 1, reach + 1);
    QRegion ring(ToQRect(outer), QRegion::Ellipse);
    if (!innerEllipse.IsRectEmpty())
        ring -= QRegion(ToQRect(innerEllipse), QRegion::Ellipse);
    return ring;
}

void AppendMarker(OverlayFigures& out, CPoint p)
{
    // LineTo leaves out its end pixel, so running from -5 to +6 gives arms of equal length, 5
    // pixels on each side of the point.
    out.push_back(LineFigure(CPoint(p.x - 5, p.y), CPoint(p.x + 6, p.y)));
    out.push_back(LineFigure(CPoint(p.x, p.y - 5), CPoint(p.x, p.y + 6)));
    CRect box;
    CRefPointTool::GetBoundRect(&box, &p);
    out.push_back(Figure(OverlayFigure::Ellipse, box));
}

} // namespace

void DrawOverlayFigures(CDC& dc, const OverlayFigures& figures)
{
    if (figures.empty())
        return;
    const int saved = dc.SaveDC();
    // Without the null brush, Rectangle and Ellipse would also paint or invert the inside of the
    // figure, which OverlayRegion leaves out of the repaint.
    dc.SelectStockObject(NULL_BRUSH);
    for (const OverlayFigure& f : figures) {
        dc.SelectObject(CPen(PS_SOLID, f.penWidth, f.color));
        // Under R2_NOT the pen's colour has no effect; the colour counts only for figures that are
        // not inverted.
        dc.SetROP2(f.invert ? R2_NOT : R2_COPYPEN);
        switch (f.kind) {
        case OverlayFigure::Rect:
            dc.Rectangle(f.rect);
            break;
        case OverlayFigure::Ellipse:
            dc.Ellipse(f.rect);
            break;
        case OverlayFigure::Line:
            dc.MoveTo(f.rect.TopLeft());
            dc.LineTo(f.rect.BottomRight());
            break;
        }
    }
    // Brings back the caller's pen, brush and drawing mode together.
    dc.RestoreDC(saved);
}

QRegion OverlayRegion(const OverlayFigures& figures)
{
    QRegion region;
    for (const OverlayFigure& f : figures)
        region += FigureRegion(f);
    return region;
}

// ---------------------------------------------------------------------------------------

CPoint COverlayTool::ToView(CPoint client) const
{
    // Without a host there is no scroll position to apply, and the point passes through unchanged.
    if (m_host)
        m_host->Geometry().ClientToView(&client);
    return client;
}

CPoint COverlayTool::ToClient(CPoint view) const
{
    if (m_host)
        m_host->Geometry().ViewToClient(&view);
    return view;
}

std::vector<CPoint> COverlayTool::ToClient(const std::vector<CPoint>& view) const
{
    std::vector<CPoint> points;
    points.reserve(view.size());
    for (CPoint p : view)
        points.push_back(ToClient(p));
    return points;
}

QRegion COverlayTool::Region() const
{
    // Asks the derived tool for its figures at this moment, so the result depends on when it is
    // called: before a change for the old pixels, after it for the new ones.
    OverlayFigures figures;
    AppendFigures(figures);
    return OverlayRegion(figures);
}

void COverlayTool::Invalidate(const QRegion& region) const
{
    if (m_host && !region.isEmpty())
        m_host->InvalidateOverlay(region);
}

// ---------------------------------------------------------------------------------------

void CDrawTool::MouseDown(CToolHost* view, CPoint* p)
{
    // The host must be set before Update runs, since both the coordinate conversion and the
    // invalidation go through it.
    SetHost(view);
    if (view)
        view->SetCapture();
    Update([&] {
        m_start = m_current = ToView(*p);
        DrawBegin(p);
        // Set last, so DrawBegin runs before the tool counts as drawing; the region taken after
        // the change then includes the new band.
        m_bDrawing = true;
    });
}

void CDrawTool::MouseMove(CPoint* p)
{
    if (!m_bDrawing)
        return;
    const auto move = [&] {
        // DrawTo runs while m_current still holds the previous mouse position.
        DrawTo(p);
        m_current = ToView(*p);
    };
    // A tool that invalidates its own change skips Update, which would otherwise gather the region
    // of the whole figure twice per move.
    if (DrawToRepaintsItself())
        move();
    else
        Update(move);
}

void CDrawTool::MouseUp(CRect* out)
{
    Update([&] {
        DrawEnd();
        m_bDrawing = false;
    });
    if (Host())
        Host()->ReleaseCapture();
    // The end point is that of the last move, since the release brings no position of its own.
    // Both points are converted at the scroll position of this moment.
    if (out)
        *out = CRect(GetStartPoint(), GetCurrentPoint());
}

// A negative width is taken by its size, so -3 gives a pen of 3.
void CDrawTool::SetPenWidth(int width) { m_nPenWidth = std::abs(width); }

void CDrawTool::AppendFigures(OverlayFigures& out) const
{
    if (m_bDrawing)
        AppendBand(out, GetStartPoint(), GetCurrentPoint());
}

void CDrawTool::DrawBegin(CPoint*) {}
void CDrawTool::DrawTo(CPoint*) {}
void CDrawTool::DrawEnd() {}

void CDrawRect::AppendBand(OverlayFigures& out, CPoint start, CPoint current) const
{
    out.push_back(Figure(OverlayFigure::Rect, CRect(start, current), m_nPenWidth));
}

void CDrawEllipse::AppendBand(OverlayFigures& out, CPoint start, CPoint current) const
{
    out.push_back(Figure(OverlayFigure::Ellipse, CRect(start, current), m_nPenWidth));
}

int CDrawCircle::CalcRadius(CPoint a, CPoint b)
{
    // The 64-bit differences keep the squares from overflowing int on long distances. Only
    // differences count, so the two points may be view or client pixels as long as both are the
    // same kind.
    const long long dx = a.x - b.x;
    const long long dy = a.y - b.y;
    return Round(std::sqrt(double(dx * dx + dy * dy)));
}

CRect CDrawCircle::CalcRect(CPoint centre, CPoint p)
{
    const int r = CalcRadius(centre, p);
    // The press point is the centre, not a corner: centre (10,10) and mouse (13,14) give radius 5
    // and the rectangle (5,5) to (15,15).
    return CRect(centre.x - r, centre.y - r, centre.x + r, centre.y + r);
}

void CDrawCircle::AppendBand(OverlayFigures& out, CPoint start, CPoint current) const
{
    out.push_back(Figure(OverlayFigure::Ellipse, CalcRect(start, current), m_nPenWidth));
}

void CDrawLine::AppendBand(OverlayFigures& out, CPoint start, CPoint current) const
{
    out.push_back(LineFigure(start, current, m_nPenWidth));
}

// ---------------------------------------------------------------------------------------

void CDrawFreehand::AddPoint(CPoint* p) { m_points.push_back(ToView(*p)); }

void CDrawFreehand::RemovePoints()
{
    Update([&] { m_points.clear(); });
}

std::vector<CPoint> CDrawFreehand::GetPoints() const { return ToClient(m_points); }

void CDrawFreehand::AppendFigures(OverlayFigures& out) const
{
    if (!m_bDrawing)
        return;
    // Starts at the second point, so a stroke of one point yields no figure.
    for (size_t i = 1; i < m_points.size(); ++i)
        out.push_back(LineFigure(ToClient(m_points[i - 1]), ToClient(m_points[i]), m_nPenWidth));
}

void CDrawFreehand::DrawBegin(CPoint* p)
{
    // The previous stroke's points stay readable through GetPoints after the release, up to this
    // next press.
    m_points.clear();
    AddPoint(p);
}

void CDrawFreehand::DrawTo(CPoint* p)
{
    // Only the new piece of the trace changes; repainting the whole stroke on every move
    // would grow with its length.
    const CPoint from = m_points.empty() ? ToView(*p) : m_points.back();
    // The previous point had to be read before this call, after which the back of the list is the
    // new point.
    AddPoint(p);
    // The earlier point is converted anew because the view may have scrolled since it was stored,
    // while the mouse point is already in client pixels.
    Invalidate(OverlayRegion({LineFigure(ToClient(from), *p, m_nPenWidth)}));
}

void CDrawFreehand::DrawEnd() {}

// ---------------------------------------------------------------------------------------

CRefPointTool::CRefPointTool(CToolHost* view, CPoint page) : m_page(page) { SetHost(view); }

// A 15 by 15 box with the point's pixel in its middle: 7 pixels before it and, as right and bottom
// are exclusive, 7 after it.
void CRefPointTool::GetBoundRect(CRect* out, const CPoint* p) { *out = CRect(p->x - 7, p->y - 7, p->x + 8, p->y + 8); }

void CRefPointTool::Draw(CDC* dc, const CPoint* p)
{
    OverlayFigures figures;
    AppendMarker(figures, *p);
    // The marker is drawn with whatever pen the DC holds; only its width shows when inverting.
    for (OverlayFigure& f : figures)
        f.penWidth = dc->GetCurrentPen().width;
    DrawOverlayFigures(*dc, figures);
}

void CRefPointTool::StartMove(CPoint* mouse)
{
    if (Host())
        Host()->SetCapture();
    Update([&] {
        CPoint p = m_page;
        const int scale = Host() ? Host()->Geometry().scale : 1;
        if (Host())
            Host()->Geometry().PageToView(&p);
        // Moves from the corner of the enlarged page pixel to its middle: at scale 8 the marker
        // sits 4 pixels further right and down.
        if (scale > 1)
            p.Offset(scale / 2, scale / 2);
        m_current = p;
        // Stored in view pixels, so scrolling under a resting mouse also counts as movement at the
        // next move.
        m_lastMouse = ToView(*mouse);
        m_bMoving = true;
    });
}

void CRefPointTool::MoveTo(CPoint* mouse)
{
    if (!m_bMoving)
        return;
    Update([&] {
        const CPoint v = ToView(*mouse);
        // The marker moves by the mouse's step instead of jumping to the mouse, which keeps the
        // distance at which it was grabbed.
        m_current += v - m_lastMouse;
        m_lastMouse = v;
    });
}

void CRefPointTool::StopMove()
{
    if (!m_bMoving)
        return;
    // Must be taken while the marker still counts as moving; once the flag is cleared, Region is
    // empty. That is also why Update is not used here and the resting marker's region is built by
    // hand below.
    const QRegion before = Region();
    m_bMoving = false;
    if (Host()) {
        Host()->ReleaseCapture();
        CPoint p = m_current;
        Host()->Geometry().ViewToPage(&p);
        m_page = p;
    }
    // The page's paint shows the marker again, on the page pixel it was dropped on.
    CPoint shown = m_page;
    if (Host()) {
        Host()->Geometry().PageToClient(&shown);
        const int scale = Host()->Geometry().scale;
        if (scale > 1)
            shown.Offset(scale / 2, scale / 2);
    }
    OverlayFigures marker;
    AppendMarker(marker, shown);
    Invalidate(before + OverlayRegion(marker));
}

void CRefPointTool::AppendFigures(OverlayFigures& out) const
{
    if (m_bMoving)
        AppendMarker(out, ToClient(m_current));
}

// ---------------------------------------------------------------------------------------

void CCropTool::Draw(CDC* dc, CRect r)
{
    r.NormalizeRect();
    if (r.IsRectEmpty())
        return;
    const int saved = dc->SaveDC();
    dc->SetROP2(R2_NOT);
    dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(r);
    dc->RestoreDC(saved);
}

namespace {
QRegion FrameRegion(const CToolHost* host, CRect page)
{
    // An empty frame has no pixels to repaint. The rectangle is a copy, so converting it leaves
    // the caller's page rectangle alone.
    if (!host || page.IsRectEmpty())
        return QRegion();
    host->Geometry().PageToClient(&page);
    return OverlayRegion({Figure(OverlayFigure::Rect, page)});
}
} // namespace

void CCropTool::Kill()
{
    if (IsEmpty())
        return;
    // Computed before the rectangle is cleared. Region covers only a frame being dragged, so
    // Update would miss the frame at rest.
    const QRegion frame = FrameRegion(Host(), m_rect);
    m_rect.SetRectEmpty();
    Invalidate(frame);
}

int CCropTool::GetCapture(const CPoint* p) const
{
    if (IsEmpty() || !Host())
        return 0;
    CRect r = m_rect;
    Host()->Geometry().PageToClient(&r);
    r.NormalizeRect();
    if (r.IsRectEmpty())
        return 0;
    // Each edge has a band reaching 3 pixels to both sides and past the corners, so neighbouring
    // bands overlap there. For a frame from (100,100) to (200,200), the point (101,150) is only in
    // the left band and gives 2, while (101,101) is in left and top and gives 6.
    const CRect left(r.left - 3, r.top - 3, r.left + 3, r.bottom + 3);
    const CRect top(r.left - 3, r.top - 3, r.right + 3, r.top + 3);
    const CRect right(r.right - 3, r.top - 3, r.right + 3, r.bottom + 3);
    const CRect bottom(r.left - 3, r.bottom - 3, r.right + 3, r.bottom + 3);
    const CRect inside(r.left + 3, r.top + 3, r.right - 3, r.bottom - 3);
    const bool inL = left.PtInRect(*p);
    const bool inT = top.PtInRect(*p);
    const bool inR = right.PtInRect(*p);
    const bool inB = bottom.PtInRect(*p);
    // Corners are tested before edges, because a corner point lies in two bands and would
    // otherwise be taken for a plain edge. In a tiny frame where all bands overlap, top-left wins.
    if (inL && inT)
        return 6;
    if (inT && inR)
        return 7;
    if (inR && inB)
        return 8;
    if (inB && inL)
        return 9;
    if (inL)
        return 2;
    if (inT)
        return 3;
    if (inR)
        return 4;
    if (inB)
        return 5;
    return inside.PtInRect(*p) ? 1 : 0;
}

void CCropTool::MouseDown(CPoint* p)
{
    if (!Host())
        return;
    m_code = GetCapture(p);
    QRegion before = Region();
    if (m_code != 0) {
        // The frame at rest turns into the frame being dragged.
        before += FrameRegion(Host(), m_rect);
        // The drag works on a copy in view pixels; m_rect keeps the old page rectangle until the
        // release.
        CRect r = m_rect;
        Host()->Geometry().PageToView(&r);
        m_work = r;
    } else {
        // A press away from the frame drops it, with its own repaint, and starts a new one from an
        // empty rectangle.
        Kill();
        const CPoint v = ToView(*p);
        m_work = CRect(v, v);
    }
    Host()->SetCapture();
    m_last = ToView(*p);
    // Region reports the working frame only once this is set, so it comes before the final
    // Invalidate.
    m_bGesture = true;
    Invalidate(before + Region());
}

void CCropTool::MouseMove(CPoint* p)
{
    if (!m_bGesture)
        return;
    Update([&] {
        const CPoint v = ToView(*p);
        const CSize d = v - m_last;
        // The handle stays the one found at the press, even when an edge is dragged past its
        // opposite; the rectangle may then be reversed until it is normalised for drawing and at
        // the release.
        switch (m_code) {
        case 0:
            // Right and bottom are exclusive, so the added one takes in the pixel under the mouse:
            // from (10,10) to a mouse at (14,12) the frame is 5 by 3.
            m_work.right = v.x + 1;
            m_work.bottom = v.y + 1;
            break;
        case 1: m_work.OffsetRect(d); break;
        case 2: m_work.left += d.cx; break;
        case 3: m_work.top += d.cy; break;
        case 4: m_work.right += d.cx; break;
        case 5: m_work.bottom += d.cy; break;
        case 6: m_work.top += d.cy; m_work.left += d.cx; break;
        case 7: m_work.top += d.cy; m_work.right += d.cx; break;
        case 8: m_work.bottom += d.cy; m_work.right += d.cx; break;
        case 9: m_work.bottom += d.cy; m_work.left += d.cx; break;
        default: break;
        }
        // The next step is measured from here; leaving it at the press point would add the whole
        // distance again on each move.
        m_last = v;
    });
}

void CCropTool::MouseUp()
{
    if (!m_bGesture)
        return;
    const QRegion before = Region();
    m_bGesture = false;
    if (Host())
        Host()->ReleaseCapture();
    CRect r = Normalized(m_work);
    if (Host())
        Host()->Geometry().ViewToPage(&r);
    m_rect = r;
    // A mere click leaves no frame. Both sides must be under 2 for that, so a strip of 1 by 50
    // page pixels is kept.
    if (m_rect.Width() < 2 && m_rect.Height() < 2)
        m_rect.SetRectEmpty();
    // Region is empty again by now, so the frame at rest is added explicitly.
    Invalidate(before + FrameRegion(Host(), m_rect));
}

void CCropTool::AppendFigures(OverlayFigures& out) const
{
    if (!m_bGesture)
        return;
    CRect r = Normalized(m_work);
    if (r.IsRectEmpty())
        return;
    if (Host())
        Host()->Geometry().ViewToClient(&r);
    out.push_back(Figure(OverlayFigure::Rect, r));
}

// ---------------------------------------------------------------------------------------

void CCrossLineTool::MoveTo(CPoint* p)
{
    Update([&] { m_point = *p; });
}

void CCrossLineTool::Kill()
{
    // This is the point IsHidden tests for; the lines' old pixels are repainted on the way.
    Update([&] { m_point = CPoint(-1, -1); });
}

void CCrossLineTool::AppendFigures(OverlayFigures& out) const
{
    if (IsHidden() || !Host())
        return;
    const CSize client = Host()->Geometry().client;
    // The lines end at the client size itself, since LineTo leaves out the end pixel.
    out.push_back(LineFigure(CPoint(0, m_point.y), CPoint(client.cx, m_point.y)));
    out.push_back(LineFigure(CPoint(m_point.x, 0), CPoint(m_point.x, client.cy)));
}

// ---------------------------------------------------------------------------------------

void CDrawPolygon::SetLine(int width, COLORREF color)
{
    // One pen serves the whole polygon: segments already fixed also take the new width and colour
    // when they are next drawn.
    m_nLineWidth = width;
    m_lineColor = color;
}

void CDrawPolygon::Start(CToolHost* view, CPoint* p)
{
    SetHost(view);
    if (view)
        view->SetCapture();
    Update([&] {
        m_segStart = m_segEnd = ToView(*p);
        m_bStarted = true;
    });
}

void CDrawPolygon::MouseDown(CToolHost* view, CPoint* p)
{
    // Whether a click is the first depends on the point list, not on m_bStarted, so RemovePoints
    // must come before a new polygon. The segment being fixed ends where the last move left it,
    // while the next one starts at the click.
    if (!m_points.empty())
        Update([&] { m_fixed.emplace_back(m_segStart, m_segEnd); });
    else
        Start(view, p);
    Update([&] {
        m_segStart = m_segEnd = ToView(*p);
        m_points.push_back(m_segStart);
    });
}

void CDrawPolygon::MouseMove(CPoint* p)
{
    if (!m_bStarted)
        return;
    Update([&] { m_segEnd = ToView(*p); });
}

void CDrawPolygon::MouseDblClick()
{
    if (!m_bStarted)
        return;
    Stop();
    // Repeats the first point to close the outline: three corners give a list of four points.
    if (!m_points.empty())
        m_points.push_back(m_points.front());
}

void CDrawPolygon::Stop()
{
    if (Host())
        Host()->ReleaseCapture();
    // Takes away only the segment following the mouse; the fixed ones stay until RemovePoints.
    Update([&] { m_bStarted = false; });
}

void CDrawPolygon::AddPoint(CPoint* p) { m_points.push_back(ToView(*p)); }

void CDrawPolygon::RemovePoints()
{
    Update([&] {
        m_points.clear();
        m_fixed.clear();
    });
}

std::vector<CPoint> CDrawPolygon::GetPoints() const { return ToClient(m_points); }

void CDrawPolygon::AppendFigures(OverlayFigures& out) const
{
    for (const CRect& segment : m_fixed) {
        // Fixed segments are stored unnormalised, start to end, so the corners can serve as the
        // line's end points.
        OverlayFigure f = LineFigure(ToClient(segment.TopLeft()), ToClient(segment.BottomRight()), m_nLineWidth);
        f.invert = false;
        f.color = m_lineColor;
        out.push_back(f);
    }
    if (m_bStarted)
        out.push_back(LineFigure(ToClient(m_segStart), ToClient(m_segEnd)));
}

// ---------------------------------------------------------------------------------------

void CConstRectTool::SetSize(int cx, int cy)
{
    Update([&] { m_size = CSize(cx, cy); });
}

void CConstRectTool::GetRect(const CPoint* p, CRect* out) const
{
    // The far edges are derived from the near ones, so an odd size loses nothing to the halving:
    // height 5 around y = 10 gives 8 to 13.
    out->top = p->y - m_size.cy / 2;
    out->bottom = out->top + m_size.cy;
    out->left = p->x - m_size.cx / 2;
    out->right = out->left + m_size.cx;
}

void CConstRectTool::MoveTo(CPoint* p)
{
    Update([&] { m_point = *p; });
}

void CConstRectTool::Show()
{
    if (!m_bVisible)
        Update([&] { m_bVisible = true; });
}

void CConstRectTool::Hide()
{
    if (m_bVisible)
        Update([&] { m_bVisible = false; });
}

void CConstRectTool::Kill()
{
    // Hiding comes first, so the outline is repainted where it was last shown. Afterwards a move
    // alone does not bring it back; Show is needed too.
    Hide();
    m_point = CPoint(-1, -1);
}

void CConstRectTool::AppendFigures(OverlayFigures& out) const
{
    // Before the first move the outline has no place yet.
    if (!m_bVisible || m_point == CPoint(-1, -1))
        return;
    CRect r;
    GetRect(&m_point, &r);
    // Puts the outline just outside the area: a size of 4 around 10 covers pixels 8 to 11, and the
    // frame is drawn on 7 and 12.
    r.InflateRect(1, 1);
    out.push_back(Figure(OverlayFigure::Rect, r));
}
