// PCX through GraphicsMagick. The 128-byte header and the runs after it are checked here first,
// so that the sizes GraphicsMagick will allocate for are known to be within the image limit and
// covered by the bytes present.
#include "imaging/ImageCodecs.h"
#include "imaging/ImageLimits.h"
#include "imaging/ImagingErrors.h"
#include "imaging/PixelHelpers.h"

#include <Magick++.h>

#include <mutex>

namespace codec {
namespace {

// GraphicsMagick's pixel macros name its types without their namespace.
using MagickLib::Quantum;

constexpr qint64 kHeaderSize = 128;
// GraphicsMagick holds every pixel in 8 bytes (16 bits per channel) besides its index.
constexpr qint64 kMagickBytesPerPixel = 10;

struct PcxHeader {
    qint64 width = 0;
    qint64 height = 0;
    // Bytes of scan lines the picture needs: planes times bytes per plane line, for each row.
    qint64 lineBytes = 0;
    bool runLength = true;
    // Depth of the picture to be made, not of one plane: 1, 4, 8, 24 or 32.
    int bpp = 0;
    int xResolution = 0;
    int yResolution = 0;
};

// Fills h from the fixed header fields without touching the bytes after them. On an error h may be
// partly filled, so callers use it only after IMG_SUCCESS.
int ParseHeader(const uchar* p, qint64 size, PcxHeader& h)
{
    if (size < kHeaderSize || p[0] != 0x0A || p[2] > 1)
        return IMG_ERROR_FILE_FORMAT;
    const int bits = p[3], planes = p[65];
    const qint64 xMin = pix::U16(p + 4), yMin = pix::U16(p + 6), xMax = pix::U16(p + 8), yMax = pix::U16(p + 10);
    if (xMax < xMin || yMax < yMin)
        return IMG_ERROR_FILE_DAMAGED;
    // Both corners are inclusive: xMin 0 and xMax 639 give 640 columns. The largest possible side
    // is therefore 65536.
    h.width = xMax - xMin + 1;
    h.height = yMax - yMin + 1;
    // Three or four 8-bit planes make 24 or 32 bits. Several 1-bit planes form one index per
    // pixel, so 1 bit in 3 planes gives depth 3 and is held as a 4-bit picture, as is a single
    // 2-bit plane.
    const int depth = bits * planes;
    if (bits == 8 && (planes == 1 || planes == 3 || planes == 4))
        h.bpp = depth;
    else if ((bits == 1 && planes >= 1 && planes <= 4) || ((bits == 2 || bits == 4) && planes == 1))
        h.bpp = depth == 1 ? 1 : 4;
    else
        return IMG_ERROR_UNSUPPORTED;
    // A plane's line must hold the whole width, rounded up to bytes: 10 pixels of 1 bit need (10 +
    // 7) / 8 = 2. Longer lines are accepted as padding, and the padding counts in lineBytes
    // because it is stored as well.
    if (pix::U16(p + 66) < (h.width * bits + 7) / 8)
        return IMG_ERROR_FILE_DAMAGED;
    h.lineBytes = qint64(pix::U16(p + 66)) * planes;
    h.runLength = p[2] == 1;
    h.xResolution = SaneResolution(pix::U16(p + 12));
    h.yResolution = SaneResolution(pix::U16(p + 14));
    return IMG_SUCCESS;
}

// Whether the bytes after the header decode to every scan line the header claims. A run takes
// two bytes for at most 63, so a claim is checked by walking the runs, which stops as soon as
// the picture is full; GraphicsMagick would allocate the whole picture first and only then find
// the data missing.
bool DataCoversPicture(const uchar* data, qint64 size, const PcxHeader& h)
{
    const qint64 need = h.lineBytes * h.height;
    if (!h.runLength)
        return size - kHeaderSize >= need;
    qint64 decoded = 0;
    for (qint64 i = kHeaderSize; i < size && decoded < need;) {
        // Two high bits set mark a run whose low six bits are its length: 0xC5 followed by a value
        // adds five bytes and consumes two. A byte without both bits stands for itself. A run
        // marker that is the last byte present has no value and adds nothing.
        if ((data[i] & 0xC0) == 0xC0) {
            if (i + 1 >= size)
                break;
            decoded += data[i] & 0x3F;
            i += 2;
        } else {
            ++decoded;
            ++i;
        }
    }
    // The last run may overshoot the picture, hence the comparison by "at least". Only the total
    // is counted; runs are not matched to line ends.
    return decoded >= need;
}

// Called before each decode and encode. The library is started once even when several threads
// arrive together, while the limits are set on every call and so follow what ImageByteLimit()
// answers at that time.
void InitializeMagick()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The program keeps its own handlers for fatal signals.
        MagickLib::InitializeMagickEx(nullptr, MAGICK_OPT_NO_SIGNAL_HANDER, nullptr);
    });
    const qint64 pixels = ImageByteLimit() / kMagickBytesPerPixel;
    MagickLib::SetMagickResourceLimit(MagickLib::PixelsResource, pixels);
    MagickLib::SetMagickResourceLimit(MagickLib::WidthResource, kMaxImageDimension);
    MagickLib::SetMagickResourceLimit(MagickLib::HeightResource, kMaxImageDimension);
}

