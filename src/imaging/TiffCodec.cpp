// TIFF on libtiff over a QIODevice: every page, keeping bilevel, grey and palette pages at
// their depth; other layouts (tiles, planes, 8-bit CMYK, 16 bits) through libtiff's RGBA reader.
#include "imaging/ImageCodecs.h"
#include "imaging/ImageLimits.h"
#include "imaging/ImagingErrors.h"
#include "imaging/PixelHelpers.h"

#include <QBuffer>

#include <tiffio.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace codec {
namespace {

QIODevice* Device(thandle_t handle) { return static_cast<QIODevice*>(handle); }

tmsize_t ReadProc(thandle_t h, void* buffer, tmsize_t size)
{
    return Device(h)->read(static_cast<char*>(buffer), size);
}

tmsize_t WriteProc(thandle_t h, void* buffer, tmsize_t size)
{
    return Device(h)->write(static_cast<const char*>(buffer), size);
}

toff_t SeekProc(thandle_t h, toff_t offset, int whence)
{
    QIODevice* device = Device(h);
    const qint64 base = whence == SEEK_CUR ? device->pos() : whence == SEEK_END ? device->size() : 0;
    const qint64 position = base + static_cast<qint64>(offset);
    if (offset > toff_t(std::numeric_limits<qint64>::max() / 2) || position < 0 || !device->seek(position))
        return toff_t(-1);
    return toff_t(position);
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return toff_t(Device(h)->size()); }
// Bytes already in memory are mapped: libtiff's RGBA reader refuses uncompressed tiles read
// through its own buffers (it compares them with the tile size after rounding them up). A file
// is never mapped: one that shrinks while it is read would fault in the mapping, where a read
// only comes back short.
int MapProc(thandle_t h, void** base, toff_t* size)
{
    const auto* buffer = qobject_cast<QBuffer*>(Device(h));
    if (!buffer || buffer->isWritable())
        return 0;
    *base = const_cast<char*>(buffer->data().constData());
    *size = toff_t(buffer->data().size());
    return 1;
}
void UnmapProc(thandle_t, void*, toff_t) {}

// Messages of a damaged file are the caller's to turn into a code; nothing goes to stderr.
int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

TiffHandle Open(QIODevice& device, const char* mode)
{
    // libtiff reads the header from wherever the device stands.
    if (!device.seek(0))
        return nullptr;
    std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)> options(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(ImageByteLimit()));
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Quiet, nullptr);
    return TiffHandle(TIFFClientOpenExt("image", mode, &device, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                        MapProc, UnmapProc, options.get()));
}

int Resolution(TIFF* tif, ttag_t tag)
{
    float value = 0;
    uint16_t unit = RESUNIT_INCH;
    if (!TIFFGetField(tif, tag, &value) || !std::isfinite(value) || value <= 0 || value > 1e6f)
        return 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    return SaneResolution(unit == RESUNIT_INCH ? int(std::lround(value)) : unit == RESUNIT_CENTIMETER ? int(std::lround(value * 2.54)) : 0);
}

QList<QRgb> TableFor(TIFF* tif, uint16_t photometric, int bitsPerSample, int bpp)
{
    const int count = 1 << bitsPerSample;
    QList<QRgb> table = pix::GreyTable(count);
    if (photometric == PHOTOMETRIC_MINISWHITE) {
        for (int i = 0; i < count; ++i)
            table[i] = pix::GreyTable(count)[count - 1 - i];
    } else if (photometric == PHOTOMETRIC_PALETTE) {
        uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        table = QList<QRgb>(bpp == 1 ? 2 : 256, qRgb(0, 0, 0));
        if (TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b)) {
            // Some writers store 8-bit values although the field is 16 bits wide.
            bool eightBit = true;
            for (int i = 0; i < count; ++i)
                eightBit = eightBit && r[i] < 256 && g[i] < 256 && b[i] < 256;
            const int shift = eightBit ? 0 : 8;
            for (int i = 0; i < count; ++i)
                table[i] = qRgb(r[i] >> shift, g[i] >> shift, b[i] >> shift);
        }
    }
    return table;
}

