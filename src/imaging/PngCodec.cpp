// PNG in memory on libspng: decoding keeps the stored depth and reads pHYs; encoding writes
// the image's own depth with settings chosen by the page's kind, since every page change
// re-encodes its page image on the user's thread.
#include "imaging/ImageCodecs.h"
#include "imaging/ImageLimits.h"
#include "imaging/ImagingErrors.h"
#include "imaging/PixelHelpers.h"

#include <spng.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <memory>

namespace codec {
namespace {

using SpngContext = std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)>;

// Chunks other than the image data (text, ICC profiles) are of no use here; these bounds keep
// a hostile file from making the decoder hold large amounts of them.
constexpr size_t kChunkSizeLimit = size_t(1) << 24;
constexpr size_t kChunkCacheLimit = size_t(1) << 26;
// Settings per page kind, measured on generated 300 dpi A4 pages in bench/imaging_bench against
// zlib level 6 with adaptive filters (the usual writer settings):
// - Noisy scans, colour or grey, are mostly sensor noise, where zlib's search for repeated
//   strings costs much and finds little: runs only (Z_RLE) at level 1 after the Up filter
//   encode them about three times faster than level 6 adaptive at about its size.
// - Clean forms, grey or colour (most sampled pixels repeat their left neighbour), are long
//   runs of paper and rules: level 9 after the Up filter is 12% smaller than level 6 adaptive
//   on the grey form in under half its time (trying every filter on every row is what makes
//   adaptive slow).
// - Bilevel pages gain nothing from filters: level 6 unfiltered is 7% smaller than level 6
//   adaptive and faster.
// - Palette and 4-bit pages keep a low level unfiltered.
constexpr int kZRle = 3;
struct PngSettings {
    int level;
    int strategy;  // zlib's: 0 default, 3 runs only
    int filter;
};
constexpr PngSettings kNoisySettings{1, kZRle, SPNG_FILTER_CHOICE_UP};
constexpr PngSettings kCleanSettings{9, 0, SPNG_FILTER_CHOICE_UP};
constexpr PngSettings kBilevelSettings{6, 0, SPNG_FILTER_CHOICE_NONE};
constexpr PngSettings kIndexedSettings{2, 0, SPNG_FILTER_CHOICE_NONE};

// Clean when at least half the pixels of every eighth row equal their left neighbour: paper and
// rules of a form do, sensor noise almost never.
bool LooksClean(const QImage& image, int bytesPerPixel)
{
    qint64 same = 0, total = 0;
    for (int y = 0; y < image.height(); y += 8) {
        const uchar* row = image.constScanLine(y);
        for (int x = 1; x < image.width(); ++x)
            same += std::memcmp(row + bytesPerPixel * x, row + bytesPerPixel * (x - 1), size_t(bytesPerPixel)) == 0;
        total += image.width() - 1;
    }
    return 2 * same >= total;
}

PngSettings SettingsFor(const QImage& image, int bpp, bool grey)
{
    if (bpp == 1)
        return kBilevelSettings;
    if (bpp == 4 || (bpp == 8 && !grey))
        return kIndexedSettings;
    return LooksClean(image, bpp / 8) ? kCleanSettings : kNoisySettings;
}

// The most a deflate stream can grow is about 1032 to 1 (a 258-byte match in two bits), so a
// header whose rows need more than that from the bytes present is refused before anything is
// allocated; small pictures have some room for their chunks' overhead.
constexpr qint64 kDeflateRatio = 1032;
constexpr qint64 kFreeBytes = qint64(1) << 16;

bool ClaimFitsTheBytes(const spng_ihdr& ihdr, qint64 size)
{
    const int channels = ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR           ? 3
                         : ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA   ? 4
                         : ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ? 2
                                                                                : 1;
    const qint64 bits = qint64(channels) * ihdr.bit_depth;
    // Interlaced passes hold every pixel once, plus filter bytes and padding left out here.
    const qint64 stream = ihdr.interlace_method ? qint64(ihdr.width) * ihdr.height * bits / 8
                                                : ((qint64(ihdr.width) * bits + 7) / 8 + 1) * ihdr.height;
    return stream <= kDeflateRatio * size + kFreeBytes;
}

// A tRNS chunk that makes some pixel less than opaque: a palette entry below 255, or any grey or
// colour key (the key's pixels may be anywhere).
bool HasTransparency(spng_ctx* ctx, const spng_ihdr& ihdr)
{
    spng_trns trns{};
    if (spng_get_trns(ctx, &trns) != 0)
        return false;
    if (ihdr.color_type != SPNG_COLOR_TYPE_INDEXED)
        return ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE || ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR;
    for (uint32_t i = 0; i < trns.n_type3_entries && i < 256; ++i)
        if (trns.type3_alpha[i] != 255)
            return true;
    return false;
}

// libspng's RGBA bytes to the image's 32-bit pixels, in place.
void RgbaToArgb(uchar* row, int width)
{
    auto* argb = reinterpret_cast<QRgb*>(row);
    for (int x = 0; x < width; ++x) {
        const uchar* p = row + 4 * x;
        argb[x] = qRgba(p[0], p[1], p[2], p[3]);
    }
}

int BppFor(const spng_ihdr& ihdr)
{
    switch (ihdr.color_type) {
    case SPNG_COLOR_TYPE_GRAYSCALE:
    case SPNG_COLOR_TYPE_INDEXED:
        return ihdr.bit_depth == 1 ? 1 : ihdr.bit_depth <= 4 ? 4 : 8;
    case SPNG_COLOR_TYPE_TRUECOLOR:
        return 24;
    default:
        return 32;
    }
}

// Rows whose PNG layout is the image's own are decoded straight into it.
bool DecodesInPlace(const spng_ihdr& ihdr)
{
    if (ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR)
        return ihdr.bit_depth == 8;
    return (ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE || ihdr.color_type == SPNG_COLOR_TYPE_INDEXED) &&
           (ihdr.bit_depth == 1 || ihdr.bit_depth == 8);
}

void ConvertRow(const spng_ihdr& ihdr, const uchar* raw, uchar* dst, int width)
{
    const int depth = ihdr.bit_depth;
    const auto* raw16 = reinterpret_cast<const quint16*>(raw);
    auto* argb = reinterpret_cast<QRgb*>(dst);
    switch (ihdr.color_type) {
    case SPNG_COLOR_TYPE_GRAYSCALE:
    case SPNG_COLOR_TYPE_INDEXED:
        if (depth == 16) {
            for (int x = 0; x < width; ++x)
                dst[x] = uchar(raw16[x] >> 8);
        } else {
            const int perByte = 8 / depth, mask = (1 << depth) - 1;
            for (int x = 0; x < width; ++x)
                dst[x] = uchar((raw[x / perByte] >> (8 - depth * (x % perByte + 1))) & mask);
        }
        break;
    case SPNG_COLOR_TYPE_TRUECOLOR:
        for (int x = 0; x < 3 * width; ++x)
            dst[x] = uchar(raw16[x] >> 8);
        break;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
        for (int x = 0; x < width; ++x) {
            const int g = depth == 16 ? raw16[2 * x] >> 8 : raw[2 * x];
            const int a = depth == 16 ? raw16[2 * x + 1] >> 8 : raw[2 * x + 1];
            argb[x] = qRgba(g, g, g, a);
        }
        break;
    default:
        for (int x = 0; x < width; ++x) {
            if (depth == 16)
                argb[x] = qRgba(raw16[4 * x] >> 8, raw16[4 * x + 1] >> 8, raw16[4 * x + 2] >> 8, raw16[4 * x + 3] >> 8);
            else
                argb[x] = qRgba(raw[4 * x], raw[4 * x + 1], raw[4 * x + 2], raw[4 * x + 3]);
        }
        break;
    }
}

QList<QRgb> TableFor(spng_ctx* ctx, const spng_ihdr& ihdr, int bpp)
{
    if (ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE)
        return pix::GreyTable(ihdr.bit_depth >= 8 ? 256 : 1 << ihdr.bit_depth);
    QList<QRgb> table(bpp == 1 ? 2 : 256, qRgb(0, 0, 0));
    spng_plte plte{};
    if (spng_get_plte(ctx, &plte) == 0)
        for (uint32_t i = 0; i < plte.n_entries && i < uint32_t(table.size()); ++i)
            table[int(i)] = qRgb(plte.entries[i].red, plte.entries[i].green, plte.entries[i].blue);
    return table;
}

int AppendToBytes(spng_ctx*, void* user, void* data, size_t length)
{
    auto* bytes = static_cast<QByteArray*>(user);
    if (length > size_t(std::numeric_limits<qsizetype>::max() - bytes->size()))
        return SPNG_EOVERFLOW;
    try {
        bytes->append(static_cast<const char*>(data), qsizetype(length));
    } catch (const std::bad_alloc&) {
        return SPNG_EMEM;
    }
    return 0;
}

// A decoder on the bytes with the bounds every reading keeps; null, with the reason in rc,
// when it cannot be made.
SpngContext Reader(const uchar* data, qint64 size, int& rc)
{
    SpngContext ctx(spng_ctx_new(0), spng_ctx_free);
    rc = ctx ? IMG_ERROR_FILE_DAMAGED : IMG_ERROR_NO_MEMORY;
    if (!ctx)
        return ctx;
    spng_set_chunk_limits(ctx.get(), kChunkSizeLimit, kChunkCacheLimit);
    spng_set_image_limits(ctx.get(), uint32_t(kMaxImageDimension), uint32_t(kMaxImageDimension));
    // A damaged checksum anywhere up to IEND refuses the file, as libspng's strict mode says.
    spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_ERROR);
    if (spng_set_png_buffer(ctx.get(), data, size_t(size)) != 0)
        ctx.reset();
    return ctx;
}

} // namespace

