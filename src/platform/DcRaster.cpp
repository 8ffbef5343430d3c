// The raster back end: figures are first laid into a small coverage mask with QPainter (or
// the one-pixel line walk), then combined with the image pixel by pixel, so every binary
// and ternary raster operation is GDI's bit for bit.
#include "platform/DcShared.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

using namespace dc;

// Mask values: what covers a pixel, the later ones winning.
enum : uchar { kNone = 0, kBrush = 1, kGap = 2, kPen = 3 };

// Draws into an image owned by the caller, which must outlive this object. The constructor
// converts that image itself to RGB32, and the pixel loops depend on it, since they treat a row as
// an array of 32-bit words.
class ImageBackend final : public FigureBackend {
public:
    ImageBackend(QImage& image, int dpiX, int dpiY, bool printing)
        : m_image(image), m_dpiX(dpiX), m_dpiY(dpiY), m_printing(printing)
    {
        if (m_image.format() != QImage::Format_RGB32)
            m_image.convertTo(QImage::Format_RGB32);
    }

    DcDeviceInfo DeviceInfo() const override
    {
        DcDeviceInfo info;
        info.dpiX = m_dpiX;
        info.dpiY = m_dpiY;
        info.width = info.physicalWidth = m_image.width();
        info.height = info.physicalHeight = m_image.height();
        info.bitsPerPixel = 32;
        info.printing = m_printing;
        return info;
    }

    void PatBlt(const DcState& s, const CRect& r, DWORD rop) override;
    void StretchBlt(const DcState& s, const CRect& dest, const QImage& source, const CRect& sourceRect,
                    DWORD rop) override;
    void TextOut(const DcState& s, CPoint at, const CString& text) override
    {
        QPainter painter(&m_image);
        DrawTextRun(painter, s, at, text);
    }
    QImage* Image() override { return &m_image; }

private:
    // The device pixels a drawing may change: the image, within the clipping region.
    QRegion Visible(const DcState& s, const QRect& box) const
    {
        // The result lies inside the image, which is why the pixel loops index rows and columns
        // without bounds checks of their own.
        QRegion area(box.intersected(m_image.rect()));
        return s.clip ? area.intersected(*s.clip) : area;
    }
    void DrawFigure(const DcState& s, const FigureSpec& figure) override;
    void WalkOutline(const DcState& s, const FigureSpec& figure, QImage& mask, const QRect& maskRect) const;

    QImage& m_image;
    int m_dpiX;
    int m_dpiY;
    bool m_printing;
};

std::uint32_t* PixelRow(QImage& image, int y)
{
    // Asking for a writable row makes QImage detach from copies that share its pixels; StretchBlt
    // relies on this when an image is copied onto itself.
    return reinterpret_cast<std::uint32_t*>(image.scanLine(y));
}

void ImageBackend::DrawFigure(const DcState& s, const FigureSpec& figure)
{
    const bool pen = !s.pen.IsNull();
    const bool fill = figure.kind != Figure::Polyline && !s.brush.IsNull();
    if (s.rop2 == R2_NOP || (!pen && !fill))
        return;
    const QRegion area = Visible(s, FigureBounds(figure, s.pen));
    if (area.isEmpty())
        return;
    // The mask covers just the visible bounding box, so its coordinates are offset by that corner.
    // With the corner at (100, 50), image pixel (103, 52) is byte 3 of mask row 2.
    const QRect maskRect = area.boundingRect();
    QImage mask(maskRect.size(), QImage::Format_Grayscale8);
    mask.fill(kNone);
    const bool styledGaps = s.bkMode == OPAQUE && !StylePattern(s.pen).empty();
    {
        // Confined to a block so that painting has ended before WalkOutline writes to the mask and
        // the loop below reads it.
        QPainter p(&mask);
        // The grey levels painted here are mask values, not shades. A smoothed edge would blend
        // them, and a faint kPen could then be read as kBrush.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.translate(-maskRect.left(), -maskRect.top());
        if (fill)
            p.fillPath(FillPath(figure, !pen), QColor(kBrush, kBrush, kBrush));
        // Straight one-pixel outlines are walked below; curves and wide pens are Qt's.
        if (pen && (!IsCosmetic(s.pen) || figure.kind == Figure::Ellipse)) {
            const QPainterPath outline = OutlinePath(figure, s.pen);
            if (styledGaps)
                p.strokePath(outline, StrokePen(s.pen, RGB(kGap, kGap, kGap), false));
            p.strokePath(outline, StrokePen(s.pen, RGB(kPen, kPen, kPen), true));
        }
    }
    if (pen && IsCosmetic(s.pen) && figure.kind != Figure::Ellipse)
        WalkOutline(s, figure, mask, maskRect);

    // Indexed by mask value; entry 0 is a filler, as kNone pixels are skipped. Since the mask
    // keeps one winner per pixel, the raster operation runs once there: with R2_XORPEN, a pixel
    // under both fill and outline is not inverted twice.
    const std::uint32_t colors[4] = {0, PixelBits(s.brush.color), PixelBits(s.bkColor), PixelBits(s.pen.color)};
    for (const QRect& r : area) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const uchar* m = mask.constScanLine(y - maskRect.top());
            std::uint32_t* d = PixelRow(m_image, y);
            for (int x = r.left(); x <= r.right(); ++x) {
                const uchar v = m[x - maskRect.left()];
                if (v != kNone && v <= kPen)
                    d[x] = Rop2(s.rop2, colors[v], d[x]) | 0xFF000000u;
            }
        }
    }
}

