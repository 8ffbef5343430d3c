// The text box's stored forms: the text style, the document record with its field-object
// rules, the object block, and the PDF form field it drives.
#include "support/FakeHost.h"
#include "support/FakeTextMetrics.h"
#include "ObjectTestSupport.h"
#include "support/RecordingPdfComponent.h"

#include "pdfwriter/PDFDocumentDriver.h"
#include "objects/TranspText.h"

#include <gtest/gtest.h>

namespace {

// Builds the style that the expected records and the boxes in these tests share. It differs from
// the default in height, colour and alignment, so a field that is dropped or left at its default
// shows up in a comparison.
TEXTSTYLE Styled(std::int32_t orientation = TEXT_HORIZONTAL)
{
    TEXTSTYLE style = DefaultTextStyle();
    // The boxes here are built without set-font-height, so the height has to be given already
    // converted: 12 points as -120, ten units to the point.
    style.lf.lfHeight = -120;
    style.orientation = orientation;
    // Both turns must agree with the orientation. A load works the orientation out from
    // lfOrientation, so a mismatch would make the loaded style differ from this one.
    style.lf.lfEscapement = style.lf.lfOrientation = EscapementForOrientation(orientation);
    style.color = RGB(10, 20, 30);
    style.alignment = TEXT_ALIGN_CENTER;
    return style;
}

// The 136-byte record of a box at (100000, 200000) on page 3 in Styled(), then the text.
QByteArray Record(const QByteArray& text, std::int32_t fieldFlag = 0, const TEXTSTYLE& style = Styled())
{
    // The first number counts what follows it: 4 for the record length, 136 for the record, 4 for
    // the text length, then the text. The 136 bytes are 24 of head and position, 60 of font, 16 of
    // size, colour and step fields, 12 for page, alignment and field flag, and 24 zeros. The
    // patched offsets in later tests rest on this: unit size at 16, x at 24, text length at 144.
    return Bytes()
        .i32(144 + static_cast<std::int32_t>(text.size()))
        .i32(136)
        .i32(136)
        .i32(1)
        .f64(0.00001)
        .i32(100000)
        .i32(200000)
        .bytes(LogFontToBytes(style.lf))
        .i32(style.size)
        .i32(static_cast<std::int32_t>(style.color))
        .i32(style.stepped)
        .i32(style.step)
        .i32(3)
        .i32(style.alignment)
        .i32(fieldFlag)
        .zeros(24)
        .i32(static_cast<std::int32_t>(text.size()))
        .bytes(text);
}

std::unique_ptr<CTranspText> NewBox(const char* text, const TEXTSTYLE& style = Styled())
{
    // Position and page must match the constants in Record(), or the byte comparisons fail. The
    // final false keeps lfHeight as the style gives it.
    return std::make_unique<CTranspText>(nullptr, 100000, 200000, &style, text, 3, false);
}

TEST(TextStyleRecord, TheDefaultStyleIn84Bytes)
{
    // The 84 bytes are a 60-byte font, with the face name padded to 32, followed by six 4-byte
    // numbers. The height is still the raw 100 here, because no box has converted the size yet.
    const QByteArray expected = Bytes()
                                    .i32(100)
                                    .zeros(12)
                                    .i32(400)
                                    .zeros(8)
                                    .bytes(QByteArray("Arial").leftJustified(32, '\0'))
                                    .i32(12)
                                    .i32(0)
                                    .i32(0)
                                    .i32(20000)
                                    .i32(0)
                                    .i32(0);
    EXPECT_EQ(TextStyleToBytes(DefaultTextStyle()), expected);
    EXPECT_EQ(expected.size(), kTextStyleSize);
    const TEXTSTYLE style = Styled(TEXT_ROTATED_DOWN);
    EXPECT_EQ(TextStyleFromBytes(TextStyleToBytes(style)), style);
    // A short input leaves the rest zero.
    const TEXTSTYLE cut = TextStyleFromBytes(TextStyleToBytes(style).left(64));
    // The cut at 64 bytes keeps the 60-byte font and the 4-byte size, so 12 survives. Colour and
    // orientation were both nonzero in the source style, so their zeros come from the missing
    // bytes.
    EXPECT_EQ(cut.size, 12);
    EXPECT_EQ(cut.color, 0u);
    EXPECT_EQ(cut.orientation, 0);
}

TEST(TextObjectRecord, BytesOfABoxWithTwoLines)
{
    auto box = NewBox("ab\r\ncd");
    const QByteArray stored = StoreObject(*box);
    EXPECT_EQ(stored, Record("ab\r\ncd"));
    // 144 + 6 characters, with the line break counted as two; the number does not count its own 4
    // bytes.
    EXPECT_EQ(stored.left(4), Bytes().i32(150).get());

    CTranspText loaded(nullptr, 0);
    EXPECT_EQ(LoadObject(loaded, stored), 0);
    EXPECT_EQ(loaded.GetText(), "ab\r\ncd");
    EXPECT_EQ(loaded.GetPosition(), CPoint(100000, 200000));
    EXPECT_EQ(loaded.GetPage(), 3);
    EXPECT_EQ(loaded.TextStyle(), Styled());
    // Storing the loaded box again must give the same bytes, which also covers fields that have no
    // getter check above.
    EXPECT_EQ(StoreObject(loaded), stored);
}

TEST(TextObjectRecord, AnEmptyBoxStoresNoTextAndReadsBackAsThePlaceholder)
{
    auto box = NewBox(nullptr);
    const QByteArray stored = StoreObject(*box);
    EXPECT_EQ(stored, Record(""));
    // 4 + 4 + 136 + 4 bytes, with nothing after the zero text length.
    EXPECT_EQ(stored.size(), 148);
    CTranspText loaded(nullptr, 0);
    LoadObject(loaded, stored);
    EXPECT_TRUE(loaded.IsEmpty());
    EXPECT_EQ(loaded.GetLineCount(), 1);
    // The placeholder exists in memory as a line but is not stored, so a box can be empty and
    // still have one line.
    EXPECT_EQ(loaded.GetLine(0), "\xB6");
}

TEST(TextObjectRecord, TheOrientationComesFromTheFontsTurn)
{
    struct Case {
        std::int32_t lfOrientation;
        std::int32_t storedOrientation;
        std::int32_t orientation;
    };
    // The stored orientation field is not in the record at all; only lfOrientation counts.
    const Case cases[] = {{-900, 0, TEXT_ROTATED_DOWN}, {900, 2, TEXT_ROTATED_UP}, {450, 1, TEXT_HORIZONTAL}};
    // The stored orientation in each row disagrees with the font's turn on purpose. Turns are in
    // tenths of a degree: -900 and 900 are quarter turns, while 450 is neither and falls back to
    // horizontal.
    for (const Case& c : cases) {
        TEXTSTYLE style = Styled();
        style.lf.lfOrientation = c.lfOrientation;
        style.orientation = c.storedOrientation;
        style.alignment = TEXT_ALIGN_RIGHT;
        style.step = 30000;
        CTranspText loaded(nullptr, 0);
        LoadObject(loaded, Record("x", 0, style));
        EXPECT_EQ(loaded.TextStyle().orientation, c.orientation) << c.lfOrientation;
        EXPECT_EQ(loaded.TextStyle().alignment, TEXT_ALIGN_RIGHT);
        EXPECT_EQ(loaded.TextStyle().step, 30000);
        // Styled() was called for horizontal text, so the escapement in the record is 0. Loading
        // sets the orientation from lfOrientation but does not bring lfEscapement into line with
        // it.
        EXPECT_EQ(loaded.TextStyle().lf.lfEscapement, 0) << "taken as stored";
    }
}

TEST(TextObjectRecord, FieldObjectRulesAtSave)
{
    struct Case {
        const char* what;
        bool loadedAsField;
        const char* typed;
        bool saveFields;
        bool selected;
        std::int32_t flag;
        QByteArray text;
    };
    // The flag and text columns are what the record must hold after the save. In the fourth row
    // the box has "typed" in it, yet the record carries flag 1 and no text; in the fifth, being
    // selected overrides the request and the text is written.
    const Case cases[] = {
        {"a filled field becomes an ordinary box", true, "typed", false, false, 0, "typed"},
        {"an empty field stays a field", true, nullptr, false, false, 1, ""},
        {"an ordinary box stays one", false, "typed", false, false, 0, "typed"},
        {"save-fields makes a field of a box not selected", false, "typed", true, false, 1, ""},
        {"save-fields leaves a selected box ordinary", true, "typed", true, true, 0, "typed"},
    };
    for (const Case& c : cases) {
        CTranspText box(nullptr, 0);
        // Loading a record with the flag set is how a box starts as a field here; an empty text
        // keeps the starting point the same for both kinds.
        LoadObject(box, Record("", c.loadedAsField ? 1 : 0));
        ASSERT_EQ(box.IsFieldObject(), c.loadedAsField) << c.what;
        if (c.typed)
            box.SetText(c.typed, false);
        box.SetSelected(c.selected);
        box.SetFieldSaveRequest(c.saveFields);
        const QByteArray stored = StoreObject(box);
        EXPECT_EQ(stored, Record(c.text, c.flag)) << c.what;
        // Saving changes the object as well as writing it: the box takes on the field state that
        // went into the record.
        EXPECT_EQ(box.IsFieldObject(), c.flag != 0) << c.what;
        // The text stays in memory, and the request lasts one write.
        EXPECT_EQ(box.GetText(), c.typed ? QByteArray(c.typed) : QByteArray()) << c.what;
        CTranspText loaded(nullptr, 0);
        LoadObject(loaded, stored);
        EXPECT_EQ(loaded.IsFieldObject(), c.flag != 0) << c.what;
        EXPECT_EQ(loaded.GetText(), c.text) << c.what;
    }
    // The first store turns the box into a field and writes no text, but "kept" stays in memory.
    // The second has no request, so the filled field becomes an ordinary box and its text is
    // written.
    CTranspText once(nullptr, 0);
    LoadObject(once, Record(""));
    once.SetText("kept", false);
    once.SetFieldSaveRequest(true);
    StoreObject(once);
    EXPECT_EQ(StoreObject(once), Record("kept", 0)) << "a field again, filled in, without the request";
}

TEST(TextObjectRecord, RecordsOfOtherLengthsAndUnitSizes)
{
    // A longer record from a newer writer has its surplus skipped.
    QByteArray longer = Record("xy");
    // Offset 4 holds the record length, now 136 + 10. The reader has to use it to find the text
    // length, which moves from offset 144 to 154.
    longer.replace(4, 4, Bytes().i32(146).get());
    longer.insert(8 + 136, QByteArray(10, '\x55'));
    CTranspText loaded(nullptr, 0);
    EXPECT_EQ(LoadObject(loaded, longer), 0);
    EXPECT_EQ(loaded.GetText(), "xy");

    // A shorter one leaves the missing fields zero.
    const QByteArray full = Record("xy");
    // The first 100 bytes of the record end just after the step, so the step keeps its 20000 while
    // page and alignment read as 0. The leading total is 0 here and the load still succeeds, so it
    // is not relied on.
    const QByteArray shorter = Bytes().i32(0).i32(100).bytes(full.mid(8, 100)).i32(2).bytes("xy");
    CTranspText cut(nullptr, 0);
    EXPECT_EQ(LoadObject(cut, shorter), 0);
    EXPECT_EQ(cut.GetPage(), 0);
    EXPECT_EQ(cut.TextStyle().alignment, 0);
    EXPECT_EQ(cut.TextStyle().step, 20000);
    EXPECT_EQ(cut.GetText(), "xy");

    // The record's unit size becomes the program's; the text stops at a NUL.
    QByteArray other = Record(QByteArray("ab\0cd", 5));
    other.replace(16, 8, Bytes().f64(0.00002).get());
    CTranspText scaled(nullptr, 0);
    LoadObject(scaled, other);
    // The unit size is read through the class, not the object: loading one record changes a value
    // that objects share.
    EXPECT_EQ(CTranspBaseClass::GetTextunitSize(), 0.00002);
    // The stored length is 5, but the text ends at the NUL after two characters.
    EXPECT_EQ(scaled.GetText(), "ab");
}

TEST(TextObjectRecord, DamagedRecordsAreFormatErrorsThatChangeNothing)
{
    const QByteArray good = Record("text");
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Each row damages one thing and leaves the rest of the record intact. Cutting at 144 removes
    // the text length and the text, and offsets 16 and 24 are the unit size and the x position.
    const Case cases[] = {
        {"record length below its head", Bytes().i32(0).i32(8).bytes(good.mid(8))},
        {"record length past the end", Bytes().i32(0).i32(100000).bytes(good.mid(8))},
        {"negative text length", good.left(144) + Bytes().i32(-1).get()},
        {"text length past the end", good.left(144) + Bytes().i32(1 << 30).bytes("text").get()},
        {"text cut short", good.left(good.size() - 1)},
        {"no text length", good.left(144)},
        {"zero unit size", QByteArray(good).replace(16, 8, Bytes().f64(0.0).get())},
        {"position out of range", QByteArray(good).replace(24, 4, Bytes().i32(1 << 30).get())},
    };
    for (const Case& c : cases) {
        // The box starts with known contents, so a load that assigned fields before finding the
        // damage would be caught. Reading must check everything, the text included, before it
        // changes the object.
        auto box = NewBox("before");
        EXPECT_THROW(LoadObject(*box, c.bytes), CArchiveException) << c.what;
        EXPECT_EQ(box->GetText(), "before") << c.what;
        EXPECT_EQ(box->GetPosition(), CPoint(100000, 200000)) << c.what;
        EXPECT_EQ(box->TextStyle(), Styled()) << c.what;
    }
}

QByteArray Block(const QByteArray& style, const QByteArray& tail, std::int32_t kind = 6)
{
    // Unlike the record's leading number, this total includes itself: 24 bytes of header, then
    // style and tail.
    const auto total = static_cast<std::int32_t>(24 + style.size() + tail.size());
    return Bytes().i32(total).i32(kind).i32(1).i32(0).f64(0.00001).bytes(style).bytes(tail);
}

TEST(TextObjectBlock, KindSixBlocks)
{
    // An empty box: header, style, a single NUL and 4 zero bytes.
    auto empty = NewBox(nullptr);
    const CMemBlock block = empty->GetObData();
    // 24 of header + 84 of style + 5 of tail.
    EXPECT_EQ(block.Size(), 113u);
    EXPECT_EQ(BlockBytes(block), Block(TextStyleToBytes(Styled()), QByteArray(5, '\0')));

    // A field object's text is in its block all the same.
    CTranspText field(nullptr, 0);
    LoadObject(field, Record("", 1));
    field.SetText("ab\r\ncd", false);
    // The length 11 is given explicitly because the literal contains NULs: 6 characters, the
    // closing NUL and 4 zero bytes.
    EXPECT_EQ(BlockBytes(field.GetObData()), Block(TextStyleToBytes(Styled()), QByteArray("ab\r\ncd\0\0\0\0\0", 11)));

    // Pasted at a point, with the style as stored and without the position or page.
    CTranspText pasted(nullptr, field.GetObData(), 5000, 6000, 2);
    EXPECT_FALSE(pasted.IsObDataRefused());
    EXPECT_EQ(pasted.GetPosition(), CPoint(5000, 6000));
    EXPECT_EQ(pasted.GetPage(), 2);
    EXPECT_EQ(pasted.GetText(), "ab\r\ncd");
    EXPECT_EQ(pasted.TextStyle(), Styled());
    // The block carries no field flag, so a pasted copy of a field is an ordinary box.
    EXPECT_FALSE(pasted.IsFieldObject());
}

TEST(TextObjectBlock, DamagedBlocksAreRefusedAndTextNeverReadPastTheEnd)
{
    const QByteArray style = TextStyleToBytes(Styled(TEXT_ROTATED_UP));
    struct Case {
        const char* what;
        QByteArray bytes;
        bool taken;
        QByteArray text;
    };
    // The real size is 24 + 84 + 6 = 114, so a claimed 500 must be refused.
    QByteArray wrongTotal = Block(style, QByteArray("x\0\0\0\0\0", 6));
    wrongTotal.replace(0, 4, Bytes().i32(500).get());
    // The block cut inside the style still has a correct total, 24 + 40, so it is refused for the
    // short style and not for a wrong size.
    const Case cases[] = {
        {"sound", Block(style, QByteArray("x\0\0\0\0\0", 6)), true, "x"},
        {"text without its NUL", Block(style, "abc"), true, "abc"},
        {"no text at all", Block(style, ""), true, ""},
        {"another kind", Block(style, QByteArray("x\0\0\0\0\0", 6), 7), false, ""},
        {"total not the block's size", wrongTotal, false, ""},
        {"cut inside the style", Block(style.left(40), ""), false, ""},
    };
    for (const Case& c : cases) {
        // A bad block does not make the constructor throw. The caller learns of it from
        // IsObDataRefused(), and the object is still usable, with empty text and at least one
        // line.
        CTranspText pasted(nullptr, CMemBlock(c.bytes), 0, 0, 0);
        EXPECT_EQ(!pasted.IsObDataRefused(), c.taken) << c.what;
        EXPECT_EQ(pasted.GetText(), c.text) << c.what;
        EXPECT_GE(pasted.GetLineCount(), 1) << c.what;
        if (c.taken) {
            EXPECT_EQ(pasted.TextStyle().orientation, TEXT_ROTATED_UP) << c.what;
        }
    }
    CTranspText none(nullptr, CMemBlock(), 0, 0, 0);
    EXPECT_TRUE(none.IsObDataRefused());
}

class TextPdfField : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected field rectangle depends on the fake metrics' fixed character width and line
        // height.
        FakeTextMetrics::Install();
        component = std::make_shared<RecordingPdfComponent>();
        // Property 36 supplies the resolution that turns inches into canvas pixels, so the
        // coordinates in the expected calls follow from this 600.
        component->Answer(36, DispatchKind::PropertyGet, COleVariant::I4(600));
        driver.AttachDispatch(component);
    }

    std::unique_ptr<CTranspText> Box(const char* text)
    {
        TEXTSTYLE style = Styled();
        // Italic and strike-out are on while underline stays off, so the three on/off properties
        // do not all get the same value.
        style.lf.lfItalic = 1;
        style.lf.lfStrikeOut = 1;
        style.lf.lfCharSet = 2;
        auto box = std::make_unique<CTranspText>(&host, 100000, 200000, &style, text, 0, false);
        box->SetObjectName("Field1");
        return box;
    }

    FakeHost host;
    std::shared_ptr<RecordingPdfComponent> component;
    CPDFDocumentDriver driver;
};