struct PageLayout {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bitsPerSample = 1;
    uint16_t samples = 1;
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t compression = COMPRESSION_NONE;
    uint16_t inkSet = INKSET_CMYK;
    bool alpha = false;
    bool premultiplied = false;
};

PageLayout ReadLayout(TIFF* tif)
{
    PageLayout l;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bitsPerSample);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &l.compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &l.inkSet);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric))
        l.photometric = l.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE;
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extraCount > 0) {
        l.alpha = extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA;
        l.premultiplied = extra[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    // JPEG-compressed colour is stored as YCbCr; libjpeg hands it over as RGB.
    if (l.compression == COMPRESSION_JPEG && l.photometric == PHOTOMETRIC_YCBCR &&
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB))
        l.photometric = PHOTOMETRIC_RGB;
    return l;
}

// Colour at 2 or 4 bits a sample, and CMYK at 16, which libtiff's RGBA reader has no routine for.
bool IsSmallRgb(const PageLayout& l)
{
    return (l.bitsPerSample == 2 || l.bitsPerSample == 4) && l.photometric == PHOTOMETRIC_RGB && (l.samples == 3 || l.samples == 4);
}
bool IsCmyk16(const PageLayout& l)
{
    return l.bitsPerSample == 16 && l.photometric == PHOTOMETRIC_SEPARATED && l.inkSet == INKSET_CMYK && l.samples >= 4;
}

bool ReadsLineByLine(TIFF* tif, const PageLayout& l)
{
    if (TIFFIsTiled(tif) || (l.planar != PLANARCONFIG_CONTIG && l.samples > 1))
        return false;
    const int b = l.bitsPerSample;
    if (l.samples == 1 && (b == 1 || b == 2 || b == 4 || b == 8))
        return l.photometric == PHOTOMETRIC_MINISWHITE || l.photometric == PHOTOMETRIC_MINISBLACK ||
               l.photometric == PHOTOMETRIC_PALETTE;
    if (IsSmallRgb(l) || IsCmyk16(l))
        return true;
    return b == 8 && l.photometric == PHOTOMETRIC_RGB && (l.samples == 3 || l.samples == 4);
}

// Layouts neither path reads are refused as such rather than found damaged half-way.
bool Readable(TIFF* tif, const PageLayout& l, bool lineByLine)
{
    if (lineByLine)
        return true;
    if (IsSmallRgb(l) || IsCmyk16(l))
        return false;  // tiled or in planes: the RGBA reader has no routine for them either
    char message[1024];
    return TIFFRGBAImageOK(tif, message) != 0;
}

int BppOf(const PageLayout& l, bool lineByLine)
{
    if (!lineByLine)
        return l.alpha ? 32 : 24;
    if (l.samples == 1)
        return l.bitsPerSample == 1 ? 1 : l.bitsPerSample == 8 ? 8 : 4;
    if (IsCmyk16(l))
        return 24;
    return l.samples == 4 && l.alpha ? 32 : 24;
}

// Colour from premultiplied samples, rounded as Qt rounds its own conversions.
int Unpremultiply(int c, int a) { return a > 0 ? std::min(255, (c * 255 + a / 2) / a) : 0; }

// Sample i of a row packed at bits (2, 4 or 16) a sample, scaled to 0..255 for the smaller ones.
int PackedSample(const uchar* src, qint64 i, int bits)
{
    if (bits == 16) {
        uint16_t v;
        std::memcpy(&v, src + 2 * i, 2);
        return v;
    }
    const qint64 bit = i * bits;
    const int max = (1 << bits) - 1;
    return ((src[bit / 8] >> (8 - bits - bit % 8)) & max) * 255 / max;
}

