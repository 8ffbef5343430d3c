// The byte forms of every shape and the check mark: document records and data blocks, written
// from fixtures, read back, and damaged forms refused.
#include "ObjectTestSupport.h"

#include "objects/TranspCheckMark.h"
#include "objects/TranspCircle.h"
#include "objects/TranspEllipse.h"
#include "objects/TranspFreehand.h"
#include "objects/TranspLine.h"
#include "objects/TranspRectangle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <tuple>

namespace {
// The unit size carried by the fixtures' records and blocks. The setting is shared by the whole
// program, and reading a form with another usable value replaces it, so the damage cases check
// that it still equals this one.
constexpr double kUnit = 0.00001;
// Three different channel bytes, so a swapped or dropped channel shows up in the stored bytes.
constexpr COLORREF kColor = RGB(0x11, 0x22, 0x33);

// One kind of object with its expected bytes: fixture builds the filled object that must write
// record and block, and empty builds one to read them into. Both are factories, so each check gets
// an object of its own.
struct FormCase {
    const char* name;
    std::function<std::unique_ptr<CTranspBaseClass>()> fixture;
    std::function<std::unique_ptr<CTranspBaseClass>()> empty;
    QByteArray record;
    QByteArray block;
    // Reaches SetObData through a cast to the concrete class. The cast is unchecked, so the object
    // must come from fixture or empty of the same case.
    std::function<bool(CTranspBaseClass&, const CMemBlock&)> setObData;
};

// The fixtures, and their bytes written by hand from the record and block layouts.
std::vector<FormCase> formCases()
{
    // Other tests pick cases by position: 0 rectangle, 1 ellipse, 2 circle, 3 line, 4 freehand,
    // and the check mark through back(). A new case put between them would shift those indices.
    std::vector<FormCase> cases;
    const CRect box(1000, 2000, 30000, 40000);
    for (const bool ellipse : {false, true}) {
        FormCase c;
        c.name = ellipse ? "ellipse" : "rectangle";
        // The lambda outlives this function, so box and ellipse are captured by copy, and &box is
        // the address of the lambda's own copy.
        c.fixture = [=]() -> std::unique_ptr<CTranspBaseClass> {
            if (ellipse)
                return std::make_unique<CTranspEllipse>(nullptr, &box, kColor, 500, 2);
            return std::make_unique<CTranspRectangle>(nullptr, &box, kColor, 500, 2);
        };
        c.empty = [=]() -> std::unique_ptr<CTranspBaseClass> {
            if (ellipse)
                return std::make_unique<CTranspEllipse>(nullptr, 0);
            return std::make_unique<CTranspRectangle>(nullptr, 0);
        };
        // A record starts with the count of bytes after it, here 60, then N = 56, then N bytes
        // that begin with N again, the version and the unit size. For this shape the four sides,
        // colour, line width, page and 12 zero bytes fill it: 16 + 16 + 12 + 12 = 56.
        c.record = Bytes().i32(60).i32(56).i32(56).i32(1).f64(kUnit)
                       .i32(1000).i32(2000).i32(30000).i32(40000).i32(kColor).i32(500).i32(2).zeros(12);
        // A block starts with its total size, itself included, then kind, version, a zero and the
        // unit size, 24 bytes in all. With the sides, line width and colour that makes 24 + 16 + 8
        // = 48. Width comes before colour here, the reverse of the record.
        c.block = Bytes().i32(48).i32(ellipse ? 2 : 1).i32(1).i32(0).f64(kUnit)
                      .i32(1000).i32(2000).i32(30000).i32(40000).i32(500).i32(kColor);
        c.setObData = [=](CTranspBaseClass& o, const CMemBlock& b) {
            return ellipse ? static_cast<CTranspEllipse&>(o).SetObData(b) : static_cast<CTranspRectangle&>(o).SetObData(b);
        };
        cases.push_back(c);
    }
    // The record holds centre, radius, colour, width and page, and needs 16 zero bytes to reach
    // 56, as it has one number fewer than a rectangle. The block keeps the radius but not the
    // centre: 24 + 16 = 40.
    cases.push_back({"circle",
        [] { return std::make_unique<CTranspCircle>(nullptr, 5000, 6000, 700, kColor, 500, 3); },
        [] { return std::make_unique<CTranspCircle>(nullptr, 0); },
        Bytes().i32(60).i32(56).i32(56).i32(1).f64(kUnit)
            .i32(5000).i32(6000).i32(700).i32(kColor).i32(500).i32(3).zeros(16),
        Bytes().i32(40).i32(9).i32(1).i32(0).f64(kUnit).i32(700).i32(500).i32(kColor).i32(0),
        [](CTranspBaseClass& o, const CMemBlock& b) { return static_cast<CTranspCircle&>(o).SetObData(b); }});
    // The end points are stored as given and not sorted: y falls from 200 to 50, so a form that
    // normalised them would lose the line's direction.
    cases.push_back({"line",
        [] { return std::make_unique<CTranspLine>(nullptr, 100, 200, 300, 50, kColor, 500, 4); },
        [] { return std::make_unique<CTranspLine>(nullptr, 0); },
        Bytes().i32(60).i32(56).i32(56).i32(1).f64(kUnit)
            .i32(100).i32(200).i32(300).i32(50).i32(kColor).i32(500).i32(4).zeros(12),
        Bytes().i32(48).i32(3).i32(1).i32(0).f64(kUnit).i32(100).i32(200).i32(300).i32(50).i32(500).i32(kColor),
        [](CTranspBaseClass& o, const CMemBlock& b) { return static_cast<CTranspLine&>(o).SetObData(b); }});
    // N covers the fixed part only, 48 bytes, and the points follow it: 4 + 48 + 3 * 8 = 76. In
    // the record the point count stands before the page. In the block the count is at byte 32, the
    // points start at 36 and 12 zero bytes end it: 36 + 24 + 12 = 72.
    cases.push_back({"freehand",
        [] {
            const CPoint points[] = {{10, 20}, {30, 5}, {7, 40}};
            return std::make_unique<CTranspFreehand>(nullptr, points, 3, kColor, 500, 5);
        },
        [] { return std::make_unique<CTranspFreehand>(nullptr, 0); },
        Bytes().i32(76).i32(48).i32(48).i32(1).f64(kUnit).i32(kColor).i32(500).i32(3).i32(5).zeros(16)
            .i32(10).i32(20).i32(30).i32(5).i32(7).i32(40),
        Bytes().i32(72).i32(4).i32(1).i32(0).f64(kUnit).i32(500).i32(kColor).i32(3)
            .i32(10).i32(20).i32(30).i32(5).i32(7).i32(40).zeros(12),
        [](CTranspBaseClass& o, const CMemBlock& b) { return static_cast<CTranspFreehand&>(o).SetObData(b); }});
    cases.push_back({"check mark",
        [] {
            auto mark = std::make_unique<CTranspCheckMark>(nullptr, CRect(100, 200, 2100, 2200), kColor, 500, 1);
            // Unchecked is the telling state: a version 1 form loads as checked, so a reader that
            // ignored the field would go unnoticed with a checked mark.
            mark->SetCheck(false);
            return mark;
        },
        [] { return std::make_unique<CTranspCheckMark>(nullptr, 0); },
        Bytes().i32(68).i32(64).i32(64).i32(2).f64(kUnit)
            .i32(100).i32(200).i32(2100).i32(2200).i32(kColor).i32(500).i32(1).zeros(12).i32(0).zeros(4),
        Bytes().i32(56).i32(7).i32(2).i32(0).f64(kUnit)
            .i32(100).i32(200).i32(2100).i32(2200).i32(500).i32(kColor).i32(0).i32(0),
        [](CTranspBaseClass& o, const CMemBlock& b) { return static_cast<CTranspCheckMark&>(o).SetObData(b); }});
    return cases;
}

TEST(ObjectRecords, WriteTheExactRecordAndBlockOfEachFixture)
{
    for (const FormCase& c : formCases()) {
        SCOPED_TRACE(c.name);
        auto object = c.fixture();
        EXPECT_EQ(StoreObject(*object).toHex(), c.record.toHex());
        EXPECT_EQ(BlockBytes(object->GetObData()).toHex(), c.block.toHex());
        // Byte 4 is the low byte of the kind, which follows the 4-byte total; the kinds used here
        // fit in it.
        EXPECT_EQ(CTranspBaseClass::GetObDataKind(object->GetObData()), c.block.at(4));
    }
}

// Reading is judged by writing again: a field lost or misplaced on the way in would change the
// bytes on the way out. Record and block are each read into a new empty object.
TEST(ObjectRecords, ReadBackToTheSameBytes)
{
    for (const FormCase& c : formCases()) {
        SCOPED_TRACE(c.name);
        auto loaded = c.empty();
        EXPECT_EQ(LoadObject(*loaded, c.record), 0);
        EXPECT_EQ(StoreObject(*loaded).toHex(), c.record.toHex());
        EXPECT_EQ(BlockBytes(loaded->GetObData()).toHex(), c.block.toHex());

        // A block carries no page, and a circle's block no centre: compare blocks only.
        auto pasted = c.empty();
        ASSERT_TRUE(c.setObData(*pasted, CMemBlock(c.block)));
        EXPECT_EQ(BlockBytes(pasted->GetObData()).toHex(), c.block.toHex());
    }
}

TEST(ObjectRecords, LoadedFieldsMatchTheFixture)
{
    CTranspRectangle rect(nullptr, 0);
    LoadObject(rect, formCases()[0].record);
    COLORREF color = 0;
    int width = 0;
    rect.GetColor(&color);
    rect.GetLineWidth(&width);
    EXPECT_EQ(rect.GetRect(), CRect(1000, 2000, 30000, 40000));
    EXPECT_EQ(color, kColor);
    EXPECT_EQ(width, 500);
    EXPECT_EQ(rect.GetPage(), 2);

    CTranspCircle circle(nullptr, 0);
    LoadObject(circle, formCases()[2].record);
    EXPECT_EQ(circle.GetCenter(), CPoint(5000, 6000));
    // The rectangle is derived from centre and radius: 5000 - 700 = 4300 and 5000 + 700 = 5700,
    // likewise for y around 6000.
    EXPECT_EQ(circle.GetRect(), CRect(4300, 5300, 5700, 6700));

    CTranspFreehand stroke(nullptr, 0);
    LoadObject(stroke, formCases()[4].record);
    // The points reach from (7, 5) to (30, 40); right and bottom lie one past the last point,
    // which gives 31 and 41.
    EXPECT_EQ(stroke.GetRect(), CRect(7, 5, 31, 41));
    EXPECT_EQ(stroke.GetPage(), 5);
}

TEST(ObjectRecords, ShortRecordLeavesMissingFieldsZeroAndLongRecordStaysInStep)
{
    // N = 32: the rectangle's geometry only; colour, width and page are missing.
    const QByteArray shortRecord = Bytes().i32(36).i32(32).i32(32).i32(1).f64(kUnit).i32(1).i32(2).i32(3).i32(4);
    const CRect old(9, 9, 19, 19);
    // Built with a nonzero colour, width and page, so the zeros expected below must come from the
    // load and not from a new object.
    CTranspRectangle rect(nullptr, &old, RGB(1, 1, 1), 77, 9);
    EXPECT_EQ(LoadObject(rect, shortRecord), 0);
    // Starting at 1, colour and width can read as zero only if the getters write them.
    COLORREF color = 1;
    int width = 1;
    rect.GetColor(&color);
    rect.GetLineWidth(&width);
    EXPECT_EQ(rect.GetRect(), CRect(1, 2, 3, 4));
    EXPECT_EQ(color, 0u);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(rect.GetPage(), 0);

    // N = 64 from a newer writer: the surplus is skipped, the next value read is the next block's.
    const QByteArray longRecord = Bytes().i32(68).i32(64).i32(64).i32(1).f64(kUnit)
                                      .i32(1).i32(2).i32(3).i32(4).i32(5).i32(6).i32(7).zeros(12).i32(-1).i32(-1)
                                      .i32(0x12345678);
    CTranspRectangle longer(nullptr, 0);
    QByteArray copy = longRecord;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    std::int32_t length = 0, next = 0;
    // The length is read by hand and the archive kept open, so that the position where Serialize
    // stops can be checked by reading the next number.
    ar >> length;
    longer.Serialize(ar);
    ar >> next;
    EXPECT_EQ(next, 0x12345678);
    EXPECT_EQ(longer.GetRect(), CRect(1, 2, 3, 4));
    EXPECT_EQ(longer.GetPage(), 7);
}

TEST(ObjectRecords, DamagedRecordsAreFormatErrorsAndLeaveTheObject)
{
    // A valid version and unit size, for the cases whose damage lies elsewhere.
    const QByteArray head = Bytes().i32(1).f64(kUnit);
    struct Damaged {
        const char* name;
        std::function<std::unique_ptr<CTranspBaseClass>()> make;
        QByteArray stored;
    };
    auto rect = [] {
        const CRect box(1, 2, 3, 4);
        return std::make_unique<CTranspRectangle>(nullptr, &box, kColor, 5, 1);
    };
    auto stroke = [] {
        const CPoint p[] = {{1, 1}};
        return std::make_unique<CTranspFreehand>(nullptr, p, 1, kColor, 5, 1);
    };
    const std::vector<Damaged> cases = {
        {"N below the head", rect, Bytes().i32(12).i32(8).i32(8).i32(1)},
        {"N negative", rect, Bytes().i32(0).i32(-56)},
        {"N beyond the data", rect, Bytes().i32(60).i32(56).i32(56).bytes(head).zeros(8)},
        {"unit size zero", rect, Bytes().i32(60).i32(56).i32(56).i32(1).f64(0.0).zeros(40)},
        {"unit size negative", rect, Bytes().i32(60).i32(56).i32(56).i32(1).f64(-kUnit).zeros(40)},
        {"unit size NaN", rect,
         Bytes().i32(60).i32(56).i32(56).i32(1).f64(std::numeric_limits<double>::quiet_NaN()).zeros(40)},
        {"unit size infinite", rect,
         Bytes().i32(60).i32(56).i32(56).i32(1).f64(std::numeric_limits<double>::infinity()).zeros(40)},
        {"coordinate out of range", rect,
         Bytes().i32(60).i32(56).i32(56).bytes(head).i32(0x7FFFFFF0).i32(0).i32(0x7FFFFFFF).i32(0).zeros(24)},
        {"freehand count beyond the data", stroke,
         Bytes().i32(60).i32(48).i32(48).bytes(head).i32(0).i32(1).i32(1000000).i32(0).zeros(16).i32(1).i32(2)},
        {"freehand count negative", stroke,
         Bytes().i32(52).i32(48).i32(48).bytes(head).i32(0).i32(1).i32(-1).i32(0).zeros(16)},
    };
    for (const Damaged& c : cases) {
        SCOPED_TRACE(c.name);
        auto object = c.make();
        // Taken before the load, so the comparison after the throw covers whatever the record
        // holds, not single fields. A load must therefore check its input before it changes the
        // object.
        const QByteArray before = StoreObject(*object);
        EXPECT_THROW(LoadObject(*object, c.stored), CArchiveException);
        EXPECT_EQ(StoreObject(*object).toHex(), before.toHex());
        // The shared unit size must survive as well: a refused record may not leave its own value
        // behind for other objects.
        EXPECT_EQ(CTranspBaseClass::GetTextunitSize(), kUnit);
    }
}

TEST(ObjectRecords, CheckMarkOfVersionOneLoadsAsChecked)
{
    // The record's byte 56 is 0 here but a version-1 record has no checked field.
    const QByteArray v1 = Bytes().i32(68).i32(64).i32(64).i32(1).f64(kUnit)
                              .i32(100).i32(200).i32(2100).i32(2200).i32(kColor).i32(500).i32(1).zeros(24);
    CTranspCheckMark fromRecord(nullptr, 0);
    LoadObject(fromRecord, v1);
    EXPECT_TRUE(fromRecord.GetCheck());
    EXPECT_EQ(fromRecord.GetRect(), CRect(100, 200, 2100, 2200));

    // A version 1 block ends after the colour, 24 + 16 + 8 = 48 bytes, where version 2 has 56. It
    // must be accepted at this size and give a checked mark.
    const QByteArray v1Block = Bytes().i32(48).i32(7).i32(1).i32(0).f64(kUnit)
                                   .i32(100).i32(200).i32(2100).i32(2200).i32(500).i32(kColor);
    CTranspCheckMark pasted(nullptr, CMemBlock(v1Block), 0, 0, 0);
    EXPECT_FALSE(pasted.IsObDataRefused());
    EXPECT_TRUE(pasted.GetCheck());
    // The paste point (0, 0) becomes the top left corner and the size of 2000 by 2000 stays.
    EXPECT_EQ(pasted.GetRect(), CRect(0, 0, 2000, 2000));

    // Version 2 takes the field: 0 is unchecked.
    CTranspCheckMark v2(nullptr, 0);
    LoadObject(v2, formCases().back().record);
    EXPECT_FALSE(v2.GetCheck());
}

TEST(ObjectRecords, DamagedOrForeignBlocksAreRefused)
{
    const std::vector<FormCase> cases = formCases();
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray good = c.block;
        // Overwrites one 32-bit number in a copy of the good block, so each damaged block differs
        // from a valid one in a single field.
        auto withInt = [&](int offset, std::int32_t v) {
            QByteArray b = good;
            std::memcpy(b.data() + offset, &v, 4);
            return b;
        };
        // The unit size sits at byte 16, after total, kind, version and a zero.
        auto withUnit = [&](double v) {
            QByteArray b = good;
            std::memcpy(b.data() + 16, &v, 8);
            return b;
        };
        // Cutting or adding 4 bytes leaves the stated total as it was, so the total and the real
        // size disagree in both directions.
        QByteArray truncated = good.left(good.size() - 4);
        QByteArray longer = good + QByteArray(4, '\0');
        const std::vector<std::pair<const char*, QByteArray>> damaged = {
            {"null block", QByteArray()},
            {"header only", good.left(24)},
            {"shorter than its total", truncated},
            {"longer than its total", longer},
            {"total larger than the block", withInt(0, good.size() + 8)},
            {"total negative", withInt(0, -1)},
            {"unknown kind", withInt(4, 5)},
            {"unit size zero", withUnit(0.0)},
            {"unit size NaN", withUnit(std::numeric_limits<double>::quiet_NaN())},
            {"unit size negative infinity", withUnit(-std::numeric_limits<double>::infinity())},
            {"coordinate out of range", withInt(good.at(4) == OBDATA_FREEHAND ? 36 : 24, 0x7FFFFFFF)},
        };
        for (const auto& [what, bytes] : damaged) {
            SCOPED_TRACE(what);
            // A new object for each damage, so an earlier wrong acceptance cannot hide a later
            // one.
            auto object = c.fixture();
            const QByteArray before = BlockBytes(object->GetObData());
            // A null QByteArray stands for having no block at all, which the default CMemBlock
            // expresses.
            const CMemBlock block = bytes.isNull() ? CMemBlock() : CMemBlock(bytes);
            EXPECT_FALSE(c.setObData(*object, block));
            // A refusal must leave the object as it was, and below also the shared unit size.
            EXPECT_EQ(BlockBytes(object->GetObData()).toHex(), before.toHex());
            EXPECT_EQ(CTranspBaseClass::GetTextunitSize(), kUnit);
        }
        // A sound block of another kind is refused too.
        for (const FormCase& other : cases) {
            // A block of the object's own kind is valid and would be accepted.
            if (other.block.at(4) == c.block.at(4))
                continue;
            auto object = c.fixture();
            // Rectangle and ellipse blocks share one layout, so nothing but the kind tells them
            // apart. The cast to int prints it as a number and not as a character.
            EXPECT_FALSE(c.setObData(*object, CMemBlock(other.block))) << "kind " << int(other.block.at(4));
        }
    }
}

