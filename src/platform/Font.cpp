/*
 * Takes a font description from creation or stored bytes to the QFont that draws it. CFont holds a
 * LOGFONT by value; the point-size routes scale its height by the vertical resolution of the
 * device or screen and end in CreateFontIndirect. LogFontToBytes and LogFontFromBytes convert the
 * record to and from its fixed layout. QFontFromLogFont gets family, weight and slant from
 * BaseFont, then derives the pixel size from lfHeight. The shared screen resolution is read when a
 * point font is created, so changing it leaves existing fonts as they are.
 */
#include "platform/Font.h"

#include "platform/DeviceContext.h"
#include "platform/ProcessState.h"

#include <QFontMetricsF>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

ProcessGlobal<int> g_screenDpiY{96};

// Win32's MulDiv: a x b / c with the product in 64 bits, rounded half away from zero; -1 when
// c is 0 or the result leaves 32 bits.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long product = static_cast<long long>(a) * b;
    long long magnitude = std::llabs(product);
    const long long divisor = std::llabs(static_cast<long long>(c));
    // Integer division truncates, so half the divisor is added first, on magnitudes so that both
    // signs round alike: 72 x 75 / 720 is 7.5, and (5400 + 360) / 720 gives 8; with -75 it gives
    // -8.
    magnitude = (magnitude + divisor / 2) / divisor;
    const long long result = ((product < 0) != (c < 0)) ? -magnitude : magnitude;
    // Checked while still in 64 bits, before the cast could wrap.
    if (result > INT32_MAX || result < INT32_MIN)
        return -1;
    return static_cast<int>(result);
}

// UTF-8 sequences are never cut: the bytes kept end before any lead byte whose sequence would
// not fit.
qsizetype FittingLength(const QByteArray& name, qsizetype limit)
{
    if (name.size() <= limit)
        return name.size();
    // name[cut] is the first byte dropped; while it is a continuation byte the cut would split a
    // sequence, so it moves back to the lead byte. With limit 31, 30 ASCII letters and a two-byte
    // character keep 30 bytes.
    qsizetype cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0u) == 0x80u)
        --cut;
    return cut;
}

void PutInt(char* out, std::int32_t v)
{
    qToLittleEndian(v, out);
}

std::int32_t GetInt(const char* in)
{
    return qFromLittleEndian<std::int32_t>(in);
}

QFont BaseFont(const LOGFONT& lf)
{
    QFont font(FontFamilyFor(lf.FaceName()));
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferNoShaping);
    // Zero and negative weights draw as normal; others are held to 1 to 1000, the range Qt 6
    // accepts, so 1200 becomes 1000.
    const int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 1, 1000);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(lf.lfItalic != 0);
    return font;
}

} // namespace

QByteArray LOGFONT::FaceName() const
{
    const void* nul = std::memchr(lfFaceName, 0, sizeof lfFaceName);
    // Without a NUL the name is the whole array, 32 bytes.
    const qsizetype length = nul ? static_cast<const char*>(nul) - lfFaceName : LF_FACESIZE;
    return QByteArray(lfFaceName, length);
}

void LOGFONT::SetFaceName(const QByteArray& name)
{
    // Clearing first removes the tail of a longer earlier name, which would otherwise count in
    // operator== and be stored by LogFontToBytes. It also leaves the last byte as the NUL.
    std::memset(lfFaceName, 0, sizeof lfFaceName);
    std::memcpy(lfFaceName, name.constData(), static_cast<std::size_t>(FittingLength(name, LF_FACESIZE - 1)));
}

QByteArray LogFontToBytes(const LOGFONT& f)
{
    // Five 4-byte integers fill offsets 0 to 19, eight single bytes 20 to 27 and the face name 28
    // to 59. Writing field by field keeps the layout free of the host's byte order.
    QByteArray out(kLogFontSize, '\0');
    char* p = out.data();
    PutInt(p, f.lfHeight);
    PutInt(p + 4, f.lfWidth);
    PutInt(p + 8, f.lfEscapement);
    PutInt(p + 12, f.lfOrientation);
    PutInt(p + 16, f.lfWeight);
    const std::uint8_t bytes[8] = {f.lfItalic,        f.lfUnderline,     f.lfStrikeOut, f.lfCharSet,
                                   f.lfOutPrecision, f.lfClipPrecision, f.lfQuality,   f.lfPitchAndFamily};
    std::memcpy(p + 20, bytes, sizeof bytes);
    std::memcpy(p + 28, f.lfFaceName, LF_FACESIZE);
    return out;
}

