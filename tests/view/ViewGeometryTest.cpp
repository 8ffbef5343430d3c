// The view's coordinates, sheet metrics and zoom arithmetic, without a window.
#include "view/ViewGeometry.h"

#include <gtest/gtest.h>

namespace {

// Fields not passed here keep the defaults of CViewGeometry, so tests assign the client size or
// sheet themselves.
CViewGeometry At(int scale, CPoint scroll = CPoint(), CPoint resolution = CPoint(300, 300))
{
    CViewGeometry g;
    g.scale = scale;
    g.scroll = scroll;
    g.currentResolution = resolution;
    return g;
}

enum class Op { ClientToPage, PageToClient, PageToView, ViewToPage, UnitToPage, PageToUnit };

struct ConversionCase {
    const char* name;
    int scale;
    CPoint scroll;
    Op op;
    CPoint in;
    CPoint out;
};

// The conversions work in place on p, which is a copy, so the case's input stays intact.
CPoint Convert(const CViewGeometry& g, Op op, CPoint p)
{
    switch (op) {
    case Op::ClientToPage: g.ClientToPage(&p); break;
    case Op::PageToClient: g.PageToClient(&p); break;
    case Op::PageToView: g.PageToView(&p); break;
    case Op::ViewToPage: g.ViewToPage(&p); break;
    case Op::UnitToPage: g.UnitToPage(&p); break;
    case Op::PageToUnit: g.PageToUnit(&p); break;
    }
    return p;
}

// A positive scale multiplies page pixels and a negative one divides them. Integer division drops
// the fraction, so page 10 at -3 becomes view 3 and comes back as 9, and client -3 at scale 2
// becomes -1, not -2. Scroll is in view pixels: -9 / 4 = -2, less scroll 1, gives client -3.
TEST(ViewGeometry, ConversionsTruncateTowardZero)
{
    const ConversionCase cases[] = {
        {"reducing page to view", -3, {}, Op::PageToView, {10, 10}, {3, 3}},
        {"reducing view to page", -3, {}, Op::ViewToPage, {3, 3}, {9, 9}},
        {"enlarging client to page", 2, {}, Op::ClientToPage, {5, 5}, {2, 2}},
        {"left of the window", 2, {}, Op::ClientToPage, {-3, -3}, {-1, -1}},
        {"scroll is added before dividing", 2, {7, 1}, Op::ClientToPage, {0, 0}, {3, 0}},
        {"page to client subtracts the scroll", 3, {10, 20}, Op::PageToClient, {5, 9}, {5, 7}},
        {"reducing page to client", -4, {1, 0}, Op::PageToClient, {-9, 9}, {-3, 2}},
        {"one page pixel is 333 units", 1, {}, Op::PageToUnit, {1, -1}, {333, -333}},
        {"an inch of units", 1, {}, Op::UnitToPage, {100000, -100000}, {300, -300}},
    };
    for (const ConversionCase& c : cases)
        EXPECT_EQ(Convert(At(c.scale, c.scroll), c.op, c.in), c.out) << c.name;
}

// With a zero resolution PageToUnit leaves the point alone, while UnitToPage yields (0, 0). A zero
// docScale also leaves PageToUnit's point unchanged.
TEST(ViewGeometry, NoConversionDividesByZero)
{
    CViewGeometry g = At(1, {}, CPoint(0, 0));
    EXPECT_EQ(Convert(g, Op::PageToUnit, {5, 6}), CPoint(5, 6));
    EXPECT_EQ(Convert(g, Op::UnitToPage, {5, 6}), CPoint(0, 0));
    g.currentResolution = CPoint(300, 300);
    g.docScale = 0.0;
    EXPECT_EQ(Convert(g, Op::PageToUnit, {5, 6}), CPoint(5, 6));
    g.screenResolution = CPoint(0, 0);
    EXPECT_EQ(g.GetFontScaleFactor(), 0.0);
    // A scale that is never stored still converts as 1 instead of multiplying by 0.
    g.scale = 0;
    EXPECT_EQ(Convert(g, Op::ViewToPage, {7, 7}), CPoint(7, 7));
}

// The factor is page resolution over screen resolution, times the scale or divided by its
// magnitude: 6.25 at 2 and 0.78125 at -4.
TEST(ViewGeometry, FontScaleFactor)
{
    CViewGeometry g = At(2);
    g.screenResolution = CPoint(96, 96);
    EXPECT_DOUBLE_EQ(g.GetFontScaleFactor(), 300.0 / 96 * 2);
    g.scale = -4;
    EXPECT_DOUBLE_EQ(g.GetFontScaleFactor(), 300.0 / 96 / 4);
}

struct SheetCase {
    const char* name;
    CPoint pageResolution;
    PrinterSheet printer;
    CSize sheet;
    CPoint offset;
    CSize printable;
};

// Sheet size and offset are printer pixels rescaled to the page: 2550 * 96 / 300 = 816. The
// printable size comes from millimetres and is rounded to nearest: 203 * 300 / 25.4 = 2397.6 gives
// 2398.
TEST(ViewGeometry, SheetMetricsAtThePageResolution)
{
    const SheetCase cases[] = {
        {"300 dpi page", {300, 300}, {{300, 300}, {2550, 3300}, {50, 60}, {203, 266}}, {2550, 3300}, {50, 60}, {2398, 3142}},
        {"96 dpi page", {96, 96}, {{300, 300}, {2550, 3300}, {50, 60}, {203, 266}}, {816, 1056}, {16, 19}, {767, 1005}},
        {"no printer", {96, 96}, {{96, 96}, {816, 1056}, {0, 0}, {216, 279}}, {816, 1056}, {0, 0}, {816, 1054}},
    };
    for (const SheetCase& c : cases) {
        CViewGeometry g = At(1, {}, c.pageResolution);
        g.SetPrinterSheet(c.printer);
        EXPECT_EQ(g.sheetSize, c.sheet) << c.name;
        EXPECT_EQ(g.printableOffset, c.offset) << c.name;
        EXPECT_EQ(g.printableSize, c.printable) << c.name;
    }
    // A printer without a resolution leaves the sheet as it was.
    CViewGeometry g = At(1);
    g.SetPrinterSheet({{300, 300}, {2550, 3300}, {}, {216, 279}});
    g.SetPrinterSheet({{0, 300}, {10, 10}, {}, {1, 1}});
    EXPECT_EQ(g.sheetSize, CSize(2550, 3300));
}

// Only the margin inside the sheet counts as unprintable; points off the sheet on either side
// pass, so a plain "inside the printable rectangle" test would fail the last two checks.
TEST(ViewGeometry, PrintableAreaIsAllButTheMargin)
{
    CViewGeometry g = At(2, CPoint(10, 0), CPoint(96, 96));
    g.sheetSize = CSize(100, 100);
    g.printableOffset = CPoint(10, 10);
    g.printableSize = CSize(80, 80);
    // Client x = view x - 10; view = page × 2.
    EXPECT_TRUE(g.IsPrintableArea({100, 100}));   // page 55: printable
    EXPECT_FALSE(g.IsPrintableArea({0, 100}));    // page 5: left margin
    EXPECT_FALSE(g.IsPrintableArea({180, 100}));  // view 190 = page 95: right margin
    EXPECT_TRUE(g.IsPrintableArea({200, 100}));   // view 210: beyond the sheet
    EXPECT_TRUE(g.IsPrintableArea({-20, 100}));   // view -10: beyond the sheet
}

// Indexes run from the largest enlargement to the strongest reduction, with 1 at index 7 and -2
// next. Scales 0 and -1 have no index of their own and are taken as 1; values past 8 or -8 are
// clamped.
TEST(ViewGeometry, ScaleIndexesAreInverse)
{
    for (int i = 0; i < kScaleCount; ++i)
        EXPECT_EQ(ScaleToIndex(IndexToScale(i)), i);
    EXPECT_EQ(ScaleToIndex(0), 7);
    EXPECT_EQ(ScaleToIndex(-1), 7);
    EXPECT_EQ(IndexToScale(7), 1);
    EXPECT_EQ(IndexToScale(8), -2);
    EXPECT_EQ(NormalizeViewScale(-1), 1);
    EXPECT_EQ(NormalizeViewScale(0), 1);
    EXPECT_EQ(NormalizeViewScale(9), 8);
    EXPECT_EQ(NormalizeViewScale(-12), -8);
}

// Each percentage is the scale times page resolution over 96, rounded to nearest with halves going
// up: 7 * 312.5 = 2187.5 gives 2188, and one eighth of 312.5 gives 39.
TEST(ViewGeometry, PercentageLists)
{
    CViewGeometry plain = At(1, {}, CPoint(96, 96));
    EXPECT_EQ(plain.GetScaleList(), (ScaleList{800, 700, 600, 500, 400, 300, 200, 100, 50, 33, 25, 20, 17, 14, 13}));
    CViewGeometry form = At(1, {}, CPoint(300, 300));
    EXPECT_EQ(form.GetScaleList(),
              (ScaleList{2500, 2188, 1875, 1563, 1250, 938, 625, 313, 156, 104, 78, 63, 52, 45, 39}));
}

// The line step is five page pixels when enlarging and 5 view pixels otherwise. The page step is
// the largest multiple of the line step up to 100, so scale 7 gives 35 and 70.
TEST(ViewGeometry, ScrollSteps)
{
    const struct {
        int scale, line, page;
    } cases[] = {{1, 5, 100}, {2, 10, 100}, {3, 15, 90}, {4, 20, 100}, {5, 25, 100},
                 {6, 30, 90}, {7, 35, 70}, {8, 40, 80}, {-2, 5, 100}, {-8, 5, 100}};
    for (const auto& c : cases) {
        const CViewGeometry g = At(c.scale);
        EXPECT_EQ(g.LineStep(), c.line) << c.scale;
        EXPECT_EQ(g.PageStep(), c.page) << c.scale;
    }
}

// f is how many whole times the rectangle fits the window in its tighter direction: 800 / 200 = 4
// and 600 / 100 = 6 give 4. When reducing, the window is first measured in page pixels, then f is
// set against the reduction: 8 / 3 = 2 gives -2, and 12 / 2 = 6 gives 6. A result of 0 is distinct
// from no result.
TEST(ViewGeometry, ZoomToARectangle)
{
    const struct {
        const char* name;
        int scale;
        CRect page;
        std::optional<int> result;
    } cases[] = {
        {"f = 4", 1, {0, 0, 200, 100}, 4},
        {"f = 1 becomes 2", 1, {0, 0, 500, 500}, 2},
        {"reducing by more than f", -8, {0, 0, 2000, 1500}, -2},  // window 6400 x 4800, f = 3
        {"reducing by less than f", -2, {0, 0, 100, 100}, 6},     // window 1600 x 1200, f = 12
        {"enlarging, larger than the window", 2, {0, 0, 900, 900}, 0},
        {"reducing, larger than the window", -2, {0, 0, 2000, 2000}, std::nullopt},
        {"empty", 1, {10, 10, 10, 50}, std::nullopt},
    };
    for (const auto& c : cases) {
        CViewGeometry g = At(c.scale);
        g.client = CSize(800, 600);
        EXPECT_EQ(g.ZoomRectScale(c.page), c.result) << c.name;
    }
}

// In the first row 2550 / 3 = 850 is wider than 800 but 2550 / 4 = 637 is not, hence -4 for the
// page. The image fit ends one step larger, except where the sheet already fits at 1.
TEST(ViewGeometry, FitTheSheet)
{
    const struct {
        CSize sheet;
        CSize client;
        int image, page;
    } cases[] = {
        {{2550, 3300}, {800, 600}, -3, -4},
        {{1000, 1000}, {600, 600}, 1, -2},      // fits at one half: the width fit takes 100 %
        {{100000, 100000}, {800, 600}, -7, -8}, // never fits
        {{500, 500}, {800, 600}, 1, 1},
    };
    for (const auto& c : cases) {
        CViewGeometry g = At(1);
        g.sheetSize = c.sheet;
        g.client = c.client;
        EXPECT_EQ(NormalizeViewScale(g.FitImageScale()), c.image);
        EXPECT_EQ(g.FitPageScale(), c.page);
    }
}

// The nearest percentage in the new list wins: form scale 1 is 313 %, closest to 300 % at plain
// scale 3. Form scale 8 is 2500 %, so it lands on the plain list's 800 %.
TEST(ViewGeometry, FormViewToggleKeepsThePercentage)
{
    const CViewGeometry form = At(1, {}, CPoint(300, 300));
    const CViewGeometry plain = At(1, {}, CPoint(96, 96));
    EXPECT_EQ(ScaleKeepingPercent(form.GetScaleList(), 1, plain.GetScaleList()), 3);
    EXPECT_EQ(ScaleKeepingPercent(plain.GetScaleList(), 3, form.GetScaleList()), 1);
    // Beyond either end of the new list.
    EXPECT_EQ(ScaleKeepingPercent(form.GetScaleList(), 8, plain.GetScaleList()), 8);
    EXPECT_EQ(ScaleKeepingPercent(plain.GetScaleList(), -8, form.GetScaleList()), -8);
}

// The scroll is rounded down to a multiple of the scale, so the window's edge never cuts an
// enlarged page pixel. Negative positions become 0. When reducing, 400 / 4 - 50 = 50 is used
// without that rounding.
TEST(ViewGeometry, CentringAtAnEnlargingScaleKeepsWholePixels)
{
    CViewGeometry g = At(3);
    g.client = CSize(101, 75);
    const CPoint pos = g.CenterScrollOn(CPoint(100, 101));
    EXPECT_EQ(pos, CPoint(249, 264)); // 300 - 50 = 250 -> 249; 303 - 37 = 266 -> 264
    EXPECT_EQ(g.CenterScrollOn(CPoint(1, 1)), CPoint(0, 0));
    CViewGeometry r = At(-4);
    r.client = CSize(100, 100);
    EXPECT_EQ(r.CenterScrollOn(CPoint(400, 1000)), CPoint(50, 200));
}

} // namespace
