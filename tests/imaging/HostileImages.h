// Hostile TIFF, PCX and metafile files built by hand from small parts (strips that all reuse
// one compressed row, runs that cannot fill the picture, a frame far larger than its records,
// records that each paint the whole page), and sound 300 dpi pages of the same formats. The
// imaging tests check what each load answers; bench/hostile_loads.cpp loads each in a child
// process under a memory and time limit.
#pragma once

#include "imaging/EmfPlayer.h"
#include "imaging/ImagingErrors.h"
#include "imaging/LBitmapBase.h"
#include "imaging/PixelHelpers.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <tiffio.h>
#include <uemf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace hostile {

using pix::PutU16;
using pix::PutU32;
inline void SetU16(QByteArray& b, qsizetype at, quint32 v) { b[at] = char(v & 0xFF), b[at + 1] = char((v >> 8) & 0xFF); }
inline void SetU32(QByteArray& b, qsizetype at, quint32 v)
{
    SetU16(b, at, v & 0xFFFF);
    SetU16(b, at + 2, v >> 16);
}

// A classic little-endian TIFF put together field by field, so that strips and tiles can point
// anywhere, shared between each other and between pages.
class MiniTiff {
public:
    struct Field {
        quint16 tag;
        quint16 type;  // TIFF_SHORT or TIFF_LONG
        std::vector<quint32> values;
    };

    MiniTiff() : m_bytes("II*\0\0\0\0\0", 8) {}

    // Appends raw bytes (compressed data, say) and gives their offset.
    quint32 Append(const QByteArray& data)
    {
        if (m_bytes.size() % 2)
            m_bytes.append('\0');
        const auto at = quint32(m_bytes.size());
        m_bytes += data;
        return at;
    }
    // An array of LONGs, for offsets and byte counts that several pages share.
    quint32 AppendLongs(const std::vector<quint32>& values)
    {
        QByteArray data;
        for (const quint32 v : values)
            PutU32(data, v);
        return Append(data);
    }
    // Fields in ascending tag order; a LONG field of count > 1 whose single value is given with
    // sharedAt points at an array appended before.
    void AddPage(std::vector<Field> fields, const std::vector<std::pair<quint16, std::pair<quint32, quint32>>>& shared = {})
    {
        QByteArray ifd;
        std::vector<std::pair<qsizetype, QByteArray>> outside;
        struct Entry {
            quint16 tag, type;
            quint32 count;
            QByteArray inline4;
            QByteArray data;
        };
        std::vector<Entry> entries;
        for (const Field& f : fields) {
            QByteArray data;
            for (const quint32 v : f.values)
                f.type == TIFF_SHORT ? PutU16(data, v) : PutU32(data, v);
            entries.push_back({f.tag, f.type, quint32(f.values.size()), {}, data});
        }
        for (const auto& [tag, where] : shared) {
            QByteArray at;
            PutU32(at, where.first);
            entries.push_back({tag, quint16(TIFF_LONG), where.second, at, {}});
        }
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
        // Values that do not fit in four bytes go before the directory.
        for (Entry& e : entries)
            if (e.inline4.isEmpty()) {
                if (e.data.size() <= 4) {
                    e.inline4 = e.data.leftJustified(4, '\0');
                } else {
                    QByteArray at;
                    PutU32(at, Append(e.data));
                    e.inline4 = at;
                }
            }
        if (m_bytes.size() % 2)
            m_bytes.append('\0');
        const auto ifdAt = quint32(m_bytes.size());
        SetU32(m_bytes, m_nextLink, ifdAt);
        PutU16(m_bytes, quint32(entries.size()));
        for (const Entry& e : entries) {
            PutU16(m_bytes, e.tag);
            PutU16(m_bytes, e.type);
            PutU32(m_bytes, e.count);
            m_bytes += e.inline4;
        }
        m_nextLink = m_bytes.size();
        PutU32(m_bytes, 0);
    }
    const QByteArray& Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    qsizetype m_nextLink = 4;
};

inline MiniTiff::Field Short(quint16 tag, quint32 v) { return {tag, quint16(TIFF_SHORT), {v}}; }
inline MiniTiff::Field Long(quint16 tag, quint32 v) { return {tag, quint16(TIFF_LONG), {v}}; }

// A zlib stream of data, as TIFF's deflate compression stores it.
inline QByteArray Deflate(const QByteArray& data) { return qCompress(data, 9).mid(4); }

