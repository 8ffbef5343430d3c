/*
 * Holds a bitmap with the rectangle, in text units, that it is stretched into, and carries the
 * pair between image files, packed DIBs, clipboard blocks, archive records and the undo list.
 * Pixels leave as the packed DIB that ConvertToDIB makes, which records and blocks put behind
 * fixed fields. Reading a record or block decodes into a local bitmap and replaces the members
 * once the data has been checked. Undo states carry the rectangle alone until Rotate adds the
 * pixels on both sides of a turn.
 */
#include "objects/TranspImage.h"

#include "platform/Archive.h"
#include "platform/Clipboard.h"
#include "platform/DeviceContext.h"
#include "platform/DragDrop.h"
#include "foundation/ErrorLog.h"
#include "foundation/MyProcs.h"

#include <algorithm>
#include <limits>

namespace {
constexpr std::int32_t kVersion = 1;
// The five 32-bit fields written from offset 24 end at 44, where the DIB starts. With
// OBDATA_FIXED_SIZE at 48, a DIB of 1000 bytes makes a block of 1048: the bits at 44 to 1043, then
// the 4 closing bytes.
constexpr std::size_t kObDataDibOffset = 44;

// Geometry derived from pixel counts stays where records can hold it, so the picture can
// always be stored and read back.
int clampCoordinate(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, -CTranspBaseClass::MAX_COORDINATE,
                                                     CTranspBaseClass::MAX_COORDINATE));
}

// The extent in text units of newPixels at the picture's present whole text units per pixel.
std::int64_t scaledExtent(std::int64_t units, int oldPixels, int newPixels)
{
    // Whole units per pixel: 1000 units over 300 pixels give 3, so 400 new pixels span 1200.
    // oldPixels must not be 0, which Rotate checks before calling.
    const std::int64_t perPixel = units / oldPixels;
    // 100 units over 400 pixels give 0 here, so 600 new pixels fall through to 600 * 100 / 400 =
    // 150 units.
    if (perPixel != 0)
        return newPixels * perPixel;
    // A picture squeezed below one text unit per pixel would lose its whole size to the
    // integer scale; it keeps its exact one instead.
    return Round(static_cast<double>(newPixels) * static_cast<double>(units) / oldPixels);
}
}

CTranspImage::CTranspImage(CViewHost* view, int page) : CTranspGraphClass(view, page) {}

void CTranspImage::SetNaturalRect(int x, int y)
{
    CPoint size(m_bitmap.GetWidth(), m_bitmap.GetHeight());
    PageToUnitPt(&size);
    // The sums are made in 64 bits, so a far edge beyond the int range is clamped instead of
    // overflowing.
    m_rect = CRect(x, y, clampCoordinate(std::int64_t(x) + size.x), clampCoordinate(std::int64_t(y) + size.y));
}

bool CTranspImage::Create(const char* file, int x, int y)
{
    DEF_TRY
    if (!file || m_bitmap.Load(QString::fromUtf8(file), 1) != IMG_SUCCESS)
        return false;
    SetNaturalRect(x, y);
    return true;
    DEF_CATCH("CTranspImage::Create")
    return false;
}

bool CTranspImage::Create(const CMemBlock& block, int x, int y)
{
    DEF_TRY
    if (block.IsNull() || !SetObData(block) || !FitsAt(m_rect, x, y))
        return false;
    m_rect.OffsetRect(x - m_rect.left, y - m_rect.top);
    return true;
    DEF_CATCH("CTranspImage::Create 2")
    return false;
}

bool CTranspImage::CreateDib(const CMemBlock& dib, int x, int y)
{
    DEF_TRY
    if (m_bitmap.CopyFromHDib(dib) != IMG_SUCCESS)
        return false;
    SetNaturalRect(x, y);
    return true;
    DEF_CATCH("CTranspImage::CreateDib")
    return false;
}

