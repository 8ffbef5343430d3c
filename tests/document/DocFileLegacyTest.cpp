// Files of the older versions 3 to 7, laid out by hand from the format's tables: what each
// version holds is read, and an image path such a file names is never overwritten unasked.
#include "DocTestSupport.h"
#include "document/KestraneDoc.h"
#include "support/TestEnv.h"
#include "objects/TranspCheckMark.h"
#include "objects/TranspCircle.h"
#include "objects/TranspEllipse.h"
#include "objects/TranspFreehand.h"
#include "objects/TranspLine.h"
#include "objects/TranspRectangle.h"
#include "objects/TranspText.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "DocFileFixture.h"

using namespace docfixture;
using namespace doctest;

namespace {

// The image block's 40-byte header after its size.
QByteArray ImageHeader(std::int32_t version, std::int32_t pages)
{
    QByteArray h = Le({40, 40, version, 0, 0, pages});
    // The six values fill 24 bytes; growing to 44 zero-fills the last 20, so the result is 4 bytes
    // of size and a header of exactly 40 whatever the version.
    h.resize(4 + 40, '\0');
    return h;
}

// Block version 1: the pages' positions, then the path of the image file they came from.
QByteArray ImageBlockV1(const QList<CPoint>& positions, const QByteArray& path)
{
    // The length counts what follows it: 44 bytes from ImageHeader, 8 for each position, 4 for the
    // path's length and the path itself. Two pages and a path of 24 characters give 48 + 16 + 24 =
    // 88. It has to agree with the bytes, as the next block's tag is looked for right after them.
    QByteArray b = Le({8, std::int32_t(48 + 8 * positions.size() + path.size())});
    b += ImageHeader(1, std::int32_t(positions.size()));
    for (const CPoint& p : positions)
        b += Le({p.x, p.y});
    return b + Le({std::int32_t(path.size())}) + path;
}

QByteArray Png(const LMyBitmap& bitmap)
{
    // The density is set on a copy, so the caller's bitmap keeps its own. 11811 dots per metre is
    // 300 dpi (11811 * 0.0254 = 299.9994), written into the PNG.
    QImage image = bitmap.Image();
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // EXPECT and not ASSERT: an ASSERT returns without a value, which a function returning bytes
    // cannot do.
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return png;
}

// Block version 2: each page's position and its PNG.
QByteArray ImageBlockV2(const CPoint& position, const QByteArray& png)
{
    // The length here is 44 for ImageHeader plus 12 for x, y and the PNG's size, 56 in all. The
    // PNG's bytes come after the block and are not counted, unlike the path in block version 1.
    return Le({8, 48 + 8}) + ImageHeader(2, 1) + Le({position.x, position.y, std::int32_t(png.size())}) + png;
}

// Serves the shapes whose record is a rectangle, a colour at 32, a line width at 36 and a page at
// 40; the tag alone tells them apart, 3 for a rectangle and 4 for an ellipse. Nothing follows the
// record, so the extra part is empty.
QByteArray BoxShape(std::int32_t tag, const CRect& r, std::int32_t page)
{
    return Le({tag}) + Block(Record(56, 1, {{16, r.left}, {20, r.top}, {24, r.right}, {28, r.bottom}, {32, 0x112233},
                                            {36, 2}, {40, page}}),
                             {});
}

// A check mark of the first record layout, which had no checked field.
QByteArray CheckMarkV1(const CRect& r) { return Le({2}) + Block(Record(56, 1, {{16, r.left}, {20, r.top}, {24, r.right}, {28, r.bottom}, {36, 1}}), {}); }

// The second layout grows the record from 56 to 64 bytes and puts the checked field at 56, right
// where the first layout ended, so the earlier offsets hold for both.
QByteArray CheckMarkV2(const CRect& r, bool checked)
{
    return Le({2}) + Block(Record(64, 2, {{16, r.left}, {20, r.top}, {24, r.right}, {28, r.bottom}, {36, 1}, {56, checked}}),
                           {});
}

// The names come in the order of the page's object list, so comparing them also checks that the
// objects kept the order of their blocks in the file.
QList<CString> Names(const CKestraneDoc& doc, int page)
{
    QList<CString> names;
    for (CTranspBaseClass* object : *doc.GetObjectsList(page))
        names.append(object->GetObjectName());
    return names;
}

// A name only suggests a kind; the cast proves which class the reader created. The index must lie
// within the page's list.
template <typename T> bool Is(const CKestraneDoc& doc, int page, int index)
{
    return dynamic_cast<T*>(doc.GetObjectsList(page)->at(index)) != nullptr;
}

// Gives a braced list a vector type, which the comparison macros could not deduce from the braces
// alone.
std::vector<_ERASERECT> Erased(std::initializer_list<_ERASERECT> entries) { return entries; }

} // namespace