DispatchCall Put(DISPID id, const COleVariant& value) { return {id, DispatchKind::PropertyPut, {value}}; }

TEST_F(TextPdfField, CreateOnPDFPageDrivesTheComponentInOrder)
{
    // The text rectangle (100, 180, 120, 220) at 100 dots per inch is 1 to 2.2 inches by
    // 1.8 to 2.2 inches: 600, 1080, 720 and 1320 canvas pixels at 600 dots per inch.
    Box("ab\r\ncd")->CreateOnPDFPage(&driver, true);
    // The order matters, as the lists are compared call by call. Two characters by two lines make
    // the text 20 by 40 pixels, which at 6 canvas pixels to the view pixel is 120 by 240. Property
    // 208 is true here for two lines and false for one in the next test.
    const QList<DispatchCall> expected = {
        {36, DispatchKind::PropertyGet, {}},
        {222, DispatchKind::Method,
         {COleVariant::Bstr(QStringLiteral("Field1")), COleVariant::I4(600), COleVariant::I4(1080),
          COleVariant::I4(720), COleVariant::I4(1320)}},
        Put(183, COleVariant::I4(2)),
        Put(188, COleVariant::I4(12)),
        Put(182, COleVariant::Bstr(QStringLiteral("Arial"))),
        Put(185, COleVariant::Bool(true)),
        Put(186, COleVariant::Bool(false)),
        Put(187, COleVariant::Bool(true)),
        Put(189, COleVariant::I4(static_cast<std::int32_t>(RGB(10, 20, 30)))),
        Put(208, COleVariant::Bool(true)),
        Put(178, COleVariant::I4(0xFFFFFF)),
        Put(207, COleVariant::Bstr(QStringLiteral("ab\r\ncd"))),
    };
    EXPECT_EQ(component->Calls(), expected);
}

TEST_F(TextPdfField, OneLineWithoutItsTextAndAFailingCall)
{
    Box("one line")->CreateOnPDFPage(&driver, false);
    ASSERT_EQ(component->Calls().size(), 12);
    EXPECT_EQ(component->Calls()[9], Put(208, COleVariant::Bool(false)));
    // Without the text the last property is still put, with an empty string, so the number of
    // calls stays the same.
    EXPECT_EQ(component->Calls()[11], Put(207, COleVariant::Bstr(QString())));

    // A failing call ends the field there; nothing escapes.
    component->ClearCalls();
    // Property 188 is the fourth call, after 36, 222 and 183. The failing call is recorded too,
    // which gives 4 calls and makes 188 the last.
    component->QueueFailure(188, DispatchKind::PropertyPut);
    Box("x")->CreateOnPDFPage(&driver, true);
    ASSERT_EQ(component->Calls().size(), 4);
    EXPECT_EQ(component->Calls().back().dispid, 188);
}

}