int ProbePng(const uchar* data, qint64 available, qint64 size, BitmapInfo& out)
{
    if (available > size)
        return IMG_ERROR_FILE_DAMAGED;
    int rc = IMG_SUCCESS;
    SpngContext ctx = Reader(data, available, rc);
    if (!ctx)
        return rc;
    // Bytes that end early may only be the part the caller gave.
    const auto failed = [&](int spngRc) {
        if (spngRc == SPNG_ESIGNATURE)
            return int(IMG_ERROR_FILE_FORMAT);
        return (spngRc == SPNG_IO_EOF || spngRc == SPNG_EOF) && available < size ? int(IMG_ERROR_FILE_READ)
                                                                               : int(IMG_ERROR_FILE_DAMAGED);
    };
    spng_ihdr ihdr{};
    if (const int got = spng_get_ihdr(ctx.get(), &ihdr); got != 0)
        return failed(got);
    // Asking for one chunk reads every chunk before the image data, checksums and all.
    spng_phys phys{};
    const int physRc = spng_get_phys(ctx.get(), &phys);
    if (physRc != 0 && physRc != SPNG_ECHUNKAVAIL)
        return failed(physRc);
    const bool transparent = HasTransparency(ctx.get(), ihdr);
    const int bpp = transparent ? 32 : BppFor(ihdr);
    if (rc = CheckImageSize(ihdr.width, ihdr.height, bpp); rc != IMG_SUCCESS)
        return rc;
    if (!ClaimFitsTheBytes(ihdr, size))
        return IMG_ERROR_FILE_DAMAGED;
    const bool metric = physRc == 0 && phys.unit_specifier == 1;
    out.width = int(ihdr.width);
    out.height = int(ihdr.height);
    out.bitsPerPixel = bpp;
    out.xResolution = metric ? SaneResolution(pix::DpiFromPpm(phys.ppu_x)) : 0;
    out.yResolution = metric ? SaneResolution(pix::DpiFromPpm(phys.ppu_y)) : 0;
    return IMG_SUCCESS;
}

