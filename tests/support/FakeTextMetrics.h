// Text metrics for tests: every character is `charWidth` pixels wide unless listed in `widths`,
// every font has the same cell, so layout, hit tests and carets can be checked in exact
// numbers whatever fonts the machine has.
#pragma once

#include "platform/FontMetrics.h"

#include <map>
#include <memory>

class FakeTextMetrics final : public TextMetricsProvider {
public:
    FakeTextMetrics(int charWidth, int ascent, int descent);

    int charWidth;
    int ascent;
    int descent;
    // Characters with a width of their own.
    std::map<char32_t, int> widths;
    // The font of the last question, as the device held it.
    LOGFONT lastFont;

    TEXTMETRIC GetTextMetrics(const LOGFONT& font) override;
    int GetCharWidth(const LOGFONT& font, char32_t ch) override;

    // Makes a fake the provider of the running test (the next test gets the real one back).
    static std::shared_ptr<FakeTextMetrics> Install(int charWidth = 10, int ascent = 16, int descent = 4);
};