void ConvertLine(const PageLayout& l, const uchar* src, uchar* dst, int width)
{
    const int b = l.bitsPerSample;
    if (l.samples == 1) {
        if (b == 1 || b == 8) {
            std::memcpy(dst, src, size_t(b == 1 ? (width + 7) / 8 : width));
        } else {
            const int perByte = 8 / b, mask = (1 << b) - 1;
            for (int x = 0; x < width; ++x)
                dst[x] = uchar((src[x / perByte] >> (8 - b * (x % perByte + 1))) & mask);
        }
    } else if (IsCmyk16(l)) {
        // As libtiff turns 8-bit CMYK into RGB, at the samples' full precision.
        const qint64 n = l.samples;
        for (int x = 0; x < width; ++x) {
            const qint64 k = 65535 - PackedSample(src, n * x + 3, 16);
            for (int c = 0; c < 3; ++c) {
                const qint64 v = (65535 - PackedSample(src, n * x + c, 16)) * k / 65535;
                dst[3 * x + c] = uchar((v + 128) / 257);
            }
        }
    } else if (IsSmallRgb(l)) {
        const bool withAlpha = l.samples == 4 && l.alpha;
        for (int x = 0; x < width; ++x) {
            const qint64 i = qint64(l.samples) * x;
            const int r = PackedSample(src, i, b), g = PackedSample(src, i + 1, b), bl = PackedSample(src, i + 2, b);
            if (!withAlpha) {
                dst[3 * x] = uchar(r), dst[3 * x + 1] = uchar(g), dst[3 * x + 2] = uchar(bl);
                continue;
            }
            const int a = PackedSample(src, i + 3, b);
            auto un = [&](int c) { return l.premultiplied ? Unpremultiply(c, a) : c; };
            reinterpret_cast<QRgb*>(dst)[x] = qRgba(un(r), un(g), un(bl), a);
        }
    } else if (l.samples == 3 || !l.alpha) {
        for (int x = 0; x < width; ++x)
            std::memcpy(dst + 3 * x, src + l.samples * x, 3);
    } else {
        auto* argb = reinterpret_cast<QRgb*>(dst);
        for (int x = 0; x < width; ++x) {
            const uchar* p = src + 4 * x;
            const int a = p[3];
            auto un = [&](int c) { return l.premultiplied ? Unpremultiply(c, a) : c; };
            argb[x] = qRgba(un(p[0]), un(p[1]), un(p[2]), a);
        }
    }
}

// The most bytes that stored bytes of a compression can decode to, for a strip or tile of rows
// rows; -1 where the compression has no useful bound. These are the formats' own limits: a
// PackBits run gives 128 bytes for 2; deflate's longest match, 258 bytes, takes 2 bits; a TIFF
// LZW code emits at most one byte more than the code before it within a table of 4094 codes of
// 9 to 12 bits, 1,362 bytes per byte at most; a fax row takes at least one bit. In JPEG every
// block of 8 x 8 samples of every component takes at least one bit (a DC code; a sequential
// scan adds an end-of-block code), and the component sampled most often has a block for every
// 64 pixels, so a byte gives at most 512 pixels of `pixelBytes` each, however the others are
// subsampled.
qint64 MostDecoded(uint16_t compression, qint64 stored, qint64 rows, qint64 rowBytes, qint64 pixelBytes)
{
    switch (compression) {
    case COMPRESSION_NONE:
        return stored;
    case COMPRESSION_PACKBITS:
        return stored * 64 + 128;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        return stored * 1032 + 258;
    case COMPRESSION_LZW:
        return stored * 1400 + 4096;
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
        return std::min(rows, stored * 8) * rowBytes;
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG:
        return stored * 512 * pixelBytes;
    default:
        return -1;
    }
}

