/*
 * Packs a bitmap and its correction parameters into a binary request, calls a dynamically loaded
 * function with it and builds a new bitmap from the pixels that come back. CorrectWithLibrary
 * loads the library for a single call, and CorrectBitmap runs Build, the call and the conversion
 * in that order. The request record holds tokens instead of addresses; a table placed right behind
 * it maps each token to a buffer's address and size. Build checks the header, fills the entry
 * lists and the record, and writes the table last, once no buffer will move. The source pixels are
 * not copied, so the DIB must outlive the request.
 */
#include "app/ColCorrection.h"

#include "foundation/ErrorLog.h"
#include "imaging/LBitmapBase.h"
#include "platform/UserFolders.h"

#include <QDir>
#include <QFile>

#include <dlfcn.h>

#include <cstring>
#include <limits>

namespace {

using namespace tintrel;

constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::uint32_t kBiRgb = 0, kBiBitfields = 3;
constexpr std::size_t kMaxRectangles = 256;
// As the request colour, this value makes BuildRegionRequest leave out the listed rectangles.
constexpr COLORREF kNoColor = 0xFFFFFFFF;

template <typename T> T ReadAt(const std::uint8_t* at)
{
    // Copied bytewise because a field's address in the block need not be aligned for T.
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <typename T> void WriteAt(std::uint8_t* at, T value) { std::memcpy(at, &value, sizeof value); }

void WriteColor(std::uint8_t* at, COLORREF color)
{
    // A COLORREF keeps blue in bits 16 to 23, so the bytes go out as blue, green, red: 0x00112233
    // becomes 11 22 33.
    at[0] = std::uint8_t((color >> 16) & 0xFF);
    at[1] = std::uint8_t((color >> 8) & 0xFF);
    at[2] = std::uint8_t(color & 0xFF);
}

void WriteRect(std::uint8_t* at, const CRect& rect)
{
    WriteAt<std::int32_t>(at, rect.left);
    WriteAt<std::int32_t>(at + 4, rect.top);
    WriteAt<std::int32_t>(at + 8, rect.right);
    WriteAt<std::int32_t>(at + 12, rect.bottom);
}

std::uint32_t TokenOf(const std::vector<std::uint8_t>& entries, Token token)
{
    return entries.empty() ? NO_BUFFER : token;
}

} // namespace

// ---------------------------------------------------------------------------------------
// The request

CColCorrectionRequest::Status CColCorrectionRequest::Build(const CMemBlock& dib, const ColCorrectionParams& params)
{
    // Checked before anything is read or allocated: the list is bounded by the record's slots
    // and every size the header implies must lie inside the block.
    if (params.rects.size() > kMaxRectangles)
        return TOO_MANY_RECTANGLES;
    if (dib.IsNull() || dib.Size() < kInfoHeaderSize)
        return BAD_DIB;
    const std::uint8_t* header = dib.Data();
    m_width = ReadAt<std::int32_t>(header + 4);
    m_height = ReadAt<std::int32_t>(header + 8);
    const int bpp = ReadAt<std::uint16_t>(header + 14);
    const auto compression = ReadAt<std::uint32_t>(header + 16);
    const auto usedColours = ReadAt<std::uint32_t>(header + 32);
    // A negative height would mean top-down rows, so only bottom-up pictures pass. The limit on
    // bpp also keeps the stride sum far below 64-bit overflow.
    if (m_width <= 0 || m_height <= 0 || bpp <= 0 || bpp > 32 || (compression != kBiRgb && compression != kBiBitfields))
        return BAD_DIB;
    std::uint64_t entries = 0;
    // Only depths up to 8 bits have a colour table here. At 8 bpp a used count of 16 gives 16
    // entries, while 0 or 300 gives the full 256.
    if (bpp <= 8) {
        entries = std::uint64_t(1) << bpp;
        if (usedColours != 0 && usedColours < entries)
            entries = usedColours;
    }
    // With BI_BITFIELDS three 4-byte colour masks follow the 40-byte header.
    const std::uint64_t masks = compression == kBiBitfields ? 12 : 0;
    // Rows are padded to 4 bytes: 101 pixels at 24 bpp are 2424 bits, (2424 + 31) / 32 = 76 words,
    // so 304 bytes.
    const std::uint64_t stride = (std::uint64_t(m_width) * std::uint64_t(bpp) + 31) / 32 * 4;
    if (stride > std::uint64_t(std::numeric_limits<std::int32_t>::max()))
        return BAD_DIB;
    // An 8 bpp picture with a full table starts its pixels at 40 + 0 + 4 * 256 = 1064.
    m_pixelOffset = std::size_t(kInfoHeaderSize + masks + 4 * entries);
    const std::uint64_t pixelBytes = stride * std::uint64_t(m_height);
    // The offset is tested first so that the subtraction cannot wrap below zero.
    if (m_pixelOffset > dib.Size() || pixelBytes > dib.Size() - m_pixelOffset)
        return BAD_DIB;
    m_stride = std::int32_t(stride);
    // Points into the caller's block, which has to stay alive until the library has returned.
    m_sourcePixels = header + m_pixelOffset;
    m_pixelBytes = std::size_t(pixelBytes);
    m_table.bitsPerPixel = std::uint32_t(bpp);

    switch (params.mode) {
    case 0:
    case 1:
        BuildRegionRequest(params);
        // Mode 1 works on list rectangles of one colour; without them there is nothing to ask.
        if (params.mode == 1 && m_list.empty())
            return NOTHING_TO_SEND;
        break;
    case 2:
    case 3:
    case 4:
        BuildListRequest(params);
        if (m_list.empty())
            return NOTHING_TO_SEND;
        break;
    default: return UNKNOWN_MODE;
    }
    // The result gets its final size here because WriteTable records its address; resizing any
    // listed buffer afterwards would leave the table pointing at old memory.
    m_result.assign(m_sourcePixels, m_sourcePixels + m_pixelBytes);
    WriteTable();
    return READY;
}

void CColCorrectionRequest::BuildRegionRequest(const ColCorrectionParams& params)
{
    m_requestSize = kRequestSizeWithRegions;
    // The zero fill matters: fields that are not written below, such as the list fields in mode 0,
    // are sent as zero. The extra room takes the token table.
    m_block = QByteArray(qsizetype(m_requestSize + sizeof(TokenTable)), '\0');
    // Entries are stored in the order B, A, then the list, each tagged with its kind.
    if (!CColCorrection::IsEmptyRect(params.rectB))
        AddRegionEntry(params.rectB, REGION_B);
    if (!CColCorrection::IsEmptyRect(params.rectA))
        AddRegionEntry(params.rectA, REGION_A);
    if (params.color != kNoColor) {
        for (const CRect& rect : params.rects) {
            // In mode 1 each listed rectangle goes into both lists, as a region and as a list
            // entry with the region value.
            if (params.mode == 1)
                AddListEntry(rect, params.regionValue);
            AddRegionEntry(rect, REGION_LIST);
        }
    }
    std::uint8_t* r = WriteHead();
    WriteAt<std::int32_t>(r + 32, params.flag != 0 ? 1 : 0);
    WriteAt<std::uint32_t>(r + 36, TokenOf(m_regions, REGION_ENTRIES));
    // m_regions is a byte vector, so its size is divided by the entry size to give the count. The
    // entries must all be added before this point.
    WriteAt<std::int32_t>(r + 40, std::int32_t(m_regions.size() / kRegionEntrySize));
    WriteAt<std::int32_t>(r + 44, 3);
    WriteAt<std::int32_t>(r + 48, 3);
    WriteColor(r + 52, 0x00FFFFFF);
    WriteAt<std::int32_t>(r + 60, CColCorrection::IsEmptyRect(params.rectA) ? 0 : 1);
    WriteAt<std::int32_t>(r + 64, CColCorrection::IsEmptyRect(params.rectB) ? 0 : 1);
    WriteColor(r + 68, params.color);
    if (params.mode == 1) {
        WriteAt<std::uint32_t>(r + 76, TokenOf(m_list, LIST_ENTRIES));
        WriteAt<std::int32_t>(r + 80, std::int32_t(m_list.size() / kListEntrySize));
    }
    // The double takes bytes 88 to 95, the end of the 96-byte record.
    WriteAt<double>(r + 88, params.factor);
}

void CColCorrectionRequest::BuildListRequest(const ColCorrectionParams& params)
{
    m_requestSize = kRequestSizeWithList;
    m_block = QByteArray(qsizetype(m_requestSize + sizeof(TokenTable)), '\0');
    for (const CRect& rect : params.rects)
        AddListEntry(rect, params.regionValue);
    std::uint8_t* r = WriteHead();
    WriteAt<std::uint32_t>(r + 32, TokenOf(m_list, LIST_ENTRIES));
    WriteAt<std::int32_t>(r + 36, std::int32_t(m_list.size() / kListEntrySize));
    // Mode 4 sends white whatever colour the parameters carry.
    WriteColor(r + 44, params.mode == 4 ? 0x00FFFFFF : params.color);
}

void CColCorrectionRequest::WritePicture(std::uint8_t* at) const
{
    // The head and each list entry describe the source picture alike: its width, height and
    // row stride, a reserved word, 3 bytes a pixel, and where its pixels lie.
    WriteAt<std::int32_t>(at, m_width);
    WriteAt<std::int32_t>(at + 4, m_height);
    WriteAt<std::int32_t>(at + 8, m_stride);
    WriteAt<std::int32_t>(at + 16, 3);
    WriteAt<std::uint32_t>(at + 20, SOURCE_PIXELS);
}

std::uint8_t* CColCorrectionRequest::WriteHead()
{
    // Both request sizes start alike: their size, the picture and the two pixel buffers.
    std::uint8_t* r = Data();
    // Needs m_requestSize and m_block to be set already. The picture fills bytes 4 to 27, which
    // puts the result token at 28.
    WriteAt<std::int32_t>(r, std::int32_t(m_requestSize));
    WritePicture(r + 4);
    WriteAt<std::uint32_t>(r + 28, RESULT_PIXELS);
    return r;
}

void CColCorrectionRequest::AddRegionEntry(const CRect& rect, std::int32_t kind)
{
    // An offset is kept rather than a pointer, since resize may move the earlier entries.
    const std::size_t at = m_regions.size();
    m_regions.resize(at + kRegionEntrySize, 0);
    WriteRect(m_regions.data() + at, rect);
    WriteAt<std::int32_t>(m_regions.data() + at + 20, kind);
}

void CColCorrectionRequest::AddListEntry(const CRect& rect, std::int32_t value)
{
    const std::size_t at = m_list.size();
    m_list.resize(at + kListEntrySize, 0);
    std::uint8_t* e = m_list.data() + at;
    WriteRect(e, rect);
    // The picture description takes bytes 20 to 43 of the entry, so the value follows at 44.
    WritePicture(e + 20);
    WriteAt<std::int32_t>(e + 44, value);
}

void CColCorrectionRequest::WriteTable()
{
    auto set = [this](Token token, const void* data, std::size_t size) {
        // Token values count from 1, the table's slots from 0.
        m_table.buffers[token - 1] = {std::uint64_t(reinterpret_cast<std::uintptr_t>(data)), std::uint64_t(size)};
    };
    // The highest token is also the number of buffers in the table.
    m_table.count = LIST_ENTRIES;
    set(SOURCE_PIXELS, m_sourcePixels, m_pixelBytes);
    set(RESULT_PIXELS, m_result.data(), m_result.size());
    set(REGION_ENTRIES, m_regions.empty() ? nullptr : m_regions.data(), m_regions.size());
    set(LIST_ENTRIES, m_list.empty() ? nullptr : m_list.data(), m_list.size());
    std::memcpy(Data() + m_requestSize, &m_table, sizeof m_table);
}

// ---------------------------------------------------------------------------------------
// The bridge

bool CColCorrection::IsEmptyRect(const CRect& rect)
{
    // Zero when the width or the height is zero. Reversed corners do not count as empty: left 10,
    // right 5, top 0, bottom 4 gives 5 * -4 = -20.
    return (std::int64_t(rect.left) - rect.right) * (std::int64_t(rect.top) - rect.bottom) == 0;
}

bool CColCorrection::CorrectBitmap(const LBitmapBase& source, LBitmapBase& result, const ColCorrectionParams* params,
                                   int argument)
{
    DEF_TRY
    if (!params || !m_entry)
        return false;
    // Kept for the whole function: the request points at its pixels, and its header is used again
    // for the result.
    const CMemBlock dib = source.ConvertToDIB();
    CColCorrectionRequest request;
    if (request.Build(dib, *params) != CColCorrectionRequest::READY)
        return false;
    const int answer = m_entry(params->mode, request.Data(), argument);
    // The result keeps the source's header and colour table around the library's pixels.
    QByteArray rebuilt(reinterpret_cast<const char*>(dib.Data()), qsizetype(request.PixelOffset()));
    rebuilt.append(reinterpret_cast<const char*>(request.ResultPixels().data()), qsizetype(request.ResultPixels().size()));
    LBitmapBase corrected;
    if (corrected.ConvertFromDIB(rebuilt.constData(), rebuilt.size()) != IMG_SUCCESS)
        return false;
    corrected.SetXResolution(source.GetXResolution());
    corrected.SetYResolution(source.GetYResolution());
    // Assigned only after the conversion has succeeded, so an earlier return leaves the caller's
    // bitmap alone.
    result = corrected;
    return answer == 0;
    DEF_CATCH("CColCorrection::CorrectBitmap")
    return false;
}

// ---------------------------------------------------------------------------------------
// The library

QString TintrelLibraryPath()
{
    return QDir(UserFolders::ProgramDir()).absoluteFilePath(QString::fromLatin1(kLibraryFileName));
}

bool CorrectWithLibrary(const QString& path, const LBitmapBase& source, LBitmapBase& result,
                        const ColCorrectionParams& params, int argument)
{
    // A bare or relative name would go through the loader's search path, which can reach
    // folders the user does not control.
    if (!QDir::isAbsolutePath(path)) {
        WriteErrorLog("The colour-correction library path is not absolute");
        return false;
    }
    // RTLD_NOW makes unresolved functions fail here instead of in the middle of the call;
    // RTLD_LOCAL keeps the library's symbols from serving libraries loaded later.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror clears its message when read, so it is called once and the pointer kept.
        const char* why = dlerror();
        WriteErrorLog((QByteArrayLiteral("The colour-correction library cannot be loaded: ") + (why ? why : "")).constData());
        return false;
    }
    auto entry = reinterpret_cast<EntryFunction>(dlsym(handle, kEntryName));
    bool done = false;
    if (entry)
        done = CColCorrection(entry).CorrectBitmap(source, result, &params, argument);
    else
        WriteErrorLog("The colour-correction library has no entry");
    // The entry address is invalid from here on; the CColCorrection holding it was a temporary and
    // is already gone.
    dlclose(handle);
    return done;
}
