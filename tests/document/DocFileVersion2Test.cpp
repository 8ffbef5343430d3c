// Version 2 document files, built here byte by byte: the image beside the document, the older
// text boxes and check marks converted with their fields, merging, and damaged files.
#include "DocTestSupport.h"
#include "support/FakeTextMetrics.h"
#include "document/KestraneDoc.h"
#include "support/TestEnv.h"
#include "objects/TranspCheckMark.h"
#include "objects/TranspText.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace doctest;

namespace {

class Bytes {
public:
    Bytes& i32(std::int32_t v) { return raw(&v, 4); }
    Bytes& u16(std::uint16_t v) { return raw(&v, 2); }
    Bytes& f64(double v) { return raw(&v, 8); }
    Bytes& bytes(const QByteArray& b)
    {
        m_bytes += b;
        return *this;
    }
    // The framework's string form.
    Bytes& str(const QByteArray& s)
    {
        if (s.size() < 0xFF) {
            m_bytes += char(s.size());
        } else {
            m_bytes += '\xFF';
            if (s.size() < 0xFFFE)
                u16(std::uint16_t(s.size()));
            else
                u16(0xFFFF).i32(std::int32_t(s.size()));
        }
        return bytes(s);
    }
    operator QByteArray() const { return m_bytes; }

private:
    Bytes& raw(const void* p, int n)
    {
        m_bytes.append(static_cast<const char*>(p), n);
        return *this;
    }
    QByteArray m_bytes;
};

QByteArray Header(CPoint imageOffset, double scale = 0.00001, std::int32_t pages = 1)
{
    return Bytes().bytes(QByteArray("KSD", 4)).i32(2).f64(scale).i32(0).i32(0).i32(imageOffset.x).i32(imageOffset.y)
        .i32(0).i32(pages).i32(0).i32(0);
}

// The older style: LOGFONT (height, weight, face at 28), size, colour, stepped, step.
QByteArray OldStyle(std::int32_t lfHeight, std::int32_t size, COLORREF color)
{
    QByteArray face("Arial");
    face.resize(32, '\0');
    return Bytes().i32(lfHeight).i32(7).i32(0).i32(0).i32(700).i32(0).i32(0).bytes(face).i32(size)
        .i32(std::int32_t(color)).i32(1).i32(30000);
}

// The older object's own blocks: tag 1 with the 132-byte record, tag 2 with the lines (when
// there are any), tag 0.
QByteArray OldObject(CPoint at, bool checkMark, const QByteArray& style, const QList<QByteArray>& lines)
{
    Bytes b;
    b.i32(1).i32(132).i32(132).i32(at.x).i32(at.y).i32(0).bytes(style).i32(checkMark).bytes(QByteArray(36, '\0'));
    if (!lines.isEmpty()) {
        b.i32(2).i32(std::int32_t(lines.size()));
        for (const QByteArray& line : lines)
            b.str(line);
    }
    return b.i32(0);
}

// An object entry: the class record in front of the first, a class reference after it.
QByteArray FirstEntry(const QByteArray& object)
{
    return Bytes().i32(1).u16(0xFFFF).u16(0).u16(16).bytes("CTransparentEdit").bytes(object);
}
QByteArray NextEntry(const QByteArray& object) { return Bytes().i32(1).u16(0x8001).bytes(object); }

const COLORREF kBlue = RGB(10, 20, 200);
const QByteArray kStyle = OldStyle(-150, 12, kBlue);
const QByteArray kText = OldObject({1000, 2000}, false, kStyle, {"first", "second"});
const QByteArray kCheck = OldObject({5000, 90000}, true, kStyle, {"\xB6\xB6"});
const QByteArray kEmptyText = OldObject({300, 400}, false, kStyle, {});

// A text box, a stray tag, a check mark, another stray tag and a text box without lines.
QByteArray Entries()
{
    return Bytes().bytes(FirstEntry(kText)).i32(7).bytes(NextEntry(kCheck)).i32(-3).bytes(NextEntry(kEmptyText))
        .i32(0);
}

QByteArray Version2File(const QByteArray& imageName)
{
    return Bytes().bytes(Header({10000, 20000})).str(imageName).bytes(Entries());
}

} // namespace