// Whether every strip or tile holds bytes enough to decode to what the page needs of it: a
// page whose pixels could only come from a header's claim is refused before anything is
// allocated for it. Strips that share bytes count them each time, as each is decoded.
bool DataCoversPage(TIFF* tif, const PageLayout& l)
{
    const qint64 fileSize = qint64(TIFFGetSizeProc(tif)(TIFFClientdata(tif)));
    const bool tiled = TIFFIsTiled(tif);
    const uint32_t count = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    if (count == 0)
        return false;
    uint32_t tileLength = 0, tileWidth = 0, rowsPerStrip = l.height;
    if (tiled) {
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    }
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, std::max<uint32_t>(l.height, 1));
    const qint64 stripsPerPlane = (qint64(l.height) + rowsPerStrip - 1) / rowsPerStrip;
    const qint64 tileBytes = tiled ? qint64(TIFFTileSize64(tif)) : 0;
    const qint64 tileRowBytes = tiled ? qint64(TIFFTileRowSize64(tif)) : 0;
    for (uint32_t i = 0; i < count; ++i) {
        qint64 rows = 0, need = 0, rowBytes = 0;
        if (tiled) {
            rows = tileLength, need = tileBytes, rowBytes = tileRowBytes;
        } else {
            const qint64 first = (i % stripsPerPlane) * rowsPerStrip;
            rows = std::min<qint64>(rowsPerStrip, qint64(l.height) - first);
            need = qint64(TIFFVStripSize64(tif, uint32_t(rows)));
            rowBytes = rows > 0 ? need / rows : 0;
        }
        const qint64 offset = qint64(TIFFGetStrileOffset(tif, i));
        const qint64 present = std::clamp<qint64>(fileSize - offset, 0, qint64(TIFFGetStrileByteCount(tif, i)));
        const qint64 across = tiled ? qint64(tileWidth) : qint64(l.width);
        const qint64 pixelBytes = across > 0 ? (rowBytes + across - 1) / across : rowBytes;
        const qint64 most = MostDecoded(l.compression, present, rows, rowBytes, pixelBytes);
        if (most >= 0 && most < need)
            return false;
    }
    return true;
}

// The RGBA reader decodes a band of rows at a time straight into the page. It hands colour over
// premultiplied whatever the file stores, and grey with alpha as the file stores it; the page
// keeps colour that is not premultiplied.
bool HandedOverPremultiplied(const PageLayout& l)
{
    return l.premultiplied || (l.alpha && l.samples >= 4 && (l.photometric == PHOTOMETRIC_RGB || l.photometric == PHOTOMETRIC_YCBCR));
}

int ReadThroughRgba(TIFF* tif, const PageLayout& l, int bpp, StatusReporter& status, QImage& image)
{
    char message[1024];
    TIFFRGBAImage reader;
    if (!TIFFRGBAImageBegin(&reader, tif, 1, message))
        return IMG_ERROR_UNSUPPORTED;
    struct End {
        TIFFRGBAImage* r;
        ~End() { TIFFRGBAImageEnd(r); }
    } end{&reader};
    reader.req_orientation = ORIENTATION_TOPLEFT;
    // A band of one strip or one row of tiles, so that nothing is decoded twice.
    uint32_t band = 0;
    if (TIFFIsTiled(tif))
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &band);
    else
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &band);
    // A page stored from another corner is turned by libtiff over the whole request, so it is
    // read in one band.
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    band = orientation == ORIENTATION_TOPLEFT ? std::clamp<uint32_t>(band, 1, l.height) : l.height;
    if (qint64(l.width) * band * 4 > ImageByteLimit())
        return IMG_ERROR_IMAGE_TOO_LARGE;
    std::vector<uint32_t> raster;
    // Read from a file, libtiff refuses uncompressed tiles that it reads into a buffer of its own,
    // whose size it rounds up and then compares with the tile's. A buffer of exactly one tile,
    // given to it for the page, passes that check.
    std::vector<uchar> tile;
    struct Release {
        TIFF* tif;
        bool given = false;
        ~Release()
        {
            if (given)
                TIFFReadBufferSetup(tif, nullptr, 1);
        }
    } release{tif};
    try {
        raster.resize(size_t(l.width) * band);
        if (TIFFIsTiled(tif) && l.compression == COMPRESSION_NONE) {
            const qint64 tileBytes = qint64(TIFFTileSize64(tif));
            if (tileBytes <= 0 || tileBytes > ImageByteLimit())
                return IMG_ERROR_FILE_DAMAGED;
            tile.resize(size_t(tileBytes));
            release.given = TIFFReadBufferSetup(tif, tile.data(), tmsize_t(tileBytes)) != 0;
        }
    } catch (const std::bad_alloc&) {
        return IMG_ERROR_NO_MEMORY;
    }
    const bool premultiplied = HandedOverPremultiplied(l);
    for (uint32_t y = 0; y < l.height; y += band) {
        const uint32_t rows = std::min(band, l.height - y);
        reader.row_offset = int(y);
        reader.col_offset = 0;
        if (!TIFFRGBAImageGet(&reader, raster.data(), l.width, rows))
            return IMG_ERROR_FILE_DAMAGED;
        for (uint32_t r = 0; r < rows; ++r) {
            const uint32_t* src = raster.data() + size_t(r) * l.width;
            uchar* dst = image.scanLine(int(y + r));
            for (uint32_t x = 0; x < l.width; ++x) {
                const uint32_t p = src[x];
                if (bpp == 24) {
                    dst[3 * x] = uchar(TIFFGetR(p)), dst[3 * x + 1] = uchar(TIFFGetG(p)), dst[3 * x + 2] = uchar(TIFFGetB(p));
                } else if (premultiplied) {
                    const int a = int(TIFFGetA(p));
                    reinterpret_cast<QRgb*>(dst)[x] = qRgba(Unpremultiply(int(TIFFGetR(p)), a), Unpremultiply(int(TIFFGetG(p)), a),
                                                            Unpremultiply(int(TIFFGetB(p)), a), a);
                } else {
                    reinterpret_cast<QRgb*>(dst)[x] = qRgba(int(TIFFGetR(p)), int(TIFFGetG(p)), int(TIFFGetB(p)), int(TIFFGetA(p)));
                }
            }
        }
        if (const int go = status.Report(y + rows, l.height); go != IMG_SUCCESS)
            return go;
    }
    return IMG_SUCCESS;
}

