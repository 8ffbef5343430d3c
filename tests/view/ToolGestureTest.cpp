// The drawing tools driven through their gestures on a real view, off-screen. What the window
// shows is read back from its backing store, so these checks see exactly the repaints the
// tools asked for (and the blit of a scroll), not a fresh paint.
#include "ViewTestSupport.h"

#include "objects/TranspFreehand.h"

#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace viewtest;

namespace {

QRgb Inverted(QRgb c) { return qRgb(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c)); }

// Collects the areas the window repaints.
class PaintRecorder final : public QObject {
public:
    explicit PaintRecorder(QWidget* viewport) { viewport->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

class ToolGesture : public ::testing::Test {
protected:
    ToolGesture() : f(CellImage(1200, 1200), 300), recorder(f.view->viewport())
    {
        before = Screen();
        recorder.painted = QRegion();
    }

    // The window's pixels once every pending repaint is done.
    QImage Screen()
    {
        QCoreApplication::processEvents();
        const QRect client = f.view->viewport()->rect();
        return f.view->screen()
            ->grabWindow(f.view->winId(), client.x(), client.y(), client.width(), client.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    QWidget* Viewport() { return f.view->viewport(); }
    void Press(QPoint p) { QTest::mousePress(Viewport(), Qt::LeftButton, {}, p); }
    void Move(QPoint p) { QTest::mouseMove(Viewport(), p); }
    void Release(QPoint p) { QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, p); }
    QRegion TakePainted()
    {
        QCoreApplication::processEvents();
        QRegion r = recorder.painted;
        recorder.painted = QRegion();
        return r;
    }
    // Each point shows the inverse of the page beneath it.
    void ExpectInverted(const QImage& shot, std::initializer_list<QPoint> points)
    {
        for (QPoint p : points)
            EXPECT_EQ(shot.pixel(p), Inverted(before.pixel(p))) << p.x() << "," << p.y();
    }
    void ExpectUnchanged(const QImage& shot, std::initializer_list<QPoint> points)
    {
        for (QPoint p : points)
            EXPECT_EQ(shot.pixel(p), before.pixel(p)) << p.x() << "," << p.y();
    }

    ViewFixture f;
    PaintRecorder recorder;
    QImage before;
};

TEST_F(ToolGesture, RectangleBandRepaintsOnlyItsOutline)
{
    f.relay.mode = MODE_RECTANGLE;
    Press({50, 50});
    Move({250, 200});
    QImage shot = Screen();
    ExpectInverted(shot, {{50, 50}, {150, 50}, {50, 120}, {249, 120}, {150, 199}});
    ExpectUnchanged(shot, {{150, 120}, {251, 120}, {150, 201}});
    TakePainted();
    Move({260, 210});
    EXPECT_FALSE(TakePainted().contains(QPoint(150, 120))) << "the band's inside is never repainted";
    shot = Screen();
    ExpectInverted(shot, {{259, 120}, {150, 209}});
    ExpectUnchanged(shot, {{249, 120}, {150, 199}});
    Release({260, 210});
    // The band leaves nothing behind: the window shows what a fresh paint shows, the new
    // rectangle included.
    EXPECT_EQ(Screen(), f.Render());
    EXPECT_EQ(f.page->Objects().size(), 1);
    EXPECT_FALSE(f.view->RectTool().IsDrawing());
}

TEST_F(ToolGesture, EveryBandLeavesTheWindowAsItWas)
{
    const struct {
        int mode;
        QPoint from, to;
    } gestures[] = {
        {MODE_ELLIPSE, {40, 40}, {200, 130}}, {MODE_CIRCLE, {150, 150}, {190, 100}},
        {MODE_LINE, {10, 280}, {390, 5}},     {MODE_FREEHAND, {30, 30}, {300, 250}},
        {MODE_SELECT, {300, 20}, {20, 280}},  {MODE_CROP, {60, 70}, {180, 160}},
    };
    for (const auto& g : gestures) {
        f.relay.mode = g.mode;
        Press(g.from);
        for (int k = 1; k <= 5; ++k)
            Move(g.from + (g.to - g.from) * k / 5);
        const QImage during = Screen();
        EXPECT_NE(during, before) << g.mode;
        Release(g.to);
        if (g.mode == MODE_CROP) {
            // The crop frame stays until it is removed.
            EXPECT_NE(Screen(), before);
            f.view->CropTool().Kill();
        }
        // Nothing of the band stays; the shapes it made are painted as any object is.
        EXPECT_EQ(Screen(), f.Render()) << g.mode;
    }
}

TEST_F(ToolGesture, CircleFromItsCentre)
{
    CPoint a(10, 10);
    CPoint b(13, 14);
    CDrawCircle& circle = f.view->CircleTool();
    circle.MouseDown(f.view.get(), &a);
    circle.MouseMove(&b);
    EXPECT_EQ(circle.GetRadius(), 5);
    EXPECT_EQ(CDrawCircle::CalcRect(a, b), CRect(5, 5, 15, 15));
    EXPECT_EQ(circle.GetCenter(), a);
    const QImage shot = Screen();
    ExpectInverted(shot, {{5, 10}, {10, 5}});
    ExpectUnchanged(shot, {{10, 10}, {4, 10}});
    CRect out;
    circle.MouseUp(&out);
    EXPECT_EQ(out, CRect(10, 10, 13, 14));
    EXPECT_EQ(Screen(), before);
}

TEST_F(ToolGesture, CropKeepsAThinRectangleAndDropsADot)
{
    f.relay.mode = MODE_CROP;
    f.view->SetViewScale(1);
    Press({20, 20});
    Move({20, 49});
    Release({20, 49});
    EXPECT_EQ(f.view->CropTool().GetRect(), CRect(20, 20, 21, 50));
    const QImage kept = Screen();
    ExpectInverted(kept, {{20, 20}, {20, 49}});
    Press({100, 100});
    EXPECT_TRUE(f.view->CropTool().IsEmpty()) << "a press off the frame removes it";
    Release({100, 100});
    EXPECT_TRUE(f.view->CropTool().IsEmpty());
    EXPECT_EQ(Screen(), before);
}

TEST_F(ToolGesture, CropHandlesInBandOrder)
{
    f.relay.mode = MODE_CROP;
    Press({100, 100});
    Move({199, 159});
    Release({199, 159});
    ASSERT_EQ(f.view->CropTool().GetRect(), CRect(100, 100, 200, 160));
    const struct {
        CPoint p;
        int code;
    } cases[] = {
        {{98, 98}, 6},  {{202, 98}, 7},  {{202, 162}, 8}, {{98, 162}, 9},  {{99, 130}, 2}, {{150, 99}, 3},
        {{201, 130}, 4}, {{150, 161}, 5}, {{150, 130}, 1}, {{50, 50}, 0},  {{203, 130}, 0}, {{96, 130}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.view->CropTool().GetCapture(&c.p), c.code) << c.p.x << "," << c.p.y;
    // Dragging the top-left handle moves only that corner.
    Press({98, 98});
    Move({88, 93});
    Release({88, 93});
    EXPECT_EQ(f.view->CropTool().GetRect(), CRect(90, 95, 200, 160));
}

TEST_F(ToolGesture, ASmallCropRectangleHasNoInside)
{
    f.relay.mode = MODE_CROP;
    Press({10, 10});
    Move({13, 13});
    Release({13, 13});
    ASSERT_EQ(f.view->CropTool().GetRect(), CRect(10, 10, 14, 14));
    for (int y = 8; y < 16; ++y)
        for (int x = 8; x < 16; ++x) {
            CPoint p(x, y);
            EXPECT_NE(f.view->CropTool().GetCapture(&p), 1);
        }
}

TEST_F(ToolGesture, PolygonClosesOnItsFirstVertex)
{
    f.relay.mode = MODE_POLYGON;
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, {20, 20});
    Move({200, 30});
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, {200, 30});
    Move({120, 200});
    // A double click: its first click is a press like any other, its second the double click.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, {120, 200});
    QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, {120, 200});
    EXPECT_FALSE(f.view->PolygonTool().IsStarted());
    // The closed outline became a freehand object (page pixels are client pixels here; a page
    // pixel at 300 dpi is 333.3 text units, rounded).
    ASSERT_EQ(f.page->Objects().size(), 1);
    auto* stroke = dynamic_cast<CTranspFreehand*>(f.page->Objects().first());
    ASSERT_NE(stroke, nullptr);
    EXPECT_EQ(stroke->GetPoints(), (std::vector<CPoint>{{6667, 6667}, {66667, 10000}, {40000, 66667}, {6667, 6667}}));
    EXPECT_TRUE(f.view->PolygonTool().GetPoints().empty());
    // The object is drawn in the line colour (black, one pixel) where the segments were.
    const QImage shot = Screen();
    EXPECT_EQ(shot.pixel(110, 25), qRgb(0, 0, 0));
    EXPECT_EQ(shot, f.Render());
}

TEST_F(ToolGesture, AScrollInTheMiddleOfAPolygonKeepsItsPlaceOnThePage)
{
    f.relay.mode = MODE_POLYGON;
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, {50, 100});
    Move({150, 100});
    f.ScrollTo(CPoint(0, 40));
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, {150, 100});
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, {150, 150});
    QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, {150, 150});
    // The first vertex keeps its page point (50, 100) although the page scrolled under it.
    ASSERT_EQ(f.page->Objects().size(), 1);
    auto* stroke = dynamic_cast<CTranspFreehand*>(f.page->Objects().first());
    ASSERT_NE(stroke, nullptr);
    EXPECT_EQ(stroke->GetPoints(),
              (std::vector<CPoint>{{16667, 33333}, {50000, 46667}, {50000, 63333}, {16667, 33333}}));
    const QImage scrolled = Screen();
    // Its first side runs from client (50, 60) to (150, 100) now.
    EXPECT_EQ(scrolled.pixel(100, 80), qRgb(0, 0, 0)) << "the first side moved with the page";
    EXPECT_EQ(scrolled, f.Render());
}

