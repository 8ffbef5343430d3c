/*
 * Checks progress reports with cancelling, and the counted wait cursor. A scripted display takes
 * the user's place: it records the percents it is shown and asks for a cancel at a set point.
 * CProgressScope begins the bar when built and ends it when destroyed, so leaving by a break or an
 * exception hides it too.
 */
#include "platform/Progress.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Reports 0..100 in steps of 10 and stops at a cancel; answers the last percent reported.
int RunOperation(bool allowCancel)
{
    CProgressScope progress(allowCancel);
    int last = -1;
    for (int p = 0; p <= 100; p += 10) {
        // Noted before the step, so the percent at which the cancel came is the one returned.
        last = p;
        if (progress.Step(p))
            break;
    }
    return last;
}

TEST(Progress, EscCancelsAtTheScriptedPointAndTheBarEndsOnEveryPath)
{
    struct Case {
        const char* name;
        int cancelAt;
        bool allowCancel;
        int lastPercent;
        int reported;  // how many percents the display saw
    };
    // A cancel point takes effect at the first report that reaches it: 35 lies between steps, so
    // the run stops at 40 after 0, 10, 20, 30 and 40, which is five reports. -1 asks for no
    // cancel, and without permission the request at 40 is ignored and eleven reports arrive.
    const Case cases[] = {
        {"runs to the end", -1, true, 100, 11},
        {"cancelled at 40", 40, true, 40, 5},
        {"cancelled between steps", 35, true, 40, 5},
        {"not cancellable", 40, false, 100, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScriptedProgress display;
        display.CancelAt(c.cancelAt);
        SetProgressDisplay(&display);
        EXPECT_EQ(RunOperation(c.allowCancel), c.lastPercent);
        EXPECT_EQ(display.Percents().size(), c.reported);
        EXPECT_EQ(display.Begins(), 1);
        EXPECT_EQ(display.Ends(), 1);
        EXPECT_FALSE(display.Showing());
        EXPECT_EQ(display.CancelAllowed(), c.allowCancel);
    }
    // Without a display an operation still runs, and no cancel can come.
    SetProgressDisplay(nullptr);
    EXPECT_EQ(RunOperation(true), 100);
}

TEST(Progress, ACancelIsAskedOnceAndHoldsAndOnePressCancelsOneOperation)
{
    CScriptedProgress display;
    SetProgressDisplay(&display);
    display.CancelAt(20);
    {
        CProgressScope progress;
        std::function<bool(int)> callback = progress.Callback();
        EXPECT_FALSE(callback(10));
        EXPECT_TRUE(callback(20));
        // After a cancel the answer stays true without asking the display again, so 30 is missing
        // from the percents below.
        EXPECT_TRUE(callback(30));
        EXPECT_TRUE(progress.Cancelled());
        EXPECT_EQ(display.Percents(), (QList<int>{10, 20}));
    }
    // The next operation runs through.
    EXPECT_EQ(RunOperation(true), 100);

    // An operation that throws still hides the bar.
    try {
        CProgressScope progress;
        progress.Step(50);
        throw std::runtime_error("failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(display.Showing());
    EXPECT_EQ(display.Begins(), display.Ends());
}

TEST(WaitCursor, NestedCursorsCountAndRestoreTheCursor)
{
    ASSERT_EQ(WaitCursorDepth(), 0);
    // The depth is counted without a GUI application too, but only with one is there a cursor to
    // look at.
    const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    {
        CWaitCursor outer;
        {
            CWaitCursor inner;
            EXPECT_EQ(WaitCursorDepth(), 2);
        }
        EXPECT_EQ(WaitCursorDepth(), 1);
        if (gui) {
            ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
    }
    EXPECT_EQ(WaitCursorDepth(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
