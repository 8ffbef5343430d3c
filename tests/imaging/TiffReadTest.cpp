// Reading TIFF files written by libtiff itself with every compression a scan may carry, the
// layouts that go through the RGBA reader, and the resolution units.
#include "ImagingTestUtil.h"
#include "imaging/ImageFiles.h"
#include "imaging/LBitmapList.h"

#include <QFile>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <functional>

namespace {

// Writes TIFF files with libtiff from a formula and checks that loading them gives the colours the
// formula predicts. A TiffPage describes the layout, WriteTiff turns it into tags and rows, and
// Pack fills a row with the values of Sample. Expected works out from the same Sample what a
// reader should show, so writer and check have to change together. The alpha test has its own pair
// of formulas in AlphaSamples, and the last test cuts files short, once even in the middle of a
// load.
struct TiffPage {
    // Neither 40 nor 24 is a multiple of the tile edge 16, so the tiled cases have partly filled
    // tiles at the right and bottom.
    int width = 40;
    int height = 24;
    int bitsPerSample = 8;
    int samples = 1;
    int photometric = PHOTOMETRIC_MINISBLACK;
    int compression = COMPRESSION_NONE;
    int tile = 0;  // tile edge; 0 writes strips
    // Zero leaves out both resolution tags and the unit tag.
    float xResolution = 0;
    float yResolution = 0;
    int resolutionUnit = RESUNIT_INCH;
    std::vector<uint16_t> colourMap;  // red, green and blue parts one after the other
    // Minus one means no extra sample; zero cannot serve for that, since it is a valid kind in
    // TIFF.
    int extraSample = -1;             // the kind of the last sample, when it is an extra one
    int orientation = ORIENTATION_TOPLEFT;
};

// Writes the pages; row(y, bytes) fills one row of packed samples.
void WriteTiff(const QString& path, const std::vector<TiffPage>& pages, const std::function<void(const TiffPage&, int, uchar*)>& row)
{
    TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
    ASSERT_TRUE(tif);
    for (const TiffPage& p : pages) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, p.width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, p.height);
        // Bits and samples have to be set before the colour map and the extra samples: libtiff
        // takes the number of map entries from the bit depth and checks the extra count against
        // the samples.
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, p.bitsPerSample);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, p.samples);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, p.photometric);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, p.compression);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        if (p.orientation != ORIENTATION_TOPLEFT)
            TIFFSetField(tif, TIFFTAG_ORIENTATION, p.orientation);
        if (p.extraSample >= 0) {
            const uint16_t extra = uint16_t(p.extraSample);
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
        // These tags belong to the JPEG codec and exist only once the compression is set. The RGB
        // mode lets rows be handed over as RGB while the file stores YCbCr, and 1 x 1 subsampling
        // keeps the colour at full resolution, which the tolerance relies on.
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
            // Entries for each colour: a map of 768 values gives n = 256, with green starting at
            // 256 and blue at 512.
            const size_t n = p.colourMap.size() / 3;
            TIFFSetField(tif, TIFFTAG_COLORMAP, p.colourMap.data(), p.colourMap.data() + n, p.colourMap.data() + 2 * n);
        }
        // Rounds up to whole bytes: 34 pixels of one bit take (34 + 7) / 8 = 5.
        const int rowBytes = (p.width * p.bitsPerSample * p.samples + 7) / 8;
        if (p.tile > 0) {
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, p.tile);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, p.tile);
            // A tile spans many rows, so the whole picture is put together first and then cut up.
            QByteArray image;
            for (int y = 0; y < p.height; ++y) {
                QByteArray line(rowBytes, '\0');
                row(p, y, reinterpret_cast<uchar*>(line.data()));
                image += line;
            }
            // Tiles are copied pixel by pixel in whole bytes, so a tiled page needs pixels whose
            // bits are a multiple of 8.
            const int pixelBytes = p.bitsPerSample * p.samples / 8;
            for (int ty = 0; ty < p.height; ty += p.tile)
                for (int tx = 0; tx < p.width; tx += p.tile) {
                    // libtiff expects full-size tiles at the edges too, so the part outside the
                    // picture stays zero. A 40 x 24 page with edge 16 gives 3 x 2 tiles.
                    QByteArray tile(p.tile * p.tile * pixelBytes, '\0');
                    for (int y = 0; y < p.tile && ty + y < p.height; ++y)
                        for (int x = 0; x < p.tile && tx + x < p.width; ++x)
                            std::memcpy(tile.data() + (y * p.tile + x) * pixelBytes,
                                        image.constData() + (ty + y) * rowBytes + (tx + x) * pixelBytes, size_t(pixelBytes));
                    TIFFWriteTile(tif, tile.data(), uint32_t(tx), uint32_t(ty), 0, 0);
                }
        } else {
            // A JPEG strip has to hold whole 8-row blocks, hence 16. Five rows divide a 24-row
            // page into four full strips and a shorter one of 4.
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, p.compression == COMPRESSION_JPEG ? 16 : 5);
            QByteArray line(rowBytes, '\0');
            for (int y = 0; y < p.height; ++y) {
                // Pack ORs samples below 8 bits into place, so bits left from the previous row
                // would mix with the new ones.
                line.fill('\0');
                row(p, y, reinterpret_cast<uchar*>(line.data()));
                ASSERT_GE(TIFFWriteScanline(tif, line.data(), uint32_t(y), 0), 0);
            }
        }
        // Finishes this page and starts an empty directory, which is why the tags are set anew for
        // each page.
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
}

