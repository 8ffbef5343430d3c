// Where a text box puts its lines, cells, rectangles and caret, printed and on the screen,
// checked through the recording device context with fake metrics; and one real rendering.
#include "support/FakeHost.h"
#include "support/FakeTextMetrics.h"
#include "ObjectTestSupport.h"

#include "platform/DeviceContext.h"
#include "objects/TranspText.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Every character is 10 pixels wide and every line 20 high. The box sits at (100000, 200000)
// text units: (300, 600) printed at 300 dots per inch, (100, 200) on the fake view.
class TextLayout : public ::testing::Test {
protected:
    void SetUp() override { metrics = FakeTextMetrics::Install(); }

    std::unique_ptr<CTranspText> Box(const char* text, std::int32_t orientation, std::int32_t alignment, bool stepped)
    {
        TEXTSTYLE style = DefaultTextStyle();
        style.orientation = orientation;
        style.alignment = alignment;
        style.stepped = stepped ? 1 : 0;
        auto box = std::make_unique<CTranspText>(&host, 100000, 200000, &style, text, 0, true);
        box->SetTextStyle(&style, false);
        host.ClearRecords();
        return box;
    }

    std::shared_ptr<FakeTextMetrics> metrics;
    FakeHost host;
};

struct Drawn {
    CPoint at;
    QByteArray text;
    bool operator==(const Drawn&) const = default;
};

void PrintTo(const Drawn& r, std::ostream* os) { *os << '(' << r.at.x << ", " << r.at.y << ") \"" << r.text.toStdString() << '"'; }

std::vector<Drawn> Runs(const CRecordingDC& dc)
{
    std::vector<Drawn> runs;
    for (const DcRecord& r : dc.Records("TextOut"))
        runs.push_back({CPoint(r.args[0], r.args[1]), r.text});
    return runs;
}

// A line drawn whole (no step), or cell by cell `step` apart along its reading direction.
std::vector<Drawn> Line(CPoint start, const QByteArray& text, CSize step = CSize())
{
    if (step == CSize())
        return {{start, text}};
    std::vector<Drawn> runs;
    for (int k = 0; k < text.size(); ++k)
        runs.push_back({CPoint(start.x + k * step.cx, start.y + k * step.cy), text.mid(k, 1)});
    return runs;
}