TEST(DocFileVersion2, TextBoxesCheckMarksAndTheImageBesideTheDocument)
{
    FakeTextMetrics::Install(12, 18, 6);
    const QString image = WriteTiff("forms/page.tif", {{40, 30, 200}});
    const QString path = testenv::WriteFile("forms/old.fdc", Version2File("C:\\SCANS\\2001\\page.tif"));

    CKestraneDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.toUtf8()));
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
    ASSERT_EQ(doc.GetPageCount(), 1);
    ASSERT_TRUE(doc.IsImageAvailable(0));
    // The header's offset in text units, at the image's 200 dots per inch.
    EXPECT_EQ(doc.GetPageImagePos(0), CPoint(20, 40));
    EXPECT_EQ(doc.GetSourceImagePath(), image.toUtf8());
    // The name came from the file: Save Image must ask before writing anywhere.
    EXPECT_TRUE(doc.IsSourcePathFromFile());

    const CTranspObjectList& objects = *doc.GetObjectsList(0);
    ASSERT_EQ(objects.size(), 3);
    auto* text = dynamic_cast<CTranspText*>(objects[0]);
    auto* check = dynamic_cast<CTranspCheckMark*>(objects[1]);
    auto* empty = dynamic_cast<CTranspText*>(objects[2]);
    ASSERT_TRUE(text && check && empty);

    EXPECT_EQ(text->GetPosition(), CPoint(1000, 2000));
    EXPECT_EQ(text->GetLineCount(), 2);
    EXPECT_EQ(text->GetText(), "first\r\nsecond");
    const TEXTSTYLE& style = text->TextStyle();
    EXPECT_EQ(style.lf.lfHeight, -120);
    EXPECT_EQ(style.lf.lfWidth, 0);
    EXPECT_EQ(style.lf.lfWeight, 700);
    EXPECT_EQ(style.lf.FaceName(), "Arial");
    EXPECT_EQ(style.size, 12);
    EXPECT_EQ(style.color, kBlue);
    EXPECT_EQ(style.stepped, 1);
    EXPECT_EQ(style.step, 30000);
    EXPECT_EQ(style.alignment, TEXT_ALIGN_LEFT);
    EXPECT_EQ(style.orientation, TEXT_HORIZONTAL);
    EXPECT_EQ(text->GetPage(), 0);

    // Two 12-pixel characters in a 24-pixel cell at 96 dots per inch: a quarter inch square
    // standing on the stored position.
    EXPECT_EQ(check->GetRect(), CRect(5000, 65000, 30000, 90000));
    COLORREF color = 0;
    check->GetColor(&color);
    EXPECT_EQ(color, kBlue);
    int width = -1;
    check->GetLineWidth(&width);
    EXPECT_EQ(width, 0);

    EXPECT_TRUE(empty->IsEmpty());

    // Every converted object has its field under the default name, filled from the objects.
    const CDynTable& table = doc.GetPageInfo(0)->m_DBTable;
    ASSERT_EQ(table.GetFieldCount(), 3);
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(table.GetFieldName(f), "Untitled");
    EXPECT_EQ(doc.GetRecordsCount(), 1);
    EXPECT_EQ(RecordValues(doc, 0, 0), (QList<CString>{"first\r\nsecond", "1", ""}));
    EXPECT_FALSE(doc.IsModified());
}

TEST(DocFileVersion2, MergingTakesTheObjectsOntoTheCurrentPageAndNoImage)
{
    FakeShell shell;
    CKestraneDoc doc;
    for (int i = 0; i < 2; ++i)
        doc.AppendPage(new PAGEINFO(&doc));
    for (int i = 0; i < 3; ++i)
        doc.InitPageDBTable(doc.GetPageInfo(i));
    AddText(doc, 1, "mine");
    doc.SetModifiedFlag(false);
    shell.activePage = 1;

    // Damaged: nothing of it reaches the document.
    const QByteArray whole = Version2File("page.tif");
    doc.MergeToDoc(testenv::WriteFile("cut.fdc", whole.left(whole.size() - 3)).toUtf8());
    EXPECT_EQ(doc.GetObjectsList(1)->size(), 1);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(testenv::Ui().Boxes().isEmpty());

    // Whole, with no image beside it: a merge never opens one.
    testenv::Ui().Clear();
    doc.MergeToDoc(testenv::WriteFile("old.fdc", whole).toUtf8());
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
    EXPECT_FALSE(doc.IsImageAvailable());
    EXPECT_EQ(doc.GetObjectsList(0)->size(), 0);
    EXPECT_EQ(doc.GetObjectsList(1)->size(), 4);
    EXPECT_EQ(doc.GetPageInfo(1)->m_DBTable.GetFieldCount(), 4);
    EXPECT_EQ(ShownValues(doc, 1), (QList<CString>{"mine", "first\r\nsecond", "1", ""}));
    EXPECT_TRUE(doc.IsModified());
}

