// Text on the device context: extents that add up, TextOut anchored at the cell's top-left on
// every back end, turned by the escapement, with opaque backgrounds and the selected font.
#include "platform/DeviceContext.h"
#include "support/FakeTextMetrics.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

// A negative height asks for the height of the characters, not of the cell, so the tests query
// tmHeight and do not work it out from this number.
LOGFONT Face(const char* name, int height)
{
    LOGFONT font;
    font.lfHeight = height;
    font.lfWeight = FW_NORMAL;
    font.SetFaceName(name);
    return font;
}

CFont MakeFont(const LOGFONT& font)
{
    CFont f;
    f.CreateFontIndirect(&font);
    return f;
}

// The box of all pixels darker than mid grey; empty when there are none.
QRect InkBox(const QImage& image)
{
    // Uniting with a null QRect gives the other operand, so the first dark pixel becomes the box
    // and the later ones widen it.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

QImage White(int width, int height)
{
    // A new QImage has undefined pixels, so it has to be filled before ink is looked for.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Character boundaries of a UTF-8 string (never inside a sequence).
std::vector<qsizetype> Boundaries(const CString& text)
{
    std::vector<qsizetype> at;
    // Runs one past the last byte so that the end counts as a boundary too. Continuation bytes
    // have 10 as their top bits, so C3 A9 gives 0 and 2 but not 1. A lone B6 looks like a
    // continuation byte as well, and that text gets only its end.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0u) != 0x80u)
            at.push_back(i);
    }
    return at;
}

TEST(TextDrawTest, ExtentsAddUpPieceByPiece)
{
    LOGFONT bold = Face("Times New Roman", -50);
    bold.lfWeight = FW_BOLD;
    bold.lfItalic = 1;
    // These texts hold what makes a laid-out line differ from the sum of its characters: kerning
    // pairs such as AV, ligatures such as fi and ffl, sequences of two and three bytes, and
    // malformed bytes.
    const CString texts[] = {"AVATAR Wolf fi ffl", "Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\xE6\x9C\xAC", "\xB6",
                             "broken \xC3 and \xFF bytes"};
    for (const LOGFONT& font : {Face("Arial", -16), bold, Face("Courier New", -13)}) {
        CRecordingDC dc;
        dc.SelectObject(MakeFont(font));
        TEXTMETRIC tm;
        ASSERT_TRUE(dc.GetTextMetrics(&tm));
        EXPECT_EQ(dc.GetTextExtent(CString()), CSize(0, tm.tmHeight)) << "an empty text is one cell high";
        for (const CString& text : texts) {
            const CSize whole = dc.GetTextExtent(text);
            EXPECT_EQ(whole.cy, tm.tmHeight);
            EXPECT_GT(whole.cx, 0) << text.constData();
            // The sum must be exact at each boundary, since callers place a piece of text by the
            // measured width of what stands before it. The cuts at both ends also require an empty
            // piece to be 0 wide.
            for (const qsizetype cut : Boundaries(text)) {
                const int left = dc.GetTextExtent(text.left(cut)).cx;
                const int right = dc.GetTextExtent(text.mid(cut)).cx;
                EXPECT_EQ(left + right, whole.cx) << font.FaceName().constData() << " '" << text.constData()
                                                  << "' cut at " << cut;
            }
        }
    }
}

TEST(TextDrawTest, ThePlaceholderByteIsMeasuredAsAPilcrow)
{
    CRecordingDC dc;
    dc.SelectObject(MakeFont(Face("Arial", -16)));
    EXPECT_EQ(dc.GetTextExtent("\xB6"), dc.GetTextExtent("\xC2\xB6")) << "0xB6 alone reads as U+00B6";
    // Ten bytes give six characters: a, the lone B6, the two-byte e acute, the four-byte emoji,
    // and then E2 and 82 singly because their third byte is missing.
    EXPECT_EQ(TextCharacters("a\xB6\xC3\xA9\xF0\x9F\x98\x80\xE2\x82", 10),
              std::u32string(U"a\u00B6\u00E9\U0001F600\u00E2\u0082"))
        << "a truncated sequence is one character per byte";
    // C0 AF would be a slash in overlong form and ED A0 80 the surrogate U+D800. Both are taken
    // apart, so five bytes give five characters.
    EXPECT_EQ(TextCharacters("\xC0\xAF\xED\xA0\x80", 5), std::u32string(U"\u00C0\u00AF\u00ED\u00A0\u0080"))
        << "overlong forms and surrogates are no characters";
}

TEST(TextDrawTest, TheDeviceMeasuresWithTheInstalledProvider)
{
    // The default width is 10, and ascent 16 plus descent 4 make a cell 20 high. With i at 3 and
    // the e acute at 7, "hi" is 10 + 3 = 13 wide and the accented word 7 + 10 + 7 = 24.
    const auto fake = FakeTextMetrics::Install(10, 16, 4);
    fake->widths[U'i'] = 3;
    fake->widths[U'\u00E9'] = 7;
    CRecordingDC dc;
    LOGFONT font = Face("Arial", -50);
    // Extents are measured along the text, so a quarter turn must not swap width and height: "hi"
    // stays 13 by 20.
    font.lfEscapement = 900;
    dc.SelectObject(MakeFont(font));

    EXPECT_EQ(dc.GetTextExtent("hi"), CSize(13, 20));
    EXPECT_EQ(dc.GetTextExtent("\xC3\xA9t\xC3\xA9"), CSize(24, 20)) << "characters, not bytes";
    EXPECT_EQ(fake->lastFont, font) << "the font as the device holds it";
    TEXTMETRIC tm;
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    EXPECT_EQ(tm.tmHeight, 20);
    EXPECT_EQ(tm.tmAscent, 16);
    EXPECT_EQ(tm.tmAveCharWidth, 10);

    // The odd start value shows that the call writes the size: two characters of 3 give 6, and a
    // negative count sets it to zero besides failing.
    CSize size(99, 99);
    EXPECT_TRUE(dc.GetTextExtentPoint32("iii", 2, &size));
    EXPECT_EQ(size, CSize(6, 20)) << "only the count given";
    EXPECT_FALSE(dc.GetTextExtentPoint32("abc", -1, &size));
    EXPECT_EQ(size, CSize());
    EXPECT_FALSE(dc.GetTextExtentPoint32(nullptr, 3, &size));
    EXPECT_FALSE(dc.GetTextMetrics(nullptr));
}

TEST(TextDrawTest, TheRecorderLogsEachTextOutExactly)
{
    FakeTextMetrics::Install();
    DcDeviceInfo device;
    device.width = device.height = 1000;
    CRecordingDC dc(device);
    LOGFONT rotated = Face("Arial", -50);
    rotated.lfEscapement = rotated.lfOrientation = -900;
    rotated.lfUnderline = 1;
    // The origin moves all later coordinates: TextOut at (5, -7) is logged at (105, 193), and the
    // clip set below at 0, 0 begins at (100, 200) on the device.
    dc.SetViewportOrg(100, 200);
    dc.SelectObject(MakeFont(rotated));
    dc.SetTextColor(RGB(10, 20, 30));
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(GetSysColor(COLOR_HIGHLIGHT));
    dc.IntersectClipRect(0, 0, 50, 60);
    EXPECT_TRUE(dc.TextOut(5, -7, CString("a\xC3\xA9\r\nb")));
    // Changed between the two calls on purpose: a record must keep the state at the time of its
    // own TextOut, so the first stays OPAQUE.
    dc.SetBkMode(TRANSPARENT);
    EXPECT_TRUE(dc.TextOut(0, 0, "xyz", 1));
    EXPECT_TRUE(dc.TextOut(0, 0, CString())) << "an empty text draws nothing and succeeds";
    EXPECT_FALSE(dc.TextOut(0, 0, "abc", -1));
    EXPECT_FALSE(dc.TextOut(0, 0, nullptr, 2));

    // Five calls leave two records, as the empty text, the negative count and the null text are
    // not logged.
    const std::vector<DcRecord> texts = dc.Records("TextOut");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].args, (std::vector<int>{105, 193})) << "device pixels of the cell's top-left";
    // The line break stays in the logged text; the recorder neither splits nor strips it.
    EXPECT_EQ(texts[0].text, CString("a\xC3\xA9\r\nb"));
    EXPECT_EQ(texts[0].font, rotated);
    EXPECT_EQ(texts[0].textColor, RGB(10, 20, 30));
    EXPECT_EQ(texts[0].bkMode, OPAQUE);
    EXPECT_EQ(texts[0].bkColor, GetSysColor(COLOR_HIGHLIGHT));
    ASSERT_TRUE(texts[0].clip.has_value());
    EXPECT_EQ(texts[0].clip->boundingRect(), QRect(100, 200, 50, 60));
    EXPECT_EQ(texts[1].args, (std::vector<int>{100, 200}));
    EXPECT_EQ(texts[1].text, CString("x"));
    EXPECT_EQ(texts[1].bkMode, TRANSPARENT);
}