std::vector<Drawn> Concat(std::vector<Drawn> a, const std::vector<Drawn>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct LayoutCase {
    std::int32_t orientation;
    std::int32_t alignment;
    bool stepped;
    CPoint first;   // where the 3-character line starts; the 5-character one starts at the position
};

const char* const kOrientations[] = {"horizontal", "rotated up", "rotated down"};
const char* const kAlignments[] = {"left", "centre", "right"};

std::string Describe(const LayoutCase& c)
{
    return std::string(kOrientations[c.orientation]) + ", " + kAlignments[c.alignment] + (c.stepped ? ", stepped" : "");
}

TEST_F(TextLayout, PrintedLinesForEveryOrientationAlignmentAndStep)
{
    // Printed at 300 dots per inch the step of 20000 units is 60 pixels, so the lines are 30
    // and 50 pixels long, or 180 and 300 when stepped. Lines follow each other 20 pixels
    // apart: downwards, to the right when rotated up, to the left when rotated down.
    const LayoutCase cases[] = {
        {TEXT_HORIZONTAL, TEXT_ALIGN_LEFT, false, {300, 580}},
        {TEXT_HORIZONTAL, TEXT_ALIGN_CENTER, false, {310, 580}},
        {TEXT_HORIZONTAL, TEXT_ALIGN_RIGHT, false, {320, 580}},
        {TEXT_HORIZONTAL, TEXT_ALIGN_LEFT, true, {300, 580}},
        // The 3-cell line starts one cell to the right of the 5-cell one.
        {TEXT_HORIZONTAL, TEXT_ALIGN_CENTER, true, {360, 580}},
        {TEXT_HORIZONTAL, TEXT_ALIGN_RIGHT, true, {420, 580}},
        {TEXT_ROTATED_UP, TEXT_ALIGN_LEFT, false, {280, 600}},
        {TEXT_ROTATED_UP, TEXT_ALIGN_CENTER, false, {280, 590}},
        {TEXT_ROTATED_UP, TEXT_ALIGN_RIGHT, false, {280, 580}},
        {TEXT_ROTATED_UP, TEXT_ALIGN_LEFT, true, {280, 600}},
        {TEXT_ROTATED_UP, TEXT_ALIGN_CENTER, true, {280, 540}},
        {TEXT_ROTATED_UP, TEXT_ALIGN_RIGHT, true, {280, 480}},
        {TEXT_ROTATED_DOWN, TEXT_ALIGN_LEFT, false, {320, 600}},
        {TEXT_ROTATED_DOWN, TEXT_ALIGN_CENTER, false, {320, 610}},
        {TEXT_ROTATED_DOWN, TEXT_ALIGN_RIGHT, false, {320, 620}},
        {TEXT_ROTATED_DOWN, TEXT_ALIGN_LEFT, true, {320, 600}},
        {TEXT_ROTATED_DOWN, TEXT_ALIGN_CENTER, true, {320, 660}},
        {TEXT_ROTATED_DOWN, TEXT_ALIGN_RIGHT, true, {320, 720}},
    };
    const CSize steps[] = {{60, 0}, {0, -60}, {0, 60}};
    for (const LayoutCase& c : cases) {
        auto box = Box("abc\r\nabcde", c.orientation, c.alignment, c.stepped);
        DcDeviceInfo device;
        device.dpiX = device.dpiY = 300;
        device.printing = true;
        CRecordingDC dc(device);
        box->Draw(&dc, true, nullptr);
        const CSize step = c.stepped ? steps[c.orientation] : CSize();
        EXPECT_EQ(Runs(dc), Concat(Line(c.first, "abc", step), Line(CPoint(300, 600), "abcde", step))) << Describe(c);
        const DcRecord first = dc.Records("TextOut").front();
        EXPECT_EQ(first.bkMode, TRANSPARENT) << Describe(c);
        EXPECT_EQ(first.textColor, RGB(0, 0, 0)) << Describe(c);
        // Arial 12 at 300 dots per inch is 50 pixels, turned with the lines.
        EXPECT_EQ(first.font.lfHeight, -50) << Describe(c);
        EXPECT_EQ(first.font.FaceName(), "Arial") << Describe(c);
        EXPECT_EQ(first.font.lfEscapement, EscapementForOrientation(c.orientation)) << Describe(c);
        EXPECT_EQ(dc.GetCurrentFont(), CRecordingDC().GetCurrentFont()) << "the device is left as found";
    }
}

TEST_F(TextLayout, ScreenLinesRectanglesAndCaretForEveryOrientationAlignmentAndStep)
{
    // On the view the step is 20 pixels: stepped lines are 60 and 100 long. The caret stands
    // at column 1 of the first line, 1 pixel thick (average width 10 / 8) and a line long.
    struct ScreenCase {
        LayoutCase layout;
        CRect text;
        CRect caret;
    };
    const ScreenCase cases[] = {
        {{TEXT_HORIZONTAL, TEXT_ALIGN_LEFT, false, {100, 180}}, {100, 180, 150, 220}, {110, 180, 111, 200}},
        {{TEXT_HORIZONTAL, TEXT_ALIGN_CENTER, false, {110, 180}}, {100, 180, 150, 220}, {120, 180, 121, 200}},
        {{TEXT_HORIZONTAL, TEXT_ALIGN_RIGHT, false, {120, 180}}, {100, 180, 150, 220}, {130, 180, 131, 200}},
        {{TEXT_HORIZONTAL, TEXT_ALIGN_LEFT, true, {100, 180}}, {100, 180, 200, 220}, {120, 180, 121, 200}},
        {{TEXT_HORIZONTAL, TEXT_ALIGN_CENTER, true, {120, 180}}, {100, 180, 200, 220}, {140, 180, 141, 200}},
        {{TEXT_HORIZONTAL, TEXT_ALIGN_RIGHT, true, {140, 180}}, {100, 180, 200, 220}, {160, 180, 161, 200}},
        {{TEXT_ROTATED_UP, TEXT_ALIGN_LEFT, false, {80, 200}}, {80, 150, 120, 200}, {80, 190, 100, 191}},
        {{TEXT_ROTATED_UP, TEXT_ALIGN_CENTER, false, {80, 190}}, {80, 150, 120, 200}, {80, 180, 100, 181}},
        {{TEXT_ROTATED_UP, TEXT_ALIGN_RIGHT, false, {80, 180}}, {80, 150, 120, 200}, {80, 170, 100, 171}},
        {{TEXT_ROTATED_UP, TEXT_ALIGN_LEFT, true, {80, 200}}, {80, 100, 120, 200}, {80, 180, 100, 181}},
        {{TEXT_ROTATED_UP, TEXT_ALIGN_CENTER, true, {80, 180}}, {80, 100, 120, 200}, {80, 160, 100, 161}},
        {{TEXT_ROTATED_UP, TEXT_ALIGN_RIGHT, true, {80, 160}}, {80, 100, 120, 200}, {80, 140, 100, 141}},
        {{TEXT_ROTATED_DOWN, TEXT_ALIGN_LEFT, false, {120, 200}}, {80, 200, 120, 250}, {100, 210, 120, 211}},
        {{TEXT_ROTATED_DOWN, TEXT_ALIGN_CENTER, false, {120, 210}}, {80, 200, 120, 250}, {100, 220, 120, 221}},
        {{TEXT_ROTATED_DOWN, TEXT_ALIGN_RIGHT, false, {120, 220}}, {80, 200, 120, 250}, {100, 230, 120, 231}},
        {{TEXT_ROTATED_DOWN, TEXT_ALIGN_LEFT, true, {120, 200}}, {80, 200, 120, 300}, {100, 220, 120, 221}},
        {{TEXT_ROTATED_DOWN, TEXT_ALIGN_CENTER, true, {120, 220}}, {80, 200, 120, 300}, {100, 240, 120, 241}},
        {{TEXT_ROTATED_DOWN, TEXT_ALIGN_RIGHT, true, {120, 240}}, {80, 200, 120, 300}, {100, 260, 120, 261}},
    };
    const CSize steps[] = {{20, 0}, {0, -20}, {0, 20}};
    host.focus = true;
    for (const ScreenCase& c : cases) {
        const LayoutCase& l = c.layout;
        auto box = Box("abc\r\nabcde", l.orientation, l.alignment, l.stepped);
        box->SetFocused(true);
        box->SetCaretPos(CPoint(1, 0));
        CRecordingDC dc;
        CRect caret;
        box->DrawOnView(&dc, true, 0xFF, &caret);
        const CSize step = l.stepped ? steps[l.orientation] : CSize();
        EXPECT_EQ(Runs(dc), Concat(Line(l.first, "abc", step), Line(CPoint(100, 200), "abcde", step))) << Describe(l);

        CRect text;
        box->GetTextRect(&text);
        EXPECT_EQ(text, c.text) << Describe(l);
        CRect header;
        box->GetHeaderRect(&header);
        EXPECT_EQ(header, CRect(c.text.left - 20, c.text.top, c.text.left - 2, c.text.bottom)) << Describe(l);
        // The focused box's frame is its block, 2 pixels wider on the left, with the header.
        const std::vector<DcRecord> frames = dc.Records("Rectangle");
        ASSERT_EQ(frames.size(), 2u) << Describe(l);
        EXPECT_EQ(frames[0].Rect(), CRect(c.text.left - 2, c.text.top, c.text.right, c.text.bottom)) << Describe(l);
        EXPECT_EQ(frames[1].Rect(), header) << Describe(l);
        EXPECT_EQ(frames[0].pen, CPen(PS_DOT, 1, RGB(0, 0, 0))) << Describe(l);
        EXPECT_TRUE(frames[0].brush.IsNull()) << Describe(l);

        EXPECT_EQ(caret, c.caret) << Describe(l);
        EXPECT_EQ(host.Caret().Rect(), c.caret) << Describe(l);
        EXPECT_TRUE(host.Caret().IsVisible()) << Describe(l);
    }
}

TEST_F(TextLayout, TheCaretAndClientPixelsFollowTheScroll)
{
    host.focus = true;
    host.scroll = CPoint(30, 50);
    auto box = Box("abc", TEXT_HORIZONTAL, TEXT_ALIGN_LEFT, false);
    box->SetFocused(true);
    box->SetCaretPos(CPoint(3, 0));
    CRecordingDC dc;
    CRect caret;
    box->DrawOnView(&dc, false, 0xFF, &caret);
    // Lines are drawn in view pixels; rectangles and the caret are in client pixels.
    EXPECT_EQ(Runs(dc), Line(CPoint(100, 180), "abc"));
    EXPECT_EQ(caret, CRect(100, 130, 101, 150));
    CRect text;
    box->GetTextRect(&text);
    EXPECT_EQ(text, CRect(70, 130, 100, 150));
    EXPECT_TRUE(dc.Records("Rectangle").empty()) << "no frame asked for";
}

TEST_F(TextLayout, SteppedCellsAreSixtyPixelsApartAt300DpiWhateverTheGlyphs)
{
    metrics->widths[U'i'] = 3;
    metrics->widths[U'W'] = 25;
    auto box = Box("iWiW", TEXT_HORIZONTAL, TEXT_ALIGN_LEFT, true);
    CRecordingDC dc;
    const CPoint dpi(300, 300);
    box->Draw(&dc, true, &dpi);
    EXPECT_EQ(Runs(dc), (std::vector<Drawn>{{{300, 580}, "i"}, {{360, 580}, "W"}, {{420, 580}, "i"}, {{480, 580}, "W"}}));
    // A resolution other than the device's own scales the font with it: 600 dots per inch
    // asked of a 96-dot device draws 12 points 100 pixels high.
    dc.ClearRecords();
    const CPoint fine(600, 600);
    box->Draw(&dc, true, &fine);
    ASSERT_FALSE(dc.Records("TextOut").empty());
    EXPECT_EQ(dc.Records("TextOut").front().font.lfHeight, -100);
    EXPECT_EQ(dc.Records("TextOut")[1].args, (std::vector<int>{720, 1180}));
}

TEST_F(TextLayout, SelectionIsDrawnInThreePieces)
{
    host.focus = true;
    auto box = Box("abc\r\nabcde", TEXT_HORIZONTAL, TEXT_ALIGN_LEFT, false);
    box->SetFocused(true);
    box->FindAndSelect("", 8, 1);   // from (3, 1) back to (1, 0)
    CRecordingDC dc;
    box->DrawOnView(&dc, false, 0xFF, nullptr);
    const std::vector<DcRecord> runs = dc.Records("TextOut");
    ASSERT_EQ(Runs(dc), (std::vector<Drawn>{{{100, 180}, "a"}, {{110, 180}, "bc"}, {{100, 200}, "abc"}, {{130, 200}, "de"}}));
    const bool selected[] = {false, true, true, false};
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].bkMode, selected[i] ? OPAQUE : TRANSPARENT) << i;
        EXPECT_EQ(runs[i].textColor, selected[i] ? GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(0, 0, 0)) << i;
        if (selected[i]) {
            EXPECT_EQ(runs[i].bkColor, GetSysColor(COLOR_HIGHLIGHT)) << i;
        }
    }
    // With a selection the caret is hidden again after it is placed.
    EXPECT_EQ(host.caretHides, 2);

    // Stepped and rotated, the pieces go cell by cell along the line.
    TEXTSTYLE style = box->TextStyle();
    style.stepped = 1;
    style.orientation = TEXT_ROTATED_UP;
    box->SetTextStyle(&style, false);
    dc.ClearRecords();
    box->DrawOnView(&dc, false, CTranspText::DRAW_LINES, nullptr);
    EXPECT_EQ(Runs(dc), (std::vector<Drawn>{{{80, 200}, "a"}, {{80, 180}, "b"}, {{80, 160}, "c"}, {{100, 200}, "a"},
                                          {{100, 180}, "b"}, {{100, 160}, "c"}, {{100, 140}, "d"}, {{100, 120}, "e"}}));
    EXPECT_EQ(dc.Records("TextOut")[2].bkMode, OPAQUE);
    EXPECT_EQ(dc.Records("TextOut")[6].bkMode, TRANSPARENT);
}

