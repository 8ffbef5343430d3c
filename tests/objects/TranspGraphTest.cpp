// Handles and the mouse: hit codes of every class, dragging and sizing, hover cursors and
// the drag of a copy.
#include "support/FakeHost.h"
#include "ObjectTestSupport.h"

#include "platform/Clipboard.h"
#include "platform/Cursors.h"
#include "objects/TranspCheckMark.h"
#include "objects/TranspCircle.h"
#include "objects/TranspEllipse.h"
#include "objects/TranspFreehand.h"
#include "objects/TranspLine.h"
#include "objects/TranspRectangle.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// At the host's defaults (100 dots per inch, scale 1, no scroll) 1000 text units are one
// pixel, so this box lies on client pixels (10, 20, 110, 70) and its bounds on (7, 17, 113, 73).
const CRect kBox(10000, 20000, 110000, 70000);

// A rectangle whose bounds have no width, left and right both being 5. It overrides the virtual
// bounds query to test the hit code for an empty area, whatever box the object was built with.
class EmptyBounds final : public CTranspRectangle {
public:
    using CTranspRectangle::CTranspRectangle;
    void GetBoundsRect(CRect* out) override { *out = CRect(5, 5, 5, 40); }
};

struct HitCase {
    const char* what;
    CPoint point;
    HITCODE expected;
};

// GetCapture takes a pointer to a point that is not const, so each point of the table is copied
// before the call.
void expectHits(CTranspGraphClass& object, const std::vector<HitCase>& cases)
{
    for (const HitCase& c : cases) {
        CPoint p = c.point;
        EXPECT_EQ(object.GetCapture(&p), c.expected) << c.what << " at " << p.x << "," << p.y;
    }
}

TEST(HitCodes, PerClass)
{
    FakeHost host;
    CTranspRectangle rect(&host, &kBox, 0, 0, 0);
    // The handle bands are 7 pixels deep inside the bounds: 7 to 13 at the left, 106 to 112 at the
    // right, 17 to 23 at the top and 66 to 72 at the bottom. Where two bands cross, the corner
    // wins. The right and bottom bounds, 113 and 73, are already outside.
    expectHits(rect, {{"top-left corner", {7, 17}, HIT_TOPLEFT},
                      {"inner end of the corner", {13, 23}, HIT_TOPLEFT},
                      {"right of the left band on the top band", {14, 17}, HIT_TOP},
                      {"top-right corner", {112, 17}, HIT_TOPRIGHT},
                      {"bottom-right corner", {112, 72}, HIT_BOTTOMRIGHT},
                      {"bottom-left corner", {7, 72}, HIT_BOTTOMLEFT},
                      {"left edge", {13, 40}, HIT_LEFT},
                      {"top edge", {60, 17}, HIT_TOP},
                      {"right edge", {106, 40}, HIT_RIGHT},
                      {"bottom edge", {60, 66}, HIT_BOTTOM},
                      {"body", {60, 40}, HIT_BODY},
                      {"body's first pixel", {14, 24}, HIT_BODY},
                      {"right of the bounds", {113, 40}, HIT_NONE},
                      {"below the bounds", {60, 73}, HIT_NONE},
                      {"left of the bounds", {6, 40}, HIT_NONE}});

    CTranspEllipse ellipse(&host, &kBox, 0, 0, 0);
    expectHits(ellipse, {{"corner", {7, 17}, HIT_TOPLEFT}, {"edge", {112, 40}, HIT_RIGHT}});

    // Centre (60, 45) pixels, radius 25: bounds (32, 17, 88, 73).
    CTranspCircle circle(&host, 60000, 45000, 25000, 0, 0, 0);
    // A circle is sized by its radius alone, so its corners move it and only the four edges resize
    // it.
    expectHits(circle, {{"top-left corner", {32, 17}, HIT_BODY},
                        {"bottom-right corner", {87, 72}, HIT_BODY},
                        {"top-right corner", {87, 17}, HIT_BODY},
                        {"bottom-left corner", {32, 72}, HIT_BODY},
                        {"left edge", {32, 45}, HIT_LEFT},
                        {"top edge", {60, 17}, HIT_TOP},
                        {"right edge", {87, 45}, HIT_RIGHT},
                        {"bottom edge", {60, 72}, HIT_BOTTOM},
                        {"outside", {31, 45}, HIT_NONE}});

    CTranspCheckMark mark(&host, kBox, 0, 0, 0);
    // A check mark is the reverse of a circle: the tested corners size it, while its edges move
    // it.
    expectHits(mark, {{"top-left corner", {7, 17}, HIT_TOPLEFT},
                      {"bottom-right corner", {112, 72}, HIT_BOTTOMRIGHT},
                      {"left edge", {7, 40}, HIT_BODY},
                      {"top edge", {60, 17}, HIT_BODY},
                      {"right edge", {112, 40}, HIT_BODY},
                      {"bottom edge", {60, 72}, HIT_BODY},
                      {"outside", {6, 40}, HIT_NONE}});

    // End points at (10, 20) and (110, 70) pixels: 6 x 6 squares around them.
    CTranspLine line(&host, 10000, 20000, 110000, 70000, 0, 0, 0);
    // The squares reach from 3 pixels before the end point to 2 after it, 7 to 12 and 107 to 112
    // across. Between them the bounds count as body.
    expectHits(line, {{"first end square", {7, 17}, HIT_TOPLEFT},
                      {"first end square's last pixel", {12, 22}, HIT_TOPLEFT},
                      {"past the first square", {13, 23}, HIT_BODY},
                      {"second end square", {107, 67}, HIT_BOTTOMRIGHT},
                      {"second end square's last pixel", {112, 72}, HIT_BOTTOMRIGHT},
                      {"middle", {60, 45}, HIT_BODY},
                      {"outside the bounds", {113, 73}, HIT_NONE}});

    const CPoint points[] = {{10000, 20000}, {20000, 30000}};
    CTranspFreehand stroke(&host, points, 2, 0, 0, 0);
    // A stroke answers body even for a point far from it, so this hit code cannot tell whether the
    // mouse is over the stroke.
    expectHits(stroke, {{"anywhere", {0, 0}, HIT_BODY}, {"far away", {500, 500}, HIT_BODY}});

    EmptyBounds empty(&host, &kBox, 0, 0, 0);
    // Since the right bound is exclusive, bounds of no width contain no pixel, not even their own
    // corner (5, 5).
    expectHits(empty, {{"on the empty bounds", {5, 5}, HIT_NONE}, {"beside them", {5, 10}, HIT_NONE}});
}

