// The bitmap operations: exact pixel moves, rotation with enlargement, colour changes, and the
// status callback that reports progress and may abort with the bitmap left as it was.
#include "ImagingTestUtil.h"
#include "imaging/LMyBitmap.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

using imgtest::Pattern;
using imgtest::SamePixels;

namespace {

// Runs the bitmap operations on small patterned bitmaps and compares the results with positions or
// colours worked out in the test. One group checks geometry, colour changes, creation and copying
// directly. The callback group runs a shared table of operations on a subclass that records
// percentages and can answer with an error, to check progress, the returned code and that an
// aborted bitmap keeps its pixels. The progress handler used by the program's own bitmap is set by
// a free function and not per bitmap, so a handler stays in force until another replaces it.
const int kDepths[] = {1, 4, 8, 24, 32};

// Where pixel (x, y) of a w x h bitmap lands after each quarter turn clockwise.
QPoint Turned(int turn, int x, int y, int w, int h)
{
    // Width and height are those before the turn. For 10 x 20, pixel (0, 0) goes to (19, 0) after
    // 9000, to (9, 19) after 18000 and to (0, 9) after 27000.
    switch (turn) {
    case 9000:
        return {h - 1 - y, x};
    case 18000:
        return {w - 1 - x, h - 1 - y};
    case 27000:
        return {y, w - 1 - x};
    default:
        return {x, y};
    }
}

TEST(BitmapOperations, QuarterTurnsMoveEveryPixelExactly)
{
    for (const int bpp : kDepths)
        for (const int turn : {9000, 18000, 27000, -9000, 36000 + 9000}) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, angle " << turn);
            const LBitmapBase original = Pattern(10, 20, bpp);
            LBitmapBase turned = original;
            ASSERT_EQ(turned.Rotate(turn, ROTATE_RESIZE, RGB(255, 255, 255)), IMG_SUCCESS);
            // Angles are in hundredths of a degree. The remainder keeps the sign in C++, so a full
            // turn is added before the second remainder: -9000 becomes 27000, and 45000 becomes
            // 9000.
            const int normal = ((turn % 36000) + 36000) % 36000;
            const bool sideways = normal == 9000 || normal == 27000;
            ASSERT_EQ(turned.GetWidth(), sideways ? 20 : 10);
            ASSERT_EQ(turned.GetHeight(), sideways ? 10 : 20);
            EXPECT_EQ(turned.GetBitsPerPixel(), bpp);
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 10; ++x) {
                    const QPoint p = Turned(normal, x, y, 10, 20);
                    // Comparing colours exactly shows that quarter turns move pixels without
                    // resampling, also in the indexed depths.
                    ASSERT_EQ(turned.Image().pixel(p), original.Image().pixel(x, y)) << x << "," << y;
                }
        }
}

TEST(BitmapOperations, PageRotatedByNinetyDegreesSwapsItsSize)
{
    LBitmapBase page = Pattern(100, 200, 1);
    ASSERT_EQ(page.Rotate(9000, ROTATE_RESIZE, RGB(255, 255, 255)), IMG_SUCCESS);
    EXPECT_EQ(page.GetWidth(), 200);
    EXPECT_EQ(page.GetHeight(), 100);
}