TEST_F(TextLayout, EmptyBoxesAndFormFields)
{
    auto box = Box(nullptr, TEXT_HORIZONTAL, TEXT_ALIGN_LEFT, false);
    CRecordingDC printer;
    box->Draw(&printer, true, nullptr);
    EXPECT_TRUE(printer.Records().empty()) << "an empty box prints nothing";
    CRecordingDC screen;
    box->Draw(&screen, false, nullptr);
    ASSERT_EQ(Runs(screen), Line(CPoint(100, 180), "\xB6"));
    EXPECT_TRUE(screen.Records("Rectangle").empty()) << "an unfocused box has no frame";

    // A field object shows no placeholder, but a solid outline while it is empty.
    auto field = Box(nullptr, TEXT_HORIZONTAL, TEXT_ALIGN_LEFT, false);
    field->SetFieldSaveRequest(true);
    StoreObject(*field);
    ASSERT_TRUE(field->IsFieldObject());
    screen.ClearRecords();
    field->Draw(&screen, false, nullptr);
    EXPECT_TRUE(Runs(screen).empty());
    const std::vector<DcRecord> frames = screen.Records("Rectangle");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].Rect(), CRect(98, 180, 110, 200));
    EXPECT_EQ(frames[0].pen, CPen(PS_SOLID, 1, RGB(0, 0, 0)));

    // Selected among several objects, the frame is the selection marks and the caret hides.
    host.focus = true;
    box->SetFocused(true);
    box->SetSelected(true);
    screen.ClearRecords();
    host.ClearRecords();
    box->Draw(&screen, false, nullptr);
    EXPECT_EQ(screen.Records("PatBlt").size(), 4u);
    EXPECT_TRUE(screen.Records("Rectangle").empty());
    EXPECT_GE(host.caretHides, 1);
}

