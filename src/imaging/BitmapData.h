// The pixels of one bitmap with what the library keeps beside them.
#pragma once

#include <QImage>

struct BitmapData {
    // Mono for 1 bit, Indexed8 for 4 and 8 bits (the table padded to 256 entries so that every
    // index byte has a colour), RGB888 for 24 bits, ARGB32 for 32 bits.
    QImage image;
    // As loaded or created: 1, 4, 8, 24 or 32; 0 while there is no image.
    int bitsPerPixel = 0;
    // Dots per inch; 0 when the file gave none, so the caller can apply its own rule.
    int xResolution = 0;
    int yResolution = 0;

    bool IsNull() const { return bitsPerPixel == 0 || image.isNull(); }
};

// Size, depth and resolution of an image, known without its pixels.
struct BitmapInfo {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int xResolution = 0;
    int yResolution = 0;
};
