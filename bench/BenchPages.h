// Generated 300 dpi A4 pages for the benches: a noisy colour scan, a bilevel scan with specks,
// and a clean grey form as a form designer exports it.
#pragma once

#include "imaging/LBitmapBase.h"
#include "imaging/PixelHelpers.h"

namespace benchpages {

constexpr int kWidth = 2480, kHeight = 3508;

struct Random {
    quint32 state = 2463534242u;
    int Next(int range)
    {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        return int(state % quint32(range));
    }
};

// Lines of word-like dark strokes, as on a form: the parts a scan keeps sharp.
template <typename Plot> void DrawText(Random& random, Plot plot)
{
    for (int line = 300; line < kHeight - 300; line += 70)
        for (int x = 250; x < kWidth - 250;) {
            const int word = 40 + random.Next(160);
            for (int i = 0; i < word; i += 7)
                for (int y = line; y < line + 30; ++y)
                    for (int w = 0; w < 3; ++w)
                        plot(x + i + w, y);
            x += word + 30;
        }
}

// Paper grain over a light gradient, with the text in near-black ink.
inline LBitmapBase ColourPage()
{
    LBitmapBase page;
    page.Create(kWidth, kHeight, 24);
    QImage image = page.Image();
    Random random;
    for (int y = 0; y < kHeight; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            const int base = 225 + x * 20 / kWidth;
            row[3 * x] = uchar(base + random.Next(24) - 12);
            row[3 * x + 1] = uchar(base + random.Next(24) - 12);
            row[3 * x + 2] = uchar(base - 10 + random.Next(24) - 12);
        }
    }
    DrawText(random, [&](int x, int y) {
        uchar* p = image.scanLine(y) + 3 * x;
        p[0] = uchar(20 + random.Next(30)), p[1] = uchar(20 + random.Next(30)), p[2] = uchar(40 + random.Next(30));
    });
    return LBitmapBase(BitmapData{image, 24, 300, 300});
}

// White paper with specks of dirt and the text in black.
inline LBitmapBase BilevelPage()
{
    LBitmapBase page;
    page.Create(kWidth, kHeight, 1);
    page.Fill(RGB(255, 255, 255));
    QImage image = page.Image();
    Random random;
    for (int i = 0; i < kWidth * kHeight / 50; ++i)
        image.setPixel(random.Next(kWidth), random.Next(kHeight), 0);
    DrawText(random, [&](int x, int y) { image.setPixel(x, y, 0); });
    return LBitmapBase(BitmapData{image, 1, 300, 300});
}

// White paper, field boxes shaded in light grey with dark grey rules, and the text in black: no
// noise at all.
inline LBitmapBase GreyFormPage()
{
    LBitmapBase page;
    page.Create(kWidth, kHeight, 8);
    QImage image = page.Image();
    image.setColorTable(pix::GreyTable(256));
    image.fill(255);
    for (int box = 0; box < 24; ++box) {
        const int top = 400 + box * 120, left = 250 + (box % 3) * 700;
        for (int y = top; y < top + 90; ++y) {
            uchar* row = image.scanLine(y);
            for (int x = left; x < left + 640; ++x)
                row[x] = (y == top || y == top + 89 || x == left || x == left + 639) ? 96 : 232;
        }
    }
    Random random;
    DrawText(random, [&](int x, int y) { image.scanLine(y)[x] = 0; });
    return LBitmapBase(BitmapData{image, 8, 300, 300});
}

} // namespace benchpages
