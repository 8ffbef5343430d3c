// Reading TIFF files written by libtiff itself with every compression a scan may carry, the
// layouts that go through the RGBA reader, and the resolution units.
#include "ImagingTestUtil.h"
#include "imaging/LBitmapList.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <functional>

namespace {

struct TiffPage {
    int width = 40;
    int height = 24;
    int bitsPerSample = 8;
    int samples = 1;
    int photometric = PHOTOMETRIC_MINISBLACK;
    int compression = COMPRESSION_NONE;
    int tile = 0;  // tile edge; 0 writes strips
    float xResolution = 0;
    float yResolution = 0;
    int resolutionUnit = RESUNIT_INCH;
    std::vector<uint16_t> colourMap;  // red, green and blue parts one after the other
};

// Writes the pages; row(y, bytes) fills one row of packed samples.
void WriteTiff(const QString& path, const std::vector<TiffPage>& pages, const std::function<void(const TiffPage&, int, uchar*)>& row)
{
    TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
    ASSERT_TRUE(tif);
    for (const TiffPage& p : pages) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, p.width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, p.height);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, p.bitsPerSample);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, p.samples);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, p.photometric);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, p.compression);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        if (p.compression == COMPRESSION_JPEG) {
            TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 95);
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, 1, 1);
        }
        if (p.xResolution > 0) {
            TIFFSetField(tif, TIFFTAG_XRESOLUTION, p.xResolution);
            TIFFSetField(tif, TIFFTAG_YRESOLUTION, p.yResolution);
            TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, p.resolutionUnit);
        }
        if (!p.colourMap.empty()) {
            const size_t n = p.colourMap.size() / 3;
            TIFFSetField(tif, TIFFTAG_COLORMAP, p.colourMap.data(), p.colourMap.data() + n, p.colourMap.data() + 2 * n);
        }
        const int rowBytes = (p.width * p.bitsPerSample * p.samples + 7) / 8;
        if (p.tile > 0) {
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, p.tile);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, p.tile);
            QByteArray image;
            for (int y = 0; y < p.height; ++y) {
                QByteArray line(rowBytes, '\0');
                row(p, y, reinterpret_cast<uchar*>(line.data()));
                image += line;
            }
            const int pixelBytes = p.bitsPerSample * p.samples / 8;
            for (int ty = 0; ty < p.height; ty += p.tile)
                for (int tx = 0; tx < p.width; tx += p.tile) {
                    QByteArray tile(p.tile * p.tile * pixelBytes, '\0');
                    for (int y = 0; y < p.tile && ty + y < p.height; ++y)
                        for (int x = 0; x < p.tile && tx + x < p.width; ++x)
                            std::memcpy(tile.data() + (y * p.tile + x) * pixelBytes,
                                        image.constData() + (ty + y) * rowBytes + (tx + x) * pixelBytes, size_t(pixelBytes));
                    TIFFWriteTile(tif, tile.data(), uint32_t(tx), uint32_t(ty), 0, 0);
                }
        } else {
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, p.compression == COMPRESSION_JPEG ? 16 : 5);
            QByteArray line(rowBytes, '\0');
            for (int y = 0; y < p.height; ++y) {
                line.fill('\0');
                row(p, y, reinterpret_cast<uchar*>(line.data()));
                ASSERT_GE(TIFFWriteScanline(tif, line.data(), uint32_t(y), 0), 0);
            }
        }
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
}

// The value every pixel is written with: sample s of pixel (x, y), scaled to the sample's bits.
int Sample(const TiffPage& p, int x, int y, int s)
{
    const int max = (1 << p.bitsPerSample) - 1;
    const int v = (x * 13 + y * 7 + s * 50 + x * y) % 97;
    return p.bitsPerSample < 8 ? v % (max + 1) : v * max / 96;
}

void Pack(const TiffPage& p, int y, uchar* row)
{
    for (int x = 0; x < p.width; ++x)
        for (int s = 0; s < p.samples; ++s) {
            const int v = Sample(p, x, y, s);
            const int bits = p.bitsPerSample;
            const qint64 bit = (qint64(x) * p.samples + s) * bits;
            if (bits == 16) {
                row[bit / 8] = uchar(v & 0xFF);
                row[bit / 8 + 1] = uchar(v >> 8);
            } else if (bits == 8) {
                row[bit / 8] = uchar(v);
            } else {
                row[bit / 8] |= uchar(v << (8 - bits - bit % 8));
            }
        }
}

// The colour a reader should show for pixel (x, y).
QRgb Expected(const TiffPage& p, int x, int y)
{
    const int max = (1 << p.bitsPerSample) - 1;
    auto level = [&](int s) { return Sample(p, x, y, s) * 255 / max; };
    if (p.photometric == PHOTOMETRIC_RGB || p.photometric == PHOTOMETRIC_YCBCR)
        return qRgb(level(0), level(1), level(2));
    if (p.photometric == PHOTOMETRIC_PALETTE) {
        const size_t n = p.colourMap.size() / 3, i = size_t(Sample(p, x, y, 0));
        return qRgb(p.colourMap[i] >> 8, p.colourMap[n + i] >> 8, p.colourMap[2 * n + i] >> 8);
    }
    const int g = p.photometric == PHOTOMETRIC_MINISWHITE ? 255 - level(0) : level(0);
    return qRgb(g, g, g);
}