// The block length written is 4 less than the bytes that follow it, as older readers expect;
// readers here never go by it.
void CTranspImage::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CMemBlock record = NewRecord(RECORD_SIZE, kVersion);
        PutInt32(record, 16, m_rect.left);
        PutInt32(record, 20, m_rect.top);
        PutInt32(record, 24, m_rect.right);
        PutInt32(record, 28, m_rect.bottom);
        PutInt32(record, 32, m_page);
        const CMemBlock dib = m_bitmap.ConvertToDIB();
        const std::int64_t d = static_cast<std::int64_t>(dib.Size());
        // The fixed record and the DIB together must stay within a signed 32-bit length, so a
        // larger picture fails before StoreRecord is reached.
        if (d > std::numeric_limits<std::int32_t>::max() - RECORD_SIZE - 8)
            throw CArchiveException(CArchiveException::genericException);
        StoreRecord(ar, record, d);
        ar << static_cast<std::int32_t>(d);
        ar.Write(dib.Data(), d);
        return;
    }
    const CMemBlock record = LoadRecord(ar, RECORD_SIZE);
    const CRect rect(GetInt32(record, 16), GetInt32(record, 20), GetInt32(record, 24), GetInt32(record, 28));
    if (!IsValidCoordinates(rect))
        throw CArchiveException(CArchiveException::badSchema);
    std::int32_t d = 0;
    ar >> d;
    if (d < 0)
        throw CArchiveException(CArchiveException::badSchema);
    // An empty picture is stored with no bits; any other DIB must decode, or the rest of the
    // document would be read from a picture nobody can see.
    LMyBitmap bitmap;
    if (d > 0) {
        const QByteArray dib = ar.ReadBytes(d);
        if (bitmap.ConvertFromDIB(dib.constData(), dib.size()) != IMG_SUCCESS)
            throw CArchiveException(CArchiveException::badSchema);
    }
    // The rectangle, length and bits have passed their checks by now, so a badSchema thrown above
    // leaves m_rect, m_page and m_bitmap as they were. With d at 0 the empty local bitmap replaces
    // any earlier picture.
    SetTextunitSize(RecordUnitSize(record));
    m_rect = rect;
    m_page = GetInt32(record, 32);
    m_bitmap = std::move(bitmap);
}

void CTranspImage::Draw(CDC* dc, bool printing, const CPoint* resolution)
{
    DEF_TRY
    if (!dc)
        return;
    dc->SaveDC();
    CRect r = ToDrawRect(dc, printing, resolution, m_rect);
    r.NormalizeRect();
    // COLORONCOLOR drops surplus pixels when shrinking instead of combining them. SRCAND below
    // then joins source and page bit by bit: a white pixel, all ones, leaves the page colour
    // unchanged, and a black one gives black.
    dc->SetStretchBltMode(COLORONCOLOR);
    // Every device here is true colour, so there is no palette to realise first.
    if (m_bitmap.IsAllocated())
        dc->StretchBlt(r.left, r.top, r.Width(), r.Height(), m_bitmap.Image(), 0, 0, m_bitmap.GetWidth(),
                       m_bitmap.GetHeight(), SRCAND);
    dc->RestoreDC(-1);
    if (!printing)
        DrawMarks(dc, FramePoints(r, true));
    DEF_CATCH("CTranspImage::Draw")
}

// Subtracting the fixed size from the limit, rather than adding it to the DIB's size, cannot wrap;
// the largest DIB taken is 2147483647 - 48 = 2147483599 bytes. The field offsets must match those
// SetObData reads.
CMemBlock CTranspImage::MakeObData(const CMemBlock& dib, const CRect& rect)
{
    DEF_TRY
    if (dib.IsNull() || dib.Size() > std::size_t(std::numeric_limits<std::int32_t>::max()) - OBDATA_FIXED_SIZE)
        return CMemBlock();
    CMemBlock block = NewObData(dib.Size() + OBDATA_FIXED_SIZE, OBDATA_IMAGE, kVersion);
    PutInt32(block, 24, rect.left);
    PutInt32(block, 28, rect.top);
    PutInt32(block, 32, rect.right);
    PutInt32(block, 36, rect.bottom);
    PutInt32(block, 40, static_cast<std::int32_t>(dib.Size()));
    block.WriteRaw(kObDataDibOffset, dib.Data(), dib.Size());
    return block;
    DEF_CATCH("CTranspImage::MakeObData")
    return CMemBlock();
}

CMemBlock CTranspImage::GetObData()
{
    DEF_TRY
    return MakeObData(m_bitmap.ConvertToDIB(), m_rect);
    DEF_CATCH("CTranspImage::GetObData")
    return CMemBlock();
}

CMemBlock CTranspImage::GetObjectHandle(const CMemBlock& dib)
{
    // The empty rectangle makes SetObData fall back on the natural size, so the caller needs no
    // dimensions.
    return MakeObData(dib, CRect());
}

