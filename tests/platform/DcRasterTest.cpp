// GDI's pixel conventions on the raster device context, checked against small pictures:
// '#' is black, '.' white, 'o' the other colour a case uses.
#include "platform/DeviceContext.h"

#include <QImage>

#include <functional>
#include <string>
#include <gtest/gtest.h>

namespace {

constexpr COLORREF kOther = RGB(0x20, 0x40, 0x60);

// A COLORREF keeps red in its low byte, the reverse of QRgb, so the fill is taken apart channel by
// channel.
QImage Blank(int w, int h, COLORREF fill = RGB(255, 255, 255))
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(GetRValue(fill), GetGValue(fill), GetBValue(fill)));
    return image;
}

std::string Picture(const QImage& image)
{
    std::string out;
    for (int y = 0; y < image.height(); ++y) {
        out += '\n';
        for (int x = 0; x < image.width(); ++x) {
            // An RGB32 pixel reads back with FF as its alpha, so the mask leaves only the colour
            // to compare.
            const QRgb p = image.pixel(x, y) & 0xFFFFFF;
            out += p == 0 ? '#' : p == 0xFFFFFF ? '.' : 'o';
        }
    }
    return out;
}

// Puts a newline before each row, exactly as Picture does, so the two strings compare equal and a
// failure prints as two pictures.
std::string Lines(std::initializer_list<const char*> rows)
{
    std::string out;
    for (const char* row : rows)
        out += std::string("\n") + row;
    return out;
}

// One drawing and its result on a fresh white image of 9 by 7 pixels, so expected needs seven rows
// of nine characters.
struct PictureCase {
    const char* name;
    std::function<void(CDC&)> draw;
    std::string expected;
};
// Test names must not carry the parameter's bytes (pointers change from build to build).
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class DcRasterPictureTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(DcRasterPictureTest, DrawsGdiPixels)
{
    // The size must match the rows in kPictures. The context is closed before the image is read.
    QImage image = Blank(9, 7);
    {
        CImageDC dc(image);
        GetParam().draw(dc);
    }
    EXPECT_EQ(Picture(image), GetParam().expected);
}

