// fuzz-deps: objects
// A page's erase list from a damaged document (the stream after the block length and the
// page), then erasing and restoring over what was read.
#include "FuzzReach.h"
#include "platform/Archive.h"
#include "objects/EraseList.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    CEraseList list;
    try {
        list.Serialize(ar, 0);
    } catch (const CArchiveException&) {
    }
    // The entries read become the squares of an eraser stroke over the list itself.
    const std::vector<_ERASERECT> entries = list.Entries();
    if (!entries.empty())
        fuzzreach::Reached();
    for (const _ERASERECT& e : entries) {
        if (e.flag == _ERASERECT::Erased)
            list.AddUnerased(&e.rect);
        else
            list.AddErased(&e.rect);
    }
    return 0;
}