uchar Byte(MagickLib::Quantum q) { return uchar(ScaleQuantumToChar(q)); }

// Copies the decoded pixels out of m, which stays the caller's. The result is assigned only after
// the last row, so a failure leaves out as it was.
int FromMagick(MagickLib::Image* m, const PcxHeader& h, BitmapData& out)
{
    const int w = int(h.width);
    const int paletteSize = pix::PaletteSize(h.bpp);
    // The palette is kept only when GraphicsMagick holds one that fits the header's depth. A 4-bit
    // header with 16 colours stays at 4 bits; with more than 16 it would become 24 or 32, since an
    // index could no longer be stored.
    const bool indexed = m->storage_class == MagickLib::PseudoClass && paletteSize > 0 && m->colors > 0 &&
                         m->colors <= unsigned(paletteSize);
    const int bpp = indexed ? h.bpp : (m->matte ? 32 : 24);
    QImage image;
    if (const int rc = AllocateImage(h.width, h.height, bpp, image); rc != IMG_SUCCESS)
        return rc;
    if (indexed) {
        QList<QRgb> table = image.colorTable();
        // Entries from m->colors on keep what the image's table already held.
        for (unsigned i = 0; i < m->colors; ++i)
            table[int(i)] = qRgb(Byte(m->colormap[i].red), Byte(m->colormap[i].green), Byte(m->colormap[i].blue));
        image.setColorTable(table);
    }
    for (int y = 0; y < int(h.height); ++y) {
        const MagickLib::PixelPacket* px = MagickLib::AcquireImagePixels(m, 0, y, unsigned(w), 1, &m->exception);
        if (!px)
            return IMG_ERROR_FILE_DAMAGED;
        uchar* dst = image.scanLine(y);
        if (indexed) {
            // The indexes belong to the row acquired just above, so this has to follow
            // AcquireImagePixels for each row.
            const MagickLib::IndexPacket* ix = MagickLib::AccessImmutableIndexes(m);
            if (!ix)
                return IMG_ERROR_FILE_DAMAGED;
            for (int x = 0; x < w; ++x) {
                // An index outside the colour map becomes 0, so no pixel points past the entries
                // copied above.
                const int index = ix[x] < m->colors ? int(ix[x]) : 0;
                // The leftmost pixel is the highest bit: x = 10 is byte 1, mask 0x80 >> 2 = 0x20.
                // Zeros are written as well as ones, so the row's earlier contents do not matter.
                if (bpp == 1)
                    dst[x / 8] = uchar(index ? dst[x / 8] | (0x80 >> (x % 8)) : dst[x / 8] & ~(0x80 >> (x % 8)));
                else
                    dst[x] = uchar(index);
            }
        } else if (bpp == 24) {
            for (int x = 0; x < w; ++x)
                dst[3 * x] = Byte(px[x].red), dst[3 * x + 1] = Byte(px[x].green), dst[3 * x + 2] = Byte(px[x].blue);
        } else {
            auto* argb = reinterpret_cast<QRgb*>(dst);
            // Opacity runs opposite to alpha: 0 is opaque and becomes alpha 255.
            for (int x = 0; x < w; ++x)
                argb[x] = qRgba(Byte(px[x].red), Byte(px[x].green), Byte(px[x].blue), 255 - Byte(px[x].opacity));
        }
    }
    out.image = std::move(image);
    out.bitsPerPixel = bpp;
    out.xResolution = h.xResolution;
    out.yResolution = h.yResolution;
    return IMG_SUCCESS;
}