TEST_F(ToolGesture, ZoomRectangleAndZoomOut)
{
    f.relay.mode = MODE_ZOOMIN;
    Press({100, 100});
    Move({149, 124});
    Release({149, 124});
    // 50 x 25 page pixels in a 400 x 300 window: f = min(8, 12) = 8.
    EXPECT_EQ(f.view->GetViewScale(), 8);
    EXPECT_EQ(Screen(), f.Render());
    f.relay.mode = MODE_ZOOMOUT;
    Press({200, 150});
    Release({200, 150});
    EXPECT_EQ(f.view->GetViewScale(), 7);
}

TEST_F(ToolGesture, CrossHairAndBrushOutlineFollowTheMouse)
{
    f.relay.mode = MODE_BASEPOINT;
    Move({100, 80});
    QImage shot = Screen();
    ExpectInverted(shot, {{0, 80}, {399, 80}, {100, 0}, {100, 299}});
    ExpectUnchanged(shot, {{100, 80}, {101, 81}});
    Move({120, 90});
    shot = Screen();
    ExpectUnchanged(shot, {{0, 80}, {100, 0}});
    ExpectInverted(shot, {{0, 90}, {120, 0}});
    // A scroll blits the page but the cross-hair stays on the window.
    f.ScrollTo(CPoint(13, 17));
    EXPECT_EQ(Screen(), f.Render());
    f.view->CrossLineTool().Kill();
    EXPECT_EQ(Screen(), f.Render());

    f.view->BrushTool().SetSize(10, 10);
    f.relay.mode = MODE_ERASER;
    Move({50, 50});
    CRect square;
    f.view->BrushTool().GetCurRect(&square);
    EXPECT_EQ(square, CRect(45, 45, 55, 55));
    shot = Screen();
    f.view->BrushTool().Hide();
    const QImage hidden = Screen();
    EXPECT_EQ(hidden, f.Render());
    EXPECT_EQ(shot.pixel(44, 50), Inverted(hidden.pixel(44, 50)));
}

