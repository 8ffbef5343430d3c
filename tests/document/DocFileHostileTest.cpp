// Hostile document files: counts that no bytes back are refused, or kept as counts, before any
// memory or work is spent on them; what a sound file of the same shape holds still loads.
#include "DocTestSupport.h"
#include "HostileDocuments.h"

#include "document/KestraneDoc.h"
#include "imaging/ImageLimits.h"
#include "platform/Archive.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

using namespace doctest;
using docfixture::Le;

namespace {

DocFileResult Read(CKestraneDoc& doc, const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CArchive archive(&buffer, CArchive::load);
    return doc.ReadDocFile(archive, DocFileSource{CString(), docfile::DOCUMENT_FILE, false});
}

// From a file, as the program reads one: page images then stay in the file (it keeps its own
// descriptor), which a buffer cannot show.
DocFileResult ReadFromFile(CKestraneDoc& doc, const QString& name, const QByteArray& bytes)
{
    QFile file(testenv::WriteFile(name, bytes));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot open " << name.toStdString();
        return {DocFileResult::Refused, 0};
    }
    CArchive archive(&file, CArchive::load);
    return doc.ReadDocFile(archive, DocFileSource{CString(), docfile::DOCUMENT_FILE, false});
}

} // namespace

TEST(DocFileHostile, EveryHostileDocumentIsRefusedOrKeptAsCounts)
{
    for (const hostiledoc::Fixture& fixture : hostiledoc::Fixtures()) {
        SCOPED_TRACE(fixture.name);
        // Thousands of decoded pages are the page images' budget's to hold: bench/hostile_loads
        // measures them under a memory limit; read here they take gigabytes.
        if (fixture.images)
            continue;
        CKestraneDoc doc;
        DocFileResult result;
        ASSERT_NO_THROW(result = Read(doc, fixture.bytes));
        EXPECT_EQ(result.status, fixture.expected);
        if (result.status == DocFileResult::Refused) {
            EXPECT_EQ(result.message, unsigned(IDS_DOCFILE_BAD_VERSION));
        } else if (result.status == DocFileResult::Read) {
            // The claimed records stay, as records of no values where no field backs them.
            EXPECT_EQ(doc.GetPageCount(), fixture.pages);
            EXPECT_EQ(doc.GetRecordsCount(), fixture.records);
            EXPECT_EQ(doc.GetPageInfo(doc.GetPageCount() - 1)->m_DBTable.GetRecordCount(), fixture.records);
            EXPECT_EQ(doc.GetPageInfo(0)->m_DBTable.GetFieldCount(), fixture.fields);
        }
    }
}

TEST(DocFileHostile, SoundDocumentsOfManyRecordsPagesAndImagesStillLoad)
{
    // Many records of several fields, every value stored: the bytes back every value.
    CKestraneDoc many;
    AddText(many, 0, "a");
    AddText(many, 0, "b");
    AddCheck(many, 0, true);
    for (int r = 1; r < 3000; ++r)
        many.AddRecord();
    ASSERT_TRUE(many.GetPageInfo(0)->m_DBTable.SetFieldValue(2999, 1, CVariant("last")));
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        CArchive archive(&buffer, CArchive::store);
        many.WriteDocFile(archive, docfile::DOCUMENT_FILE);
    }
    CKestraneDoc back;
    ASSERT_EQ(Read(back, bytes).status, DocFileResult::Read);
    EXPECT_EQ(back.GetRecordsCount(), 3000);
    EXPECT_EQ(back.GetPageInfo(0)->m_DBTable.GetFieldValue(2999, 1).GetString(), "last");

    // A document's pages each cost their table: as many pages as the bytes can hold is fine.
    QByteArray pages = docfixture::Header(8, 3) + hostiledoc::DocumentPart(true);
    for (int p = 0; p < 3; ++p)
        pages += hostiledoc::TableBlock(p, 0, 2);
    CKestraneDoc three;
    ASSERT_EQ(Read(three, pages + Le({TAG_END})).status, DocFileResult::Read);
    EXPECT_EQ(three.GetPageCount(), 3);
    EXPECT_EQ(three.GetRecordsCount(), 2);

    // A few pages of images.
    SetImageByteLimit(qint64(8) << 20);
    CKestraneDoc images;
    EXPECT_EQ(Read(images, hostiledoc::ManyImagePages(15)).status, DocFileResult::Read);
    EXPECT_EQ(images.GetPageCount(), 15);
    SetImageByteLimit(kDefaultImageByteLimit);
}

TEST(DocFileHostile, ThousandsOfImagePagesOpenCheckedButDecodedOnlyWhenShown)
{
    // From a file, as the program opens one: every page's image is checked and sized, and only
    // the first, shown at once, is decoded; the others decode when asked for, the same.
    CKestraneDoc doc;
    ASSERT_EQ(ReadFromFile(doc, "many.fdc", hostiledoc::ManyImagePages(2000)).status, DocFileResult::Read);
    ASSERT_EQ(doc.GetPageCount(), 2000);
    EXPECT_TRUE(doc.GetPageInfo(0)->IsImageDecoded());
    int decoded = 0;
    for (int i = 0; i < doc.GetPageCount(); ++i) {
        decoded += doc.GetPageInfo(i)->IsImageDecoded();
        ASSERT_TRUE(doc.IsImageAvailable(i)) << i;
        ASSERT_EQ(doc.GetPageSize(i), CPoint(820, 820)) << i;
        ASSERT_EQ(doc.GetPageResolution(i), CPoint(300, 300)) << i;
    }
    EXPECT_EQ(decoded, 1);
    const LBitmapBase* last = doc.GetCurrentBitmap(1999);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(SameBitmap(*last, *doc.GetCurrentBitmap(0)));
    EXPECT_EQ(last->GetBitsPerPixel(), 24);
}