// pages pages of width x height at bits per sample and samples per pixel, every strip (of
// rowsPerStrip rows) or tile (of tile x tile pixels) pointing at the same stored bytes.
inline QByteArray SharedChunks(quint32 width, quint32 height, quint32 bits, quint32 samples, quint32 compression,
                               quint32 rowsPerStrip, quint32 tile, const QByteArray& stored, int pages)
{
    MiniTiff tiff;
    const quint32 at = tiff.Append(stored);
    const quint32 chunks = tile ? ((width + tile - 1) / tile) * ((height + tile - 1) / tile) : (height + rowsPerStrip - 1) / rowsPerStrip;
    const quint32 offsets = tiff.AppendLongs(std::vector<quint32>(chunks, at));
    const quint32 counts = tiff.AppendLongs(std::vector<quint32>(chunks, quint32(stored.size())));
    for (int p = 0; p < pages; ++p) {
        std::vector<MiniTiff::Field> fields = {
            Long(TIFFTAG_IMAGEWIDTH, width),
            Long(TIFFTAG_IMAGELENGTH, height),
            {TIFFTAG_BITSPERSAMPLE, quint16(TIFF_SHORT), std::vector<quint32>(samples, bits)},
            Short(TIFFTAG_COMPRESSION, compression),
            Short(TIFFTAG_PHOTOMETRIC, samples >= 3 ? PHOTOMETRIC_RGB : bits == 1 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK),
            Short(TIFFTAG_SAMPLESPERPIXEL, samples),
            Short(TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG),
        };
        if (tile) {
            fields.push_back(Long(TIFFTAG_TILEWIDTH, tile));
            fields.push_back(Long(TIFFTAG_TILELENGTH, tile));
        } else {
            fields.push_back(Long(TIFFTAG_ROWSPERSTRIP, rowsPerStrip));
        }
        const quint16 offsetTag = tile ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS;
        const quint16 countTag = tile ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS;
        if (chunks == 1) {
            fields.push_back(Long(offsetTag, at));
            fields.push_back(Long(countTag, quint32(stored.size())));
            tiff.AddPage(fields);
        } else
            tiff.AddPage(fields, {{offsetTag, {offsets, chunks}}, {countTag, {counts, chunks}}});
    }
    return tiff.Bytes();
}

// A 128-byte PCX header; its palette and remaining bytes are zero.
inline QByteArray PcxHeader(int bits, int planes, int width, int height, int bytesPerLine, bool runLength = true)
{
    QByteArray h(128, '\0');
    h[0] = 0x0A, h[1] = 5, h[2] = char(runLength ? 1 : 0), h[3] = char(bits);
    SetU16(h, 8, quint32(width - 1));
    SetU16(h, 10, quint32(height - 1));
    SetU16(h, 12, 300);
    SetU16(h, 14, 300);
    h[65] = char(planes);
    SetU16(h, 66, quint32(bytesPerLine));
    SetU16(h, 68, 1);
    return h;
}

// Appends a record made by libUEMF, which it then frees.
inline void AppendRecord(QByteArray& bytes, char* record)
{
    quint32 size;
    std::memcpy(&size, record + 4, 4);
    bytes.append(record, size);
    std::free(record);
}

// Metafile records one after the other: the header first, the end record last.
class MiniEmf {
public:
    // A frame of width x height pixels at the reference device's 100 dpi.
    MiniEmf(int width, int height)
    {
        const U_RECTL frame = rectl_set(point32_set(0, 0), point32_set(width * 254 / 10, height * 254 / 10));
        Add(U_EMRHEADER_set(frame, frame, nullptr, 0, nullptr, sizel_set(1000, 1000), sizel_set(254, 254), 0));
        m_bytes[56] = 16;
    }
    MiniEmf& Add(char* record)
    {
        AppendRecord(m_bytes, record);
        return *this;
    }
    // Just the header, padded to size bytes, with no records and no end.
    QByteArray HeaderOnly(int size) const { return m_bytes.leftJustified(size, '\0'); }
    QByteArray Bytes() const
    {
        QByteArray end(20, '\0');
        end[0] = U_EMR_EOF, end[4] = 20, end[12] = 16, end[16] = 20;
        return m_bytes + end;
    }

private:
    QByteArray m_bytes;
};

enum class Format { Image, Metafile };

struct Fixture {
    const char* name;
    QByteArray bytes;
    Format format;
    // IMG_SUCCESS for sound pages; the code a hostile file is refused with.
    int expected;
};