int ReadPage(TIFF* tif, StatusReporter& status, qint64& budget, BitmapData& out)
{
    const PageLayout l = ReadLayout(tif);
    const bool lineByLine = ReadsLineByLine(tif, l);
    const int bpp = BppOf(l, lineByLine);
    if (const int rc = CheckImageSize(l.width, l.height, bpp); rc != IMG_SUCCESS)
        return rc;
    if (ImageBytes(l.width, l.height, bpp) > budget)
        return IMG_ERROR_IMAGE_TOO_LARGE;
    if (!Readable(tif, l, lineByLine))
        return IMG_ERROR_UNSUPPORTED;
    if (!DataCoversPage(tif, l))
        return IMG_ERROR_FILE_DAMAGED;

    QImage image;
    if (lineByLine) {
        const qint64 lineSize = qint64(TIFFScanlineSize64(tif));
        if (lineSize < (qint64(l.width) * l.bitsPerSample * l.samples + 7) / 8 || lineSize > ImageByteLimit())
            return IMG_ERROR_FILE_DAMAGED;
        // Bilevel, 8-bit and plain RGB lines are already laid out as the image's rows.
        const bool direct = l.bitsPerSample == 1 || (l.bitsPerSample == 8 && (l.samples == 1 || (l.samples == 3 && !l.alpha)));
        if (const int rc = AllocateImage(l.width, l.height, bpp, image, !direct); rc != IMG_SUCCESS)
            return rc;
        if (direct && lineSize > image.bytesPerLine())
            return IMG_ERROR_FILE_DAMAGED;
        if (bpp <= 8)
            image.setColorTable(TableFor(tif, l.photometric, l.bitsPerSample, bpp));
        QByteArray line(direct ? 0 : qsizetype(lineSize), '\0');
        for (uint32_t y = 0; y < l.height; ++y) {
            uchar* row = image.scanLine(int(y));
            if (TIFFReadScanline(tif, direct ? static_cast<void*>(row) : line.data(), y, 0) < 0)
                return IMG_ERROR_FILE_DAMAGED;
            if (!direct)
                ConvertLine(l, reinterpret_cast<const uchar*>(line.constData()), row, int(l.width));
            if (const int go = status.Report(y + 1, l.height); go != IMG_SUCCESS)
                return go;
        }
    } else {
        if (const int rc = AllocateImage(l.width, l.height, bpp, image, false); rc != IMG_SUCCESS)
            return rc;
        if (const int rc = ReadThroughRgba(tif, l, bpp, status, image); rc != IMG_SUCCESS)
            return rc;
    }
    budget -= ImageBytes(l.width, l.height, bpp);
    out.image = std::move(image);
    out.bitsPerPixel = bpp;
    out.xResolution = Resolution(tif, TIFFTAG_XRESOLUTION);
    out.yResolution = Resolution(tif, TIFFTAG_YRESOLUTION);
    return IMG_SUCCESS;
}

