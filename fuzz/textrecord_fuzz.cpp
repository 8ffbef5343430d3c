// fuzz-deps: objects
// A text box's record from a damaged document: the first byte picks the text box or the text
// field, the rest is the stream after the block length. A bad record must be a format error;
// a record taken must store again, give a block, draw and take editing, whatever its style,
// positions and text say.
#include "FuzzReach.h"
#include "platform/Archive.h"
#include "platform/DeviceContext.h"
#include "FixedTextMetrics.h"
#include "platform/FontMetrics.h"
#include "platform/ProcessState.h"
#include "objects/TranspTextField.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {
void exercise(CTranspText& box)
{
    CTranspBaseClass& object = box;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    CArchive store(&out, CArchive::store);
    object.Serialize(store);
    const int kind = CTranspBaseClass::GetObDataKind(object.GetObData());
    if (kind != OBDATA_TEXT && kind != OBDATA_TEXTFIELD)
        __builtin_trap();
    CRecordingDC dc;
    const CPoint resolution(600, 600);
    object.Draw(&dc, true, &resolution);
    object.SetFocused(true);
    object.Draw(&dc, false, nullptr);
    CRect r;
    object.GetRepaintRect(&r);
    box.GetCaretPosFromPoint(CPoint(r.left + 5, r.top + 5));
    for (const unsigned key : {0x23u, 0x26u, 0x2Eu})
        object.OnChar(key, 1, 1);
    for (const unsigned ch : {unsigned('x'), 8u, 13u, 0xC3u, 0xA9u})
        object.OnChar(ch, 1, 0);
    object.Undo();
    object.Draw(&dc, false, nullptr);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    ResetProcessState();
    SetTextMetricsProvider(std::make_shared<FixedTextMetrics>());
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    std::unique_ptr<CTranspText> box;
    if (data[0] % 2 == 0)
        box = std::make_unique<CTranspText>(nullptr, 0);
    else
        box = std::make_unique<CTranspTextField>();
    try {
        box->Serialize(ar);
    } catch (const CArchiveException&) {
        return 0;
    }
    fuzzreach::Reached();
    exercise(*box);
    return 0;
}
