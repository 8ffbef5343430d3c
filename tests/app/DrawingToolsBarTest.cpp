// The drawing tools bar: its colour, width and eraser size boxes, the record it keeps between
// runs, and the boxes' choices reaching the main frame and the active object.
#include "app/AppFixture.h"
#include "app/ChildFrame.h"
#include "app/Profile.h"
#include "bars/DrawingToolsBar.h"
#include "document/KestraneDoc.h"
#include "objects/TranspGraphClass.h"
#include "objects/TranspText.h"
#include "platform/LanguageResources.h"
#include "view/ViewRelay.h"

#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// A record store over bytes the test holds; `stored` empty means no record.
struct MemoryStore {
    QByteArray stored;
    int writes = 0;
    // Both functions hold a pointer to this object, so it has to outlive the bar that gets them.
    // In the fixture the store is a member and the bars are locals of the tests, which gives that
    // order.
    BarRecordStore Store()
    {
        return {[this](void* buffer, std::size_t size) {
                    // A read succeeds at the exact length alone; 8 or 13 stored bytes against a
                    // wanted 12 return false and leave the buffer untouched.
                    if (stored.size() != qsizetype(size))
                        return false;
                    memcpy(buffer, stored.constData(), size);
                    return true;
                },
                [this](const void* data, std::size_t size) {
                    stored = QByteArray(static_cast<const char*>(data), qsizetype(size));
                    ++writes;
                    return true;
                }};
    }
};

// Works on a bar without the program around it. A test fills the store, makes the bar, which reads
// the record, and looks at the store again once the bar is destroyed, which is when the record is
// written.
class DrawingToolsBarTest : public ::testing::Test {
protected:
    std::unique_ptr<CDrawingToolsBar> MakeBar()
    {
        auto bar = std::make_unique<CDrawingToolsBar>(nullptr, store.Store());
        // The factory puts the command id in the action's data, where the order test finds it, and
        // makes the bar the parent, so the actions go with it. It captures a local by reference
        // and is good for the duration of this call.
        const bool made = bar->Create([&bar](unsigned id, const QString& tip) {
            auto* action = new QAction(tip, bar.get());
            action->setData(id);
            return action;
        });
        EXPECT_TRUE(made);
        return bar;
    }
    // The words stand in the order colour row, width row, eraser row; they are box indexes, not
    // values.
    static QByteArray Words(std::int32_t a, std::int32_t b, std::int32_t c)
    {
        return DrawingToolsBarSettings{a, b, c}.ToBytes();
    }
    MemoryStore store;
};

// Three 32-bit words make the twelve bytes: 9 is stored low byte first as 09000000, and -1 as
// ffffffff. A missing, an 11-byte and a 13-byte record each read as the defaults.
TEST_F(DrawingToolsBarTest, TheRecordIsTwelveLittleEndianWordsAndOnlyThatLength)
{
    const DrawingToolsBarSettings settings{9, 4, -1};
    EXPECT_EQ(settings.ToBytes(), QByteArray::fromHex("09000000" "04000000" "ffffffff"));
    EXPECT_EQ(DrawingToolsBarSettings::FromBytes(settings.ToBytes()), settings);
    const DrawingToolsBarSettings defaults;
    EXPECT_EQ(defaults.ToBytes(), QByteArray::fromHex("00000000" "00000000" "06000000"));
    for (const QByteArray& wrong : {QByteArray(), settings.ToBytes().left(11), settings.ToBytes() + '\0'})
        EXPECT_EQ(DrawingToolsBarSettings::FromBytes(wrong), defaults) << wrong.size();
}

// What the three boxes give; nullopt for a box whose getter fails.
struct Shown {
    std::optional<COLORREF> color;
    std::optional<int> width;
    std::optional<int> eraseSize;
    bool operator==(const Shown&) const = default;
};

// A failing getter leaves its field empty, which keeps a box without a selection apart from black
// or width 0, both of which are real values of zero.
Shown ShownBy(const CDrawingToolsBar& bar)
{
    Shown shown;
    COLORREF color = 0;
    int width = 0, size = 0;
    if (bar.GetLineColor(&color))
        shown.color = color;
    if (bar.GetLineWidth(&width))
        shown.width = width;
    if (bar.GetEraseSize(&size))
        shown.eraseSize = size;
    return shown;
}

