// fuzz-deps: imaging
// PCX: the header checks of our own, then GraphicsMagick's decoder.
#include "imaging/ImageCodecs.h"
#include "imaging/ImageLimits.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetImageByteLimit(qint64(64) << 20);
    BitmapData out;
    codec::DecodePcx(data, qint64(size), out);
    return 0;
}
