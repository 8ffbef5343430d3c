// PNG, BMP and JPEG files of other writers read as the formats say, sample by sample, and
// hostile files whose headers claim more than their bytes hold refused before the claim is
// allocated.
#include "ImagingTestUtil.h"
#include "RasterFixtures.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageLimits.h"
#include "imaging/PixelHelpers.h"

#include <QDir>

#include <gtest/gtest.h>
#include <spng.h>

#include <cstdlib>

namespace {

// One file and the picture it must give. Rows are built from fixture bytes, loaded through
// LoadMemory and handed to Matches, which compares depth and size first, then each listed pixel
// with its alpha, then the resolution, and reports the first difference.
struct Expected {
    const char* name;
    QByteArray bytes;
    int bpp;
    int width;
    int height;
    std::vector<QRgb> pixels;  // row by row, top first
    // Left at zero, these demand that the bitmap reports no resolution; they do not mean the check
    // is skipped.
    int xDpi = 0;
    int yDpi = 0;
};

::testing::AssertionResult Matches(const LBitmapBase& bitmap, const Expected& e)
{
    // Has to come before the pixels, whose positions are worked out from the expected width.
    if (bitmap.GetBitsPerPixel() != e.bpp || bitmap.GetWidth() != e.width || bitmap.GetHeight() != e.height)
        return ::testing::AssertionFailure() << bitmap.GetWidth() << "x" << bitmap.GetHeight() << " at "
                                             << bitmap.GetBitsPerPixel() << " bits";
    const QImage image = bitmap.Image();
    for (int i = 0; i < int(e.pixels.size()); ++i) {
        // Index 5 in a picture 4 wide is x = 1, y = 1. The comparison covers alpha too, so qRgb in
        // a table means fully opaque.
        const QRgb got = image.pixel(i % e.width, i / e.width);
        if (got != e.pixels[size_t(i)])
            return ::testing::AssertionFailure() << "pixel " << i << ": " << std::hex << got << " against "
                                                 << e.pixels[size_t(i)];
    }
    if (bitmap.GetXResolution() != e.xDpi || bitmap.GetYResolution() != e.yDpi)
        return ::testing::AssertionFailure() << "resolution " << bitmap.GetXResolution() << "x"
                                             << bitmap.GetYResolution();
    return ::testing::AssertionSuccess();
}

QByteArray AsBmp(const QByteArray& dib, quint32 bitsOffset) { return fixtures::BmpFile(dib, bitsOffset); }

TEST(FormatConformance, FilesOfOtherWritersLoadWithTheirSamples)
{
    const QRgb grey = qRgb(128, 128, 128), white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    // A transparent colour or palette alpha turns a PNG into 32 bits. In the 5-6-5 row samples are
    // scaled to the full range: 16 of 31 gives 132, 32 of 63 gives 130 and 31 gives 255, where a
    // plain shift would stop at 248. The BMP with 762,000 pixels per metre means 19355 dpi, beyond
    // the accepted range, and so has none.
    const std::vector<Expected> files = {
        {"png palette tRNS", fixtures::PngPaletteWithTrns(), 32, 3, 1,
         {qRgba(255, 0, 0, 0), qRgba(0, 255, 0, 0x80), qRgba(0, 0, 255, 255)}},
        {"png grey tRNS", fixtures::PngGreyWithTrns(), 32, 3, 1,
         {qRgba(0, 0, 0, 255), qRgba(100, 100, 100, 0), qRgba(255, 255, 255, 255)}},
        {"png rgb tRNS", fixtures::PngRgbWithTrns(), 32, 2, 1, {qRgba(10, 20, 30, 0), qRgba(40, 50, 60, 255)}},
        {"png 1x1 interlaced", fixtures::Png1x1Interlaced(), 24, 1, 1, {qRgb(200, 100, 50)}},
        {"bmp bit fields, red in the top byte", AsBmp(fixtures::DibBitfieldsRedOnTop(), 52), 32, 2, 1,
         {qRgba(0, 255, 0, 255), qRgba(255, 0, 0, 255)}},
        {"bmp 5-6-5 rounded", fixtures::Bmp565(), 24, 2, 1, {qRgb(132, 130, 255), qRgb(8, 4, 123)}},
        {"bmp 762,000 pixels per metre", fixtures::BmpAbsurdResolution(), 24, 2, 2,
         std::vector<QRgb>(4, qRgb(0x7F, 0x7F, 0x7F))},
        // A run past the right edge and a delta past the top are clipped; the picture loads
        // with the pixels that fit.
        {"bmp RLE8 running over", fixtures::BmpRleOverflow(), 8, 4, 2,
         {white, white, black, black, grey, grey, grey, grey}},
    };
    for (const Expected& e : files) {
        SCOPED_TRACE(e.name);
        LBitmapBase bitmap;
        ASSERT_EQ(bitmap.LoadMemory(e.bytes), IMG_SUCCESS);
        EXPECT_TRUE(Matches(bitmap, e));
    }
}

// Transparency through every pass of an interlaced palette picture.
TEST(FormatConformance, InterlacedPalettePngsKeepTheirTransparency)
{
    // Larger than the 8 x 8 block of PNG's interlacing in both directions, so all seven passes
    // hold pixels and the blocks at the edges are incomplete.
    constexpr int kWidth = 11, kHeight = 9;
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    // The last field turns on Adam7 interlacing.
    spng_ihdr ihdr{kWidth, kHeight, 8, SPNG_COLOR_TYPE_INDEXED, 0, 0, 1};
    spng_set_ihdr(ctx, &ihdr);
    spng_plte plte{};
    spng_trns trns{};
    // Transparency entries belong to palette entries, so there may not be more of them than
    // colours.
    plte.n_entries = trns.n_type3_entries = 4;
    for (int i = 0; i < 4; ++i) {
        plte.entries[i] = {uint8_t(60 * i), uint8_t(200 - 40 * i), 77, 255};
        // Alpha 0, 85, 170 and 255: fully clear, two steps between, and opaque.
        trns.type3_alpha[i] = uint8_t(85 * i);
    }
    spng_set_plte(ctx, &plte);
    spng_set_trns(ctx, &trns);
    QByteArray indexes;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            indexes.append(char((x + 2 * y) % 4));
    // The data is in the PNG's own layout, here one index per byte in normal row order; the
    // encoder splits it into passes.
    ASSERT_EQ(spng_encode_image(ctx, indexes.constData(), size_t(indexes.size()), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE), 0);
    size_t length = 0;
    int error = 0;
    // The buffer now belongs to the caller. It is copied into bytes before it is freed.
    void* png = spng_get_png_buffer(ctx, &length, &error);
    const QByteArray bytes(static_cast<const char*>(png), qsizetype(length));
    std::free(png);
    spng_ctx_free(ctx);
    // Offset 28 is the interlace byte: 8 bytes of signature, 8 of chunk length and type, 8 of
    // width and height, then depth, colour type, compression and filter. This makes sure the test
    // really has an interlaced file.
    ASSERT_EQ(bytes.at(28), 1) << "interlaced";

    LBitmapBase bitmap;
    ASSERT_EQ(bitmap.LoadMemory(bytes), IMG_SUCCESS);
    ASSERT_EQ(bitmap.GetBitsPerPixel(), 32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int i = (x + 2 * y) % 4;
            ASSERT_EQ(bitmap.Image().pixel(x, y), qRgba(60 * i, 200 - 40 * i, 77, 85 * i)) << x << "," << y;
        }
}

// DecodeDib gets a DIB without the file header that would give the pixel offset, so it has to find
// the pixels from the DIB itself.
TEST(FormatConformance, PackedDibsTakeAlphaOnlyFromAnAlphaMask)
{
    BitmapData out;
    // The temporary array lives until the whole call has returned, so the pointer into it is valid
    // during decoding.
    ASSERT_EQ(codec::DecodeDib(reinterpret_cast<const uchar*>(fixtures::DibBitfieldsRedOnTop().constData()),
                               fixtures::DibBitfieldsRedOnTop().size(), out),
              IMG_SUCCESS);
    EXPECT_EQ(out.image.pixel(0, 0), qRgba(0, 255, 0, 255));
    EXPECT_EQ(out.image.pixel(1, 0), qRgba(255, 0, 0, 255));
}

TEST(FormatConformance, JpegResolutionComesFromExifWhenJfifHasNone)
{
    fixtures::JpegOptions plainOptions;
    // With neither JFIF nor Exif the file has no resolution. Its pixels are the reference for the
    // cases below.
    plainOptions.jfif = false;
    LBitmapBase plain;
    ASSERT_EQ(plain.LoadMemory(fixtures::Jpeg(plainOptions)), IMG_SUCCESS);
    EXPECT_EQ(plain.GetXResolution(), 0);

    struct Case {
        quint32 x, y, unit;
        int xDpi, yDpi;
    };
    // Unit 2 is the inch and 3 the centimetre: 118 per centimetre is 299.7 dpi, rounded to 300.
    // Unit 1 has no absolute size and so gives none. 90000 is out of range, but only that axis is
    // dropped.
    for (const Case& c : {Case{200, 150, 2, 200, 150}, Case{118, 118, 3, 300, 300}, Case{300, 300, 1, 0, 0},
                          Case{90000, 72, 2, 0, 72}}) {
        SCOPED_TRACE(c.x);
        LBitmapBase bitmap;
        ASSERT_EQ(bitmap.LoadMemory(fixtures::JpegExifOnly(c.x, c.y, c.unit)), IMG_SUCCESS);
        EXPECT_EQ(bitmap.GetXResolution(), c.xDpi);
        EXPECT_EQ(bitmap.GetYResolution(), c.yDpi);
        EXPECT_TRUE(imgtest::SamePixels(bitmap, plain));
    }

    // JFIF's own density wins over Exif.
    LBitmapBase jfif;
    ASSERT_EQ(jfif.LoadMemory(fixtures::Jpeg({})), IMG_SUCCESS);
    QByteArray both = fixtures::Jpeg({});
    // The density fields are found from the "JFIF" marker: unit at 7, then two big-endian 16-bit
    // values at 8 and 10.
    const qsizetype app0 = both.indexOf("JFIF");
    both[app0 + 7] = 1;  // dots per inch
    both[app0 + 8] = 0, both[app0 + 9] = char(240), both[app0 + 10] = 0, both[app0 + 11] = char(240);
    // Goes right after the two-byte start marker, so Exif comes first in the file and still must
    // not win. Inserting earlier would have made app0 stale.
    both.insert(2, fixtures::ExifResolutionBlock(600, 600, 2));
    ASSERT_EQ(jfif.LoadMemory(both), IMG_SUCCESS);
    EXPECT_EQ(jfif.GetXResolution(), 240);
    EXPECT_EQ(jfif.GetYResolution(), 240);
}

TEST(FormatConformance, ResolutionsOutsideTheSaneRangeAreNone)
{
    // Both ends, 10 and 10000, are kept. 10000.5 is refused and not rounded down to the limit, and
    // 19355 is what 762,000 pixels per metre come to.
    for (const auto& [dpi, kept] : std::initializer_list<std::pair<double, int>>{
             {0, 0}, {-300, 0}, {9.4, 0}, {10, 10}, {300, 300}, {10000, 10000}, {10000.5, 0}, {19355, 0}})
        EXPECT_EQ(SaneResolution(dpi), kept) << dpi;
}

TEST(FormatConformance, DamagedChecksumsAreRefusedUpToTheEnd)
{
    const QByteArray bad = fixtures::PngBadLastIdatCrc();
    LBitmapBase bitmap;
    EXPECT_EQ(bitmap.LoadMemory(bad), IMG_ERROR_FILE_DAMAGED);
    // The same file with the checksum mended loads: only the checksum was wrong.
    QByteArray mended = bad;
    // The type name follows the 4-byte length and precedes the data; the checksum stands right
    // after the data.
    const qsizetype last = mended.lastIndexOf("IDAT");
    const quint32 length = qFromBigEndian<quint32>(mended.constData() + last - 4);
    // A PNG checksum covers the type and the data but not the length, hence 4 + length bytes from
    // the name on.
    const QByteArray body = mended.mid(last, 4 + qsizetype(length));
    QByteArray crc;
    fixtures::Be32(crc, fixtures::Crc32(body));
    mended.replace(last + 4 + qsizetype(length), 4, crc);
    ASSERT_EQ(bitmap.LoadMemory(mended), IMG_SUCCESS);
    EXPECT_EQ(qGray(bitmap.Image().pixel(15, 15)), 15 * 16 + 15);
}

// Hostile files: each claims a picture its bytes cannot hold, and is refused before the claim is
// allocated (the bench runs the same files under a memory and CPU limit).
TEST(HostileFiles, ClaimsBeyondTheBytesAreRefused)
{
    const std::vector<std::pair<const char*, QByteArray>> files = {
        {"png 69 bytes for 768 MB", fixtures::PngHugeClaim()},
        {"bmp 1 KB of RLE for 1 GiB", fixtures::BmpRleHugeClaim()},
        {"jpeg 1 KB for 900 MB", fixtures::JpegHugeClaim()},
        {"jpeg 999 empty Huffman scans", fixtures::JpegEmptyScans(false, 999, 512)},
        {"jpeg 999 empty arithmetic scans", fixtures::JpegEmptyScans(true, 999, 256)},
        {"jpeg cut short and closed", fixtures::JpegTruncatedThenEnd()},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        LBitmapBase bitmap;
        EXPECT_EQ(bitmap.LoadMemory(bytes), IMG_ERROR_FILE_DAMAGED);
    }
    EXPECT_EQ(fixtures::PngHugeClaim().size(), 69);
    // The same kind of claim given to the DIB decoder directly, so the refusal does not depend on
    // the file header's checks.
    const QByteArray dib = fixtures::DibRleHugeClaim();
    BitmapData out;
    EXPECT_EQ(codec::DecodeDib(reinterpret_cast<const uchar*>(dib.constData()), dib.size(), out),
              IMG_ERROR_FILE_DAMAGED);
}

TEST(HostileFiles, SoundFilesNearTheBoundsStillLoad)
{
    // A few empty scans more than a real file has stay under the scan limit.
    LBitmapBase bitmap;
    // 50 empty scans load, while the 999 of the test above are refused, so the limit lies between
    // them.
    EXPECT_EQ(bitmap.LoadMemory(fixtures::JpegEmptyScans(true, 50, 64)), IMG_SUCCESS);
    // Blank pages compress best: the deflate and run bounds leave them room.
    LBitmapBase blank;
    // An A4 page at 600 dpi, 34.8 million pixels. All white, it shrinks to very few bytes, and a
    // bound on pixels per byte that was too tight would refuse it.
    ASSERT_EQ(blank.Create(4960, 7016, 8), IMG_SUCCESS);
    blank.Fill(RGB(255, 255, 255));
    for (const int format : {IMG_FORMAT_PNG, IMG_FORMAT_JPEG}) {
        QByteArray bytes;
        ASSERT_EQ(blank.SaveMemory(bytes, format, 0), IMG_SUCCESS);
        EXPECT_EQ(bitmap.LoadMemory(bytes), IMG_SUCCESS) << format;
        EXPECT_EQ(bitmap.GetWidth(), 4960);
    }
    // RLE8 of a white 600 dpi page, every row written out in full runs.
    QByteArray rle = fixtures::DibInfo(4960, 7016, 8, 1, 0, 0, 2);
    // Two palette entries of four bytes, black and white, so index 1 is white.
    fixtures::Le32(rle, 0), fixtures::Le32(rle, 0xFFFFFF);
    // 4960 is 19 runs of 255 and one of 115. With the end-of-line pair a row takes 42 bytes, about
    // 118 pixels to the byte.
    QByteArray row = QByteArray("\xFF\x01", 2).repeated(4960 / 255) + QByteArray(1, char(4960 % 255)) + '\x01';
    row += QByteArray("\x00\x00", 2);
    // 0, 1 ends the picture. These pairs contain zero bytes, so their lengths are given.
    rle += row.repeated(7016) + QByteArray("\x00\x01", 2);
    // The pixels start 48 bytes into the DIB, after the 40-byte header and 8 bytes of palette; the
    // file header is not counted.
    ASSERT_EQ(bitmap.LoadMemory(fixtures::BmpFile(rle, 48)), IMG_SUCCESS);
    // The last column comes from the short run at the end of the row.
    EXPECT_EQ(bitmap.Image().pixel(4959, 0), qRgb(255, 255, 255));
}

// Clean forms are encoded at least as small as the usual writer settings (zlib level 6 with
// adaptive filters), and every kind of page comes back with the same pixels.
TEST(PngSettings, CleanFormsAreNoLargerThanTheUsualSettings)
{
    // Rules and words of a form on white paper, in grey and in black and white.
    LBitmapBase forms[2];
    for (const int bpp : {8, 1}) {
        // The grey form goes to index 0 and the black and white one to index 1.
        LBitmapBase& form = forms[bpp == 1];
        ASSERT_EQ(form.Create(620, 877, bpp), IMG_SUCCESS);
        ASSERT_EQ(form.Fill(RGB(255, 255, 255)), IMG_SUCCESS);
        // Drawing changes a copy, so the image has to be wrapped in a bitmap again below.
        QImage image = form.Image();
        // Every 40th row gets dashes: in each 97 pixels, 60 are ink and 37 are paper or light
        // grey.
        for (int y = 100; y < 800; y += 40)
            for (int x = 60; x < 560; ++x)
                image.setPixel(x, y, x % 97 < 60 ? 0 : bpp == 8 ? 200 : 1);
        // The 300 dpi make our file carry a resolution chunk. The reference gets one too, so the
        // sizes compare like with like.
        form = LBitmapBase(BitmapData{image, bpp, 300, 300});
    }

    for (LBitmapBase* bitmap : {&forms[0], &forms[1]}) {
        const int bpp = bitmap->GetBitsPerPixel();
        SCOPED_TRACE(bpp);
        QByteArray ours;
        ASSERT_EQ(bitmap->SaveMemory(ours, IMG_FORMAT_PNG, 0), IMG_SUCCESS);
        spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
        spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
        // Level 6 and a free choice of filter for each row are the settings to be matched or
        // beaten.
        spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, 6);
        spng_set_option(ctx, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_ALL);
        spng_ihdr ihdr{uint32_t(bitmap->GetWidth()), uint32_t(bitmap->GetHeight()), uint8_t(bpp), 0, 0, 0, 0};
        spng_set_ihdr(ctx, &ihdr);
        spng_phys phys{pix::PpmFromDpi(300), pix::PpmFromDpi(300), 1};
        spng_set_phys(ctx, &phys);
        const QImage& pixels = bitmap->Image();
        QByteArray packed;
        // Scan lines may be padded, and the encoder wants them without: 620 pixels at 1 bit take
        // 78 bytes, rounded up from 77.5.
        for (int y = 0; y < pixels.height(); ++y)
            packed.append(reinterpret_cast<const char*>(pixels.constScanLine(y)), (pixels.width() * bpp + 7) / 8);
        ASSERT_EQ(spng_encode_image(ctx, packed.constData(), size_t(packed.size()), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE),
                  0);
        size_t usual = 0;
        int error = 0;
        void* png = spng_get_png_buffer(ctx, &usual, &error);
        // Only the length is compared, so the reference file is freed unread.
        std::free(png);
        spng_ctx_free(ctx);
        EXPECT_LE(size_t(ours.size()), usual);
        LBitmapBase back;
        ASSERT_EQ(back.LoadMemory(ours), IMG_SUCCESS);
        // A smaller file counts only if it still holds the same picture.
        EXPECT_TRUE(imgtest::SamePixels(back, *bitmap));
    }
}

// Each fuzz target of these readers keeps a seed that the reader accepts, so that fuzzing starts
// past the first check.
TEST(HostileFiles, EveryFuzzCorpusHasASeedThatDecodes)
{
    for (const char* name : {"png", "bmp", "jpeg"}) {
        SCOPED_TRACE(name);
        const QDir corpus(testenv::DataFile(QStringLiteral("../../fuzz/corpus/") + QLatin1String(name)));
        int decoded = 0;
        // A missing or empty folder yields no names, so decoded stays 0 and the check below fails.
        for (const QString& file : corpus.entryList(QDir::Files)) {
            // Has to outlive the decoding, because data points into it.
            const QByteArray bytes = testenv::ReadFile(corpus.filePath(file));
            const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
            StatusReporter status;
            BitmapData out;
            const int rc = std::string(name) == "png"   ? codec::DecodePng(data, bytes.size(), status, out)
                           : std::string(name) == "bmp" ? codec::DecodeBmp(data, bytes.size(), out)
                                                        : codec::DecodeJpeg(data, bytes.size(), status, out);
            // Seeds that are refused are allowed; one that decodes is enough for each format.
            decoded += rc == IMG_SUCCESS;
        }
        EXPECT_GT(decoded, 0);
    }
}

} // namespace