// True for black and white in either order. Alpha is masked off, and a missing entry reads as 0,
// so an empty table gives two blacks and false.
bool IsBlackAndWhite(const QList<QRgb>& table)
{
    const QRgb a = table.value(0) & 0xFFFFFF, b = table.value(1) & 0xFFFFFF;
    return (a == 0 && b == 0xFFFFFF) || (a == 0xFFFFFF && b == 0);
}

// Fills m row by row from the bitmap; m must already have the bitmap's width and height. False
// means that GraphicsMagick could not supply or take back its colour map or pixels.
bool ToMagick(const BitmapData& bitmap, MagickLib::Image* m)
{
    const QImage& image = bitmap.image;
    const int w = image.width(), h = image.height(), bpp = bitmap.bitsPerPixel;
    const int paletteSize = pix::PaletteSize(bpp);
    const QList<QRgb> table = image.colorTable();
    if (paletteSize > 0) {
        // This also makes m a palette image, which is why only the other branch sets the storage
        // class.
        if (!MagickLib::AllocateImageColormap(m, unsigned(paletteSize)))
            return false;
        for (int i = 0; i < paletteSize; ++i) {
            // A table shorter than the depth allows is filled up with black.
            const QRgb c = table.value(i, qRgb(0, 0, 0));
            m->colormap[i].red = ScaleCharToQuantum(qRed(c));
            m->colormap[i].green = ScaleCharToQuantum(qGreen(c));
            m->colormap[i].blue = ScaleCharToQuantum(qBlue(c));
            m->colormap[i].opacity = OpaqueOpacity;
        }
    } else {
        m->storage_class = MagickLib::DirectClass;
    }
    m->matte = bpp == 32;
    for (int y = 0; y < h; ++y) {
        // Gives a row to be overwritten; the index pointer fetched below refers to this same row,
        // and SyncImagePixels must hand it back before the next one is requested.
        MagickLib::PixelPacket* px = MagickLib::SetImagePixels(m, 0, y, unsigned(w), 1);
        if (!px)
            return false;
        const uchar* src = image.constScanLine(y);
        if (paletteSize > 0) {
            MagickLib::IndexPacket* ix = MagickLib::AccessMutableIndexes(m);
            for (int x = 0; x < w; ++x) {
                // At 1 bit, x = 10 reads byte 1 shifted right by 5. At 4 and 8 bits each byte
                // holds one index, capped at the last entry: a byte of 20 in a 4-bit picture
                // becomes 15, which keeps the colour map lookup below in range.
                const int index = bpp == 1 ? (src[x / 8] >> (7 - x % 8)) & 1 : std::min<int>(src[x], paletteSize - 1);
                ix[x] = MagickLib::IndexPacket(index);
                px[x] = m->colormap[index];
            }
        } else {
            for (int x = 0; x < w; ++x) {
                const QRgb c = bpp == 24 ? qRgb(src[3 * x], src[3 * x + 1], src[3 * x + 2])
                                         : reinterpret_cast<const QRgb*>(src)[x];
                px[x].red = ScaleCharToQuantum(qRed(c));
                px[x].green = ScaleCharToQuantum(qGreen(c));
                px[x].blue = ScaleCharToQuantum(qBlue(c));
                // The reverse of the conversion in FromMagick. A 24-bit colour has alpha 255 from
                // qRgb and so gets opacity 0.
                px[x].opacity = ScaleCharToQuantum(255 - qAlpha(c));
            }
        }
        if (!MagickLib::SyncImagePixels(m))
            return false;
    }
    // The writer trusts these hints to choose between 1 and 8 bits; the blank image this was
    // made from left them set.
    const bool blackAndWhite = bpp == 1 && IsBlackAndWhite(table);
    m->is_monochrome = m->is_grayscale = blackAndWhite ? 1 : 0;
    m->x_resolution = bitmap.xResolution;
    m->y_resolution = bitmap.yResolution;
    m->units = MagickLib::PixelsPerInchResolution;
    return true;
}

} // namespace