TEST(HitCodes, FollowTheViewScaleAndScroll)
{
    // The left edge lies at 10 * 2 - 10 = 10 client pixels and the top at 20 * 2 = 40. The 3 pixel
    // margin of the handles is not scaled, so the corner begins at (7, 37).
    FakeHost host;
    host.scale = 2;
    host.scroll = CPoint(10, 0);
    CTranspRectangle rect(&host, &kBox, 0, 0, 0);
    // Page (10, 20, 110, 70) is view (20, 40, 220, 140) and client (10, 40, 210, 140).
    expectHits(rect, {{"corner", {7, 37}, HIT_TOPLEFT}, {"outside", {6, 37}, HIT_NONE}, {"body", {100, 90}, HIT_BODY}});
}

TEST(HitCodes, MirroredForABoxDraggedAcrossItsEdges)
{
    // One row per code, with the code expected after a flip across, a flip down and both. A flip
    // across swaps left and right, a flip down swaps top and bottom, and a corner changes in the
    // part that was flipped.
    struct Mirror {
        HITCODE code;
        HITCODE horizontal, vertical, both;
    };
    const Mirror table[] = {
        {HIT_NONE, HIT_NONE, HIT_NONE, HIT_NONE},
        {HIT_BODY, HIT_BODY, HIT_BODY, HIT_BODY},
        {HIT_LEFT, HIT_RIGHT, HIT_LEFT, HIT_RIGHT},
        {HIT_TOP, HIT_TOP, HIT_BOTTOM, HIT_BOTTOM},
        {HIT_RIGHT, HIT_LEFT, HIT_RIGHT, HIT_LEFT},
        {HIT_BOTTOM, HIT_BOTTOM, HIT_TOP, HIT_TOP},
        {HIT_TOPLEFT, HIT_TOPRIGHT, HIT_BOTTOMLEFT, HIT_BOTTOMRIGHT},
        {HIT_TOPRIGHT, HIT_TOPLEFT, HIT_BOTTOMRIGHT, HIT_BOTTOMLEFT},
        {HIT_BOTTOMRIGHT, HIT_BOTTOMLEFT, HIT_TOPRIGHT, HIT_TOPLEFT},
        {HIT_BOTTOMLEFT, HIT_BOTTOMRIGHT, HIT_TOPLEFT, HIT_TOPRIGHT},
    };
    for (const Mirror& m : table) {
        EXPECT_EQ(CTranspGraphClass::MirrorHitCode(m.code, false, false), m.code);
        EXPECT_EQ(CTranspGraphClass::MirrorHitCode(m.code, true, false), m.horizontal) << m.code;
        EXPECT_EQ(CTranspGraphClass::MirrorHitCode(m.code, false, true), m.vertical) << m.code;
        EXPECT_EQ(CTranspGraphClass::MirrorHitCode(m.code, true, true), m.both) << m.code;
    }
    // A value that is not a handle code must come out as HIT_NONE and not as some handle.
    EXPECT_EQ(CTranspGraphClass::MirrorHitCode(static_cast<HITCODE>(10), true, true), HIT_NONE);
}

