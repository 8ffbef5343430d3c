// The bitmap operations. Each builds its result apart and replaces the bitmap only when it
// completed, so that an abort from the status callback leaves the bitmap as it was.
#include "imaging/ImageLimits.h"
#include "imaging/LBitmapBase.h"
#include "imaging/PixelHelpers.h"
#include "imaging/StatusReporter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Bytes of one pixel; 0 for bilevel rows, which hold 8 pixels a byte.
int PixelBytes(const QImage& image) { return image.depth() == 1 ? 0 : image.depth() / 8; }

// Copies one pixel between rows of the same format; bytes comes from PixelBytes. Bilevel rows hold
// the leftmost pixel in the highest bit, so pixel 10 is mask 0x20 of byte 1. The bit is cleared as
// well as set, so the old content of the destination does not matter.
inline void CopyPixel(const uchar* src, qint64 sx, uchar* dst, qint64 dx, int bytes)
{
    if (bytes == 0) {
        const uchar mask = uchar(0x80 >> (dx & 7));
        if ((src[sx >> 3] >> (7 - (sx & 7))) & 1)
            dst[dx >> 3] |= mask;
        else
            dst[dx >> 3] &= uchar(~mask);
    } else {
        std::memcpy(dst + dx * bytes, src + sx * bytes, size_t(bytes));
    }
}

// The stored form of a colour: a table index for bilevel and indexed images, else its bytes.
std::array<uchar, 4> StoredColour(const BitmapData& data, QRgb colour)
{
    std::array<uchar, 4> bytes{};
    const int bpp = data.bitsPerPixel;
    if (bpp <= 8) {
        const int index = pix::NearestIndex(data.image.colorTable(), pix::PaletteSize(bpp), colour);
        // A bilevel pixel is read as the first bit of the byte.
        bytes[0] = uchar(bpp == 1 ? (index ? 0xFF : 0) : index);
    } else if (bpp == 24) {
        bytes = {uchar(qRed(colour)), uchar(qGreen(colour)), uchar(qBlue(colour)), 0};
    } else {
        // ARGB32 keeps a pixel as one native 32-bit word, so the word is copied as it stands.
        // Alpha is forced to 255 to make the fill opaque.
        const QRgb opaque = colour | 0xFF000000u;
        std::memcpy(bytes.data(), &opaque, 4);
    }
    return bytes;
}

// A blank bitmap like source (depth, table, resolution) of another size.
int Blank(const BitmapData& source, qint64 width, qint64 height, BitmapData& out)
{
    if (const int rc = AllocateImage(width, height, source.bitsPerPixel, out.image); rc != IMG_SUCCESS)
        return rc;
    // With the same table an index means the same colour in both bitmaps, so pixels can be moved
    // without translation.
    if (source.bitsPerPixel <= 8)
        out.image.setColorTable(source.image.colorTable());
    out.bitsPerPixel = source.bitsPerPixel;
    out.xResolution = source.xResolution;
    out.yResolution = source.yResolution;
    return IMG_SUCCESS;
}

// Builds every row of a result from a function of the row's index, reporting as it goes.
template <typename RowFn> int BuildRows(BitmapData& result, StatusReporter& status, RowFn row)
{
    const int height = result.image.height();
    for (int y = 0; y < height; ++y) {
        row(y, result.image.scanLine(y));
        // Any answer but success ends the build with the rows half done; Replace then drops the
        // result.
        if (const int rc = status.Report(y + 1, height); rc != IMG_SUCCESS)
            return rc;
    }
    return IMG_SUCCESS;
}

// Nearest-neighbour scaling: a destination position times the source size, divided by the new size
// and rounded down. Going from 4 to 8 columns, column 5 reads column 2. The result stays below the
// source size because x is below width, and the product is 64-bit so that it cannot overflow.
int Stretch(const QImage& source, int width, int height, StatusReporter& status, QImage& out)
{
    QImage result(width, height, source.format());
    if (result.isNull())
        return IMG_ERROR_NO_MEMORY;
    // A new QImage is uninitialised; this also gives the padding at the row ends a defined value.
    result.fill(0);
    result.setColorTable(source.colorTable());
    const int bytes = PixelBytes(source);
    std::vector<qint64> column(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        column[size_t(x)] = qint64(x) * source.width() / width;
    for (int y = 0; y < height; ++y) {
        const uchar* src = source.constScanLine(int(qint64(y) * source.height() / height));
        uchar* dst = result.scanLine(y);
        for (int x = 0; x < width; ++x)
            CopyPixel(src, column[size_t(x)], dst, x, bytes);
        if (const int rc = status.Report(y + 1, height); rc != IMG_SUCCESS)
            return rc;
    }
    out = std::move(result);
    return IMG_SUCCESS;
}

// Applies a lookup table to every colour channel: to the table of an indexed bitmap, to the
// pixels otherwise (never to alpha).
int ApplyLut(const BitmapData& source, const std::array<uchar, 256>& lut, StatusReporter& status, BitmapData& out)
{
    // The copy shares its pixels with source until scanLine detaches it, so writing to out leaves
    // the source intact.
    out = source;
    if (source.bitsPerPixel <= 8) {
        QList<QRgb> table = source.image.colorTable();
        for (QRgb& c : table)
            c = qRgba(lut[qRed(c)], lut[qGreen(c)], lut[qBlue(c)], qAlpha(c));
        out.image.setColorTable(table);
        return status.Report(1, 1);
    }
    const int w = source.image.width();
    const bool alpha = source.bitsPerPixel == 32;
    return BuildRows(out, status, [&](int y, uchar* dst) {
        const uchar* src = source.image.constScanLine(y);
        // One table serves all colour channels, so their order in memory is irrelevant. Only alpha
        // must be told apart, which is the fourth byte of a little-endian ARGB32 pixel.
        for (int i = 0; i < w * (alpha ? 4 : 3); ++i)
            dst[i] = (alpha && i % 4 == 3) ? src[i] : lut[src[i]];
    });
}

} // namespace