TEST_F(DrawingToolsBarTest, TheBoxesShowTheStoredRowsOrTheDefaults)
{
    const Shown defaults{0u, 0, 32};
    // Words(16, 3, 4) selects row 16, Auto, row 3 with width 3000 and row 4 with eraser 8. The
    // boxes have 17, 5 and 7 rows, so 17, -1 and 7 fall just outside.
    const struct {
        const char* what;
        QByteArray stored;
        Shown shown;
    } rows[] = {
        {"no record", {}, defaults},
        {"a record", Words(16, 3, 4), {kAutoColor, 3000, 8}},
        {"a record too short", Words(9, 2, 1).left(8), defaults},
        {"a record too long", Words(9, 2, 1) + '\0', defaults},
        // A row outside a box leaves it without a selection; its getter then fails.
        {"rows outside the boxes", Words(17, -1, 7), {std::nullopt, std::nullopt, std::nullopt}},
        {"the last rows", Words(16, 4, 6), {kAutoColor, 4000, 32}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Set anew before each bar is made: the bar of the previous round wrote its own rows to
        // the store when it was destroyed.
        store.stored = row.stored;
        auto bar = MakeBar();
        EXPECT_TRUE(ShownBy(*bar) == row.shown);
    }
}

// Each inner block ends the life of its bar and so triggers the write that is checked after the
// block.
TEST_F(DrawingToolsBarTest, TheRowsGoBackWhenTheBarGoes)
{
    store.stored = Words(16, 3, 4);
    {
        auto bar = MakeBar();
        EXPECT_EQ(store.writes, 0) << "the record is written when the bar goes, not before";
        bar->ColorBox()->setCurrentIndex(9);
        bar->WidthBox()->setCurrentIndex(1);
        bar->EraseSizeBox()->setCurrentIndex(0);
    }
    EXPECT_EQ(store.writes, 1);
    EXPECT_EQ(store.stored, Words(9, 1, 0));
    {
        auto bar = MakeBar();
        EXPECT_EQ(bar->ColorBox()->currentText(), QStringLiteral("Red"));
        bar->ColorBox()->setCurrentIndex(-1);
        bar->EraseSizeBox()->setCurrentIndex(-1);
    }
    EXPECT_EQ(store.stored, Words(-1, 1, -1)) << "a box without a selection stores -1";
}

TEST_F(DrawingToolsBarTest, TheBoxesStandAtTheirPlacesAndTheButtonsKeepTheirImages)
{
    auto bar = MakeBar();
    // The order of the bar: buttons by command id, boxes by control id, 0 for a separator.
    QList<unsigned> order;
    // Ordinary actions have a widget too, a tool button, so the cast to QComboBox is what tells a
    // box from a button. A box is identified by its object name, which holds the control id as
    // digits.
    for (QAction* action : bar->actions()) {
        if (action->isSeparator())
            order.append(0);
        else if (QWidget* box = bar->widgetForAction(action); box && qobject_cast<QComboBox*>(box))
            order.append(box->objectName().toUInt());
        else
            order.append(action->data().toUInt());
    }
    EXPECT_EQ(order, QList<unsigned>({32915, 32916, 32901, 32919, 32902, 32903, 32904, 32906, 0, 32907, 32908, 0, 32970,
                                      32971, 32972}));
    // A box takes no image of the strip: the buttons after the boxes show their own.
    const QImage strip(LanguageResourcePath(QStringLiteral("toolbars/224.png")));
    ASSERT_FALSE(strip.isNull());
    const int side = strip.height();
    // 32906 is the eighth button and shows image 7. Two boxes, 32907 and 32908, come before 32970,
    // which still shows image 8; if boxes used up images it would show 10.
    const struct {
        unsigned id;
        int image;
    } buttons[] = {{32906, 7}, {32970, 8}, {32971, 9}};
    for (const auto& button : buttons) {
        SCOPED_TRACE(button.id);
        QAction* action = bar->ButtonAction(button.id);
        ASSERT_NE(action, nullptr);
        // The strip's half-transparent pixels do not come back exactly from the icon, so
        // compare by nearness: the button's own image of the strip is the nearest.
        const QImage shown = action->icon().pixmap(side, side).toImage().convertToFormat(QImage::Format_RGB32);
        // Starts one above the largest possible count of differing pixels, so the first image is
        // taken whatever it looks like. The strict comparison below keeps the earlier of two
        // equally near images.
        int nearest = -1, least = side * side + 1;
        for (int k = 0; k < strip.width() / side; ++k) {
            const QImage image = strip.copy(k * side, 0, side, side).convertToFormat(QImage::Format_RGB32);
            int differing = 0;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    differing += shown.pixel(x, y) != image.pixel(x, y);
            if (differing < least) {
                least = differing;
                nearest = k;
            }
        }
        EXPECT_EQ(nearest, button.image);
    }
}

TEST_F(DrawingToolsBarTest, TheColourTableItsSwatchesAndTheLookUpByValue)
{
    auto bar = MakeBar();
    CColorComboBox* box = bar->ColorBox();
    // A COLORREF holds red in its low byte and blue in the third, the reverse of the usual RRGGBB:
    // Maroon is 0x000080 and Navy 0x800000. Auto has a bit set above the three colour bytes.
    const struct {
        const char* name;
        COLORREF value;
    } rows[] = {{"Black", 0x000000},  {"Maroon", 0x000080}, {"Green", 0x008000},  {"Olive", 0x008080},
                {"Navy", 0x800000},   {"Purple", 0x800080}, {"Teal", 0x808000},   {"Gray", 0x808080},
                {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},    {"Lime", 0x00FF00},   {"Yellow", 0x00FFFF},
                {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF},
                {"Auto", 0x20000000}};
    ASSERT_EQ(box->count(), 17);
    for (int i = 0; i < 17; ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(box->itemText(i), QString::fromLatin1(rows[i].name));
        // The swatch: the colour inside a black frame.
        const QImage swatch = box->itemIcon(i).pixmap(10, 10).toImage();
        ASSERT_EQ(swatch.size(), QSize(10, 10));
        const COLORREF v = rows[i].value;
        // Reorders the bytes for Qt: 0x0000FF becomes qRgb(255, 0, 0). For Auto the three colour
        // bytes are zero, so its swatch is black.
        EXPECT_EQ(swatch.pixel(5, 5), qRgb(GetRValue(v), GetGValue(v), GetBValue(v)));
        EXPECT_EQ(swatch.pixel(0, 0), qRgb(0, 0, 0));
        EXPECT_EQ(swatch.pixel(9, 5), qRgb(0, 0, 0));
        bar->SetLineColor(v);
        // Starts at 1, which no row has, so a getter that leaves it alone cannot pass, not even
        // for Black, which is 0.
        COLORREF back = 1;
        ASSERT_TRUE(bar->GetLineColor(&back));
        EXPECT_EQ(back, v);
        EXPECT_EQ(box->currentIndex(), i);
    }
    // A colour that is not in the table leaves the box as it was.
    bar->SetLineColor(0x0000FF);
    bar->SetLineColor(0x123456);
    // Differs from Auto in its lowest bit alone, so the look-up has to compare the whole value and
    // not just the high bit.
    bar->SetLineColor(0x20000001);
    EXPECT_EQ(box->currentText(), QStringLiteral("Red"));
}

TEST_F(DrawingToolsBarTest, TheWidthRowsTheirSamplesAndTheLookUpByWidth)
{
    auto bar = MakeBar();
    CComboLineWidth* box = bar->WidthBox();
    // For these rows the pen is width / 1000 + 1 pixels: 0 gives 1, so the thinnest line still
    // shows, and 3000 gives 4.
    const struct {
        int width;
        const char* text;
        int pen;
    } rows[] = {{0, "0.001''", 1}, {1000, "0.01''", 2}, {2000, "0.02''", 3}, {3000, "0.03''", 4}, {4000, "0.04''", 5}};
    ASSERT_EQ(box->count(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(rows[i].width);
        EXPECT_EQ(box->itemText(i), QString::fromLatin1(rows[i].text));
        EXPECT_EQ(CComboLineWidth::PenWidth(rows[i].width), rows[i].pen);
        // The sample is a black line as many pixels thick as its pen, across the whole width.
        const QImage sample = box->itemIcon(i).pixmap(25, 10).toImage();
        ASSERT_EQ(sample.size(), QSize(25, 10));
        int blackRows = 0;
        for (int y = 0; y < sample.height(); ++y)
            blackRows += qGray(sample.pixel(12, y)) < 128;
        EXPECT_EQ(blackRows, rows[i].pen);
        EXPECT_LT(qGray(sample.pixel(0, 5)), 128);
        EXPECT_EQ(sample.pixel(12, 0), qRgb(255, 255, 255));
    }
    box->setCurrentIndex(2);
    int width = 0;
    ASSERT_TRUE(bar->GetLineWidth(&width));
    EXPECT_EQ(width, 2000);
    bar->SetLineWidth(1500);
    EXPECT_EQ(box->currentIndex(), 2) << "a width not in the list changes nothing";
    bar->SetLineWidth(4000);
    ASSERT_TRUE(bar->GetLineWidth(&width));
    EXPECT_EQ(width, 4000);
}

TEST_F(DrawingToolsBarTest, TheEraserSizes)
{
    auto bar = MakeBar();
    QComboBox* box = bar->EraseSizeBox();
    const struct {
        const char* text;
        int size;
    } rows[] = {{"1x1", 1}, {"2x2", 2}, {"3x3", 3}, {"4x4", 4}, {"8x8", 8}, {"16x16", 16}, {"32x32", 32}};
    ASSERT_EQ(box->count(), 7);
    for (int i = 0; i < 7; ++i) {
        box->setCurrentIndex(i);
        int size = 0;
        EXPECT_EQ(box->itemText(i), QString::fromLatin1(rows[i].text));
        ASSERT_TRUE(bar->GetEraseSize(&size));
        EXPECT_EQ(size, rows[i].size);
    }
    box->setCurrentIndex(-1);
    int size = 0;
    EXPECT_FALSE(bar->GetEraseSize(&size));
}

// Runs the same bar inside the whole program, where the record lives in the profile and the view
// reads the boxes through ViewRelay(). The set-up just stores the options; a test starts the
// program itself, so it can stop and start it again.
class DrawingToolsInTheProgram : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        StoreOptions([](OptionsBlock& o) { o.Set(OptionsBlock::ShowStartBox, 0); });
    }
    // Looked up on each use, because the bar of one run is gone after Stop() and a kept reference
    // would dangle.
    CDrawingToolsBar& Bar() { return *Frame().DrawingToolsBar(); }
    static QByteArray StoredRecord()
    {
        QByteArray bytes(12, '\0');
        if (!Profile::GetProfileData(QStringLiteral("Settings"), QStringLiteral("DRAWINGTOOLSBARSETTINGS"), bytes.data(),
                                     12))
            return {};
        return bytes;
    }
};