const PictureCase kPictures[] = {
    {"RectangleOutlineExcludesRightAndBottom",
     [](CDC& dc) {
         dc.SelectStockObject(NULL_BRUSH);
         // Right and bottom are exclusive: the outline covers columns 1 to 5 and rows 1 to 4.
         dc.Rectangle(1, 1, 6, 5);
     },
     Lines({".........", ".#####...", ".#...#...", ".#...#...", ".#####...", ".........", "........."})},
    {"RectangleNullPenFillsOnePixelLess",
     [](CDC& dc) {
         dc.SelectStockObject(NULL_PEN);
         dc.SelectStockObject(BLACK_BRUSH);
         // Without a pen the fill loses one more column and row than the outlined figure, leaving
         // columns 1 to 4 and rows 1 to 3.
         dc.Rectangle(1, 1, 6, 5);
     },
     Lines({".........", ".####....", ".####....", ".####....", ".........", ".........", "........."})},
    {"RectangleBrushInsidePen",
     [](CDC& dc) {
         dc.SelectObject(CBrush(kOther));
         // The corners are given in reverse and must be put in order first. The brush then fills
         // columns 2 to 4 and rows 2 to 3, inside the pen.
         dc.Rectangle(CRect(6, 5, 1, 1));
     },
     Lines({".........", ".#####...", ".#ooo#...", ".#ooo#...", ".#####...", ".........", "........."})},
    {"LineToLeavesOutItsEndPixel",
     [](CDC& dc) {
         dc.MoveTo(1, 1);
         dc.LineTo(6, 1);
         dc.MoveTo(7, 1);
         dc.LineTo(7, 6);
         dc.MoveTo(1, 3);
         // The diagonal paints (1, 3), (2, 4) and (3, 5), and leaves out (4, 6).
         dc.LineTo(4, 6);
     },
     Lines({".........", ".#####.#.", ".......#.", ".#.....#.", "..#....#.", "...#...#.", "........."})},
    {"PolylineDoesNotClose",
     [](CDC& dc) {
         const CPoint pts[] = {{1, 1}, {5, 1}, {5, 5}};
         // The last point is left out as with LineTo, so the vertical part ends at (5, 4), and no
         // line leads back to (1, 1).
         dc.Polyline(pts, 3);
     },
     Lines({".........", ".#####...", ".....#...", ".....#...", ".....#...", ".........", "........."})},
    {"PolygonFillWithoutPenStopsShortOfRightAndBottom",
     [](CDC& dc) {
         dc.SelectStockObject(NULL_PEN);
         dc.SelectStockObject(BLACK_BRUSH);
         const CPoint pts[] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
         // The vertices span 1 to 5 both ways, and the fill covers 1 to 4. Unlike the null-pen
         // rectangle, it loses just one column and row.
         dc.Polygon(pts, 4);
     },
     Lines({".........", ".####....", ".####....", ".####....", ".####....", ".........", "........."})},
    {"PolygonOutlineReachesEveryVertex",
     [](CDC& dc) {
         dc.SelectObject(CBrush(kOther));
         const CPoint pts[] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
         // With a pen the closed outline includes column 5 and row 5, one pixel beyond what the
         // fill alone would reach.
         dc.Polygon(pts, 4);
     },
     Lines({".........", ".#####...", ".#ooo#...", ".#ooo#...", ".#ooo#...", ".#####...", "........."})},
    {"PolygonFillsAlternately",
     [](CDC& dc) {
         dc.SelectStockObject(NULL_PEN);
         dc.SelectStockObject(BLACK_BRUSH);
         // An outer square and an inner one traced in the same figure: the inner stays empty.
         const CPoint pts[] = {{0, 0}, {7, 0}, {7, 7}, {0, 7}, {0, 0}, {2, 2}, {5, 2}, {5, 5}, {2, 5}, {2, 2}};
         // Both squares run in the same direction, so a winding fill would paint the inner one
         // too. The alternate rule leaves columns 2 to 4 and rows 2 to 4 empty, and the connecting
         // line from (0, 0) to (2, 2) is traced out and back, so it adds no area.
         dc.Polygon(pts, 10);
     },
     Lines({"#######..", "#######..", "##...##..", "##...##..", "##...##..", "#######..", "#######.."})},
    {"InsideFramePenStaysInTheRectangle",
     [](CDC& dc) {
         dc.SelectObject(CPen(PS_INSIDEFRAME, 2, RGB(0, 0, 0)));
         dc.SelectStockObject(NULL_BRUSH);
         // The two-pixel border grows inwards only: columns 1, 2, 6 and 7 are black, and the hole
         // is columns 3 to 5 and rows 2 to 4.
         dc.Rectangle(1, 0, 8, 7);
     },
     Lines({".#######.", ".#######.", ".##...##.", ".##...##.", ".##...##.", ".#######.", ".#######."})},
    {"WidePenIsCentredOnTheOutline",
     [](CDC& dc) {
         dc.SelectObject(CPen(PS_SOLID, 3, RGB(0, 0, 0)));
         dc.SelectStockObject(NULL_BRUSH);
         // The one-pixel outline would run along columns 2 and 7 and rows 1 and 6. A width of 3
         // adds a pixel on either side, so the figure spans columns 1 to 8 and its lowest row
         // falls off the image.
         dc.Rectangle(2, 1, 8, 7);
     },
     Lines({".########", ".########", ".########", ".###..###", ".###..###", ".########", ".########"})},
    {"DottedPenFillsGapsWithTheBackgroundWhenOpaque",
     [](CDC& dc) {
         // The pattern is three pixels on and three off. SetBkMode decides whether the gaps take
         // the background colour or stay untouched.
         dc.SelectObject(CPen(PS_DOT, 1, RGB(0, 0, 0)));
         dc.SetBkColor(kOther);
         dc.MoveTo(0, 1);
         dc.LineTo(9, 1);
         dc.SetBkMode(TRANSPARENT);
         dc.MoveTo(0, 3);
         dc.LineTo(9, 3);
         // The pattern runs on around a rectangle's corners.
         dc.SelectStockObject(NULL_BRUSH);
         // The outline is eight pixels, walked clockwise from (0, 5): three on, then (3, 5), (3,
         // 6) and (2, 6) off, then (1, 6) and (0, 6) on. Restarting the pattern on each side would
         // give another picture.
         dc.Rectangle(0, 5, 4, 7);
     },
     Lines({".........", "###ooo###", ".........", "###...###", ".........", "###......", "##......."})},
};