// The value every pixel is written with: sample s of pixel (x, y), scaled to the sample's bits.
int Sample(const TiffPage& p, int x, int y, int s)
{
    // The pattern value v runs from 0 to 96. Below 8 bits it wraps, so 79 becomes 1 in a bilevel
    // page; from 8 bits up it is stretched to the full range, so 13 becomes 13 * 255 / 96 = 34 and
    // 96 becomes 255.
    const int max = (1 << p.bitsPerSample) - 1;
    const int v = (x * 13 + y * 7 + s * 50 + x * y) % 97;
    return p.bitsPerSample < 8 ? v % (max + 1) : v * max / 96;
}

// Lays the samples of one row side by side. The row must come in zeroed when samples are smaller
// than a byte.
void Pack(const TiffPage& p, int y, uchar* row)
{
    for (int x = 0; x < p.width; ++x)
        for (int s = 0; s < p.samples; ++s) {
            const int v = Sample(p, x, y, s);
            const int bits = p.bitsPerSample;
            const qint64 bit = (qint64(x) * p.samples + s) * bits;
            if (bits == 16) {
                // Low byte first, the order of a little-endian host; libtiff takes 16-bit samples
                // in host order.
                row[bit / 8] = uchar(v & 0xFF);
                row[bit / 8 + 1] = uchar(v >> 8);
            } else if (bits == 8) {
                row[bit / 8] = uchar(v);
            } else {
                // The first sample goes into the highest bits: with 2 bits at bit position 4 the
                // shift is 8 - 2 - 4 = 2. Sizes 1, 2 and 4 divide 8, so a sample never crosses a
                // byte.
                row[bit / 8] |= uchar(v << (8 - bits - bit % 8));
            }
        }
}

// The colour a reader should show for pixel (x, y).
QRgb Expected(const TiffPage& p, int x, int y)
{
    const int max = (1 << p.bitsPerSample) - 1;
    // Stretches a sample to 0..255, so level 1 of a two-bit sample gives 1 * 255 / 3 = 85.
    auto level = [&](int s) { return Sample(p, x, y, s) * 255 / max; };
    // YCbCr pages were handed to libtiff as RGB rows, so their samples are read as RGB here too.
    if (p.photometric == PHOTOMETRIC_RGB || p.photometric == PHOTOMETRIC_YCBCR)
        return qRgb(level(0), level(1), level(2));
    if (p.photometric == PHOTOMETRIC_SEPARATED) {
        // Ink: each colour is what its ink and black leave of white.
        const double k = 1.0 - double(Sample(p, x, y, 3)) / max;
        // With ink and black both at 51 of 255, 0.8 * 0.8 * 255 = 163.2 gives 163.
        auto colour = [&](int s) { return int(std::lround((1.0 - double(Sample(p, x, y, s)) / max) * k * 255)); };
        return qRgb(colour(0), colour(1), colour(2));
    }
    if (p.photometric == PHOTOMETRIC_PALETTE) {
        const size_t n = p.colourMap.size() / 3, i = size_t(Sample(p, x, y, 0));
        // Map values are 16 bits wide and the high byte is the 8-bit colour.
        return qRgb(p.colourMap[i] >> 8, p.colourMap[n + i] >> 8, p.colourMap[2 * n + i] >> 8);
    }
    // With white as zero, a bilevel sample of 1 becomes 255 - 255 = 0, black.
    const int g = p.photometric == PHOTOMETRIC_MINISWHITE ? 255 - level(0) : level(0);
    return qRgb(g, g, g);
}

// The depth the loaded bitmap should report, and the largest difference allowed in a colour
// channel. Zero demands exact colours, 1 leaves room for rounding, and the wide value is for lossy
// JPEG.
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

