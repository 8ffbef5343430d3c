// Text metrics behind the device context: a provider answers a font's cell metrics and each
// character's whole-pixel advance, and every extent is the sum of its characters' advances,
// so the width of "ab" is the width of "a" plus the width of "b" as on GDI. The real provider
// asks Qt's font database, so it needs a QGuiApplication; tests install a fake so that layout
// does not depend on glyphs.
#pragma once

#include "platform/Font.h"
#include "platform/Geometry.h"

#include <memory>
#include <string>
#include <vector>

// What GetTextMetrics answers, in device pixels. tmHeight = tmAscent + tmDescent is the
// height of a character cell and of every extent.
struct TEXTMETRIC {
    std::int32_t tmHeight = 0;
    std::int32_t tmAscent = 0;
    std::int32_t tmDescent = 0;
    std::int32_t tmInternalLeading = 0;
    std::int32_t tmExternalLeading = 0;
    std::int32_t tmAveCharWidth = 0;
    std::int32_t tmMaxCharWidth = 0;
    std::int32_t tmWeight = 0;
    std::uint8_t tmItalic = 0;
    std::uint8_t tmUnderlined = 0;
    std::uint8_t tmStruckOut = 0;
    std::uint8_t tmCharSet = 0;
    friend bool operator==(const TEXTMETRIC&, const TEXTMETRIC&) = default;
};

class TextMetricsProvider {
public:
    virtual ~TextMetricsProvider();
    // The font arrives as the device holds it (heights in device pixels).
    virtual TEXTMETRIC GetTextMetrics(const LOGFONT& font) = 0;
    // The advance of one character in whole pixels, never negative.
    virtual int GetCharWidth(const LOGFONT& font, char32_t ch) = 0;
};

// The provider in use; the real one unless a test installed another (tests get the real one
// back between cases). Installing nullptr puts the real one back.
TextMetricsProvider& TextMetrics();
void SetTextMetricsProvider(std::shared_ptr<TextMetricsProvider> provider);

// The characters of a byte string, one code point each: a well-formed UTF-8 sequence is its
// character; any other byte (a truncated or invalid sequence, the empty text box's 0xB6) is one
// character on its own and reads as the Latin-1 character of that byte, so 0xB6 shows as "¶".
std::u32string TextCharacters(const char* text, qsizetype bytes);
inline std::u32string TextCharacters(const CString& text)
{
    return TextCharacters(text.constData(), text.size());
}

// A string laid out character by character: where each character starts and the whole
// extent, with the sum kept within the device's coordinate range.
struct TextRun {
    std::u32string chars;
    std::vector<int> starts;
    TEXTMETRIC metrics;
    CSize extent;
};
TextRun LayOutText(const LOGFONT& font, const char* text, qsizetype bytes);
