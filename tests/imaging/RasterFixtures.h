// Small PNG, BMP and JPEG files written byte by byte: files that other writers make and ours
// never does (transparency chunks, bit fields, Exif resolutions), and hostile ones whose headers
// claim far more than their bytes hold. Shared by the imaging tests, the hostile-file bench
// (which runs them under a memory and CPU limit) and the fuzz seeds.
#pragma once

#include <QByteArray>
#include <QList>
#include <QtEndian>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace fixtures {

inline void Be32(QByteArray& out, quint32 v)
{
    for (int i = 3; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xFF));
}
inline void Be16(QByteArray& out, quint32 v)
{
    out.append(char((v >> 8) & 0xFF)).append(char(v & 0xFF));
}
inline void Le32(QByteArray& out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}
inline void Le16(QByteArray& out, quint32 v) { out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); }

inline quint32 Crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= uchar(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// ---- PNG ----

inline QByteArray PngChunk(const char* type, const QByteArray& data)
{
    QByteArray out;
    Be32(out, quint32(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    out += body;
    Be32(out, Crc32(body));
    return out;
}

// A zlib stream of the bytes (qCompress puts the length in front of one).
inline QByteArray Zlib(const QByteArray& raw) { return qCompress(raw, 9).mid(4); }

inline QByteArray Png(quint32 width, quint32 height, int depth, int colourType, bool interlaced,
                      const QByteArray& filteredRows, const QList<QByteArray>& extraChunks = {})
{
    QByteArray ihdr;
    Be32(ihdr, width);
    Be32(ihdr, height);
    ihdr.append(char(depth)).append(char(colourType)).append('\0').append('\0').append(char(interlaced ? 1 : 0));
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    out += PngChunk("IHDR", ihdr);
    for (const QByteArray& chunk : extraChunks)
        out += chunk;
    out += PngChunk("IDAT", Zlib(filteredRows));
    out += PngChunk("IEND", {});
    return out;
}

// A palette of red, green and blue where red is clear and green half transparent; one row of
// the three entries.
inline QByteArray PngPaletteWithTrns()
{
    const QByteArray plte("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF", 9);
    return Png(3, 1, 8, 3, false, QByteArray("\x00\x00\x01\x02", 4),
               {PngChunk("PLTE", plte), PngChunk("tRNS", QByteArray("\x00\x80", 2))});
}

// Grey 8-bit 0, 100, 255 with 100 as the transparent key.
inline QByteArray PngGreyWithTrns()
{
    return Png(3, 1, 8, 0, false, QByteArray("\x00\x00\x64\xFF", 4), {PngChunk("tRNS", QByteArray("\x00\x64", 2))});
}

// RGB (10,20,30) and (40,50,60) with the first as the transparent key.
inline QByteArray PngRgbWithTrns()
{
    return Png(2, 1, 8, 2, false, QByteArray("\x00\x0A\x14\x1E\x28\x32\x3C", 7),
               {PngChunk("tRNS", QByteArray("\x00\x0A\x00\x14\x00\x1E", 6))});
}

// One interlaced RGB pixel (200, 100, 50): only the first pass has a row.
inline QByteArray Png1x1Interlaced() { return Png(1, 1, 8, 2, true, QByteArray("\x00\xC8\x64\x32", 4)); }

// A grey 16 x 16 picture whose image data is split into two IDAT chunks, the last with a
// damaged checksum.
inline QByteArray PngBadLastIdatCrc()
{
    QByteArray rows;
    for (int y = 0; y < 16; ++y) {
        rows.append('\0');
        for (int x = 0; x < 16; ++x)
            rows.append(char(x * 16 + y));
    }
    const QByteArray z = Zlib(rows);
    QByteArray png = Png(16, 16, 8, 0, false, rows);
    const qsizetype idat = png.indexOf("IDAT") - 4;
    QByteArray split = png.left(idat) + PngChunk("IDAT", z.left(z.size() / 2));
    QByteArray last = PngChunk("IDAT", z.mid(z.size() / 2));
    last[last.size() - 1] = char(last[last.size() - 1] ^ 0x55);
    return split + last + PngChunk("IEND", {});
}

// 69 bytes that claim a 16384 x 16384 colour picture (768 MB of pixels) whose image data is a
// few bytes of zlib.
inline QByteArray PngHugeClaim() { return Png(16384, 16384, 8, 2, false, QByteArray(128, '\0')); }

// ---- BMP and packed DIBs ----

// An info header (40 bytes) of the given layout.
inline QByteArray DibInfo(qint32 width, qint32 height, int bitCount, quint32 compression, qint32 xPpm = 0,
                          qint32 yPpm = 0, quint32 colours = 0)
{
    QByteArray out;
    Le32(out, 40);
    Le32(out, quint32(width));
    Le32(out, quint32(height));
    Le16(out, 1);
    Le16(out, quint32(bitCount));
    Le32(out, compression);
    Le32(out, 0);
    Le32(out, quint32(xPpm));
    Le32(out, quint32(yPpm));
    Le32(out, colours);
    Le32(out, 0);
    return out;
}

// A BMP file of a packed DIB whose bits follow its header, masks and table directly.
inline QByteArray BmpFile(const QByteArray& dib, quint32 bitsOffsetInDib)
{
    QByteArray out("BM");
    Le32(out, quint32(14 + dib.size()));
    Le32(out, 0);
    Le32(out, 14 + bitsOffsetInDib);
    return out + dib;
}

// 32 bits with bit fields red 0xFF000000, green 0x00FF0000, blue 0x0000FF00 and no alpha mask;
// pixels pure green, pure red.
inline QByteArray DibBitfieldsRedOnTop()
{
    QByteArray dib = DibInfo(2, 1, 32, 3);
    Le32(dib, 0xFF000000u);
    Le32(dib, 0x00FF0000u);
    Le32(dib, 0x0000FF00u);
    Le32(dib, 0x00FF0000u);
    Le32(dib, 0xFF000000u);
    return dib;
}

// 16 bits 5-6-5 with levels whose widening rounds up: red 16 (131.6), green 32 (129.5), blue 31;
// then red 1, green 1, blue 15.
inline QByteArray Bmp565()
{
    QByteArray dib = DibInfo(2, 1, 16, 3);
    Le32(dib, 0xF800);
    Le32(dib, 0x07E0);
    Le32(dib, 0x001F);
    Le16(dib, (16u << 11) | (32u << 5) | 31u);
    Le16(dib, (1u << 11) | (1u << 5) | 15u);
    return BmpFile(dib, 52);
}

// A 2 x 2 24-bit BMP at 762,000 pixels per metre across and 0 down.
inline QByteArray BmpAbsurdResolution()
{
    QByteArray dib = DibInfo(2, 2, 24, 0, 762000, 0);
    dib += QByteArray(16, '\x7F');
    return BmpFile(dib, 40);
}

// RLE8 of 4 x 2 whose first row's run of 6 runs past the right edge, with a delta past the
// top afterwards: table entries 0..2 are black, grey, white.
inline QByteArray BmpRleOverflow()
{
    QByteArray dib = DibInfo(4, 2, 8, 1, 0, 0, 3);
    Le32(dib, 0x000000);
    Le32(dib, 0x808080);
    Le32(dib, 0xFFFFFF);
    dib += QByteArray("\x06\x01\x00\x00\x02\x02\x00\x02\x00\x05\x00\x01", 12);
    return BmpFile(dib, 52);
}

// About 1 KB of RLE8 codes that claim a 32768 x 32768 picture (1 GiB of pixels).
inline QByteArray DibRleHugeClaim()
{
    QByteArray dib = DibInfo(32768, 32768, 8, 1, 0, 0, 2);
    Le32(dib, 0x000000);
    Le32(dib, 0xFFFFFF);
    for (int i = 0; i < 250; ++i)
        dib += QByteArray("\xFF\x01\x00\x00", 4);
    dib += QByteArray("\x00\x01", 2);
    return dib;
}
inline QByteArray BmpRleHugeClaim() { return BmpFile(DibRleHugeClaim(), 48); }

// ---- JPEG ----

struct JpegOptions {
    int width = 64;
    int height = 64;
    bool grey = true;
    bool progressive = false;
    bool arithmetic = false;
    bool jfif = true;
};

// A JPEG of a smooth gradient through libjpeg itself.
inline QByteArray Jpeg(const JpegOptions& options)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(options.width);
    info.image_height = JDIMENSION(options.height);
    info.input_components = options.grey ? 1 : 3;
    info.in_color_space = options.grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    info.write_JFIF_header = options.jfif ? TRUE : FALSE;
    info.arith_code = options.arithmetic ? TRUE : FALSE;
    if (options.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(options.width) * size_t(info.input_components));
    while (info.next_scanline < info.image_height) {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = JSAMPLE((i + info.next_scanline) & 0xFF);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray out(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return out;
}

// An Exif block whose first directory says X and Y resolution (as whole rationals) and their unit
// (2 inches, 3 centimetres), big-endian as cameras of one kind write it.
inline QByteArray ExifResolutionBlock(quint32 x, quint32 y, quint32 unit)
{
    QByteArray tiff("MM\x00\x2A", 4);
    Be32(tiff, 8);
    Be16(tiff, 3);
    const quint32 values = 8 + 2 + 3 * 12 + 4;
    Be16(tiff, 0x011A), Be16(tiff, 5), Be32(tiff, 1), Be32(tiff, values);
    Be16(tiff, 0x011B), Be16(tiff, 5), Be32(tiff, 1), Be32(tiff, values + 8);
    Be16(tiff, 0x0128), Be16(tiff, 3), Be32(tiff, 1), Be16(tiff, unit), Be16(tiff, 0);
    Be32(tiff, 0);
    Be32(tiff, x), Be32(tiff, 1), Be32(tiff, y), Be32(tiff, 1);
    QByteArray segment("\xFF\xE1", 2);
    Be16(segment, quint32(2 + 6 + tiff.size()));
    return segment + QByteArray("Exif\0\0", 6) + tiff;
}

// A grey JPEG with no JFIF header whose resolution is only in Exif.
inline QByteArray JpegExifOnly(quint32 x, quint32 y, quint32 unit)
{
    JpegOptions options;
    options.jfif = false;
    const QByteArray plain = Jpeg(options);
    return plain.left(2) + ExifResolutionBlock(x, y, unit) + plain.mid(2);
}

// A progressive grey JPEG followed by scans that hold no data at all, each a pass over every
// block of the picture.
inline QByteArray JpegEmptyScans(bool arithmetic, int scans, int side)
{
    JpegOptions options;
    options.width = options.height = side;
    options.progressive = true;
    options.arithmetic = arithmetic;
    const QByteArray file = Jpeg(options);
    // A refinement of the DC of component 1, repeated.
    const QByteArray scan("\xFF\xDA\x00\x08\x01\x01\x00\x00\x00\x10", 10);
    return file.left(file.size() - 2) + scan.repeated(scans) + QByteArray("\xFF\xD9", 2);
}

// A baseline JPEG cut in the middle of its compressed data and closed with an end marker.
inline QByteArray JpegTruncatedThenEnd()
{
    JpegOptions options;
    options.width = options.height = 256;
    options.grey = false;
    const QByteArray file = Jpeg(options);
    return file.left(file.size() / 2) + QByteArray("\xFF\xD9", 2);
}

// A small grey JPEG whose frame header claims 30000 x 30000 (900 MB of pixels).
inline QByteArray JpegHugeClaim()
{
    QByteArray file = Jpeg({});
    const qsizetype sof = file.indexOf("\xFF\xC0");
    file[sof + 5] = char(30000 >> 8), file[sof + 6] = char(30000 & 0xFF);
    file[sof + 7] = char(30000 >> 8), file[sof + 8] = char(30000 & 0xFF);
    return file;
}

} // namespace fixtures
