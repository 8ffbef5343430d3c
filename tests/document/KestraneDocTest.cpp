/*
 * Drives a CKestraneDoc through making it from each kind of request, its titles and path, deleting
 * pages, naming objects, telling views and enabling commands. A request is pending state outside
 * the document: it is set first, taken up when the template makes a document, and ended
 * afterwards. Most tests run a table of cases, with a new document for each where one case could
 * disturb the next. The fake shell, the message boxes and the recent file list outlive a single
 * case, so the loops clear what they go on to check.
 */
#include "DocTestSupport.h"

#include "platform/Archive.h"
#include "document/NewDocRequest.h"
#include "platform/RecentFiles.h"
#include "support/TestEnv.h"
#include "objects/TranspCheckMark.h"
#include "objects/TranspCircle.h"
#include "objects/TranspEllipse.h"
#include "objects/TranspFreehand.h"
#include "objects/TranspLine.h"
#include "objects/TranspRectangle.h"
#include "objects/TranspText.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

using namespace doctest;

namespace {

// The application's document template: documents are made, filled from the pending request
// and, when that fails, discarded.
struct Maker {
    // The name "Form" in this string is the stem of the "Form1" titles expected below.
    CDocTemplate docTemplate{"\nForm\nForm\n\n.fdc", [] { return std::make_unique<CKestraneDoc>(); }};

    // An empty path asks for a new document, filled from the pending request. The result is null
    // when filling it failed.
    CKestraneDoc* New() { return dynamic_cast<CKestraneDoc*>(docTemplate.OpenDocumentFile(CString())); }
    CKestraneDoc* Open(const QString& path)
    {
        return dynamic_cast<CKestraneDoc*>(docTemplate.OpenDocumentFile(path.toUtf8()));
    }
};

TEST(KestraneDoc, NewDocumentHasOnePageOneEmptyRecordAndCountersAtZero)
{
    CKestraneDoc doc;
    EXPECT_EQ(doc.GetPageCount(), 1);
    EXPECT_FALSE(doc.IsImageAvailable(0));
    EXPECT_TRUE(doc.IsEmpty());
    EXPECT_EQ(doc.GetRecordsCount(), 1);
    EXPECT_EQ(doc.GetPageInfo(0)->m_DBTable.GetFieldCount(), 0);
    EXPECT_EQ(doc.GetCurrentRecord(), 0);
    EXPECT_DOUBLE_EQ(doc.GetScale(), 0.00001);
    EXPECT_EQ(doc.GetPrintOffset(), CPoint(0, 0));
    EXPECT_FALSE(doc.IsAutoCreated());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetNewTextBox(), nullptr);
    EXPECT_GT(doc.GetScreenResolution().x, 0);
    // A page without an image answers with the screen's resolution.
    EXPECT_EQ(doc.GetPageResolution(0), doc.GetScreenResolution());
    for (int kind = 0; kind < NAME_KIND_COUNT; ++kind)
        EXPECT_EQ(doc.GetNameCounter(kind), 0);
    // Page indexes outside the document give null on either side of the range, for the page itself
    // and for its lists.
    EXPECT_EQ(doc.GetPageInfo(1), nullptr);
    EXPECT_EQ(doc.GetPageInfo(-1), nullptr);
    EXPECT_EQ(doc.GetObjectsList(1), nullptr);
    EXPECT_EQ(doc.GetFieldObjectsList(-1), nullptr);
    EXPECT_EQ(doc.GetErasedList(3), nullptr);
}