TEST_F(DrawingToolsInTheProgram, TheEraserSizeIsKeptBetweenRunsAndReachesTheView)
{
    StartWithoutTemplateOrStartBox();
    EXPECT_EQ(ViewRelay().GetEraseSize(), 32);
    Bar().EraseSizeBox()->setCurrentIndex(4);
    EXPECT_EQ(ViewRelay().GetEraseSize(), 8);
    // The bar writes its record as it goes, so the profile is read after the program has stopped.
    // The untouched colour and width boxes contribute row 0 each.
    Stop();
    EXPECT_EQ(StoredRecord(), DrawingToolsBarSettings({0, 0, 4}).ToBytes());

    StartWithoutTemplateOrStartBox();
    EXPECT_EQ(Bar().EraseSizeBox()->currentText(), QStringLiteral("8x8"));
    // Without a size the eraser still has one pixel to work with.
    Bar().EraseSizeBox()->setCurrentIndex(-1);
    // The bar's own getter fails without a selection; the relay turns that into 1.
    EXPECT_EQ(ViewRelay().GetEraseSize(), 1);
    // Stopping comes before the short record is written; the departing bar would otherwise
    // overwrite it with its own twelve bytes.
    Stop();

    // A record of another length is no record.
    ASSERT_TRUE(Profile::WriteProfileData(QStringLiteral("Settings"), QStringLiteral("DRAWINGTOOLSBARSETTINGS"),
                                          "\x02\0\0\0\x02\0\0\0\x02\0\0", 11));
    // Read as rows, the 11 bytes would mean row 2 in each box and an eraser of 3; the default of
    // 32 shows that they were rejected.
    StartWithoutTemplateOrStartBox();
    EXPECT_EQ(ViewRelay().GetEraseSize(), 32);
}

