// Selection and focus marks as drawn on the screen, and the shapes' outlines.
#include "support/FakeHost.h"

#include "platform/DeviceContext.h"
#include "objects/TranspCircle.h"
#include "objects/TranspFreehand.h"
#include "objects/TranspLine.h"
#include "objects/TranspRectangle.h"

#include <QImage>

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {
using Pixel = std::pair<int, int>;

QImage whitePage() 
{
    QImage image(200, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Walks the size of a, so b must be at least as large; here both come from whitePage.
std::set<Pixel> differing(const QImage& a, const QImage& b)
{
    std::set<Pixel> out;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                out.insert({x, y});
    return out;
}

// A centre gives the 7 by 7 pixels from 3 before it to 3 after it, so 10 covers 7 to 13.
// Overlapping squares would merge, as this is a set.
std::set<Pixel> squares(std::initializer_list<CPoint> centres)
{
    std::set<Pixel> out;
    for (const CPoint& c : centres)
        for (int y = c.y - 3; y < c.y + 4; ++y)
            for (int x = c.x - 3; x < c.x + 4; ++x)
                out.insert({x, y});
    return out;
}

// Turns the recorded 7 by 7 fills back into centres, keeping their order and any repeats, so
// comparisons also pin the order of drawing.
std::vector<CPoint> markCentres(const std::vector<DcRecord>& patBlts)
{
    std::vector<CPoint> out;
    for (const DcRecord& r : patBlts) {
        EXPECT_EQ(r.Rect().Width(), 7);
        EXPECT_EQ(r.Rect().Height(), 7);
        out.push_back(CPoint(r.Rect().left + 3, r.Rect().top + 3));
    }
    return out;
}

struct MarksFixture : ::testing::Test {
    // rect is built from the addresses of host and box, and members are initialised in the order
    // of declaration, so both must stay above it.
    FakeHost host;
    CRect box{10000, 20000, 110000, 70000};   // view pixels (10, 20, 110, 70)
    CTranspRectangle rect{&host, &box, RGB(0, 0, 0), 1000, 0};

    QImage render()
    {
        QImage image = whitePage();
        CImageDC dc(image);
        rect.Draw(&dc, false, nullptr);
        return image;
    }
    // The frame of the box with its middles.
    const std::set<Pixel> frame = squares({{10, 20}, {109, 20}, {109, 69}, {10, 69}, {60, 20}, {109, 45}, {60, 69}, {10, 45}});
};

TEST_F(MarksFixture, SelectionMarksInvertWithGreyAtTheFrameSquares)
{
    const QImage plain = render();
    rect.SetSelected(true);
    rect.SetFocused(true);   // selection wins
    const QImage selected = render();
    // Right and bottom lie just outside the box, so the far squares are centred on 109 and 69, not
    // 110 and 70. Comparing whole sets also shows that no other pixel changed.
    EXPECT_EQ(differing(plain, selected), frame);
    // The grey is combined by exclusive or: 255 ^ 128 is 127 and 0 ^ 128 is 128. Focus marks drawn
    // on top would change both values.
    EXPECT_EQ(QColor(selected.pixel(7, 17)), QColor(127, 127, 127));   // white inverted by grey 128
    EXPECT_EQ(QColor(selected.pixel(10, 20)), QColor(128, 128, 128));  // the black outline

    QImage twice = selected;
    CImageDC dc(twice);
    CTranspBaseClass::DrawSelectFrame(&dc, CRect(10, 20, 110, 70), true);
    // Inverting undoes itself: the first call takes the marks off, and the second, given swapped
    // corners, must hit the same squares to put them back.
    EXPECT_NE(twice, selected);
    CTranspBaseClass::DrawSelectFrame(&dc, CRect(110, 70, 10, 20), true);   // normalised
    EXPECT_EQ(twice, selected);
}

TEST_F(MarksFixture, FocusMarksInvertThePixels)
{
    const QImage plain = render();
    rect.SetFocused(true);
    const QImage focused = render();
    EXPECT_EQ(differing(plain, focused), frame);
    // Focus marks invert fully, so white turns black and the black outline turns white.
    EXPECT_EQ(QColor(focused.pixel(7, 17)), QColor(0, 0, 0));
    EXPECT_EQ(QColor(focused.pixel(10, 20)), QColor(255, 255, 255));

    QImage twice = focused;
    CImageDC dc(twice);
    CTranspGraphClass::DrawFocusFrame(&dc, CRect(10, 20, 110, 70), true);
    CTranspGraphClass::DrawFocusFrame(&dc, CRect(10, 20, 110, 70), true);
    EXPECT_EQ(twice, focused);
}

TEST_F(MarksFixture, MarksHideTheCaretOnlyWhenTheViewHasFocus)
{
    CRecordingDC dc;
    rect.Draw(&dc, false, nullptr);
    rect.SetSelected(true);
    rect.Draw(&dc, false, nullptr);
    EXPECT_EQ(host.caretHides, 0);
    host.focus = true;
    rect.Draw(&dc, false, nullptr);
    // One hide serves the whole frame, not one for each mark.
    EXPECT_EQ(host.caretHides, 1);
}

TEST_F(MarksFixture, OutlineWithTheObjectsPenAndNoFill)
{
    host.scale = 2;
    rect.SetLineWidth(3000);
    CRecordingDC dc;
    rect.Draw(&dc, false, nullptr);
    const std::vector<DcRecord> outline = dc.Records("Rectangle");
    ASSERT_EQ(outline.size(), 1u);
    // At scale 2 a view pixel is 500 units: 10000 becomes 20, and the line width 3000 becomes 6.
    EXPECT_EQ(outline[0].Rect(), CRect(20, 40, 220, 140));
    EXPECT_EQ(outline[0].pen, CPen(PS_SOLID, 6, RGB(0, 0, 0)));
    EXPECT_TRUE(outline[0].brush.IsNull());
    EXPECT_TRUE(dc.Records("PatBlt").empty());

    // Printing: device pixels at the given resolution, or the device's own.
    CRecordingDC printer;
    const CPoint res(300, 600);
    // Printing takes 100000 units to the inch, whatever the host's scale: 10000 becomes 30 at 300
    // across, and 20000 becomes 120 at 600 down. The pen width follows the horizontal value, 3000
    // * 300 / 100000 = 9.
    rect.Draw(&printer, true, &res);
    EXPECT_EQ(printer.Records("Rectangle").at(0).Rect(), CRect(30, 120, 330, 420));
    EXPECT_EQ(printer.Records("Rectangle").at(0).pen.width, 9);
    DcDeviceInfo device;
    device.dpiX = device.dpiY = 200;
    CRecordingDC own(device);
    rect.Draw(&own, true, nullptr);
    EXPECT_EQ(own.Records("Rectangle").at(0).Rect(), CRect(20, 40, 220, 140));
}

TEST(Marks, ShortLinesShowThreeMarksLongOnesEight)
{
    FakeHost host;
    CTranspLine flat(&host, 10000, 50000, 110000, 50000, 0, 1000, 0);
    flat.SetSelected(true);
    CRecordingDC dc;
    flat.Draw(&dc, false, nullptr);
    // A level line is marked at its two ends and its middle, on the end points themselves: 110,
    // not 109 as in a frame.
    EXPECT_EQ(markCentres(dc.Records("PatBlt")), (std::vector<CPoint>{{10, 50}, {110, 50}, {60, 50}}));
    const std::vector<DcRecord> lines = dc.Records("Polyline");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].args, (std::vector<int>{10, 50, 110, 50}));

    // The line runs from bottom right to top left, yet must be marked like a normalised box,
    // corners first and then the middles.
    CTranspLine diagonal(&host, 110000, 70000, 10000, 20000, 0, 1000, 0);
    diagonal.SetFocused(true);
    CRecordingDC dc2;
    diagonal.Draw(&dc2, false, nullptr);
    EXPECT_EQ(markCentres(dc2.Records("PatBlt")),
              (std::vector<CPoint>{{10, 20}, {109, 20}, {109, 69}, {10, 69}, {60, 20}, {109, 45}, {60, 69}, {10, 45}}));
    for (const DcRecord& r : dc2.Records("PatBlt"))
        EXPECT_EQ(r.rop, DSTINVERT);
}

TEST(Marks, CircleAndFreehandOutlines)
{
    FakeHost host;
    CTranspCircle circle(&host, 60000, 45000, 25000, RGB(1, 2, 3), 1000, 0);
    CRecordingDC dc;
    circle.Draw(&dc, false, nullptr);
    ASSERT_EQ(dc.Records("Ellipse").size(), 1u);
    EXPECT_EQ(dc.Records("Ellipse")[0].Rect(), CRect(35, 20, 85, 70));

    const CPoint points[] = {{10000, 20000}, {50000, 60000}, {30000, 10000}};
    CTranspFreehand stroke(&host, points, 3, 0, 1000, 0);
    stroke.SetSelected(true);
    CRecordingDC dc2;
    stroke.Draw(&dc2, false, nullptr);
    // An open polyline, drawn segment by segment, and the frame on its rectangle.
    const std::vector<DcRecord> segments = dc2.Records("Polyline");
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].args, (std::vector<int>{10, 20, 50, 60}));
    EXPECT_EQ(segments[1].args, (std::vector<int>{50, 60, 30, 10}));
    // The frame spans the extremes of all points, so its top is 10, from the third point, although
    // the stroke starts at 20.
    EXPECT_EQ(markCentres(dc2.Records("PatBlt")).front(), CPoint(10, 10));
    EXPECT_EQ(dc2.Records("PatBlt").size(), 8u);
}

TEST(Marks, ThickLinesWidenTheRepaintArea)
{
    FakeHost host;
    CRect box(10000, 20000, 110000, 70000);
    CTranspRectangle rect(&host, &box, 0, 7000, 0);
    CRect r;
    rect.GetRepaintRect(&r);
    EXPECT_EQ(r, CRect(7, 17, 113, 73));   // half of 7 pixels is 3: the handles cover it
    rect.SetLineWidth(10000);
    rect.GetRepaintRect(&r);
    // Half the width, 5, now exceeds the 3 pixels a handle reaches, so the pen decides the margin.
    EXPECT_EQ(r, CRect(5, 15, 115, 75));
    CTranspLine line(&host, 10000, 20000, 110000, 70000, 0, 10000, 0);
    line.GetRepaintRect(&r);
    // A line gets one pixel more on each side than a rectangle of the same box and width.
    EXPECT_EQ(r, CRect(4, 14, 116, 76));
}
}
