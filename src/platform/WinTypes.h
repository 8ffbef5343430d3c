// The few basic types of the original platform that the program's own code names: byte
// strings, colour references and their helpers.
#pragma once

#include <QByteArray>
#include <cstdint>

// A byte string of UTF-8 text: lengths count bytes; the procedure library counts characters.
using CString = QByteArray;

// 0x00BBGGRR, as stored in files and records.
using COLORREF = std::uint32_t;
constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }
