// The explicit limits on image size that every reader and operation checks before it
// allocates, and the in-memory pixel formats that go with each bits-per-pixel value.
#pragma once

#include <QImage>
#include <QtGlobal>

// Pixel bytes one image may hold; a reader refuses anything larger with
// IMG_ERROR_IMAGE_TOO_LARGE before allocating (Qt's own readers would stop silently at 128 MB).
inline constexpr qint64 kDefaultImageByteLimit = qint64(1) << 30;
// Keeps every row and coordinate computation well inside int.
inline constexpr qint64 kMaxImageDimension = qint64(1) << 20;
// A multi-page file with more pages than this is refused rather than walked forever.
inline constexpr int kMaxPages = 10000;

qint64 ImageByteLimit();
// Tests and fuzz targets lower it; nothing else changes it.
void SetImageByteLimit(qint64 bytes);
// All pages of one file together.
qint64 ImageListByteLimit();

// A resolution outside this range is a writer's mistake or a hostile value, not a page: every
// reader answers 0 (no resolution) for it, so that it never reaches the page geometry.
inline constexpr int kMinResolution = 10;
inline constexpr int kMaxResolution = 10000;
inline int SaneResolution(double dpi)
{
    return dpi >= kMinResolution && dpi <= kMaxResolution ? static_cast<int>(dpi + 0.5) : 0;
}

// Bits per pixel kept: 1 (Mono), 4 and 8 (Indexed8 with a 16- or 256-entry table padded to 256),
// 24 (RGB888), 32 (ARGB32).
bool IsSupportedBpp(int bpp);
QImage::Format FormatForBpp(int bpp);
qint64 ImageBytes(qint64 width, qint64 height, int bpp);
// IMG_SUCCESS, IMG_ERROR_INVALID_PARAMETER for an empty or absurd size, or
// IMG_ERROR_IMAGE_TOO_LARGE.
int CheckImageSize(qint64 width, qint64 height, int bpp);
// A new image of the format for bpp after the size check; indexed images get a black table
// of the right length. Its pixels are zero unless the caller will write every row itself
// (clear false). IMG_ERROR_NO_MEMORY when the allocation itself fails.
int AllocateImage(qint64 width, qint64 height, int bpp, QImage& out, bool clear = true);