TEST(TextDrawTest, FontsAreSelectedAndSavedLikeOtherObjects)
{
    CRecordingDC dc;
    EXPECT_EQ(dc.GetCurrentFont(), DefaultFont()) << "a new device context holds the default font";
    const CFont large = MakeFont(Face("Arial", -50));
    const CFont small = MakeFont(Face("Courier New", -10));
    // Selecting hands back the font that was selected before, which lets a caller restore it
    // later.
    EXPECT_EQ(dc.SelectObject(large), DefaultFont());
    const int saved = dc.SaveDC();
    // Through the general object type the result may be of another kind, so it is checked to be a
    // font before it is read as one.
    const CGdiObject previous = dc.SelectObject(CGdiObject(small));
    ASSERT_TRUE(previous.IsFont());
    EXPECT_EQ(previous.Font(), large);
    EXPECT_TRUE(dc.SelectObject(CFont()).IsNull()) << "a null font selects nothing";
    EXPECT_EQ(dc.GetCurrentFont(), small);
    // The state was saved while the large font was selected, so restoring brings that one back
    // although the small one was chosen since.
    EXPECT_TRUE(dc.RestoreDC(saved));
    EXPECT_EQ(dc.GetCurrentFont(), large);
}

TEST(TextDrawTest, HighlightColoursComeFromThePalette)
{
    const QPalette palette = QGuiApplication::palette();
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor text = palette.color(QPalette::Active, QPalette::HighlightedText);
    // RGB keeps red in the lowest byte while Qt's QRgb keeps blue there, so the colours are
    // compared by their parts and not as whole numbers.
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(highlight.red(), highlight.green(), highlight.blue()));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHTTEXT), RGB(text.red(), text.green(), text.blue()));
    EXPECT_NE(GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT));
    // An unknown index gives 0, which is also black, so the value alone cannot tell a caller that
    // the index was wrong.
    EXPECT_EQ(GetSysColor(999), 0u);
}