TEST(DocFileHostile, APageImageWhoseHeaderLiesFailsTheOpenBeforeAnyPixelIsDecoded)
{
    const QByteArray sound = hostiledoc::ManyImagePages(3);
    const QByteArray png = hostiledoc::BlankPng();
    const qsizetype third = sound.indexOf(png, sound.indexOf(png, sound.indexOf(png) + 1) + 1);
    ASSERT_GT(third, 0);
    // The IHDR chunk: its type at 12, width at 16, checksum at 29; the next chunk's length at 33.
    const auto withCrc = [&](QByteArray bytes) {
        quint32 crc = 0xFFFFFFFFu;
        for (qsizetype i = third + 12; i < third + 29; ++i) {
            crc ^= uchar(bytes[i]);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        crc = ~crc;
        for (int k = 0; k < 4; ++k)
            bytes[third + 29 + k] = char(crc >> (24 - 8 * k));
        return bytes;
    };
    const auto put = [&](qsizetype at, quint32 value) {
        QByteArray bytes = sound;
        for (int k = 0; k < 4; ++k)
            bytes[third + at + k] = char(value >> (24 - 8 * k));
        return bytes;
    };
    ASSERT_EQ(withCrc(sound), sound) << "the checksum is computed as PNG does";
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"a width the bytes cannot fill", withCrc(put(16, 4 * 820))},
        {"a damaged header checksum", put(29, 0x01020304)},
        {"a chunk running past the image's end", put(33, 0x7FFFFF00)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray& bytes = c.bytes;
        CKestraneDoc doc;
        const DocFileResult result = ReadFromFile(doc, "lying.fdc", bytes);
        EXPECT_EQ(result.status, DocFileResult::Refused);
        EXPECT_EQ(result.message, unsigned(IDS_DOCFILE_BAD_VERSION));
    }
}

TEST(DocFileHostile, AFifoOrDeviceNamedAsTheDocumentIsRefusedWithoutReading)
{
    FifoGuard pipe("pipe.fdc");
    const QString device = testenv::Root() + "/zero.fdc";
    ASSERT_TRUE(QFile::link("/dev/zero", device));
    const QString missing = testenv::Root() + "/none.fdc";
    const struct {
        const char* name;
        std::function<bool(CKestraneDoc&, const QString&)> read;
    } reads[] = {
        {"open", [](CKestraneDoc& doc, const QString& path) { return doc.OnOpenDocument(path.toUtf8()); }},
        {"merge", [](CKestraneDoc& doc, const QString& path) {
             doc.MergeToDoc(path.toUtf8());
             return false;
         }},
    };
    for (const auto& read : reads) {
        for (const QString& path : {pipe.Path(), device, missing}) {
            SCOPED_TRACE(read.name + (" " + path.toStdString()));
            const qsizetype before = testenv::Ui().Boxes().size();
            CKestraneDoc doc;
            EXPECT_FALSE(read.read(doc, path));
            ASSERT_EQ(testenv::Ui().Boxes().size(), before + 1);
            const MessageBoxRequest& box = testenv::Ui().Boxes().last();
            EXPECT_EQ(box.helpId, unsigned(IDP_FRAMEWORK_FAILED_TO_OPEN));
            // The reason is told: not a regular file, or the system's own reason.
            EXPECT_TRUE(box.text.contains(path == missing ? QStringLiteral("No such file") : QStringLiteral("not a regular file")))
                << box.text.toStdString();
        }
    }
    EXPECT_FALSE(pipe.ReleasedAWaitingReader());
}

TEST(DocFileHostile, APageWhosePixelsAreDamagedOpensWithoutThemAndIsSavedAsItCame)
{
    // Damage inside the third page's image data, which only decoding finds: the document
    // opens, that page shows no pixels when asked for, and a save keeps its bytes unchanged.
    QByteArray bytes = hostiledoc::ManyImagePages(3);
    const QByteArray png = hostiledoc::BlankPng();
    const qsizetype third = bytes.indexOf(png, bytes.indexOf(png, bytes.indexOf(png) + 1) + 1);
    ASSERT_GT(third, 0);
    // IEND takes the last 12 bytes and IDAT's checksum the 4 before them.
    bytes[third + png.size() - 20] = char(bytes[third + png.size() - 20] ^ 0x5A);
    const QByteArray damaged = bytes.mid(third, png.size());
    CKestraneDoc doc;
    ASSERT_EQ(ReadFromFile(doc, "damaged.fdc", bytes).status, DocFileResult::Read);
    ASSERT_NE(doc.GetCurrentBitmap(1), nullptr);
    EXPECT_EQ(doc.GetCurrentBitmap(2), nullptr);
    EXPECT_TRUE(doc.IsImageAvailable(2));
    EXPECT_EQ(doc.GetPageSize(2), CPoint(820, 820));

    QByteArray saved;
    {
        QBuffer buffer(&saved);
        buffer.open(QIODevice::WriteOnly);
        CArchive archive(&buffer, CArchive::store);
        doc.WriteDocFile(archive, docfile::DOCUMENT_FILE);
    }
    EXPECT_TRUE(saved.contains(damaged));
    EXPECT_EQ(saved.count(png), 2);
}
