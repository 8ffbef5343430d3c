// The older text object: its tagged stored form, damaged objects, and the check-mark box it
// measures for its conversion.
#include "ObjectTestSupport.h"

#include "support/FakeTextMetrics.h"
#include "objects/TransparentEdit.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The framework's string form, prefix by hand.
QByteArray ArchiveString(const QByteArray& s)
{
    Bytes b;
    if (s.size() < 0xFF) {
        b.bytes(QByteArray(1, char(s.size())));
    } else if (s.size() < 0xFFFE) {
        const quint16 n = quint16(s.size());
        b.bytes(QByteArray(1, '\xFF')).bytes(QByteArray(reinterpret_cast<const char*>(&n), 2));
    } else {
        b.bytes(QByteArray(3, '\xFF')).i32(std::int32_t(s.size()));
    }
    return b.bytes(s);
}

// LOGFONT (height, weight 400, face), then size, colour, stepped flag and step.
QByteArray OldStyle(std::int32_t lfHeight, std::int32_t size, COLORREF color, std::int32_t stepped = 0,
                    std::int32_t step = 0)
{
    QByteArray face("Arial");
    face.resize(32, '\0');
    return Bytes().i32(lfHeight).i32(0).i32(0).i32(0).i32(400).zeros(8).bytes(face).i32(size).i32(std::int32_t(color))
        .i32(stepped).i32(step);
}

// Tag 1 with the 132-byte record, whose own first field repeats its length; `extra` bytes
// follow inside the block.
QByteArray Record(std::int32_t x, std::int32_t y, const QByteArray& style, bool checkMark, int extra = 0)
{
    return Bytes().i32(1).i32(132 + extra).i32(132).i32(x).i32(y).i32(0).bytes(style).i32(checkMark).zeros(36)
        .bytes(QByteArray(extra, '\x77'));
}

QByteArray Lines(const QList<QByteArray>& lines)
{
    Bytes b;
    b.i32(2).i32(std::int32_t(lines.size()));
    for (const QByteArray& line : lines)
        b.bytes(ArchiveString(line));
    return b;
}

// The bytes after the object are a marker that must be the next thing read.
constexpr std::int32_t kAfter = 0x5A5A1234;

// Reads the object as the document's reader does; the marker read after it, or nothing when
// reading threw.
std::optional<std::int32_t> Load(CTransparentEdit& edit, const QByteArray& stored)
{
    QByteArray bytes = stored + Bytes().i32(kAfter).get();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    try {
        edit.Serialize(ar);
    } catch (const CArchiveException&) {
        return std::nullopt;
    }
    std::int32_t next = 0;
    ar >> next;
    return next;
}

const QByteArray kStyle = OldStyle(-100, 12, RGB(200, 10, 20), 1, 20000);

} // namespace

