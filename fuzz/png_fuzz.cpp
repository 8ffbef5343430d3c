// fuzz-deps: imaging
// PNG decoding from memory, as page images come out of documents and page caches.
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
    if (codec::DecodePng(data, qint64(size), status, out) == IMG_SUCCESS)
        fuzzreach::Reached();
    return 0;
}
