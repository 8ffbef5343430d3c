// Fonts as GDI describes them: the LOGFONT record with its 60-byte stored form, CFont with
// the framework's point-font rule, and the QFont that stands in for a LOGFONT when drawing.
#pragma once

#include "platform/WinTypes.h"

#include <QFont>

#include <cstdint>

class CDC;

// Weights (lfWeight), on the same 100-900 scale as QFont's.
enum : std::int32_t {
    FW_DONTCARE = 0,
    FW_THIN = 100,
    FW_LIGHT = 300,
    FW_NORMAL = 400,
    FW_MEDIUM = 500,
    FW_SEMIBOLD = 600,
    FW_BOLD = 700,
    FW_HEAVY = 900,
};

// Character sets (lfCharSet). Text is UTF-8 whatever the set; the value is only carried.
enum : std::uint8_t {
    ANSI_CHARSET = 0,
    DEFAULT_CHARSET = 1,
    SYMBOL_CHARSET = 2,
};

inline constexpr int LF_FACESIZE = 32;

// Heights and widths are in the logical units of the device the font is made for: a
// negative lfHeight is the character (em) height, a positive one the cell height (ascent plus
// descent), 0 a default. Escapement and orientation are tenths of a degree counter-clockwise.
struct LOGFONT {
    std::int32_t lfHeight = 0;
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    // As stored: a name read from outside may fill all 32 bytes without a NUL, so it is read
    // through FaceName, never as a C string.
    char lfFaceName[LF_FACESIZE] = {};

    // The face name up to its NUL, never beyond the array.
    QByteArray FaceName() const;
    // Keeps at most 31 bytes, cut before a UTF-8 sequence that would not fit whole.
    void SetFaceName(const QByteArray& name);
    friend bool operator==(const LOGFONT&, const LOGFONT&) = default;
};

// The stored form: the fields in order, little-endian, 60 bytes.
inline constexpr int kLogFontSize = 60;
QByteArray LogFontToBytes(const LOGFONT& font);
// Reads the first 60 bytes verbatim; a shorter input leaves the missing fields zero.
LOGFONT LogFontFromBytes(const QByteArray& bytes);

// A font as a value, like CPen: selecting it copies it into the device context.
class CFont {
public:
    CFont() = default;

    // Takes the record as it stands (heights in the device's logical units).
    bool CreateFontIndirect(const LOGFONT* font);
    // The framework's point fonts: lfHeight in tenths of a point becomes the character height
    // in the device's pixels, minus |LOGPIXELSY x lfHeight / 720| rounded to the nearest. Without
    // a device context the screen's resolution applies.
    bool CreatePointFontIndirect(const LOGFONT* font, const CDC* dc = nullptr);
    bool CreatePointFont(int pointSizeTenths, const QByteArray& faceName, const CDC* dc = nullptr);

    bool IsNull() const { return !m_created; }
    // False for a null font.
    bool GetLogFont(LOGFONT* font) const;
    const LOGFONT& LogFont() const { return m_font; }
    friend bool operator==(const CFont&, const CFont&) = default;

private:
    LOGFONT m_font;
    bool m_created = false;
};

// The screen's vertical resolution for fonts made without a device context; 96 unless the
// program sets the screen's own.
int GetScreenLogPixelsY();
void SetScreenLogPixelsY(int dpi);

// Character heights beyond this are drawn and measured at it: a stored style may carry any
// number, and a glyph is never rendered larger.
inline constexpr int kMaxFontPixels = 16384;
// What lfHeight 0 asks for: a character height of this many pixels.
inline constexpr int kDefaultFontPixels = 12;

// The family drawn for a face name: Liberation Sans, Serif and Mono for Arial, Times New
// Roman and Courier New (they share their metrics); any other name as it is.
QString FontFamilyFor(const QByteArray& faceName);
// The QFont drawn for a LOGFONT: pixel size from lfHeight as GDI reads it, weight, italic,
// no kerning, no hinting and no shaping, so advances are the font's own and add up. Underline
// and strike-out are left to the caller, which draws them across whole runs.
QFont QFontFromLogFont(const LOGFONT& font);

// The font a new device context holds: Arial, 12 pixels.
CFont DefaultFont();
