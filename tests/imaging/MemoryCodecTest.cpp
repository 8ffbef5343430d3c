// Images in memory: PNG at the image's own depth with its resolution, PNGs written by other
// encoders, and the packed DIB of the clipboard.
#include "ImagingTestUtil.h"
#include "imaging/LMyBitmap.h"

#include <QBuffer>
#include <QImageWriter>

#include <gtest/gtest.h>
#include <spng.h>

#include <cstdlib>
#include <cstring>

using imgtest::Pattern;
using imgtest::SamePixels;

namespace {

// Exercises the in-memory image paths from both sides: bitmaps with known pixels are saved to byte
// arrays whose fields are read at fixed offsets, and byte arrays built by hand, by Qt or by
// libspng are loaded and compared with what went in. The packed DIB tests also patch single header
// fields of a good block to get damaged input. PNG numbers are read most significant byte first,
// while DIB and BMP numbers are written least significant byte first, so the two helpers for them
// are not interchangeable.
quint32 BigEndian32(const QByteArray& b, qsizetype at)
{
    return quint32(uchar(b[at])) << 24 | quint32(uchar(b[at + 1])) << 16 | quint32(uchar(b[at + 2])) << 8 | uchar(b[at + 3]);
}

TEST(PngMemory, EncodesAtTheImagesOwnDepth)
{
    struct Case {
        int bpp;
        bool grey;
        int depth;
        int colourType;
    };
    // PNG colour type 0 is grey, 2 true colour, 3 indexed and 6 true colour with alpha. The depth
    // counts bits per sample, so a 24-bit bitmap is expected as depth 8, and a grey table turns an
    // indexed bitmap into type 0.
    const Case cases[] = {{1, true, 1, 0}, {4, false, 4, 3}, {4, true, 4, 0}, {8, true, 8, 0},
                          {8, false, 8, 3}, {24, false, 8, 2}, {32, false, 8, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << (c.grey ? " grey" : ""));
        // At 1 and 4 bits, 19 pixels do not fill whole bytes (rows of 3 and 10 bytes), so the
        // unused bits at the row end are covered too.
        LBitmapBase bitmap = Pattern(19, 11, c.bpp, c.grey);
        bitmap.SetXResolution(300);
        bitmap.SetYResolution(200);
        QByteArray png;
        ASSERT_EQ(bitmap.SaveMemory(png, IMG_FORMAT_PNG, 0), IMG_SUCCESS);
        ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
        EXPECT_EQ(png.mid(12, 4), QByteArray("IHDR"));
        // The IHDR data starts at 16, after the 8-byte signature, a 4-byte length and the 4-byte
        // chunk type. Width and height take eight bytes, which puts the depth at 24 and the colour
        // type at 25.
        EXPECT_EQ(int(png[24]), c.depth);
        EXPECT_EQ(int(png[25]), c.colourType);
        const qsizetype phys = png.indexOf("pHYs");
        ASSERT_GT(phys, 0);
        // The found position is that of the chunk type, so the data begins 4 bytes later. Pixels
        // are counted per metre: 300 / 0.0254 = 11811.02 and 200 / 0.0254 = 7874.02, stored as
        // whole numbers.
        EXPECT_EQ(BigEndian32(png, phys + 4), 11811u);
        EXPECT_EQ(BigEndian32(png, phys + 8), 7874u);
        EXPECT_EQ(int(png[phys + 12]), 1) << "metres";

        LMyBitmap decoded;
        ASSERT_EQ(decoded.LoadMemory(png), IMG_SUCCESS);
        EXPECT_EQ(decoded.GetBitsPerPixel(), c.bpp);
        // 11811 per metre is 299.9994 dpi, so the value has to be rounded on loading; cutting off
        // the fraction would give 299.
        EXPECT_EQ(decoded.GetXResolution(), 300);
        EXPECT_EQ(decoded.GetYResolution(), 200);
        EXPECT_TRUE(SamePixels(decoded, bitmap));
    }
}

TEST(PngMemory, ReadsPngsOfOtherWriters)
{
    struct Case {
        QImage::Format format;
        int bpp;
    };
    // Samples of 16 bits are expected to come back with 8: grey as an 8-bit bitmap, colour with
    // alpha as a 32-bit one. RGB32 has no alpha and so counts as 24 bits.
    for (const Case c : {Case{QImage::Format_Mono, 1}, Case{QImage::Format_Indexed8, 8}, Case{QImage::Format_RGB32, 24},
                         Case{QImage::Format_Grayscale16, 8}, Case{QImage::Format_RGBA64, 32}, Case{QImage::Format_ARGB32, 32}}) {
        SCOPED_TRACE(c.format);
        QImage source = Pattern(23, 9, 24).Image().convertToFormat(c.format);
        source.setDotsPerMeterX(11811);
        source.setDotsPerMeterY(3937);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(QImageWriter(&buffer, "png").write(source));

        LBitmapBase decoded;
        ASSERT_EQ(decoded.LoadMemory(png), IMG_SUCCESS);
        EXPECT_EQ(decoded.GetBitsPerPixel(), c.bpp);
        EXPECT_EQ(decoded.GetXResolution(), 300);
        EXPECT_EQ(decoded.GetYResolution(), 100);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 23; ++x) {
                const QRgb want = source.pixel(x, y), got = decoded.Image().pixel(x, y);
                // The allowance covers 16-bit samples, which Qt and the loader each reduce to 8
                // bits and may round differently.
                ASSERT_LE(std::abs(qRed(want) - qRed(got)) + std::abs(qBlue(want) - qBlue(got)), 2) << x << "," << y;
            }
    }
}