// Every case sets a request, lets the template make the document and checks both whether one came
// out and what it holds. The cases share one shell, which has to be in place before any document
// is made.
TEST(KestraneDoc, EachRequestModeBuildsItsPages)
{
    FakeShell shell;
    // The third page stores no resolution, which sets it apart in the checks of mode 2.
    const QString three = WriteTiff("scans/three.tif", {{100, 80, 300}, {60, 40, 200}, {50, 30, 0}});
    const QString missingTemplate = testenv::Root() + "/missing.qvt";
    const LMyBitmap scan = PatternBitmap(40, 30, 150);
    LMyBitmapList scans;
    for (int i = 0; i < 3; ++i)
        scans.InsertItem(PatternBitmap(20 + i, 10, 100, i));
    const CString scanTitle("Scanned");

    // Pages of two open documents for mode 6.
    CKestraneDoc first;
    first.CreateFromBitmap(&scan, 0, 0);
    AddText(first, 0, "from first");
    CKestraneDoc second;
    // The list only borrows the pages. Both documents are declared before the cases and outlive
    // them all.
    const QList<PAGEINFO*> pages{first.GetPageInfo(0), second.GetPageInfo(0)};

    // A request only sets the pending state; the loop below makes the document. When made is
    // false, check gets an unrelated empty document and looks at the message boxes instead.
    struct Case {
        const char* name;
        std::function<void()> request;
        bool made;
        std::function<void(CKestraneDoc&)> check;
    };
    const Case cases[] = {
        {"0 empty at start-up", [] { RequestEmptyDoc(true); }, true,
         [&](CKestraneDoc& doc) {
             EXPECT_TRUE(doc.IsAutoCreated());
             EXPECT_TRUE(doc.IsEmpty());
             EXPECT_EQ(doc.GetTitle(), "Form1");
             EXPECT_EQ(shell.defaultDrawingAttr, 1);
         }},
        {"1 template that cannot be read", [&] { RequestDocFromTemplate(missingTemplate.toUtf8()); }, false,
         [](CKestraneDoc&) {
             // The framework's open path read it, and reported it with its own text.
             ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
             EXPECT_EQ(testenv::Ui().Boxes()[0].helpId, unsigned(IDP_FRAMEWORK_FAILED_TO_OPEN));
         }},
        {"2 three-page image file", [&] { RequestDocFromImage(three.toUtf8(), false); }, true,
         [&](CKestraneDoc& doc) {
             ASSERT_EQ(doc.GetPageCount(), 3);
             EXPECT_EQ(doc.GetPageResolution(0), CPoint(300, 300));
             EXPECT_EQ(doc.GetPageResolution(1), CPoint(200, 200));
             // Without a stored resolution the page takes the screen's. It also counts as
             // modified, while the two pages that carry their own resolution do not.
             EXPECT_EQ(doc.GetPageResolution(2), doc.GetScreenResolution());
             EXPECT_EQ(doc.GetPageSize(1), CPoint(60, 40));
             EXPECT_FALSE(doc.GetPageInfo(0)->IsImageModified());
             EXPECT_FALSE(doc.GetPageInfo(1)->IsImageModified());
             EXPECT_TRUE(doc.GetPageInfo(2)->IsImageModified());
             EXPECT_EQ(doc.GetSourceImagePath(), three.toUtf8());
             EXPECT_EQ(doc.GetTitle(), "Form1 - three.tif");
             EXPECT_FALSE(doc.IsFromVirtualPrinter());
             EXPECT_EQ(shell.defaultDrawingAttr, 1);
         }},
        {"3 bitmap at a position", [&] {
             // The point ends with this lambda, before the template makes the document, so the
             // case holds only if its value is kept and not its address.
             const CPoint at(500, 700);
             RequestDocFromBitmap(const_cast<LMyBitmap*>(&scan), &at);
         }, true,
         [&](CKestraneDoc& doc) {
             EXPECT_EQ(doc.GetPageCount(), 1);
             EXPECT_TRUE(SameBitmap(*doc.GetCurrentBitmap(0), scan));
             EXPECT_EQ(doc.GetPageImagePos(0), CPoint(500, 700));
             // The two flags are separate: the new document needs saving although its image counts
             // as unchanged.
             EXPECT_FALSE(doc.IsImageModified());
             EXPECT_TRUE(doc.IsModified());
             EXPECT_EQ(doc.GetTitle(), "Form1");
         }},
        {"4 image from the virtual printer", [&] { RequestDocFromImage(three.toUtf8(), true); }, true,
         [&](CKestraneDoc& doc) {
             EXPECT_EQ(doc.GetPageCount(), 3);
             // The same file as in mode 2, but here it leaves no trace as a source: no path, no
             // file name in the title, and every page counts as modified.
             EXPECT_TRUE(doc.GetSourceImagePath().isEmpty());
             for (int p = 0; p < 3; ++p)
                 EXPECT_TRUE(doc.GetPageInfo(p)->IsImageModified());
             EXPECT_TRUE(doc.IsFromVirtualPrinter());
             EXPECT_EQ(doc.GetTitle(), "Form1");
         }},
        {"5 bitmap list with a title", [&] { RequestDocFromBitmapList(&scans, &scanTitle); }, true,
         [&](CKestraneDoc& doc) {
             ASSERT_EQ(doc.GetPageCount(), 3);
             // The scans are 20 + i pixels wide, so page 2 is 22 wide.
             EXPECT_EQ(doc.GetPageSize(2), CPoint(22, 10));
             for (int p = 0; p < 3; ++p) {
                 EXPECT_TRUE(doc.GetPageInfo(p)->IsImageModified());
                 EXPECT_EQ(doc.GetPageInfo(p)->m_DBTable.GetRecordCount(), 1);
             }
             // The document takes the bitmaps out of the list, so this request can be made only
             // once with these scans.
             EXPECT_EQ(scans.GetItemsCount(), 0);
             EXPECT_EQ(doc.GetTitle(), "Scanned");
         }},
        {"6 pages of open documents", [&] { RequestDocFromPagesList(&pages); }, true,
         [&](CKestraneDoc& doc) {
             ASSERT_EQ(doc.GetPageCount(), 2);
             // Page 0 comes from the first document with its image and its text, page 1 from the
             // second, which has neither.
             EXPECT_TRUE(doc.IsImageAvailable(0));
             EXPECT_FALSE(doc.IsImageAvailable(1));
             EXPECT_EQ(ShownValues(doc, 0), QList<CString>{"from first"});
             // Unlike the empty document and the image file, pages of open documents do not ask
             // the shell for the default drawing attributes.
             EXPECT_EQ(shell.defaultDrawingAttr, 0);
         }},
        {"image of a type not read", [] { RequestDocFromImage("/scans/form.gif", false); }, false,
         [](CKestraneDoc&) {
             ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
             EXPECT_TRUE(testenv::Ui().Boxes()[0].text.contains("form.gif"));
         }},
        {"image file that is not there", [] { RequestDocFromImage("/nowhere/form.tif", false); }, false,
         [](CKestraneDoc&) {
             ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
             EXPECT_EQ(testenv::Ui().Boxes()[0].text, LBase::GetErrorString(IMG_ERROR_FILE_NOT_FOUND));
         }},
        {"mode no writer makes", [] { RequestEmptyDoc(false); const_cast<NewDocRequest&>(GetNewDocRequest()).mode = 7; },
         false, [](CKestraneDoc&) { EXPECT_TRUE(testenv::Ui().Boxes().isEmpty()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes and counters would otherwise add up over the cases, and the checks expect exact
        // numbers.
        testenv::Ui().Clear();
        shell.defaultDrawingAttr = 0;
        shell.deactivations = 0;
        // A new template for each case starts with no documents, which the size check below relies
        // on.
        Maker maker;
        // The request must stand before New and is ended right after it, so that nothing pending
        // reaches the next case.
        c.request();
        CKestraneDoc* doc = maker.New();
        EndNewDocRequest();
        EXPECT_EQ(doc != nullptr, c.made);
        // The template keeps a document that was made and holds none after a failure.
        EXPECT_EQ(maker.docTemplate.GetDocuments().size(), c.made ? 1 : 0);
        // The active object is let go once per request, also when no document comes of it.
        EXPECT_EQ(shell.deactivations, 1);
        CKestraneDoc none;
        c.check(doc ? *doc : none);
    }
}

// An image opened through the template's file path shows in the title, yet the document stays
// without a path and the image does not enter the recent files.
TEST(KestraneDoc, AnImageFileOpensAsADocumentWithoutBecomingItsPath)
{
    FakeShell shell;
    const QString path = WriteTiff("a.tif", {{30, 20, 100}});
    Maker maker;
    CKestraneDoc* doc = maker.Open(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "Form1 - a.tif");
    EXPECT_EQ(doc->GetBaseTitle(), "Form1");
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    EXPECT_TRUE(AppRecentFileList().Files().isEmpty());
    // Exactly one notice, and for this document.
    EXPECT_EQ(shell.titleChanges, QList<CKestraneDoc*>{doc});
}

TEST(KestraneDoc, OnlyDocumentsAndTemplatesBecomeThePath)
{
    FakeShell shell;
    struct Case {
        const char* path;
        bool taken;
        bool recent;
    };
    // The extension decides, in either case of letters. A template becomes the path but is not
    // listed among the recent files; an image or an empty path is refused.
    const Case cases[] = {
        {"/forms/a.fdc", true, true},
        {"/forms/B.FDC", true, true},
        {"/forms/t.qvt", true, false},
        {"/forms/scan.tif", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The list belongs to the application and not to the document, so it is emptied for each
        // case.
        AppRecentFileList() = CRecentFileList();
        shell.titleChanges.clear();
        CKestraneDoc doc;
        doc.SetPathName(c.path);
        EXPECT_EQ(doc.GetPathName(), c.taken ? CString(c.path) : CString());
        EXPECT_EQ(AppRecentFileList().Files().contains(QString(c.path)), c.recent);
        // The shell hears of a title change once even when the path was refused.
        EXPECT_EQ(shell.titleChanges.size(), 1);
    }
}

TEST(KestraneDoc, TitleShowsTheImageFileItCameFrom)
{
    CKestraneDoc doc;
    doc.SetTitle("Form");
    EXPECT_EQ(doc.GetTitle(), "Form");
    // The title is brought up to date by the UpdateTitle call that follows. A later SetTitle adds
    // the file name by itself, and the base title stays free of it.
    doc.SetSourceImagePath("/scans/a.tif");
    doc.UpdateTitle();
    EXPECT_EQ(doc.GetTitle(), "Form - a.tif");
    doc.SetTitle("Other");
    EXPECT_EQ(doc.GetTitle(), "Other - a.tif");
    EXPECT_EQ(doc.GetBaseTitle(), "Other");
}

TEST(KestraneDoc, DeletingPagesRefusesTheLastAndRenumbersOnRequest)
{
    struct Case {
        int pages;
        int index;
        bool deleted;
    };
    // Refused are the only page, an index past the end and a negative one. Accepted are a middle
    // page and the last, which leave the remaining objects in different states.
    const Case cases[] = {{1, 0, false}, {3, 5, false}, {3, -1, false}, {3, 1, true}, {3, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pages << " pages, index " << c.index);
        CKestraneDoc doc;
        LMyBitmapList list;
        for (int i = 0; i < c.pages; ++i)
            list.InsertItem(PatternBitmap(10, 10, 100, i));
        doc.CreateFromBitmapList(&list);
        // Both flags are cleared so that only the deletion can set them. The texts are added after
        // this, and the refused cases expect the document still unmodified, so adding them this
        // way must not set the flag.
        doc.SetImageModified(false);
        doc.SetModifiedFlag(false);
        QList<CTranspText*> texts;
        for (int p = 0; p < c.pages; ++p)
            texts.append(AddText(doc, p, "x"));
        // The name has to be read before the page is destroyed. An index outside the document has
        // no page and gives an empty name.
        const QString deletedCache = doc.GetPageInfo(c.index) ? doc.GetPageInfo(c.index)->m_strCacheName : QString();

        EXPECT_EQ(doc.DeletePage(c.index), c.deleted);
        EXPECT_EQ(doc.GetPageCount(), c.pages - (c.deleted ? 1 : 0));
        EXPECT_EQ(doc.IsModified(), c.deleted);
        EXPECT_EQ(doc.IsImageModified(), c.deleted);
        if (!c.deleted)
            continue;
        EXPECT_FALSE(QFileInfo::exists(deletedCache));
        // The objects after it keep their old page index until the caller renumbers.
        const int last = doc.GetPageCount() - 1;
        CTranspBaseClass* moved = doc.GetObjectsList(last)->first();
        // With three pages, deleting index 1 leaves last at 1, and the page now there was page 2,
        // so its object still says 2. Deleting index 2 also leaves last at 1, but that page never
        // moved and its object says 1.
        EXPECT_EQ(moved->GetPage(), c.index <= last ? last + 1 : last);
        doc.UpdateAllObjectsPageNumbers();
        for (int p = 0; p <= last; ++p)
            EXPECT_EQ(doc.GetObjectsList(p)->first()->GetPage(), p);
    }
}

// The document remembers the new text box by a plain pointer, which must be dropped when the box
// is destroyed and kept when some other page goes.
TEST(KestraneDoc, TheNewTextBoxIsForgottenWhenTheDocumentDestroysIt)
{
    LMyBitmapList list;
    list.InsertItem(PatternBitmap(10, 10, 100));
    list.InsertItem(PatternBitmap(10, 10, 100));
    CKestraneDoc doc;
    doc.CreateFromBitmapList(&list);
    CTranspText* onFirst = AddText(doc, 0, nullptr);
    CTranspText* onSecond = AddText(doc, 1, nullptr);

    doc.SetNewTextBox(onFirst);
    ASSERT_TRUE(doc.DeletePage(1));
    EXPECT_EQ(doc.GetNewTextBox(), onFirst);

    // A second page is needed again, since the last one cannot be deleted. The old onSecond went
    // with its page and is replaced before it is used.
    ASSERT_TRUE(doc.AppendPageFromBitmap(doc.GetCurrentBitmap(0)));
    onSecond = AddText(doc, 1, nullptr);
    doc.SetNewTextBox(onSecond);
    ASSERT_TRUE(doc.DeletePage(1));
    EXPECT_EQ(doc.GetNewTextBox(), nullptr);

    doc.SetNewTextBox(onFirst);
    doc.DeleteAllObjectsAndPages();
    EXPECT_EQ(doc.GetNewTextBox(), nullptr);
    // Unlike DeletePage, this also removes the last page.
    EXPECT_EQ(doc.GetPageCount(), 0);
}

// Each kind of object has its own counter, and giving a name moves it on. The first table covers
// the plain count, the second document the clashes with names in use.
TEST(KestraneDoc, ObjectNamesCountPerKindAndSkipNamesInUse)
{
    CKestraneDoc doc;
    const TEXTSTYLE style = DefaultTextStyle();
    const CPoint points[] = {{0, 0}, {10, 10}};
    const CRect box(0, 0, 100, 100);
    struct Case {
        // The case owns its object, which is never placed in the document. No name is therefore in
        // use, and the second call gets the next number although it does not ask for a unique
        // name.
        std::unique_ptr<CTranspBaseClass> object;
        const char* first;
        const char* second;
    };
    Case cases[] = {
        {std::make_unique<CTranspText>(nullptr, 0, 0, &style, "a", 0, true), "Text0", "Text1"},
        {std::make_unique<CTranspCheckMark>(nullptr, box, 0, 1, 0), "CheckMark0", "CheckMark1"},
        {std::make_unique<CTranspCircle>(nullptr, 50, 50, 10, 0, 1, 0), "Circle0", "Circle1"},
        {std::make_unique<CTranspEllipse>(nullptr, &box, 0, 1, 0), "Ellipse0", "Ellipse1"},
        {std::make_unique<CTranspFreehand>(nullptr, points, 2, 0, 1, 0), "FreeHand0", "FreeHand1"},
        {std::make_unique<CTranspLine>(nullptr, 0, 0, 5, 5, 0, 1, 0), "Line0", "Line1"},
        {std::make_unique<CTranspRectangle>(nullptr, &box, 0, 1, 0), "Rectangle0", "Rectangle1"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(doc.GetUniqueObjectName(c.object.get(), true), c.first);
        EXPECT_EQ(doc.GetUniqueObjectName(c.object.get(), false), c.second);
    }

    // Text3 exists while the counter stands at 3: the loop moves on to Text4.
    CKestraneDoc named;
    // AddText has already named the box from the counter, so both the name and the counter are set
    // by hand to make them clash.
    CTranspText* taken = AddText(named, 0, "x");
    taken->SetObjectName("Text3");
    named.SetNameCounter(NAME_TEXT, 3);
    EXPECT_EQ(named.GetUniqueObjectName(taken, true), "Text4");
    // 3 was taken and 4 was given, so the counter stands at 5, past both.
    EXPECT_EQ(named.GetNameCounter(NAME_TEXT), 5);
    EXPECT_EQ(named.GetUniqueObjectName(taken, true), "Text5");
    EXPECT_EQ(named.GetNameCounter(NAME_TEXT), 6);
    // Without unique the name in use is given again.
    named.SetNameCounter(NAME_TEXT, 3);
    EXPECT_EQ(named.GetUniqueObjectName(taken, false), "Text3");
    // Names are compared exactly.
    taken->SetObjectName("text7");
    // "text7" differs from "Text7" only in the case of a letter, so it does not block the name.
    named.SetNameCounter(NAME_TEXT, 7);
    EXPECT_EQ(named.GetUniqueObjectName(taken, true), "Text7");
    // A counter from a file at the largest value starts again instead of overflowing.
    named.SetNameCounter(NAME_TEXT, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(named.GetUniqueObjectName(taken, true), "Text2147483647");
    // The largest value itself was still given; only the step after it goes back to 0.
    EXPECT_EQ(named.GetUniqueObjectName(taken, true), "Text0");
}

TEST(KestraneDoc, ViewsHearOfProgramModeAndPrinterChanges)
{
    CKestraneDoc doc;
    // Declared after the document, so it is destroyed first and can still remove itself from it.
    RecordingView view(doc);
    doc.ProgramModeChanged();
    doc.UpdatePrinterSettings();
    // Comparing the whole list also proves the order and that nothing else was sent.
    EXPECT_EQ(view.changes,
              (QList<DocChange>{{DocChangeKind::ProgramMode}, {DocChangeKind::PrinterSettings}}));
}

TEST(KestraneDoc, CommandsAreEnabledByTheirState)
{
    CKestraneDoc doc;
    // Two answers are kept apart: the document must know the command, which is expected here for
    // every id, and the command may still be disabled, which is what is returned.
    auto enabled = [&](unsigned id) {
        CCmdUI ui(id);
        EXPECT_TRUE(doc.OnUpdateCmdUI(ui));
        return ui.IsEnabled();
    };
    // One record, no image.
    EXPECT_TRUE(enabled(ID_DB_MOVE_FIRST));
    // With a single record, first and last stay enabled while previous and next have nowhere to
    // go. The only record cannot be deleted.
    EXPECT_FALSE(enabled(ID_DB_MOVE_PREV));
    EXPECT_FALSE(enabled(ID_DB_MOVE_NEXT));
    EXPECT_TRUE(enabled(ID_DB_MOVE_LAST));
    EXPECT_TRUE(enabled(ID_DB_INSERT_DUPLICATE));
    EXPECT_FALSE(enabled(ID_DB_DELETE_RECORD));
    EXPECT_FALSE(enabled(ID_FILE_SAVE_IMAGE));
    EXPECT_FALSE(enabled(ID_FILE_SAVE_IMAGE_AS));
    EXPECT_FALSE(enabled(ID_FILE_REVERT_IMAGE));
    // The framework's own commands still reach it.
    EXPECT_TRUE(enabled(ID_FILE_SAVE));

    doc.AddRecord();
    doc.AddRecord();
    // Three records now exist, and index 1 has a neighbour on both sides.
    doc.SetCurrentRecord(1);
    EXPECT_TRUE(enabled(ID_DB_MOVE_PREV));
    EXPECT_TRUE(enabled(ID_DB_MOVE_NEXT));
    EXPECT_TRUE(enabled(ID_DB_DELETE_RECORD));
    // Index 2 is the last of three, so there is no next record.
    doc.SetCurrentRecord(2);
    EXPECT_FALSE(enabled(ID_DB_MOVE_NEXT));

    const LMyBitmap scan = PatternBitmap(10, 10, 100);
    doc.CreateFromBitmap(&scan, 0, 0);
    // An image is enough for saving under a new name. Saving in place is still off here, with no
    // source file and no change to the image.
    EXPECT_TRUE(enabled(ID_FILE_SAVE_IMAGE_AS));
    EXPECT_FALSE(enabled(ID_FILE_SAVE_IMAGE));
    doc.SetSourceImagePath("/scans/a.tif");
    // A source file alone does not allow reverting while the image is unchanged.
    EXPECT_FALSE(enabled(ID_FILE_REVERT_IMAGE));
    // With a source file and a changed image, both saving in place and reverting are enabled.
    doc.GetPageInfo(0)->SetImageModified(true);
    EXPECT_TRUE(enabled(ID_FILE_SAVE_IMAGE));
    EXPECT_TRUE(enabled(ID_FILE_REVERT_IMAGE));

    // An id that neither the document nor its framework base knows is left unhandled, both when
    // asked for its state and when sent as a command.
    CCmdUI other(12345);
    EXPECT_FALSE(doc.OnUpdateCmdUI(other));
    EXPECT_FALSE(doc.OnCmdMsg(12345));
}

} // namespace