bool CTranspImage::SetObData(const CMemBlock& block)
{
    if (!CheckObData(block, OBDATA_IMAGE, OBDATA_FIXED_SIZE))
        return false;
    const CRect rect(GetInt32(block, 24), GetInt32(block, 28), GetInt32(block, 32), GetInt32(block, 36));
    // The DIB fills exactly the block between the fixed part and the 4 closing bytes.
    const std::int32_t d = GetInt32(block, 40);
    // The sign is tested before the cast, since a negative length would turn into a huge unsigned
    // one. A block of 1048 bytes passes with d = 1000 and no other value.
    if (d < 0 || static_cast<std::size_t>(d) != block.Size() - OBDATA_FIXED_SIZE || !IsValidCoordinates(rect))
        return false;
    LMyBitmap bitmap;
    if (bitmap.ConvertFromDIB(block.Data() + kObDataDibOffset, d) != IMG_SUCCESS)
        return false;
    SetTextunitSize(ObDataUnitSize(block));
    // The bitmap has to be in place before SetNaturalRect, which takes its size from m_bitmap.
    m_bitmap = std::move(bitmap);
    m_rect = rect;
    if (m_rect.IsRectEmpty())
        SetNaturalRect(0, 0);
    return true;
}

void CTranspImage::CopyToClipboard()
{
    DEF_TRY
    const CMemBlock dib = m_bitmap.ConvertToDIB();
    // Both forms are built before the clipboard is opened and emptied, so an exception while
    // building them leaves its old contents.
    const CMemBlock block = MakeObData(dib, m_rect);
    if (!OpenClipboard())
        return;
    EmptyClipboard();
    if (!block.IsNull())
        SetClipboardData(GetClipboardFormat(), block);
    if (!dib.IsNull())
        SetClipboardData(CF_DIB, dib);
    CloseClipboard();
    DEF_CATCH("CTranspImage::CopyToClipboard")
}

void CTranspImage::BeginDrag()
{
    DEF_TRY
    const CMemBlock dib = m_bitmap.ConvertToDIB();
    if (dib.IsNull())
        return;
    COleDataSource source;
    source.CacheGlobalData(GetClipboardFormat(), MakeObData(dib, m_rect));
    source.CacheGlobalData(CF_DIB, dib);
    source.DoDragDrop(DROPEFFECT_COPY);
    DEF_CATCH("CTranspImage::BeginDrag")
}

std::unique_ptr<UndoState> CTranspImage::GetUndoState()
{
    DEF_TRY
    auto state = std::make_unique<ImageUndoState>();
    // The state's bitmap stays unallocated, which SetUndoState takes to mean that the present
    // pixels are kept.
    FillGraphState(*state);
    return state;
    DEF_CATCH("CTranspImage::GetUndoState")
    return nullptr;
}

void CTranspImage::SetUndoState(const UndoState* state)
{
    DEF_TRY
    if (!state)
        return;
    CTranspGraphClass::SetUndoState(state);
    const auto* s = dynamic_cast<const ImageUndoState*>(state);
    if (s && s->bitmap.IsAllocated())
        m_bitmap.Copy(s->bitmap);
    DEF_CATCH("CTranspImage::SetUndoState")
}

void CTranspImage::AddBitmapToCurrentUndoItem()
{
    DEF_TRY
    if (m_undoPos < 0 || m_undoPos >= static_cast<int>(m_undoList.size()))
        return;
    if (auto* s = dynamic_cast<ImageUndoState*>(m_undoList[static_cast<std::size_t>(m_undoPos)].get()))
        s->bitmap.Copy(m_bitmap);
    DEF_CATCH("CTranspImage::AddBitmapToCurrentUndoItem")
}

bool CTranspImage::GetBitmap(LBitmapBase* out) const
{
    DEF_TRY
    return out && out->Copy(m_bitmap) == IMG_SUCCESS;
    DEF_CATCH("CTranspImage::GetBitmap")
    return false;
}

void CTranspImage::Rotate(int angle)
{
    DEF_TRY
    const int w = m_bitmap.GetWidth();
    const int h = m_bitmap.GetHeight();
    // Without pixels there is nothing to turn and no scale to keep.
    if (w <= 0 || h <= 0)
        return;
    CRect r;
    GetRepaintRect(&r);
    const std::int64_t units = m_rect.Width();
    const std::int64_t unitsHigh = m_rect.Height();
    // The state shown now receives the unturned pixels while they still exist. Without them undo
    // would put the old rectangle around the turned picture.
    AddBitmapToCurrentUndoItem();
    if (m_bitmap.Rotate(angle, ROTATE_RESIZE, RGB(255, 255, 255)) != IMG_SUCCESS)
        return;
    m_rect.right = clampCoordinate(m_rect.left + scaledExtent(units, w, m_bitmap.GetWidth()));
    m_rect.bottom = clampCoordinate(m_rect.top + scaledExtent(unitsHigh, h, m_bitmap.GetHeight()));
    Repaint(&r);
    SetModified();
    AddUndo();
    // The state made by GetUndoState has no pixels, so the turned ones are added to it for redo.
    AddBitmapToCurrentUndoItem();
    DEF_CATCH("CTranspImage::Rotate")
}