// libspng writes Adam7-interlaced PNGs, whose passes fill every row several times.
QByteArray Interlaced(const LBitmapBase& bitmap, int depth, int colourType)
{
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    // Makes libspng collect the output in a memory block of its own, the one spng_get_png_buffer
    // hands over below. It must be set before encoding.
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    // The two zeros are the compression and filter methods; the final 1 selects Adam7 interlacing.
    spng_ihdr ihdr{uint32_t(bitmap.GetWidth()), uint32_t(bitmap.GetHeight()), uint8_t(depth), uint8_t(colourType), 0, 0, 1};
    spng_set_ihdr(ctx, &ihdr);
    if (colourType == SPNG_COLOR_TYPE_INDEXED) {
        spng_plte plte{};
        plte.n_entries = 1u << depth;
        for (uint32_t i = 0; i < plte.n_entries; ++i) {
            const QRgb c = bitmap.Image().color(int(i));
            plte.entries[i] = {uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c)), 255};
        }
        spng_set_plte(ctx, &plte);
    }
    // Rounds up to whole bytes. For 21 pixels that is 3 bytes at 1 bit, 11 at 4 bits and 63 in
    // true colour.
    const int rowBytes = (bitmap.GetWidth() * depth * (colourType == SPNG_COLOR_TYPE_TRUECOLOR ? 3 : 1) + 7) / 8;
    QByteArray rows;
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        QByteArray row(rowBytes, '\0');
        for (int x = 0; x < bitmap.GetWidth(); ++x) {
            // PNG puts the leftmost pixel in the highest bits: at 4 bits an even x goes to the
            // upper half of the byte, and at 1 bit x = 10 lands in byte 1, bit 5. The row starts
            // zeroed, so OR is enough.
            if (depth == 4)
                row[x / 2] = char(row[x / 2] | (bitmap.Image().pixelIndex(x, y) << ((x & 1) ? 0 : 4)));
            else if (depth == 1)
                row[x / 8] = char(row[x / 8] | (bitmap.Image().pixelIndex(x, y) << (7 - x % 8)));
        }
        // Taken straight from the scan line, which therefore has to hold red, green and blue bytes
        // in that order. Copying just rowBytes leaves out the padding QImage puts at the end of a
        // line.
        if (depth == 8)
            row = QByteArray(reinterpret_cast<const char*>(bitmap.Image().constScanLine(y)), rowBytes);
        rows += row;
    }
    // SPNG_FMT_PNG says the rows already have the layout the header describes. They are passed in
    // plain top-to-bottom order, and libspng spreads them over the passes.
    spng_encode_image(ctx, rows.constData(), size_t(rows.size()), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    size_t length = 0;
    int error = 0;
    void* data = spng_get_png_buffer(ctx, &length, &error);
    // The QByteArray takes a copy, since the block from libspng belongs to the caller and is freed
    // on the next line.
    QByteArray png(static_cast<const char*>(data), qsizetype(length));
    free(data);
    spng_ctx_free(ctx);
    return png;
}

