// The plain types of the original platform that the program's own code names: byte strings,
// colour references, integer aliases with their Win32 widths, byte arrays and the system time
// record. Constants that belong to one facility stay with it (raster operations with the
// device context, drop effects with drag and drop, result codes with the dispatch layer).
#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

// A byte string of UTF-8 text: lengths count bytes; the procedure library counts characters.
using CString = QByteArray;

using BYTE = std::uint8_t;
using DWORD = std::uint32_t;
using CByteArray = std::vector<BYTE>;

// 0x00BBGGRR, as stored in files and records.
using COLORREF = std::uint32_t;
constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

// What a drop target may do with dropped data: a set of DROPEFFECT_ flags.
using DROPEFFECT = std::uint32_t;

// The automation binding's dispatch ids, result codes and Boolean (-1 true, 0 false).
using DISPID = std::int32_t;
using HRESULT = std::int32_t;
using VARIANT_BOOL = std::int16_t;

// 16 bytes in the file, eight little-endian 16-bit fields in this order.
struct SYSTEMTIME {
    std::uint16_t wYear = 0;
    std::uint16_t wMonth = 0;
    std::uint16_t wDayOfWeek = 0;
    std::uint16_t wDay = 0;
    std::uint16_t wHour = 0;
    std::uint16_t wMinute = 0;
    std::uint16_t wSecond = 0;
    std::uint16_t wMilliseconds = 0;
    friend bool operator==(const SYSTEMTIME&, const SYSTEMTIME&) = default;
};
