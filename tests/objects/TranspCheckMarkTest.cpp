/*
 * Checks the tick object's drawing, the size of new marks, and its answers to mouse and keyboard.
 * Drawing goes into a recording device context, from which the tests read back shapes, pens and
 * brushes, while a fake host counts modifications and repaints. Print drawing takes its resolution
 * from an argument and screen drawing takes the scale from the host. The width given to new marks
 * lives outside the single object: drawing a focused, unselected mark on the screen sets it, so
 * the order of draws matters there.
 */
#include "support/FakeHost.h"

#include "platform/DeviceContext.h"
#include "objects/TranspCheckMark.h"

#include <gtest/gtest.h>

namespace {
// Lists the points as x, y, x, y, the order in which a recorded polygon keeps its arguments.
std::vector<int> flat(std::initializer_list<CPoint> points)
{
    std::vector<int> v;
    for (const CPoint& p : points)
        v.insert(v.end(), {p.x, p.y});
    return v;
}

// At 100 dots per inch and the default unit size, 1000 text units are one device pixel.
const CPoint kRes(100, 100);

TEST(CheckMark, TickPolygonsInTheBoxShrunkByThreePixels)
{
    // Device box (0, 0, 40, 30), tick box (3, 3, 37, 27): s = 24, x0 = 8, y0 = 27,
    // t = 8, u = 16, k = 4.
    CTranspCheckMark mark(nullptr, CRect(0, 0, 40000, 30000), RGB(0, 0, 255), 2000, 0);
    CRecordingDC dc;
    mark.Draw(&dc, true, &kRes);
    const std::vector<DcRecord> polygons = dc.Records("Polygon");
    ASSERT_EQ(polygons.size(), 2u);
    // Both strokes start at (x0 + t, y0) = (16, 27). The short one ends at (x0 + t - k, y0 - t) =
    // (12, 19) and the long one at (x0 + t + u, y0 - u) = (32, 11). Each polygon is closed by the
    // same two ends one pixel higher.
    EXPECT_EQ(polygons[0].args, flat({{16, 27}, {16, 26}, {12, 18}, {12, 19}}));
    EXPECT_EQ(polygons[1].args, flat({{16, 27}, {16, 26}, {32, 10}, {32, 11}}));
    for (const DcRecord& p : polygons) {
        // The line width of 2000 units becomes a 2 pixel pen, and the brush has the pen's colour
        // so that the inside is filled alike.
        EXPECT_EQ(p.pen, CPen(PS_SOLID, 2, RGB(0, 0, 255)));
        EXPECT_EQ(p.brush, CBrush(RGB(0, 0, 255)));
    }
    // Printing draws the tick alone: no dotted box, and the device context is left as found.
    EXPECT_TRUE(dc.Records("Rectangle").empty());
    EXPECT_EQ(dc.GetCurrentPen(), CRecordingDC().GetCurrentPen());
    EXPECT_EQ(dc.GetCurrentBrush(), CRecordingDC().GetCurrentBrush());
}

TEST(CheckMark, TickFitsATallBoxAtItsBottom)
{
    CRecordingDC dc;
    // r = (0, 0, 9, 30): s = 9, x0 = 0, y0 = 30 - 10 = 20, t = 3, u = 6, k = 1.
    CTranspCheckMark::DrawCheckMark(&dc, CRect(0, 0, 9, 30), 1, 0);
    const std::vector<DcRecord> polygons = dc.Records("Polygon");
    ASSERT_EQ(polygons.size(), 2u);
    // The tick is as large as the shorter side, 9, which leaves 21 of the 30 rows. Half of them,
    // rounded down to 10, stay below it, which puts its foot at 20.
    EXPECT_EQ(polygons[0].args, flat({{3, 20}, {3, 19}, {2, 16}, {2, 17}}));
    EXPECT_EQ(polygons[1].args, flat({{3, 20}, {3, 19}, {9, 13}, {9, 14}}));
}

TEST(CheckMark, NoTickWhenUncheckedOrTooSmall)
{
    struct Case {
        const char* what;
        CRect box;
        bool checked;
    };
    const Case cases[] = {
        {"unchecked", CRect(0, 0, 40000, 40000), false},
        {"3 pixels high", CRect(0, 0, 40000, 3000), true},
        {"3 pixels wide", CRect(0, 0, 3000, 40000), true},
    };
    for (const Case& c : cases) {
        CTranspCheckMark mark(nullptr, c.box, 0, 1000, 0);
        mark.SetCheck(c.checked);
        CRecordingDC dc;
        mark.Draw(&dc, true, &kRes);
        EXPECT_TRUE(dc.Records().empty()) << c.what;
    }
    // Four pixels is the smallest side that still gets a tick. No SetCheck is needed, as a new
    // mark starts out checked.
    CTranspCheckMark fourPixels(nullptr, CRect(0, 0, 4000, 4000), 0, 1000, 0);
    CRecordingDC dc;
    fourPixels.Draw(&dc, true, &kRes);
    EXPECT_EQ(dc.Records("Polygon").size(), 2u);
}

TEST(CheckMark, OnTheScreenTheBoxIsADottedOutline)
{
    FakeHost host;
    host.scale = 2;
    CTranspCheckMark mark(&host, CRect(10000, 10000, 30000, 30000), RGB(255, 0, 0), 1000, 0);
    // Without the tick, the outline is the only shape that can be recorded.
    mark.SetCheck(false);
    CRecordingDC dc;
    mark.Draw(&dc, false, nullptr);
    const std::vector<DcRecord> boxes = dc.Records("Rectangle");
    ASSERT_EQ(boxes.size(), 1u);
    // 10000 to 30000 units are page pixels 10 to 30, doubled by the scale.
    EXPECT_EQ(boxes[0].Rect(), CRect(20, 20, 60, 60));
    EXPECT_EQ(boxes[0].pen, CPen(PS_DOT, 1, RGB(0, 0, 0)));
    EXPECT_TRUE(boxes[0].brush.IsNull());
    // A fresh device context tells what the pen and brush were before, so this proves that Draw
    // put them back.
    EXPECT_EQ(dc.GetCurrentPen(), CRecordingDC().GetCurrentPen());
    EXPECT_EQ(dc.GetCurrentBrush(), CRecordingDC().GetCurrentBrush());
}

TEST(CheckMark, NewMarksAreAtLeastTwentyPagePixels)
{
    FakeHost host;
    // 0.1 inch at 100 dots per inch is 10 page pixels: the minimum applies.
    CTranspCheckMark small(&host, 5000, 6000, 0, 0, 0);
    EXPECT_EQ(small.GetRect(), CRect(5000, 6000, 25000, 26000));
    // At 300 dots per inch it is 30 pixels.
    host.resolution = CPoint(300, 300);
    CTranspCheckMark large(&host, 5000, 6000, 0, 0, 0);
    // 30 pixels exceed the minimum of 20, so the mark keeps its 0.1 inch, 10000 units a side.
    EXPECT_EQ(large.GetRect(), CRect(5000, 6000, 15000, 16000));
}

TEST(CheckMark, NewMarksTakeTheWidthOfTheLastFocusedOne)
{
    FakeHost host;
    // Width and height differ on purpose: the final 30000 by 30000 shows that the width is taken
    // and used for both sides.
    CTranspCheckMark resized(&host, CRect(0, 0, 30000, 20000), 0, 0, 0);
    CRecordingDC dc;
    // Selected marks and printing do not set it.
    resized.SetSelected(true);
    resized.SetFocused(true);
    resized.Draw(&dc, false, nullptr);
    EXPECT_EQ(CTranspCheckMark(&host, 0, 0, 0, 0, 0).GetRect(), CRect(0, 0, 20000, 20000));
    resized.SetSelected(false);
    resized.Draw(&dc, true, &kRes);
    EXPECT_EQ(CTranspCheckMark(&host, 0, 0, 0, 0, 0).GetRect(), CRect(0, 0, 20000, 20000));
    resized.Draw(&dc, false, nullptr);
    EXPECT_EQ(CTranspCheckMark(&host, 0, 0, 0, 0, 0).GetRect(), CRect(0, 0, 30000, 30000));
}

TEST(CheckMark, AClickTogglesADragDoesNot)
{
    FakeHost host;
    CTranspCheckMark mark(&host, CRect(10000, 10000, 50000, 50000), 0, 0, 0);
    mark.AddUndo();
    const CPoint inside(30, 30);
    // A hover before the press still lets the press and release count as a click.
    mark.OnMouseMove(0, inside);
    mark.OnLButtonDown(0, inside);
    mark.OnLButtonUp(0, inside);
    EXPECT_FALSE(mark.GetCheck());
    EXPECT_EQ(host.modifiedCount, 1);

    mark.OnLButtonDown(0, inside);
    // A move of 5 pixels between press and release makes this a drag: the box shifts by 5000 units
    // and the tick stays as it was.
    mark.OnMouseMove(MK_LBUTTON, CPoint(35, 30));
    mark.OnLButtonUp(0, CPoint(35, 30));
    EXPECT_FALSE(mark.GetCheck());
    EXPECT_EQ(mark.GetRect(), CRect(15000, 10000, 55000, 50000));

    // Undo restores the tick, not the place.
    mark.Undo();
    // Two undos are enough to get back past the drag and the click to the ticked state recorded at
    // the start.
    mark.Undo();
    EXPECT_TRUE(mark.GetCheck());
    EXPECT_EQ(mark.GetRect(), CRect(15000, 10000, 55000, 50000));
}

TEST(CheckMark, TheSpaceBarToggles)
{
    FakeHost host;
    CTranspCheckMark mark(&host, CRect(0, 0, 20000, 20000), 0, 0, 0);
    // Other characters must neither toggle the mark nor mark the document modified.
    mark.OnChar('a', 1, 0);
    EXPECT_TRUE(mark.GetCheck());
    EXPECT_EQ(host.modifiedCount, 0);
    mark.OnChar(' ', 1, 0);
    EXPECT_FALSE(mark.GetCheck());
    EXPECT_EQ(host.modifiedCount, 1);
    EXPECT_EQ(host.invalidated.size(), 1);
    // The record exchange sets the state without repainting.
    mark.SetCheck(true);
    EXPECT_EQ(host.invalidated.size(), 1);
}
}
