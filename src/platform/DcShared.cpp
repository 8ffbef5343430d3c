/*
 * Answers which inputs a raster operation reads, turns figures into fill paths, outline paths,
 * pens and pixel bounds, and draws a run of text on a QPainter. The functions keep no state
 * between calls beyond constant dash tables. Outline, stroke and bounds all take the pen's
 * thickness from IsCosmetic and PenWidth, so a change to either shifts all three together. Fill
 * paths lie on pixel edges while outlines normally run through pixel centres, half a pixel further
 * in.
 */
#include "platform/DcShared.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace dc {

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The high four bits of the table are the results for pattern bit 1, the low four those for
// pattern bit 0. The pattern matters only if they differ: PATCOPY's 0xF0 gives F against 0,
// SRCCOPY's 0xCC gives C against C.
bool Rop3UsesPattern(DWORD rop)
{
    const unsigned t = (rop >> 16) & 0xFFu;
    return (t >> 4) != (t & 0xFu);
}

bool Rop3UsesSource(DWORD rop)
{
    const unsigned t = (rop >> 16) & 0xFFu;
    // Shifting by two lines up each result for source bit 1 with its partner for source bit 0, and
    // 0x33 keeps those pairs. For 0xCC this compares 0x33 with 0, so the source is read; for 0xF0
    // both sides are 0x30.
    return ((t >> 2) & 0x33u) != (t & 0x33u);
}

bool Rop3UsesDest(DWORD rop)
{
    const unsigned t = (rop >> 16) & 0xFFu;
    // Neighbouring table bits differ only in the destination bit. For 0x5A the comparison is 0x05
    // with 0x50, so the destination is read.
    return ((t >> 1) & 0x55u) != (t & 0x55u);
}

bool Rop2UsesDest(int rop2)
{
    const unsigned t = static_cast<unsigned>(rop2 - 1) & 0xFu;
    // The same pairing on a four-bit table. R2_COPYPEN gives 12, where both sides are 4 and the
    // destination is unused; R2_XORPEN gives 6, where 1 differs from 4.
    return ((t >> 1) & 0x5u) != (t & 0x5u);
}

bool IsCosmetic(const CPen& pen)
{
    // Zero and negative widths count as cosmetic too; PenWidth raises them to 1.
    return pen.width <= 1;
}

int PenWidth(const CPen& pen)
{
    return std::clamp(pen.width, 1, 1 << 20);
}

// The runs alternate on and off, starting with on, and their number must stay even for Qt's dash
// patterns. The reference is to a static table, so callers may keep it.
const std::vector<int>& StylePattern(const CPen& pen)
{
    static const std::vector<int> solid;
    static const std::vector<int> dash{18, 6};
    static const std::vector<int> dot{3, 3};
    static const std::vector<int> dashDot{9, 6, 3, 6};
    static const std::vector<int> dashDotDot{9, 3, 3, 3, 3, 3};
    if (!IsCosmetic(pen))
        return solid;
    switch (pen.style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    default: return solid;
    }
}

// A shift of 0.5 moves whole-pixel points onto pixel centres for stroking; 0.0 leaves them on
// pixel edges for filling.
static QPolygonF ShiftedPolygon(const std::vector<CPoint>& points, double shift)
{
    QPolygonF poly;
    poly.reserve(static_cast<qsizetype>(points.size()));
    for (const CPoint& p : points)
        poly.append(QPointF(p.x + shift, p.y + shift));
    return poly;
}

QPainterPath FillPath(const FigureSpec& f, bool nullPen)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    const CRect& r = f.rect;
    switch (f.kind) {
    case Figure::Rectangle:
        // A rectangle from 10 to 20 is filled from 10 to 19, which leaves pixel column 19 to the
        // pen.
        path.addRect(QRectF(r.left, r.top, r.Width() - 1, r.Height() - 1));
        break;
    case Figure::Ellipse:
        // Without a pen the ellipse is one pixel short like the rectangle; with one, the fill
        // follows the pen's own line so that no gap opens between them.
        if (nullPen)
            path.addEllipse(QRectF(r.left, r.top, r.Width() - 1, r.Height() - 1));
        else
            path.addEllipse(QRectF(r.left + 0.5, r.top + 0.5, r.Width() - 1, r.Height() - 1));
        break;
    case Figure::Polygon:
        path.addPolygon(ShiftedPolygon(f.points, 0.0));
        path.closeSubpath();
        break;
    case Figure::Polyline:
        // An open line encloses nothing to fill, so the path stays empty.
        break;
    }
    return path;
}

QPainterPath OutlinePath(const FigureSpec& f, const CPen& pen)
{
    QPainterPath path;
    const bool insideFrame = pen.style == PS_INSIDEFRAME && !IsCosmetic(pen);
    // Moves the centre line in so that a wide pen's outer edge meets the rectangle. With width 5
    // and a rectangle from 10 to 20 the inset is 2, the line runs from 12.5 to 17.5, and the
    // stroke covers 10 to 20.
    const double inset = insideFrame ? (PenWidth(pen) - 1) / 2.0 : 0.0;
    const CRect& r = f.rect;
    // The lower bound of zero keeps a pen thicker than the figure from producing a negative size.
    const QRectF box(r.left + 0.5 + inset, r.top + 0.5 + inset, std::max(0.0, r.Width() - 1 - 2 * inset),
                     std::max(0.0, r.Height() - 1 - 2 * inset));
    switch (f.kind) {
    case Figure::Rectangle:
        path.addRect(box);
        break;
    case Figure::Ellipse:
        path.addEllipse(box);
        break;
    case Figure::Polygon:
        path.addPolygon(ShiftedPolygon(f.points, 0.5));
        path.closeSubpath();
        break;
    case Figure::Polyline:
        path.addPolygon(ShiftedPolygon(f.points, 0.5));
        break;
    }
    return path;
}

