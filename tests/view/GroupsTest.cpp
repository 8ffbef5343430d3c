// The selection as a group through a real view, off-screen: the group bar's commands as the
// command router reaches them (OnCmdMsg / OnUpdateCmdUI), with the objects' align rectangles
// in text units before and after.
//
// The fixture's page is 300 dpi at view scale 1: 30 client pixels are 10000 text units.
#include "ViewTestSupport.h"

#include "platform/CommandUpdate.h"

#include <gtest/gtest.h>

#include <vector>

using namespace viewtest;

namespace {

// RectAt fills the page, a command is sent through the view, and Aligns reads back the result in
// list order, which is the order of the RectAt calls.
class Groups : public ::testing::Test {
protected:
    Groups() : f(CellImage(1200, 1200), 300) {}

    // A rectangle whose align rectangle is exactly r (text units), selected.
    CTranspBaseClass* RectAt(const CRect& r)
    {
        // Made small and then stretched by moving: the sizes come from whole client pixels.
        const CRect client(0, 0, r.Width() * 3 / 1000, r.Height() * 3 / 1000);
        // 10000 units become 30 pixels and 41000 become 123. The integer division drops any
        // remainder, so widths and heights have to be multiples of 1000 units or the check for
        // exactness fails.
        CTranspBaseClass* object = f.view->CreateRectangle(&client, false);
        EXPECT_NE(object, nullptr);
        // The align calls shift the object and keep its size, so the position can be set apart
        // from the pixel size.
        object->AlignLeftTo(r.left);
        object->AlignTopTo(r.top);
        EXPECT_EQ(Align(object), r) << "the test's rectangle did not come out exact";
        // Selected by default; a test that wants the object outside the group calls
        // SetSelected(false) on the returned pointer.
        object->SetSelected(true);
        return object;
    }
    void Clear()
    {
        // The view lets go of the objects before the page removes them. The order matters because
        // the grid test comes here with an object still active.
        f.view->ReleasePageObjects();
        f.page->RemoveAllObjects();
    }
    static CRect Align(CTranspBaseClass* object)
    {
        CRect r;
        object->GetAlignRect(&r);
        return r;
    }
    std::vector<CRect> Aligns() const
    {
        std::vector<CRect> out;
        for (CTranspBaseClass* object : f.page->Objects())
            out.push_back(Align(object));
        return out;
    }
    bool Enabled(unsigned id)
    {
        CCmdUI ui(id);
        EXPECT_TRUE(f.view->OnUpdateCmdUI(ui)) << id;
        return ui.IsEnabled();
    }

    ViewFixture f;
};

} // namespace

TEST_F(Groups, AlignCommandsPutEveryEdgeOnTheFramesEdge)
{
    // The frame is the union of the three: left 10000, top 20000, right 60000, bottom 100000.
    // Aligning moves an object without resizing it, so for the left edge 30000..40000 becomes
    // 10000..20000.
    const std::vector<CRect> before = {{30000, 40000, 40000, 60000}, {10000, 90000, 30000, 100000}, {50000, 20000, 60000, 30000}};
    const struct {
        unsigned id;
        std::vector<CRect> after;
    } cases[] = {
        {ID_GROUPBAR_ALIGN_LEFT, {{10000, 40000, 20000, 60000}, {10000, 90000, 30000, 100000}, {10000, 20000, 20000, 30000}}},
        {ID_GROUPBAR_ALIGN_RIGHT, {{50000, 40000, 60000, 60000}, {40000, 90000, 60000, 100000}, {50000, 20000, 60000, 30000}}},
        {ID_GROUPBAR_ALIGN_TOP, {{30000, 20000, 40000, 40000}, {10000, 20000, 30000, 30000}, {50000, 20000, 60000, 30000}}},
        {ID_GROUPBAR_ALIGN_BOTTOM, {{30000, 80000, 40000, 100000}, {10000, 90000, 30000, 100000}, {50000, 90000, 60000, 100000}}},
    };
    for (const auto& c : cases) {
        // The command moves the objects, so each case builds its layout anew.
        Clear();
        for (const CRect& r : before)
            RectAt(r);
        EXPECT_EQ(f.view->GetGroupFrameRect(), CRect(10000, 20000, 60000, 100000));
        ASSERT_TRUE(Enabled(c.id));
        EXPECT_TRUE(f.view->OnCmdMsg(c.id));
        EXPECT_EQ(Aligns(), c.after) << c.id;
    }
    // Objects outside the selection stay where they are and do not widen the frame.
    Clear();
    RectAt({30000, 40000, 40000, 60000});
    RectAt({20000, 40000, 30000, 60000});
    RectAt({0, 0, 10000, 10000})->SetSelected(false);
    // The selected pair's left edge is 20000. If the unselected object at 0 counted, both would
    // end up at 0.
    f.view->OnCmdMsg(ID_GROUPBAR_ALIGN_LEFT);
    EXPECT_EQ(Aligns(), (std::vector<CRect>{{20000, 40000, 30000, 60000}, {20000, 40000, 30000, 60000}, {0, 0, 10000, 10000}}));
}