// The checks run from cheap to costly, and GraphicsMagick sees the bytes only when all have
// passed. Exceptions end here as an error code.
int DecodePcx(const uchar* data, qint64 size, BitmapData& out)
{
    PcxHeader h;
    if (const int rc = ParseHeader(data, size, h); rc != IMG_SUCCESS)
        return rc;
    if (const int rc = CheckImageSize(h.width, h.height, h.bpp); rc != IMG_SUCCESS)
        return rc;
    // A limit of its own, because GraphicsMagick's cost does not depend on the depth: 10000 by
    // 10000 pixels at 1 bit are 12.5 million bytes of picture but count as 1000 million here.
    if (h.width * h.height * kMagickBytesPerPixel > ImageByteLimit())
        return IMG_ERROR_IMAGE_TOO_LARGE;
    if (!DataCoversPicture(data, size, h))
        return IMG_ERROR_FILE_DAMAGED;
    try {
        InitializeMagick();
        // Warnings are thrown too: GraphicsMagick warns and fills in when the pixels run out.
        Magick::Image image;
        image.quiet(false);
        image.magick("PCX");
        image.read(Magick::Blob(data, size_t(size)));
        MagickLib::Image* m = image.image();
        // FromMagick walks rows and columns by the header's size, so the decoded image must match
        // it exactly. m belongs to image and is valid only while that lives.
        if (!m || qint64(m->columns) != h.width || qint64(m->rows) != h.height)
            return IMG_ERROR_FILE_DAMAGED;
        return FromMagick(m, h, out);
    } catch (...) {
        return IMG_ERROR_FILE_DAMAGED;
    }
}

int EncodePcx(const BitmapData& bitmap, QByteArray& out)
{
    if (bitmap.IsNull())
        return IMG_ERROR_NO_BITMAP;
    const qint64 w = bitmap.image.width(), h = bitmap.image.height();
    // The format stores coordinates in 16 bits.
    if (w > 0xFFFF || h > 0xFFFF)
        return IMG_ERROR_IMAGE_TOO_LARGE;
    if (w * h * kMagickBytesPerPixel > ImageByteLimit())
        return IMG_ERROR_IMAGE_TOO_LARGE;
    try {
        InitializeMagick();
        Magick::Image image(Magick::Geometry(unsigned(w), unsigned(h)), Magick::Color(0, 0, 0));
        // Makes this the only reference to the underlying image before ToMagick writes through the
        // raw pointer.
        image.modifyImage();
        if (!ToMagick(bitmap, image.image()))
            return IMG_ERROR_NO_MEMORY;
        Magick::Blob blob;
        image.magick("PCX");
        image.write(&blob);
        // Copies the bytes, since the blob releases its own when it goes out of scope.
        out = QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
        return out.isEmpty() ? IMG_FAILURE : IMG_SUCCESS;
    } catch (...) {
        return IMG_FAILURE;
    }
}

} // namespace codec
