// What every object shares: the undo list, focus and selection, the saved position, the
// clipboard copy and the host's coordinate rules the objects rely on.
#include "support/FakeHost.h"
#include "ObjectTestSupport.h"

#include "platform/Clipboard.h"
#include "objects/TranspRectangle.h"

#include <gtest/gtest.h>

namespace {
// GetColor hands the colour back through a pointer, so this wraps it into a value the EXPECT lines
// can compare directly.
COLORREF colorOf(const CTranspGraphClass& o)
{
    COLORREF c = 0;
    o.GetColor(&c);
    return c;
}

// Gives each test a fresh host and a black rectangle with line width 1000. The host is declared
// before the rectangle that points to it, so it is built first and destroyed last.
struct UndoFixture : ::testing::Test {
    FakeHost host;
    CRect box{10000, 20000, 110000, 70000};
    CTranspRectangle rect{&host, &box, 0, 1000, 0};
};

TEST_F(UndoFixture, KeepsTheElevenNewestStates)
{
    // SetColor records a state on its own, so twelve calls record colours 0 to 11. The list keeps
    // eleven of them, 1 to 11; ten undos walk from 11 down to 1, and colour 0 is gone.
    for (COLORREF c = 0; c < 12; ++c)
        rect.SetColor(c);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(rect.IsUndo()) << i;
        rect.Undo();
    }
    EXPECT_EQ(colorOf(rect), 1u);
    EXPECT_FALSE(rect.IsUndo());
    // An undo at the oldest state must leave both the colour and the redo states alone.
    rect.Undo();
    EXPECT_EQ(colorOf(rect), 1u);
    EXPECT_TRUE(rect.IsRedo());
    rect.Redo();
    EXPECT_EQ(colorOf(rect), 2u);
}

TEST_F(UndoFixture, ANewStateAfterUndoDropsTheRedoStates)
{
    // The states are 1, 2, 3, 4 and two undos stand on 2. Recording 9 there cuts off 3 and 4, so
    // the list becomes 1, 2, 9 and the next undos give 2 and then 1.
    for (COLORREF c = 1; c <= 4; ++c)
        rect.SetColor(c);
    rect.Undo();
    rect.Undo();
    EXPECT_EQ(colorOf(rect), 2u);
    EXPECT_TRUE(rect.IsRedo());
    rect.SetColor(9);
    EXPECT_FALSE(rect.IsRedo());
    rect.Undo();
    EXPECT_EQ(colorOf(rect), 2u);
    rect.Undo();
    EXPECT_EQ(colorOf(rect), 1u);
}

TEST_F(UndoFixture, UndoAndRedoMarkTheDocumentModifiedAndRepaintBothAreas)
{
    // One state is recorded before the move and one after it. Undo steps from the newest recorded
    // state to the one before, so without the second call there would be nothing to step back
    // from.
    rect.AddUndo();
    rect.MoveBy(50000, 0);
    rect.AddUndo();
    // Drops what the move itself reported, so the counts below belong to Undo and Redo alone.
    host.ClearRecords();
    rect.Undo();
    EXPECT_EQ(rect.GetRect(), box);
    EXPECT_EQ(host.modifiedCount, 1);
    // Both areas are joined in one repaint. The handles add 3 pixels on each side, so it runs from
    // 10 - 3 = 7 to 160 + 3 = 163 across.
    ASSERT_EQ(host.invalidated.size(), 1);
    // The moved area (60..160 pixels) and the restored one (10..110), with the handles.
    EXPECT_EQ(host.invalidated[0], CRect(7, 17, 163, 73));
    rect.Redo();
    EXPECT_EQ(host.modifiedCount, 2);
    EXPECT_EQ(rect.GetRect().left, 60000);
}

TEST_F(UndoFixture, ASingleStateHasNothingToUndo)
{
    // The only state is the current one, so neither direction has a target and neither call may
    // touch the host.
    rect.AddUndo();
    EXPECT_FALSE(rect.IsUndo());
    EXPECT_FALSE(rect.IsRedo());
    rect.Undo();
    rect.Redo();
    EXPECT_EQ(host.modifiedCount, 0);
    EXPECT_TRUE(host.invalidated.isEmpty());
}

TEST_F(UndoFixture, FirstScreenDrawRecordsTheOldestState)
{
    // Construction records no state; the first draw stores colour 0. Without it, colour 5 would be
    // the only state and the undo would have nowhere to go.
    rect.DrawScreen(nullptr, false, nullptr);
    rect.SetColor(5);
    rect.Undo();
    EXPECT_EQ(colorOf(rect), 0u);
    // Later draws record nothing more.
    rect.DrawScreen(nullptr, false, nullptr);
    // The undo left the list at its oldest state, so an extra state recorded by the second draw
    // would show up here as something to undo.
    EXPECT_FALSE(rect.IsUndo());
}

TEST_F(UndoFixture, SetColorAndLineWidthMarkModifiedOnlyWhenTheyChange)
{
    rect.SetColor(0);
    EXPECT_EQ(host.modifiedCount, 0);
    rect.SetColor(RGB(255, 0, 0));
    EXPECT_EQ(host.modifiedCount, 1);
    rect.SetLineWidth(1000);
    EXPECT_EQ(host.modifiedCount, 1);
    rect.SetLineWidth(2000);
    EXPECT_EQ(host.modifiedCount, 2);
    // Every call records a state, changed or not.
    for (int i = 0; i < 3; ++i)
        rect.Undo();
    // Four calls gave four states, and the third undo reaches the first of them. It holds colour 0
    // only because the unchanged SetColor(0) was recorded too.
    EXPECT_EQ(colorOf(rect), 0u);
}

