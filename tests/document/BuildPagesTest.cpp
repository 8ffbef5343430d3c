/*
 * Builds documents from TIFF files, from bitmaps and from pages of other open documents, then
 * checks what each page holds: its image, objects, records, cached file and modified marks.
 * Documents keep the same number of records on all pages, so several tests mix sources of
 * different lengths and look at the padding. Copied objects get new names, which must not clash
 * within the target. Values are compared both as stored in the page's table and as shown by its
 * objects.
 */
#include "DocTestSupport.h"

#include "platform/Progress.h"
#include "support/TestEnv.h"
#include "objects/TranspCheckMark.h"
#include "objects/TranspCircle.h"
#include "objects/TranspImage.h"
#include "objects/TranspText.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace doctest;

namespace {

using Values = QList<CString>;

TEST(BuildPages, OpenImageGivesEveryPageOfTheFile)
{
    // Each entry is width, height and resolution; the 0 of the last page stands for a file that
    // gives none.
    const QString path = WriteTiff("three.tif", {{100, 80, 300}, {60, 40, 200}, {50, 30, 0}});
    CKestraneDoc doc;
    ASSERT_TRUE(doc.OpenImage(path.toUtf8()));
    ASSERT_EQ(doc.GetPageCount(), 3);
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        const PAGEINFO* page = doc.GetPageInfo(p);
        EXPECT_EQ(page->m_DBTable.GetRecordCount(), 1);
        EXPECT_EQ(page->m_ImagePos, CPoint(0, 0));
        EXPECT_TRUE(page->HasCache());
        EXPECT_TRUE(QFileInfo::exists(page->m_strCacheName));
        // A resolution the file does not give is the screen's, and the page must be saved.
        EXPECT_EQ(page->IsImageModified(), p == 2);
    }
    EXPECT_EQ(doc.GetPageInfo(2)->Image().GetXResolution(), doc.GetScreenResolution().x);
    EXPECT_EQ(doc.GetPageInfo(2)->Image().GetYResolution(), doc.GetScreenResolution().y);
    EXPECT_EQ(doc.GetSourceImagePath(), path.toUtf8());
    // The document's mark is separate from the page's: the last page's image counts as modified,
    // the document does not.
    EXPECT_FALSE(doc.IsModified());
}

// A cancelled open must leave the document as new: one page, no image, no source path, and no
// message box either.
TEST(BuildPages, OpenImageCancelledChangesNothing)
{
    const QString path = WriteTiff("three.tif", {{100, 80, 300}, {60, 40, 200}, {50, 30, 100}});
    CScriptedProgress progress;
    SetProgressDisplay(&progress);
    progress.CancelAt(50);
    CKestraneDoc doc;
    EXPECT_FALSE(doc.OpenImage(path.toUtf8()));
    EXPECT_EQ(doc.GetPageCount(), 1);
    EXPECT_FALSE(doc.IsImageAvailable());
    EXPECT_TRUE(doc.GetSourceImagePath().isEmpty());
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
    EXPECT_FALSE(progress.Showing());
    // The display is a pointer to a local object, so it has to be taken back before `progress` is
    // destroyed.
    SetProgressDisplay(nullptr);
}

// Only as many pages as the file has are replaced: page 0 goes from 10 by 10 to 30 by 20, while
// pages 1 and 2 stay.
TEST(BuildPages, ReopeningAShorterFileKeepsTheFurtherPages)
{
    const QString path = WriteTiff("one.tif", {{30, 20, 100}});
    CKestraneDoc doc;
    LMyBitmapList list;
    for (int i = 0; i < 3; ++i)
        list.InsertItem(PatternBitmap(10, 10, 100, i));
    doc.CreateFromBitmapList(&list);
    // Taken before the open, to compare the untouched page with afterwards.
    const LMyBitmap third = doc.GetPageInfo(2)->Image();
    ASSERT_TRUE(doc.OpenImage(path.toUtf8()));
    EXPECT_EQ(doc.GetPageCount(), 3);
    EXPECT_EQ(doc.GetPageSize(0), CPoint(30, 20));
    EXPECT_TRUE(SameBitmap(doc.GetPageInfo(2)->Image(), third));
}

