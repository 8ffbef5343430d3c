// JPEG on libjpeg-turbo. libjpeg reports errors by calling an exit routine that must not
// return; ours longjmps back, so every function that calls into libjpeg after setjmp holds
// only trivially destructible objects, and the C++ objects (images, buffers, the callback)
// live in the callers, which never see the jump.
#include "imaging/ImageCodecs.h"
#include "imaging/ImageLimits.h"
#include "imaging/ImagingErrors.h"
#include "imaging/PixelHelpers.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

namespace codec {
namespace {

// A progressive file may hold any number of scans, each a pass over the whole image, even an
// empty one: real files have about ten, libjpeg-turbo's own tools offer a limit for the rest.
constexpr int kMaxScans = 100;
// Blocks decoded over all scans: an empty scan costs as much as a full one, and arithmetic coding
// (which the byte bound below does not hold) can make a large picture of few bytes. The ten
// scans of a progressive 600 dpi A4 colour page take less than a fifth of it.
constexpr qint64 kMaxScanBlocks = qint64(64) << 20;
// Every Huffman code is at least one bit long, and the first scan codes each block of its
// components at least once: a file claims no more blocks than eight a byte (and a little room
// for tiny pictures), which is checked before the image and the coefficients are allocated.
constexpr qint64 kBlocksPerByte = 8;
constexpr qint64 kFreeBlocks = 4096;

struct JpegError {
    jpeg_error_mgr manager;  // first, so that the library's pointer to it is also ours
    jmp_buf jump;
};

[[noreturn]] void ExitOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Warnings are ignored except compressed data that ends early, at the end of the file or at a
// marker, which would come back half grey.
void EmitMessage(j_common_ptr info, int level)
{
    if (level < 0 && (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER))
        ExitOnError(info);
}

void OutputMessage(j_common_ptr) {}

struct ScanBudget {
    jpeg_progress_mgr manager;  // first, so that the library's pointer to it is also ours
    int scan;
    qint64 blocks;
};

void LimitScans(j_common_ptr common)
{
    if (!common->is_decompressor)
        return;
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    auto* budget = reinterpret_cast<ScanBudget*>(info->progress);
    if (info->input_scan_number == budget->scan)
        return;
    budget->scan = info->input_scan_number;
    for (int i = 0; i < info->comps_in_scan; ++i)
        budget->blocks += qint64(info->cur_comp_info[i]->width_in_blocks) * info->cur_comp_info[i]->height_in_blocks;
    if (info->input_scan_number > kMaxScans || budget->blocks > kMaxScanBlocks)
        ExitOnError(common);
}

using ReportFn = int (*)(void* context, qint64 done, qint64 total);

int ReportTo(void* context, qint64 done, qint64 total)
{
    return static_cast<StatusReporter*>(context)->Report(done, total);
}

struct Decoder {
    jpeg_decompress_struct info;
    JpegError error;
    ScanBudget progress;
    bool created;
};

void InitErrors(JpegError& error)
{
    jpeg_std_error(&error.manager);
    error.manager.error_exit = ExitOnError;
    error.manager.emit_message = EmitMessage;
    error.manager.output_message = OutputMessage;
}

// Reads the header and chooses the output colours; 0 after a libjpeg error.
int ReadHeader(Decoder& d, const uchar* data, qint64 size, qint64 memoryLimit)
{
    InitErrors(d.error);
    d.info.err = &d.error.manager;
    if (setjmp(d.error.jump))
        return 0;
    jpeg_create_decompress(&d.info);
    d.created = true;
    d.info.mem->max_memory_to_use = long(memoryLimit);
    d.progress.manager.progress_monitor = LimitScans;
    d.info.progress = &d.progress.manager;
    jpeg_mem_src(&d.info, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&d.info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&d.info, TRUE);
    switch (d.info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        d.info.out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        d.info.out_color_space = JCS_CMYK;
        break;
    default:
        d.info.out_color_space = JCS_RGB;
        break;
    }
    return 1;
}

// Decodes every row into the image rows; CMYK goes through cmykRow. 0 after a libjpeg error,
// the callback's code when it stops.
int ReadRows(Decoder& d, uchar* firstRow, qint64 stride, uchar* cmykRow, ReportFn report, void* context)
{
    if (setjmp(d.error.jump))
        return 0;
    jpeg_start_decompress(&d.info);
    const JDIMENSION width = d.info.output_width, height = d.info.output_height;
    const int components = d.info.out_color_space == JCS_GRAYSCALE ? 1 : cmykRow ? 4 : 3;
    if (width != d.info.image_width || height != d.info.image_height || d.info.output_components != components)
        return 0;
    // Files written by Adobe store CMYK inverted.
    const bool inverted = d.info.saw_Adobe_marker;
    while (d.info.output_scanline < height) {
        const JDIMENSION y = d.info.output_scanline;
        uchar* row = firstRow + stride * y;
        JSAMPROW target = cmykRow ? cmykRow : row;
        jpeg_read_scanlines(&d.info, &target, 1);
        if (cmykRow) {
            for (JDIMENSION x = 0; x < width; ++x) {
                int c = cmykRow[4 * x], m = cmykRow[4 * x + 1], yy = cmykRow[4 * x + 2], k = cmykRow[4 * x + 3];
                if (!inverted)
                    c = 255 - c, m = 255 - m, yy = 255 - yy, k = 255 - k;
                row[3 * x] = uchar(c * k / 255), row[3 * x + 1] = uchar(m * k / 255), row[3 * x + 2] = uchar(yy * k / 255);
            }
        }
        if (const int go = report(context, y + 1, height); go != IMG_SUCCESS)
            return go;
    }
    jpeg_finish_decompress(&d.info);
    return IMG_SUCCESS;
}

struct Encoder {
    jpeg_compress_struct info;
    JpegError error;
    bool created;
    unsigned char* buffer;
    unsigned long size;
};

// The rows are grey (components 1) or RGB (3) with the given stride.
int WriteRows(Encoder& e, const uchar* firstRow, qint64 stride, int width, int height, int components, int quality,
              int xDpi, int yDpi, ReportFn report, void* context)
{
    InitErrors(e.error);
    e.info.err = &e.error.manager;
    if (setjmp(e.error.jump))
        return 0;
    jpeg_create_compress(&e.info);
    e.created = true;
    jpeg_mem_dest(&e.info, &e.buffer, &e.size);
    e.info.image_width = JDIMENSION(width);
    e.info.image_height = JDIMENSION(height);
    e.info.input_components = components;
    e.info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&e.info);
    jpeg_set_quality(&e.info, quality, TRUE);
    if (xDpi > 0 && yDpi > 0 && xDpi <= 65535 && yDpi <= 65535) {
        e.info.density_unit = 1;
        e.info.X_density = UINT16(xDpi);
        e.info.Y_density = UINT16(yDpi);
    }
    jpeg_start_compress(&e.info, TRUE);
    while (e.info.next_scanline < e.info.image_height) {
        const JDIMENSION y = e.info.next_scanline;
        JSAMPROW row = const_cast<uchar*>(firstRow + stride * y);
        jpeg_write_scanlines(&e.info, &row, 1);
        if (const int go = report(context, y + 1, height); go != IMG_SUCCESS)
            return go;
    }
    jpeg_finish_compress(&e.info);
    return IMG_SUCCESS;
}

// The blocks the first scan must code, against what the bytes can hold; arithmetic coding can
// code a block in a fraction of a bit and stays under the image limit alone.
bool BlocksFitTheBytes(const jpeg_decompress_struct& info, qint64 size)
{
    if (info.arith_code)
        return true;
    qint64 blocks = 0;
    // A progressive file that (against the standard) starts with an AC scan may skip runs of
    // blocks in a few bits: then all blocks of the picture count.
    if (info.progressive_mode && info.Ss != 0) {
        for (int i = 0; i < info.num_components; ++i)
            blocks += qint64(info.comp_info[i].width_in_blocks) * info.comp_info[i].height_in_blocks;
    } else {
        for (int i = 0; i < info.comps_in_scan; ++i)
            blocks += qint64(info.cur_comp_info[i]->width_in_blocks) * info.cur_comp_info[i]->height_in_blocks;
    }
    return blocks <= kBlocksPerByte * size + kFreeBlocks;
}

double DpiFromDensity(int unit, double density)
{
    return unit == 1 ? density : unit == 2 ? density * 2.54 : 0;
}

struct Resolution {
    double x = 0, y = 0;
};

// X and Y resolution and their unit from the first directory of an Exif block (a TIFF
// structure in either byte order); zero where absent or out of the block.
Resolution ExifResolution(const jpeg_decompress_struct& info)
{
    static constexpr uchar kExif[] = {'E', 'x', 'i', 'f', 0, 0};
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
        if (m->marker != JPEG_APP0 + 1 || m->data_length < sizeof kExif + 8 ||
            std::memcmp(m->data, kExif, sizeof kExif) != 0)
            continue;
        const uchar* tiff = m->data + sizeof kExif;
        const qint64 size = qint64(m->data_length) - qint64(sizeof kExif);
        const bool little = tiff[0] == 'I' && tiff[1] == 'I';
        if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
            continue;
        auto u16 = [&](qint64 at) { return little ? quint32(tiff[at] | tiff[at + 1] << 8) : quint32(tiff[at] << 8 | tiff[at + 1]); };
        auto u32 = [&](qint64 at) {
            return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
        };
        const qint64 ifd = u32(4);
        if (ifd < 8 || ifd + 2 > size)
            continue;
        const qint64 entries = u16(ifd);
        double x = 0, y = 0;
        int unit = 2;  // inches unless the directory says otherwise
        for (qint64 i = 0; i < entries && ifd + 2 + 12 * (i + 1) <= size; ++i) {
            const qint64 e = ifd + 2 + 12 * i;
            const quint32 tag = u16(e), type = u16(e + 2);
            if (tag == 0x0128 && type == 3)
                unit = int(u16(e + 8));
            if ((tag == 0x011A || tag == 0x011B) && type == 5) {
                const qint64 at = u32(e + 8);
                if (at < 8 || at + 8 > size)
                    continue;
                const quint32 num = u32(at), den = u32(at + 4);
                (tag == 0x011A ? x : y) = den ? double(num) / den : 0;
            }
        }
        // Exif's units are 2 for inches and 3 for centimetres, JFIF's 1 and 2.
        const int jfifUnit = unit == 2 ? 1 : unit == 3 ? 2 : 0;
        return {DpiFromDensity(jfifUnit, x), DpiFromDensity(jfifUnit, y)};
    }
    return {};
}

