// fuzz-deps: bars
// The shelf file: it lies in the user's folder where anything may have written it. The reader
// must refuse what does not fit without reading outside the bytes, and whatever it accepts must
// write back to the same bytes it was read from (up to the damaged tail).
#include "FuzzReach.h"
#include "bars/CollectionFile.h"
#include "platform/ProcessState.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ResetProcessState();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::vector<ShelfEntry> entries;
    const CollectionFile::ReadResult result = CollectionFile::Read(bytes, &entries);
    if (size >= CollectionFile::kHeaderSize && (result == CollectionFile::ReadResult::Complete || !entries.empty()))
        fuzzreach::Reached();
    for (const ShelfEntry& entry : entries) {
        // Only sound blocks of the shelf's kinds come through, their own size their real size.
        if (CollectionFile::ShelfKind(entry.block) == 0 || entry.label.contains('\0'))
            __builtin_trap();
        // A block read from the shelf is also one a drop may offer.
        if (CollectionFile::TakeOfferedBlock(entry.block).Bytes() != entry.block.Bytes())
            __builtin_trap();
    }
    // What was read writes back to a file that reads as the same entries.
    std::vector<ShelfEntry> again;
    if (CollectionFile::Read(CollectionFile::Write(entries), &again) != CollectionFile::ReadResult::Complete
        || again.size() != entries.size())
        __builtin_trap();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (again[i].block.Bytes() != entries[i].block.Bytes()
            || again[i].label != CollectionFile::CutUtf8(entries[i].label, int(CollectionFile::kMaxLabelBytes) - 1))
            __builtin_trap();
    // Offered bytes of any length are refused or cut to a sound block.
    const CMemBlock offered = CollectionFile::TakeOfferedBlock(CMemBlock(bytes));
    if (!offered.IsNull() && CollectionFile::ShelfKind(offered) == 0)
        __builtin_trap();
    return 0;
}