QImage StretchNearest(const QImage& source, int width, int height)
{
    if (source.isNull() || width <= 0 || height <= 0)
        return {};
    // CopyPixel reads bits from the highest down, so the opposite bit order has to be converted
    // first.
    const QImage normal = source.format() == QImage::Format_MonoLSB ? source.convertToFormat(QImage::Format_Mono) : source;
    StatusReporter none;
    QImage out;
    // The return code can be ignored here: out is assigned only on success, so a failure gives the
    // caller a null image.
    Stretch(normal, width, height, none, out);
    return out;
}

// Runs build on the current pixels and adopts what it made. The result starts out empty and is
// taken over whole, so build must also fill in the depth and resolution, either through Blank or
// by copying src. Error codes from build are passed on unchanged.
int LBitmapBase::Replace(const std::function<int(const BitmapData&, StatusReporter&, BitmapData&)>& build)
{
    if (!IsAllocated())
        return IMG_ERROR_NO_BITMAP;
    StatusReporter status = Reporter();
    BitmapData result;
    const int rc = build(Data(), status, result);
    if (rc == IMG_SUCCESS)
        Adopt(std::move(result));
    return rc;
}

int LBitmapBase::Flip()
{
    return Replace([](const BitmapData& src, StatusReporter& status, BitmapData& result) {
        const int h = src.image.height();
        if (const int rc = Blank(src, src.image.width(), h, result); rc != IMG_SUCCESS)
            return rc;
        // Whole rows are copied, padding included, which relies on the result having the same
        // width and depth as the source.
        const size_t bytes = size_t(src.image.bytesPerLine());
        return BuildRows(result, status, [&](int y, uchar* dst) { std::memcpy(dst, src.image.constScanLine(h - 1 - y), bytes); });
    });
}

int LBitmapBase::Reverse()
{
    return Replace([](const BitmapData& src, StatusReporter& status, BitmapData& result) {
        const int w = src.image.width(), bytes = PixelBytes(src.image);
        if (const int rc = Blank(src, w, src.image.height(), result); rc != IMG_SUCCESS)
            return rc;
        return BuildRows(result, status, [&](int y, uchar* dst) {
            const uchar* row = src.image.constScanLine(y);
            for (int x = 0; x < w; ++x)
                CopyPixel(row, w - 1 - x, dst, x, bytes);
        });
    });
}

int LBitmapBase::Rotate(int angle, unsigned flags, COLORREF fillColor)
{
    // The angle is in hundredths of a degree. The remainder keeps the sign of a negative angle,
    // hence the second step: -9000 becomes 27000, and 45000 becomes 9000.
    const int turn = ((angle % 36000) + 36000) % 36000;
    return Replace([&](const BitmapData& src, StatusReporter& status, BitmapData& result) {
        const int w = src.image.width(), h = src.image.height(), bytes = PixelBytes(src.image);
        if (turn % 9000 == 0) {
            // Quarter turns move every pixel exactly, so a 100 x 200 page becomes 200 x 100.
            const bool sideways = turn == 9000 || turn == 27000;
            if (const int rc = Blank(src, sideways ? h : w, sideways ? w : h, result); rc != IMG_SUCCESS)
                return rc;
            return BuildRows(result, status, [&](int y, uchar* dst) {
                const int width = result.image.width();
                for (int x = 0; x < width; ++x) {
                    // Positive angles turn clockwise. For a 100 x 200 source turned by 9000, the
                    // top left pixel of the result comes from (0, 199), the bottom left of the
                    // source. This path ignores flags and fillColor, as no corner is left
                    // uncovered.
                    const int sx = turn == 0 ? x : turn == 9000 ? y : turn == 18000 ? w - 1 - x : w - 1 - y;
                    const int sy = turn == 0 ? y : turn == 9000 ? h - 1 - x : turn == 18000 ? h - 1 - y : x;
                    CopyPixel(src.image.constScanLine(sy), sx, dst, x, bytes);
                }
            });
        }
        const double radians = turn / 100.0 * std::numbers::pi / 180.0;
        const double c = std::cos(radians), s = std::sin(radians);
        qint64 newW = w, newH = h;
        if (flags & ROTATE_RESIZE) {
            // The box around the turned bitmap: 100 x 200 at 3000 needs 186.6 by 223.2, so 187 x
            // 224. The small subtraction stops rounding noise just above a whole number from
            // adding a pixel. Without ROTATE_RESIZE the size stays and the corners are cut off.
            newW = qint64(std::ceil(std::abs(w * c) + std::abs(h * s) - 1e-6));
            newH = qint64(std::ceil(std::abs(w * s) + std::abs(h * c) - 1e-6));
        }
        if (const int rc = Blank(src, newW, newH, result); rc != IMG_SUCCESS)
            return rc;
        const auto fill = StoredColour(src, qRgb(GetRValue(fillColor), GetGValue(fillColor), GetBValue(fillColor)));
        const double halfW = newW / 2.0, halfH = newH / 2.0;
        // Each destination pixel takes the source pixel under its centre turned back.
        return BuildRows(result, status, [&](int y, uchar* dst) {
            const double dy = y + 0.5 - halfH;
            for (qint64 x = 0; x < newW; ++x) {
                const double dx = x + 0.5 - halfW;
                // Rounding down before the range test matters: -0.3 becomes -1 and gets the fill
                // colour, while a plain cast would make it 0 and widen the edge.
                const double sx = std::floor(dx * c + dy * s + w / 2.0);
                const double sy = std::floor(-dx * s + dy * c + h / 2.0);
                if (sx >= 0 && sx < w && sy >= 0 && sy < h)
                    CopyPixel(src.image.constScanLine(int(sy)), qint64(sx), dst, x, bytes);
                else
                    CopyPixel(fill.data(), 0, dst, x, bytes);
            }
        });
    });
}