TEST(BitmapOperations, AnyAngleEnlargesAndFillsWithWhite)
{
    for (const int bpp : kDepths) {
        SCOPED_TRACE(bpp);
        LBitmapBase bitmap;
        ASSERT_EQ(bitmap.Create(100, 50, bpp), IMG_SUCCESS);  // black
        LBitmapBase rotated = bitmap;
        ASSERT_EQ(rotated.Rotate(4500, ROTATE_RESIZE, RGB(255, 255, 255)), IMG_SUCCESS);
        // |100 cos 45| + |50 sin 45| = 106.07 both ways.
        EXPECT_EQ(rotated.GetWidth(), 107);
        // Sizes are rounded up so that the corners still fit: 106.07 gives 107.
        EXPECT_EQ(rotated.GetHeight(), 107);
        EXPECT_EQ(rotated.Image().pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu) << "corner filled white";
        EXPECT_EQ(rotated.Image().pixel(53, 53) & 0xFFFFFF, 0u) << "centre keeps the picture";

        // Without ROTATE_RESIZE the bitmap keeps its size even at ten degrees, and what turns past
        // the edges is lost.
        LBitmapBase same = bitmap;
        ASSERT_EQ(same.Rotate(1000, 0, RGB(255, 255, 255)), IMG_SUCCESS);
        EXPECT_EQ(same.GetWidth(), 100);
        EXPECT_EQ(same.GetHeight(), 50);
    }
    // One degree clockwise: the top-left corner rises to the top row, the top-right one sinks.
    LBitmapBase black;
    ASSERT_EQ(black.Create(400, 100, 24), IMG_SUCCESS);
    ASSERT_EQ(black.Rotate(100, ROTATE_RESIZE, RGB(255, 255, 255)), IMG_SUCCESS);
    // 400 cos 1 + 100 sin 1 = 401.68 gives 402, and 400 sin 1 + 100 cos 1 = 106.97 gives 107.
    ASSERT_EQ(black.GetWidth(), 402);
    ASSERT_EQ(black.GetHeight(), 107);
    // The top-left corner ends up 100 sin 1 = 1.75 pixels from the left edge, so x = 2 is the
    // first full pixel of the picture in the top row. The top-right corner sinks by about 7 rows,
    // leaving white above it.
    EXPECT_EQ(black.Image().pixel(2, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(black.Image().pixel(black.GetWidth() - 1, 0) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(BitmapOperations, FlipAndReverseMirror)
{
    for (const int bpp : kDepths) {
        SCOPED_TRACE(bpp);
        // Odd sizes give a middle row and a middle column that must stay in place, and 13 pixels
        // leave unused bits in a 1-bit row that must not slip into the mirrored picture.
        const LBitmapBase original = Pattern(13, 7, bpp);
        LBitmapBase flipped = original, reversed = original;
        ASSERT_EQ(flipped.Flip(), IMG_SUCCESS);
        ASSERT_EQ(reversed.Reverse(), IMG_SUCCESS);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x) {
                ASSERT_EQ(flipped.Image().pixel(x, 6 - y), original.Image().pixel(x, y));
                ASSERT_EQ(reversed.Image().pixel(12 - x, y), original.Image().pixel(x, y));
            }
    }
}

TEST(BitmapOperations, TrimKeepsTheRectangle)
{
    const LBitmapBase original = Pattern(20, 10, 1);
    LBitmapBase trimmed = original;
    // Starting at x = 3 in a 1-bit image means the bits have to be shifted across byte borders and
    // cannot be copied as whole bytes.
    ASSERT_EQ(trimmed.Trim(3, 2, 9, 5), IMG_SUCCESS);
    ASSERT_EQ(trimmed.GetWidth(), 9);
    ASSERT_EQ(trimmed.GetHeight(), 5);
    EXPECT_EQ(trimmed.GetBitsPerPixel(), 1);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(trimmed.Image().pixel(x, y), original.Image().pixel(x + 3, y + 2));
    // The bitmap is 9 x 5 by now. The rectangles start left of it, are wider than it, begin beyond
    // its right edge, or have no width; each must be refused and not cut to fit.
    for (const QRect bad : {QRect(-1, 0, 5, 5), QRect(0, 0, 21, 5), QRect(15, 0, 6, 5), QRect(0, 0, 0, 5)})
        EXPECT_EQ(trimmed.Trim(bad.x(), bad.y(), bad.width(), bad.height()), IMG_ERROR_INVALID_PARAMETER);
}

TEST(BitmapOperations, InvertChangesColoursNotIndexes)
{
    const LBitmapBase original = Pattern(6, 4, 8);
    LBitmapBase inverted = original;
    ASSERT_EQ(inverted.Invert(), IMG_SUCCESS);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            // For indexed bitmaps the colour table is inverted and the pixels keep their numbers:
            // entry 0 goes from (0, 40, 255) to (255, 215, 0).
            EXPECT_EQ(inverted.Image().pixelIndex(x, y), original.Image().pixelIndex(x, y));
            // The mask leaves out the alpha byte, which the complement would turn from 255 to 0.
            EXPECT_EQ(inverted.Image().pixel(x, y) & 0xFFFFFF, ~original.Image().pixel(x, y) & 0xFFFFFF);
        }
    LBitmapBase colour = Pattern(6, 4, 32);
    ASSERT_EQ(colour.Invert(), IMG_SUCCESS);
    const QRgb before = Pattern(6, 4, 32).Image().pixel(5, 3), after = colour.Image().pixel(5, 3);
    EXPECT_EQ(after & 0xFFFFFF, ~before & 0xFFFFFF);
    EXPECT_EQ(qAlpha(after), qAlpha(before)) << "alpha is no colour";
}

TEST(BitmapOperations, IntensityAndContrast)
{
    for (const int bpp : {8, 24}) {
        const LBitmapBase original = Pattern(9, 9, bpp);
        LBitmapBase same = original;
        // A change of zero has to be an exact identity, so no rounding may creep in. The accepted
        // range ends at 1000 either way.
        ASSERT_EQ(same.ChangeIntensity(0), IMG_SUCCESS);
        ASSERT_EQ(same.ChangeContrast(0), IMG_SUCCESS);
        EXPECT_TRUE(SamePixels(same, original));
        EXPECT_EQ(same.ChangeIntensity(1001), IMG_ERROR_INVALID_PARAMETER);
        EXPECT_EQ(same.ChangeContrast(-1001), IMG_ERROR_INVALID_PARAMETER);
    }
    LBitmapBase grey;
    ASSERT_EQ(grey.Create(2, 1, 24), IMG_SUCCESS);
    grey.Fill(RGB(100, 100, 100));
    LBitmapBase brighter = grey, flat = grey, steep = grey;
    ASSERT_EQ(brighter.ChangeIntensity(200), IMG_SUCCESS);
    // An intensity of 200 thousandths of 255 adds 51 to 100.
    EXPECT_EQ(qRed(brighter.Image().pixel(0, 0)), 151);
    ASSERT_EQ(flat.ChangeContrast(-1000), IMG_SUCCESS);
    // The lowest contrast pulls each level to the middle, 128; the highest drives 100, which lies
    // below the middle, down to 0.
    EXPECT_EQ(qRed(flat.Image().pixel(0, 0)), 128);
    ASSERT_EQ(steep.ChangeContrast(1000), IMG_SUCCESS);
    EXPECT_EQ(qRed(steep.Image().pixel(0, 0)), 0);
}

TEST(BitmapOperations, SizeSamplesNearestPixels)
{
    LBitmapBase bitmap = Pattern(4, 2, 8);
    const LBitmapBase original = bitmap;
    ASSERT_EQ(bitmap.Size(8, 6), IMG_SUCCESS);
    // Width doubles and height triples, so each source pixel fills a block of 2 x 3. Indexes are
    // compared, since blending them would give unrelated colours.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(bitmap.Image().pixelIndex(x, y), original.Image().pixelIndex(x / 2, y / 3));
    // When shrinking, the integer division picks columns and rows 0, 2 and 5 of the 8.
    const QImage half = StretchNearest(Pattern(8, 8, 1).Image(), 3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(half.pixel(x, y), Pattern(8, 8, 1).Image().pixel(x * 8 / 3, y * 8 / 3));
}

TEST(BitmapOperations, FillCreateCopyFree)
{
    LBitmapBase bitmap;
    EXPECT_FALSE(bitmap.IsAllocated());
    // Before Create, operations must answer with an error instead of touching an image that is not
    // there.
    EXPECT_EQ(bitmap.Fill(RGB(1, 2, 3)), IMG_ERROR_NO_BITMAP);
    EXPECT_EQ(bitmap.Flip(), IMG_ERROR_NO_BITMAP);
    EXPECT_EQ(bitmap.Rotate(9000, ROTATE_RESIZE, 0), IMG_ERROR_NO_BITMAP);
    // An empty size and a depth of 16, which is not among the supported ones, are refused.
    EXPECT_EQ(bitmap.Create(0, 5, 24), IMG_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(bitmap.Create(5, 5, 16), IMG_ERROR_INVALID_PARAMETER);

    ASSERT_EQ(bitmap.Create(5, 3, 24), IMG_SUCCESS);
    ASSERT_EQ(bitmap.Fill(RGB(255, 255, 255)), IMG_SUCCESS);
    EXPECT_EQ(bitmap.Image().pixel(4, 2), qRgb(255, 255, 255));
    LBitmapBase copy;
    ASSERT_EQ(copy.Copy(bitmap), IMG_SUCCESS);
    ASSERT_EQ(bitmap.Fill(RGB(10, 20, 30)), IMG_SUCCESS);
    EXPECT_EQ(copy.Image().pixel(0, 0), qRgb(255, 255, 255)) << "copies are deep";
    EXPECT_EQ(bitmap.Image().pixel(0, 0), qRgb(10, 20, 30));

    LBitmapBase mono;
    ASSERT_EQ(mono.Create(9, 2, 1), IMG_SUCCESS);
    ASSERT_EQ(mono.Fill(RGB(250, 250, 250)), IMG_SUCCESS);
    // The ninth pixel lies in the second byte of the row, so this also shows that the fill reaches
    // past the first.
    EXPECT_EQ(mono.Image().pixelIndex(8, 1), 1) << "nearest table entry: white";
    mono.Free();
    EXPECT_FALSE(mono.IsAllocated());
    EXPECT_EQ(copy.Copy(mono), IMG_ERROR_NO_BITMAP);
}

TEST(BitmapOperations, TakesOverImagesFromElsewhere)
{
    struct Case {
        QImage::Format format;
        int bpp;
        int palette;
    };
    // The palette is expected by depth and not by what the source brings: Grayscale8 has no colour
    // table in Qt but must get 256 entries here. MonoLSB packs its bits in the opposite order, and
    // the 16-bit and premultiplied layouts have to be converted.
    for (const Case c : {Case{QImage::Format_Mono, 1, 2}, Case{QImage::Format_MonoLSB, 1, 2}, Case{QImage::Format_Grayscale8, 8, 256},
                         Case{QImage::Format_Indexed8, 8, 256}, Case{QImage::Format_RGB32, 24, 0},
                         Case{QImage::Format_RGB16, 24, 0}, Case{QImage::Format_ARGB32_Premultiplied, 32, 0}}) {
        SCOPED_TRACE(c.format);
        const QImage source = Pattern(7, 5, 24).Image().convertToFormat(c.format);
        LBitmapBase bitmap;
        ASSERT_EQ(bitmap.SetImage(source, 200, 100), IMG_SUCCESS);
        EXPECT_EQ(bitmap.GetBitsPerPixel(), c.bpp);
        EXPECT_EQ(bitmap.GetPalette().size(), c.palette);
        EXPECT_EQ(bitmap.GetXResolution(), 200);
        EXPECT_EQ(bitmap.GetYResolution(), 100);
        const QImage drawn = bitmap.ToImage();
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                ASSERT_EQ(drawn.pixel(x, y), source.pixel(x, y)) << x << "," << y;
    }
    LBitmapBase bitmap;
    EXPECT_EQ(bitmap.SetImage(QImage(), 0, 0), IMG_ERROR_NO_BITMAP);
}

// Records the percentages and answers with a scripted code from a given percentage on.
class Watched : public LBitmapBase {
public:
    using LBitmapBase::LBitmapBase;
    int StatusCallBack(int percent) override
    {
        seen.push_back(percent);
        // From stopAt on, each further call gets the same answer, so an operation that went on
        // asking would still be told to stop.
        return percent >= stopAt ? answer : IMG_SUCCESS;
    }
    std::vector<int> seen;
    // Lies above 100 and is therefore not reached unless a test lowers it.
    int stopAt = 1000;
    int answer = IMG_ERROR_USER_ABORT;
};

using Operation = std::function<int(LBitmapBase&)>;
// Each entry takes the base class, so the overridden callback is reached by virtual call. The
// bitmaps passed in are 40 x 40, large enough for the Trim rectangle. Rotate appears twice, for
// quarter turns and for free angles.
const std::vector<std::pair<const char*, Operation>> kOperations = {
    {"Flip", [](LBitmapBase& b) { return b.Flip(); }},
    {"Reverse", [](LBitmapBase& b) { return b.Reverse(); }},
    {"Rotate90", [](LBitmapBase& b) { return b.Rotate(9000, ROTATE_RESIZE, RGB(255, 255, 255)); }},
    {"Rotate7", [](LBitmapBase& b) { return b.Rotate(700, ROTATE_RESIZE, RGB(255, 255, 255)); }},
    {"Trim", [](LBitmapBase& b) { return b.Trim(1, 1, 20, 20); }},
    {"Invert", [](LBitmapBase& b) { return b.Invert(); }},
    {"Intensity", [](LBitmapBase& b) { return b.ChangeIntensity(300); }},
    {"Contrast", [](LBitmapBase& b) { return b.ChangeContrast(300); }},
    {"Size", [](LBitmapBase& b) { return b.Size(60, 30); }},
    {"SavePng", [](LBitmapBase& b) {
         QByteArray png;
         return b.SaveMemory(png, IMG_FORMAT_PNG, 0);
     }},
};

TEST(StatusCallBack, ReportsRisingPercentagesUpToAHundred)
{
    for (const auto& [name, run] : kOperations) {
        SCOPED_TRACE(name);
        Watched bitmap(Pattern(40, 40, 24).Data());
        // The callback is off by default, which the second bitmap below relies on.
        bitmap.EnableStatusCallBack(true);
        ASSERT_EQ(run(bitmap), IMG_SUCCESS);
        ASSERT_FALSE(bitmap.seen.empty());
        EXPECT_EQ(bitmap.seen.back(), 100);
        EXPECT_TRUE(std::is_sorted(bitmap.seen.begin(), bitmap.seen.end()));
        // Sorted and without equal neighbours means strictly rising, so no percentage is reported
        // twice.
        EXPECT_EQ(std::adjacent_find(bitmap.seen.begin(), bitmap.seen.end()), bitmap.seen.end()) << "each percent once";

        Watched quiet(Pattern(40, 40, 24).Data());
        ASSERT_EQ(run(quiet), IMG_SUCCESS);
        EXPECT_TRUE(quiet.seen.empty()) << "not called while switched off";
    }
}

TEST(StatusCallBack, AbortLeavesTheBitmapUnchanged)
{
    for (const auto& [name, run] : kOperations)
        for (const int answer : {IMG_ERROR_USER_ABORT, IMG_FAILURE}) {
            SCOPED_TRACE(testing::Message() << name << " answered " << answer);
            Watched bitmap(Pattern(40, 40, 8).Data());
            bitmap.EnableStatusCallBack(true);
            // Stops midway, when part of the result may already be computed. An operation that
            // worked directly on the bitmap's own pixels would be caught by the comparison below.
            bitmap.stopAt = 50;
            bitmap.answer = answer;
            // The callback's own code must come back unchanged, not be replaced by a general abort
            // code.
            EXPECT_EQ(run(bitmap), answer);
            EXPECT_TRUE(SamePixels(bitmap, Pattern(40, 40, 8)));
            // SamePixels compares colours and size, so a bitmap left converted to another depth
            // would get past it.
            EXPECT_EQ(bitmap.GetBitsPerPixel(), 8);
        }
}

TEST(StatusCallBack, ProgramBitmapAsksTheProgressDisplay)
{
    std::vector<int> shown;
    // The handler holds a reference to the local vector, so it has to be replaced before the test
    // ends; the next call does that. Returning true asks for the abort.
    SetImagingProgressHandler([&](int percent) {
        shown.push_back(percent);
        return percent >= 30;  // the user pressed Esc
    });
    LMyBitmap bitmap;
    ASSERT_EQ(bitmap.Copy(Pattern(30, 30, 24)), IMG_SUCCESS);
    bitmap.EnableStatusCallBack(true);
    EXPECT_EQ(bitmap.Flip(), IMG_ERROR_USER_ABORT);
    EXPECT_TRUE(SamePixels(bitmap, Pattern(30, 30, 24)));
    // The percentage may jump over 30, so the last one seen is checked as a lower limit.
    EXPECT_GE(shown.back(), 30);

    // The exception must not leave Flip; it has to arrive as an ordinary error code.
    SetImagingProgressHandler([](int) -> bool { throw std::runtime_error("display gone"); });
    EXPECT_EQ(bitmap.Flip(), IMG_FAILURE) << "an exception inside the callback answers 0";
    EXPECT_FALSE(LBase::GetErrorString(IMG_FAILURE).isEmpty());

    // An empty handler with the callback still switched on must let the operation run through.
    SetImagingProgressHandler({});
    EXPECT_EQ(bitmap.Flip(), IMG_SUCCESS);

    const QString path = imgtest::TempPath(QStringLiteral("one.tif"));
    ASSERT_EQ(bitmap.Save(path, IMG_FORMAT_TIFF, 0), IMG_SUCCESS);
    LMyBitmapList list;
    list.EnableStatusCallBack(true);
    SetImagingProgressHandler([](int) { return true; });
    // Aborting the load must leave the list empty and not with some of the pages.
    EXPECT_EQ(list.Load(path), IMG_ERROR_USER_ABORT);
    EXPECT_EQ(list.GetItemsCount(), 0);
}

TEST(ErrorTexts, EveryFailureCodeHasItsOwnText)
{
    const int codes[] = {IMG_FAILURE, IMG_ERROR_NO_MEMORY, IMG_ERROR_NO_BITMAP, IMG_ERROR_FILE_WRITE,
                         IMG_ERROR_FILE_READ, IMG_ERROR_FILE_FORMAT, IMG_ERROR_FILE_NOT_FOUND,
                         IMG_ERROR_INVALID_PARAMETER, IMG_ERROR_FILE_OPEN, IMG_ERROR_UNSUPPORTED,
                         IMG_ERROR_FILE_DAMAGED, IMG_ERROR_PAGE_NOT_FOUND, IMG_ERROR_USER_ABORT,
                         IMG_ERROR_IMAGE_TOO_LARGE, IMG_ERROR_SINGLE_PAGE_FORMAT};
    QStringList texts;
    for (const int code : codes)
        texts << LBase::GetErrorString(code);
    texts.removeDuplicates();
    // Two codes sharing a text, or both lacking one, would leave fewer entries than codes after
    // the duplicates are removed.
    EXPECT_EQ(texts.size(), int(std::size(codes)));
    EXPECT_TRUE(LBase::GetErrorString(IMG_ERROR_IMAGE_TOO_LARGE).contains(QStringLiteral("1024 MB")));
}

} // namespace