// JFIF's density when it gives one in a unit, else Exif's resolution.
Resolution ResolutionOf(const jpeg_decompress_struct& info)
{
    if (info.saw_JFIF_marker && (info.X_density || info.Y_density) && (info.density_unit == 1 || info.density_unit == 2))
        return {DpiFromDensity(info.density_unit, info.X_density), DpiFromDensity(info.density_unit, info.Y_density)};
    return ExifResolution(info);
}

} // namespace

int DecodeJpeg(const uchar* data, qint64 size, StatusReporter& status, BitmapData& out)
{
    Decoder d{};
    struct Release {
        Decoder& d;
        ~Release()
        {
            if (d.created)
                jpeg_destroy_decompress(&d.info);
        }
    } release{d};

    if (!ReadHeader(d, data, size, ImageByteLimit()))
        return IMG_ERROR_FILE_DAMAGED;
    const bool grey = d.info.out_color_space == JCS_GRAYSCALE;
    const int bpp = grey ? 8 : 24;
    if (const int rc = CheckImageSize(d.info.image_width, d.info.image_height, bpp); rc != IMG_SUCCESS)
        return rc;
    if (!BlocksFitTheBytes(d.info, size))
        return IMG_ERROR_FILE_DAMAGED;
    // The saved markers go with the image's memory when decoding finishes.
    const Resolution resolution = ResolutionOf(d.info);
    QImage image;
    if (const int rc = AllocateImage(d.info.image_width, d.info.image_height, bpp, image); rc != IMG_SUCCESS)
        return rc;
    if (grey)
        image.setColorTable(pix::GreyTable(256));
    QByteArray cmyk;
    if (d.info.out_color_space == JCS_CMYK)
        cmyk = QByteArray(qsizetype(d.info.image_width) * 4, '\0');

    const int rc = ReadRows(d, image.scanLine(0), image.bytesPerLine(),
                            cmyk.isEmpty() ? nullptr : reinterpret_cast<uchar*>(cmyk.data()), ReportTo, &status);
    if (rc != IMG_SUCCESS)
        return rc == 0 ? IMG_ERROR_FILE_DAMAGED : rc;
    out.image = std::move(image);
    out.bitsPerPixel = bpp;
    out.xResolution = SaneResolution(resolution.x);
    out.yResolution = SaneResolution(resolution.y);
    return IMG_SUCCESS;
}