LOGFONT LogFontFromBytes(const QByteArray& bytes)
{
    QByteArray record = bytes.left(kLogFontSize);
    // Padding to full size keeps every fixed offset below inside the buffer. A 20-byte input
    // yields its five integers, with the flags and face name zero.
    record.append(QByteArray(kLogFontSize - record.size(), '\0'));
    const char* p = record.constData();
    LOGFONT f;
    f.lfHeight = GetInt(p);
    f.lfWidth = GetInt(p + 4);
    f.lfEscapement = GetInt(p + 8);
    f.lfOrientation = GetInt(p + 12);
    f.lfWeight = GetInt(p + 16);
    std::uint8_t* fields[8] = {&f.lfItalic,        &f.lfUnderline,     &f.lfStrikeOut, &f.lfCharSet,
                               &f.lfOutPrecision, &f.lfClipPrecision, &f.lfQuality,   &f.lfPitchAndFamily};
    for (int i = 0; i < 8; ++i)
        *fields[i] = static_cast<std::uint8_t>(p[20 + i]);
    // Copies all 32 bytes, even those after a NUL, so a full record is written back unchanged.
    std::memcpy(f.lfFaceName, p + 28, LF_FACESIZE);
    return f;
}

bool CFont::CreateFontIndirect(const LOGFONT* font)
{
    if (!font)
        return false;
    m_font = *font;
    m_created = true;
    return true;
}

bool CFont::CreatePointFontIndirect(const LOGFONT* font, const CDC* dc)
{
    if (!font)
        return false;
    LOGFONT device = *font;
    const int dpi = dc ? dc->GetDeviceCaps(LOGPIXELSY) : GetScreenLogPixelsY();
    // The sign of the requested height is dropped: 100 or -100 tenths at 96 dpi gives 13.33,
    // rounded to 13 and stored as -13, a character height.
    const long long height = std::llabs(static_cast<long long>(MulDiv(dpi, font->lfHeight, 720)));
    device.lfHeight = static_cast<std::int32_t>(-std::min<long long>(height, INT32_MAX));
    return CreateFontIndirect(&device);
}

bool CFont::CreatePointFont(int pointSizeTenths, const QByteArray& faceName, const CDC* dc)
{
    // The weight stays 0, which BaseFont draws as normal.
    LOGFONT font;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfHeight = pointSizeTenths;
    font.SetFaceName(faceName);
    return CreatePointFontIndirect(&font, dc);
}

bool CFont::GetLogFont(LOGFONT* font) const
{
    // On failure the caller's record is left untouched.
    if (!font || !m_created)
        return false;
    *font = m_font;
    return true;
}

CFont DefaultFont()
{
    LOGFONT font;
    font.lfHeight = -kDefaultFontPixels;
    font.lfWeight = FW_NORMAL;
    font.SetFaceName("Arial");
    CFont f;
    f.CreateFontIndirect(&font);
    return f;
}

int GetScreenLogPixelsY()
{
    return g_screenDpiY.get();
}

void SetScreenLogPixelsY(int dpi)
{
    // A resolution of zero or less is ignored and the earlier one kept; zero would scale every
    // point font to height 0.
    if (dpi > 0)
        g_screenDpiY = dpi;
}

QString FontFamilyFor(const QByteArray& faceName)
{
    static const struct {
        const char* face;
        const char* family;
    } kStandIns[] = {
        {"Arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        // GDI's choice for a font that names no face.
        {"", "Liberation Sans"},
    };
    for (const auto& standIn : kStandIns) {
        // Matches whole names in any case: "arial" is replaced, while "Arial Black" passes
        // through.
        if (faceName.compare(standIn.face, Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(standIn.family);
    }
    return QString::fromUtf8(faceName);
}

QFont QFontFromLogFont(const LOGFONT& lf)
{
    QFont font = BaseFont(lf);
    long long pixels = kDefaultFontPixels;
    if (lf.lfHeight < 0) {
        // Widened before negating, because the lowest 32-bit value has no positive counterpart.
        pixels = -static_cast<long long>(lf.lfHeight);
    } else if (lf.lfHeight > 0) {
        // A cell height: the character height whose ascent and descent fill it, found from the
        // face's proportions at a large reference size.
        constexpr int kReference = 1024;
        font.setPixelSize(kReference);
        const QFontMetricsF reference(font);
        const double cell = reference.ascent() + reference.descent();
        // If ascent and descent total 1280 at the reference size of 1024, a cell height of 20
        // gives 20 x 1024 / 1280 = 16 pixels. A face reporting no height uses lfHeight directly.
        pixels = cell > 0 ? std::llround(lf.lfHeight * static_cast<double>(kReference) / cell) : lf.lfHeight;
    }
    // Replaces the reference size set above. Clamping comes before the cast to int, and the lower
    // bound is 1 because Qt rejects a pixel size of zero or less.
    font.setPixelSize(static_cast<int>(std::clamp<long long>(pixels, 1, kMaxFontPixels)));
    return font;
}