TEST(TransparentEdit, StoredFormsAreReadBlockByBlock)
{
    const QByteArray longLine(300, 'w');
    const QByteArray hugeLine(70000, 'h');
    struct Case {
        const char* name;
        QByteArray stored;
        CPoint position;
        CString text;
        bool checkMark;
        bool styled;
    };
    const Case cases[] = {
        {"record and two lines", Bytes().bytes(Record(1000, 2000, kStyle, false)).bytes(Lines({"a", "b"})).i32(0),
         {1000, 2000}, "a\r\nb", false, true},
        {"no lines keep the placeholder", Bytes().bytes(Record(5, 6, kStyle, true)).i32(0), {5, 6}, "", true,
         true},
        {"no lines at all", Bytes().bytes(Record(5, 6, kStyle, false)).bytes(Lines({})).i32(0), {5, 6}, "",
         false, true},
        {"a longer record has its surplus skipped",
         Bytes().bytes(Record(7, 8, kStyle, false, 8)).bytes(Lines({"x"})).i32(0),
         {7, 8}, "x", false, true},
        {"a shorter record leaves the rest zero", Bytes().i32(1).i32(12).i32(12).i32(30).i32(40).i32(0), {30, 40},
         "", false, false},
        {"unknown tags stand alone", Bytes().i32(9).bytes(Record(1, 2, kStyle, false)).i32(-4)
             .bytes(Lines({"y"})).i32(3).i32(0),
         {1, 2}, "y", false, true},
        {"long strings take the longer prefixes",
         Bytes().bytes(Record(1, 2, kStyle, false)).bytes(Lines({longLine, hugeLine})).i32(0), {1, 2},
         longLine + "\r\n" + hugeLine, false, true},
        {"the last lines block wins",
         Bytes().bytes(Lines({"old"})).bytes(Record(1, 2, kStyle, false)).bytes(Lines({"new"})).i32(0),
         {1, 2}, "new", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTransparentEdit edit;
        EXPECT_EQ(Load(edit, c.stored), kAfter);
        EXPECT_EQ(edit.GetPosition(), c.position);
        EXPECT_EQ(edit.GetText(), c.text);
        EXPECT_EQ(edit.IsCheckMark(), c.checkMark);
        OLDTEXTSTYLE style;
        edit.GetTextStyle(&style);
        EXPECT_EQ(style, c.styled ? OldTextStyleFromBytes(kStyle) : OLDTEXTSTYLE());
        EXPECT_EQ(edit.IsStepped(), c.styled);
    }
    const OLDTEXTSTYLE style = OldTextStyleFromBytes(kStyle);
    EXPECT_EQ(style.lf.lfHeight, -100);
    EXPECT_EQ(style.lf.FaceName(), "Arial");
    EXPECT_EQ(style.size, 12);
    EXPECT_EQ(style.color, RGB(200, 10, 20));
    EXPECT_EQ(style.step, 20000);
}

TEST(TransparentEdit, DamagedObjectsThrowAndLeaveTheObjectAsItWas)
{
    const QByteArray good = Bytes().bytes(Record(1, 2, kStyle, true)).bytes(Lines({"abc"})).i32(0);
    const QByteArray cases[] = {
        Bytes().i32(1).i32(-1).i32(0),
        Bytes().i32(1).i32(1 << 30).i32(0),
        Bytes().i32(2).i32(-2).i32(0),
        Bytes().i32(2).i32(0x7FFFFFFF).i32(0),
        Bytes().i32(2).i32(1).bytes(QByteArray(3, '\xFF')).i32(0x7FFFFFF0),
        Bytes().bytes(Record(1 << 29, 2, kStyle, false)).i32(0),
        Bytes().bytes(Record(1, -(1 << 29), kStyle, false)).i32(0),
    };
    for (const QByteArray& stored : cases) {
        SCOPED_TRACE(stored.toHex().left(40).toStdString());
        CTransparentEdit edit;
        EXPECT_EQ(Load(edit, stored), std::nullopt);
        EXPECT_EQ(edit.GetPosition(), CPoint());
        EXPECT_EQ(edit.GetText(), "");
        EXPECT_FALSE(edit.IsCheckMark());
    }
    // Every cut of a whole object ends early: nothing of it is taken.
    for (qsizetype cut = 0; cut < good.size(); ++cut) {
        QByteArray bytes = good.left(cut);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        CTransparentEdit edit;
        EXPECT_THROW(edit.Serialize(ar), CArchiveException) << cut;
        EXPECT_FALSE(edit.IsCheckMark());
    }
}

TEST(TransparentEdit, CheckMarkBoxIsTheFirstLineMeasuredOnTheScreen)
{
    const auto metrics = FakeTextMetrics::Install(12, 18, 6);
    CTransparentEdit edit;
    ASSERT_EQ(Load(edit, Bytes().bytes(Record(1000, 90000, OldStyle(-150, 15, 0), true))
                             .bytes(Lines({"\xB6\xB6", "\xB6\xB6\xB6\xB6"})).i32(0)),
              kAfter);
    // Two 12-pixel characters in a 24-pixel cell are a quarter inch each way at 96 dots per
    // inch, whatever the document's own unit size.
    EXPECT_EQ(edit.GetCheckMarkRect(), CRect(1000, 65000, 26000, 90000));
    // The stored height is read as tenths of a point at the screen's resolution.
    EXPECT_EQ(metrics->lastFont.lfHeight, -20);

    // Beyond any page: no box rather than one that overflows.
    metrics->charWidth = 1000000;
    EXPECT_EQ(edit.GetCheckMarkRect(), CRect());
}