// Builds the red, green and blue parts one after the other, as WriteTiff splits them. Multiplying
// by 257 repeats the byte, so 0xFF becomes 0xFFFF and the high byte gives back the original value.
std::vector<uint16_t> ColourMap(int entries)
{
    std::vector<uint16_t> map(size_t(3 * entries));
    for (int i = 0; i < entries; ++i) {
        map[size_t(i)] = uint16_t(((i * 37) & 0xFF) * 257);
        map[size_t(entries + i)] = uint16_t(((i * 91 + 40) & 0xFF) * 257);
        // The mask also brings negative values into range: entry 20 gives 255 - 260 = -5, which
        // becomes 251.
        map[size_t(2 * entries + i)] = uint16_t(((255 - i * 13) & 0xFF) * 257);
    }
    return map;
}

std::vector<Case> Cases()
{
    // The expected depth is not always the stored one: a two-bit palette loads as 4 bits, and
    // sixteen-bit grey as 24.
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
        {"Two-bit colour", Page(2, 3, PHOTOMETRIC_RGB, COMPRESSION_NONE), 24, 0},
        {"Four-bit colour", Page(4, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW), 24, 0},
        {"Eight-bit CMYK", Page(8, 4, PHOTOMETRIC_SEPARATED, COMPRESSION_LZW), 24, 1},
        {"Sixteen-bit CMYK", Page(16, 4, PHOTOMETRIC_SEPARATED, COMPRESSION_NONE), 24, 1},
    };
    // These indices follow the order of the list above, so a case inserted before them shifts
    // them. Palettes need two to the power of the bit depth in entries: 256 here and 4 for the
    // two-bit one.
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
        // Keeps the largest difference of the page, so a bad page reports one number instead of a
        // failure for each pixel.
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

TEST(TiffRead, PagesStoredBottomUpComeOutUpright)
{
    // Sixteen-bit grey goes through the RGBA reader, which turns the page over.
    TiffPage page = Page(16, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW);
    // The first stored row is now the bottom one, so on a 24-row page row 0 of the bitmap must
    // show stored row 23.
    page.orientation = ORIENTATION_BOTLEFT;
    const QString path = imgtest::TempPath(QStringLiteral("bottomup.tif"));
    WriteTiff(path, {page}, Pack);
    LBitmapBase bitmap;
    ASSERT_EQ(bitmap.Load(path), IMG_SUCCESS);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            ASSERT_LE(std::abs(qRed(bitmap.Image().pixel(x, y)) - qRed(Expected(page, x, page.height - 1 - y))), 1) << x << "," << y;
}

TEST(TiffRead, ResolutionUnits)
{
    struct Res {
        float x, y;
        int unit;
        // The resolution expected after loading, with 0 for none.
        int dpiX, dpiY;
    };
    // Outside 10 to 10,000 dpi a resolution is taken for none, as a missing one is.
    for (const Res r : {Res{300, 150, RESUNIT_INCH, 300, 150}, Res{118.11f, 39.37f, RESUNIT_CENTIMETER, 300, 100},
                        Res{1, 2, RESUNIT_NONE, 0, 0}, Res{0, 0, RESUNIT_INCH, 0, 0}, Res{10, 10000, RESUNIT_INCH, 10, 10000},
                        Res{9, 10001, RESUNIT_INCH, 0, 0}, Res{7620, 3, RESUNIT_CENTIMETER, 0, 0}}) {
        SCOPED_TRACE(r.unit);
        TiffPage page = Page(1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4);
        // With x at 0 WriteTiff writes no resolution tags at all, which makes that entry the
        // missing case.
        page.xResolution = r.x;
        page.yResolution = r.y;
        page.resolutionUnit = r.unit;
        const QString path = imgtest::TempPath(QStringLiteral("res.tif"));
        WriteTiff(path, {page}, Pack);
        LBitmapBase bitmap;
        ASSERT_EQ(bitmap.Load(path), IMG_SUCCESS);
        // Centimetre values are multiplied by 2.54 and rounded: 118.11 gives 299.999 and must read
        // as 300. The pair 9 and 10001 lies just outside either end of the range.
        EXPECT_EQ(bitmap.GetXResolution(), r.dpiX);
        EXPECT_EQ(bitmap.GetYResolution(), r.dpiY);
    }
}

TEST(TiffRead, EveryPageOfAScan)
{
    std::vector<TiffPage> pages;
    for (const int compression : {COMPRESSION_CCITTFAX4, COMPRESSION_PACKBITS, COMPRESSION_LZW}) {
        TiffPage page = Page(1, 1, PHOTOMETRIC_MINISWHITE, compression);
        // Gives the pages the widths 34, 36 and 35, so a page returned out of order is noticed by
        // its width.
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
        // Pixel (3, 4) has pattern value 39 + 28 + 12 = 79, which is odd and so black on a page
        // where white is zero.
        EXPECT_EQ(page.Image().pixel(3, 4), Expected(pages[size_t(i)], 3, 4));
    }
}

