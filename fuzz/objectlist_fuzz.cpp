// fuzz-deps: view
// The several-object block from the clipboard or a drop: any program can put bytes under the
// registered format. The reader must refuse a block whose counts and sizes do not fit its
// bytes without reading past them, and what it takes must build back to records it takes the
// same way.
#include "FuzzReach.h"
#include "platform/ProcessState.h"
#include "view/ObjectListBlock.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ResetProcessState();
    // An exact-size copy, so a read past the block's end is a read past the allocation.
    const CMemBlock block(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    std::vector<ObjectListRecord> records;
    if (!ParseObjectList(block, &records)) {
        if (!records.empty())
            __builtin_trap();
        return 0;
    }
    if (records.empty())
        __builtin_trap();
    fuzzreach::Reached();
    std::vector<ObjectListRecord> again;
    if (!ParseObjectList(BuildObjectList(records), &again) || again.size() != records.size())
        __builtin_trap();
    for (std::size_t i = 0; i < records.size(); ++i)
        if (again[i].ref != records[i].ref || again[i].obdata.Bytes() != records[i].obdata.Bytes())
            __builtin_trap();
    return 0;
}
