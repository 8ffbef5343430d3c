// fuzz-deps: objects
// An object data block from the clipboard, a drop or the shelf: any program can put bytes
// under the registered format. Every class must refuse what is not its own sound block and
// never read outside it; what it takes must store a record that reads back.
#include "FuzzReach.h"
#include "ObjectRoundTrip.h"
#include "platform/DeviceContext.h"
#include "platform/ProcessState.h"
#include "objects/TranspCheckMark.h"
#include "objects/TranspCircle.h"
#include "objects/TranspEllipse.h"
#include "objects/TranspFreehand.h"
#include "objects/TranspLine.h"
#include "objects/TranspRectangle.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ResetProcessState();
    // An exact-size copy, so a read past the block's end is a read past the allocation.
    const CMemBlock block(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const int kind = CTranspBaseClass::GetObDataKind(block);
    const int x = 1000, y = -2000;
    std::vector<std::unique_ptr<CTranspBaseClass>> pasted;
    pasted.push_back(std::make_unique<CTranspRectangle>(nullptr, block, x, y, 0));
    pasted.push_back(std::make_unique<CTranspEllipse>(nullptr, block, x, y, 0));
    pasted.push_back(std::make_unique<CTranspCircle>(nullptr, block, x, y, 0));
    pasted.push_back(std::make_unique<CTranspLine>(nullptr, block, x, y, 0));
    pasted.push_back(std::make_unique<CTranspFreehand>(nullptr, block, x, y, 0));
    pasted.push_back(std::make_unique<CTranspCheckMark>(nullptr, block, x, y, 0));
    // Empty objects of the same classes, in the same order, to read the stored records into.
    std::vector<std::unique_ptr<CTranspBaseClass>> readers;
    readers.push_back(std::make_unique<CTranspRectangle>(nullptr, 0));
    readers.push_back(std::make_unique<CTranspEllipse>(nullptr, 0));
    readers.push_back(std::make_unique<CTranspCircle>(nullptr, 0));
    readers.push_back(std::make_unique<CTranspLine>(nullptr, 0));
    readers.push_back(std::make_unique<CTranspFreehand>(nullptr, 0));
    readers.push_back(std::make_unique<CTranspCheckMark>(nullptr, 0));
    int taken = 0;
    for (std::size_t i = 0; i < pasted.size(); ++i) {
        const auto& object = pasted[i];
        if (object->IsObDataRefused())
            continue;
        ++taken;
        // A block taken gives a sound block of the same kind back.
        if (CTranspBaseClass::GetObDataKind(object->GetObData()) != kind)
            __builtin_trap();
        if (!fuzzroundtrip::StoresAndReadsBack(*object, *readers[i]))
            __builtin_trap();
        CRecordingDC dc;
        const CPoint resolution(1200, 1200);
        object->Draw(&dc, true, &resolution);
        object->SetFocused(true);
        object->Draw(&dc, false, nullptr);
    }
    if (taken > 1)
        __builtin_trap();
    if (taken == 1)
        fuzzreach::Reached();
    return 0;
}
