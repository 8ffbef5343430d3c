// The view's paint checked pixel by pixel on off-screen renders of a page whose every image
// pixel names its place.
#include "ViewTestSupport.h"

#include "objects/TranspRectangle.h"
#include "view/ScreenRenderer.h"

#include <gtest/gtest.h>

using namespace viewtest;

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

QRgb Inverted(QRgb c) { return qRgb(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c)); }

// The page pixel a view coordinate shows.
int ViewToPageAt(int v, int scale) { return scale > 0 ? v / scale : v * -scale; }

struct SamplingCase {
    int scale;
    bool formView;
    CPoint scroll;
};

// Which image pixel the view shows at a client point: in form view the page pixel itself;
// outside it the page pixel is a screen pixel, and the image pixel is page × 300 ÷ 96.
QRgb Expected(const SamplingCase& c, int cx, int cy, int imageW, int imageH, QRgb background)
{
    const int vx = cx + c.scroll.x;
    const int vy = cy + c.scroll.y;
    // The sheet: 2550 x 3300 printer pixels at 300 dpi, page pixels at 300 or 96 dpi.
    const int sheetW = c.formView ? 2550 : 816;
    const int sheetH = c.formView ? 3300 : 1056;
    if (vx >= (c.scale > 0 ? sheetW * c.scale : sheetW / -c.scale) ||
        vy >= (c.scale > 0 ? sheetH * c.scale : sheetH / -c.scale))
        return background;
    int px = ViewToPageAt(vx, c.scale);
    int py = ViewToPageAt(vy, c.scale);
    if (!c.formView) {
        // The image covers Round(size × 0.32) screen pixels, then the view scale applies.
        const int onScreenW = (imageW * 96 * 2 + 300) / 600;
        const int onScreenH = (imageH * 96 * 2 + 300) / 600;
        const int wv = c.scale > 0 ? onScreenW * c.scale : onScreenW / -c.scale;
        const int hv = c.scale > 0 ? onScreenH * c.scale : onScreenH / -c.scale;
        if (vx >= wv || vy >= hv)
            return kWhite;
        return CellColor(px * 300 / 96, py * 300 / 96);
    }
    // The image ends where its own edge lands in view pixels (truncated when reducing).
    const int wv = c.scale > 0 ? imageW * c.scale : imageW / -c.scale;
    const int hv = c.scale > 0 ? imageH * c.scale : imageH / -c.scale;
    if (vx >= wv || vy >= hv)
        return kWhite;
    return CellColor(px, py);
}

TEST(ScreenDrawing, SampledPixelsAreTheImagePixelsTheMappingNames)
{
    const SamplingCase cases[] = {
        {8, true, {37, 21}},  {4, true, {3, 5}},    {1, true, {100, 50}}, {-2, true, {0, 0}},
        {-3, true, {7, 0}},   {-8, true, {0, 0}},   {8, false, {37, 21}}, {4, false, {3, 5}},
        {1, false, {10, 10}}, {-2, false, {0, 0}},  {-3, false, {0, 1}},  {-8, false, {0, 0}},
    };
    const int w = 900;
    const int h = 700;
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
        ViewFixture f(CellImage(w, h, format), 300);
        for (const SamplingCase& c : cases) {
            if (f.view->IsFormView() != c.formView)
                f.view->OnToolbarFormview();
            f.view->SetViewScale(c.scale);
            f.ScrollTo(c.scroll);
            ASSERT_EQ(f.view->GetScrollPosition(), c.scroll);
            const QImage shot = f.Render();
            const QRgb background = f.view->viewport()->palette().color(QPalette::Button).rgb();
            int mismatches = 0;
            for (int y = 0; y < shot.height(); y += 3)
                for (int x = 0; x < shot.width(); x += 3)
                    if (shot.pixel(x, y) != Expected(c, x, y, w, h, background) && ++mismatches < 4)
                        ADD_FAILURE() << "scale " << c.scale << " form view " << c.formView << " at " << x << ","
                                      << y << std::hex << ": " << shot.pixel(x, y) << " expected "
                                      << Expected(c, x, y, w, h, background);
            EXPECT_EQ(mismatches, 0) << "scale " << c.scale << " form view " << c.formView;
        }
    }
}

TEST(ScreenDrawing, ABilevelImageShowsAsItsColourCopy)
{
    QImage mono = CellImage(320, 200).convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    ViewFixture bilevel(mono, 300);
    ViewFixture colour(mono.convertToFormat(QImage::Format_RGB32), 300);
    for (int scale : {3, 1, -3}) {
        bilevel.view->SetViewScale(scale);
        colour.view->SetViewScale(scale);
        EXPECT_EQ(bilevel.Render(), colour.Render()) << scale;
    }
}

