// The colour-correction bridge: hands a page image to the colour-correction library as its
// packed request and turns the library's output into a new bitmap.
#pragma once

#include "document/DocumentShell.h"
#include "platform/MemBlock.h"
#include "platform/WinTypes.h"
#include "tintrel/TintrelRequest.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class LBitmapBase;

// One request as the library receives it, built apart from the call so that its bytes can be
// looked at. It owns every buffer its tokens name, so it stays where it was built.
class CColCorrectionRequest {
public:
    // Why a request is not sent.
    enum Status { READY, BAD_DIB, TOO_MANY_RECTANGLES, NOTHING_TO_SEND, UNKNOWN_MODE };

    CColCorrectionRequest() = default;
    CColCorrectionRequest(const CColCorrectionRequest&) = delete;
    CColCorrectionRequest& operator=(const CColCorrectionRequest&) = delete;

    // dib: a packed DIB (40-byte header, colour table, bottom-up rows).
    Status Build(const CMemBlock& dib, const ColCorrectionParams& params);

    // The request followed by its token table, as handed to the library.
    std::uint8_t* Data() { return reinterpret_cast<std::uint8_t*>(m_block.data()); }
    // The request's own bytes (96 or 48), without the token table.
    QByteArray RequestBytes() const { return m_block.left(qsizetype(m_requestSize)); }
    const std::vector<std::uint8_t>& RegionEntries() const { return m_regions; }
    const std::vector<std::uint8_t>& ListEntries() const { return m_list; }
    const tintrel::TokenTable& Table() const { return m_table; }
    // The result buffer: a copy of the source pixels until the library writes it.
    const std::vector<std::uint8_t>& ResultPixels() const { return m_result; }
    // Where the source's pixels start in the DIB: 40 + the colour table.
    std::size_t PixelOffset() const { return m_pixelOffset; }

private:
    void BuildRegionRequest(const ColCorrectionParams& params);
    void BuildListRequest(const ColCorrectionParams& params);
    void AddListEntry(const CRect& rect, std::int32_t value);
    void AddRegionEntry(const CRect& rect, std::int32_t kind);
    std::uint8_t* WriteHead();
    void WritePicture(std::uint8_t* at) const;
    void WriteTable();

    QByteArray m_block;
    std::size_t m_requestSize = 0;
    std::vector<std::uint8_t> m_regions;
    std::vector<std::uint8_t> m_list;
    // Not a QByteArray: the library writes through the address, so the buffer must never be
    // shared with a copy.
    std::vector<std::uint8_t> m_result;
    tintrel::TokenTable m_table;
    const std::uint8_t* m_sourcePixels = nullptr;
    std::size_t m_pixelBytes = 0;
    std::size_t m_pixelOffset = 0;
    std::int32_t m_width = 0, m_height = 0, m_stride = 0;
};

class CColCorrection {
public:
    // entry: the library's function; nullptr when the library is not there, which sends nothing.
    explicit CColCorrection(tintrel::EntryFunction entry) : m_entry(entry) {}
    virtual ~CColCorrection() = default;

    // true when the library reported success. The result is rebuilt whenever the library was
    // called; it starts from the source's pixels, so a library that fails changes nothing.
    bool CorrectBitmap(const LBitmapBase& source, LBitmapBase& result, const ColCorrectionParams* params,
                       int argument);

    static bool IsEmptyRect(const CRect& rect);

private:
    tintrel::EntryFunction m_entry;
};

// The library in the program's own folder, loaded by its full path and nothing else.
QString TintrelLibraryPath();
// Runs one correction through the library at path; false, with result untouched, when the
// library cannot be loaded or has no entry.
bool CorrectWithLibrary(const QString& path, const LBitmapBase& source, LBitmapBase& result,
                        const ColCorrectionParams& params, int argument);
