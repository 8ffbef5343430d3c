#include "platform/FontMetrics.h"

#include "platform/Utf8.h"

#include "platform/DcShared.h"
#include "platform/ProcessState.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

// Metrics from Qt's font engine at the font's unhinted size. Widths are rounded per character
// and summed by the caller, as GDI's integer advances are. The cell's ascent is rounded up so
// that the tallest glyphs fit it; the descent to the nearest pixel.
class QtTextMetrics final : public TextMetricsProvider {
public:
    TEXTMETRIC GetTextMetrics(const LOGFONT& font) override
    {
        Select(font);
        TEXTMETRIC tm = m_metrics;
        tm.tmWeight = font.lfWeight <= 0 ? FW_NORMAL : font.lfWeight;
        tm.tmItalic = font.lfItalic;
        tm.tmUnderlined = font.lfUnderline;
        tm.tmStruckOut = font.lfStrikeOut;
        tm.tmCharSet = font.lfCharSet;
        return tm;
    }

    int GetCharWidth(const LOGFONT& font, char32_t ch) override
    {
        Select(font);
        const auto known = m_widths.find(ch);
        if (known != m_widths.end())
            return known->second;
        const QFontMetricsF metrics(QFontFromLogFont(font));
        const double advance = metrics.horizontalAdvance(QString::fromUcs4(&ch, 1));
        const int width = std::max(0, static_cast<int>(std::lround(advance)));
        m_widths.emplace(ch, width);
        return width;
    }

private:
    // One font at a time is kept: drawing goes line by line in one font.
    void Select(const LOGFONT& font)
    {
        LOGFONT shape = font;
        // Neither the turn of the glyphs nor the lines drawn across them change the metrics.
        shape.lfEscapement = shape.lfOrientation = 0;
        shape.lfUnderline = shape.lfStrikeOut = 0;
        if (m_valid && shape == m_font)
            return;
        m_font = shape;
        m_valid = true;
        m_widths.clear();
        const QFont qfont = QFontFromLogFont(shape);
        const QFontMetricsF metrics(qfont);
        TEXTMETRIC tm;
        tm.tmAscent = static_cast<int>(std::ceil(metrics.ascent() - 0.01));
        tm.tmDescent = static_cast<int>(std::lround(metrics.descent()));
        tm.tmHeight = tm.tmAscent + tm.tmDescent;
        tm.tmInternalLeading = std::max(0, tm.tmHeight - qfont.pixelSize());
        tm.tmExternalLeading = std::max(0, static_cast<int>(std::lround(metrics.leading())));
        tm.tmAveCharWidth = static_cast<int>(std::lround(metrics.averageCharWidth()));
        tm.tmMaxCharWidth = static_cast<int>(std::lround(metrics.maxWidth()));
        m_metrics = tm;
    }

    LOGFONT m_font;
    bool m_valid = false;
    TEXTMETRIC m_metrics;
    std::unordered_map<char32_t, int> m_widths;
};

ProcessGlobal<std::shared_ptr<TextMetricsProvider>> g_provider{nullptr};

} // namespace

TextMetricsProvider::~TextMetricsProvider() = default;

TextMetricsProvider& TextMetrics()
{
    if (TextMetricsProvider* installed = g_provider.get().get())
        return *installed;
    static QtTextMetrics real;
    return real;
}

void SetTextMetricsProvider(std::shared_ptr<TextMetricsProvider> provider)
{
    g_provider = std::move(provider);
}

std::u32string TextCharacters(const char* text, qsizetype bytes)
{
    std::u32string chars;
    if (!text || bytes <= 0)
        return chars;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    for (qsizetype at = 0; at < bytes;) {
        char32_t code = 0;
        const int n = DecodeUtf8Sequence(p + at, bytes - at, &code);
        chars.push_back(n > 0 ? code : char32_t(p[at]));
        at += n > 0 ? n : 1;
    }
    return chars;
}

TextRun LayOutText(const LOGFONT& font, const char* text, qsizetype bytes)
{
    TextMetricsProvider& provider = TextMetrics();
    TextRun run;
    run.chars = TextCharacters(text, bytes);
    run.metrics = provider.GetTextMetrics(font);
    run.starts.reserve(run.chars.size());
    long long x = 0;
    for (char32_t ch : run.chars) {
        run.starts.push_back(dc::ClampCoord(x));
        x += std::max(0, provider.GetCharWidth(font, ch));
    }
    run.extent = CSize(dc::ClampCoord(x), run.metrics.tmHeight);
    return run;
}