TEST(BuildPages, BitmapsBecomePages)
{
    const LMyBitmap scan = PatternBitmap(40, 30, 200);

    // A page to put a scan beside: the page without an image gets a white one of its size.
    CKestraneDoc doc;
    ASSERT_TRUE(doc.AppendPageFromBitmap(&scan));
    // A new document already has one page without an image, so the appended scan becomes page 1.
    ASSERT_EQ(doc.GetPageCount(), 2);
    LMyBitmap white;
    white.Copy(scan);
    white.Fill(RGB(255, 255, 255));
    EXPECT_TRUE(SameBitmap(*doc.GetCurrentBitmap(0), white));
    EXPECT_TRUE(SameBitmap(*doc.GetCurrentBitmap(1), scan));
    EXPECT_EQ(doc.GetPageInfo(1)->m_DBTable.GetRecordCount(), 1);
    EXPECT_TRUE(doc.GetPageInfo(1)->HasCache());
    EXPECT_TRUE(doc.IsModified());
    // Appending marks the document but not its images, unlike CreateFromBitmapList further down,
    // which marks the images.
    EXPECT_FALSE(doc.IsImageModified());

    LMyBitmapList list;
    list.InsertItem(scan);
    list.InsertItem(PatternBitmap(10, 10, 100));
    ASSERT_TRUE(doc.AppendPagesFromBitmapList(&list));
    EXPECT_EQ(doc.GetPageCount(), 4);
    // Appending leaves the list its bitmaps, whereas CreateFromBitmapList empties the list it is
    // given.
    EXPECT_EQ(list.GetItemsCount(), 2);

    // A page without an image among others gets a white one of the size given.
    doc.GetPageInfo(3)->Image().Free();
    ASSERT_TRUE(doc.InitAbsentBitmaps(&scan));
    // The page's own bitmap was 10 by 10; the white one has the 40 by 30 of the scan passed in.
    EXPECT_TRUE(SameBitmap(*doc.GetCurrentBitmap(3), white));
    EXPECT_TRUE(doc.GetPageInfo(3)->IsImageModified());

    CKestraneDoc fromList;
    LMyBitmapList three;
    // Different widths and pattern numbers keep the three bitmaps distinct.
    for (int i = 0; i < 3; ++i)
        three.InsertItem(PatternBitmap(10 + i, 10, 100, i));
    ASSERT_TRUE(fromList.CreateFromBitmapList(&three));
    EXPECT_EQ(fromList.GetPageCount(), 3);
    EXPECT_EQ(three.GetItemsCount(), 0);
    EXPECT_TRUE(fromList.IsImageModified());
    EXPECT_FALSE(fromList.CreateFromBitmap(nullptr, 0, 0));
}

// Two open documents: one page with text box and check mark over 2 records, and one page with
// a text box over 3 records and an image and an erased area.
struct Sources {
    CKestraneDoc twoRecords;
    CKestraneDoc threeRecords;
    // Not owned here: the text box belongs to twoRecords.
    CTranspText* typedInto;

    Sources()
    {
        typedInto = AddText(twoRecords, 0, nullptr);
        AddCheck(twoRecords, 0, true);
        twoRecords.AddRecord();
        CDynTable& t2 = twoRecords.GetPageInfo(0)->m_DBTable;
        // The arguments are record, field, value. Field 0 is the text box and field 1 the check
        // mark, in the order they were added.
        t2.SetFieldValue(1, 0, CVariant("two/1"));
        t2.SetFieldValue(1, 1, CVariant(0));

        const LMyBitmap scan = PatternBitmap(20, 20, 100);
        threeRecords.CreateFromBitmap(&scan, 500, 700);
        AddText(threeRecords, 0, "three");
        // The page owns the circle from here on. It adds an object but no field, so this table
        // keeps a single column.
        threeRecords.GetPageInfo(0)->AddObject(std::unique_ptr<CTranspBaseClass>(new CTranspCircle(nullptr, 50, 50, 10, 0, 1, 0)));
        // With the record it starts with, the page now has three: "three", "three/1" and
        // "three/2".
        threeRecords.AddRecord();
        threeRecords.AddRecord();
        CDynTable& t3 = threeRecords.GetPageInfo(0)->m_DBTable;
        t3.SetFieldValue(1, 0, CVariant("three/1"));
        t3.SetFieldValue(2, 0, CVariant("three/2"));
        const CRect erased(1, 1, 5, 5);
        threeRecords.GetErasedList(0)->AddErased(&erased);
    }
};

