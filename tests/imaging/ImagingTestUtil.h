// Bitmaps with known pixels for the imaging tests, and comparisons of what came back.
#pragma once

#include "imaging/LBitmapBase.h"
#include "support/TestEnv.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

namespace imgtest {

// A bitmap of that depth whose pixels differ along both axes, so that any mirror, turn or
// shift shows. Indexed depths get a colour table that is not a grey ramp unless grey is set.
inline LBitmapBase Pattern(int width, int height, int bpp, bool grey = false)
{
    LBitmapBase bitmap;
    EXPECT_EQ(bitmap.Create(width, height, bpp), IMG_SUCCESS);
    QImage image = bitmap.Image();
    const int paletteSize = bpp == 1 ? 2 : bpp == 4 ? 16 : 256;
    if (bpp <= 8 && !grey && bpp > 1) {
        QList<QRgb> table = image.colorTable();
        for (int i = 0; i < paletteSize; ++i)
            table[i] = qRgb((i * 37) & 0xFF, (i * 91 + 40) & 0xFF, (255 - i * 13) & 0xFF);
        image.setColorTable(table);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            switch (bpp) {
            case 1:
                image.setPixel(x, y, ((x * 7 + y * 3) % 5 == 0 || x == 0) ? 1 : 0);
                break;
            case 4:
            case 8:
                image.setPixel(x, y, uint((x * 3 + y * 5 + x * y) % paletteSize));
                break;
            case 24:
                image.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 5) & 0xFF, (x * y + 3) & 0xFF));
                break;
            default:
                image.setPixel(x, y, qRgba((x * 7) & 0xFF, (y * 5) & 0xFF, (x * y + 3) & 0xFF, (x * 11 + y) & 0xFF));
                break;
            }
        }
    BitmapData data{image, bpp, 0, 0};
    return LBitmapBase(data);
}

// Gentle gradients: 24 bits in colour, 8 bits in grey.
inline LBitmapBase Smooth(int width, int height, int bpp)
{
    LBitmapBase bitmap;
    EXPECT_EQ(bitmap.Create(width, height, bpp), IMG_SUCCESS);
    QImage image = bitmap.Image();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (bpp == 8)
                image.setPixel(x, y, uint(x * 4 + y * 2));
            else
                image.setPixel(x, y, qRgb(x * 5, y * 8, 128));
        }
    return LBitmapBase(BitmapData{image, bpp, 0, 0});
}

// Every pixel's colour (and alpha for 32 bits) is the same.
inline ::testing::AssertionResult SamePixels(const LBitmapBase& a, const LBitmapBase& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return ::testing::AssertionFailure() << "size " << a.GetWidth() << "x" << a.GetHeight() << " against "
                                             << b.GetWidth() << "x" << b.GetHeight();
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (a.Image().pixel(x, y) != b.Image().pixel(x, y))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << ": " << std::hex
                                                     << a.Image().pixel(x, y) << " against " << b.Image().pixel(x, y);
    return ::testing::AssertionSuccess();
}

// Largest difference of any colour channel over all pixels.
inline int MaxChannelDifference(const LBitmapBase& a, const LBitmapBase& b)
{
    int worst = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) {
            const QRgb p = a.Image().pixel(x, y), q = b.Image().pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

inline QString TempPath(const QString& name) { return testenv::Root() + QLatin1Char('/') + name; }

} // namespace imgtest
