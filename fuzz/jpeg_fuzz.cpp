// fuzz-deps: imaging
// JPEG decoding through libjpeg-turbo and its error exits.
#include "FuzzReach.h"
#include "imaging/ImagingErrors.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageLimits.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetImageByteLimit(qint64(64) << 20);
    StatusReporter status;
    BitmapData out;
    if (codec::DecodeJpeg(data, qint64(size), status, out) == IMG_SUCCESS)
        fuzzreach::Reached();
    return 0;
}
