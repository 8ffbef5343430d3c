// fuzz-deps: imaging
// JPEG decoding through libjpeg-turbo and its error exits.
#include "imaging/ImageCodecs.h"
#include "imaging/ImageLimits.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetImageByteLimit(qint64(64) << 20);
    StatusReporter status;
    BitmapData out;
    codec::DecodeJpeg(data, qint64(size), status, out);
    return 0;
}
