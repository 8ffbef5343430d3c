/*
 * Answers from three fixed numbers and a table of special widths, keeping the font of the latest
 * question for tests to inspect.
 */
#include "support/FakeTextMetrics.h"

#include <algorithm>

FakeTextMetrics::FakeTextMetrics(int width, int fontAscent, int fontDescent)
    : charWidth(width), ascent(fontAscent), descent(fontDescent)
{
}

TEXTMETRIC FakeTextMetrics::GetTextMetrics(const LOGFONT& font)
{
    lastFont = font;
    TEXTMETRIC tm;
    tm.tmAscent = ascent;
    tm.tmDescent = descent;
    tm.tmHeight = ascent + descent;
    tm.tmAveCharWidth = charWidth;
    tm.tmMaxCharWidth = charWidth;
    // Starting from charWidth, the maximum never drops below it, even if the listed widths are all
    // narrower.
    for (const auto& [ch, width] : widths)
        tm.tmMaxCharWidth = std::max(tm.tmMaxCharWidth, width);
    tm.tmWeight = font.lfWeight;
    tm.tmItalic = font.lfItalic;
    tm.tmUnderlined = font.lfUnderline;
    tm.tmStruckOut = font.lfStrikeOut;
    tm.tmCharSet = font.lfCharSet;
    return tm;
}

int FakeTextMetrics::GetCharWidth(const LOGFONT& font, char32_t ch)
{
    lastFont = font;
    const auto own = widths.find(ch);
    return own == widths.end() ? charWidth : own->second;
}

std::shared_ptr<FakeTextMetrics> FakeTextMetrics::Install(int width, int fontAscent, int fontDescent)
{
    auto fake = std::make_shared<FakeTextMetrics>(width, fontAscent, fontDescent);
    // The caller gets the same object, so widths can be changed after it is installed.
    SetTextMetricsProvider(fake);
    return fake;
}
