// The device context's state: selected objects, saved states, origins, device capabilities,
// and the recording back end that tests of drawing code rely on.
#include "platform/DeviceContext.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(DcStateTest, SelectObjectAnswersTheObjectItReplaces)
{
    CRecordingDC dc;
    const CPen red(PS_SOLID, 3, RGB(255, 0, 0));
    EXPECT_EQ(dc.SelectObject(red), GetStockObject(BLACK_PEN).Pen()) << "a new device context holds the black pen";
    const CPen old = dc.SelectObject(CPen(PS_DOT, 1, RGB(0, 0, 0)));
    EXPECT_EQ(old, red);
    EXPECT_EQ(dc.SelectObject(CBrush(RGB(1, 2, 3))), GetStockObject(WHITE_BRUSH).Brush());

    const CGdiObject previous = dc.SelectStockObject(NULL_BRUSH);
    ASSERT_TRUE(previous.IsBrush());
    // The brush was selected from a temporary that no longer exists, so the context has to hold
    // its own copy.
    EXPECT_EQ(previous.Brush(), CBrush(RGB(1, 2, 3)));
    EXPECT_TRUE(dc.GetCurrentBrush().IsNull());
    EXPECT_EQ(GetStockObject(HOLLOW_BRUSH), GetStockObject(NULL_BRUSH));
    EXPECT_TRUE(dc.SelectStockObject(NULL_PEN).IsPen());
    EXPECT_TRUE(dc.GetCurrentPen().IsNull());
    EXPECT_TRUE(dc.SelectObject(GetStockObject(99)).IsNull()) << "an unknown stock object selects nothing";
    EXPECT_TRUE(dc.GetCurrentPen().IsNull());
}

TEST(DcStateTest, RestoreDcBringsBackEverythingSaved)
{
    CRecordingDC dc;
    dc.SelectObject(CPen(PS_SOLID, 2, RGB(1, 1, 1)));
    dc.MoveTo(5, 6);
    // SaveDC answers the depth of the stack, counted from 1, which RestoreDC later accepts as a
    // positive argument.
    const int first = dc.SaveDC();
    EXPECT_EQ(first, 1);

    // Moves the state away from what was saved, so that the checks after the last restore cannot
    // pass by accident. A new attribute needs a change here and a check there.
    dc.SelectObject(CPen(PS_DOT, 1, RGB(2, 2, 2)));
    dc.SelectStockObject(NULL_BRUSH);
    dc.SetROP2(R2_NOT);
    dc.SetBkMode(TRANSPARENT);
    dc.SetBkColor(RGB(9, 9, 9));
    dc.SetTextColor(RGB(8, 8, 8));
    dc.SetStretchBltMode(COLORONCOLOR);
    dc.SetViewportOrg(10, 20);
    dc.IntersectClipRect(0, 0, 5, 5);
    dc.MoveTo(1, 1);
    EXPECT_EQ(dc.SaveDC(), 2);
    dc.SelectObject(CPen(PS_SOLID, 7, RGB(3, 3, 3)));
    EXPECT_EQ(dc.SaveDC(), 3);

    // Negative arguments count back from the top: with three saves, -1 is the third and -2 the
    // second, which holds the dotted pen.
    EXPECT_TRUE(dc.RestoreDC(-2)) << "two back from the newest is the second save";
    EXPECT_EQ(dc.GetCurrentPen(), CPen(PS_DOT, 1, RGB(2, 2, 2)));
    EXPECT_EQ(dc.GetViewportOrg(), CPoint(10, 20));
    // Only the first save is left, so 2 is now beyond the top of the stack.
    EXPECT_FALSE(dc.RestoreDC(2)) << "the restored state and those after it are gone";

    EXPECT_TRUE(dc.RestoreDC(first));
    EXPECT_EQ(dc.GetCurrentPen(), CPen(PS_SOLID, 2, RGB(1, 1, 1)));
    EXPECT_EQ(dc.GetCurrentBrush(), CBrush());
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
    EXPECT_EQ(dc.GetBkColor(), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetStretchBltMode(), BLACKONWHITE);
    EXPECT_EQ(dc.GetViewportOrg(), CPoint(0, 0));
    EXPECT_EQ(dc.GetCurrentPosition(), CPoint(5, 6));
    CRect clip;
    dc.GetClipBox(&clip);
    EXPECT_EQ(clip, CRect(0, 0, 0, 0)) << "unclipped again: the whole (empty) recording device";
    // The stack is empty by now, so there is nothing to go back to; 0 names no saved state.
    EXPECT_FALSE(dc.RestoreDC(-1));
    EXPECT_FALSE(dc.RestoreDC(0));
}