// The case name becomes part of the test name, so it has to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Pictures, DcRasterPictureTest, ::testing::ValuesIn(kPictures),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace

namespace {

// An image whose pixels all differ, so that a raster operation shows on every one.
QImage Gradient(int w, int h)
{
    // Red depends on x alone and green on y alone. As 17 and 29 are odd, neither repeats modulo
    // 256 within 256 columns or rows.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 17 % 256, y * 29 % 256, (x * y * 7 + 3) % 256));
    }
    return image;
}

// Returns the smallest rectangle around the pixels that are not white, or a null rectangle when
// there are none.
QRect PaintedBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

TEST(DcRasterTest, EllipseKeepsWithinItsRectangle)
{
    QImage outline = Blank(20, 20);
    QImage filled = Blank(20, 20);
    {
        CImageDC dc(outline);
        dc.SelectStockObject(HOLLOW_BRUSH);
        dc.Ellipse(2, 3, 15, 12);
    }
    {
        CImageDC dc(filled);
        dc.SelectStockObject(NULL_PEN);
        dc.SelectStockObject(BLACK_BRUSH);
        dc.Ellipse(2, 3, 15, 12);
    }
    // A QRect made from two points includes both, so the exclusive right and bottom of 15 and 12
    // become 14 and 11.
    EXPECT_EQ(PaintedBounds(outline), QRect(QPoint(2, 3), QPoint(14, 11)));
    EXPECT_EQ(outline.pixel(8, 7) & 0xFFFFFF, 0xFFFFFFu) << "a hollow ellipse leaves its inside alone";
    EXPECT_EQ(PaintedBounds(filled), QRect(QPoint(2, 3), QPoint(13, 10))) << "without a pen one pixel smaller";
}

TEST(DcRasterTest, PatInvertTwiceRestoresEveryPixel)
{
    const QImage original = Gradient(16, 12);
    QImage image = original;
    CImageDC dc(image);
    dc.SelectObject(CBrush(RGB(128, 128, 128)));
    dc.PatBlt(2, 3, 7, 7, PATINVERT);
    // The square covers columns 2 to 8 and rows 3 to 9, so its first and last pixels are checked,
    // then a neighbour outside each. The mask has no alpha bits, so the pixel stays opaque.
    EXPECT_EQ(image.pixel(2, 3), original.pixel(2, 3) ^ 0x808080u);
    EXPECT_EQ(image.pixel(8, 9), original.pixel(8, 9) ^ 0x808080u);
    EXPECT_EQ(image.pixel(9, 9), original.pixel(9, 9)) << "the square is 7 pixels wide";
    EXPECT_EQ(image.pixel(1, 3), original.pixel(1, 3));
    dc.PatBlt(2, 3, 7, 7, PATINVERT);
    EXPECT_EQ(image, original);
}

