// Pieces the device-context back ends share: colours and raster operations on pixels, the
// geometry of each figure as QPainter paths, and the dash patterns of styled pens.
#pragma once

#include "platform/DeviceContext.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRect>

#include <cstdint>
#include <vector>

namespace dc {

// 0x00BBGGRR to the 0x00RRGGBB bits of a 32-bit pixel.
constexpr std::uint32_t PixelBits(COLORREF c)
{
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
QColor ToQColor(COLORREF c);

// The binary raster operation applied to a pen colour and a destination, bit by bit.
inline std::uint32_t Rop2(int rop2, std::uint32_t pen, std::uint32_t dest)
{
    switch (rop2) {
    case R2_COPYPEN: return pen;
    case R2_NOT: return ~dest;
    case R2_XORPEN: return pen ^ dest;
    case R2_NOTXORPEN: return ~(pen ^ dest);
    case R2_NOP: return dest;
    default: break;
    }
    // The code less one is the truth table, indexed by pen bit * 2 + destination bit.
    const unsigned table = static_cast<unsigned>(rop2 - 1) & 0xFu;
    std::uint32_t r = 0;
    if (table & 1u) r |= ~pen & ~dest;
    if (table & 2u) r |= ~pen & dest;
    if (table & 4u) r |= pen & ~dest;
    if (table & 8u) r |= pen & dest;
    return r;
}

// The ternary raster operation of a code's bits 16-23 on pattern, source and destination.
inline std::uint32_t Rop3(DWORD rop, std::uint32_t p, std::uint32_t s, std::uint32_t d)
{
    const unsigned table = (rop >> 16) & 0xFFu;
    switch (table) {
    case 0xCC: return s;
    case 0x88: return s & d;
    case 0xF0: return p;
    case 0x5A: return p ^ d;
    case 0x55: return ~d;
    case 0x66: return s ^ d;
    case 0xEE: return s | d;
    case 0x00: return 0;
    case 0xFF: return ~0u;
    default: break;
    }
    // Bit (P * 4 + S * 2 + D) of the table is the result for those three input bits.
    std::uint32_t r = 0;
    for (unsigned bit = 0; bit < 8; ++bit) {
        if (table & (1u << bit))
            r |= ((bit & 4u) ? p : ~p) & ((bit & 2u) ? s : ~s) & ((bit & 1u) ? d : ~d);
    }
    return r;
}
bool Rop3UsesPattern(DWORD rop);
bool Rop3UsesSource(DWORD rop);
bool Rop3UsesDest(DWORD rop);
bool Rop2UsesDest(int rop2);

enum class Figure { Rectangle, Ellipse, Polygon, Polyline };

struct FigureSpec {
    Figure kind = Figure::Rectangle;
    CRect rect;                 // Rectangle and Ellipse, normalised
    std::vector<CPoint> points; // Polygon and Polyline
};

// A back end that draws the four figures the same way, each as a FigureSpec.
class FigureBackend : public DcBackend {
public:
    void Rectangle(const DcState& s, const CRect& r) final { DrawFigure(s, {Figure::Rectangle, r, {}}); }
    void Ellipse(const DcState& s, const CRect& r) final { DrawFigure(s, {Figure::Ellipse, r, {}}); }
    void Polygon(const DcState& s, const std::vector<CPoint>& p) final { DrawFigure(s, {Figure::Polygon, {}, p}); }
    void Polyline(const DcState& s, const std::vector<CPoint>& p) final { DrawFigure(s, {Figure::Polyline, {}, p}); }

protected:
    virtual void DrawFigure(const DcState& s, const FigureSpec& figure) = 0;
};

// A pen of width 0 or 1 draws single pixels; anything wider is a geometric pen.
bool IsCosmetic(const CPen& pen);
// The pen's width as drawn, bounded so that no arithmetic on it can overflow.
int PenWidth(const CPen& pen);
// On and off runs in pixels of a styled one-pixel pen; empty for a solid line.
const std::vector<int>& StylePattern(const CPen& pen);

// The area the brush fills; rectangles and ellipses stop one pixel short on the right and
// bottom (the pen covers that pixel, or with the null pen the figure is that much smaller).
QPainterPath FillPath(const FigureSpec& figure, bool nullPen);
// The line the pen's centre follows, through pixel centres; an inside-frame pen keeps within
// the figure's rectangle.
QPainterPath OutlinePath(const FigureSpec& figure, const CPen& pen);
// The Qt pen that strokes the outline: cosmetic for one pixel, else round ends and joins.
QPen StrokePen(const CPen& pen, COLORREF color, bool dashed);

// Every pixel the figure can touch, pen included.
QRect FigureBounds(const FigureSpec& figure, const CPen& pen);

// Walks the one-pixel line from a to b without b, as GDI draws it, calling plot(x, y, k)
// with k counting the pixels along the line; only the pixels inside box are visited, so
// the work is bounded by the box whatever the length of the line.
template <typename Plot> void WalkLine(CPoint a, CPoint b, const QRect& box, Plot&& plot);

// TextOut on a painter in device pixels: each character drawn alone at its whole-pixel
// start so that a string drawn in pieces looks as drawn whole; underline and strike-out run
// across the whole string.
void DrawTextRun(QPainter& painter, const DcState& s, CPoint at, const CString& text);

// Coordinates are kept within this range so that no later sum overflows.
inline constexpr int kCoordLimit = 1 << 27;
int ClampCoord(long long v);

} // namespace dc

#include "platform/DcLineWalk.h"