// Alpha samples as stored (associated: the colour already multiplied by alpha) and the
// colour a reader gives back, never premultiplied.
struct AlphaCase {
    const char* name;
    // Counts the alpha sample too: 2 is grey with alpha, 4 is colour with alpha.
    int samples;
    int extraSample;
    int tile;
};

// Colour c and alpha a of sample s at (x, y); associated colour never exceeds its alpha, and
// unassociated alpha stays high enough for libtiff's premultiplied hand-over to keep 8 bits.
void AlphaSamples(const AlphaCase& c, int x, int y, int& colour, int& alpha, int s)
{
    if (c.extraSample == EXTRASAMPLE_ASSOCALPHA && x == 0 && y == 0) {
        colour = 33, alpha = 52;  // grey 33 under alpha 52 is about 162 unpremultiplied
        return;
    }
    if (c.extraSample == EXTRASAMPLE_ASSOCALPHA) {
        // Alpha runs from 1 to 255 and is never 0, because the check divides by it. At (1, 0)
        // alpha is 8 and the first colour 13 % 9 = 4, which comes back as 4 * 255 / 8 = 127.5,
        // rounded to 128.
        alpha = 1 + (x * 7 + y * 3) % 255;
        colour = (x * 13 + y * 5 + s * 40) % (alpha + 1);
    } else {
        alpha = 128 + (x * 7 + y * 3) % 128;
        colour = (x * 13 + y * 5 + s * 40) % 256;
    }
}

TEST(TiffRead, AlphaComesBackUnpremultiplied)
{
    const AlphaCase cases[] = {
        {"Grey with associated alpha", 2, EXTRASAMPLE_ASSOCALPHA, 0},
        {"Grey with unassociated alpha", 2, EXTRASAMPLE_UNASSALPHA, 0},
        {"Colour with associated alpha", 4, EXTRASAMPLE_ASSOCALPHA, 0},
        {"Colour with associated alpha in tiles", 4, EXTRASAMPLE_ASSOCALPHA, 16},
        {"Colour with unassociated alpha in tiles", 4, EXTRASAMPLE_UNASSALPHA, 16},
    };
    for (const AlphaCase& c : cases) {
        SCOPED_TRACE(c.name);
        TiffPage page = Page(8, c.samples, c.samples == 2 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB, COMPRESSION_LZW);
        page.extraSample = c.extraSample;
        page.tile = c.tile;
        const QString path = imgtest::TempPath(QStringLiteral("alpha.tif"));
        WriteTiff(path, {page}, [&](const TiffPage& p, int y, uchar* row) {
            for (int x = 0; x < p.width; ++x) {
                int colour = 0, alpha = 0;
                // Stops one short of the last sample, which is alpha. Alpha does not depend on s,
                // so the value left by the final round is right for the pixel.
                for (int s = 0; s + 1 < p.samples; ++s) {
                    AlphaSamples(c, x, y, colour, alpha, s);
                    row[x * p.samples + s] = uchar(colour);
                }
                row[x * p.samples + p.samples - 1] = uchar(alpha);
            }
        });
        LBitmapBase bitmap;
        ASSERT_EQ(bitmap.Load(path), IMG_SUCCESS);
        EXPECT_EQ(bitmap.GetBitsPerPixel(), 32);
        // Associated colour must match the rounded division exactly; unassociated colour may be
        // off by one after being multiplied and divided again.
        const int tolerance = c.extraSample == EXTRASAMPLE_ASSOCALPHA ? 0 : 1;
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x) {
                const QRgb got = bitmap.Image().pixel(x, y);
                int colour = 0, alpha = 0;
                AlphaSamples(c, x, y, colour, alpha, 0);
                ASSERT_EQ(qAlpha(got), alpha) << x << "," << y;
                const int channels[3] = {qRed(got), qGreen(got), qBlue(got)};
                for (int s = 0; s < 3; ++s) {
                    // A grey page has a single colour sample, which all three channels must show.
                    AlphaSamples(c, x, y, colour, alpha, c.samples == 2 ? 0 : s);
                    const int want = c.extraSample == EXTRASAMPLE_ASSOCALPHA ? std::min(255, int(std::lround(colour * 255.0 / alpha))) : colour;
                    ASSERT_LE(std::abs(channels[s] - want), tolerance) << x << "," << y << " channel " << s;
                }
            }
        if (c.extraSample == EXTRASAMPLE_ASSOCALPHA) {
            // A fixed number, so this pixel is also checked apart from the formula above.
            EXPECT_EQ(qRed(bitmap.Image().pixel(0, 0)), 162);
        }
    }
}