TEST(DcRasterTest, DstInvertAndSrcAndOnPixels)
{
    const QImage original = Gradient(8, 8);
    QImage image = original;
    // Mirrored so that it differs from the destination: a pixel ANDed with itself is unchanged,
    // and a missing operation would go unnoticed.
    QImage source = Gradient(8, 8).mirrored(true, false);
    CImageDC dc(image);
    dc.PatBlt(0, 0, 4, 8, DSTINVERT);
    dc.BitBlt(4, 0, 4, 8, source, 4, 0, SRCAND);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The complement also clears the alpha byte, so it is set again. ANDing two opaque
            // pixels keeps it by itself.
            const QRgb want =
                x < 4 ? (~original.pixel(x, y) | 0xFF000000u) : (original.pixel(x, y) & source.pixel(x, y));
            ASSERT_EQ(image.pixel(x, y), want) << x << "," << y;
        }
    }
    dc.PatBlt(0, 0, 4, 8, DSTINVERT);
    EXPECT_EQ(image.copy(0, 0, 4, 8), original.copy(0, 0, 4, 8));
}

TEST(DcRasterTest, BinaryRasterOpsOnFigures)
{
    QImage image = Blank(6, 2);
    image.setPixel(3, 0, qRgb(0, 0, 0));
    image.setPixel(3, 1, qRgb(0, 0, 0));
    CImageDC dc(image);
    // The margin tint of the view: white turns E8E8E8 and black 171717.
    dc.SelectStockObject(NULL_PEN);
    dc.SelectObject(CBrush(RGB(0xE8, 0xE8, 0xE8)));
    // The result is NOT (pen XOR pixel). For white, E8 ^ FF is 17 and its complement E8; for
    // black, E8 ^ 00 is E8 and its complement 17.
    dc.SetROP2(R2_NOTXORPEN);
    // Without a pen this fills columns 0 to 3 of row 0 only, which is why (4, 0) and (0, 1) are
    // still white below.
    dc.Rectangle(0, 0, 5, 2);
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0xE8E8E8u);
    EXPECT_EQ(image.pixel(3, 0) & 0xFFFFFF, 0x171717u);
    EXPECT_EQ(image.pixel(4, 0) & 0xFFFFFF, 0xFFFFFFu) << "the null-pen fill stops short";
    EXPECT_EQ(image.pixel(0, 1) & 0xFFFFFF, 0xFFFFFFu);

    // An inverting rubber band drawn twice leaves nothing behind, even where its pen and
    // brush would meet.
    const QImage before = image;
    dc.SetROP2(R2_NOT);
    dc.SelectStockObject(BLACK_PEN);
    dc.SelectStockObject(BLACK_BRUSH);
    dc.Rectangle(0, 0, 6, 2);
    // One pass must flip E8 to 17. A pixel flipped by both pen and brush in the same call would
    // already be back at E8.
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0x171717u);
    dc.Rectangle(0, 0, 6, 2);
    EXPECT_EQ(image, before);
}

TEST(DcRasterTest, StretchIsNearestNeighbourAndMirrorsOnNegativeExtents)
{
    QImage source(2, 2, QImage::Format_Indexed8);
    // The pixels hold indexes into this table, so the blits have to look the colours up rather
    // than copy the stored bytes.
    source.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0x20, 0x40, 0x60), qRgb(0x60, 0x40, 0x20)});
    source.setPixel(0, 0, 0);
    source.setPixel(1, 0, 1);
    source.setPixel(0, 1, 2);
    source.setPixel(1, 1, 3);
    QImage image = Blank(8, 4);
    CImageDC dc(image);
    EXPECT_EQ(dc.SetStretchBltMode(COLORONCOLOR), BLACKONWHITE);
    dc.StretchBlt(0, 0, 4, 4, source, 0, 0, 2, 2, SRCCOPY);
    // A width of -4 from x = 8 covers columns 4 to 7, with the left source column landing on the
    // right.
    dc.StretchBlt(8, 0, -4, 4, source, 0, 0, 2, 2, SRCCOPY);
    const std::string want = Lines({"##....##", "##....##", "oooooooo", "oooooooo"});
    EXPECT_EQ(Picture(image), want);
    EXPECT_EQ(image.pixel(1, 3) & 0xFFFFFF, 0x204060u);
    EXPECT_EQ(image.pixel(2, 3) & 0xFFFFFF, 0x604020u);
    EXPECT_EQ(image.pixel(4, 3) & 0xFFFFFF, 0x604020u) << "mirrored";
    EXPECT_EQ(image.pixel(7, 3) & 0xFFFFFF, 0x204060u) << "mirrored";
    // Stretches the single white pixel (1, 0) over the whole image. The answer is the number of
    // source rows, not the four rows written, and y counts from the top: (1, 1) would have printed
    // as 'o'.
    EXPECT_EQ(dc.StretchDIBits(0, 0, 8, 4, 1, 0, 1, 1, source, SRCCOPY), 1);
    EXPECT_EQ(Picture(image), Lines({"........", "........", "........", "........"}));
}

