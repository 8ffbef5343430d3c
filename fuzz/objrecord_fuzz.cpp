// fuzz-deps: objects
// An object's record from a damaged document: the first byte picks the class, the rest is
// the stream after the block length. A bad record must be a format error; a record taken
// must store again, give a block, and draw without leaving the integer range.
#include "FuzzReach.h"
#include "platform/Archive.h"
#include "platform/DeviceContext.h"
#include "platform/ProcessState.h"
#include "objects/TranspCheckMark.h"
#include "objects/TranspCircle.h"
#include "objects/TranspEllipse.h"
#include "objects/TranspFreehand.h"
#include "objects/TranspLine.h"
#include "objects/TranspRectangle.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {
std::unique_ptr<CTranspBaseClass> emptyObject(std::uint8_t selector)
{
    switch (selector % 6) {
    case 0: return std::make_unique<CTranspRectangle>(nullptr, 0);
    case 1: return std::make_unique<CTranspEllipse>(nullptr, 0);
    case 2: return std::make_unique<CTranspCircle>(nullptr, 0);
    case 3: return std::make_unique<CTranspLine>(nullptr, 0);
    case 4: return std::make_unique<CTranspFreehand>(nullptr, 0);
    default: return std::make_unique<CTranspCheckMark>(nullptr, 0);
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    ResetProcessState();
    auto object = emptyObject(data[0]);
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    try {
        object->Serialize(ar);
    } catch (const CArchiveException&) {
        return 0;
    }
    fuzzreach::Reached();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    CArchive store(&out, CArchive::store);
    object->Serialize(store);
    const CMemBlock block = object->GetObData();
    if (CTranspBaseClass::GetObDataKind(block) == 0)
        __builtin_trap();
    CRecordingDC dc;
    const CPoint resolution(600, 600);
    object->Draw(&dc, true, &resolution);
    object->SetSelected(true);
    object->Draw(&dc, false, nullptr);
    CRect r;
    object->GetRepaintRect(&r);
    object->MoveBy(1, -1);
    return 0;
}