// The colour comes from the argument, not from pen.color. The dashed flag has an effect only on a
// cosmetic pen with a pattern.
QPen StrokePen(const CPen& pen, COLORREF color, bool dashed)
{
    if (IsCosmetic(pen)) {
        // Width 0 makes Qt draw one pixel whatever the painter's transform.
        QPen q(ToQColor(color), 0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        const std::vector<int>& pattern = StylePattern(pen);
        if (dashed && !pattern.empty()) {
            QList<qreal> dashes;
            for (int run : pattern)
                dashes.append(run);
            q.setDashPattern(dashes);
        }
        return q;
    }
    return QPen(ToQColor(color), PenWidth(pen), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QRect FigureBounds(const FigureSpec& f, const CPen& pen)
{
    QRect box;
    if (f.kind == Figure::Rectangle || f.kind == Figure::Ellipse) {
        // QRect built from two points includes both corners, while the figure excludes its right
        // and bottom edges, hence the minus one.
        box = QRect(QPoint(f.rect.left, f.rect.top), QPoint(f.rect.right - 1, f.rect.bottom - 1));
    } else if (!f.points.empty()) {
        int l = f.points[0].x, t = f.points[0].y, r = l, b = t;
        for (const CPoint& p : f.points) {
            l = std::min(l, p.x);
            t = std::min(t, p.y);
            r = std::max(r, p.x);
            b = std::max(b, p.y);
        }
        box = QRect(QPoint(l, t), QPoint(r, b));
    }
    // Half the pen lies outside the line, plus one pixel for rounding: a pen of width 5 grows the
    // box by 3 on each side.
    const int grow = pen.IsNull() ? 0 : PenWidth(pen) / 2 + 1;
    return box.adjusted(-grow, -grow, grow, grow);
}

void DrawTextRun(QPainter& painter, const DcState& s, CPoint at, const CString& text)
{
    const LOGFONT& lf = s.font.LogFont();
    const TextRun run = LayOutText(lf, text.constData(), text.size());
    if (run.chars.empty())
        return;
    const int width = run.extent.cx;
    // Qt places glyphs by their baseline but the point given is the cell's top, so every glyph is
    // lowered by the ascent.
    const int ascent = run.metrics.tmAscent;
    QFont font = QFontFromLogFont(lf);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // The clip is in device pixels, so it has to be set before the painter is moved and turned.
    if (s.clip)
        painter.setClipRegion(*s.clip);
    // With the origin at the cell's top-left, the rotation below turns the text about that point.
    painter.translate(at.x, at.y);
    // The escapement is in tenths of a degree anticlockwise and Qt rotates clockwise, hence the
    // sign: 900 becomes a rotation of -90.
    if (lf.lfEscapement % 3600 != 0)
        painter.rotate(-(lf.lfEscapement / 10.0));
    if (s.bkMode == OPAQUE)
        painter.fillRect(QRect(0, 0, width, run.metrics.tmHeight), ToQColor(s.bkColor));
    const QColor color = ToQColor(s.textColor);
    // Qt keeps every glyph it draws as a cached image, colour glyphs at any size: text of a
    // huge font (a damaged record can ask for one) would take gigabytes, so large text is
    // filled as outlines instead.
    constexpr int kLargestCachedGlyphPixels = 256;
    if (font.pixelSize() > kLargestCachedGlyphPixels) {
        QPainterPath outlines;
        for (std::size_t k = 0; k < run.chars.size(); ++k)
            outlines.addText(QPointF(run.starts[k], ascent), font, QString::fromUcs4(&run.chars[k], 1));
        painter.fillPath(outlines, color);
    } else {
        painter.setFont(font);
        painter.setPen(color);
        for (std::size_t k = 0; k < run.chars.size(); ++k)
            painter.drawText(QPointF(run.starts[k], ascent), QString::fromUcs4(&run.chars[k], 1));
    }
    if (lf.lfUnderline || lf.lfStrikeOut) {
        // Qt measures the underline position downwards from the baseline and the strike-out
        // position upwards, so one is added to the ascent and the other subtracted.
        const QFontMetricsF metrics(font);
        const int thickness = std::max(1, static_cast<int>(std::lround(metrics.lineWidth())));
        if (lf.lfUnderline)
            painter.fillRect(QRect(0, ascent + static_cast<int>(std::lround(metrics.underlinePos())), width, thickness),
                             color);
        if (lf.lfStrikeOut)
            painter.fillRect(QRect(0, ascent - static_cast<int>(std::lround(metrics.strikeOutPos())), width, thickness),
                             color);
    }
    painter.restore();
}

// Takes a long long so that callers can add two ints at full width before the result is cut to
// plus or minus 134217728.
int ClampCoord(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, -kCoordLimit, kCoordLimit));
}

} // namespace dc