TEST(TiffRead, LayoutsNeitherReaderHandlesAreUnsupported)
{
    // Colour at 4 bits is read in strips; in tiles libtiff's RGBA reader has no routine for it.
    const QString path = imgtest::TempPath(QStringLiteral("tiled4.tif"));
    TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
    ASSERT_TRUE(tif);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 32);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 32);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 4);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
    // The tile size follows from the tags, so it can only be asked for after they are set: 16 x 16
    // pixels of 12 bits make 384 bytes.
    QByteArray tile(qsizetype(TIFFTileSize(tif)), '\x5A');
    for (uint32_t y = 0; y < 32; y += 16)
        for (uint32_t x = 0; x < 32; x += 16)
            ASSERT_GT(TIFFWriteTile(tif, tile.data(), x, y, 0, 0), 0);
    TIFFClose(tif);
    LBitmapBase bitmap;
    EXPECT_EQ(bitmap.Load(path), IMG_ERROR_UNSUPPORTED);
}

// A three-page scan cut short, and the file cut short while its pages are being read: a load
// either fails with a code or gives the whole pages before the cut, never a crash.
TEST(TiffRead, FilesCutShortOrShrinkingWhileReadFailCleanly)
{
    // The three pages are identical, so pages[0] can describe whichever page is being compared.
    std::vector<TiffPage> pages(3, Page(8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW));
    for (TiffPage& p : pages)
        p.width = 300, p.height = 400;
    const QString path = imgtest::TempPath(QStringLiteral("scan.tif"));
    WriteTiff(path, pages, Pack);
    const QByteArray whole = testenv::ReadFile(path);
    ASSERT_GT(whole.size(), 1000);

    // WriteFile is given the bare name below, and this path has to mean the same file.
    const QString cutPath = imgtest::TempPath(QStringLiteral("cut.tif"));
    for (const double part : {0.1, 0.3, 0.5, 0.7, 0.9, 0.99}) {
        SCOPED_TRACE(part);
        testenv::WriteFile(QStringLiteral("cut.tif"), whole.left(qsizetype(whole.size() * part)));
        LBitmapList list;
        const int rc = list.Load(cutPath);
        if (rc != IMG_SUCCESS) {
            EXPECT_LT(rc, 0);
            continue;
        }
        // libtiff writes a page's directory after its data, so even a cut at 99 percent loses the
        // last page's directory.
        ASSERT_LT(list.GetItemsCount(), 3);
        for (int i = 0; i < list.GetItemsCount(); ++i) {
            LBitmapBase loaded;
            ASSERT_EQ(list.GetItem(i, loaded), IMG_SUCCESS);
            // Steps of 7 and 5 check 58 x 60 pixels instead of 120,000 on each page.
            for (int y = 0; y < pages[0].height; y += 7)
                for (int x = 0; x < pages[0].width; x += 5)
                    ASSERT_EQ(loaded.Image().pixel(x, y), Expected(pages[0], x, y));
        }
    }

    // The file loses its last two thirds once the first page is read.
    testenv::WriteFile(QStringLiteral("cut.tif"), whole);
    bool cut = false;
    StatusReporter status([&](int percent) {
        // With three pages, 34 percent is just past the first one. The flag makes the cut happen
        // once, and returning success lets the load run on into the missing data.
        if (percent >= 34 && !cut) {
            cut = QFile::resize(cutPath, whole.size() / 3);
            EXPECT_TRUE(cut);
        }
        return IMG_SUCCESS;
    });
    QFile file(cutPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<BitmapData> loaded;
    const int rc = imagefile::LoadPages(file, 0, -1, status, loaded);
    // Shows that the cut really took place; without it the checks on the result would say nothing
    // about a shrinking file.
    EXPECT_TRUE(cut);
    EXPECT_TRUE(rc == IMG_ERROR_FILE_DAMAGED || rc == IMG_ERROR_FILE_READ) << rc;
    // A failure part-way hands back nothing, not even the page read before the cut.
    EXPECT_TRUE(loaded.empty());

    // The whole file still loads page by page, from the file itself.
    testenv::WriteFile(QStringLiteral("cut.tif"), whole);
    LBitmapList list;
    ASSERT_EQ(list.Load(cutPath), IMG_SUCCESS);
    EXPECT_EQ(list.GetItemsCount(), 3);
}

} // namespace