// The longest source sets the number of records: the page with 2 gets a third to match the page
// with 3.
TEST(BuildPages, PagesOfOtherDocumentsAreCopiedWithRecordsPadded)
{
    Sources s;
    // Shown but not yet stored: the copy stores it first.
    s.typedInto->SetText("typed", false);
    CKestraneDoc doc;
    ASSERT_TRUE(doc.CreateFromPagesList({s.twoRecords.GetPageInfo(0), s.threeRecords.GetPageInfo(0)}));
    ASSERT_EQ(doc.GetPageCount(), 2);
    EXPECT_EQ(doc.GetRecordsCount(), 3);
    EXPECT_EQ(RecordValues(doc, 0, 0), (Values{"typed", "1"}));
    EXPECT_EQ(RecordValues(doc, 0, 1), (Values{"two/1", "0"}));
    // The added record is blank in both fields; the check mark gives an empty value, not "0".
    EXPECT_EQ(RecordValues(doc, 0, 2), (Values{"", ""}));
    EXPECT_EQ(RecordValues(doc, 1, 2), (Values{"three/2"}));
    EXPECT_EQ(doc.GetPageInfo(1)->m_DBTable.GetRecordCount(), 3);

    // Objects with new names and one field each per text box and check mark.
    const CDynTable& second = doc.GetPageInfo(1)->m_DBTable;
    ASSERT_EQ(doc.GetObjectsList(1)->size(), 2);
    EXPECT_EQ(doc.GetObjectsList(0)->at(0)->GetObjectName(), "Text0");
    // Numbers run per kind through the whole document, so the second text box is Text1 while the
    // first circle is Circle0.
    EXPECT_EQ(doc.GetObjectsList(1)->at(0)->GetObjectName(), "Text1");
    EXPECT_EQ(doc.GetObjectsList(1)->at(1)->GetObjectName(), "Circle0");
    EXPECT_EQ(second.GetFieldName(0), "Text1");
    EXPECT_EQ(second.GetFieldCount(), 1);
    // The object was on page 0 of its source and has to carry its new page number.
    EXPECT_EQ(doc.GetObjectsList(1)->at(0)->GetPage(), 1);
    auto* circle = dynamic_cast<CTranspCircle*>(doc.GetObjectsList(1)->at(1));
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->GetCenter(), CPoint(50, 50));
    EXPECT_EQ(circle->GetRadius(), 10);

    // The first record is shown; image, erased areas and the image's place come along.
    EXPECT_EQ(ShownValues(doc, 0), (Values{"typed", "1"}));
    EXPECT_TRUE(SameBitmap(*doc.GetCurrentBitmap(1), *s.threeRecords.GetCurrentBitmap(0)));
    EXPECT_EQ(doc.GetPageInfo(1)->m_ImagePos, CPoint(500, 700));
    // A page copied without an image stays without one; no white bitmap is made as
    // AppendPageFromBitmap does.
    EXPECT_FALSE(doc.IsImageAvailable(0));
    EXPECT_EQ(doc.GetErasedList(1)->Entries(), s.threeRecords.GetErasedList(0)->Entries());
    EXPECT_FALSE(doc.IsImageModified());
    EXPECT_TRUE(doc.GetPageInfo(1)->HasCache());
    // The sources keep their own.
    EXPECT_EQ(s.twoRecords.GetObjectsList(0)->size(), 2);
    // The typed text was stored in the source's own table, not just in the copy.
    EXPECT_EQ(s.twoRecords.GetPageInfo(0)->m_DBTable.GetFieldValue(0, 0).GetString(), "typed");

    // An empty list is refused, and the pages built before stay.
    EXPECT_FALSE(doc.CreateFromPagesList({}));
    EXPECT_EQ(doc.GetPageCount(), 2);
}

