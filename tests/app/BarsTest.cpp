// The bars of the main window: the tool buttons each bar releases when the program mode
// leaves its tools, and the documents bar following the open documents.
#include "app/AppFixture.h"
#include "app/CommandIds.h"
#include "bars/CommandBar.h"
#include "bars/MainBars.h"
#include "bars/TipWnd.h"
#include "document/KestraneDoc.h"

#include "foundation/Units.h"
#include "platform/UserFolders.h"
#include "view/ViewRelay.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QToolBar>

#include <gtest/gtest.h>

class BarsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        StoreOptions([](OptionsBlock& o) { o.Set(OptionsBlock::ShowStartBox, 0); });
        Start();
    }
    bool Checked(unsigned id) { return Frame().Router().Find(id)->isChecked(); }
};

TEST_F(BarsTest, TheNineBarsAreMadeWithTheirButtons)
{
    EXPECT_EQ(Frame().Bars().size(), 8);
    ASSERT_NE(Frame().CollectionBar(), nullptr);
    QStringList names;
    for (QToolBar* bar : Frame().Bars()) {
        EXPECT_FALSE(bar->windowTitle().isEmpty()) << "a floating bar shows its title";
        names.append(bar->objectName());
    }
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 8) << "the saved bar state needs a name per bar";
    for (unsigned id : {32964u, 32866u, 32917u, 32858u, 32901u, 32971u, 32923u, 32934u, 32993u, 32985u})
        EXPECT_NE(Frame().Router().Find(id), nullptr) << id;
}

