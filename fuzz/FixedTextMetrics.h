// Text metrics for fuzz targets that lay out text: fonts would need a GUI application, and
// fixed widths keep runs repeatable. Every character is 7 pixels wide in a 12-pixel cell.
#pragma once

#include "platform/FontMetrics.h"

class FixedTextMetrics final : public TextMetricsProvider {
public:
    TEXTMETRIC GetTextMetrics(const LOGFONT&) override
    {
        TEXTMETRIC tm;
        tm.tmAscent = 9;
        tm.tmDescent = 3;
        tm.tmHeight = 12;
        tm.tmAveCharWidth = 7;
        tm.tmMaxCharWidth = 7;
        return tm;
    }
    int GetCharWidth(const LOGFONT&, char32_t) override { return 7; }
};