TEST(PngMemory, ReadsInterlacedPngs)
{
    for (const int bpp : {1, 4, 24}) {
        SCOPED_TRACE(bpp);
        // 21 x 13 is no multiple of the 8 x 8 Adam7 cell, so the passes also meet incomplete cells
        // at the right and bottom edges.
        const LBitmapBase original = Pattern(21, 13, bpp, bpp == 1);
        const QByteArray png = Interlaced(original, bpp == 24 ? 8 : bpp,
                                          bpp == 24 ? SPNG_COLOR_TYPE_TRUECOLOR
                                                    : bpp == 1 ? SPNG_COLOR_TYPE_GRAYSCALE : SPNG_COLOR_TYPE_INDEXED);
        LBitmapBase decoded;
        ASSERT_EQ(decoded.LoadMemory(png), IMG_SUCCESS);
        EXPECT_EQ(decoded.GetBitsPerPixel(), bpp);
        EXPECT_TRUE(SamePixels(decoded, original));
    }
}

TEST(ImageMemory, IdentifiesFormatsByContent)
{
    const LBitmapBase bitmap = Pattern(5, 4, 8);
    for (const int format : {IMG_FORMAT_PNG, IMG_FORMAT_BMP, IMG_FORMAT_JPEG, IMG_FORMAT_PCX, IMG_FORMAT_TIFF,
                             IMG_FORMAT_TIFF_PACKBITS}) {
        LBitmapBase copy = bitmap;
        QByteArray bytes;
        ASSERT_EQ(copy.SaveMemory(bytes, format, 0), IMG_SUCCESS);
        // PackBits is a compression inside a TIFF, not a format with its own signature, so the
        // content identifies it as plain TIFF.
        EXPECT_EQ(IdentifyImageFormat(bytes), format == IMG_FORMAT_TIFF_PACKBITS ? IMG_FORMAT_TIFF : format);
    }
    // A signature cut short, a foreign format and no bytes at all must each give unknown, without
    // reading past the end.
    EXPECT_EQ(IdentifyImageFormat(QByteArray("\x89PN")), IMG_FORMAT_UNKNOWN);
    EXPECT_EQ(IdentifyImageFormat(QByteArray("GIF89a")), IMG_FORMAT_UNKNOWN);
    EXPECT_EQ(IdentifyImageFormat(QByteArray()), IMG_FORMAT_UNKNOWN);
}

QByteArray Dib(const LBitmapBase& bitmap) { return bitmap.ConvertToDIB().Bytes(); }

// Overwrites four bytes in place, lowest byte first, so the array must already reach at + 4. The
// value -4, passed as 0xFFFFFFFC, is stored as fc ff ff ff.
void PutU32(QByteArray& b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

TEST(PackedDib, RoundTripsEveryDepthAndRowPadding)
{
    for (const int bpp : {1, 4, 8, 24, 32})
        for (const int width : {1, 7, 33}) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, width " << width);
            LBitmapBase original = Pattern(width, 5, bpp);
            original.SetXResolution(600);
            original.SetYResolution(150);
            const CMemBlock dib = original.ConvertToDIB();
            // DIB rows are padded to 32 bits: 33 pixels at 1 bit need 8 bytes, 7 pixels at 24 bits
            // need 24 instead of 21.
            const qint64 stride = (qint64(width) * bpp + 31) / 32 * 4;
            // Four bytes for each of the 2^bpp colours: 8 bytes at 1 bit, 1024 at 8 bits. Above 8
            // bits there is no table.
            const int table = bpp <= 8 ? 4 << bpp : 0;
            ASSERT_EQ(qint64(dib.Size()), 40 + table + stride * 5);
            LMyBitmap decoded;
            ASSERT_EQ(decoded.CopyFromHDib(dib), IMG_SUCCESS);
            EXPECT_EQ(decoded.GetBitsPerPixel(), bpp);
            EXPECT_EQ(decoded.GetXResolution(), 600);
            EXPECT_EQ(decoded.GetYResolution(), 150);
            EXPECT_TRUE(SamePixels(decoded, original));
        }
}

