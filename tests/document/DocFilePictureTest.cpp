// The document file with one object of every kind, a picture among them: the bytes written are
// compared with a file laid out by hand, field by field, and the file reads back the same.
#include "DocTestSupport.h"
#include "document/KestraneDoc.h"
#include "support/TestEnv.h"
#include "objects/TextStyle.h"
#include "objects/TranspCheckMark.h"
#include "objects/TranspCircle.h"
#include "objects/TranspEllipse.h"
#include "objects/TranspFreehand.h"
#include "objects/TranspImage.h"
#include "objects/TranspLine.h"
#include "objects/TranspRectangle.h"
#include "objects/TranspText.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>

#include "DocFileFixture.h"

using namespace docfixture;
using namespace doctest;

namespace {

// A 2 x 2 picture of 24 bits at 300 dpi as a packed DIB: header, then the rows bottom-up,
// each padded to 4 bytes.
QByteArray Dib()
{
    QByteArray dib = Le({40, 2, 2}) + QByteArray("\x01\x00\x18\x00", 4) + Le({0, 16, 11811, 11811, 0, 0});
    dib += QByteArray("\x00\x00\xff\xff\xff\xff\x00\x00", 8);   // bottom row: red, white
    dib += QByteArray("\x00\xff\x00\x00\x00\x00\x00\x00", 8);   // top row: green, black
    return dib;
}

// The picture block of the clipboard, with its placement.
CMemBlock PictureObData(const CRect& rect)
{
    const QByteArray dib = Dib();
    const auto total = std::int32_t(dib.size() + 48);
    return CMemBlock(Le({total, 8, 1, 0}) + Double(0.00001) + Le({rect.left, rect.top, rect.right, rect.bottom})
                     + Le({std::int32_t(dib.size())}) + dib + Le({0}));
}

template <typename T> T* Put(CKestraneDoc& doc, T* object, const char* name, bool field = false)
{
    object->SetObjectName(name);
    doc.GetPageInfo(0)->AddObject(std::unique_ptr<CTranspBaseClass>(object));
    if (field)
        doc.AddDBField(object, 0);
    return object;
}

// Text, check mark, rectangle, ellipse, line, freehand stroke, picture and circle on one page,
// an erased area with a restored one inside it, and two records of which the second is shown.
void FillEveryKind(CKestraneDoc& doc)
{
    TEXTSTYLE style = DefaultTextStyle();
    style.size = 14;
    style.color = RGB(10, 20, 30);
    auto* text = Put(doc, new CTranspText(nullptr, 1000, 2000, &style, "hello", 0, true), "Sign", true);
    auto* check = Put(doc, new CTranspCheckMark(nullptr, CRect(100, 200, 2100, 2200), RGB(1, 2, 3), 2, 0), "Agree", true);
    const CRect box(10, 20, 3000, 4000);
    Put(doc, new CTranspRectangle(nullptr, &box, RGB(4, 5, 6), 3, 0), "Box");
    Put(doc, new CTranspEllipse(nullptr, &box, RGB(7, 8, 9), 4, 0), "Oval");
    Put(doc, new CTranspLine(nullptr, 1, 2, 300, 400, RGB(9, 9, 9), 1, 0), "Rule");
    const CPoint points[] = {{1, 1}, {50, 80}, {90, 10}};
    Put(doc, new CTranspFreehand(nullptr, points, 3, RGB(0, 128, 0), 5, 0), "Scribble");
    auto* picture = new CTranspImage(nullptr, 0);
    EXPECT_TRUE(picture->Create(PictureObData(CRect(0, 0, 4000, 2000)), 700, 800));
    Put(doc, picture, "Logo");
    Put(doc, new CTranspCircle(nullptr, 500, 600, 100, RGB(0, 0, 255), 6, 0), "Ring");

    const CRect erased(1, 2, 30, 40), restored(5, 6, 10, 12);
    doc.GetErasedList(0)->AddErased(&erased);
    doc.GetErasedList(0)->AddUnerased(&restored);
    for (int k = 0; k < NAME_KIND_COUNT; ++k)
        doc.SetNameCounter(k, 10 + k);
    doc.RecordsCreateNew(true);
    text->SetText("world", false);
    check->SetCheck(false);
}

// The same document laid out from the file's tables.
QByteArray ExpectedFile()
{
    QByteArray file = Header(8, 1) + Le({0, 1}) + Le({10, 11, 12, 13, 14, 15, 16, 17}) + DefaultOptions();
    file += TextBlock(1000, 2000, 14, RGB(10, 20, 30), "world", 0) + Name("Sign");
    file += Le({2}) + Block(Record(64, 2, {{16, 100}, {20, 200}, {24, 2100}, {28, 2200}, {32, 0x030201}, {36, 2}, {56, 0}}), {})
            + Name("Agree");
    file += Le({3}) + Block(Record(56, 1, {{16, 10}, {20, 20}, {24, 3000}, {28, 4000}, {32, 0x060504}, {36, 3}}), {})
            + Name("Box");
    file += Le({4}) + Block(Record(56, 1, {{16, 10}, {20, 20}, {24, 3000}, {28, 4000}, {32, 0x090807}, {36, 4}}), {})
            + Name("Oval");
    file += Le({5}) + Block(Record(56, 1, {{16, 1}, {20, 2}, {24, 300}, {28, 400}, {32, 0x090909}, {36, 1}}), {})
            + Name("Rule");
    file += Le({6}) + Block(Record(48, 1, {{16, 0x008000}, {20, 5}, {24, 3}}), Le({1, 1, 50, 80, 90, 10}))
            + Name("Scribble");
    // The picture's block length leaves out its own size field.
    const QByteArray dib = Dib();
    const QByteArray picture = Record(48, 1, {{16, 700}, {20, 800}, {24, 4700}, {28, 2800}});
    file += Le({9, std::int32_t(48 + dib.size() + 4), 48}) + picture + Le({std::int32_t(dib.size())}) + dib + Name("Logo");
    file += Le({10}) + Block(Record(56, 1, {{16, 500}, {20, 600}, {24, 100}, {28, 0xFF0000}, {32, 6}}), {})
            + Name("Ring");
    file += Le({12, 2 * 20 + 8, 0, 2, 1, 2, 30, 40, 0, 5, 6, 10, 12, 1});
    file += Le({13, 0, 0, 1, 2, 2}) + StringValue("Sign") + StringValue("Agree");
    file += StringValue("hello") + Le({7, 1}) + StringValue("world") + Le({7, 0});
    return file + Le({0});
}

QString Path(const char* name) { return testenv::Root() + "/" + name; }

} // namespace