int EncodeJpeg(const BitmapData& bitmap, int quality, StatusReporter& status, QByteArray& out)
{
    if (bitmap.IsNull())
        return IMG_ERROR_NO_BITMAP;
    // JPEG holds grey or colour only: grey tables stay grey, everything else becomes RGB.
    const QImage& source = bitmap.image;
    const bool grey = bitmap.bitsPerPixel <= 8 && [&] {
        for (int i = 0; i < pix::PaletteSize(bitmap.bitsPerPixel) && i < source.colorCount(); ++i)
            if (!qIsGray(source.color(i)))
                return false;
        return true;
    }();
    const QImage pixels = grey ? source.convertToFormat(QImage::Format_Grayscale8)
                               : source.convertToFormat(QImage::Format_RGB888);
    if (pixels.isNull())
        return IMG_ERROR_NO_MEMORY;
    // The library's factor runs from 0 (best) to 255; libjpeg's quality from 100 (best) down.
    const int libQuality = std::clamp(100 - quality * 99 / 255, 1, 100);

    Encoder e{};
    struct Release {
        Encoder& e;
        ~Release()
        {
            if (e.created)
                jpeg_destroy_compress(&e.info);
            std::free(e.buffer);
        }
    } release{e};
    const int rc = WriteRows(e, pixels.constScanLine(0), pixels.bytesPerLine(), pixels.width(), pixels.height(),
                             grey ? 1 : 3, libQuality, bitmap.xResolution, bitmap.yResolution, ReportTo, &status);
    if (rc != IMG_SUCCESS)
        return rc == 0 ? IMG_FAILURE : rc;
    out = QByteArray(reinterpret_cast<const char*>(e.buffer), qsizetype(e.size));
    return IMG_SUCCESS;
}

} // namespace codec
