/*
 * Checks the rectangle arithmetic of CRect: which points it holds, when it counts as empty, and
 * what a union or an intersection leaves in the target. Rectangles are half-open, so the right and
 * bottom edges lie outside. An empty rectangle, an inverted one included, adds nothing to a union
 * and meets nothing.
 */
#include "platform/Geometry.h"

#include <gtest/gtest.h>

TEST(CRectTest, PtInRectExcludesRightAndBottomEdges)
{
    const CRect r(10, 20, 30, 40);
    struct Case { CPoint p; bool inside; } cases[] = {
        {{10, 20}, true}, {{29, 39}, true}, {{30, 20}, false}, {{10, 40}, false},
        {{9, 25}, false}, {{15, 19}, false}, {{30, 40}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.PtInRect(c.p), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_FALSE(CRect(5, 5, 5, 10).PtInRect({5, 5})) << "an empty rectangle holds no point";
}

TEST(CRectTest, NormalizeAndEmptiness)
{
    // Inverted on both axes, so it is empty until NormalizeRect swaps the edges. Then the width is
    // 30 - 10 = 20 and the centre is ((10 + 30) / 2, (20 + 40) / 2).
    CRect r(30, 40, 10, 20);
    EXPECT_TRUE(r.IsRectEmpty());
    r.NormalizeRect();
    EXPECT_EQ(r, CRect(10, 20, 30, 40));
    EXPECT_FALSE(r.IsRectEmpty());
    EXPECT_TRUE(CRect(0, 0, 0, 5).IsRectEmpty());
    EXPECT_TRUE(CRect(0, 0, 5, 0).IsRectEmpty());
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.CenterPoint(), CPoint(20, 30));
}

TEST(CRectTest, UnionIgnoresEmptyRectangles)
{
    struct Case { CRect a, b, expected; bool nonEmpty; } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {0, 0, 20, 20}, true},
        {{0, 0, 0, 0}, {5, 5, 20, 20}, {5, 5, 20, 20}, true},
        {{100, 100, 100, 200}, {5, 5, 20, 20}, {5, 5, 20, 20}, true},   // zero width far away
        {{5, 5, 20, 20}, {-50, -50, -60, -40}, {5, 5, 20, 20}, true},  // inverted: empty
        {{1, 1, 1, 1}, {2, 2, 2, 9}, {0, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        // The start value matches no expected result, so a call that leaves its target untouched
        // fails, also where two empty inputs must give all zeros.
        CRect u(7, 7, 7, 7);
        EXPECT_EQ(u.UnionRect(c.a, c.b), c.nonEmpty);
        EXPECT_EQ(u, c.expected);
    }
}

TEST(CRectTest, IntersectGivesEmptyWhenApart)
{
    struct Case { CRect a, b, expected; bool meets; } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}, true},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 0, 0}, false},  // touching edges do not meet
        {{0, 0, 10, 10}, {30, 30, 40, 40}, {0, 0, 0, 0}, false},
        {{0, 0, 10, 10}, {2, 2, 2, 8}, {0, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        CRect i(1, 2, 3, 4);
        EXPECT_EQ(i.IntersectRect(c.a, c.b), c.meets);
        EXPECT_EQ(i, c.expected);
    }
}
