// fuzz-deps: imaging
// Every page of a TIFF file, through line-by-line reading and libtiff's RGBA reader.
#include "FuzzReach.h"
#include "imaging/ImagingErrors.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageLimits.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetImageByteLimit(qint64(64) << 20);
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    StatusReporter status;
    std::vector<BitmapData> pages;
    if (codec::DecodeTiff(buffer, 0, -1, status, pages) == IMG_SUCCESS)
        fuzzreach::Reached();
    return 0;
}
