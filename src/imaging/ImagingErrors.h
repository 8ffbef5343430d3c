// Result codes of the imaging library and their texts. 1 is success; every other code is a
// failure, and -29 is the user's abort, which callers never report.
#pragma once

#include <QString>

inline constexpr int IMG_SUCCESS = 1;
inline constexpr int IMG_FAILURE = 0;
inline constexpr int IMG_ERROR_NO_MEMORY = -1;
inline constexpr int IMG_ERROR_NO_BITMAP = -2;
inline constexpr int IMG_ERROR_FILE_WRITE = -5;
inline constexpr int IMG_ERROR_FILE_READ = -7;
inline constexpr int IMG_ERROR_FILE_FORMAT = -9;
inline constexpr int IMG_ERROR_FILE_NOT_FOUND = -10;
inline constexpr int IMG_ERROR_INVALID_PARAMETER = -13;
inline constexpr int IMG_ERROR_FILE_OPEN = -14;
inline constexpr int IMG_ERROR_UNSUPPORTED = -16;
inline constexpr int IMG_ERROR_FILE_DAMAGED = -21;
inline constexpr int IMG_ERROR_PAGE_NOT_FOUND = -24;
inline constexpr int IMG_ERROR_USER_ABORT = -29;
inline constexpr int IMG_ERROR_IMAGE_TOO_LARGE = -40;
inline constexpr int IMG_ERROR_SINGLE_PAGE_FORMAT = -41;

class LBase {
public:
    // The text shown for a failure code; every code other than success has one.
    static QString GetErrorString(int code);
};