// Draws one text through the raster back end or through a painter.
void DrawOn(QImage& image, bool painterBackend, const LOGFONT& font, CPoint at, const CString& text,
            int bkMode = TRANSPARENT)
{
    // Both back ends run the same calls, so a difference between their images comes from the
    // device context and not from the set-up.
    auto draw = [&](CDC& dc) {
        dc.SelectObject(MakeFont(font));
        dc.SetBkMode(bkMode);
        // Shows only in OPAQUE mode. Red has a grey value of 255 * 11 / 32 = 87, so InkBox would
        // count such a background as ink.
        dc.SetBkColor(RGB(255, 0, 0));
        dc.TextOut(at.x, at.y, text);
    };
    if (painterBackend) {
        // Declared before the device context and so destroyed after it. Both are gone at the end
        // of the block, which finishes the painting before the caller reads the image.
        QPainter painter(&image);
        DcDeviceInfo device;
        device.width = image.width();
        device.height = image.height();
        CPainterDC dc(painter, device);
        draw(dc);
    } else {
        CImageDC dc(image);
        draw(dc);
    }
}

QImage Draw(bool painterBackend, const LOGFONT& font, CPoint at, const CString& text, int bkMode = TRANSPARENT)
{
    QImage image = White(240, 240);
    DrawOn(image, painterBackend, font, at, text, bkMode);
    return image;
}