TEST(PackedDib, WritesTheHeaderAndBottomUpRows)
{
    LBitmapBase bitmap;
    ASSERT_EQ(bitmap.Create(2, 2, 24), IMG_SUCCESS);
    QImage image = bitmap.Image();
    image.setPixel(0, 0, qRgb(1, 2, 3));
    image.setPixel(1, 1, qRgb(4, 5, 6));
    // setPixel changed just the local QImage, which detaches from the bitmap it was copied from,
    // so a new bitmap is built around it with a resolution of 96 dpi.
    LBitmapBase source(BitmapData{image, 24, 96, 96});
    const QByteArray dib = Dib(source);
    // The image size is 0x10, two rows of 6 colour bytes padded to 8. The resolution is 0x0EC4 =
    // 3780 per metre, from 96 / 0.0254 = 3779.5.
    const QByteArray header = QByteArray::fromHex("28000000" "02000000" "02000000" "0100" "1800" "00000000" "10000000"
                                                  "c40e0000" "c40e0000" "00000000" "00000000");
    EXPECT_EQ(dib.left(40).toHex(), header.toHex());
    // Bottom row first, blue-green-red, padded to four bytes.
    EXPECT_EQ(dib.mid(40).toHex(), QByteArray("000000060504" "0000" "030201000000" "0000"));
}