struct DragFixture : ::testing::Test {
    FakeHost host;
    // Presses at the first point, moves through the others with the left button held and releases
    // at the last one. The list must not be empty, because the release reads its last element.
    void drag(CTranspGraphClass& o, CPoint from, std::initializer_list<CPoint> to, unsigned flags = 0)
    {
        o.OnLButtonDown(flags, from);
        for (const CPoint& p : to)
            o.OnMouseMove(flags | MK_LBUTTON, p);
        o.OnLButtonUp(flags, *(to.end() - 1));
    }
};

TEST_F(DragFixture, AnEdgeDraggedAcrossTheOppositeOneIsNormalisedOnRelease)
{
    CTranspRectangle rect(&host, &kBox, 0, 0, 0);
    rect.AddUndo();
    // Pixel 112 lies in the right band, 2 pixels beyond the edge at 110. The drag works with the
    // distance moved, so the edge need not be hit exactly.
    rect.OnLButtonDown(0, CPoint(112, 40));
    EXPECT_EQ(rect.GetHitCode(), HIT_RIGHT);
    rect.OnMouseMove(MK_LBUTTON, CPoint(0, 40));
    // The move of -112 pixels takes the right edge from 110000 to -2000. Until the release the box
    // stays inverted, with its right edge left of its left one.
    EXPECT_EQ(rect.GetRect(), CRect(10000, 20000, -2000, 70000));
    rect.OnLButtonUp(0, CPoint(0, 40));
    EXPECT_EQ(rect.GetRect(), CRect(-2000, 20000, 10000, 70000));
    EXPECT_EQ(rect.GetHitCode(), HIT_NONE);
    EXPECT_GT(host.modifiedCount, 0);
    // The state recorded before the press holds the old box, so one undo takes back the whole
    // drag.
    rect.Undo();
    EXPECT_EQ(rect.GetRect(), kBox);
}

TEST_F(DragFixture, CornersMoveTwoEdgesAndTheBodyMovesAll)
{
    CTranspEllipse ellipse(&host, &kBox, 0, 0, 0);
    // The bottom-left corner moves 10 pixels right and 10 down, which changes the left and bottom
    // edges only.
    drag(ellipse, {7, 72}, {{17, 82}});
    EXPECT_EQ(ellipse.GetRect(), CRect(20000, 20000, 110000, 80000));
    // The two moves of (-5, 5) pixels add up to (-10, 10), since each one counts from the point
    // before it. All four edges shift and the size stays.
    drag(ellipse, {60, 45}, {{55, 50}, {50, 55}});
    EXPECT_EQ(ellipse.GetRect(), CRect(10000, 30000, 100000, 90000));
}