TEST_F(UndoFixture, FocusAndSelectionRepaintOnlyOnChange)
{
    rect.SetFocused(true);
    rect.SetFocused(true);
    rect.SetSelected(true);
    rect.SetSelected(true);
    EXPECT_EQ(host.invalidated.size(), 2);
}

TEST_F(UndoFixture, RestorePositionWithoutSaveDoesNothing)
{
    rect.RestorePosition();
    EXPECT_EQ(rect.GetRect(), box);
    EXPECT_TRUE(host.invalidated.isEmpty());
}

TEST_F(UndoFixture, AlignsByItsAlignRectangle)
{
    // Aligning moves the object and keeps its size of 100000 by 50000, so the opposite edge
    // follows. Negative coordinates are allowed: a right edge at 50000 puts the left one at
    // -50000.
    rect.AlignLeftTo(0);
    EXPECT_EQ(rect.GetRect(), CRect(0, 20000, 100000, 70000));
    rect.AlignBottomTo(100000);
    EXPECT_EQ(rect.GetRect(), CRect(0, 50000, 100000, 100000));
    rect.AlignRightTo(50000);
    rect.AlignTopTo(0);
    EXPECT_EQ(rect.GetRect(), CRect(-50000, 0, 50000, 50000));
}

TEST(TranspBase, ObjectsWithoutAViewStayQuiet)
{
    CRect box(0, 0, 1000, 1000);
    // With a null host there is nothing to repaint or to mark modified, yet moving, undo, hovering
    // and naming must still work.
    CTranspRectangle rect(nullptr, &box, 0, 1, 0);
    rect.SetFocused(true);
    rect.MoveBy(10, 10);
    rect.AddUndo();
    rect.SetColor(3);
    rect.Undo();
    EXPECT_EQ(colorOf(rect), 0u);
    CPoint p(5, 5);
    EXPECT_TRUE(rect.OnMouseMove(0, p));
    EXPECT_EQ(rect.GetObjectName(), CString("Untitled"));
    rect.SetObjectName("Rectangle3");
    EXPECT_EQ(rect.GetObjectName(), CString("Rectangle3"));
}

TEST(TranspBase, CopyToClipboardNeedsTheRegisteredFormat)
{
    FakeHost host;
    CRect box(0, 0, 1000, 1000);
    CTranspRectangle rect(&host, &box, 0, 1, 0);
    // Registering a name yields its format number, and 0 means that it failed.
    const unsigned format = RegisterClipboardFormat("Corvid Applications Transparent Objects");
    ASSERT_NE(format, 0u);

    rect.CopyToClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(format));

    // The format number is held by the class, not by an object, and until it is set a copy puts
    // nothing on the clipboard.
    CTranspBaseClass::SetClipboardFormat(format);
    EXPECT_EQ(CTranspBaseClass::GetClipboardFormat(), format);
    rect.CopyToClipboard();
    ASSERT_TRUE(IsClipboardFormatAvailable(format));
    ASSERT_TRUE(OpenClipboard());
    const CMemBlock copied = GetClipboardData(format);
    CloseClipboard();
    EXPECT_EQ(BlockBytes(copied).toHex(), BlockBytes(rect.GetObData()).toHex());
}

// The coordinate rules the objects are tested against.
TEST(FakeHost, ConvertsAsTheView)
{
    FakeHost host;
    host.resolution = CPoint(300, 150);
    host.scroll = CPoint(7, 11);
    // A unit is 0.00001 inch, so 10000 units are 0.1 inch: 30 pixels at 300 dots per inch across
    // and 15 at 150 down.
    EXPECT_EQ(host.UnitToPage(CPoint(10000, 10000)), CPoint(30, 15));
    EXPECT_EQ(host.UnitToPage(CPoint(1666, -1666)), CPoint(5, -2));   // 4.998 and -2.499 rounded
    EXPECT_EQ(host.PageToUnit(CPoint(1, 1)), CPoint(333, 667));
    host.scale = 2;
    // Scale 2 doubles the page point before the scroll is subtracted: 20 - 7 = 13 and 20 - 11 = 9.
    // The way back adds the scroll and halves, dropping the fraction: 7 / 2 gives 3.
    EXPECT_EQ(host.PageToClient(CPoint(10, 10)), CPoint(13, 9));
    EXPECT_EQ(host.ClientToPage(CPoint(0, 0)), CPoint(3, 5));
    // A negative scale divides instead, so -3 shows the page at a third. Going back multiplies: (1
    // + 7) * 3 = 24 and (-1 + 11) * 3 = 30.
    host.scale = -3;
    EXPECT_EQ(host.PageToView(CPoint(-7, 8)), CPoint(-2, 2));   // truncated toward zero
    EXPECT_EQ(host.ClientToPage(CPoint(1, -1)), CPoint(24, 30));
    EXPECT_DOUBLE_EQ(host.GetFontScaleFactor(), 150.0 / 96 / 3);

    // The table applies the same rules, a rectangle corner by corner.
    CRect r(0, 0, 10, 10);
    host.GetCallbacks()->PageToClientRc(&host, &r);
    EXPECT_EQ(r, CRect(-7, -11, -4, -8));
}

TEST(ViewHost, EachHostHasItsOwnCaret)
{
    FakeHost one;
    FakeHost two;
    one.Caret().Create(1, 12);
    one.Caret().Show();
    EXPECT_TRUE(one.Caret().IsVisible());
    EXPECT_FALSE(two.Caret().Exists());
}
}
