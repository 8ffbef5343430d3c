// The seeds of the TIFF, PCX and metafile fuzz targets, read through the call each target
// makes: every target keeps seeds that its reader accepts, so that fuzzing starts past the first
// check, and the seeds made from hostile and unusual files get the answers their readers owe.
#include "imaging/EmfPlayer.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageLimits.h"
#include "imaging/ImagingErrors.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

QString Corpus(const char* target)
{
    // From the test data folder, not __FILE__: a compiler cache may make that path relative.
    return testenv::DataFile(QStringLiteral("../../fuzz/corpus/") + QLatin1String(target));
}

// The reads the targets make, with their limits.
int ReadTiff(const QByteArray& bytes)
{
    SetImageByteLimit(qint64(64) << 20);
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    StatusReporter status;
    std::vector<BitmapData> pages;
    return codec::DecodeTiff(buffer, 0, -1, status, pages);
}
int ReadPcx(const QByteArray& bytes)
{
    SetImageByteLimit(qint64(64) << 20);
    BitmapData out;
    return codec::DecodePcx(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), out);
}
int ReadEmf(const QByteArray& bytes)
{
    SetImageByteLimit(qint64(16) << 20);
    BitmapData out;
    return emf::Rasterise(bytes, out);
}

TEST(FuzzSeeds, EveryTargetHasSeedsItsReaderAccepts)
{
    struct Target {
        const char* name;
        std::function<int(const QByteArray&)> read;
        std::map<QString, int> expected;  // seeds whose answer is known
    };
    const Target targets[] = {
        {"tiff", ReadTiff,
         {{"assoc_alpha_grey.tif", IMG_SUCCESS},
          {"assoc_alpha_rgba.tif", IMG_SUCCESS},
          {"rgb2.tif", IMG_SUCCESS},
          {"rgb4.tif", IMG_SUCCESS},
          {"cmyk16.tif", IMG_SUCCESS},
          {"absurd_dpi.tif", IMG_SUCCESS},
          {"shared_strips.tif", IMG_ERROR_FILE_DAMAGED},
          {"shared_strips_one_row_each.tif", IMG_SUCCESS},
          {"shared_tiles.tif", IMG_ERROR_FILE_DAMAGED}}},
        {"pcx", ReadPcx, {{"runs_short.pcx", IMG_ERROR_FILE_DAMAGED}}},
        {"emf", ReadEmf, {{"header_alone_huge_frame.emf", IMG_ERROR_IMAGE_TOO_LARGE}, {"full_page_rectangles.emf", IMG_ERROR_FILE_DAMAGED}}},
    };
    for (const Target& target : targets) {
        SCOPED_TRACE(target.name);
        const QDir folder(Corpus(target.name));
        int accepted = 0, seen = 0;
        for (const QFileInfo& seed : folder.entryInfoList(QDir::Files)) {
            QFile file(seed.filePath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const int rc = target.read(file.readAll());
            accepted += rc == IMG_SUCCESS ? 1 : 0;
            if (const auto known = target.expected.find(seed.fileName()); known != target.expected.end()) {
                EXPECT_EQ(rc, known->second) << seed.fileName().toStdString();
                ++seen;
            }
        }
        EXPECT_GT(accepted, 0);
        EXPECT_EQ(seen, int(target.expected.size())) << "a seed named here is missing";
    }
}

} // namespace