int DecodePng(const uchar* data, qint64 size, StatusReporter& status, BitmapData& out)
{
    int made = IMG_SUCCESS;
    SpngContext ctx = Reader(data, size, made);
    if (!ctx)
        return made;
    spng_ihdr ihdr{};
    if (const int rc = spng_get_ihdr(ctx.get(), &ihdr); rc != 0)
        return rc == SPNG_ESIGNATURE ? IMG_ERROR_FILE_FORMAT : IMG_ERROR_FILE_DAMAGED;
    // With a transparency chunk libspng gives the pixels with their alpha, which only the
    // 32-bit depth keeps.
    const bool transparent = HasTransparency(ctx.get(), ihdr);
    const int bpp = transparent ? 32 : BppFor(ihdr);
    const int format = transparent ? SPNG_FMT_RGBA8 : SPNG_FMT_PNG;
    if (const int rc = CheckImageSize(ihdr.width, ihdr.height, bpp); rc != IMG_SUCCESS)
        return rc;
    if (!ClaimFitsTheBytes(ihdr, size))
        return IMG_ERROR_FILE_DAMAGED;
    QImage image;
    if (const int rc = AllocateImage(ihdr.width, ihdr.height, bpp, image); rc != IMG_SUCCESS)
        return rc;
    if (bpp <= 8)
        image.setColorTable(TableFor(ctx.get(), ihdr, bpp));

    size_t imageSize = 0;
    if (spng_decoded_image_size(ctx.get(), format, &imageSize) != 0)
        return IMG_ERROR_FILE_DAMAGED;
    const size_t rowSize = imageSize / ihdr.height;
    const bool inPlace = transparent || DecodesInPlace(ihdr);
    // Interlaced images come back in passes that each fill part of every row, so the raw rows
    // must all live until the end; other rows are converted as they arrive.
    const bool allRows = !inPlace && ihdr.interlace_method;
    QByteArray raw;
    if (!inPlace) {
        if (const int rc = CheckImageSize(qint64(rowSize), allRows ? ihdr.height : 1, 8); rc != IMG_SUCCESS)
            return rc;
        raw = QByteArray(qsizetype(allRows ? imageSize : rowSize), '\0');
    }
    const int flags = SPNG_DECODE_PROGRESSIVE | (transparent ? SPNG_DECODE_TRNS : 0);
    if (spng_decode_image(ctx.get(), nullptr, 0, format, flags) != 0)
        return IMG_ERROR_FILE_DAMAGED;

    auto* rawRows = reinterpret_cast<uchar*>(raw.data());
    const qint64 passes = ihdr.interlace_method ? 7 : 1;
    int rc = 0;
    for (;;) {
        spng_row_info info{};
        // The end of the image may come with the row info of a pass that has no rows left.
        if ((rc = spng_get_row_info(ctx.get(), &info)) != 0)
            break;
        uchar* row = inPlace ? image.scanLine(int(info.row_num)) : rawRows + (allRows ? rowSize * info.row_num : 0);
        rc = spng_decode_row(ctx.get(), row, rowSize);
        if (rc == 0 || rc == SPNG_EOI) {
            if (!inPlace && !allRows)
                ConvertRow(ihdr, row, image.scanLine(int(info.row_num)), int(ihdr.width));
        }
        const int go = status.Report(qint64(info.pass) * ihdr.height + info.row_num + 1, passes * ihdr.height);
        if (go != IMG_SUCCESS)
            return go;
        if (rc != 0)
            break;
    }
    if (rc != SPNG_EOI || spng_decode_chunks(ctx.get()) != 0)
        return IMG_ERROR_FILE_DAMAGED;

    for (uint32_t y = 0; y < ihdr.height && (allRows || transparent); ++y) {
        if (transparent)
            RgbaToArgb(image.scanLine(int(y)), int(ihdr.width));
        else
            ConvertRow(ihdr, rawRows + rowSize * y, image.scanLine(int(y)), int(ihdr.width));
    }

    spng_phys phys{};
    const bool metric = spng_get_phys(ctx.get(), &phys) == 0 && phys.unit_specifier == 1;
    out.image = std::move(image);
    out.bitsPerPixel = bpp;
    out.xResolution = metric ? SaneResolution(pix::DpiFromPpm(phys.ppu_x)) : 0;
    out.yResolution = metric ? SaneResolution(pix::DpiFromPpm(phys.ppu_y)) : 0;
    return IMG_SUCCESS;
}