// A sound A4 page at 300 dpi written by libtiff, rowsPerStrip 0 meaning one strip for the page.
inline QByteArray Tiff300(const QString& path, int bits, int samples, int compression, int rowsPerStrip,
                          const std::function<void(int y, uchar* row)>& fill)
{
    constexpr int kWidth = 2480, kHeight = 3508;
    TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
    if (!tif)
        return {};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, samples == 3 ? PHOTOMETRIC_RGB : bits == 1 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip > 0 ? rowsPerStrip : kHeight);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 300.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 300.0f);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    QByteArray row(qsizetype(kWidth) * samples * bits / 8, '\0');
    for (int y = 0; y < kHeight; ++y) {
        row.fill('\0');
        fill(y, reinterpret_cast<uchar*>(row.data()));
        TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    }
    TIFFClose(tif);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every fixture; folder is where libtiff may write its files.
inline std::vector<Fixture> Fixtures(const QString& folder)
{
    std::vector<Fixture> f;
    const QByteArray zeroRow = Deflate(QByteArray(32768, '\0'));

    // Hostile: every strip of 64 rows (2 MB) is the same 40-odd bytes of one deflated row, on
    // four pages of 1 GiB each.
    f.push_back({"tiff strips reusing one compressed row", SharedChunks(32768, 32768, 8, 1, COMPRESSION_ADOBE_DEFLATE, 64, 0, zeroRow, 4),
                 Format::Image, IMG_ERROR_FILE_DAMAGED});
    // Hostile: tiles for libtiff's RGBA reader, each the same deflated row of one tile.
    f.push_back({"tiff tiles on the RGBA path reusing one row", SharedChunks(16384, 16384, 8, 3, COMPRESSION_ADOBE_DEFLATE, 0, 256, Deflate(QByteArray(768, '\0')), 1),
                 Format::Image, IMG_ERROR_FILE_DAMAGED});
    f.push_back({"tiff fax strip of 16 bytes for 60000 rows", SharedChunks(60000, 60000, 1, 1, COMPRESSION_CCITTFAX4, 60000, 0, QByteArray(16, '\0'), 1),
                 Format::Image, IMG_ERROR_FILE_DAMAGED});
    f.push_back({"tiff LZW strip of 100 bytes for 400 MB", SharedChunks(20000, 20000, 8, 1, COMPRESSION_LZW, 20000, 0, QByteArray(100, '\x80'), 1),
                 Format::Image, IMG_ERROR_FILE_DAMAGED});
    // Hostile: JPEG strips of 64 rows each claiming 3 MB of colour from the same 1,000 bytes.
    f.push_back({"tiff JPEG strips of 1000 bytes for 3 MB each", SharedChunks(16384, 16384, 8, 3, COMPRESSION_JPEG, 64, 0, QByteArray(1000, '\0'), 1),
                 Format::Image, IMG_ERROR_FILE_DAMAGED});
    {
        // Hostile: an uncompressed strip whose byte count runs far past the end of the file.
        QByteArray tiff = SharedChunks(20000, 20000, 8, 1, COMPRESSION_NONE, 20000, 0, QByteArray(4096, '\x55'), 1);
        const qsizetype count = tiff.indexOf(QByteArray("\x17\x01\x04\x00\x01\x00\x00\x00", 8));
        if (count >= 0)
            SetU32(tiff, count + 8, 400000000u);
        f.push_back({"tiff uncompressed strip beyond the end", tiff, Format::Image, IMG_ERROR_FILE_DAMAGED});
    }

    // Hostile: 3.2 MB of single bytes under a header claiming 10000 x 10000 at 8 bits.
    f.push_back({"pcx runs short of the picture", PcxHeader(8, 1, 10000, 10000, 10000) + QByteArray(3200000, '\x01'),
                 Format::Image, IMG_ERROR_FILE_DAMAGED});
    f.push_back({"pcx header alone", PcxHeader(8, 1, 10000, 10000, 10000), Format::Image, IMG_ERROR_FILE_DAMAGED});

    {
        // Hostile: 10,000 rectangles that each cover a 4096 x 4096 page.
        MiniEmf emf(4096, 4096);
        for (int i = 0; i < 10000; ++i)
            emf.Add(U_EMRRECTANGLE_set(rectl_set(point32_set(i % 7, 0), point32_set(4096, 4096))));
        f.push_back({"metafile of 10000 full-page rectangles", emf.Bytes(), Format::Metafile, IMG_ERROR_FILE_DAMAGED});
        f.push_back({"metafile header alone for 16384 x 16384", MiniEmf(16384, 16384).HeaderOnly(128), Format::Metafile,
                     IMG_ERROR_FILE_DAMAGED});
    }

    // Sound pages, A4 at 300 dpi: they load as before.
    auto text = [](int y, int x) { return (y / 40) % 2 == 0 && (x / 9 + y / 40) % 5 != 0 && y % 40 < 28; };
    f.push_back({"tiff G4 bilevel page", Tiff300(folder + QStringLiteral("/g4.tif"), 1, 1, COMPRESSION_CCITTFAX4, 0, [&](int y, uchar* row) {
                     for (int x = 200; x < 2280; ++x)
                         if (text(y, x))
                             row[x / 8] |= uchar(0x80 >> (x % 8));
                 }),
                 Format::Image, IMG_SUCCESS});
    f.push_back({"tiff LZW colour page", Tiff300(folder + QStringLiteral("/lzw.tif"), 8, 3, COMPRESSION_LZW, 16, [&](int y, uchar* row) {
                     quint32 seed = quint32(y) * 2654435761u;
                     for (int x = 0; x < 2480 * 3; ++x) {
                         seed = seed * 1664525u + 1013904223u;
                         row[x] = uchar(text(y, x / 3) ? 30 + (seed >> 28) : 220 + (seed >> 28));
                     }
                 }),
                 Format::Image, IMG_SUCCESS});
    // The most compressible pages there are: blank, in one strip, at each compression's limit.
    for (const auto& [name, compression] : std::initializer_list<std::pair<const char*, int>>{
             {"tiff blank grey page, LZW in one strip", COMPRESSION_LZW},
             {"tiff blank grey page, deflate in one strip", COMPRESSION_ADOBE_DEFLATE},
             {"tiff blank grey page, PackBits in one strip", COMPRESSION_PACKBITS}})
        f.push_back({name, Tiff300(folder + QStringLiteral("/blank.tif"), 8, 1, compression, 0, [](int, uchar*) {}), Format::Image, IMG_SUCCESS});
    f.push_back({"tiff blank colour page, JPEG in one strip", Tiff300(folder + QStringLiteral("/blank3.tif"), 8, 3, COMPRESSION_JPEG, 0, [](int, uchar* row) {
                     std::memset(row, 255, 2480 * 3);
                 }),
                 Format::Image, IMG_SUCCESS});
    f.push_back({"tiff blank bilevel page, G4 in one strip", Tiff300(folder + QStringLiteral("/blank1.tif"), 1, 1, COMPRESSION_CCITTFAX4, 0, [](int, uchar*) {}),
                 Format::Image, IMG_SUCCESS});
    {
        LBitmapBase page;
        page.Create(2480, 3508, 8);
        page.SetXResolution(300);
        page.SetYResolution(300);
        QByteArray pcx;
        page.SaveMemory(pcx, IMG_FORMAT_PCX, 0);
        f.push_back({"pcx grey page", pcx, Format::Image, IMG_SUCCESS});
    }
    {
        // A form at 300 dpi: a frame, 2000 boxes and lines.
        MiniEmf emf(2480, 3508);
        emf.Add(U_EMRRECTANGLE_set(rectl_set(point32_set(100, 100), point32_set(2380, 3408))));
        for (int i = 0; i < 1000; ++i) {
            const int x = 150 + (i % 20) * 110, y = 150 + (i / 20) * 65;
            emf.Add(U_EMRRECTANGLE_set(rectl_set(point32_set(x, y), point32_set(x + 100, y + 50))));
            emf.Add(U_EMRMOVETOEX_set(point32_set(x, y + 55)));
            emf.Add(U_EMRLINETO_set(point32_set(x + 100, y + 60)));
        }
        f.push_back({"metafile form page", emf.Bytes(), Format::Metafile, IMG_SUCCESS});
    }
    return f;
}

// Loads a fixture as the program loads files of its kind.
inline int Load(const Fixture& fixture)
{
    if (fixture.format == Format::Metafile) {
        BitmapData data;
        return emf::Rasterise(fixture.bytes, data);
    }
    LBitmapBase bitmap;
    return bitmap.LoadMemory(fixture.bytes);
}

} // namespace hostile