int WritePage(TIFF* tif, const BitmapData& page, bool packBits, StatusReporter& status)
{
    const QImage& image = page.image;
    const int bpp = page.bitsPerPixel;
    const int w = image.width(), h = image.height();
    const QList<QRgb> table = image.colorTable();
    const int paletteSize = pix::PaletteSize(bpp);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(bpp <= 8 ? bpp : 8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(bpp <= 8 ? 1 : bpp / 8));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, packBits ? COMPRESSION_PACKBITS : COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    if (bpp > 8) {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        if (bpp == 32) {
            const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
        }
    } else if (pix::IsGreyRamp(table, paletteSize)) {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    } else if (bpp == 1 && (table.value(0) & 0xFFFFFF) == 0xFFFFFF && (table.value(1) & 0xFFFFFF) == 0) {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    } else {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        const size_t n = static_cast<size_t>(paletteSize);
        std::vector<uint16_t> r(n), g(n), b(n);
        for (int i = 0; i < paletteSize; ++i) {
            const QRgb c = table.value(i, qRgb(0, 0, 0));
            r[size_t(i)] = uint16_t(qRed(c) * 257), g[size_t(i)] = uint16_t(qGreen(c) * 257), b[size_t(i)] = uint16_t(qBlue(c) * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    }
    if (page.xResolution > 0 && page.yResolution > 0) {
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(page.xResolution));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(page.yResolution));
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));

    QByteArray packed(qsizetype((qint64(w) * bpp + 7) / 8), '\0');
    auto* row = reinterpret_cast<uchar*>(packed.data());
    for (int y = 0; y < h; ++y) {
        const uchar* src = image.constScanLine(y);
        if (bpp == 4) {
            for (int x = 0; x < w; ++x)
                row[x / 2] = (x & 1) ? uchar((row[x / 2] & 0xF0) | (src[x] & 0x0F)) : uchar(src[x] << 4);
        } else if (bpp == 32) {
            const auto* argb = reinterpret_cast<const QRgb*>(src);
            for (int x = 0; x < w; ++x)
                row[4 * x] = uchar(qRed(argb[x])), row[4 * x + 1] = uchar(qGreen(argb[x])),
                         row[4 * x + 2] = uchar(qBlue(argb[x])), row[4 * x + 3] = uchar(qAlpha(argb[x]));
        } else {
            std::memcpy(row, src, size_t(packed.size()));
        }
        if (TIFFWriteScanline(tif, row, uint32_t(y), 0) < 0)
            return IMG_ERROR_FILE_WRITE;
        if (const int go = status.Report(y + 1, h); go != IMG_SUCCESS)
            return go;
    }
    return TIFFWriteDirectory(tif) ? IMG_SUCCESS : IMG_ERROR_FILE_WRITE;
}

} // namespace

int CountTiffPages(QIODevice& device)
{
    TiffHandle tif = Open(device, "r");
    if (!tif)
        return IMG_ERROR_FILE_DAMAGED;
    const tdir_t count = TIFFNumberOfDirectories(tif.get());
    return count == 0 ? IMG_ERROR_FILE_DAMAGED : count > tdir_t(kMaxPages) ? IMG_ERROR_UNSUPPORTED : int(count);
}

