// The text field: a text box in a sized frame, with its record, block, clipped drawing,
// scrolling and the frame's handles.
#include "support/FakeHost.h"
#include "support/FakeTextMetrics.h"
#include "ObjectTestSupport.h"
#include "support/RecordingPdfComponent.h"

#include "platform/DeviceContext.h"
#include "platform/KeyInput.h"
#include "pdfwriter/PDFDocumentDriver.h"
#include "objects/TranspTextField.h"

#include <gtest/gtest.h>

namespace {

// Characters are 10 pixels wide and lines 20 high, so a new field at (100000, 200000) on the
// fake view's 100 dots per inch is 60 by 20 pixels at (100, 200).
class TextField : public ::testing::Test {
protected:
    // The fake metrics must be in place before a field is built or drawn, since the expected
    // pixels rest on them.
    void SetUp() override { FakeTextMetrics::Install(); }

    // The field gets a pointer to the fixture's host, so it must not outlive the fixture. Its
    // frame does not grow with the text: three characters or ten, it starts 60 pixels wide.
    std::unique_ptr<CTranspTextField> Field(const char* text)
    {
        TEXTSTYLE style = DefaultTextStyle();
        auto field = std::make_unique<CTranspTextField>(&host, 100000, 200000, &style, text, 2, true);
        field->SetColor(RGB(0, 128, 0));
        // Drops what building and colouring the field may have recorded, so a test starts from an
        // empty host record.
        host.ClearRecords();
        return field;
    }

    // Keeps just the numbers of each record, so that several calls can be compared in one go,
    // order included.
    static std::vector<std::vector<int>> Args(const std::vector<DcRecord>& records)
    {
        std::vector<std::vector<int>> args;
        for (const DcRecord& r : records)
            args.push_back(r.args);
        return args;
    }