TEST(DcRasterTest, OriginsAndClippingPlaceTheDrawing)
{
    QImage image = Blank(9, 5);
    CImageDC dc(image);
    dc.SetViewportOrg(3, 1);
    dc.SetWindowOrg(1, 0);
    // A logical point moves by viewport minus window origin, here +2 and +1, so the clip covers
    // device columns 3 to 5 and rows 1 to 3.
    dc.IntersectClipRect(1, 0, 4, 3);
    dc.SelectStockObject(BLACK_BRUSH);
    dc.PatBlt(0, 0, 9, 9, PATCOPY);
    EXPECT_EQ(Picture(image), Lines({".........", "...###...", "...###...", "...###...", "........."}));
    CRect box;
    // The clip box comes back in logical coordinates, equal to the rectangle passed in.
    EXPECT_EQ(dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, CRect(1, 0, 4, 3));

    // A null region lifts the clip but leaves the origins: the line then runs from device column 0
    // to 7 in row 4.
    dc.SelectClipRgn(nullptr);
    dc.MoveTo(-2, 3);
    dc.LineTo(6, 3);
    EXPECT_EQ(Picture(image), Lines({".........", "...###...", "...###...", "...###...", "########."}));
}

TEST(DcRasterTest, HugeCoordinatesDrawOnlyWhatIsVisible)
{
    QImage image = Blank(10, 10);
    CImageDC dc(image);
    dc.SelectStockObject(NULL_BRUSH);
    dc.SelectObject(CPen(PS_DOT, 1, RGB(0, 0, 0)));
    // Each side is 4000000000 long, more than an int can hold, so extents need a wider type.
    // Walking the dots pixel by pixel from the far corner would take far too long.
    dc.Rectangle(-2000000000, -2000000000, 2000000000, 2000000000);
    dc.SelectObject(CPen(PS_SOLID, 2000000000, RGB(0, 0, 0)));
    dc.Ellipse(-2000000000, -2000000000, 2000000000, 2000000000);
    dc.SelectObject(CPen(PS_SOLID, 1, RGB(0, 0, 0)));
    dc.SetViewportOrg(2000000000, 0);
    dc.MoveTo(-2147483647, 5);
    // With the origin added, the right end lies at 4147483647, past the int range, yet the line
    // still has to cross the image along row 5.
    dc.LineTo(2147483647, 5);
    dc.SetViewportOrg(0, 0);
    dc.MoveTo(-2147483647, -2147483647);
    dc.LineTo(2147483647, 2147483647);
    // The span ends just before column 0, so no visible pixel is inverted.
    dc.PatBlt(-2147483647, 0, 2147483647, 1, DSTINVERT);
    dc.StretchBlt(0, 0, 10, 10, Blank(3, 3, 0), -2147483647, -2147483647, 2147483647, 2147483647, SRCCOPY);
    SUCCEED() << "every call above ends in bounded time";
    // Lies on the line drawn along row 5.
    EXPECT_EQ(image.pixel(4, 5) & 0xFFFFFF, 0u);
}

} // namespace