namespace {

// Pages first to last - 1 in order into sink; budget bounds what they hold together.
int ReadPages(QIODevice& device, int firstPage, int count, StatusReporter& status, qint64 budget,
              const std::function<int(int page, int pages, BitmapData&& bitmap)>& sink)
{
    const int pages = CountTiffPages(device);
    if (pages < 0)
        return pages;
    if (firstPage < 0 || firstPage >= pages)
        return IMG_ERROR_PAGE_NOT_FOUND;
    const int last = count < 0 ? pages : std::min(pages, firstPage + count);
    TiffHandle tif = Open(device, "r");
    if (!tif || !TIFFSetDirectory(tif.get(), tdir_t(firstPage)))
        return IMG_ERROR_FILE_DAMAGED;
    for (int page = firstPage; page < last; ++page) {
        if (page > firstPage && !TIFFReadDirectory(tif.get()))
            return IMG_ERROR_FILE_DAMAGED;
        StatusReporter part = status.Part(page - firstPage, last - firstPage);
        BitmapData bitmap;
        if (const int rc = ReadPage(tif.get(), part, budget, bitmap); rc != IMG_SUCCESS)
            return rc;
        if (const int rc = sink(page, last, std::move(bitmap)); rc != IMG_SUCCESS)
            return rc;
    }
    return IMG_SUCCESS;
}

} // namespace

int DecodeTiff(QIODevice& device, int firstPage, int count, StatusReporter& status, std::vector<BitmapData>& out)
{
    std::vector<BitmapData> result;
    const int rc = ReadPages(device, firstPage, count, status, ImageListByteLimit(), [&](int, int, BitmapData&& bitmap) {
        result.push_back(std::move(bitmap));
        return int(IMG_SUCCESS);
    });
    if (rc == IMG_SUCCESS)
        out = std::move(result);
    return rc;
}

int DecodeTiffEach(QIODevice& device, StatusReporter& status, const PageSink& sink)
{
    // The receiver decides what stays in memory, so only each page's own limit applies.
    return ReadPages(device, 0, -1, status, std::numeric_limits<qint64>::max(), sink);
}

struct TiffPageWriter::Handle {
    TiffHandle tif;
};

TiffPageWriter::TiffPageWriter(QIODevice& device, bool packBits, bool big)
    : m_tif(std::make_unique<Handle>(Handle{Open(device, big ? "w8m" : "wm")})), m_packBits(packBits)
{
}

TiffPageWriter::~TiffPageWriter() = default;

int TiffPageWriter::Add(const BitmapData& page, StatusReporter& status)
{
    if (!m_tif->tif)
        return IMG_ERROR_FILE_WRITE;
    if (page.IsNull())
        return IMG_ERROR_NO_BITMAP;
    return WritePage(m_tif->tif.get(), page, m_packBits, status);
}

int TiffPageWriter::Finish()
{
    if (!m_tif->tif)
        return IMG_ERROR_FILE_WRITE;
    const bool flushed = TIFFFlush(m_tif->tif.get()) != 0;
    m_tif->tif.reset();
    return flushed ? IMG_SUCCESS : IMG_ERROR_FILE_WRITE;
}

int EncodeTiff(QIODevice& device, bool append, const std::vector<const BitmapData*>& pages, bool packBits,
               StatusReporter& status)
{
    TiffHandle tif = Open(device, append ? "am" : "wm");
    if (!tif)
        return append ? IMG_ERROR_FILE_DAMAGED : IMG_ERROR_FILE_WRITE;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (!pages[i] || pages[i]->IsNull())
            return IMG_ERROR_NO_BITMAP;
        StatusReporter part = status.Part(qint64(i), qint64(pages.size()));
        if (const int rc = WritePage(tif.get(), *pages[i], packBits, part); rc != IMG_SUCCESS)
            return rc;
    }
    if (!TIFFFlush(tif.get()))
        return IMG_ERROR_FILE_WRITE;
    return IMG_SUCCESS;
}

} // namespace codec
