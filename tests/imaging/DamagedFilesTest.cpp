// Damaged and hostile files of every format: refused with a code, never a crash, and sizes
// beyond the image limit refused before anything is allocated.
#include "imaging/ImageLimits.h"
#include "ImagingTestUtil.h"
#include "RasterFixtures.h"
#include "imaging/LBitmapList.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <array>

using imgtest::Pattern;

namespace {

struct Sample {
    const char* name;
    QByteArray bytes;
};

std::vector<Sample> ValidFiles()
{
    std::vector<Sample> files;
    for (const auto& [name, format] : std::initializer_list<std::pair<const char*, int>>{
             {"bmp", IMG_FORMAT_BMP}, {"png", IMG_FORMAT_PNG}, {"jpeg", IMG_FORMAT_JPEG},
             {"tiff", IMG_FORMAT_TIFF}, {"packbits", IMG_FORMAT_TIFF_PACKBITS}, {"pcx", IMG_FORMAT_PCX}})
        for (const int bpp : {1, 8, 24}) {
            LBitmapBase bitmap = Pattern(301, 137, bpp);
            QByteArray bytes;
            EXPECT_EQ(bitmap.SaveMemory(bytes, format, 20), IMG_SUCCESS) << name;
            files.push_back({name, bytes});
        }
    return files;
}

// Loads bytes as a file would be loaded; a success must give a sound bitmap.
int Load(const QByteArray& bytes)
{
    LBitmapBase bitmap;
    const int rc = bitmap.LoadMemory(bytes);
    if (rc == IMG_SUCCESS) {
        EXPECT_GT(bitmap.GetWidth(), 0);
        EXPECT_TRUE(bitmap.GetBitsPerPixel() == 1 || bitmap.GetBitsPerPixel() == 4 || bitmap.GetBitsPerPixel() == 8 ||
                    bitmap.GetBitsPerPixel() == 24 || bitmap.GetBitsPerPixel() == 32);
    } else {
        EXPECT_LE(rc, 0);
        EXPECT_NE(rc, IMG_ERROR_USER_ABORT);
    }
    return rc;
}

TEST(DamagedFiles, TruncatedFilesAreRefused)
{
    for (const Sample& file : ValidFiles()) {
        SCOPED_TRACE(file.name);
        ASSERT_EQ(Load(file.bytes), IMG_SUCCESS);
        for (const double part : {0.0, 0.1, 0.25, 0.5})
            EXPECT_NE(Load(file.bytes.left(qsizetype(file.bytes.size() * part))), IMG_SUCCESS) << part;
        // Pixels dominate these files, so a cut that far always reaches them. Near the end a cut
        // may take only what a reader can do without (libtiff falls back to grey when a colour
        // table is cut short); it must still never crash.
        for (qsizetype cut = 1; cut < file.bytes.size() / 4; cut += 1 + cut / 8)
            Load(file.bytes.left(file.bytes.size() - cut));
    }
}

TEST(DamagedFiles, CorruptedBytesNeverCrash)
{
    quint32 seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (const Sample& file : ValidFiles()) {
        SCOPED_TRACE(file.name);
        for (int round = 0; round < 60; ++round) {
            QByteArray bytes = file.bytes;
            const int changes = 1 + int(next() % 8);
            for (int i = 0; i < changes; ++i) {
                // Headers are where damage matters most: half the changes land in the first 256 bytes.
                const quint32 span = (next() & 1) ? quint32(std::min<qsizetype>(bytes.size(), 256)) : quint32(bytes.size());
                bytes[qsizetype(next() % span)] = char(next() >> 24);
            }
            Load(bytes);
        }
    }
}

void PutBigEndian(QByteArray& b, qsizetype at, quint32 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[at + i] = char((v >> (8 * (bytes - 1 - i))) & 0xFF);
}

// Files whose headers declare a picture far beyond the limit, each made from a small valid one.
std::vector<Sample> OversizedFiles()
{
    std::vector<Sample> files;
    LBitmapBase small = Pattern(8, 8, 24);
    QByteArray png, jpeg, bmp, pcx;
    small.SaveMemory(png, IMG_FORMAT_PNG, 0);
    small.SaveMemory(jpeg, IMG_FORMAT_JPEG, 0);
    small.SaveMemory(bmp, IMG_FORMAT_BMP, 0);
    small.SaveMemory(pcx, IMG_FORMAT_PCX, 0);

    PutBigEndian(png, 16, 900000, 4);
    PutBigEndian(png, 20, 900000, 4);
    PutBigEndian(png, 29, fixtures::Crc32(png.mid(12, 17)), 4);
    files.push_back({"png", png});

    const qsizetype sof = jpeg.indexOf("\xFF\xC0");
    PutBigEndian(jpeg, sof + 5, 60000, 2);
    PutBigEndian(jpeg, sof + 7, 60000, 2);
    files.push_back({"jpeg", jpeg});

    for (const int at : {18, 22})
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = char((100000 >> (8 * i)) & 0xFF);
    files.push_back({"bmp", bmp});

    pcx[8] = char(0xFE);
    pcx[9] = pcx[10] = pcx[11] = char(0xFF);
    pcx[66] = pcx[67] = char(0xFF);
    files.push_back({"pcx", pcx});

    const QString path = imgtest::TempPath(QStringLiteral("huge.tif"));
    TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 100000);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 100000);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1);
    const std::array<uchar, 300000> row{};
    TIFFWriteScanline(tif, const_cast<uchar*>(row.data()), 0, 0);
    TIFFClose(tif);
    files.push_back({"tiff", testenv::ReadFile(path)});
    return files;
}