TEST(DcStateTest, SettersAnswerThePreviousValueAndRefuseUnknownModes)
{
    CRecordingDC dc;
    EXPECT_EQ(dc.SetROP2(R2_XORPEN), R2_COPYPEN);
    // The raster operations run from 1 to 16, so 0 and 17 are the nearest values outside. A
    // refusal answers 0 and keeps the mode that was set.
    EXPECT_EQ(dc.SetROP2(0), 0);
    EXPECT_EQ(dc.SetROP2(17), 0);
    EXPECT_EQ(dc.GetROP2(), R2_XORPEN);
    EXPECT_EQ(dc.SetBkMode(3), 0);
    EXPECT_EQ(dc.SetStretchBltMode(9), 0);
    EXPECT_EQ(dc.SetViewportOrg(4, 5), CPoint(0, 0));
    // Answers the origin before the move; the new one is 4 - 1 and 5 + 1.
    EXPECT_EQ(dc.OffsetViewportOrg(-1, 1), CPoint(4, 5));
    EXPECT_EQ(dc.GetViewportOrg(), CPoint(3, 6));
    dc.FillSolidRect(0, 0, 2, 2, RGB(1, 2, 3));
    EXPECT_EQ(dc.GetBkColor(), RGB(1, 2, 3)) << "filling with a colour leaves it as the background colour";
}

TEST(DcStateTest, DeviceCapsOfEachDevice)
{
    QImage image(50, 40, QImage::Format_RGB32);
    image.setDotsPerMeterX(11811); // 300 dpi
    image.setDotsPerMeterY(7874);  // 200 dpi
    CImageDC screen(image);
    // 11811 dots per metre times 0.0254 is 299.9994, so the conversion has to round: cutting off
    // the fraction would give 299, and 199 for the other axis.
    EXPECT_EQ(screen.GetDeviceCaps(LOGPIXELSX), 300);
    EXPECT_EQ(screen.GetDeviceCaps(LOGPIXELSY), 200);
    EXPECT_EQ(screen.GetDeviceCaps(HORZRES), 50);
    EXPECT_EQ(screen.GetDeviceCaps(VERTRES), 40);
    EXPECT_EQ(screen.GetDeviceCaps(12345), 0);
    EXPECT_FALSE(screen.IsPrinting());
    EXPECT_EQ(screen.GetImage(), &image);

    // The resolution passed in takes precedence over the one stored in the image.
    CImageDC page(image, 600, 600, true);
    EXPECT_EQ(page.GetDeviceCaps(LOGPIXELSX), 600);
    EXPECT_TRUE(page.IsPrinting());

    // The figures fit together: 5100 less 150 on either side is 4800, and 6600 less 120 at top and
    // bottom is 6360.
    DcDeviceInfo printer;
    printer.dpiX = printer.dpiY = 600;
    printer.width = 4800;
    printer.height = 6360;
    printer.physicalWidth = 5100;
    printer.physicalHeight = 6600;
    printer.physicalOffset = CPoint(150, 120);
    printer.printing = true;
    CRecordingDC recorder(printer);
    EXPECT_EQ(recorder.GetDeviceCaps(PHYSICALWIDTH), 5100);
    EXPECT_EQ(recorder.GetDeviceCaps(PHYSICALOFFSETX), 150);
    EXPECT_EQ(recorder.GetDeviceCaps(PHYSICALOFFSETY), 120);
    EXPECT_TRUE(recorder.IsPrinting());
    EXPECT_EQ(recorder.GetImage(), nullptr);
}