TEST(TextDrawTest, TextSitsInItsCellFromTheTopLeftPointWhateverTheTurn)
{
    const LOGFONT upright = Face("Arial", -40);
    const TEXTMETRIC tm = TextMetrics().GetTextMetrics(upright);
    const CString text("HHH");
    // Extents are plain sums, so three times the width of one H is the width of the whole text.
    const int width = TextMetrics().GetCharWidth(upright, U'H') * 3;
    const int h = tm.tmHeight;
    const CPoint at(120, 120);
    struct Turn {
        int escapement;
        QRect cell;
        // Which edge of the ink lies on the baseline, and where.
        char baselineEdge;
        int baseline;
    };
    // Angles are tenths of a degree, counter-clockwise, and the text turns about its top-left
    // point. At 900 it runs upwards from that point and its cell height extends to the right: were
    // the text 90 wide and 46 high, the cell would start at (120, 30) and measure 46 by 90. The
    // baseline then is a vertical line, one ascent to the right of the point.
    const Turn turns[] = {
        {0, QRect(at.x, at.y, width, h), 'b', at.y + tm.tmAscent},
        {900, QRect(at.x, at.y - width, h, width), 'r', at.x + tm.tmAscent},
        {-900, QRect(at.x - h, at.y, h, width), 'l', at.x - tm.tmAscent},
        {1800, QRect(at.x - width, at.y - h, width, h), 't', at.y - tm.tmAscent},
    };
    for (const bool painterBackend : {false, true}) {
        for (const Turn& turn : turns) {
            SCOPED_TRACE(testing::Message() << "escapement " << turn.escapement
                                            << (painterBackend ? " painter" : " raster"));
            LOGFONT font = upright;
            font.lfEscapement = turn.escapement;
            const QRect ink = InkBox(Draw(painterBackend, font, at, text));
            ASSERT_FALSE(ink.isEmpty());
            // Checked before the edges, because an edge may be close to its line while other ink
            // spills out of the cell.
            EXPECT_TRUE(turn.cell.contains(ink)) << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x"
                                                 << ink.height();
            // H stands on the baseline and starts a few pixels into its cell.
            switch (turn.baselineEdge) {
            case 'b':
                // QRect's bottom and right name the last pixel inside, so 1 is added to get the
                // edge. Left and top need no such step.
                EXPECT_NEAR(ink.bottom() + 1, turn.baseline, 1);
                EXPECT_NEAR(ink.left(), at.x, 4);
                break;
            case 'r':
                // The feet of the letters now point right, so the right edge of the ink meets the
                // baseline and the text starts at the bottom, near at.y.
                EXPECT_NEAR(ink.right() + 1, turn.baseline, 1);
                EXPECT_NEAR(ink.bottom() + 1, at.y, 4);
                break;
            case 'l':
                // Turned the other way the feet point left and the text runs down from at.y.
                EXPECT_NEAR(ink.left(), turn.baseline, 1);
                EXPECT_NEAR(ink.top(), at.y, 4);
                break;
            case 't':
                EXPECT_NEAR(ink.top(), turn.baseline, 1);
                EXPECT_NEAR(ink.right() + 1, at.x, 4);
                break;
            }
        }
    }
}

TEST(TextDrawTest, LargeTextIsFilledAsOutlinesInItsCell)
{
    // Past the glyph-cache limit the text is drawn another way; it must land where small
    // text would, on both back ends.
    const LOGFONT big = Face("Arial", -300);
    const TEXTMETRIC tm = TextMetrics().GetTextMetrics(big);
    const int width = TextMetrics().GetCharWidth(big, U'H');
    const CPoint at(20, 10);
    for (const bool painterBackend : {false, true}) {
        SCOPED_TRACE(painterBackend ? "painter" : "raster");
        QImage image = White(400, 400);
        DrawOn(image, painterBackend, big, at, "H", TRANSPARENT);
        const QRect ink = InkBox(image);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_TRUE(QRect(at.x, at.y, width, tm.tmHeight).contains(ink));
        EXPECT_NEAR(ink.bottom() + 1, at.y + tm.tmAscent, 2);
        // A small speck would also lie inside the cell, so the ink must be taller than half the
        // ascent to count as a letter.
        EXPECT_GT(ink.height(), tm.tmAscent / 2);
    }
}