// Each case is opened by path, as the extension matters too: the two version 7 files are laid out
// alike, yet names and records survive only in the .fdc one. The lambdas that capture by reference
// use scan and tiff, which must therefore outlive the loop.
TEST(DocFileLegacy, EachOlderVersionIsReadWithWhatItHolds)
{
    const LMyBitmap scan = PatternBitmap(12, 9, 300, 7);
    // This lands in the folder the case files are written to. The version 4 file names scan.tif in
    // a folder that does not exist, so the image can only be found by its file name beside the
    // document.
    const QString tiff = WriteTiff("scan.tif", {{8, 6, 200}, {5, 4, 200}});
    struct Case {
        const char* name;
        const char* file;
        QByteArray bytes;
        std::function<void(CKestraneDoc&)> check;
    };
    const Case cases[] = {
        {"version 3 template: no names, a first-layout check mark, page 0's erase list", "v3.qvt",
         Header(3, 1) + TextBlock(100, 200, 12, 0, "abc", 0) + CheckMarkV1(CRect(0, 0, 900, 900))
             + Le({11, 24, 1, 5, 6, 70, 80, 0}) + Le({0}),
         [](CKestraneDoc& doc) {
             // With no names stored, each object is named by its kind and a number from 0. The
             // check mark has no checked field in its record and comes out checked, hence the "1"
             // among the record's values.
             EXPECT_EQ(Names(doc, 0), (QList<CString>{"Text0", "CheckMark0"}));
             EXPECT_TRUE(Is<CTranspText>(doc, 0, 0));
             EXPECT_EQ(doc.GetPageInfo(0)->m_DBTable.GetFieldCount(), 2);
             EXPECT_EQ(doc.GetRecordsCount(), 1);
             EXPECT_EQ(RecordValues(doc, 0, 0), (QList<CString>{"abc", "1"}));
             // Tag 11 carries no page, so its entries go to page 0. Its 24 bytes are the count 1,
             // the four edges and the entry's kind, 0 for erased.
             EXPECT_EQ(doc.GetErasedList(0)->Entries(), Erased({{CRect(5, 6, 70, 80), _ERASERECT::Erased}}));
             EXPECT_FALSE(doc.IsTemplate());
         }},
        {"version 4 document: an image block naming a file that moved beside the document", "v4.fdc",
         Header(4, 2) + ImageBlockV1({{30, 40}, {50, 60}}, "/no/such/folder/scan.tif")
             + BoxShape(3, CRect(1, 2, 3, 4), 1) + Le({12, 28, 1, 1, 0, 0, 9, 9, 0}) + Le({0}),
         [&](CKestraneDoc& doc) {
             // The checks below index both pages, so a wrong count has to stop this case here.
             ASSERT_EQ(doc.GetPageCount(), 2);
             EXPECT_EQ(doc.GetSourceImagePath(), tiff.toUtf8());
             EXPECT_TRUE(doc.IsSourcePathFromFile());
             // The block stores positions only; the sizes 8 x 6 and 5 x 4 can come from nowhere
             // but the TIFF's two pages.
             EXPECT_EQ(doc.GetPageSize(0), CPoint(8, 6));
             EXPECT_EQ(doc.GetPageSize(1), CPoint(5, 4));
             EXPECT_EQ(doc.GetPageImagePos(1), CPoint(50, 60));
             EXPECT_EQ(Names(doc, 1), QList<CString>{"Rectangle0"});
             EXPECT_TRUE(doc.GetObjectsList(0)->isEmpty());
             // Tag 12 adds the page before the count: 28 bytes for page 1, one entry, its edges
             // and its kind. Page 0's list is not touched by it.
             EXPECT_EQ(doc.GetErasedList(1)->Entries(), Erased({{CRect(0, 0, 9, 9), _ERASERECT::Erased}}));
         }},
        {"version 5 document: unknown blocks skipped, every shape named by its kind", "v5.fdc",
         Header(5, 1) + Le({7, 3}) + QByteArray(3, '\x55') + BoxShape(4, CRect(0, 0, 50, 50), 0)
             + Le({10}) + Block(Record(56, 1, {{16, 500}, {20, 600}, {24, 70}}), {})
             + Le({5}) + Block(Record(56, 1, {{16, 1}, {20, 2}, {24, 30}, {28, 40}}), {})
             + Le({6}) + Block(Record(48, 1, {{24, 2}}), Le({1, 1, 9, 9}))
             + CheckMarkV2(CRect(0, 0, 400, 400), false) + Le({0}),
         [](CKestraneDoc& doc) {
             // The block of tag 7 comes before all the shapes; its length of 3 is what lets the
             // reader step over it. Had it gone wrong, none of these names would be right.
             EXPECT_EQ(Names(doc, 0), (QList<CString>{"Ellipse0", "Circle0", "Line0", "FreeHand0", "CheckMark0"}));
             EXPECT_TRUE(Is<CTranspCircle>(doc, 0, 1));
             EXPECT_TRUE(Is<CTranspFreehand>(doc, 0, 3));
             // Only text boxes and check marks are fields of the record table, so five objects
             // give a single value, the unchecked mark's.
             EXPECT_EQ(RecordValues(doc, 0, 0), QList<CString>{"0"});
             EXPECT_TRUE(doc.GetSourceImagePath().isEmpty());
         }},
        {"version 6 document: page images stored as PNG", "v6.fdc",
         Header(6, 1) + ImageBlockV2({70, 80}, Png(scan)) + TextBlock(5, 5, 10, 0, "six", 0) + Le({0}),
         [&](CKestraneDoc& doc) {
             ASSERT_NE(doc.GetBitmapPage(0), nullptr);
             EXPECT_TRUE(SameBitmap(*doc.GetBitmapPage(0), scan));
             EXPECT_EQ(doc.GetPageImagePos(0), CPoint(70, 80));
             // The pixels are in the file itself and no path is named, so there is no outside
             // image that a save could overwrite.
             EXPECT_FALSE(doc.IsSourcePathFromFile());
             EXPECT_EQ(ShownValues(doc, 0), QList<CString>{"six"});
             EXPECT_EQ(Names(doc, 0), QList<CString>{"Text0"});
         }},
        {"version 7 document: names, records and the current record, no options", "v7.fdc",
         Header(7, 1) + Le({0, 1, 4, 3, 0, 0, 0, 0, 0, 0}) + TextBlock(5, 5, 10, 0, "", 0) + Name("Surname")
             + CheckMarkV2(CRect(0, 0, 400, 400), true) + Name("Married")
             + Le({13, 0, 0, 1, 2, 2}) + StringValue("Surname") + StringValue("Married") + StringValue("Berg")
             + Le({7, 1}) + StringValue("Lind") + Le({7, 0}) + Le({0}),
         [](CKestraneDoc& doc) {
             EXPECT_EQ(Names(doc, 0), (QList<CString>{"Surname", "Married"}));
             EXPECT_EQ(doc.GetCurrentRecord(), 1);
             // The table's values win over those in the objects' blocks: the text box is stored
             // empty and the mark checked, but record 1, the current one, holds "Lind" and 0.
             EXPECT_EQ(ShownValues(doc, 0), (QList<CString>{"Lind", "0"}));
             EXPECT_EQ(RecordValues(doc, 0, 0), (QList<CString>{"Berg", "1"}));
             // The ten values after the header are a 0, the current record 1 and eight name
             // counters, which begin with 4 and 3.
             EXPECT_EQ(doc.GetNameCounter(NAME_TEXT), 4);
             EXPECT_EQ(doc.GetNameCounter(NAME_CHECKMARK), 3);
             EXPECT_EQ(doc.GetDocOptions(), DOCOPTIONS());
         }},
        {"version 7 legacy template: names and records dropped", "v7.qvt",
         Header(7, 1) + Le({0, 1, 4, 3, 0, 0, 0, 0, 0, 0}) + TextBlock(5, 5, 10, 0, "form", 0) + Name("Surname")
             + CheckMarkV2(CRect(0, 0, 400, 400), true) + Name("Married")
             + Le({13, 0, 0, 1, 1, 1}) + StringValue("Other") + StringValue("x") + Le({0}),
         [](CKestraneDoc& doc) {
             // Both the stored names and the table with its field "Other" are passed over. The
             // single record is built anew from the objects, so its values are the blocks' own,
             // "form" and checked.
             EXPECT_EQ(Names(doc, 0), (QList<CString>{"Text0", "CheckMark0"}));
             EXPECT_EQ(doc.GetPageInfo(0)->m_DBTable.GetFieldName(0), "Text0");
             EXPECT_EQ(doc.GetRecordsCount(), 1);
             EXPECT_EQ(RecordValues(doc, 0, 0), (QList<CString>{"form", "1"}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes pile up across cases; without this, one case's message would fail the next ones.
        testenv::Ui().Clear();
        CKestraneDoc doc;
        // A failed open ends the whole test, while an ASSERT inside a check only leaves its lambda
        // and lets the next case run.
        ASSERT_TRUE(doc.OnOpenDocument(testenv::WriteFile(c.file, c.bytes).toUtf8()));
        EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
        c.check(doc);
    }
}

TEST(DocFileLegacy, AnOlderFileWhoseImageCannotBeOpenedIsRefused)
{
    CKestraneDoc doc;
    // The name is found neither at the stored path nor beside the document, and block version 1
    // holds no pixels to fall back on.
    const QByteArray bytes = Header(5, 1) + ImageBlockV1({{0, 0}}, "/no/such/folder/missing.tif") + Le({0});
    EXPECT_FALSE(doc.OnOpenDocument(testenv::WriteFile("v5.fdc", bytes).toUtf8()));
    EXPECT_FALSE(testenv::Ui().Boxes().isEmpty());
}

TEST(DocFileLegacy, AnImagePathIsLookedForOnlyBesideTheDocumentAndOnlyAsAFile)
{
    // The two images differ in size, 8 x 6 here and 5 x 4 beside the document, so the page size
    // shows which one was read.
    const QString elsewhere = WriteTiff("elsewhere/scan.tif", {{8, 6, 200}});
    const QString beside = testenv::Root() + "/docs/";
    QDir().mkpath(beside);
    // Opening a FIFO for reading normally blocks until a writer comes. The guard notes whether it
    // had to let such a reader go, which is asked once all cases have run.
    FifoGuard pipe("docs/pipe.tif");
    // A link of a plausible name beside the document: the lookup finds it, and only a check of
    // what it leads to can refuse it.
    ASSERT_TRUE(QFile::link("/dev/zero", beside + "zero.tif"));
    struct Case {
        const char* name;
        QByteArray stored;
        std::function<void()> arrange;
        // The page size the image beside the document gives; none: the open is refused.
        std::optional<CPoint> opened;
    };
    // The order matters: the second case writes docs/scan.tif, which stays there for the third.
    // The first must run before it, while no such file is beside the document.
    const Case cases[] = {
        {"an image at its old place, none beside the document", elsewhere.toUtf8(), [] {}, std::nullopt},
        {"an image of that name beside the document",
         elsewhere.toUtf8(), [] { WriteTiff("docs/scan.tif", {{5, 4, 200}}); }, CPoint(5, 4)},
        {"a path from another system", "C:\\Forms\\scan.tif", [] {}, CPoint(5, 4)},
        {"a system file", "/etc/passwd", [] {}, std::nullopt},
        {"a device", "/dev/zero.tif", [] {}, std::nullopt},
        {"a FIFO", "/old/place/pipe.tif", [] {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testenv::Ui().Clear();
        c.arrange();
        const QString file = testenv::WriteFile("docs/form.fdc", Header(5, 1) + ImageBlockV1({{0, 0}}, c.stored) + Le({0}));
        CKestraneDoc doc;
        const bool opened = doc.OnOpenDocument(file.toUtf8());
        EXPECT_EQ(opened, c.opened.has_value());
        if (opened) {
            // Whatever folder was stored, even one with backslashes, the path kept is the one
            // beside the document.
            EXPECT_EQ(doc.GetSourceImagePath(), (beside + "scan.tif").toUtf8());
            EXPECT_EQ(doc.GetPageSize(0), *c.opened);
        } else {
            // Refused with the reason, after a prompt answer: nothing was waited for.
            EXPECT_FALSE(testenv::Ui().Boxes().isEmpty());
        }
    }
    EXPECT_FALSE(pipe.ReleasedAWaitingReader());
}

TEST(DocFileLegacy, SaveImageAsksBeforeWritingToAPathTheFileNamed)
{
    FakeShell shell;
    const QString tiff = WriteTiff("named.tif", {{8, 6, 200}});
    // Kept to prove, after each save below, that the file named by the document has not changed by
    // a byte.
    const QByteArray original = testenv::ReadFile(tiff);
    CKestraneDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(testenv::WriteFile("v5.fdc", Header(5, 1) + ImageBlockV1({{0, 0}}, tiff.toUtf8()) + Le({0}))
                                       .toUtf8()));
    ASSERT_TRUE(doc.IsSourcePathFromFile());
    // Marks the image modified and changes its pixels, so that a save has something to write.
    ASSERT_TRUE(doc.InvertImage(0));

    // Cancelled: nothing is written and the image stays modified.
    doc.OnCmdMsg(ID_FILE_SAVE_IMAGE);
    ASSERT_EQ(shell.prompts.size(), 1);
    EXPECT_EQ(testenv::ReadFile(tiff), original);
    EXPECT_TRUE(doc.IsImageModified());

    // The chosen file takes the image and becomes the one Save Image writes from now on.
    shell.savePath = (testenv::Root() + "/chosen.tif").toUtf8();
    // Cleared so that the flag found set below can only come from the save, which gave the
    // document a new image path.
    doc.SetModifiedFlag(false);
    doc.OnCmdMsg(ID_FILE_SAVE_IMAGE);
    EXPECT_EQ(shell.prompts.size(), 2);
    EXPECT_EQ(testenv::ReadFile(tiff), original);
    EXPECT_TRUE(QFileInfo::exists(QString::fromUtf8(shell.savePath)));
    EXPECT_EQ(doc.GetSourceImagePath(), shell.savePath);
    EXPECT_FALSE(doc.IsSourcePathFromFile());
    EXPECT_FALSE(doc.IsImageModified());
    EXPECT_TRUE(doc.IsModified());

    // The path is now the user's own choice, so a further save writes there with no third prompt;
    // the second inversion makes that write visible in the bytes.
    const QByteArray chosen = testenv::ReadFile(QString::fromUtf8(shell.savePath));
    ASSERT_TRUE(doc.InvertImage(0));
    doc.OnCmdMsg(ID_FILE_SAVE_IMAGE);
    EXPECT_EQ(shell.prompts.size(), 2);
    EXPECT_NE(testenv::ReadFile(QString::fromUtf8(shell.savePath)), chosen);
}