    FakeHost host;
};

// Box, align and paste rectangles are in the field's own units, 1000 to a pixel at 100 dots per
// inch; the others are in pixels. The bounds lie 7 pixels outside the frame. The repaint rectangle
// takes in header and bounds and adds 4 on each side: left 68 - 4 = 64, top 193 - 4 = 189.
TEST_F(TextField, FrameHeaderAndBounds)
{
    auto field = Field("abc");
    EXPECT_EQ(field->GetBox(), CRect(100000, 200000, 160000, 220000));
    CRect r;
    field->GetTextRect(&r);
    EXPECT_EQ(r, CRect(100, 200, 160, 220));
    field->GetHeaderRect(&r);
    EXPECT_EQ(r, CRect(68, 199, 92, 221)) << "24 wide, 8 left of the frame, a pixel taller each way";
    field->GetBoundsRect(&r);
    EXPECT_EQ(r, CRect(93, 193, 167, 227));
    field->GetRepaintRect(&r);
    EXPECT_EQ(r, CRect(64, 189, 171, 231));
    field->GetAlignRect(&r);
    EXPECT_EQ(r, CRect(100000, 200000, 160000, 220000));
    field->GetPasteRefPoints(&r);
    EXPECT_EQ(r, CRect(100000, 200000, 100000, 200000));
    CPoint inHeader(70, 210);
    // This point is on the left edge of the repaint rectangle but 4 pixels left of the header, so
    // being repainted does not make a spot clickable.
    CPoint outside(64, 210);
    EXPECT_TRUE(field->PtInBox(&inHeader));
    EXPECT_FALSE(field->PtInBox(&outside));
}

TEST_F(TextField, RecordOf144BytesAndKindTenBlock)
{
    auto field = Field("ab\r\ncd");
    TEXTSTYLE rotated = field->TextStyle();
    rotated.orientation = TEXT_ROTATED_DOWN;
    field->SetTextStyle(&rotated, false);
    // The page's list holds a field by its text part.
    const QByteArray stored = StoreObject(static_cast<CTranspText&>(*field));
    // The first number, 158, counts what follows it: 4 for the second number, 144 for the record,
    // 4 for the text length and 6 for the text. The record starts at byte 8 with its own size.
    const QByteArray expected = Bytes()
                                    .i32(158)
                                    .i32(144)
                                    .i32(144)
                                    .i32(1)
                                    .f64(0.00001)
                                    .i32(100000)
                                    .i32(200000)
                                    .i32(160000)
                                    .i32(220000)
                                    .bytes(LogFontToBytes(field->TextStyle().lf))
                                    .i32(12)
                                    .i32(0)
                                    .i32(0)
                                    .i32(20000)
                                    .i32(2)
                                    .i32(0)
                                    .i32(0)
                                    .zeros(24)
                                    .i32(6)
                                    .bytes("ab\r\ncd");
    EXPECT_EQ(stored, expected);

    CTranspTextField loaded;
    EXPECT_EQ(LoadObject(static_cast<CTranspText&>(loaded), stored), 0);
    EXPECT_EQ(loaded.GetBox(), field->GetBox());
    EXPECT_EQ(loaded.GetText(), "ab\r\ncd");
    EXPECT_EQ(loaded.TextStyle().orientation, TEXT_HORIZONTAL) << "a field is always horizontal once read";
    // Only the style's orientation is reset on reading; the font keeps the angle that was stored
    // with it.
    EXPECT_EQ(loaded.TextStyle().lf.lfOrientation, -900);
    EXPECT_EQ(loaded.CTranspText::GetPage(), 2);

    // The block starts with its whole length: 108 bytes up to the frame, 16 for the frame and 11
    // for the text with its closing zeros make 135.
    const CMemBlock block = field->GetObData();
    EXPECT_EQ(BlockBytes(block), Bytes()
                                     .i32(135)
                                     .i32(10)
                                     .i32(1)
                                     .i32(0)
                                     .f64(0.00001)
                                     .bytes(TextStyleToBytes(field->TextStyle()))
                                     .i32(100000)
                                     .i32(200000)
                                     .i32(160000)
                                     .i32(220000)
                                     .bytes(QByteArray("ab\r\ncd\0\0\0\0\0", 11))
                                     .get());
    // The position given here replaces the stored corner, and the stored size is added to it: 5000
    // + 60000 = 65000 and 7000 + 20000 = 27000.
    CTranspTextField pasted(&host, block, 5000, 7000, 0);
    EXPECT_FALSE(pasted.IsObDataRefused());
    EXPECT_EQ(pasted.GetBox(), CRect(5000, 7000, 65000, 27000)) << "moved, same size";
    EXPECT_EQ(pasted.GetText(), "ab\r\ncd");

    // A text box's block, or a damaged frame, is refused.
    CTranspText box(&host, 0, 0, &rotated, "x", 0, true);
    EXPECT_TRUE(CTranspTextField(&host, box.GetObData(), 0, 0, 0).IsObDataRefused());
    QByteArray damaged = BlockBytes(block);
    // Byte 108 is the frame's left edge. Four bytes replace four, so the block's length still
    // agrees with its first number and only the frame is wrong.
    damaged.replace(108, 4, Bytes().i32(1 << 30).get());
    EXPECT_TRUE(CTranspTextField(&host, CMemBlock(damaged), 0, 0, 0).IsObDataRefused());
    // A frame as wide as the coordinate range fits only where its right edge stays in it.
    QByteArray wide = BlockBytes(block);
    wide.replace(108, 4, Bytes().i32(-CTranspBaseClass::MAX_COORDINATE).get());
    // Byte 116 is the right edge, two numbers after the left one.
    wide.replace(116, 4, Bytes().i32(CTranspBaseClass::MAX_COORDINATE).get());
    EXPECT_FALSE(CTranspTextField(&host, CMemBlock(wide), -CTranspBaseClass::MAX_COORDINATE, 0, 0).IsObDataRefused());
    // The same frame placed at 1000 would end 1000 past the limit plus its full left half, so the
    // check has to cover the moved frame and not just the stored one.
    EXPECT_TRUE(CTranspTextField(&host, CMemBlock(wide), 1000, 0, 0).IsObDataRefused());
    QByteArray badRecord = expected;
    // Skips the two leading numbers, 8 bytes, and 16 bytes of the record to reach the left edge.
    badRecord.replace(8 + 16, 4, Bytes().i32(-(1 << 30)).get());
    CTranspTextField unchanged;
    // A bad record throws, unlike a bad block, which is reported by IsObDataRefused; the object
    // being loaded must keep its empty box.
    EXPECT_THROW(LoadObject(static_cast<CTranspText&>(unchanged), badRecord), CArchiveException);
    EXPECT_EQ(unchanged.GetBox(), CRect());
}

TEST_F(TextField, TextIsClippedToTheFrameOnTheScreen)
{
    auto field = Field("abcdefghij");
    CRecordingDC dc;
    // The second argument is false for the screen and true for printing.
    field->Draw(&dc, false, nullptr);
    const std::vector<DcRecord> text = dc.Records("TextOut");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].args, (std::vector<int>{100, 200})) << "one line below the frame's top, from its left";
    ASSERT_TRUE(text[0].clip.has_value());
    // QRect takes a width and height, CRect a right and bottom edge. The ten characters are 100
    // pixels wide, so the clip cuts them at 60.
    EXPECT_EQ(text[0].clip->boundingRect(), QRect(100, 200, 60, 20));
    // Not focused: a dotted outline in the line colour, 5 pixels around the frame.
    const std::vector<DcRecord> outline = dc.Records("Rectangle");
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(outline[0].Rect(), CRect(95, 195, 165, 225));
    EXPECT_EQ(outline[0].pen, CPen(PS_DOT, 1, RGB(0, 128, 0)));

    // Focused: the header and the frame dotted, then the handles with their middles.
    field->SetFocused(true);
    // The recorder adds up from one Draw to the next, so it is emptied before each drawing that is
    // counted.
    dc.ClearRecords();
    field->Draw(&dc, false, nullptr);
    EXPECT_EQ(Args(dc.Records("Rectangle")), (std::vector<std::vector<int>>{{68, 199, 92, 221}, {99, 199, 161, 221}}));
    // Four corners and four middles, one PatBlt for each handle.
    EXPECT_EQ(dc.Records("PatBlt").size(), 8u);
    EXPECT_EQ(dc.Records("PatBlt").front().rop, DSTINVERT);

    field->SetSelected(true);
    dc.ClearRecords();
    field->Draw(&dc, false, nullptr);
    EXPECT_EQ(dc.Records("PatBlt").size(), 8u);
    // Selecting changes how the handles are painted, not how many there are.
    EXPECT_EQ(dc.Records("PatBlt").front().rop, PATINVERT);
}