int EncodePng(const BitmapData& bitmap, StatusReporter& status, QByteArray& out)
{
    if (bitmap.IsNull())
        return IMG_ERROR_NO_BITMAP;
    const QImage& image = bitmap.image;
    const int bpp = bitmap.bitsPerPixel;
    const QList<QRgb> table = image.colorTable();
    const int paletteSize = pix::PaletteSize(bpp);

    spng_ihdr ihdr{};
    ihdr.width = uint32_t(image.width());
    ihdr.height = uint32_t(image.height());
    ihdr.bit_depth = uint8_t(bpp <= 8 ? bpp : 8);
    if (bpp <= 8)
        ihdr.color_type = pix::IsGreyRamp(table, paletteSize) ? SPNG_COLOR_TYPE_GRAYSCALE : SPNG_COLOR_TYPE_INDEXED;
    else
        ihdr.color_type = bpp == 24 ? SPNG_COLOR_TYPE_TRUECOLOR : SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;

    SpngContext ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
    if (!ctx)
        return IMG_ERROR_NO_MEMORY;
    // Written straight into the result: a buffer of libspng's own would have to be copied
    // out whole, holding a page's PNG twice at the end of every encoding.
    QByteArray png;
    spng_set_png_stream(ctx.get(), AppendToBytes, &png);
    const PngSettings settings = SettingsFor(image, bpp, ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE);
    spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, settings.level);
    spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_STRATEGY, settings.strategy);
    spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, settings.filter);
    spng_set_ihdr(ctx.get(), &ihdr);
    if (ihdr.color_type == SPNG_COLOR_TYPE_INDEXED) {
        spng_plte plte{};
        plte.n_entries = uint32_t(paletteSize);
        for (int i = 0; i < paletteSize; ++i) {
            const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
            plte.entries[i] = {uchar(qRed(c)), uchar(qGreen(c)), uchar(qBlue(c)), 255};
        }
        spng_set_plte(ctx.get(), &plte);
    }
    if (bitmap.xResolution > 0 && bitmap.yResolution > 0) {
        spng_phys phys{pix::PpmFromDpi(bitmap.xResolution), pix::PpmFromDpi(bitmap.yResolution), 1};
        spng_set_phys(ctx.get(), &phys);
    }
    if (spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE) != 0)
        return IMG_FAILURE;

    const int w = image.width(), h = image.height();
    const size_t rowSize = (size_t(w) * (bpp == 4 ? 4 : bpp) + 7) / 8;
    QByteArray packed(qsizetype(rowSize), '\0');
    auto* row = reinterpret_cast<uchar*>(packed.data());
    int rc = 0;
    for (int y = 0; y < h && rc == 0; ++y) {
        const uchar* src = image.constScanLine(y);
        if (bpp == 4) {
            for (int x = 0; x < w; ++x)
                row[x / 2] = (x & 1) ? uchar((row[x / 2] & 0xF0) | (src[x] & 0x0F)) : uchar(src[x] << 4);
            src = row;
        } else if (bpp == 32) {
            const auto* argb = reinterpret_cast<const QRgb*>(src);
            for (int x = 0; x < w; ++x)
                row[4 * x] = uchar(qRed(argb[x])), row[4 * x + 1] = uchar(qGreen(argb[x])),
                         row[4 * x + 2] = uchar(qBlue(argb[x])), row[4 * x + 3] = uchar(qAlpha(argb[x]));
            src = row;
        }
        rc = spng_encode_row(ctx.get(), src, rowSize);
        if (const int go = status.Report(y + 1, h); go != IMG_SUCCESS)
            return go;
    }
    if (rc != SPNG_EOI)
        return IMG_FAILURE;
    out = std::move(png);
    return IMG_SUCCESS;
}

} // namespace codec
