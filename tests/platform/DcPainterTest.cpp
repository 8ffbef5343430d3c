// The painter back end (printers and PDF pages): the same figures as on the raster device,
// raster operations that read the page dropped or approximated.
#include "platform/DeviceContext.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QImage White(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Plays one drawing callback on a CImageDC and on a CPainterDC, so a test can compare the two
// pictures. The painter and both contexts are destroyed on return, so painting has ended when the
// caller reads the images.
template <typename Draw> void OnBoth(QImage& raster, QImage& painted, Draw draw)
{
    {
        CImageDC dc(raster);
        draw(dc);
    }
    QPainter painter(&painted);
    DcDeviceInfo info;
    info.width = painted.width();
    info.height = painted.height();
    info.printing = true;
    CPainterDC dc(painter, info);
    draw(dc);
}

TEST(DcPainterTest, FiguresLandOnTheSamePixelsAsOnTheRasterDevice)
{
    QImage raster = White(20, 20);
    QImage painted = White(20, 20);
    OnBoth(raster, painted, [](CDC& dc) {
        dc.SelectStockObject(NULL_BRUSH);
        dc.Rectangle(1, 1, 9, 7);
        dc.SelectObject(CPen(PS_SOLID, 3, RGB(200, 0, 0)));
        dc.Rectangle(10, 10, 18, 18);
        dc.SelectStockObject(NULL_PEN);
        dc.SelectObject(CBrush(RGB(0, 0, 200)));
        const CPoint square[] = {{2, 12}, {7, 12}, {7, 17}, {2, 17}};
        dc.Polygon(square, 4);
        dc.FillSolidRect(CRect(12, 2, 15, 5), RGB(0, 150, 0));
    });
    EXPECT_EQ(painted, raster);
    // Guards against both devices drawing nothing, which would also compare equal: (1, 1) is the
    // corner of the first rectangle, drawn with the default black pen.
    EXPECT_TRUE(painted.pixelColor(1, 1) == Qt::black);
}

TEST(DcPainterTest, RasterOpsThatReadThePageAreDroppedOrApproximated)
{
    QImage painted = White(10, 10);
    QPainter painter(&painted);
    CPainterDC dc(painter, DcDeviceInfo());
    dc.SelectObject(CBrush(RGB(128, 128, 128)));
    // These two calls and the R2_NOT rectangle all cover (1, 1), so one pixel is checked for the
    // three. PATINVERT alone, if carried out on white, would leave 7F7F7F there.
    dc.PatBlt(0, 0, 4, 4, PATINVERT);
    dc.PatBlt(0, 0, 4, 4, DSTINVERT);
    dc.SetROP2(R2_NOT);
    dc.Rectangle(0, 0, 6, 6);
    EXPECT_TRUE(painted.pixelColor(1, 1) == Qt::white) << "a printer cannot invert what it printed";

    dc.SetROP2(R2_BLACK);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(6, 0, 9, 3);
    EXPECT_TRUE(painted.pixelColor(6, 0) == Qt::black) << "an operation that ignores the page still draws";

    QImage stamp(2, 2, QImage::Format_RGB32);
    stamp.fill(QColor(100, 150, 200));
    // White is FF in each channel, and FF & c is c, so a plain copy gives the right SRCAND result
    // where nothing is printed yet.
    dc.BitBlt(0, 6, 2, 2, stamp, 0, 0, SRCAND);
    EXPECT_EQ(painted.pixelColor(0, 6), QColor(100, 150, 200)) << "on white paper SRCAND leaves the picture";
    dc.SelectObject(CBrush(RGB(0, 0, 0)));
    // PATCOPY writes the brush without reading the page, so it is carried out as it stands.
    dc.PatBlt(5, 5, 1, 1, PATCOPY);
    EXPECT_TRUE(painted.pixelColor(5, 5) == Qt::black);
}

} // namespace
