// fuzz-deps: document
// A page image as documents carry it and page caches hold it: int32 n and n bytes of PNG. A
// damaged one must fail with an archive exception and leave the page as it was; one taken
// must be written back from the page cache byte for byte when it was PNG.
#include "platform/Archive.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageLimits.h"
#include "document/PageInfo.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetImageByteLimit(qint64(64) << 20);
    QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    PAGEINFO page(nullptr);
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    try {
        page.SerializeBitmap(ar);
    } catch (const CArchiveException&) {
        if (page.Image().IsAllocated() || page.HasCache())
            std::abort();
        return 0;
    }
    const qint64 taken = buffer.pos();
    QByteArray stored;
    QBuffer out(&stored);
    out.open(QIODevice::WriteOnly);
    CArchive store(&out, CArchive::store);
    page.SerializeBitmap(store);
    const auto* png = reinterpret_cast<const uchar*>(input.constData()) + 4;
    const bool wasPng = taken > 4 && codec::IdentifyFormat(png, taken - 4) == IMG_FORMAT_PNG;
    if (wasPng && page.HasCache() && stored != input.left(taken))
        std::abort();
    return 0;
}