TEST_F(DragFixture, TheCirclesRadiusFlipsToTheOppositeEdge)
{
    CTranspCircle circle(&host, 60000, 45000, 25000, 0, 0, 0);
    // The left edge is at 60 - 25 = 35 and the press at 33. Moving 60 pixels right takes the edge
    // to 95, which is 35 past the centre, so the radius is 35000 and the dragged handle becomes
    // the right one.
    circle.OnLButtonDown(0, CPoint(33, 45));
    EXPECT_EQ(circle.GetHitCode(), HIT_LEFT);
    circle.OnMouseMove(MK_LBUTTON, CPoint(93, 45));
    EXPECT_EQ(circle.GetRadius(), 35000);
    EXPECT_EQ(circle.GetHitCode(), HIT_RIGHT);
    // The handle is now the right edge, so 10 more pixels to the right enlarge the radius by 10000
    // instead of shrinking it.
    circle.OnMouseMove(MK_LBUTTON, CPoint(103, 45));
    EXPECT_EQ(circle.GetRadius(), 45000);
    EXPECT_EQ(circle.GetCenter(), CPoint(60000, 45000));
    circle.OnLButtonUp(0, CPoint(103, 45));

    // The top edge (bounds from y = -3) dragged down past the centre continues as the
    // bottom edge.
    circle.OnLButtonDown(0, CPoint(60, -2));
    EXPECT_EQ(circle.GetHitCode(), HIT_TOP);
    // The top edge is at 45 - 45 = 0, and 95 pixels down take it to 95. That is 50 below the
    // centre, hence a radius of 50000 and a switch to the bottom handle.
    circle.OnMouseMove(MK_LBUTTON, CPoint(60, 93));
    EXPECT_EQ(circle.GetHitCode(), HIT_BOTTOM);
    EXPECT_EQ(circle.GetRadius(), 50000);
    EXPECT_EQ(circle.GetRect(), CRect(10000, -5000, 110000, 95000));
}

TEST_F(DragFixture, LineEndsMoveApartAndTheLineMarksTheDocumentModified)
{
    CTranspLine line(&host, 10000, 20000, 110000, 70000, 0, 0, 0);
    // The press falls in the square around the second point, so only that point moves, by 10 and
    // 20 pixels.
    drag(line, {110, 70}, {{120, 90}});
    EXPECT_EQ(line.GetPoint1(), CPoint(10000, 20000));
    EXPECT_EQ(line.GetPoint2(), CPoint(120000, 90000));
    EXPECT_EQ(host.modifiedCount, 1);
    drag(line, {10, 20}, {{0, 0}});
    EXPECT_EQ(line.GetPoint1(), CPoint(0, 0));
    // The line now runs from (0, 0) to (120, 90) pixels. The press between the end squares hits
    // the body, so both points shift by 10000. Each of the three drags marked the document
    // modified once.
    drag(line, {60, 50}, {{70, 50}});
    EXPECT_EQ(line.GetPoint1(), CPoint(10000, 0));
    EXPECT_EQ(line.GetPoint2(), CPoint(130000, 90000));
    EXPECT_EQ(host.modifiedCount, 3);
}

TEST_F(DragFixture, AFreehandStrokeIsMovedNeverResizedAndItsUndoRestoresItsPlace)
{
    const CPoint points[] = {{10000, 20000}, {50000, 60000}, {30000, 10000}};
    CTranspFreehand stroke(&host, points, 3, 0, 0, 0);
    // The rectangle spans the smallest to the largest coordinates of all points, plus one at the
    // right and bottom because those edges are exclusive.
    EXPECT_EQ(stroke.GetRect(), CRect(10000, 10000, 50001, 60001));
    stroke.AddUndo();
    // The press is on the corner of the stroke's rectangle, yet each point is shifted by the same
    // (5000, 20000).
    drag(stroke, {10, 10}, {{15, 30}});
    EXPECT_EQ(stroke.GetPoints(), (std::vector<CPoint>{{15000, 40000}, {55000, 80000}, {35000, 30000}}));
    stroke.Undo();
    EXPECT_EQ(stroke.GetPoints(), (std::vector<CPoint>(points, points + 3)));

    const CPoint single(5000, 7000);
    CTranspFreehand dot(&host, &single, 1, 0, 0, 0);
    // Because of that extra unit a single point still has a rectangle that is not empty.
    EXPECT_EQ(dot.GetRect(), CRect(5000, 7000, 5001, 7001));
}

TEST_F(DragFixture, ACheckMarkEdgeMovesTheWholeBox)
{
    CTranspCheckMark mark(&host, kBox, 0, 0, 0);
    // An edge of a check mark counts as body, so the 10 pixels go to both sides and the width
    // stays 100000.
    drag(mark, {7, 40}, {{17, 40}});
    EXPECT_EQ(mark.GetRect(), CRect(20000, 20000, 120000, 70000));
}

