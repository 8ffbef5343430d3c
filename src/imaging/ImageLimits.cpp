/*
 * Holds the adjustable byte limit for images and applies it before pixels are allocated.
 * AllocateImage runs CheckImageSize first, which measures with ImageBytes, and only then creates
 * the QImage.
 */
#include "imaging/ImageLimits.h"

#include "imaging/ImagingErrors.h"
#include "platform/ProcessState.h"

namespace {
ProcessGlobal<qint64> g_imageByteLimit(kDefaultImageByteLimit);
}

qint64 ImageByteLimit() { return g_imageByteLimit.get(); }
void SetImageByteLimit(qint64 bytes) { g_imageByteLimit = bytes; }
// Follows the single-image limit: 4 GiB at the default of 1 GiB.
qint64 ImageListByteLimit() { return 4 * ImageByteLimit(); }

bool IsSupportedBpp(int bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32; }

QImage::Format FormatForBpp(int bpp)
{
    switch (bpp) {
    case 1:
        return QImage::Format_Mono;
    case 4:
    case 8:
        return QImage::Format_Indexed8;
    case 24:
        return QImage::Format_RGB888;
    case 32:
        return QImage::Format_ARGB32;
    default:
        return QImage::Format_Invalid;
    }
}

// Rows are padded to 32 bits as QImage does: 5 pixels at 24 bpp are 120 bits, rounded up to 128,
// so 16 bytes. 4 bpp counts as 8 because its pixels are kept one per byte.
qint64 ImageBytes(qint64 width, qint64 height, int bpp)
{
    const int depth = bpp == 4 ? 8 : bpp;
    return (width * depth + 31) / 32 * 4 * height;
}

int CheckImageSize(qint64 width, qint64 height, int bpp)
{
    if (!IsSupportedBpp(bpp) || width <= 0 || height <= 0)
        return IMG_ERROR_INVALID_PARAMETER;
    // Must precede ImageBytes, whose products then stay far inside 64 bits.
    if (width > kMaxImageDimension || height > kMaxImageDimension)
        return IMG_ERROR_IMAGE_TOO_LARGE;
    return ImageBytes(width, height, bpp) > ImageByteLimit() ? IMG_ERROR_IMAGE_TOO_LARGE : IMG_SUCCESS;
}

int AllocateImage(qint64 width, qint64 height, int bpp, QImage& out, bool clear)
{
    if (const int rc = CheckImageSize(width, height, bpp); rc != IMG_SUCCESS)
        return rc;
    QImage image(static_cast<int>(width), static_cast<int>(height), FormatForBpp(bpp));
    if (image.isNull())
        return IMG_ERROR_NO_MEMORY;
    // Zeroed, so that padding bits and rows a damaged file leaves out are always the same.
    if (clear)
        image.fill(0);
    // 4 bpp also gets 256 entries, so any byte value has a colour.
    if (bpp <= 8)
        image.setColorTable(QList<QRgb>(bpp == 1 ? 2 : 256, qRgb(0, 0, 0)));
    out = std::move(image);
    return IMG_SUCCESS;
}
