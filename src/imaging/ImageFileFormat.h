// The file-format codes of the imaging library, as the program stores and passes them.
#pragma once

enum ImageFileFormat : int {
    IMG_FORMAT_UNKNOWN = 0,
    IMG_FORMAT_PCX = 1,
    IMG_FORMAT_TIFF = 3,
    IMG_FORMAT_BMP = 6,
    IMG_FORMAT_JPEG = 10,
    IMG_FORMAT_PNG = 75,
    IMG_FORMAT_TIFF_PACKBITS = 87,
};

class QByteArray;

// The format of an image held in memory, by its content; IMG_FORMAT_TIFF for every TIFF.
ImageFileFormat IdentifyImageFormat(const QByteArray& bytes);