TEST(ObjectRecords, FreehandCountMustDescribeTheBlocksPoints)
{
    const QByteArray good = formCases()[4].block;
    // The block states 72 bytes, and 36 + 3 * 8 + 12 = 72 holds for count 3 alone. Count 4 would
    // still find 32 bytes behind the count, within the 36 left, so checking for room is not
    // enough. The largest value would overflow 32 bits when multiplied by 8.
    for (const std::int32_t count : {-1, 0, 2, 4, 1000000, std::numeric_limits<std::int32_t>::max()}) {
        SCOPED_TRACE(count);
        QByteArray b = good;
        std::memcpy(b.data() + 32, &count, 4);
        CTranspFreehand pasted(nullptr, CMemBlock(b), 0, 0, 0);
        EXPECT_TRUE(pasted.IsObDataRefused());
        EXPECT_TRUE(pasted.GetPoints().empty());
    }
}

TEST(ObjectRecords, PasteConstructorsPlaceTheObjectAndRefuseDamage)
{
    const std::vector<FormCase> cases = formCases();
    const CRect box(1000, 2000, 30000, 40000);
    CTranspRectangle rect(nullptr, CMemBlock(cases[0].block), 1000, 2000, 0);
    EXPECT_EQ(rect.GetRect(), CRect(1000, 2000, 30000, 40000));
    CTranspRectangle moved(nullptr, CMemBlock(cases[0].block), 5000, -100, 0);
    // The top left corner moves to the paste point and the size stays: 5000 + 29000 = 34000 and
    // -100 + 38000 = 37900.
    EXPECT_EQ(moved.GetRect(), CRect(5000, -100, 34000, 37900));
    CTranspEllipse ellipse(nullptr, CMemBlock(cases[1].block), 0, 0, 3);
    EXPECT_EQ(ellipse.GetRect(), CRect(0, 0, 29000, 38000));
    EXPECT_EQ(ellipse.GetPage(), 3);

    // The circle's block has no centre: the paste point is it.
    CTranspCircle circle(nullptr, CMemBlock(cases[2].block), 1000, 2000, 0);
    EXPECT_EQ(circle.GetCenter(), CPoint(1000, 2000));
    EXPECT_EQ(circle.GetRect(), CRect(300, 1300, 1700, 2700));
    CRect ref;
    circle.GetPasteRefPoints(&ref);
    // The reference for pasting a circle is its centre, given as a rectangle without width or
    // height.
    EXPECT_EQ(ref, CRect(1000, 2000, 1000, 2000));

    CTranspLine line(nullptr, CMemBlock(cases[3].block), 0, 0, 0);
    // The corner (100, 50) of the area spanned by both points moves to (0, 0), so (100, 200)
    // becomes (0, 150) and (300, 50) becomes (200, 0). The order of the points is kept.
    EXPECT_EQ(line.GetPoint1(), CPoint(0, 150));
    EXPECT_EQ(line.GetPoint2(), CPoint(200, 0));

    CTranspFreehand stroke(nullptr, CMemBlock(cases[4].block), 100, 100, 0);
    // The smallest x and y, 7 and 5, move to 100, a shift of 93 and 95: (10, 20) becomes (103,
    // 115).
    EXPECT_EQ(stroke.GetPoints(), (std::vector<CPoint>{{103, 115}, {123, 100}, {100, 135}}));
    EXPECT_EQ(stroke.GetRect(), CRect(100, 100, 124, 136));

    CTranspRectangle refused(nullptr, CMemBlock(cases[1].block), 1000, 2000, 0);
    // The block is a valid one of another kind. A constructor cannot answer false, so the refusal
    // is asked for afterwards.
    EXPECT_TRUE(refused.IsObDataRefused());
    EXPECT_FALSE(rect.IsObDataRefused());
}