TEST(BuildPages, PicturesAreCopiedWithTheirPixelsAndNamedAsImages)
{
    CKestraneDoc source;
    source.CreateFromBitmap(nullptr, 0, 0);
    const LMyBitmap pixels = PatternBitmap(12, 8, 100);
    auto* picture = new CTranspImage(nullptr, 0);
    ASSERT_TRUE(picture->CreateDib(pixels.ConvertToDIB(), 1000, 2000));
    // The page takes ownership; `picture` remains usable for the comparisons below because
    // `source` outlives them.
    source.GetPageInfo(0)->AddObject(std::unique_ptr<CTranspBaseClass>(picture));

    CKestraneDoc doc;
    ASSERT_TRUE(doc.CreateFromPagesList({source.GetPageInfo(0)}));
    ASSERT_EQ(doc.GetObjectsList(0)->size(), 1);
    auto* copy = dynamic_cast<CTranspImage*>(doc.GetObjectsList(0)->at(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetObjectName(), "Image0");
    EXPECT_EQ(copy->GetRect(), picture->GetRect());
    EXPECT_TRUE(SameBitmap(*copy->GetMyBitmap(), *picture->GetMyBitmap()));
    EXPECT_EQ(doc.GetPageInfo(0)->m_DBTable.GetFieldCount(), 0) << "a picture is no field";
}

// Appends three times to one document, so that names and record counts have to fit what is already
// there. Padding works both ways: the document's pages grow to the source, or the copy grows to
// the document.
TEST(BuildPages, AppendedPagesNeverDuplicateNamesAndPadEveryPage)
{
    Sources s;
    CKestraneDoc doc;
    CTranspText* own = AddText(doc, 0, "own");
    ASSERT_EQ(own->GetObjectName(), "Text0");
    // Cleared here so that the later check proves that appending sets it.
    doc.SetModifiedFlag(false);

    ASSERT_TRUE(doc.AppendPagesFromPagesList({s.threeRecords.GetPageInfo(0)}));
    EXPECT_EQ(doc.GetObjectsList(1)->at(0)->GetObjectName(), "Text1");
    // The document's page had one record: it is padded to the copy's three.
    EXPECT_EQ(doc.GetPageInfo(0)->m_DBTable.GetRecordCount(), 3);
    // Padding adds records at the end and leaves the existing first one as it was.
    EXPECT_EQ(RecordValues(doc, 0, 0), Values{"own"});
    EXPECT_TRUE(doc.IsModified());

    // Now the document has more records than the next source: the copy gets as many.
    ASSERT_TRUE(doc.AppendPagesFromPagesList({s.twoRecords.GetPageInfo(0)}));
    EXPECT_EQ(doc.GetPageInfo(2)->m_DBTable.GetRecordCount(), 3);
    EXPECT_EQ(doc.GetObjectsList(2)->at(0)->GetObjectName(), "Text2");
    EXPECT_EQ(doc.GetObjectsList(2)->at(1)->GetObjectName(), "CheckMark0");

    // Copying a page whose name is taken in the document: the counter moves past it.
    doc.GetObjectsList(0)->at(0)->SetObjectName("Text3");
    ASSERT_TRUE(doc.AppendPagesFromPagesList({s.threeRecords.GetPageInfo(0)}));
    // Text1 and Text2 are in use, so Text3 would be next, but the first page's box now has that
    // name. The copy therefore becomes Text4.
    EXPECT_EQ(doc.GetObjectsList(3)->at(0)->GetObjectName(), "Text4");
}

} // namespace