// The gap is the span less the sum of the sizes, divided by the number of objects less one.
// Objects are taken by position and not by list order; the first and last keep their places.
TEST_F(Groups, SpacingLeavesTheOuterObjectsAndSharesTheRest)
{
    // First case: span 220000, sizes 40000, gap 180000 / 2 = 90000, so the middle one starts at
    // 100000. Second: 70000 / 3 truncates to 23333, giving 33333 and 66666; the last stays at
    // 100000 although the sum reaches 99999. Third: (80000 - 180000) / 2 = -50000, so the middle
    // one starts at 60000 - 50000 = 10000.
    const struct {
        const char* name;
        unsigned id;
        std::vector<CRect> before, after;
    } cases[] = {
        {"three, from the layout's own example", ID_GROUPBAR_SPACE_HORZ,
         {{0, 0, 10000, 10000}, {50000, 0, 60000, 10000}, {200000, 0, 220000, 10000}},
         {{0, 0, 10000, 10000}, {100000, 0, 110000, 10000}, {200000, 0, 220000, 10000}}},
        {"four out of list order, the gap truncated", ID_GROUPBAR_SPACE_HORZ,
         {{100000, 0, 120000, 10000}, {40000, 0, 50000, 10000}, {0, 0, 10000, 10000}, {30000, 0, 40000, 10000}},
         {{100000, 0, 120000, 10000}, {66666, 0, 76666, 10000}, {0, 0, 10000, 10000}, {33333, 0, 43333, 10000}}},
        {"overlapping: a negative gap", ID_GROUPBAR_SPACE_HORZ,
         {{0, 0, 60000, 10000}, {5000, 0, 65000, 10000}, {20000, 0, 80000, 10000}},
         {{0, 0, 60000, 10000}, {10000, 0, 70000, 10000}, {20000, 0, 80000, 10000}}},
        {"down", ID_GROUPBAR_SPACE_VERT,
         {{0, 200000, 10000, 220000}, {0, 0, 10000, 10000}, {0, 50000, 10000, 60000}},
         {{0, 200000, 10000, 220000}, {0, 0, 10000, 10000}, {0, 100000, 10000, 110000}}},
    };
    for (const auto& c : cases) {
        Clear();
        for (const CRect& r : c.before)
            RectAt(r);
        ASSERT_TRUE(Enabled(c.id)) << c.name;
        EXPECT_TRUE(f.view->OnCmdMsg(c.id));
        EXPECT_EQ(Aligns(), c.after) << c.name;
    }
}

