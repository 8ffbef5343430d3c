// Fonts: the stored LOGFONT record, the point-font rule and the QFont a LOGFONT draws with.
#include "platform/DeviceContext.h"

#include <QFontInfo>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// The base record that the tests vary. Fields not set here keep the values a new LOGFONT has.
LOGFONT Arial(int height)
{
    LOGFONT font;
    font.lfHeight = height;
    font.lfWeight = FW_NORMAL;
    font.SetFaceName("Arial");
    return font;
}

// The record is five 32-bit numbers in bytes 0 to 19, eight single bytes in 20 to 27 and the face
// name in 28 to 59. The single bytes get the values 1 to 8, so a swapped pair would show.
TEST(FontTest, LogFontIsStoredAsSixtyLittleEndianBytes)
{
    LOGFONT font;
    font.lfHeight = -120;
    font.lfWidth = 1;
    font.lfEscapement = 900;
    font.lfOrientation = -900;
    font.lfWeight = FW_BOLD;
    font.lfItalic = 1;
    font.lfUnderline = 2;
    font.lfStrikeOut = 3;
    font.lfCharSet = 4;
    font.lfOutPrecision = 5;
    font.lfClipPrecision = 6;
    font.lfQuality = 7;
    font.lfPitchAndFamily = 8;
    font.SetFaceName("Arial");

    const QByteArray bytes = LogFontToBytes(font);
    ASSERT_EQ(bytes.size(), kLogFontSize);
    EXPECT_EQ(qFromLittleEndian<std::int32_t>(bytes.constData()), -120);
    EXPECT_EQ(qFromLittleEndian<std::int32_t>(bytes.constData() + 8), 900);
    EXPECT_EQ(qFromLittleEndian<std::int32_t>(bytes.constData() + 12), -900);
    EXPECT_EQ(qFromLittleEndian<std::int32_t>(bytes.constData() + 16), 700);
    EXPECT_EQ(bytes.mid(20, 8), QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08"));
    EXPECT_EQ(bytes.mid(28), QByteArray("Arial").append(QByteArray(27, '\0')));
    EXPECT_EQ(LogFontFromBytes(bytes), font);
}

TEST(FontTest, FaceNamesFromOutsideAreReadWithinTheirThirtyTwoBytes)
{
    // A name filling all 32 bytes without a NUL, and a short record.
    QByteArray bytes = LogFontToBytes(Arial(-16));
    // The name starts at offset 28. With no NUL in it, reading has to stop at the end of the field
    // and not run on into the trailing bytes.
    bytes.replace(28, 32, QByteArray(32, 'F'));
    const LOGFONT full = LogFontFromBytes(bytes + "trailing bytes are not read");
    EXPECT_EQ(full.FaceName(), QByteArray(32, 'F'));
    EXPECT_EQ(LogFontToBytes(full), bytes) << "stored again as it came";

    // Ten bytes hold the height (0 to 3) and the width (4 to 7) but only half of the escapement.
    // The cut field reads as 0 and the name as empty.
    const LOGFONT shortRecord = LogFontFromBytes(bytes.left(10));
    EXPECT_EQ(shortRecord.lfHeight, -16);
    EXPECT_EQ(shortRecord.lfEscapement, 0);
    EXPECT_EQ(shortRecord.FaceName(), QByteArray());

    LOGFONT named;
    // 30 letters and a two-byte character make 32 bytes, one more than fits beside a terminating
    // NUL. Cutting at 31 would leave half a character.
    named.SetFaceName(QByteArray(30, 'x') + "\xC3\xA9");
    EXPECT_EQ(named.FaceName(), QByteArray(30, 'x')) << "a UTF-8 character that does not fit is left out whole";
    named.SetFaceName("Times New Roman");
    EXPECT_EQ(named.FaceName(), QByteArray("Times New Roman")) << "nothing of the longer name stays";
}

TEST(FontTest, PointFontsConvertTenthsOfAPointThroughTheDevicesResolution)
{
    struct Case {
        int dpi;
        int tenths;
        int height;
    };
    // The height is minus tenths * dpi / 720, rounded to the nearest pixel: 120 * 300 / 720 is 50,
    // and 100 * 600 / 720 is 83.3, so 83. The minus sign asks for a character height, not a cell
    // height.
    const Case cases[] = {
        {96, 120, -16}, {300, 120, -50}, {600, 100, -83}, {96, 110, -15}, // 14.67 rounds to 15
        {96, 105, -14},                                                   // 14.0
        {96, -120, -16},                                                  // the sign is not read
        {72, 0, 0},
    };
    for (const Case& c : cases) {
        DcDeviceInfo device;
        // Deliberately far from the vertical value, so a height worked out from the horizontal
        // resolution would fail.
        device.dpiX = 1;
        device.dpiY = c.dpi;
        CRecordingDC dc(device);
        CFont font;
        ASSERT_TRUE(font.CreatePointFont(c.tenths, "Arial", &dc));
        LOGFONT made;
        ASSERT_TRUE(font.GetLogFont(&made));
        EXPECT_EQ(made.lfHeight, c.height) << c.dpi << " dpi, " << c.tenths;
        EXPECT_EQ(made.FaceName(), QByteArray("Arial"));
        EXPECT_EQ(made.lfCharSet, DEFAULT_CHARSET);
    }

    // In this record the height means tenths of a point, again with its sign ignored: 120 * 96 /
    // 720 gives 16 pixels, and at 120 dpi further down 20.
    LOGFONT style = Arial(-120);
    style.lfEscapement = style.lfOrientation = 900;
    style.lfItalic = 1;
    CFont screen;
    ASSERT_TRUE(screen.CreatePointFontIndirect(&style));
    EXPECT_EQ(screen.LogFont().lfHeight, -16) << "without a device context the screen's 96 dpi";
    EXPECT_EQ(screen.LogFont().lfEscapement, 900) << "everything else as given";
    EXPECT_EQ(screen.LogFont().lfItalic, 1);
    SetScreenLogPixelsY(120);
    ASSERT_TRUE(screen.CreatePointFontIndirect(&style));
    EXPECT_EQ(screen.LogFont().lfHeight, -20);

    // INT32_MIN has no positive counterpart in 32 bits, so dropping its sign needs care.
    style.lfHeight = INT32_MIN;
    ASSERT_TRUE(screen.CreatePointFontIndirect(&style));
    EXPECT_LT(screen.LogFont().lfHeight, 0) << "a damaged height still gives a height";
    EXPECT_FALSE(screen.CreatePointFontIndirect(nullptr));
    EXPECT_FALSE(CFont().GetLogFont(&style));
}

TEST(FontTest, StandInFacesAndPixelSizes)
{
    struct Face {
        const char* name;
        const char* family;
    };
    for (const Face& face : {Face{"Arial", "Liberation Sans"}, Face{"arial", "Liberation Sans"},
                             Face{"Times New Roman", "Liberation Serif"}, Face{"Courier New", "Liberation Mono"},
                             Face{"", "Liberation Sans"}}) {
        LOGFONT font = Arial(-16);
        font.SetFaceName(face.name);
        const QFont q = QFontFromLogFont(font);
        EXPECT_EQ(q.family(), QString::fromLatin1(face.family)) << face.name;
        // The family asked for proves the mapping. QFontInfo tells what Qt found for it, so this
        // line fails where the font is not installed.
        EXPECT_EQ(QFontInfo(q).family(), QString::fromLatin1(face.family)) << "installed: " << face.name;
        EXPECT_FALSE(q.kerning());
        EXPECT_EQ(q.hintingPreference(), QFont::PreferNoHinting);
    }

    EXPECT_EQ(QFontFromLogFont(Arial(-16)).pixelSize(), 16) << "negative: the character height";
    EXPECT_EQ(QFontFromLogFont(Arial(0)).pixelSize(), kDefaultFontPixels);
    EXPECT_EQ(QFontFromLogFont(Arial(INT32_MIN)).pixelSize(), kMaxFontPixels);
    EXPECT_EQ(QFontFromLogFont(Arial(INT32_MAX)).pixelSize(), kMaxFontPixels);
    // Positive: the cell height, which includes the internal leading.
    const QFont cell = QFontFromLogFont(Arial(18));
    // A cell of 18 pixels less 2 of internal leading leaves 16, the same pair the metrics test
    // below expects.
    EXPECT_EQ(cell.pixelSize(), 16);
    EXPECT_NEAR(TextMetrics().GetTextMetrics(Arial(57)).tmHeight, 57, 1) << "whole pixel sizes only";

    LOGFONT styled = Arial(-16);
    styled.lfWeight = FW_BOLD;
    styled.lfItalic = 1;
    const QFont bold = QFontFromLogFont(styled);
    EXPECT_EQ(bold.weight(), QFont::Bold);
    EXPECT_TRUE(bold.italic());
    // Qt 6 takes weights from 1 to 1000, so a larger one is held at the top of that range.
    styled.lfWeight = 5000;
    EXPECT_EQ(QFontFromLogFont(styled).weight(), 1000) << "kept on Qt's scale";
}

TEST(FontTest, ArialMetricsAreGdisForTheCommonSize)
{
    // Arial 12 points on a 96-dpi screen: the cell GDI gives is 18 pixels, 15 above the baseline.
    const TEXTMETRIC tm = TextMetrics().GetTextMetrics(Arial(-16));
    // The numbers hang together: ascent 15 and descent 3 make 18, and 18 less the leading of 2 is
    // the character height of 16 asked for.
    EXPECT_EQ(tm.tmHeight, 18);
    EXPECT_EQ(tm.tmAscent, 15);
    EXPECT_EQ(tm.tmDescent, 3);
    EXPECT_EQ(tm.tmInternalLeading, 2);
    EXPECT_GT(tm.tmAveCharWidth, 0);
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
}

} // namespace