int LBitmapBase::Trim(int left, int top, int width, int height)
{
    // The rectangle must lie wholly inside the bitmap; it is not clipped. The sums are 64-bit so
    // that a huge left or top cannot wrap round and pass. Without a bitmap the test is skipped and
    // Replace gives the error.
    if (IsAllocated() && (left < 0 || top < 0 || width <= 0 || height <= 0 || qint64(left) + width > GetWidth() ||
                          qint64(top) + height > GetHeight()))
        return IMG_ERROR_INVALID_PARAMETER;
    return Replace([&](const BitmapData& src, StatusReporter& status, BitmapData& result) {
        result = src;
        result.image = src.image.copy(left, top, width, height);
        return result.image.isNull() ? IMG_ERROR_NO_MEMORY : status.Report(1, 1);
    });
}

int LBitmapBase::Invert()
{
    std::array<uchar, 256> lut{};
    for (int i = 0; i < 256; ++i)
        lut[size_t(i)] = uchar(255 - i);
    // For up to 8 bits a pixel only the colour table is inverted; the stored indices keep their
    // values.
    return Replace([&](const BitmapData& src, StatusReporter& status, BitmapData& result) { return ApplyLut(src, lut, status, result); });
}

int LBitmapBase::ChangeIntensity(int change)
{
    if (change < -1000 || change > 1000)
        return IsAllocated() ? IMG_ERROR_INVALID_PARAMETER : IMG_ERROR_NO_BITMAP;
    std::array<uchar, 256> lut{};
    // The shift is the same for each level, and its division drops the fraction: 500 adds 127, so
    // 100 becomes 227 and 200 stops at 255. A change between -3 and 3 has no effect.
    for (int i = 0; i < 256; ++i)
        lut[size_t(i)] = uchar(std::clamp(i + 255 * change / 1000, 0, 255));
    return Replace([&](const BitmapData& src, StatusReporter& status, BitmapData& result) { return ApplyLut(src, lut, status, result); });
}

int LBitmapBase::ChangeContrast(int change)
{
    if (change < -1000 || change > 1000)
        return IsAllocated() ? IMG_ERROR_INVALID_PARAMETER : IMG_ERROR_NO_BITMAP;
    // Below 0 the values move towards the middle grey, above 0 away from it; 1000 leaves only
    // black and white.
    const double factor = change >= 1000 ? 1e6 : change >= 0 ? 1000.0 / (1000 - change) : (1000.0 + change) / 1000.0;
    std::array<uchar, 256> lut{};
    // The distance from 128 is scaled: a change of 500 gives factor 2, so 100 becomes 72, and -500
    // gives 0.5, so 100 becomes 114. 128 itself stays put at any factor. The factor of 1e6 stands
    // in for a division by zero and still keeps the product within an int.
    for (int i = 0; i < 256; ++i)
        lut[size_t(i)] = uchar(std::clamp(int(std::lround(128 + (i - 128) * factor)), 0, 255));
    return Replace([&](const BitmapData& src, StatusReporter& status, BitmapData& result) { return ApplyLut(src, lut, status, result); });
}

int LBitmapBase::Size(int width, int height)
{
    if (IsAllocated())
        if (const int rc = CheckImageSize(width, height, GetBitsPerPixel()); rc != IMG_SUCCESS)
            return rc;
    return Replace([&](const BitmapData& src, StatusReporter& status, BitmapData& result) {
        // Depth and resolution are carried over unscaled, so doubling the pixels of a bitmap also
        // doubles its size in inches.
        result = src;
        return Stretch(src.image, width, height, status, result.image);
    });
}