struct Case {
    const char* name;
    TiffPage page;
    int bpp;
    int tolerance;
};

TiffPage Page(int bits, int samples, int photometric, int compression)
{
    TiffPage p;
    p.bitsPerSample = bits;
    p.samples = samples;
    p.photometric = photometric;
    p.compression = compression;
    return p;
}

std::vector<uint16_t> ColourMap(int entries)
{
    std::vector<uint16_t> map(size_t(3 * entries));
    for (int i = 0; i < entries; ++i) {
        map[size_t(i)] = uint16_t(((i * 37) & 0xFF) * 257);
        map[size_t(entries + i)] = uint16_t(((i * 91 + 40) & 0xFF) * 257);
        map[size_t(2 * entries + i)] = uint16_t(((255 - i * 13) & 0xFF) * 257);
    }
    return map;
}

std::vector<Case> Cases()
{
    std::vector<Case> cases = {
        {"Uncompressed bilevel", Page(1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_NONE), 1, 0},
        {"PackBits grey", Page(8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_PACKBITS), 8, 0},
        {"LZW colour", Page(8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW), 24, 0},
        {"Deflate palette", Page(8, 1, PHOTOMETRIC_PALETTE, COMPRESSION_ADOBE_DEFLATE), 8, 0},
        {"CCITT group 3", Page(1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX3), 1, 0},
        {"CCITT group 4", Page(1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4), 1, 0},
        {"CCITT group 4 black on white", Page(1, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_CCITTFAX4), 1, 0},
        {"JPEG colour", Page(8, 3, PHOTOMETRIC_YCBCR, COMPRESSION_JPEG), 24, 40},
        {"Four-bit grey", Page(4, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW), 4, 0},
        {"Two-bit palette", Page(2, 1, PHOTOMETRIC_PALETTE, COMPRESSION_NONE), 4, 0},
        {"Sixteen-bit grey", Page(16, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE), 24, 1},
        {"Tiled colour", Page(8, 3, PHOTOMETRIC_RGB, COMPRESSION_NONE), 24, 0},
    };
    cases[3].page.colourMap = ColourMap(256);
    cases[9].page.colourMap = ColourMap(4);
    cases[11].page.tile = 16;
    return cases;
}

TEST(TiffRead, EveryCompressionAndLayout)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const QString path = imgtest::TempPath(QStringLiteral("read.tif"));
        WriteTiff(path, {c.page}, Pack);
        LBitmapBase bitmap;
        ASSERT_EQ(bitmap.Load(path), IMG_SUCCESS);
        EXPECT_EQ(bitmap.GetBitsPerPixel(), c.bpp);
        ASSERT_EQ(bitmap.GetWidth(), c.page.width);
        ASSERT_EQ(bitmap.GetHeight(), c.page.height);
        int worst = 0;
        for (int y = 0; y < c.page.height; ++y)
            for (int x = 0; x < c.page.width; ++x) {
                const QRgb want = Expected(c.page, x, y), got = bitmap.Image().pixel(x, y);
                worst = std::max({worst, std::abs(qRed(want) - qRed(got)), std::abs(qGreen(want) - qGreen(got)),
                                  std::abs(qBlue(want) - qBlue(got))});
            }
        EXPECT_LE(worst, c.tolerance);
    }
}

TEST(TiffRead, ResolutionUnits)
{
    struct Res {
        float x, y;
        int unit;
        int dpiX, dpiY;
    };
    for (const Res r : {Res{300, 150, RESUNIT_INCH, 300, 150}, Res{118.11f, 39.37f, RESUNIT_CENTIMETER, 300, 100},
                        Res{1, 2, RESUNIT_NONE, 0, 0}, Res{0, 0, RESUNIT_INCH, 0, 0}}) {
        SCOPED_TRACE(r.unit);
        TiffPage page = Page(1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4);
        page.xResolution = r.x;
        page.yResolution = r.y;
        page.resolutionUnit = r.unit;
        const QString path = imgtest::TempPath(QStringLiteral("res.tif"));
        WriteTiff(path, {page}, Pack);
        LBitmapBase bitmap;
        ASSERT_EQ(bitmap.Load(path), IMG_SUCCESS);
        EXPECT_EQ(bitmap.GetXResolution(), r.dpiX);
        EXPECT_EQ(bitmap.GetYResolution(), r.dpiY);
    }
}

TEST(TiffRead, EveryPageOfAScan)
{
    std::vector<TiffPage> pages;
    for (const int compression : {COMPRESSION_CCITTFAX4, COMPRESSION_PACKBITS, COMPRESSION_LZW}) {
        TiffPage page = Page(1, 1, PHOTOMETRIC_MINISWHITE, compression);
        page.width = 30 + compression % 7;
        pages.push_back(page);
    }
    const QString path = imgtest::TempPath(QStringLiteral("scan.tif"));
    WriteTiff(path, pages, Pack);
    LBitmapList list;
    ASSERT_EQ(list.Load(path), IMG_SUCCESS);
    ASSERT_EQ(list.GetItemsCount(), 3);
    for (int i = 0; i < 3; ++i) {
        LBitmapBase page;
        ASSERT_EQ(list.GetItem(i, page), IMG_SUCCESS);
        EXPECT_EQ(page.GetWidth(), pages[size_t(i)].width);
        EXPECT_EQ(page.Image().pixel(3, 4), Expected(pages[size_t(i)], 3, 4));
    }
}

} // namespace
