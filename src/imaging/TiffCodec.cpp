// TIFF on libtiff over a QIODevice: every page, keeping bilevel, grey and palette pages at
// their depth; other layouts (tiles, planes, CMYK, 16 bits) through libtiff's RGBA reader.
#include "imaging/ImageCodecs.h"
#include "imaging/ImageLimits.h"
#include "imaging/ImagingErrors.h"
#include "imaging/PixelHelpers.h"

#include <QBuffer>

#include <tiffio.h>

#include <algorithm>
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
// Reading maps the whole file: libtiff's RGBA reader refuses uncompressed tiles read through
// its own buffers (it compares them with the tile size after rounding them up).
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
    return unit == RESUNIT_INCH ? int(std::lround(value)) : unit == RESUNIT_CENTIMETER ? int(std::lround(value * 2.54)) : 0;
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

bool ReadsLineByLine(TIFF* tif, const PageLayout& l)
{
    if (TIFFIsTiled(tif) || (l.planar != PLANARCONFIG_CONTIG && l.samples > 1))
        return false;
    const int b = l.bitsPerSample;
    if (l.samples == 1 && (b == 1 || b == 2 || b == 4 || b == 8))
        return l.photometric == PHOTOMETRIC_MINISWHITE || l.photometric == PHOTOMETRIC_MINISBLACK ||
               l.photometric == PHOTOMETRIC_PALETTE;
    return b == 8 && l.photometric == PHOTOMETRIC_RGB && (l.samples == 3 || l.samples == 4);
}

int BppOf(const PageLayout& l, bool lineByLine)
{
    if (!lineByLine)
        return l.alpha ? 32 : 24;
    if (l.samples == 1)
        return l.bitsPerSample == 1 ? 1 : l.bitsPerSample == 8 ? 8 : 4;
    return l.samples == 4 && l.alpha ? 32 : 24;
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
    } else if (l.samples == 3 || !l.alpha) {
        for (int x = 0; x < width; ++x)
            std::memcpy(dst + 3 * x, src + l.samples * x, 3);
    } else {
        auto* argb = reinterpret_cast<QRgb*>(dst);
        for (int x = 0; x < width; ++x) {
            const uchar* p = src + 4 * x;
            const int a = p[3];
            auto un = [&](int c) { return l.premultiplied && a > 0 ? std::min(255, c * 255 / a) : c; };
            argb[x] = qRgba(un(p[0]), un(p[1]), un(p[2]), a);
        }
    }
}

int ReadPage(TIFF* tif, StatusReporter& status, qint64& budget, BitmapData& out)
{
    const PageLayout l = ReadLayout(tif);
    const bool lineByLine = ReadsLineByLine(tif, l);
    const int bpp = BppOf(l, lineByLine);
    // The RGBA reader needs a whole 32-bit raster whatever the page keeps in the end.
    if (const int rc = CheckImageSize(l.width, l.height, lineByLine ? bpp : 32); rc != IMG_SUCCESS)
        return rc;
    if (ImageBytes(l.width, l.height, bpp) > budget)
        return IMG_ERROR_IMAGE_TOO_LARGE;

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
        char message[1024];
        if (!TIFFRGBAImageOK(tif, message))
            return IMG_ERROR_UNSUPPORTED;
        QImage raster;
        if (const int rc = AllocateImage(l.width, l.height, 32, raster); rc != IMG_SUCCESS)
            return rc;
        if (!TIFFReadRGBAImageOriented(tif, l.width, l.height, reinterpret_cast<uint32_t*>(raster.bits()),
                                       ORIENTATION_TOPLEFT, 1))
            return IMG_ERROR_FILE_DAMAGED;
        // libtiff packs ABGR; QImage wants ARGB.
        raster = std::move(raster).rgbSwapped();
        image = bpp == 24 ? raster.convertToFormat(QImage::Format_RGB888) : raster;
        if (image.isNull())
            return IMG_ERROR_NO_MEMORY;
        if (const int go = status.Report(1, 1); go != IMG_SUCCESS)
            return go;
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

int DecodeTiff(QBuffer& device, int firstPage, int count, StatusReporter& status, std::vector<BitmapData>& out)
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
    qint64 budget = ImageListByteLimit();
    std::vector<BitmapData> result;
    for (int page = firstPage; page < last; ++page) {
        if (page > firstPage && !TIFFReadDirectory(tif.get()))
            return IMG_ERROR_FILE_DAMAGED;
        StatusReporter part = status.Part(page - firstPage, last - firstPage);
        BitmapData bitmap;
        if (const int rc = ReadPage(tif.get(), part, budget, bitmap); rc != IMG_SUCCESS)
            return rc;
        result.push_back(std::move(bitmap));
    }
    out = std::move(result);
    return IMG_SUCCESS;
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