// A block may span the whole coordinate range. Pasted where it still fits, it is taken and its
// record reads back; pasted where its far side would leave the range, it is refused, as a
// document holding it could not be opened again.
TEST(ObjectRecords, BlocksSpanningTheRangeArePastedOnlyWhereTheyFit)
{
    // Builds the object whose kind the block names, through its paste constructor. The circle is
    // the default branch, so a new kind in formCases needs a case of its own.
    const auto paste = [](const QByteArray& bytes, int x, int y) -> std::unique_ptr<CTranspBaseClass> {
        const CMemBlock block(bytes);
        switch (bytes.at(4)) {
        case OBDATA_RECTANGLE: return std::make_unique<CTranspRectangle>(nullptr, block, x, y, 0);
        case OBDATA_ELLIPSE: return std::make_unique<CTranspEllipse>(nullptr, block, x, y, 0);
        case OBDATA_LINE: return std::make_unique<CTranspLine>(nullptr, block, x, y, 0);
        case OBDATA_FREEHAND: return std::make_unique<CTranspFreehand>(nullptr, block, x, y, 0);
        case OBDATA_CHECKMARK: return std::make_unique<CTranspCheckMark>(nullptr, block, x, y, 0);
        default: return std::make_unique<CTranspCircle>(nullptr, block, x, y, 0);
        }
    };
    const int far = CTranspBaseClass::MAX_COORDINATE;
    for (const FormCase& c : formCases()) {
        SCOPED_TRACE(c.name);
        QByteArray wide = c.block;
        // Writes into wide through a reference, so it changes this case's copy and leaves c.block
        // as it was.
        const auto put = [&](int offset, std::int32_t v) { std::memcpy(wide.data() + offset, &v, 4); };
        bool circle = false;
        switch (c.block.at(4)) {
        // Points take 8 bytes each, so 36 and 44 are neighbouring x values. The third point's x,
        // 7, lies between them and does not alter the span.
        case OBDATA_FREEHAND: put(36, -far); put(44, far); break;  // the first two points' x
        case OBDATA_CIRCLE: put(24, far); circle = true; break;    // the radius
        default: put(24, -far); put(32, far); break;              // left (or x1) and right (or x2)
        }
        // The circle is placed by its centre, which the record holds apart from the radius.
        for (const auto& [x, y, fits] : {std::tuple{-far, 0, true}, std::tuple{1000, 2000, circle}}) {
            SCOPED_TRACE(x);
            auto pasted = paste(wide, x, y);
            // The block is 2 * far wide. Placed at -far it ends exactly on far and fits; placed at
            // 1000 it would end 1000 beyond. This is an ASSERT because the steps below need an
            // accepted object.
            ASSERT_EQ(pasted->IsObDataRefused(), !fits);
            if (!fits)
                continue;
            auto loaded = c.empty();
            // An accepted paste must give a record that passes the loader's own range check, or
            // the document could be saved but not read.
            EXPECT_NO_THROW(LoadObject(*loaded, StoreObject(*pasted)));
            EXPECT_EQ(BlockBytes(loaded->GetObData()).toHex(), BlockBytes(pasted->GetObData()).toHex());
        }
    }
}