namespace docfixture {

// Where two files first differ, -1 when they are equal: a clearer failure than two dumps.
qsizetype FirstDifference(const QByteArray& a, const QByteArray& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i])
            return i;
    return a.size() == b.size() ? -1 : n;
}

} // namespace docfixture

TEST(DocFilePicture, EveryObjectKindIsWrittenAsLaidOutAndReadBackEqual)
{
    CKestraneDoc doc;
    FillEveryKind(doc);
    ASSERT_TRUE(doc.OnSaveDocument(Path("every.fdc").toUtf8()));
    const QByteArray written = testenv::ReadFile(Path("every.fdc"));
    EXPECT_EQ(FirstDifference(written, ExpectedFile()), -1);

    CKestraneDoc back;
    ASSERT_TRUE(back.OnOpenDocument(Path("every.fdc").toUtf8()));
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
    const CTranspObjectList& objects = *back.GetObjectsList(0);
    ASSERT_EQ(objects.size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(objects[i]->GetObjectName(), doc.GetObjectsList(0)->at(i)->GetObjectName());
    auto* picture = dynamic_cast<CTranspImage*>(objects[6]);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetRect(), CRect(700, 800, 4700, 2800));
    EXPECT_TRUE(SameBitmap(*picture->GetMyBitmap(),
                           *dynamic_cast<CTranspImage*>(doc.GetObjectsList(0)->at(6))->GetMyBitmap()));
    EXPECT_EQ(back.GetErasedList(0)->Entries(), doc.GetErasedList(0)->Entries());
    EXPECT_EQ(back.GetCurrentRecord(), 1);
    EXPECT_EQ(ShownValues(back, 0), (QList<CString>{"world", "0"}));
    EXPECT_EQ(RecordValues(back, 0, 0), (QList<CString>{"hello", "1"}));
    for (int k = 0; k < NAME_KIND_COUNT; ++k)
        EXPECT_EQ(back.GetNameCounter(k), 10 + k);
    // Every field came back: written again, the file is the same.
    ASSERT_TRUE(back.OnSaveDocument(Path("again.fdc").toUtf8()));
    EXPECT_EQ(testenv::ReadFile(Path("again.fdc")), written);
}

TEST(DocFilePicture, DamagedPicturesAreDroppedOrRefused)
{
    const QByteArray file = ExpectedFile();
    const qsizetype at = file.indexOf(Le({9, 48 + 56 + 4, 48}));
    ASSERT_GT(at, 0);
    const qsizetype dibAt = at + 12 + 48 + 4;

    // A DIB nobody can decode, or a picture size beyond the file: the picture is left out
    // and reading goes on after its block.
    const struct {
        qsizetype at;
        std::int32_t value;
    } damages[] = {{dibAt, 7}, {dibAt - 4, 1 << 30}, {dibAt - 4, -1}};
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.at);
        QByteArray bad = file;
        std::memcpy(bad.data() + damage.at, Le({damage.value}).constData(), 4);
        CKestraneDoc dropped;
        ASSERT_TRUE(dropped.OnOpenDocument(testenv::WriteFile("bad.fdc", bad).toUtf8()));
        ASSERT_EQ(dropped.GetObjectsList(0)->size(), 7);
        EXPECT_EQ(dropped.GetObjectsList(0)->at(6)->GetObjectName(), "Ring");
        EXPECT_EQ(ShownValues(dropped, 0), (QList<CString>{"world", "0"}));
    }

    // Every cut inside the picture's block.
    for (qsizetype cut = at; cut < dibAt + 56 + 10; cut += 3) {
        SCOPED_TRACE(cut);
        testenv::Ui().Clear();
        CKestraneDoc damaged;
        EXPECT_FALSE(damaged.OnOpenDocument(testenv::WriteFile("cut.fdc", file.left(cut)).toUtf8()));
        EXPECT_FALSE(testenv::Ui().Boxes().isEmpty());
    }
}
