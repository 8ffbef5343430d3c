// fuzz-deps: imaging
// Device-independent bitmaps: the input is read both as a BMP file and as the packed DIB of a
// clipboard or drop block.
#include "FuzzReach.h"
#include "imaging/ImagingErrors.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageLimits.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetImageByteLimit(qint64(64) << 20);
    BitmapData file, block;
    if (codec::DecodeBmp(data, qint64(size), file) == IMG_SUCCESS)
        fuzzreach::Reached();
    if (size > 14)
        codec::DecodeDib(data + 14, qint64(size - 14), block);
    return 0;
}