TEST_F(DrawingToolsInTheProgram, TheFramesColourAndWidthAreTheBoxes)
{
    StartWithoutTemplateOrStartBox();
    Frame().SetLineColor(0x808000);
    EXPECT_EQ(Bar().ColorBox()->currentText(), QStringLiteral("Teal"));
    EXPECT_EQ(Frame().GetTextStyle().color, 0x808000u);
    Frame().SetLineWidth(3000);
    COLORREF color = 0;
    int width = 0;
    ASSERT_TRUE(ViewRelay().GetLineColor(&color));
    ASSERT_TRUE(ViewRelay().GetLineWidth(&width));
    EXPECT_EQ(color, 0x808000u);
    EXPECT_EQ(width, 3000);
    Bar().ColorBox()->setCurrentIndex(-1);
    EXPECT_FALSE(ViewRelay().GetLineColor(&color));
}

TEST_F(DrawingToolsInTheProgram, AChoiceInTheBoxesReachesTheActiveObject)
{
    StartWithoutTemplateOrStartBox();
    app->OpenDocumentFile(MakeDocument(QStringLiteral("shapes.fdc")));
    ProcessEvents();
    CChildFrame* window = Frame().ActiveChildFrame();
    ASSERT_NE(window, nullptr);
    CKestraneView* view = window->View();
    QWidget* viewport = view->viewport();

    // A rectangle drawn with the bar's current colour and width.
    Frame().SetLineColor(0x008000);
    Frame().SetLineWidth(1000);
    Frame().SetProgramMode(8, true);
    QTest::mousePress(viewport, Qt::LeftButton, {}, {40, 40});
    // The moves pass (60, 55), (80, 70) and (100, 85) and end at (120, 100), where the button is
    // released.
    for (int k = 1; k <= 4; ++k)
        QTest::mouseMove(viewport, QPoint(40, 40) + QPoint(20, 15) * k);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, {120, 100});
    auto* rect = dynamic_cast<CTranspGraphClass*>(view->GetActiveObject());
    ASSERT_NE(rect, nullptr);
    COLORREF color = 0;
    int width = 0;
    rect->GetColor(&color);
    rect->GetLineWidth(&width);
    EXPECT_EQ(color, 0x008000u);
    EXPECT_EQ(width, 1000);

    // The user picks the next row of each box (keys on the box, as the keyboard would).
    QTest::keyClick(Bar().ColorBox(), Qt::Key_Down);
    QTest::keyClick(Bar().WidthBox(), Qt::Key_Down);
    // The colour goes from row 2 to row 3 and the width from row 1 to row 2; both are read again
    // because the getters fill copies.
    rect->GetColor(&color);
    rect->GetLineWidth(&width);
    EXPECT_EQ(color, 0x008080u) << "Olive follows Green";
    EXPECT_EQ(width, 2000);
    EXPECT_EQ(Frame().GetTextStyle().color, 0x008080u);

    // A text box takes the colour through the current text style.
    Frame().SetProgramMode(1, true);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, {200, 200});
    auto* text = dynamic_cast<CTranspText*>(view->GetActiveObject());
    ASSERT_NE(text, nullptr);
    QTest::keyClick(Bar().ColorBox(), Qt::Key_Down);
    EXPECT_EQ(text->TextStyle().color, 0x800000u) << "Navy follows Olive";
    EXPECT_EQ(Frame().GetTextStyle().color, 0x800000u);
}

}