TEST_F(TextLayout, GeometryRectanglesInUnitsAndForRepainting)
{
    auto box = Box("abc\r\nabcde", TEXT_HORIZONTAL, TEXT_ALIGN_CENTER, false);
    CRect r;
    box->GetBoundsRect(&r);
    EXPECT_EQ(r, CRect(80, 180, 150, 220)) << "text and header";
    box->GetRepaintRect(&r);
    EXPECT_EQ(r, CRect(74, 175, 156, 225)) << "4 and 3 page pixels and 2 more";
    box->GetAlignRect(&r);
    EXPECT_EQ(r, CRect(100000, 180000, 150000, 220000));
    box->GetPasteRefPoints(&r);
    EXPECT_EQ(r, CRect(80000, 180000, 100000, 220000));
    host.ClearRecords();
    box->MoveBy(5000, -1000);
    EXPECT_EQ(box->GetPosition(), CPoint(105000, 199000));
    EXPECT_EQ(host.modifiedCount, 1);
    ASSERT_EQ(host.invalidated.size(), 1);
    EXPECT_EQ(host.invalidated[0], CRect(74, 174, 161, 225)) << "old and new area";
    box->MoveBy(0, 0);
    EXPECT_EQ(host.modifiedCount, 1);
}

TEST_F(TextLayout, SetTextStyleTurnsTheFontWithTheLines)
{
    TEXTSTYLE style = DefaultTextStyle();
    CTranspText box(&host, 0, 0, &style, "x", 0, true);
    EXPECT_EQ(box.TextStyle().lf.lfHeight, -120);
    EXPECT_EQ(box.TextStyle().lf.lfEscapement, 0);
    style.orientation = TEXT_ROTATED_DOWN;
    style.size = 20;
    style.lf.lfWidth = 7;
    box.AddUndo();
    box.SetTextStyle(&style, true);
    EXPECT_EQ(box.TextStyle().lf.lfHeight, -200);
    EXPECT_EQ(box.TextStyle().lf.lfWidth, 0);
    EXPECT_EQ(box.TextStyle().lf.lfEscapement, -900);
    EXPECT_EQ(box.TextStyle().lf.lfOrientation, -900);
    EXPECT_EQ(host.modifiedCount, 1);
    box.Undo();
    EXPECT_EQ(box.TextStyle().lf.lfEscapement, 0);
    style.orientation = TEXT_ROTATED_UP;
    box.SetTextStyle(&style, false);
    EXPECT_EQ(box.TextStyle().lf.lfOrientation, 900);
    // Without set-font-height a stored height stays as it is.
    style.lf.lfHeight = 77;
    CTranspText kept(&host, 0, 0, &style, nullptr, 0, false);
    EXPECT_EQ(kept.TextStyle().lf.lfHeight, 77);
    EXPECT_TRUE(kept.IsEmpty());
}