TEST_F(BarsTest, LeavingABarsToolsReleasesItsButtons)
{
    // Per mode: does the main bar keep a tool down, is the text tool down, does the drawing
    // tools bar keep the rectangle tool down, after switching from a mode where the zoom,
    // text and rectangle tools were all down? (A bar's check group keeps the mode's own
    // tool down in place of the one that was.)
    struct Row {
        int mode;
        bool mainBar, text, rectangle;
    };
    const Row rows[] = {
        {1, false, true, false},  {2, false, false, true},  {3, true, false, false},
        {4, true, false, false},  {8, false, false, true},  {14, false, false, true},
        {15, true, false, false}, {18, false, false, false}, {20, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        for (unsigned id : {32866u, 32917u, 32901u})
            Frame().Router().Find(id)->setChecked(true);
        Frame().SetProgramMode(row.mode, true);
        EXPECT_EQ(Frame().GetProgramMode(), row.mode);
        bool mainTool = false;
        for (unsigned id : {32866u, 32881u, 32968u, 32872u, 32875u, 33050u, 33051u})
            mainTool = mainTool || Checked(id);
        EXPECT_EQ(mainTool, row.mainBar);
        EXPECT_EQ(Checked(32917), row.text);
        // The drawing tools bar keeps one tool down: the mode's own, or the one that was.
        const bool drawingTool = row.mode == 2 || (row.mode >= 8 && row.mode <= 17 && row.mode != 15);
        EXPECT_EQ(Checked(32901) || Checked(32916) || Checked(32915), row.rectangle || drawingTool);
    }
    // Without resetting, the bars keep their buttons.
    Frame().Router().Find(32917)->setChecked(true);
    Frame().SetProgramMode(3, false);
    EXPECT_TRUE(Checked(32917));
}

TEST_F(BarsTest, TheDocumentsBarFollowsTheDocuments)
{
    CDocumentsBar* bar = Frame().DocumentsBar();
    ASSERT_EQ(Documents().size(), 1);
    EXPECT_EQ(bar->TabCount(), 1);
    app->CreateDocFromImage(MakeImage(QStringLiteral("second.png")), false);
    ASSERT_EQ(bar->TabCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(bar->TabText(i), QString::fromUtf8(Documents()[i]->GetTitle()));
    Documents()[1]->SetTitle("Renamed");
    EXPECT_EQ(bar->TabText(1), QStringLiteral("Renamed - second.png"));
    Documents()[0]->OnCloseDocument();
    ASSERT_EQ(bar->TabCount(), 1);
    EXPECT_EQ(bar->TabText(0), QStringLiteral("Renamed - second.png"));
}

TEST_F(BarsTest, TextStyleButtonsChangeTheCurrentStyleAndShowIt)
{
    CCommandRouter& router = Frame().Router();
    struct Row {
        unsigned id;
        bool down;
        std::function<bool(const TEXTSTYLE&)> holds;
    };
    const Row rows[] = {
        {32858, true, [](const TEXTSTYLE& s) { return s.lf.lfWeight == 700; }},
        {32858, false, [](const TEXTSTYLE& s) { return s.lf.lfWeight == 400; }},
        {32859, true, [](const TEXTSTYLE& s) { return s.lf.lfItalic == 1; }},
        {32860, true, [](const TEXTSTYLE& s) { return s.lf.lfUnderline == 1; }},
        {32862, true, [](const TEXTSTYLE& s) { return s.stepped == 1; }},
        {32960, true, [](const TEXTSTYLE& s) { return s.alignment == TEXT_ALIGN_RIGHT; }},
        {32959, true, [](const TEXTSTYLE& s) { return s.alignment == TEXT_ALIGN_CENTER; }},
        {32961, true, [](const TEXTSTYLE& s) { return s.orientation == TEXT_ROTATED_UP; }},
        {32963, true, [](const TEXTSTYLE& s) { return s.orientation == TEXT_HORIZONTAL; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        router.Find(row.id)->setChecked(row.down);
        EXPECT_TRUE(router.Execute(row.id));
        EXPECT_TRUE(row.holds(Frame().GetTextStyle()));
    }
    // A style set from outside (an object becoming active) shows on the buttons.
    TEXTSTYLE style = Frame().GetTextStyle();
    style.lf.lfWeight = 400;
    style.alignment = TEXT_ALIGN_LEFT;
    Frame().SetTextStyle(&style);
    router.UpdateAll();
    EXPECT_FALSE(router.Find(32858)->isChecked());
    EXPECT_TRUE(router.Find(32958)->isChecked());
    EXPECT_FALSE(router.Find(32960)->isChecked());
    EXPECT_TRUE(router.Find(32859)->isChecked());
}

TEST_F(BarsTest, TheViewsRelayAnswersFromTheFrameAndTheApplication)
{
    CViewRelay& relay = ViewRelay();
    EXPECT_EQ(relay.GetProgramModePtr(), Frame().GetProgramModePtr());
    relay.SetProgramMode(8, true);
    EXPECT_EQ(Frame().GetProgramMode(), 8);
    COLORREF color = 1;
    int width = 1;
    EXPECT_TRUE(relay.GetLineColor(&color));
    EXPECT_TRUE(relay.GetLineWidth(&width));
    EXPECT_EQ(color, 0u);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(relay.GetEraseSize(), 32);
    relay.SetLineColor(0x0000ff);
    EXPECT_EQ(relay.GetTextStyle().color, 0x0000ffu);
    EXPECT_EQ(relay.GetGridStep(), CSize(19444, 19444));
    EXPECT_EQ(relay.GetPrinterResolution(), app->GetPrinterResolution());
    EXPECT_EQ(relay.GetPrinterSizeMM(), CSize(216, 279));
    // Conversions follow the unit option.
    EXPECT_EQ(relay.CurrentToTextunit(1.0), unitConvertToTextunit(1.0, UNIT_INCH));
    Frame().Options().Set(OptionsBlock::CurrentUnit, UNIT_MM);
    EXPECT_EQ(relay.CurrentToTextunit(1.0), unitConvertToTextunit(1.0, UNIT_MM));
    EXPECT_DOUBLE_EQ(relay.TextunitToCurrent(100000), unitConvertTextunitTo(100000, UNIT_MM));

    // The temporary folder is this process's own, never a shared or empty path.
    const QString temp = QString::fromUtf8(relay.GetTempDirPath());
    EXPECT_EQ(temp, UserFolders::PrivateTempDir());
    EXPECT_TRUE(temp.startsWith(QDir::tempPath() + QLatin1Char('/')));
    EXPECT_EQ(QFileInfo(temp).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    Stop();
    EXPECT_FALSE(QFileInfo::exists(temp));
    EXPECT_TRUE(ViewRelay().GetTempDirPath().isEmpty()) << "the default relay is back";
}

TEST(TipWndTest, ShowsANameOnceSizedToItsText)
{
    CTipWnd tip;
    ASSERT_TRUE(tip.Create());
    EXPECT_FALSE(tip.isVisible());
    EXPECT_EQ(tip.size(), QSize(0, 0));
    tip.ShowTips(40, 50, QStringLiteral("Liberation Serif"));
    EXPECT_TRUE(tip.isVisible());
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(18);
    const QSize text = QFontMetrics(font).size(Qt::TextSingleLine, QStringLiteral("Liberation Serif"));
    EXPECT_EQ(tip.geometry(), QRect(40, 50, text.width() + 8, text.height() + 8));
    // The same name again changes nothing, not even the place.
    tip.ShowTips(300, 300, QStringLiteral("Liberation Serif"));
    EXPECT_EQ(tip.pos(), QPoint(40, 50));
    // Names differ by case.
    tip.ShowTips(300, 300, QStringLiteral("liberation serif"));
    EXPECT_EQ(tip.pos(), QPoint(300, 300));
    EXPECT_EQ(tip.FontName(), QStringLiteral("liberation serif"));
}