TEST(ObjectRecords, ReadingAnotherUnitSizeChangesTheProgramsUnit)
{
    QByteArray block = formCases()[0].block;
    const double other = 0.00002;
    // Twice the usual size is valid, so it is taken over and not refused.
    std::memcpy(block.data() + 16, &other, 8);
    CTranspRectangle pasted(nullptr, CMemBlock(block), 0, 0, 0);
    EXPECT_EQ(CTranspBaseClass::GetTextunitSize(), other);
    // And what is written afterwards carries it.
    QByteArray written = BlockBytes(pasted.GetObData());
    double unit = 0;
    std::memcpy(&unit, written.constData() + 16, 8);
    EXPECT_EQ(unit, other);

    QByteArray record = formCases()[0].record;
    const double third = 0.0001;
    // The unit size is at byte 16 here too: in a record it follows the length, N, N again and the
    // version.
    std::memcpy(record.data() + 16, &third, 8);
    CTranspRectangle loaded(nullptr, 0);
    LoadObject(loaded, record);
    EXPECT_EQ(CTranspBaseClass::GetTextunitSize(), third);

    // The view's setter takes only usable sizes.
    CTranspBaseClass::SetTextunitSize(0.0);
    CTranspBaseClass::SetTextunitSize(std::nan(""));
    // Zero and NaN are ignored, so the value taken from the record stays in force.
    EXPECT_EQ(CTranspBaseClass::GetTextunitSize(), third);
}

TEST(ObjectRecords, FreehandWithoutPointsRoundTripsAsAnEmptyStroke)
{
    // With a count of 0 no points are needed, and the pointer may be null.
    CTranspFreehand empty(nullptr, nullptr, 0, kColor, 5, 0);
    EXPECT_TRUE(empty.GetRect().IsRectNull());
    const QByteArray stored = StoreObject(empty);
    // The length, N and the 48-byte fixed part, with no points behind them.
    EXPECT_EQ(stored.size(), 4 + 4 + 48);
    CTranspFreehand loaded(nullptr, 0);
    EXPECT_EQ(LoadObject(loaded, stored), 0);
    EXPECT_TRUE(loaded.GetPoints().empty());
}
}
