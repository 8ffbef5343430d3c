// Saving and loading image files: every format at the depths it keeps, resolutions, multi-page
// TIFF, and saves that fail without touching the file already there.
#include "ImagingTestUtil.h"
#include "imaging/ImageFiles.h"
#include "imaging/LBitmapList.h"

#include <QFile>

#include <gtest/gtest.h>

using imgtest::Pattern;
using imgtest::SamePixels;
using imgtest::TempPath;

namespace {

// One row of the round-trip table. The test draws a picture at bpp, saves it under name in format,
// loads it back without naming a format, and compares depth, resolution and pixels with what went
// in.
struct RoundTrip {
    // The file name; the part before the dot also becomes the test's name, so that part must be
    // unique in the table.
    const char* name;
    int format;
    int bpp;
    // The depth expected after loading. It equals bpp in every row, as the table lists only depths
    // a format keeps.
    int loadedBpp;
    // Passed to Pattern only; the JPEG rows use Smooth, which does not take it.
    bool grey;
};

class FileRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// A width of 37 is no multiple of 8 or 4, so a 1-bit row ends inside its fifth byte and rows that
// need alignment get padding. Errors in either would show as wrong pixels.
TEST_P(FileRoundTrip, KeepsPixelsDepthAndResolution)
{
    const RoundTrip& c = GetParam();
    const bool lossy = c.format == IMG_FORMAT_JPEG;
    // JPEG keeps smooth pictures close, not sharp ones.
    LBitmapBase original = lossy ? imgtest::Smooth(37, 23, c.bpp) : Pattern(37, 23, c.bpp, c.grey);
    // The two values differ so that swapped axes show. PNG and BMP store pixels per metre: 300 dpi
    // becomes 11811, which reads back as 299.9994, so the reader must round and not cut off.
    original.SetXResolution(300);
    original.SetYResolution(200);
    const QString path = TempPath(QString::fromLatin1(c.name));
    ASSERT_EQ(original.Save(path, c.format, 0), IMG_SUCCESS);

    LBitmapBase loaded;
    ASSERT_EQ(loaded.Load(path), IMG_SUCCESS);
    EXPECT_EQ(loaded.GetBitsPerPixel(), c.loadedBpp);
    EXPECT_EQ(loaded.GetXResolution(), 300);
    EXPECT_EQ(loaded.GetYResolution(), 200);
    if (lossy)
        EXPECT_LE(imgtest::MaxChannelDifference(original, loaded), 8);
    else
        EXPECT_TRUE(SamePixels(original, loaded));
}

// The last argument names each test by its file name up to the dot, "bmp1.bmp" giving "bmp1",
// because googletest allows no dots in test names.
INSTANTIATE_TEST_SUITE_P(
    Formats, FileRoundTrip,
    ::testing::Values(RoundTrip{"bmp1.bmp", IMG_FORMAT_BMP, 1, 1, false}, RoundTrip{"bmp4.bmp", IMG_FORMAT_BMP, 4, 4, false},
                      RoundTrip{"bmp8.bmp", IMG_FORMAT_BMP, 8, 8, false}, RoundTrip{"bmp24.bmp", IMG_FORMAT_BMP, 24, 24, false},
                      RoundTrip{"bmp32.bmp", IMG_FORMAT_BMP, 32, 32, false},
                      RoundTrip{"png1.png", IMG_FORMAT_PNG, 1, 1, false}, RoundTrip{"png4.png", IMG_FORMAT_PNG, 4, 4, false},
                      RoundTrip{"png8.png", IMG_FORMAT_PNG, 8, 8, false}, RoundTrip{"png8g.png", IMG_FORMAT_PNG, 8, 8, true},
                      RoundTrip{"png24.png", IMG_FORMAT_PNG, 24, 24, false}, RoundTrip{"png32.png", IMG_FORMAT_PNG, 32, 32, false},
                      RoundTrip{"tif1.tif", IMG_FORMAT_TIFF, 1, 1, false}, RoundTrip{"tif4.tif", IMG_FORMAT_TIFF, 4, 4, false},
                      RoundTrip{"tif8.tif", IMG_FORMAT_TIFF, 8, 8, false}, RoundTrip{"tif8g.tif", IMG_FORMAT_TIFF, 8, 8, true},
                      RoundTrip{"tif24.tif", IMG_FORMAT_TIFF, 24, 24, false}, RoundTrip{"tif32.tif", IMG_FORMAT_TIFF, 32, 32, false},
                      RoundTrip{"pb1.tif", IMG_FORMAT_TIFF_PACKBITS, 1, 1, false},
                      RoundTrip{"pb8.tif", IMG_FORMAT_TIFF_PACKBITS, 8, 8, false},
                      RoundTrip{"pb24.tif", IMG_FORMAT_TIFF_PACKBITS, 24, 24, false},
                      RoundTrip{"pcx1.pcx", IMG_FORMAT_PCX, 1, 1, false}, RoundTrip{"pcx8.pcx", IMG_FORMAT_PCX, 8, 8, false},
                      RoundTrip{"pcx24.pcx", IMG_FORMAT_PCX, 24, 24, false},
                      RoundTrip{"jpg8.jpg", IMG_FORMAT_JPEG, 8, 8, true}, RoundTrip{"jpg24.jpg", IMG_FORMAT_JPEG, 24, 24, false}),
    [](const auto& p) { return std::string(p.param.name).substr(0, std::string(p.param.name).find('.')); });

TEST(ImageFiles, LoadsByContentNotByName)
{
    LBitmapBase original = Pattern(8, 6, 24);
    const QString path = TempPath(QStringLiteral("really-a-png.bmp"));
    ASSERT_EQ(original.Save(path, IMG_FORMAT_PNG, 0), IMG_SUCCESS);
    // Shows that Save followed the format argument and not the extension. Had it written a BMP
    // here, the load below would prove nothing.
    EXPECT_TRUE(testenv::ReadFile(path).startsWith("\x89PNG"));
    LBitmapBase loaded;
    ASSERT_EQ(loaded.Load(path), IMG_SUCCESS);
    EXPECT_TRUE(SamePixels(original, loaded));
}

TEST(ImageFiles, WithoutResolutionReportsZero)
{
    for (const int format : {IMG_FORMAT_PNG, IMG_FORMAT_BMP, IMG_FORMAT_TIFF, IMG_FORMAT_JPEG, IMG_FORMAT_PCX}) {
        SCOPED_TRACE(format);
        LBitmapBase original = Pattern(8, 6, 24);
        const QString path = TempPath(QStringLiteral("nores"));
        ASSERT_EQ(original.Save(path, format, 0), IMG_SUCCESS);
        LBitmapBase loaded;
        // A value left over from before; the load has to clear it even when the file gives no
        // resolution.
        loaded.SetXResolution(77);
        ASSERT_EQ(loaded.Load(path), IMG_SUCCESS);
        EXPECT_EQ(loaded.GetXResolution(), 0);
        EXPECT_EQ(loaded.GetYResolution(), 0);
    }
    // A PNG without pHYs carries no chunk at all, not one with zeros.
    LBitmapBase original = Pattern(8, 6, 8);
    QByteArray png;
    ASSERT_EQ(original.SaveMemory(png, IMG_FORMAT_PNG, 0), IMG_SUCCESS);
    // Chunk names stand uncompressed in a PNG, so a search of the raw bytes is enough.
    EXPECT_FALSE(png.contains("pHYs"));
}

TEST(ImageFiles, MissingAndUnknownFilesGiveTheirCodes)
{
    // Starts with a picture, so that the comparison after the failed loads has something to lose.
    LBitmapBase bitmap = Pattern(4, 4, 8);
    EXPECT_EQ(bitmap.Load(TempPath(QStringLiteral("absent.png"))), IMG_ERROR_FILE_NOT_FOUND);
    const QString text = testenv::WriteFile(QStringLiteral("notes.png"), "just some text, no picture");
    EXPECT_EQ(bitmap.Load(text), IMG_ERROR_FILE_FORMAT);
    // An empty file exists, so it counts as an unknown format and not as a missing file.
    EXPECT_EQ(bitmap.Load(testenv::WriteFile(QStringLiteral("empty.bmp"), QByteArray())), IMG_ERROR_FILE_FORMAT);
    EXPECT_TRUE(SamePixels(bitmap, Pattern(4, 4, 8))) << "a failed load leaves the bitmap as it was";
    // 42 is no known format, and the extension is not used to find one instead.
    EXPECT_EQ(bitmap.Save(TempPath(QStringLiteral("x.gif")), 42, 0), IMG_ERROR_INVALID_PARAMETER);
}

TEST(ImageFiles, ThreePageTiffWrittenPageByPage)
{
    const QString path = TempPath(QStringLiteral("pages.tif"));
    const int depths[] = {1, 8, 24};
    for (int k = 1; k <= 3; ++k) {
        // Pages measure 21 x 11, 22 x 12 and 23 x 13 and differ in depth and resolution, so pages
        // in the wrong order cannot pass.
        LBitmapBase page = Pattern(20 + k, 10 + k, depths[k - 1]);
        page.SetXResolution(100 * k);
        page.SetYResolution(100 * k);
        // Page numbers count from 1, and each save adds the page after those already in the file.
        // Page 1 creates the file.
        ASSERT_EQ(page.Save(path, IMG_FORMAT_TIFF_PACKBITS, 0, k, SAVE_INSERT_PAGE), IMG_SUCCESS) << "page " << k;
    }

    LBitmapList list;
    ASSERT_EQ(list.Load(path), IMG_SUCCESS);
    ASSERT_EQ(list.GetItemsCount(), 3);
    for (int k = 1; k <= 3; ++k) {
        LBitmapBase page;
        // List items count from 0, so page k is item k - 1.
        ASSERT_EQ(list.GetItem(k - 1, page), IMG_SUCCESS);
        EXPECT_EQ(page.GetBitsPerPixel(), depths[k - 1]);
        EXPECT_EQ(page.GetXResolution(), 100 * k);
        EXPECT_TRUE(SamePixels(page, Pattern(20 + k, 10 + k, depths[k - 1])));
    }
    // One page can also be read alone.
    LBitmapBase second;
    ASSERT_EQ(second.Load(path, 2), IMG_SUCCESS);
    EXPECT_TRUE(SamePixels(second, Pattern(22, 12, 8)));
    // One past the last of three pages; this has its own code, distinct from that of a missing
    // file.
    EXPECT_EQ(second.Load(path, 4), IMG_ERROR_PAGE_NOT_FOUND);
}

// A classic TIFF holds 32-bit offsets and so ends at 4 GiB; BigTIFF has 64-bit ones. The writer
// must choose before the first byte, from the total the caller announces, which lets the test
// reach both with tiny pages.
TEST(ImageFiles, PagesTooManyForAClassicTiffGoIntoABigTiffThatReadsBack)
{
    const int depths[] = {1, 8, 24};
    std::vector<LBitmapBase> pages;
    for (int k = 1; k <= 3; ++k)
        pages.push_back(Pattern(20 + k, 10 + k, depths[k - 1]));
    // Hands out pointers into the vector, which must not grow while a save uses them.
    const auto page = [&](int i) { return &pages[size_t(i)].Data(); };
    // The pages' pixels as the caller counts them: a few bytes, about 4 GiB, beyond 4 GiB.
    const struct {
        // Only a claim: the real pages stay a few hundred pixels each. 3.5 GiB still gives a
        // classic file and 5 GiB a BigTIFF.
        qint64 pixelBytes;
        // "II" means little-endian; '*' is 42, the classic version number, and '+' is 43, that of
        // BigTIFF. The length is given because the last byte is zero.
        QByteArray header;
    } cases[] = {
        {0, QByteArray("II*\0", 4)},
        {(qint64(1) << 32) - (qint64(512) << 20), QByteArray("II*\0", 4)},
        {qint64(5) << 30, QByteArray("II+\0", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixelBytes);
        const QString path = TempPath(QStringLiteral("many.tif"));
        StatusReporter status;
        ASSERT_EQ(imagefile::SaveTiffPages(path, true, 3, page, status, c.pixelBytes), IMG_SUCCESS);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.read(4), c.header);
        file.close();
        LBitmapList list;
        ASSERT_EQ(list.Load(path), IMG_SUCCESS);
        ASSERT_EQ(list.GetItemsCount(), 3);
        for (int k = 0; k < 3; ++k) {
            LBitmapBase back;
            ASSERT_EQ(list.GetItem(k, back), IMG_SUCCESS);
            EXPECT_TRUE(SamePixels(back, pages[size_t(k)])) << k;
        }
    }
}

TEST(ImageFiles, InsertPageMustFollowThePagesThere)
{
    const QString path = TempPath(QStringLiteral("two.tif"));
    LBitmapBase page = Pattern(9, 9, 8);
    ASSERT_EQ(page.Save(path, IMG_FORMAT_TIFF, 0, 1, SAVE_INSERT_PAGE), IMG_SUCCESS);
    const QByteArray onePage = testenv::ReadFile(path);

    // With one page in the file only page 2 can follow. Page 3 would leave a gap, and page 1 is
    // already there, which gives a different code.
    EXPECT_EQ(page.Save(path, IMG_FORMAT_TIFF, 0, 3, SAVE_INSERT_PAGE), IMG_ERROR_PAGE_NOT_FOUND);
    EXPECT_EQ(page.Save(path, IMG_FORMAT_TIFF, 0, 1, SAVE_INSERT_PAGE), IMG_ERROR_UNSUPPORTED);
    EXPECT_EQ(testenv::ReadFile(path), onePage) << "a refused insert leaves the file as it was";
    // A file that does not exist can only be started with page 1.
    EXPECT_EQ(page.Save(TempPath(QStringLiteral("none.tif")), IMG_FORMAT_TIFF, 0, 2, SAVE_INSERT_PAGE),
              IMG_ERROR_PAGE_NOT_FOUND);

    // Without the flag the file is replaced by one page.
    ASSERT_EQ(page.Save(path, IMG_FORMAT_TIFF, 0, 2, SAVE_INSERT_PAGE), IMG_SUCCESS);
    ASSERT_EQ(page.Save(path, IMG_FORMAT_TIFF, 0), IMG_SUCCESS);
    LBitmapList list;
    ASSERT_EQ(list.Load(path), IMG_SUCCESS);
    EXPECT_EQ(list.GetItemsCount(), 1);
}

TEST(ImageFiles, SinglePageFormatsRefuseMorePages)
{
    const QString path = TempPath(QStringLiteral("page.pcx"));
    LBitmapBase page = Pattern(9, 9, 8);
    // The insert flag is accepted for a format of one page as long as the page is the first.
    ASSERT_EQ(page.Save(path, IMG_FORMAT_PCX, 0, 1, SAVE_INSERT_PAGE), IMG_SUCCESS);
    const QByteArray before = testenv::ReadFile(path);
    EXPECT_EQ(page.Save(path, IMG_FORMAT_PCX, 0, 2, SAVE_INSERT_PAGE), IMG_ERROR_SINGLE_PAGE_FORMAT);
    EXPECT_EQ(testenv::ReadFile(path), before);

    LBitmapList list;
    ASSERT_EQ(list.InsertItem(page), IMG_SUCCESS);
    ASSERT_EQ(list.InsertItem(Pattern(5, 5, 24)), IMG_SUCCESS);
    // The list holds two pages, so the save must be refused before a file is created, as the next
    // check confirms.
    EXPECT_EQ(list.Save(TempPath(QStringLiteral("two.bmp")), IMG_FORMAT_BMP, 0), IMG_ERROR_SINGLE_PAGE_FORMAT);
    EXPECT_FALSE(QFile::exists(TempPath(QStringLiteral("two.bmp"))));
}

TEST(ImageFiles, WholeListIntoOneTiff)
{
    LBitmapList list;
    // Four depths in mixed order, so a page that took over the depth of its neighbour would be
    // noticed.
    for (const int bpp : {24, 1, 4, 32})
        ASSERT_EQ(list.InsertItem(Pattern(11, 7, bpp)), IMG_SUCCESS);
    const QString path = TempPath(QStringLiteral("list.tif"));
    ASSERT_EQ(list.Save(path, IMG_FORMAT_TIFF, 0), IMG_SUCCESS);

    LBitmapList loaded;
    ASSERT_EQ(loaded.Load(path), IMG_SUCCESS);
    ASSERT_EQ(loaded.GetItemsCount(), 4);
    for (int i = 0; i < 4; ++i) {
        LBitmapBase a, b;
        ASSERT_EQ(list.GetItem(i, a), IMG_SUCCESS);
        ASSERT_EQ(loaded.GetItem(i, b), IMG_SUCCESS);
        EXPECT_EQ(a.GetBitsPerPixel(), b.GetBitsPerPixel());
        EXPECT_TRUE(SamePixels(a, b)) << "page " << i;
    }
    // Taking the pages out in order empties the list.
    LBitmapBase first;
    // ExtractItem also removes the page, and the later ones move up. Three are left with indexes 0
    // to 2, so index 3 is refused below.
    ASSERT_EQ(loaded.ExtractItem(0, first), IMG_SUCCESS);
    EXPECT_EQ(first.GetBitsPerPixel(), 24);
    EXPECT_EQ(loaded.GetItemsCount(), 3);
    EXPECT_EQ(loaded.ExtractItem(3, first), IMG_ERROR_INVALID_PARAMETER);
}

TEST(ImageFiles, FailedSaveKeepsTheOldFile)
{
    const QString path = TempPath(QStringLiteral("kept.png"));
    LBitmapBase page = Pattern(9, 9, 24);
    ASSERT_EQ(page.Save(path, IMG_FORMAT_PNG, 0), IMG_SUCCESS);
    const QByteArray before = testenv::ReadFile(path);

    LBitmapBase empty;
    EXPECT_EQ(empty.Save(path, IMG_FORMAT_PNG, 0), IMG_ERROR_NO_BITMAP);
    // The folder is missing, so the file cannot be created; this is an open error and not a format
    // one.
    EXPECT_EQ(page.Save(TempPath(QStringLiteral("no-such-folder/x.png")), IMG_FORMAT_PNG, 0), IMG_ERROR_FILE_OPEN);

    // An abort from the callback half-way through the encoding writes nothing.
    class Aborting : public LBitmapBase {
    public:
        using LBitmapBase::LBitmapBase;
        // The first half of the progress reports pass, so the abort comes with the encoding under
        // way. The code returned here becomes the result of Save.
        int StatusCallBack(int percent) override { return percent >= 50 ? IMG_ERROR_USER_ABORT : IMG_SUCCESS; }
    } aborting(page.Data());
    // The abort depends on this switch; the override has to be called during the save.
    aborting.EnableStatusCallBack(true);
    // Writes a TIFF over the PNG's path, so anything that did reach the file would change its
    // bytes.
    EXPECT_EQ(aborting.Save(path, IMG_FORMAT_TIFF, 0), IMG_ERROR_USER_ABORT);
    EXPECT_EQ(testenv::ReadFile(path), before);
}

} // namespace
