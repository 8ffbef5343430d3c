// The window's caret: hidden at creation, a cumulative hide count, any size, blinking by
// steps that the window's timer drives, and the areas the window must repaint.
#include "platform/Caret.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

// The handler holds this recorder's address, so the recorder must stay where it is once attached.
// Areas are kept in the order reported, and the tests compare that order too.
struct Recorder {
    QList<CRect> areas;
    void Attach(CCaret& caret)
    {
        caret.SetRepaintHandler([this](const CRect& r) { areas.append(r); });
    }
};

TEST(CaretTest, HidingCountsAndShowingCountsBack)
{
    CCaret caret;
    EXPECT_FALSE(caret.Show()) << "no caret yet";
    EXPECT_FALSE(caret.Hide());
    EXPECT_FALSE(caret.SetPos(CPoint(1, 1)));

    caret.Create(2, 18);
    EXPECT_TRUE(caret.Exists());
    EXPECT_EQ(caret.HideCount(), 1) << "a new caret is hidden";
    EXPECT_FALSE(caret.IsVisible());

    // Each step: the call, then the count and visibility after it.
    struct Step {
        bool show;
        int count;
        bool visible;
    };
    // Starts from the count of 1 left by Create. The count stops at 0, so a surplus Show is not
    // saved up against later hides: three hides after it still need three shows.
    const Step steps[] = {
        {true, 0, true}, {true, 0, true}, // showing a visible caret changes nothing
        {false, 1, false}, {false, 2, false}, {false, 3, false},
        {true, 2, false}, {true, 1, false}, {true, 0, true},
    };
    for (const Step& step : steps) {
        EXPECT_TRUE(step.show ? caret.Show() : caret.Hide());
        EXPECT_EQ(caret.HideCount(), step.count);
        EXPECT_EQ(caret.IsVisible(), step.visible);
    }

    // Brings the count to 2, so the 1 expected after Create can only come from a reset, not from
    // adding to or keeping the old count.
    caret.Hide();
    caret.Hide();
    caret.Create(1, 1);
    EXPECT_EQ(caret.HideCount(), 1) << "a new caret starts over, hidden once";
    caret.Destroy();
    EXPECT_FALSE(caret.Exists());
    EXPECT_FALSE(caret.Show());
    EXPECT_FALSE(caret.IsVisible());
}

TEST(CaretTest, AnySizeAndPosition)
{
    CCaret caret;
    caret.Create(18, 2);
    EXPECT_EQ(caret.GetSize(), CSize(18, 2)) << "a lying caret for turned text";
    caret.Create(0, 0);
    EXPECT_EQ(caret.GetSize(), CSize(1, 1)) << "0 asks for the border width";
    // Width and height are bounded separately: -5 is raised to 1, while 1 << 30 is cut to 1 << 20.
    caret.Create(-5, 1 << 30);
    EXPECT_EQ(caret.GetSize(), CSize(1, 1 << 20)) << "sizes from any text stay bounded";
    ASSERT_TRUE(caret.SetPos(CPoint(-3, 40)));
    EXPECT_EQ(caret.Rect(), CRect(-3, 40, -2, 40 + (1 << 20)));
    // A plain INT32_MAX + 1 for the right edge would wrap to a negative number and put it left of
    // the left edge.
    ASSERT_TRUE(caret.SetPos(CPoint(INT32_MAX, INT32_MIN)));
    EXPECT_GT(caret.Rect().right, caret.Rect().left) << "no overflow at the edges of the range";
}

TEST(CaretTest, BlinkingAndTheAreasToRepaint)
{
    CCaret caret;
    Recorder repaint;
    repaint.Attach(caret);
    caret.Create(2, 10);
    caret.SetPos(CPoint(5, 6));
    EXPECT_TRUE(repaint.areas.isEmpty()) << "a hidden caret changes nothing on the screen";

    caret.Show();
    // Position (5, 6) plus size 2 x 10 gives right 7 and bottom 16.
    EXPECT_EQ(repaint.areas, QList<CRect>{CRect(5, 6, 7, 16)});
    EXPECT_TRUE(caret.IsDrawn());

    repaint.areas.clear();
    caret.Blink();
    EXPECT_FALSE(caret.IsDrawn());
    EXPECT_TRUE(caret.IsVisible()) << "blinking off is not hiding";
    caret.Blink();
    EXPECT_TRUE(caret.IsDrawn());
    EXPECT_EQ(repaint.areas, (QList<CRect>{CRect(5, 6, 7, 16), CRect(5, 6, 7, 16)}));

    repaint.areas.clear();
    // The blink takes the caret off the screen and reports the old place. The move then reports
    // only the new place, since nothing is drawn at the old one; moving a lit caret, as below,
    // reports both.
    caret.Blink();
    caret.SetPos(CPoint(20, 6));
    EXPECT_TRUE(caret.IsDrawn()) << "a moved caret shows at once";
    EXPECT_EQ(repaint.areas, (QList<CRect>{CRect(5, 6, 7, 16), CRect(20, 6, 22, 16)}));

    repaint.areas.clear();
    caret.SetPos(CPoint(30, 6));
    EXPECT_EQ(repaint.areas, (QList<CRect>{CRect(20, 6, 22, 16), CRect(30, 6, 32, 16)})) << "old place, new place";

    repaint.areas.clear();
    // Three calls but two areas: Hide and Show each report one, and the Blink between them reports
    // nothing because a hidden caret has nothing to toggle.
    caret.Hide();
    caret.Blink();
    caret.Show();
    EXPECT_TRUE(caret.IsDrawn()) << "showing lights it";
    EXPECT_EQ(repaint.areas, (QList<CRect>{CRect(30, 6, 32, 16), CRect(30, 6, 32, 16)}));

    repaint.areas.clear();
    // Just one area is expected, because the replacement starts hidden and adds none of its own.
    caret.Create(2, 10);
    EXPECT_EQ(repaint.areas, QList<CRect>{CRect(30, 6, 32, 16)}) << "the old caret goes from the screen";
    EXPECT_GE(CCaret::BlinkInterval(), 0);
}

} // namespace
