/*
 * Writes new-document requests of several kinds and reads them back through GetNewDocMode and
 * GetNewDocRequest. The request is state held outside the tests and reached through free
 * functions, so what one call leaves behind is visible to the next, and EndNewDocRequest closes a
 * request in between. The first test runs a table of writers, each with its own check. The second
 * follows what survives from one request to another: paths and pointers stay, the title goes.
 */
#include "document/NewDocRequest.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Stand-ins for the objects the request points at; only their addresses matter here.
LBitmapBase* const kBitmap = reinterpret_cast<LBitmapBase*>(0x1000);
LBitmapList* const kBitmapList = reinterpret_cast<LBitmapList*>(0x2000);

TEST(NewDocRequest, EachWriterSetsItsModeAndItsFields)
{
    // These locals must outlive the table, because its lambdas capture them by reference. The
    // pages row compares the address of this list, so an empty list is enough.
    const QList<PAGEINFO*> pages;
    const CPoint at(30, 40);
    const CString title("Scanned");
    struct Case {
        const char* name;
        std::function<void()> write;
        int mode;
        std::function<void(const NewDocRequest&)> check;
    };
    const Case cases[] = {
        {"empty", [] { RequestEmptyDoc(false); }, NEWDOC_EMPTY,
         [](const NewDocRequest& r) { EXPECT_FALSE(r.autoCreated); }},
        {"empty at start-up", [] { RequestEmptyDoc(true); }, NEWDOC_EMPTY,
         [](const NewDocRequest& r) { EXPECT_TRUE(r.autoCreated); }},
        {"template", [] { RequestDocFromTemplate("/t/template1.qvt"); }, NEWDOC_TEMPLATE,
         [](const NewDocRequest& r) { EXPECT_EQ(r.templatePath, "/t/template1.qvt"); }},
        {"image", [] { RequestDocFromImage("/i/a.tif", false); }, NEWDOC_IMAGE,
         [](const NewDocRequest& r) { EXPECT_EQ(r.imagePath, "/i/a.tif"); }},
        {"virtual printer", [] { RequestDocFromImage("/i/b.tif", true); }, NEWDOC_VIRTUAL_PRINTER,
         [](const NewDocRequest& r) { EXPECT_EQ(r.imagePath, "/i/b.tif"); }},
        {"bitmap at a position", [&] { RequestDocFromBitmap(kBitmap, &at); }, NEWDOC_BITMAP,
         [&](const NewDocRequest& r) {
             EXPECT_EQ(r.bitmap, kBitmap);
             EXPECT_EQ(r.position, at);
         }},
        {"bitmap without a position", [] { RequestDocFromBitmap(kBitmap, nullptr); }, NEWDOC_BITMAP,
         [](const NewDocRequest& r) { EXPECT_EQ(r.position, CPoint(0, 0)); }},
        {"bitmap list with a title", [&] { RequestDocFromBitmapList(kBitmapList, &title); }, NEWDOC_BITMAP_LIST,
         [&](const NewDocRequest& r) {
             EXPECT_EQ(r.bitmapList, kBitmapList);
             EXPECT_EQ(r.title, std::optional<CString>(title));
         }},
        {"bitmap list without a title", [] { RequestDocFromBitmapList(kBitmapList, nullptr); }, NEWDOC_BITMAP_LIST,
         [](const NewDocRequest& r) { EXPECT_FALSE(r.title.has_value()); }},
        {"pages of open documents", [&] { RequestDocFromPagesList(&pages); }, NEWDOC_PAGES_LIST,
         [&](const NewDocRequest& r) { EXPECT_EQ(r.pagesList, &pages); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.write();
        EXPECT_EQ(GetNewDocMode(), c.mode);
        EXPECT_EQ(GetNewDocRequest().mode, c.mode);
        c.check(GetNewDocRequest());
        // The request is shared by the whole table, so each row ends its own before the next row
        // writes.
        EndNewDocRequest();
    }
}

TEST(NewDocRequest, OtherModesFieldsStayAndTheTitleNeverReachesALaterDocument)
{
    // When the test above has run in the same process, this holds because its last
    // EndNewDocRequest took the mode back from NEWDOC_PAGES_LIST.
    EXPECT_EQ(GetNewDocMode(), NEWDOC_EMPTY);
    EXPECT_FALSE(GetNewDocRequest().title.has_value());

    RequestDocFromTemplate("/t/a.qvt");
    RequestDocFromImage("/i/a.png", false);
    EXPECT_EQ(GetNewDocRequest().templatePath, "/t/a.qvt");

    // The title ends with its request...
    const CString title("Pages");
    RequestDocFromBitmapList(kBitmapList, &title);
    EndNewDocRequest();
    EXPECT_FALSE(GetNewDocRequest().title.has_value());
    // Ending clears the title alone among the fields checked here: the list pointer and the image
    // path of the request before are still readable.
    EXPECT_EQ(GetNewDocRequest().bitmapList, kBitmapList);
    EXPECT_EQ(GetNewDocRequest().imagePath, "/i/a.png");

    // ...and also when that request's File New never got to ending it.
    RequestDocFromBitmapList(kBitmapList, &title);
    RequestEmptyDoc(false);
    EXPECT_FALSE(GetNewDocRequest().title.has_value());
}

} // namespace