TEST(TextDrawTest, PiecesDrawnOneAfterAnotherLookLikeTheWhole)
{
    LOGFONT font = Face("Arial", -23);
    // The underline runs through the joins, so a gap or a shift of one pixel between the pieces
    // shows up.
    font.lfUnderline = 1;
    const CString whole("Wolf AVA fi \xC3\xA9t\xC3\xA9");
    for (const bool painterBackend : {false, true}) {
        const QImage expected = Draw(painterBackend, font, CPoint(7, 40), whole);
        ASSERT_FALSE(InkBox(expected).isEmpty());
        // The cuts are byte offsets at character boundaries: after W, before AVA, and before and
        // after the first e acute, which takes bytes 12 and 13. A cut at 13 would split it into
        // two stray bytes.
        for (const qsizetype cut : {qsizetype(1), qsizetype(5), qsizetype(12), qsizetype(14)}) {
            QImage pieces = Draw(painterBackend, font, CPoint(7, 40), whole.left(cut));
            // Used only for measuring. The second piece starts at 7 plus the width of the first,
            // as a caller drawing a line in parts would place it.
            CRecordingDC measure;
            measure.SelectObject(MakeFont(font));
            DrawOn(pieces, painterBackend, font, CPoint(7 + measure.GetTextExtent(whole.left(cut)).cx, 40),
                   whole.mid(cut));
            // The images must agree in all pixels, smoothed edges included, so glyph positions may
            // not depend on where the text was divided.
            EXPECT_EQ(pieces, expected) << "cut at " << cut << (painterBackend ? " painter" : " raster");
        }
    }
}

TEST(TextDrawTest, OpaqueTextFillsItsCellsWithTheBackgroundColour)
{
    const LOGFONT font = Face("Arial", -16);
    const CString text("ab");
    const int width = TextMetrics().GetCharWidth(font, U'a') + TextMetrics().GetCharWidth(font, U'b');
    const int height = TextMetrics().GetTextMetrics(font).tmHeight;
    const QRgb red = qRgb(255, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    for (const bool painterBackend : {false, true}) {
        const QImage opaque = Draw(painterBackend, font, CPoint(10, 20), text, OPAQUE);
        // The corners of the cell are free of letter ink, so they show the background. The cell
        // covers x from 10 to 10 + width - 1 and y from 20 to 20 + height - 1; the pixels just
        // past it stay white.
        EXPECT_EQ(opaque.pixel(10, 20), red);
        EXPECT_EQ(opaque.pixel(10 + width - 1, 20 + height - 1), red);
        EXPECT_EQ(opaque.pixel(10 + width, 20), white) << "the right edge lies outside";
        EXPECT_EQ(opaque.pixel(10, 20 + height), white);
        EXPECT_EQ(opaque.pixel(9, 20), white);

        const QImage transparent = Draw(painterBackend, font, CPoint(10, 20), text, TRANSPARENT);
        // The same corner stays as it was, so the background colour set in DrawOn has no effect in
        // this mode.
        EXPECT_EQ(transparent.pixel(10, 20), white);
    }
}

TEST(TextDrawTest, RasterTextKeepsToTheClip)
{
    QImage image = White(200, 100);
    CImageDC dc(image);
    dc.SelectObject(MakeFont(Face("Arial", -40)));
    dc.SetBkMode(OPAQUE);
    // A black background makes the whole cell count as ink, so the box gives the exact filled area
    // and not the shape of the letters.
    dc.SetBkColor(RGB(0, 0, 0));
    dc.IntersectClipRect(0, 0, 30, 100);
    dc.TextOut(10, 10, CString("MMMMMM"));
    const QRect ink = InkBox(image);
    // The text starts at x = 10 and the clip ends at x = 30, so 20 columns remain of a much wider
    // line. The height is the full cell, since the clip reaches down to 100.
    EXPECT_EQ(ink, QRect(10, 10, 20, TextMetrics().GetTextMetrics(Face("Arial", -40)).tmHeight));
}

} // namespace
