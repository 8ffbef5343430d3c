// The text style of a text box: font, size, colour, stepped cells, alignment and orientation,
// with its 84-byte stored form shared by records, blocks, undo states and the current style.
#pragma once

#include "platform/Font.h"
#include "platform/WinTypes.h"

#include <QByteArray>

#include <cstdint>

enum : std::int32_t {
    TEXT_ALIGN_LEFT = 0,
    TEXT_ALIGN_CENTER = 1,
    TEXT_ALIGN_RIGHT = 2,
};

// Lines read left to right, upwards (rotated +90 degrees) or downwards (rotated -90 degrees).
enum : std::int32_t {
    TEXT_HORIZONTAL = 0,
    TEXT_ROTATED_UP = 1,
    TEXT_ROTATED_DOWN = 2,
};

struct TEXTSTYLE {
    // lfHeight is minus ten times the size once the style is given to a text box; the
    // escapement turns the glyphs while the orientation places the lines.
    LOGFONT lf;
    std::int32_t size = 0;          // points
    COLORREF color = 0;
    std::int32_t stepped = 0;       // 1: one fixed cell per character
    std::int32_t step = 0;          // cell width in text units
    std::int32_t alignment = TEXT_ALIGN_LEFT;
    std::int32_t orientation = TEXT_HORIZONTAL;

    friend bool operator==(const TEXTSTYLE&, const TEXTSTYLE&) = default;
};

inline constexpr int kTextStyleSize = 84;

// The fields in order, little-endian.
QByteArray TextStyleToBytes(const TEXTSTYLE& style);
// Reads 84 bytes; a shorter input leaves the missing fields zero.
TEXTSTYLE TextStyleFromBytes(const QByteArray& bytes);

// Arial 12, black, proportional with a step of 0.2 inch at the usual unit size, left-aligned,
// horizontal. Its lfHeight of 100 is never drawn with: a text box recomputes it from the size.
TEXTSTYLE DefaultTextStyle();

// lfEscapement and lfOrientation for an orientation code: 900, -900, else 0.
std::int32_t EscapementForOrientation(std::int32_t orientation);
// The orientation code a stored lfOrientation stands for.
std::int32_t OrientationFromEscapement(std::int32_t lfOrientation);