TEST_F(TextField, ScrollsToKeepTheCaretInTheFrame)
{
    // The host has to report the focus as well as the field, as this test also looks at the caret
    // shown on the host.
    host.focus = true;
    auto field = Field("abcdefghij");
    field->SetFocused(true);
    field->SetCaretPos(CPoint(10, 0));
    CRecordingDC dc;
    field->Draw(&dc, false, nullptr);
    // The caret at x = 200 lies 41 pixels right of the frame's right edge (the caret is 1 wide).
    EXPECT_EQ(field->GetScrollOffset(), CPoint(-41000, 0));
    ASSERT_FALSE(dc.Records("TextOut").empty());
    // The text starts at 100 - 41 = 59, left of the frame.
    EXPECT_EQ(dc.Records("TextOut").back().args, (std::vector<int>{59, 200}));
    EXPECT_EQ(host.Caret().Rect(), CRect(159, 200, 160, 220));

    // A click hits the character drawn under it, scrolled as it is.
    EXPECT_EQ(field->GetCaretPosFromPoint(CPoint(155, 210)), CPoint(10, 0));
    // Measured from the scrolled start, 106 - 59 = 47 pixels is nearest to the edge after five
    // characters; the click before it, 155 - 59 = 96, is nearest to ten.
    EXPECT_EQ(field->GetCaretPosFromPoint(CPoint(106, 210)), CPoint(5, 0));

    field->SetCaretPos(CPoint(0, 0));
    // The offset is checked after a Draw, as drawing is what brings it in line with the caret.
    field->Draw(&dc, false, nullptr);
    EXPECT_EQ(field->GetScrollOffset(), CPoint(0, 0));

    // Drawn without the focus the offset goes.
    field->SetCaretPos(CPoint(10, 0));
    // Drawing once with the focus scrolls the text again; otherwise the offset would already be
    // zero and the next check would prove nothing.
    field->Draw(&dc, false, nullptr);
    field->SetFocused(false);
    field->Draw(&dc, false, nullptr);
    EXPECT_EQ(field->GetScrollOffset(), CPoint(0, 0));
}

TEST_F(TextField, DraggingAnEdgePastTheOppositeOneTurnsTheFrameOver)
{
    auto field = Field("abc");
    // Stores the frame and text before the drag, for the Undo further down to go back to.
    field->AddUndo();
    // The right handle band of the bounds (93, 193, 167, 227).
    EXPECT_TRUE(field->OnLButtonDown(0, CPoint(163, 210)));
    EXPECT_EQ(field->GetHitCode(), HIT_RIGHT);
    // The mouse goes 100 pixels left, so the right edge goes from 160 to 60 and passes the left
    // edge at 100. The edges swap to keep left below right.
    field->OnMouseMove(MK_LBUTTON, CPoint(63, 210));
    EXPECT_EQ(field->GetBox(), CRect(60000, 200000, 100000, 220000));
    // The hit code has to turn over with the frame. If it stayed HIT_RIGHT, the next move would
    // pull the edge at 100 instead of the one under the mouse.
    EXPECT_EQ(field->GetHitCode(), HIT_LEFT);
    field->OnMouseMove(MK_LBUTTON, CPoint(53, 210));
    // Ten more pixels take the left edge from 60 to 50, while the edge at 100 stays.
    EXPECT_EQ(field->GetBox(), CRect(50000, 200000, 100000, 220000));
    field->OnLButtonUp(0, CPoint(53, 210));
    EXPECT_EQ(field->GetHitCode(), HIT_NONE);
    EXPECT_GT(host.modifiedCount, 0);

    // Undo restores the frame through the text part's one list.
    field->Undo();
    EXPECT_EQ(field->GetBox(), CRect(100000, 200000, 160000, 220000));
    EXPECT_EQ(field->GetText(), "abc");

    // Inside the frame the mouse edits the text.
    EXPECT_TRUE(field->OnLButtonDown(0, CPoint(121, 210)));
    field->OnLButtonUp(0, CPoint(121, 210));
    // The click is 21 pixels into the text, nearest to the edge after two characters.
    EXPECT_EQ(field->GetCaretPos(), CPoint(2, 0));
    EXPECT_EQ(field->GetBox(), CRect(100000, 200000, 160000, 220000));
}

TEST_F(TextField, PrintedTextIsClippedToTheFrame)
{
    auto field = Field("abcdefghij");
    DcDeviceInfo device;
    // At 300 dots per inch 1000 units are 3 pixels, so the frame's 60000 by 20000 becomes 180 by
    // 60.
    device.dpiX = device.dpiY = 300;
    CRecordingDC dc(device);
    dc.SetViewportOrg(10, 20);
    field->Draw(&dc, true, nullptr);
    const std::vector<DcRecord> text = dc.Records("TextOut");
    ASSERT_EQ(text.size(), 1u);
    // The frame (300, 600, 480, 660) at 300 dots per inch, moved by the viewport origin.
    EXPECT_EQ(text[0].args, (std::vector<int>{310, 660}));
    ASSERT_TRUE(text[0].clip.has_value());
    // The clip has to include the viewport origin: 300 + 10 and 600 + 20. Without it, text and
    // clip would be shifted against each other.
    EXPECT_EQ(text[0].clip->boundingRect(), QRect(310, 620, 180, 60));
    EXPECT_EQ(field->GetPosition(), CPoint(100000, 200000)) << "the text's own position is put back";
    EXPECT_EQ(dc.GetCurrentFont(), CRecordingDC().GetCurrentFont()) << "the device is left as found";
}

TEST_F(TextField, ItsPdfFieldIsTheFrame)
{
    auto component = std::make_shared<RecordingPdfComponent>();
    // The expected coordinates fit 600 to the inch, the number answered here: the frame's right
    // edge, 160000 units or 1.6 inches, becomes 960.
    component->Answer(36, DispatchKind::PropertyGet, COleVariant::I4(600));
    CPDFDocumentDriver driver;
    driver.AttachDispatch(component);
    auto field = Field("value");
    field->SetObjectName("Name");
    CRecordingDC dc;
    field->DrawOnPDFPage(&dc, &driver, nullptr);
    EXPECT_TRUE(dc.Records().empty()) << "a form field, not drawn text";
    // Stops the test on a wrong count, before the indexes up to 11 below could run past the list.
    ASSERT_EQ(component->Calls().size(), 12);
    EXPECT_EQ(component->Calls()[1].args,
              (QList<COleVariant>{COleVariant::Bstr(QStringLiteral("Name")), COleVariant::I4(600),
                                  COleVariant::I4(1200), COleVariant::I4(960), COleVariant::I4(1320)}));
    EXPECT_EQ(component->Calls()[9].args, QList<COleVariant>{COleVariant::Bool(false)}) << "one line high";
    EXPECT_EQ(component->Calls()[11].args, QList<COleVariant>{COleVariant::Bstr(QStringLiteral("value"))});
}

}