TEST(DcRecordingTest, RecordsExactDeviceGeometryWithTheStateOfEachCall)
{
    CRecordingDC dc;
    const CPen pen(PS_SOLID, 3, RGB(10, 20, 30));
    const CBrush brush(RGB(40, 50, 60));
    dc.SelectObject(pen);
    dc.SelectObject(brush);
    // Records hold device coordinates, so 100 and 200 are added to each point until the origin is
    // set back before StretchBlt.
    dc.SetViewportOrg(100, 200);
    const CPoint tick[] = {{10, 40}, {10, 39}, {4, 29}, {4, 30}};
    dc.Polygon(tick, 4);
    dc.MoveTo(1, 2);
    dc.LineTo(3, 4);
    dc.Rectangle(9, 9, 1, 1);
    // Comes after the first three figures, whose records must keep R2_COPYPEN: each record holds
    // the state at the time of its call.
    dc.SetROP2(R2_NOT);
    dc.Ellipse(0, 0, 5, 5);
    dc.SelectObject(CBrush(RGB(128, 128, 128)));
    // A negative height reaches upwards from y = 8 to y = 1, which with the origin becomes device
    // rows 201 up to, but not including, 208.
    dc.PatBlt(7, 8, 7, -7, PATINVERT);
    dc.SetViewportOrg(0, 0);
    // The pixels are never filled in, as the checks look only at the size of the source.
    const QImage picture(4, 2, QImage::Format_RGB32);
    dc.StretchBlt(0, 0, -8, 4, picture, 0, 0, 4, 2, SRCAND);

    const std::vector<DcRecord>& r = dc.Records();
    // MoveTo and the state setters leave no record, so the six drawing calls make six entries.
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0].op, "Polygon");
    EXPECT_EQ(r[0].Points(), (std::vector<CPoint>{{110, 240}, {110, 239}, {104, 229}, {104, 230}}));
    EXPECT_EQ(r[0].pen, pen);
    EXPECT_EQ(r[0].brush, brush);
    EXPECT_EQ(r[0].rop, DWORD(R2_COPYPEN));
    EXPECT_EQ(r[1].op, "Polyline") << "LineTo is a line from the current position";
    EXPECT_EQ(r[1].Points(), (std::vector<CPoint>{{101, 202}, {103, 204}}));
    EXPECT_EQ(r[2].op, "Rectangle");
    EXPECT_EQ(r[2].Rect(), CRect(101, 201, 109, 209)) << "normalised";
    EXPECT_EQ(r[3].op, "Ellipse");
    EXPECT_EQ(r[3].rop, DWORD(R2_NOT));
    EXPECT_EQ(r[4].op, "PatBlt");
    EXPECT_EQ(r[4].Rect(), CRect(107, 201, 114, 208));
    EXPECT_EQ(r[4].rop, PATINVERT);
    EXPECT_EQ(r[4].brush, CBrush(RGB(128, 128, 128)));
    EXPECT_EQ(r[5].op, "StretchBlt");
    // The destination's position and size come first, then the source's. Normalising -8, as
    // Rectangle does, would lose the mirroring.
    EXPECT_EQ(r[5].args, (std::vector<int>{0, 0, -8, 4, 0, 0, 4, 2})) << "the mirrored side keeps its sign";
    EXPECT_EQ(r[5].sourceSize, QSize(4, 2));
    EXPECT_EQ(dc.Records("PatBlt").size(), 1u);

    dc.ClearRecords();
    EXPECT_FALSE(dc.Polygon(tick, 1)) << "a polygon needs two points";
    EXPECT_FALSE(dc.Polyline(nullptr, 4));
    EXPECT_FALSE(dc.PatBlt(0, 0, 1, 1, SRCCOPY)) << "PatBlt has no source";
    // Left equals right, so the rectangle has no width.
    dc.Rectangle(3, 3, 3, 9);
    EXPECT_TRUE(dc.Records().empty()) << "nothing reaches the device for an empty rectangle or a refused call";
}

} // namespace
