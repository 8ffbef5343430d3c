/*
 * Maps each result code of the library to an English sentence for the user. The texts are fixed
 * except two: the size limit is filled in from the current setting, and an unlisted code is shown
 * by its number. A new code therefore needs its own case here, or users see only that number.
 */
#include "imaging/ImagingErrors.h"

#include "imaging/ImageLimits.h"

QString LBase::GetErrorString(int code)
{
    switch (code) {
    case IMG_SUCCESS:
        return QStringLiteral("The operation succeeded.");
    case IMG_FAILURE:
        return QStringLiteral("The operation failed.");
    case IMG_ERROR_NO_MEMORY:
        return QStringLiteral("There is not enough memory for the image.");
    case IMG_ERROR_NO_BITMAP:
        return QStringLiteral("There is no image to work on.");
    case IMG_ERROR_FILE_WRITE:
        return QStringLiteral("The image file could not be written.");
    case IMG_ERROR_FILE_READ:
        return QStringLiteral("The image file could not be read.");
    case IMG_ERROR_FILE_FORMAT:
        return QStringLiteral("The file is not in an image format that can be read.");
    case IMG_ERROR_FILE_NOT_FOUND:
        return QStringLiteral("The image file does not exist.");
    case IMG_ERROR_INVALID_PARAMETER:
        return QStringLiteral("A value given to the image operation is out of range.");
    case IMG_ERROR_FILE_OPEN:
        return QStringLiteral("The image file could not be opened.");
    case IMG_ERROR_UNSUPPORTED:
        return QStringLiteral("The image uses a kind of data or compression that is not supported.");
    case IMG_ERROR_FILE_DAMAGED:
        return QStringLiteral("The image file is damaged.");
    case IMG_ERROR_PAGE_NOT_FOUND:
        return QStringLiteral("The image file has no such page.");
    case IMG_ERROR_USER_ABORT:
        return QStringLiteral("The operation was cancelled.");
    // The limit is read when the text is made, so it shows a changed setting. The default of 1 GiB
    // gives 1024; the integer division drops any fraction of a megabyte.
    case IMG_ERROR_IMAGE_TOO_LARGE:
        return QStringLiteral("The image is too large: more than %1 MB of pixels.")
            .arg(ImageByteLimit() / (1024 * 1024));
    case IMG_ERROR_SINGLE_PAGE_FORMAT:
        return QStringLiteral("This file format holds a single page only; save several pages as TIFF.");
    // Keeps the result from ever being empty, so callers can display it without a check.
    default:
        return QStringLiteral("Unknown imaging error %1.").arg(code);
    }
}