TEST_F(DragFixture, CtrlClickStartsADragOfACopy)
{
    // The drag begins inside the button press, so the recorder has to be in place before it.
    RecordingDragSource source;
    const unsigned format = RegisterClipboardFormat("Corvid Applications Transparent Objects");
    CTranspBaseClass::SetClipboardFormat(format);
    CTranspRectangle rect(&host, &kBox, 0, 0, 0);
    // The false result goes with a press that did not begin a move. That is why the later mouse
    // move, even with the button held, leaves the rectangle where it was.
    EXPECT_FALSE(rect.OnLButtonDown(MK_CONTROL, CPoint(60, 40)));
    ASSERT_EQ(source.drags, 1);
    EXPECT_EQ(source.lastAllowed, DROPEFFECT_COPY);
    ASSERT_TRUE(source.lastData);
    EXPECT_EQ(BlockBytes(GetMimeFormat(*source.lastData, format)).toHex(), BlockBytes(rect.GetObData()).toHex());
    rect.OnMouseMove(MK_LBUTTON | MK_CONTROL, CPoint(90, 40));
    EXPECT_EQ(rect.GetRect(), kBox);
    EXPECT_EQ(host.modifiedCount, 0);
}

TEST_F(DragFixture, LeavingTheWindowPutsTheObjectBackAndDragsACopy)
{
    RecordingDragSource source;
    const unsigned format = RegisterClipboardFormat("Corvid Applications Transparent Objects");
    CTranspBaseClass::SetClipboardFormat(format);
    CTranspRectangle rect(&host, &kBox, 0, 0, 0);
    rect.OnLButtonDown(0, CPoint(60, 40));
    EXPECT_TRUE(rect.OnMouseMove(MK_LBUTTON, CPoint(70, 40)));
    EXPECT_EQ(rect.GetRect().left, 20000);
    // At x = 900 the mouse is outside the window. The 10 pixels already moved are taken back
    // before the copy is dragged, and false tells the caller that the object no longer follows the
    // mouse.
    EXPECT_FALSE(rect.OnMouseMove(MK_LBUTTON, CPoint(900, 40)));
    EXPECT_EQ(rect.GetRect(), kBox);
    ASSERT_EQ(source.drags, 1);
    // Builds an object from the dragged block as a drop would: it keeps the size of 100000 by
    // 50000 but gets its top-left at the origin.
    CTranspRectangle dropped(nullptr, GetMimeFormat(*source.lastData, format), 0, 0, 0);
    EXPECT_EQ(dropped.GetRect(), CRect(0, 0, 100000, 50000));
    // The drag has ended for the object: further moves only hover.
    rect.OnMouseMove(MK_LBUTTON, CPoint(80, 40));
    EXPECT_EQ(rect.GetRect(), kBox);
}

TEST_F(DragFixture, HoverSetsTheCursorOfTheHandle)
{
    CTranspRectangle rect(&host, &kBox, 0, 0, 0);
    CTranspCircle circle(&host, 60000, 45000, 25000, 0, 0, 0);
    // The body cursor comes from the program's resources, so the expected shape is read from it
    // and not written into the table.
    const QCursor body = LoadCursor(192);
    struct Hover {
        CTranspGraphClass* object;
        CPoint point;
        Qt::CursorShape shape;
    };
    // Opposite handles share a cursor, as both size along the same line. The circle's corner shows
    // the body cursor because it moves the circle.
    const Hover cases[] = {
        {&rect, {7, 40}, Qt::SizeHorCursor},       {&rect, {112, 40}, Qt::SizeHorCursor},
        {&rect, {60, 17}, Qt::SizeVerCursor},      {&rect, {60, 72}, Qt::SizeVerCursor},
        {&rect, {7, 17}, Qt::SizeFDiagCursor},     {&rect, {112, 72}, Qt::SizeFDiagCursor},
        {&rect, {112, 17}, Qt::SizeBDiagCursor},   {&rect, {7, 72}, Qt::SizeBDiagCursor},
        {&rect, {60, 40}, body.shape()},           {&circle, {32, 17}, body.shape()},
    };
    for (const Hover& h : cases) {
        // Clearing the list first lets the size check prove that a hover sets the cursor exactly
        // once.
        host.cursors.clear();
        EXPECT_TRUE(h.object->OnMouseMove(0, h.point));
        ASSERT_EQ(host.cursors.size(), 1) << h.point.x << "," << h.point.y;
        EXPECT_EQ(host.cursors[0].shape(), h.shape) << h.point.x << "," << h.point.y;
    }
    host.cursors.clear();
    rect.OnMouseMove(0, CPoint(300, 300));
    // Away from the object no cursor is set, so whatever the view shows stays.
    EXPECT_TRUE(host.cursors.isEmpty());
}
}
