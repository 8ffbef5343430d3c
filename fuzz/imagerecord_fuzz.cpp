// fuzz-deps: objects
// A picture from a damaged document or from a block any program can put on the clipboard: the
// first byte picks the record (even) or the block (odd), the rest is the stream after the
// record's block length or the block itself. Anything refused must be refused cleanly; a
// picture taken must store, read back at the same size and depth, draw and turn.
#include "FuzzReach.h"
#include "platform/Archive.h"
#include "platform/DeviceContext.h"
#include "imaging/ImageLimits.h"
#include "platform/ProcessState.h"
#include "objects/TranspImage.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

namespace {
bool readRecord(CTranspImage& picture, QByteArray bytes, bool skipLength)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    try {
        std::int32_t blockLength = 0;
        if (skipLength)
            ar >> blockLength;
        picture.Serialize(ar);
    } catch (const CArchiveException&) {
        return false;
    }
    return true;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    ResetProcessState();
    // A few header bytes can ask for a gigabyte of pixels; a small limit keeps runs fast.
    SetImageByteLimit(qint64(1) << 22);
    // An exact-size copy, so a read past the input is a read past the allocation.
    const QByteArray input(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    CTranspImage picture(nullptr, 0);
    if (data[0] & 1) {
        const CMemBlock block(input);
        if (!picture.Create(block, 1000, -2000))
            return 0;
        if (CTranspBaseClass::GetObDataKind(block) != OBDATA_IMAGE)
            __builtin_trap();
    } else if (!readRecord(picture, input, false)) {
        return 0;
    }

    if (picture.GetMyBitmap()->IsAllocated())
        fuzzreach::Reached();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    CArchive store(&out, CArchive::store);
    picture.Serialize(store);
    CTranspImage again(nullptr, 0);
    const LMyBitmap& before = *picture.GetMyBitmap();
    if (!readRecord(again, out.data(), true) || again.GetMyBitmap()->GetWidth() != before.GetWidth()
        || again.GetMyBitmap()->GetHeight() != before.GetHeight()
        || again.GetMyBitmap()->GetBitsPerPixel() != before.GetBitsPerPixel())
        __builtin_trap();
    if (picture.GetMyBitmap()->IsAllocated() && CTranspBaseClass::GetObDataKind(picture.GetObData()) != OBDATA_IMAGE)
        __builtin_trap();

    QImage page(32, 32, QImage::Format_RGB32);
    page.fill(Qt::white);
    CImageDC dc(page, 600, 600, true);
    const CPoint resolution(600, 600);
    picture.Draw(&dc, true, &resolution);
    CRecordingDC screen;
    picture.SetSelected(true);
    picture.Draw(&screen, false, nullptr);
    picture.AddUndo();
    picture.Rotate(9000);
    picture.Undo();
    return 0;
}
