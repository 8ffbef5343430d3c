// fuzz-deps: imaging
// PCX: the header checks of our own, then GraphicsMagick's decoder.
#include "FuzzReach.h"
#include "imaging/ImagingErrors.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageLimits.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetImageByteLimit(qint64(64) << 20);
    BitmapData out;
    if (codec::DecodePcx(data, qint64(size), out) == IMG_SUCCESS)
        fuzzreach::Reached();
    return 0;
}