TEST_F(Groups, EnableStatesFollowTheSelectionsSize)
{
    const unsigned align[] = {ID_GROUPBAR_ALIGN_LEFT, ID_GROUPBAR_ALIGN_RIGHT, ID_GROUPBAR_ALIGN_TOP, ID_GROUPBAR_ALIGN_BOTTOM};
    const unsigned space[] = {ID_GROUPBAR_SPACE_HORZ, ID_GROUPBAR_SPACE_VERT};
    // Aligning needs two objects, spacing three since it moves what lies between the outer two,
    // and the grid one.
    const struct {
        int selected;
        bool align, space, grid;
    } cases[] = {{0, false, false, false}, {1, false, false, true}, {2, true, false, true}, {3, true, true, true}};
    for (const auto& c : cases) {
        Clear();
        // The page holds four objects in every case and the first c.selected of them are selected,
        // so the states depend on the selection and not on the page's count.
        for (int i = 0; i < 4; ++i)
            RectAt({i * 20000, 0, i * 20000 + 10000, 10000})->SetSelected(i < c.selected);
        EXPECT_EQ(f.view->IsGroup(), c.align) << c.selected;
        for (unsigned id : align)
            EXPECT_EQ(Enabled(id), c.align) << c.selected << " " << id;
        for (unsigned id : space)
            EXPECT_EQ(Enabled(id), c.space) << c.selected << " " << id;
        EXPECT_EQ(Enabled(ID_EDIT_ALIGN_TO_GRID), c.grid) << c.selected;
    }
    // Nothing selected: the frame is empty and the commands leave everything alone.
    Clear();
    RectAt({10000, 10000, 20000, 20000})->SetSelected(false);
    EXPECT_TRUE(f.view->GetGroupFrameRect().IsRectEmpty());
    // Sent although the commands are disabled: OnCmdMsg can be called without asking for the state
    // first, so the handlers must cope with an empty selection.
    for (unsigned id : {ID_GROUPBAR_ALIGN_RIGHT, ID_GROUPBAR_SPACE_VERT, ID_EDIT_ALIGN_TO_GRID})
        f.view->OnCmdMsg(id);
    EXPECT_EQ(Aligns(), std::vector<CRect>{CRect(10000, 10000, 20000, 20000)});
}

TEST_F(Groups, AlignToGridSnapsTheSelectionOrTheActiveObject)
{
    f.relay.grid = CSize(10000, 10000);
    RectAt({25000, 0, 35000, 40000});
    RectAt({41000, 0, 51000, 41000});
    RectAt({5000, 0, 15000, 5000})->SetSelected(false);
    f.view->OnCmdMsg(ID_EDIT_ALIGN_TO_GRID);
    // The left edge goes down to a grid line and the bottom edge up to one, each object on its
    // own: left 25000 becomes 20000, and bottom 41000 becomes 50000, which moves the top to 9000.
    // The unselected third object stays off the grid.
    EXPECT_EQ(Aligns(), (std::vector<CRect>{{20000, 0, 30000, 40000}, {40000, 9000, 50000, 50000}, {5000, 0, 15000, 5000}}));

    // Steps of 0, below 0 and a tiny one: each answers at once; only the positive one moves.
    const struct {
        CSize step;
        CRect after;
    } steps[] = {{{0, 0}, {5000, 0, 15000, 5000}}, {{-10000, -10000}, {5000, 0, 15000, 5000}}, {{1, 1}, {5000, 0, 15000, 5000}},
                 {{3, 7}, {4998, 5, 14998, 5005}}};
    // With step (3, 7), left 5000 goes down to 1666 * 3 = 4998 and bottom 5000 up to 715 * 7 =
    // 5005. A step of 1 already fits every position.
    for (const auto& s : steps) {
        f.relay.grid = s.step;
        Clear();
        CTranspBaseClass* active = RectAt({5000, 0, 15000, 5000});
        // Active but not selected, so the command has no selection to work on and takes the active
        // object.
        active->SetSelected(false);
        f.view->ActivateObject(active);
        f.view->OnCmdMsg(ID_EDIT_ALIGN_TO_GRID);
        EXPECT_EQ(Align(active), s.after) << s.step.cx;
        CPoint p(100, 100);
        // Snapping is on just for this call, so the next round's rectangle is created with it off.
        f.relay.snap = true;
        f.view->SnapToGrid(&p);
        f.relay.snap = false;
        // Both parts of each step have the same sign, so testing cx is enough. For the positive
        // steps only the return of the call matters here.
        if (s.step.cx <= 0) {
            EXPECT_EQ(p, CPoint(100, 100)) << s.step.cx;
        }
    }
}