// A page image with transparency shows over the white sheet: a clear pixel is white, a
// half-clear one mixes with white, whatever colour the file stored under the clear alpha.
TEST(ScreenDrawing, ATranslucentImageShowsOverWhite)
{
    QImage translucent(320, 200, QImage::Format_ARGB32);
    for (int y = 0; y < translucent.height(); ++y)
        for (int x = 0; x < translucent.width(); ++x)
            translucent.setPixel(x, y, qRgba(0, 0, 200, x < 100 ? 0 : (x < 200 ? 128 : 255)));
    ViewFixture f(translucent, 300);
    f.view->SetViewScale(1);
    const QImage shown = f.Render();
    EXPECT_EQ(shown.pixel(50, 50), kWhite);
    EXPECT_NEAR(qRed(shown.pixel(150, 50)), 127, 2);
    EXPECT_NEAR(qBlue(shown.pixel(150, 50)), (200 * 128 + 255 * 127) / 255, 2);
    EXPECT_EQ(shown.pixel(250, 50), qRgb(0, 0, 200));
}

TEST(ScreenDrawing, PartialRepaintsJoinTheFullPaint)
{
    ViewFixture f(CellImage(600, 500), 300);
    f.view->SetViewScale(4);
    CViewGeometry g = f.view->Geometry();
    // Client x 5 to 13 at scale 4 repaints view x 4 to 16.
    EXPECT_EQ(ScreenRepaintArea(g, CRect(5, 0, 13, 300)), CRect(4, 0, 16, 304));
    for (CPoint scroll : {CPoint(0, 0), CPoint(3, 2)}) {
        f.ScrollTo(scroll);
        const QImage full = f.Render();
        for (const QRect strip : {QRect(5, 0, 8, 300), QRect(0, 7, 400, 5), QRect(101, 99, 33, 17)})
            EXPECT_EQ(f.view->RenderClientArea(strip), full.copy(strip)) << strip.x() << "," << strip.y();
    }
}

TEST(ScreenDrawing, ErasedAreasAreWhiteAndRestoredOnesShowTheImage)
{
    ViewFixture f(CellImage(300, 300), 300);
    f.page->m_EraseList = EraseListOf({{CRect(0, 0, 50, 50), _ERASERECT::Erased}, {CRect(10, 10, 20, 20), _ERASERECT::Restored}});
    for (int scale : {1, 2}) {
        f.view->SetViewScale(scale);
        const QImage shot = f.Render();
        auto at = [&](int px, int py) { return shot.pixel(px * scale, py * scale); };
        EXPECT_EQ(at(5, 5), kWhite);
        EXPECT_EQ(at(49, 30), kWhite);
        EXPECT_EQ(at(10, 10), CellColor(10, 10));
        EXPECT_EQ(at(19, 19), CellColor(19, 19));
        EXPECT_EQ(at(20, 19), kWhite);
        EXPECT_EQ(at(50, 50), CellColor(50, 50));
    }
    // Outside form view the erased rectangles shrink with the image.
    f.view->SetViewScale(1);
    f.view->OnToolbarFormview();
    f.view->SetViewScale(1);
    const QImage shot = f.Render();
    EXPECT_EQ(shot.pixel(1, 1), kWhite);      // (0,0,16,16) erased
    EXPECT_EQ(shot.pixel(4, 4), CellColor(12, 12)); // (3,3,6,6) restored: 4 × 300 ÷ 96
    EXPECT_EQ(shot.pixel(17, 17), CellColor(53, 53));
}

TEST(ScreenDrawing, ARestoreFirstInTheListChangesNothing)
{
    ViewFixture plain(CellImage(200, 200), 300);
    ViewFixture restored(CellImage(200, 200), 300);
    restored.page->m_EraseList = EraseListOf({{CRect(0, 0, 100, 100), _ERASERECT::Restored}});
    EXPECT_EQ(restored.Render(), plain.Render());
}

TEST(ScreenDrawing, TheRestorePreviewShowsTheImageOnce)
{
    ViewFixture f(CellImage(200, 200), 300);
    f.page->m_EraseList = EraseListOf({{CRect(0, 0, 100, 100), _ERASERECT::Erased}});
    f.view->SetRestorePreview(CRect(10, 10, 30, 30));
    const QImage preview = f.Render();
    EXPECT_EQ(preview.pixel(20, 20), CellColor(20, 20));
    EXPECT_EQ(preview.pixel(5, 5), kWhite);
    EXPECT_EQ(f.view->GetPreviousRestorePreview(), CRect(10, 10, 30, 30));
    EXPECT_EQ(f.Render().pixel(20, 20), kWhite);
}

TEST(ScreenDrawing, TheMarginIsTinted)
{
    // Left half white, right half black.
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < 300; ++y)
        for (int x = 200; x < 400; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    ViewFixture f(image, 300);
    EXPECT_EQ(f.Render().pixel(0, 0), kWhite) << "a printable area covering the sheet has no margin";
    f.relay.printerOffset = CPoint(50, 40);
    f.relay.printerMM = CSize(100, 100);
    f.view->UpdatePrinterSettings();
    const QImage shot = f.Render();
    EXPECT_EQ(shot.pixel(10, 10), 0xFFE8E8E8);
    EXPECT_EQ(shot.pixel(250, 10), 0xFF171717);
    EXPECT_EQ(shot.pixel(60, 60), kWhite);
    EXPECT_EQ(shot.pixel(250, 60), 0xFF000000);
}