TEST(DocFileVersion2, DamagedFilesAreRefusedWithAMessage)
{
    WriteTiff("page.tif", {{8, 8, 100}});
    WriteTiff("sub/elsewhere/page.tif", {{8, 8, 100}});
    const QByteArray head = Bytes().bytes(Header({0, 0})).str("page.tif");
    const QByteArray classRecord = Bytes().u16(0xFFFF).u16(0).u16(16).bytes("CTransparentEdit");
    // A missing or unreadable image shows the image's own message before the framework's.
    struct Case {
        const char* name;
        const char* file;
        QByteArray bytes;
        unsigned framework = IDP_FRAMEWORK_INVALID_FORMAT;
        qsizetype boxes = 1;
    };
    const unsigned kNoImage = IDP_FRAMEWORK_FAILED_TO_OPEN;
    const Case cases[] = {
        // The stored name is looked for beside the document only, whatever folders it names.
        {"image named through the parent folder", "sub/a.fdc", Version2File("../page.tif"), kNoImage, 2},
        {"image named through a folder below", "sub/a.fdc", Version2File("elsewhere/page.tif"), kNoImage, 2},
        {"image missing", "a.fdc", Version2File("absent.tif"), kNoImage, 2},
        {"image name longer than the file", "a.fdc",
         Bytes().bytes(Header({0, 0})).u16(0xFFFF).bytes("\xFF").i32(0x7FFFFFF0)},
        {"image offset beyond any page", "a.fdc",
         Bytes().bytes(Header({0x7FFFFFFF, 0}, 0.01)).str("page.tif").bytes(Entries())},
        {"another class", "a.fdc", Bytes().bytes(head).i32(1).u16(0xFFFF).u16(0).u16(16).bytes("CTransparentEdiT")
             .bytes(kText).i32(0)},
        {"another schema", "a.fdc", Bytes().bytes(head).i32(1).u16(0xFFFF).u16(1).u16(16).bytes("CTransparentEdit")
             .bytes(kText).i32(0)},
        {"class name too long", "a.fdc",
         Bytes().bytes(head).i32(1).u16(0xFFFF).u16(0).u16(64).bytes(QByteArray(64, 'C')).i32(0)},
        {"class reference before the class", "a.fdc", Bytes().bytes(head).bytes(NextEntry(kText)).i32(0)},
        {"class reference to an object", "a.fdc",
         Bytes().bytes(head).bytes(FirstEntry(kText)).i32(1).u16(0x8002).bytes(kText).i32(0)},
        {"null object", "a.fdc", Bytes().bytes(head).i32(1).u16(0).i32(0)},
        {"object read before", "a.fdc", Bytes().bytes(head).bytes(FirstEntry(kText)).i32(1).u16(2).i32(0)},
        {"big tag naming an object", "a.fdc",
         Bytes().bytes(head).bytes(FirstEntry(kText)).i32(1).u16(0x7FFF).i32(2).i32(0)},
        {"object record past the end", "a.fdc",
         Bytes().bytes(head).i32(1).bytes(classRecord).i32(1).i32(0x7FFFFFFF).i32(0)},
        {"huge line count", "a.fdc", Bytes().bytes(head).i32(1).bytes(classRecord).i32(2).i32(1 << 30).i32(0)},
        {"object position beyond any page", "a.fdc",
         Bytes().bytes(head).bytes(FirstEntry(OldObject({1 << 29, 0}, false, kStyle, {"x"}))).i32(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testenv::Ui().Clear();
        CKestraneDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(testenv::WriteFile(c.file, c.bytes).toUtf8()));
        ASSERT_EQ(testenv::Ui().Boxes().size(), c.boxes);
        EXPECT_EQ(testenv::Ui().Boxes().last().helpId, c.framework);
    }

    // A file whose image opens, cut anywhere.
    const QByteArray whole = Version2File("page.tif");
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        testenv::Ui().Clear();
        CKestraneDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(testenv::WriteFile("cut.fdc", whole.left(cut)).toUtf8()));
        EXPECT_FALSE(testenv::Ui().Boxes().isEmpty());
    }
    CKestraneDoc doc;
    EXPECT_TRUE(doc.OnOpenDocument(testenv::WriteFile("whole.fdc", whole).toUtf8()));
}