TEST(DamagedFiles, DeclaredSizesBeyondTheLimitAreRefusedUpFront)
{
    for (const Sample& file : OversizedFiles()) {
        SCOPED_TRACE(file.name);
        LBitmapBase bitmap;
        EXPECT_EQ(bitmap.LoadMemory(file.bytes), IMG_ERROR_IMAGE_TOO_LARGE);
    }
}

TEST(DamagedFiles, TheLimitIsExplicit)
{
    // A 1000 x 1000 colour page holds about 3 MB of pixels: fine by default, refused under 2 MB.
    LBitmapBase page;
    ASSERT_EQ(page.Create(1000, 1000, 24), IMG_SUCCESS);
    const QString path = imgtest::TempPath(QStringLiteral("page.png"));
    ASSERT_EQ(page.Save(path, IMG_FORMAT_PNG, 0), IMG_SUCCESS);
    SetImageByteLimit(2 << 20);
    LBitmapBase loaded;
    EXPECT_EQ(loaded.Load(path), IMG_ERROR_IMAGE_TOO_LARGE);
    EXPECT_TRUE(LBase::GetErrorString(IMG_ERROR_IMAGE_TOO_LARGE).contains(QStringLiteral("2 MB")));
    EXPECT_EQ(loaded.Create(1000, 1000, 24), IMG_ERROR_IMAGE_TOO_LARGE);
    EXPECT_EQ(page.Rotate(4500, ROTATE_RESIZE, RGB(255, 255, 255)), IMG_ERROR_IMAGE_TOO_LARGE);
    EXPECT_EQ(page.GetWidth(), 1000);
    ASSERT_EQ(loaded.Create(1000, 1000, 1), IMG_SUCCESS) << "the same page at one bit is small";
}

TEST(DamagedFiles, ListsOfPagesHaveTheirOwnBound)
{
    // Seven pages of 1 MB under a limit of 1.5 MB per page, which allows 6 MB for a list.
    SetImageByteLimit(1536 * 1024);
    LBitmapList list;
    LBitmapBase page;
    ASSERT_EQ(page.Create(1024, 1024, 8), IMG_SUCCESS);
    for (int i = 0; i < 7; ++i)
        ASSERT_EQ(list.InsertItem(page), IMG_SUCCESS);
    const QString path = imgtest::TempPath(QStringLiteral("many.tif"));
    ASSERT_EQ(list.Save(path, IMG_FORMAT_TIFF_PACKBITS, 0), IMG_SUCCESS);
    LBitmapList loaded;
    EXPECT_EQ(loaded.Load(path), IMG_ERROR_IMAGE_TOO_LARGE);
    EXPECT_EQ(loaded.GetItemsCount(), 0);
    ASSERT_EQ(page.Load(path, 7), IMG_SUCCESS) << "one page of it is fine";
}

} // namespace
