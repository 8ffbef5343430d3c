// Hostile document files: counts that no bytes back are refused, or kept as counts, before any
// memory or work is spent on them; what a sound file of the same shape holds still loads.
#include "DocTestSupport.h"
#include "HostileDocuments.h"

#include "document/KestraneDoc.h"
#include "imaging/ImageLimits.h"
#include "platform/Archive.h"
#include "support/TestEnv.h"

#include <QBuffer>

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
