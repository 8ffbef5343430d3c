// fuzz-deps: shell
// Stored settings records as another version, a damaged file or a hand edit leaves them:
// the option records, the window placement and the printer choice. Any bytes give either the
// record or its defaults, and options read back within what their users accept.
#include "FuzzReach.h"
#include "app/PrinterSettings.h"
#include "app/SettingsRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
template <typename Record> void Check(const QByteArray& bytes)
{
    Record record;
    const bool taken = record.FromBytes(bytes);
    if (taken != (bytes.size() == Record::kBytes))
        std::abort();
    if (taken)
        fuzzreach::Reached();
    if (bytes.size() == Record::kBytes && record.ToBytes() != bytes)
        std::abort();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    switch (data[0] % 5) {
    case 0: {
        Check<OptionsBlock>(bytes);
        OptionsBlock options = OptionsBlock::Defaults();
        options.FromBytes(bytes);
        options.RepairValues();
        const int unit = options.At(OptionsBlock::CurrentUnit);
        const int jpeg = options.At(OptionsBlock::JpegQuality);
        if (unit < 0 || unit > 2 || jpeg < 0 || jpeg > 9 || options.At(OptionsBlock::GridStepX) <= 0
            || options.At(OptionsBlock::GridStepY) <= 0 || options.At(OptionsBlock::FileOpenFilterIndex) < 1)
            std::abort();
        break;
    }
    case 1: Check<PDFOptionsBlock>(bytes); break;
    case 2: Check<PDFOptionsBlock2>(bytes); break;
    case 3: Check<WindowPlacement>(bytes); break;
    default: {
        // The first 28 bytes as the mode record, the rest as the queue's name.
        const auto choice = PrinterChoice::FromBytes(bytes.left(PrinterChoice::kModeSize), bytes.mid(PrinterChoice::kModeSize));
        if (choice && (choice->ModeBytes() != bytes.left(PrinterChoice::kModeSize)))
            std::abort();
        if (choice)
            fuzzreach::Reached();
        break;
    }
    }
    return 0;
}
