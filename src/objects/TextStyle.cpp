/*
 * Converts a text style to and from its stored bytes, and line orientations to and from font
 * angles in tenths of a degree. Writer and reader rely on the same fixed offsets, the font first
 * and six 32-bit fields from 60 on, so a change to one needs the same change in the other.
 */
#include "objects/TextStyle.h"

#include <algorithm>
#include <cstring>

namespace {
void putInt32(QByteArray& bytes, int offset, std::int32_t v)
{
    std::memcpy(bytes.data() + offset, &v, sizeof v);
}

std::int32_t getInt32(const QByteArray& bytes, int offset)
{
    std::int32_t v = 0;
    // A field that is not wholly within the input reads as 0: of 70 bytes, the field at 68 would
    // need 72.
    if (offset + 4 <= bytes.size())
        std::memcpy(&v, bytes.constData() + offset, sizeof v);
    return v;
}
}

QByteArray TextStyleToBytes(const TEXTSTYLE& style)
{
    QByteArray bytes(kTextStyleSize, '\0');
    const QByteArray font = LogFontToBytes(style.lf);
    // The copy stops at the font's area, so a longer font block cannot run into the fields behind
    // it.
    std::memcpy(bytes.data(), font.constData(), static_cast<std::size_t>(std::min<qsizetype>(font.size(), kLogFontSize)));
    putInt32(bytes, 60, style.size);
    putInt32(bytes, 64, static_cast<std::int32_t>(style.color));
    putInt32(bytes, 68, style.stepped);
    putInt32(bytes, 72, style.step);
    putInt32(bytes, 76, style.alignment);
    putInt32(bytes, 80, style.orientation);
    return bytes;
}

TEXTSTYLE TextStyleFromBytes(const QByteArray& bytes)
{
    TEXTSTYLE style;
    style.lf = LogFontFromBytes(bytes.left(kLogFontSize));
    style.size = getInt32(bytes, 60);
    style.color = static_cast<COLORREF>(getInt32(bytes, 64));
    style.stepped = getInt32(bytes, 68);
    style.step = getInt32(bytes, 72);
    style.alignment = getInt32(bytes, 76);
    style.orientation = getInt32(bytes, 80);
    return style;
}

TEXTSTYLE DefaultTextStyle()
{
    TEXTSTYLE style;
    style.lf.lfHeight = 100;
    style.lf.lfWeight = FW_NORMAL;
    style.lf.SetFaceName("Arial");
    style.size = 12;
    style.color = RGB(0, 0, 0);
    style.stepped = 0;
    style.step = 20000;
    return style;
}

std::int32_t EscapementForOrientation(std::int32_t orientation)
{
    switch (orientation) {
    case TEXT_ROTATED_UP: return 900;
    case TEXT_ROTATED_DOWN: return -900;
    default: return 0;
    }
}

std::int32_t OrientationFromEscapement(std::int32_t lfOrientation)
{
    if (lfOrientation == -900)
        return TEXT_ROTATED_DOWN;
    if (lfOrientation == 900)
        return TEXT_ROTATED_UP;
    // Angles other than a quarter turn, such as 450, count as horizontal.
    return TEXT_HORIZONTAL;
}