void ImageBackend::WalkOutline(const DcState& s, const FigureSpec& figure, QImage& mask, const QRect& maskRect) const
{
    std::vector<CPoint> points = figure.points;
    if (figure.kind == Figure::Rectangle) {
        const CRect& r = figure.rect;
        // The right and bottom edges are exclusive: a rectangle from (0, 0) to (10, 5) has its
        // corners at (9, 0), (9, 4) and (0, 4).
        points = {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
    }
    const bool closed = figure.kind != Figure::Polyline;
    // WalkLine leaves out the end point of an edge, so a corner is plotted by the edge that starts
    // there. Returning to the first point closes the figure; an open polyline keeps its last point
    // undrawn, as GDI does.
    if (closed && !points.empty())
        points.push_back(points.front());

    const std::vector<int>& pattern = StylePattern(s.pen);
    int period = 0;
    for (int run : pattern)
        period += run;
    const bool gaps = s.bkMode == OPAQUE;
    // Even entries of the pattern are dashes and odd ones gaps; an empty pattern is a solid line.
    // With runs 3 and 1 the period is 4, and step 7 falls on position 3, which is the gap.
    auto styleAt = [&](long long k) -> uchar {
        if (period == 0)
            return kPen;
        long long pos = k % period;
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            if (pos < pattern[i])
                return (i % 2 == 0) ? kPen : (gaps ? kGap : kNone);
            pos -= pattern[i];
        }
        return kPen;
    };
    // Steps taken by the earlier edges, so that the pattern runs on round corners. With runs 3 and
    // 1, an edge after 10 steps begins at position 2, the last pixel of a dash.
    long long along = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const CPoint a = points[i];
        const CPoint b = points[i + 1];
        // The step number k counts from the start of the edge even when the beginning is clipped
        // away, so dashes do not shift with the visible area.
        WalkLine(a, b, maskRect, [&](int x, int y, long long k) {
            const uchar v = styleAt(along + k);
            uchar& m = mask.scanLine(y - maskRect.top())[x - maskRect.left()];
            // A pixel drawn by the pen stays drawn when a gap of a later edge crosses it.
            if (v == kPen || (v == kGap && m != kPen))
                m = v;
        });
        // The longer axis gives the number of steps WalkLine takes: an edge from (0, 0) to (6, -9)
        // adds 9.
        along += std::max(std::llabs(static_cast<long long>(b.x) - a.x), std::llabs(static_cast<long long>(b.y) - a.y));
    }
}

void ImageBackend::PatBlt(const DcState& s, const CRect& r, DWORD rop)
{
    // Past this test a null brush's colour may still be read below, but the operation then ignores
    // the pattern.
    if (Rop3UsesPattern(rop) && s.brush.IsNull())
        return;
    const std::uint32_t pattern = PixelBits(s.brush.color);
    for (const QRect& q : Visible(s, QRect(r.left, r.top, r.Width(), r.Height()))) {
        for (int y = q.top(); y <= q.bottom(); ++y) {
            std::uint32_t* d = PixelRow(m_image, y);
            for (int x = q.left(); x <= q.right(); ++x)
                d[x] = Rop3(rop, pattern, 0, d[x]) | 0xFF000000u;
        }
    }
}

// Nearest-neighbour mapping of a destination offset to a source coordinate, sampling at the
// centre of the destination pixel; -1 where the source pixel lies outside the image.
int SourceAt(long long offset, int destLength, int srcStart, int srcLength, bool mirrored, int srcLimit)
{
    // The product is formed in 64 bits to avoid int overflow, and destLength must not be 0.
    // Stretching 2 source pixels over 4 gives 0, 0, 1, 1 for offsets 0 to 3, or 1, 1, 0, 0 when
    // mirrored.
    long long j = ((2 * offset + 1) * srcLength) / (2LL * destLength);
    if (mirrored)
        j = srcLength - 1 - j;
    const long long x = srcStart + j;
    return x >= 0 && x < srcLimit ? static_cast<int>(x) : -1;
}

void ImageBackend::StretchBlt(const DcState& s, const CRect& dest, const QImage& source, const CRect& sourceRect,
                              DWORD rop)
{
    if (Rop3UsesPattern(rop) && s.brush.IsNull())
        return;
    CRect d = dest;
    d.NormalizeRect();
    CRect sr = sourceRect;
    sr.NormalizeRect();
    const bool flipX = (dest.Width() < 0) != (sourceRect.Width() < 0);
    const bool flipY = (dest.Height() < 0) != (sourceRect.Height() < 0);
    // A destination of zero width or height gives an empty area and returns below, which keeps
    // SourceAt from dividing by 0.
    const QRegion area = Visible(s, QRect(d.left, d.top, d.Width(), d.Height()));
    if (area.isEmpty())
        return;
    const bool usesSource = Rop3UsesSource(rop);
    // Only the part of the source that is read is converted.
    QImage src;
    QPoint srcOrigin;
    if (usesSource) {
        const QRect wanted = QRect(sr.left, sr.top, sr.Width(), sr.Height()).intersected(source.rect());
        if (wanted.isEmpty())
            return;
        // Holds its own reference to the pixels. If source is the destination image itself, the
        // first writable row detaches m_image, so an overlapping copy still reads the picture as
        // it was.
        src = (wanted == source.rect() ? source : source.copy(wanted)).convertToFormat(QImage::Format_RGB32);
        srcOrigin = wanted.topLeft();
    }
    const QRect box = area.boundingRect();
    // The column mapping is the same for each row, so it is worked out once, indexed from the left
    // of the bounding box.
    std::vector<int> xs;
    xs.reserve(static_cast<std::size_t>(box.width()));
    for (int x = box.left(); x <= box.right(); ++x)
        xs.push_back(SourceAt(x - d.left, d.Width(), sr.left, sr.Width(), flipX, source.width()));
    const std::uint32_t pattern = PixelBits(s.brush.color);
    for (const QRect& q : area) {
        for (int y = q.top(); y <= q.bottom(); ++y) {
            const int sy = SourceAt(y - d.top, d.Height(), sr.top, sr.Height(), flipY, source.height());
            // Pixels whose source falls outside the image keep their present colour; the test on
            // sx does the same for columns.
            if (usesSource && sy < 0)
                continue;
            const std::uint32_t* srow =
                usesSource ? reinterpret_cast<const std::uint32_t*>(src.constScanLine(sy - srcOrigin.y())) : nullptr;
            std::uint32_t* drow = PixelRow(m_image, y);
            for (int x = q.left(); x <= q.right(); ++x) {
                std::uint32_t sp = 0;
                if (usesSource) {
                    const int sx = xs[static_cast<std::size_t>(x - box.left())];
                    if (sx < 0)
                        continue;
                    // The mapping gives coordinates in the whole source, while src may be a
                    // cropped copy: with the crop starting at 40, column 45 is read from index 5.
                    sp = srow[sx - srcOrigin.x()];
                }
                // The operation may clear or invert the top byte, which RGB32 expects to be 0xFF.
                drow[x] = Rop3(rop, pattern, sp, drow[x]) | 0xFF000000u;
            }
        }
    }
}

int DotsPerInch(int dotsPerMeter)
{
    // An inch is 0.0254 metres, so 3780 dots per metre round to 96 dpi and 11811 to 300. An image
    // whose resolution comes out as 0 or less is taken as 96 dpi.
    const int dpi = static_cast<int>(std::lround(dotsPerMeter * 0.0254));
    return dpi > 0 ? dpi : 96;
}

} // namespace

CImageDC::CImageDC(QImage& image, bool printing)
    : CImageDC(image, DotsPerInch(image.dotsPerMeterX()), DotsPerInch(image.dotsPerMeterY()), printing)
{
}

CImageDC::CImageDC(QImage& image, int dpiX, int dpiY, bool printing)
    : CDC(std::make_unique<ImageBackend>(image, dpiX, dpiY, printing))
{
}
