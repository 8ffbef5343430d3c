// fuzz-deps: objects
// A text box's or text field's block from the clipboard, a drop or the shelf: any program can
// put bytes under the registered format. Each class must refuse what is not its own sound
// block, never read outside it, and draw and store what it takes in a record that reads back.
#include "FuzzReach.h"
#include "ObjectRoundTrip.h"
#include "platform/DeviceContext.h"
#include "FixedTextMetrics.h"
#include "platform/FontMetrics.h"
#include "platform/ProcessState.h"
#include "objects/TranspTextField.h"

#include <cstddef>
#include <cstdint>
#include <memory>


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ResetProcessState();
    SetTextMetricsProvider(std::make_shared<FixedTextMetrics>());
    // An exact-size copy, so a read past the block's end is a read past the allocation.
    const CMemBlock block(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const int kind = CTranspBaseClass::GetObDataKind(block);
    std::unique_ptr<CTranspText> pasted[] = {std::make_unique<CTranspText>(nullptr, block, 1000, -2000, 0),
                                             std::make_unique<CTranspTextField>(nullptr, block, 1000, -2000, 0)};
    std::unique_ptr<CTranspText> readers[] = {std::make_unique<CTranspText>(nullptr, 0),
                                              std::make_unique<CTranspTextField>()};
    int taken = 0;
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& box = pasted[i];
        if (box->IsObDataRefused())
            continue;
        ++taken;
        if (CTranspBaseClass::GetObDataKind(box->GetObData()) != kind)
            __builtin_trap();
        if (!fuzzroundtrip::StoresAndReadsBack(*box, *readers[i]))
            __builtin_trap();
        CRecordingDC dc;
        const CPoint resolution(1200, 1200);
        box->Draw(&dc, true, &resolution);
        box->SetFocused(true);
        box->Draw(&dc, false, nullptr);
    }
    if (taken > 1)
        __builtin_trap();
    if (taken == 1)
        fuzzreach::Reached();
    return 0;
}