int CountBlack(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == 0xFF000000;
    return n;
}

TEST(ScreenDrawing, GridDots)
{
    ViewFixture f(QImage(), 300);
    f.relay.grid = CSize(20000, 10000); // 200 x 100 page pixels at the document's 96 dpi... of the screen
    f.view->UpdatePrinterSettings();
    EXPECT_EQ(CountBlack(f.Render()), 0) << "snap off draws no grid";
    f.relay.snap = true;
    const QImage shot = f.Render();
    // 96 dpi: a step of 20000 units is 19.2 page pixels, rounded per dot.
    EXPECT_EQ(shot.pixel(0, 0), 0xFF000000);
    EXPECT_EQ(shot.pixel(19, 0), 0xFF000000);   // Round(19.2)
    EXPECT_EQ(shot.pixel(38, 10), 0xFF000000);  // Round(38.4), Round(9.6)
    EXPECT_EQ(shot.pixel(1, 0), kWhite);
    EXPECT_EQ(shot.pixel(19, 5), kWhite);
    // Columns 0..399 hold 21 dots, rows 0..299 hold 32: single dots.
    EXPECT_EQ(CountBlack(shot), 21 * 32);
    for (CSize step : {CSize(0, 10000), CSize(10000, -5), CSize(-1, -1)}) {
        f.relay.grid = step;
        EXPECT_EQ(CountBlack(f.Render()), 0) << step.cx << "," << step.cy;
    }
    // A step far below a pixel covers the whole repaint area, and the paint ends.
    f.relay.grid = CSize(1, 1);
    const QImage dense = f.view->RenderClientArea(QRect(3, 4, 120, 80));
    EXPECT_EQ(CountBlack(dense), 120 * 80);
}

TEST(ScreenDrawing, TheListHeadIsOnTop)
{
    ViewFixture f(QImage(), 300);
    const CRect units(3000, 3000, 30000, 30000);
    f.page->AddObject(std::make_unique<CTranspRectangle>(f.view.get(), &units, RGB(255, 0, 0), 2000, 0));
    f.page->AddObject(std::make_unique<CTranspRectangle>(f.view.get(), &units, RGB(0, 0, 255), 2000, 0));
    f.view->UpdatePrinterSettings();
    CPoint edge(3000, 15000);
    f.view->UnitToPage(&edge);
    EXPECT_EQ(f.Render().pixel(edge.x, edge.y), qRgb(255, 0, 0));
    f.page->MoveObject(1, 0);
    EXPECT_EQ(f.Render().pixel(edge.x, edge.y), qRgb(0, 0, 255));
}

TEST(ScreenDrawing, APageWithoutImageIsWhiteWithoutMarkers)
{
    ViewFixture f(QImage(), 300);
    f.view->RefPoints().push_back(std::make_unique<CRefPointTool>(f.view.get(), CPoint(50, 50)));
    const QImage shot = f.Render();
    QImage white(shot.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(shot, white);
}

TEST(ScreenDrawing, MarkersAndTheCropFrameAreInverted)
{
    ViewFixture f(CellImage(300, 300), 300);
    f.view->RefPoints().push_back(std::make_unique<CRefPointTool>(f.view.get(), CPoint(50, 50)));
    QImage shot = f.Render();
    EXPECT_EQ(shot.pixel(47, 50), Inverted(CellColor(47, 50)));
    EXPECT_EQ(shot.pixel(50, 53), Inverted(CellColor(50, 53)));
    EXPECT_EQ(shot.pixel(50, 50), CellColor(50, 50)) << "both lines invert the centre: it shows through";
    EXPECT_EQ(shot.pixel(45, 45), CellColor(45, 45));
    f.view->SetViewScale(2);
    shot = f.Render();
    // At scale 2 the marker sits in the middle of its enlarged pixel: view (101, 101).
    EXPECT_EQ(shot.pixel(98, 101), Inverted(CellColor(49, 50)));
}

} // namespace

namespace {

TEST(ScreenDrawing, AChangedImageIsConvertedAgain)
{
    ViewFixture f(CellImage(100, 100, QImage::Format_RGB888), 300);
    EXPECT_EQ(f.Render().pixel(30, 40), CellColor(30, 40));
    f.page->Image().SetImage(CellImage(100, 100, QImage::Format_RGB888).mirrored(true, false), 300, 300);
    EXPECT_EQ(f.Render().pixel(30, 40), CellColor(69, 40));
}

} // namespace

namespace {

TEST(ScreenDrawing, APageWhosePixelsWereDroppedDrawsTheSame)
{
    ViewFixture f(CellImage(120, 90, QImage::Format_RGB888), 300);
    ASSERT_TRUE(f.page->CacheImage());
    const QImage before = f.Render();
    SetPageImageBudget(1);
    ASSERT_TRUE(f.page->EvictImage());
    ASSERT_FALSE(f.page->IsImageDecoded());
    // The view asks for the pixels when it paints; they come back from the page cache.
    EXPECT_EQ(f.Render(), before);
    EXPECT_TRUE(f.page->IsImageDecoded());
    SetPageImageBudget(kDefaultPageImageBudget);
}

} // namespace