TEST_F(ToolGesture, AReferenceMarkerDragged)
{
    f.view->RefPoints().push_back(std::make_unique<CRefPointTool>(f.view.get(), CPoint(50, 50)));
    f.view->InvalidateRect(CRect(0, 0, 400, 300));
    const QImage withMarker = Screen();
    EXPECT_EQ(withMarker.pixel(47, 50), Inverted(before.pixel(47, 50)));
    CRefPointTool& marker = *f.view->RefPoints().front();
    CPoint mouse(52, 52);
    marker.StartMove(&mouse);
    EXPECT_EQ(Screen(), withMarker) << "the dragged marker takes the place of the painted one";
    mouse = CPoint(82, 62);
    marker.MoveTo(&mouse);
    QImage shot = Screen();
    EXPECT_EQ(shot.pixel(77, 60), Inverted(before.pixel(77, 60)));
    EXPECT_EQ(shot.pixel(47, 50), before.pixel(47, 50));
    marker.StopMove();
    EXPECT_EQ(marker.GetPagePoint(), CPoint(80, 60));
    EXPECT_EQ(Screen(), f.Render());
}

} // namespace

namespace {

TEST_F(ToolGesture, AScrollAtAnEnlargingScaleJoinsWithoutSeams)
{
    f.view->SetViewScale(5);
    Screen();
    for (CPoint scroll : {CPoint(7, 0), CPoint(7, 13), CPoint(2, 13), CPoint(2, 1)}) {
        f.ScrollTo(scroll);
        EXPECT_EQ(Screen(), f.Render()) << scroll.x << "," << scroll.y;
    }
}

TEST_F(ToolGesture, TheCaretIsPaintedInverted)
{
    f.view->Caret().Create(2, 12);
    f.view->Caret().SetPos(CPoint(30, 40));
    f.view->Caret().Show();
    QImage shot = Screen();
    ExpectInverted(shot, {{30, 40}, {31, 51}});
    ExpectUnchanged(shot, {{32, 40}, {30, 52}});
    f.view->Caret().Hide();
    EXPECT_EQ(Screen(), before);
}

TEST_F(ToolGesture, ASingleClickMakesNoFreehandStroke)
{
    f.relay.mode = MODE_FREEHAND;
    Press({40, 40});
    EXPECT_EQ(f.view->FreehandTool().GetPoints(), std::vector<CPoint>{CPoint(40, 40)});
    EXPECT_TRUE(f.view->FreehandTool().IsEmpty());
    Release({40, 40});
    EXPECT_TRUE(f.page->Objects().isEmpty());
    EXPECT_TRUE(f.view->FreehandTool().GetPoints().empty());
    EXPECT_FALSE(f.doc.IsModified());
    EXPECT_EQ(Screen(), before);
}

} // namespace

namespace {

TEST_F(ToolGesture, AFreehandMoveRepaintsOnlyItsNewPiece)
{
    f.relay.mode = MODE_FREEHAND;
    Press({20, 20});
    Move({100, 20});
    TakePainted();
    Move({100, 100});
    const QRegion painted = TakePainted();
    EXPECT_TRUE(painted.contains(QPoint(100, 60)));
    EXPECT_FALSE(painted.contains(QPoint(60, 20))) << "the stroke drawn before stays as it is";
    const QImage shot = Screen();
    ExpectInverted(shot, {{60, 20}, {100, 60}});
    EXPECT_EQ(f.view->FreehandTool().GetPoints(), (std::vector<CPoint>{{20, 20}, {100, 20}, {100, 100}}));
    Release({100, 100});
    ASSERT_EQ(f.page->Objects().size(), 1);
    auto* stroke = dynamic_cast<CTranspFreehand*>(f.page->Objects().first());
    ASSERT_NE(stroke, nullptr);
    EXPECT_EQ(stroke->GetPoints().size(), 3u);
    EXPECT_EQ(Screen(), f.Render());
}

} // namespace