TEST(PackedDib, ReadsTheOtherLayouts)
{
    // Top-down rows (negative height), 8 bits with a short colour table as its used count says.
    QByteArray topDown = QByteArray::fromHex("28000000" "03000000" "feffffff" "0100" "0800" "00000000" "00000000"
                                             "00000000" "00000000" "02000000" "00000000"
                                             "0000ff00" "00ff0000"   // red, green
                                             "000100ff" "010000ff");  // rows: r g r, g r r
    LBitmapBase a;
    ASSERT_EQ(a.ConvertFromDIB(topDown.constData(), topDown.size()), IMG_SUCCESS);
    // Each of these three pixels would have the other colour if the rows were taken bottom-up. The
    // ff closing each row is padding and must not be read as an index.
    EXPECT_EQ(a.Image().pixel(1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(a.Image().pixel(0, 1), qRgb(0, 255, 0));
    EXPECT_EQ(a.Image().pixel(2, 1), qRgb(255, 0, 0));

    // 16 bits with 5-6-5 masks behind a plain info header; becomes 24 bits.
    QByteArray bitfields = QByteArray::fromHex("28000000" "02000000" "01000000" "0100" "1000" "03000000" "04000000"
                                               "00000000" "00000000" "00000000" "00000000"
                                               "00f80000" "e0070000" "1f000000"
                                               "00f8" "1f00");
    LBitmapBase b;
    ASSERT_EQ(b.ConvertFromDIB(bitfields.constData(), bitfields.size()), IMG_SUCCESS);
    EXPECT_EQ(b.GetBitsPerPixel(), 24);
    // The 5-bit maximum 31 has to widen to 255; a mere shift by three would stop at 248. The masks
    // take 12 bytes between the header and the pixels.
    EXPECT_EQ(b.Image().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(b.Image().pixel(1, 0), qRgb(0, 0, 255));

    // Run-length encoded 8 bits: an absolute run of 3 (padded to a word), a run of 2, end of
    // line, a run of 5, end.
    QByteArray rle = QByteArray::fromHex("28000000" "05000000" "02000000" "0100" "0800" "01000000" "00000000"
                                         "00000000" "00000000" "02000000" "00000000"
                                         "00000000" "ffffff00"
                                         "000301000100" "0200" "0000" "0501" "0001");
    LBitmapBase c;
    ASSERT_EQ(c.ConvertFromDIB(rle.constData(), rle.size()), IMG_SUCCESS);
    // The first decoded row is 1 0 1 0 0 and belongs at y = 1; the second, five times index 1, at
    // y = 0. The header gives an image size of zero, which must not stop the decoding.
    EXPECT_EQ(c.Image().pixelIndex(0, 1), 1) << "bottom row first";
    EXPECT_EQ(c.Image().pixelIndex(1, 1), 0);
    EXPECT_EQ(c.Image().pixelIndex(2, 1), 1);
    EXPECT_EQ(c.Image().pixelIndex(4, 1), 0);
    EXPECT_EQ(c.Image().pixelIndex(4, 0), 1);

    // The old core header with three-byte colours.
    QByteArray core = QByteArray::fromHex("0c000000" "0800" "0100" "0100" "0100" "000000" "ffffff" "80000000");
    LBitmapBase d;
    ASSERT_EQ(d.ConvertFromDIB(core.constData(), core.size()), IMG_SUCCESS);
    // The single data byte 0x80 sets just the highest bit, so the first pixel takes entry 1,
    // white, and the next ones entry 0. Reading four-byte colours here would shift the table and
    // the bits.
    EXPECT_EQ(d.Image().pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(d.Image().pixel(1, 0), qRgb(0, 0, 0));
}

TEST(PackedDib, RefusesDamagedBlocks)
{
    const QByteArray good = Dib(Pattern(9, 4, 8));
    std::vector<std::pair<const char*, QByteArray>> damaged;
    damaged.emplace_back("empty", QByteArray());
    // The good block has 40 + 1024 + 4 * 12 = 1112 bytes. The cuts fall inside the size field,
    // inside the header, right after it, one byte into the table, right before the pixels and one
    // byte short of the end.
    for (const qsizetype cut : std::initializer_list<qsizetype>{3, 20, 40, 41, 40 + 1024, good.size() - 1})
        damaged.emplace_back("cut", good.left(cut));
    // Returns a changed copy, so each case differs from the good block in the named field. The
    // offsets are those of the info header: 4 width, 8 height, 12 planes and bit count, 16
    // compression, 32 colours used.
    auto with = [&](qsizetype at, quint32 value) {
        QByteArray b = good;
        PutU32(b, at, value);
        return b;
    };
    damaged.emplace_back("header size", with(0, 7));
    damaged.emplace_back("huge header", with(0, 0xFFFFFFF0));
    damaged.emplace_back("zero width", with(4, 0));
    damaged.emplace_back("negative width", with(4, 0xFFFFFFFF));
    // This is the lowest 32-bit integer. Its sign cannot be turned without overflow, so it has to
    // be refused before the height is made positive.
    damaged.emplace_back("lowest height", with(8, 0x80000000));
    damaged.emplace_back("huge height", with(8, 0x7FFFFFFF));
    // Planes and bit count share these four bytes: the low half keeps one plane, the high half
    // sets 3 bits.
    damaged.emplace_back("three bits", with(12, 0x00030001));
    damaged.emplace_back("jpeg inside", with(16, 4));
    damaged.emplace_back("colours beyond the table", with(32, 257));
    // Height -4 describes the same number of rows as the good block, but run-length data is
    // defined for bottom-up rows.
    damaged.emplace_back("rle on top-down", [&] {
        QByteArray b = with(16, 1);
        PutU32(b, 8, 0xFFFFFFFC);
        return b;
    }());
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        // The target already holds a picture, so the comparison below proves that a refused block
        // leaves the old content in place.
        LMyBitmap bitmap = LMyBitmap(Pattern(2, 2, 24).Data());
        const int rc = bitmap.CopyFromHDib(CMemBlock(bytes));
        EXPECT_NE(rc, IMG_SUCCESS);
        EXPECT_LT(rc, 0);
        EXPECT_TRUE(SamePixels(bitmap, Pattern(2, 2, 24)));
    }
    LMyBitmap bitmap;
    EXPECT_EQ(bitmap.CopyFromHDib(CMemBlock()), IMG_ERROR_NO_BITMAP);
    EXPECT_EQ(bitmap.ConvertToDIB().IsNull(), true);
}

TEST(BmpFile, FollowsTheOffsetToTheBits)
{
    // A writer that leaves a gap between the colour table and the bits says so in the header.
    LBitmapBase original = Pattern(5, 3, 4);
    const QString path = imgtest::TempPath(QStringLiteral("gap.bmp"));
    ASSERT_EQ(original.Save(path, IMG_FORMAT_BMP, 0), IMG_SUCCESS);
    QByteArray bytes = testenv::ReadFile(path);
    // The offset field has four bytes, but the two lower ones are enough for so small a table.
    const quint32 offBits = quint32(uchar(bytes[10])) | quint32(uchar(bytes[11])) << 8;
    // Moves the bits 6 bytes back and fills the gap with 0x5a. A loader that worked out their
    // place from the header and table sizes would take the filler for pixels, and SamePixels would
    // fail.
    bytes.insert(offBits, QByteArray(6, '\x5a'));
    PutU32(bytes, 10, offBits + 6);
    LBitmapBase loaded;
    ASSERT_EQ(loaded.Load(testenv::WriteFile(QStringLiteral("gapped.bmp"), bytes)), IMG_SUCCESS);
    EXPECT_TRUE(SamePixels(loaded, original));
}

} // namespace