TEST(TextRendering, RotatedAndSteppedTextOffscreen)
{
    // The real fonts: Liberation Sans for Arial, at the image's 96 dots per inch.
    QImage image(480, 360, QImage::Format_RGB32);
    image.fill(Qt::white);
    CImageDC dc(image, 96, 96, true);
    TEXTSTYLE style = DefaultTextStyle();
    style.size = 14;
    style.color = RGB(0, 0, 160);

    // Stepped, 0.25 inch cells (24 pixels), first line's baseline cell ending at y = 60.
    style.stepped = 1;
    style.step = 25000;
    CTranspText stepped(nullptr, 40000, 62500, &style, "STEP\r\nWiWi", 0, true);
    stepped.SetTextStyle(&style, false);
    style.stepped = 0;
    style.orientation = TEXT_ROTATED_UP;
    CTranspText up(nullptr, 100000, 350000, &style, "Rotated up\r\nsecond line", 0, true);
    up.SetTextStyle(&style, false);
    style.orientation = TEXT_ROTATED_DOWN;
    style.alignment = TEXT_ALIGN_RIGHT;
    CTranspText down(nullptr, 400000, 50000, &style, "Rotated down\r\nright", 0, true);
    down.SetTextStyle(&style, false);
    for (CTranspText* box : {&stepped, &up, &down})
        box->Draw(&dc, true, nullptr);

    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    ASSERT_TRUE(image.save(folder + QStringLiteral("/text-rendering.png")));

    auto inked = [&](const QRect& area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += qBlue(image.pixel(x, y)) > qRed(image.pixel(x, y)) + 60 ? 1 : 0;
        return count;
    };
    // Stepped: each of the 4 cells of the first line holds ink near its left edge.
    for (int k = 0; k < 4; ++k)
        EXPECT_GT(inked(QRect(38 + 24 * k, 35, 20, 26)), 10) << "cell " << k;
    // Rotated up: the first line lies left of x = 96 and runs upwards from y = 336.
    EXPECT_GT(inked(QRect(70, 200, 26, 136)), 50);
    EXPECT_EQ(inked(QRect(70, 338, 26, 20)), 0) << "nothing below the position";
    // Rotated down: the first line lies right of x = 384 and runs downwards.
    EXPECT_GT(inked(QRect(384, 48, 26, 200)), 50);
    EXPECT_EQ(inked(QRect(384, 0, 26, 46)), 0) << "nothing above the position";
}

}
