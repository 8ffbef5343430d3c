// The text style bar in the running main window: its stored choices written at close, a change
// on the bar reaching the current style and the active text box, and a text box made active
// showing its style on the bar.
#include "app/AppFixture.h"
#include "app/ChildFrame.h"
#include "app/Profile.h"
#include "bars/DrawingToolsBar.h"
#include "bars/FixedFontList.h"
#include "bars/TextStyleBar.h"
#include "document/KestraneDoc.h"
#include "foundation/Units.h"
#include "objects/TranspText.h"
#include "view/widget/KestraneView.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class TextStyleBarFrame : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        StoreOptions([](OptionsBlock& o) { o.Set(OptionsBlock::ShowStartBox, 0); });
    }
    CTextStyleBar& Bar() { return *Frame().TextStyleBar(); }
    CKestraneView* View() { return Frame().ActiveChildFrame()->View(); }
    CTranspText* ActiveText() { return dynamic_cast<CTranspText*>(View()->GetActiveObject()); }
    static TEXTSTYLE StyleOf(CTranspText* box)
    {
        TEXTSTYLE style;
        box->GetTextStyle(&style);
        return style;
    }
    // A new text box at a point of the page, holding the text typed.
    CTranspText* Type(QPoint at, const QString& text)
    {
        Frame().SetProgramMode(1, true);
        QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, at);
        QTest::keyClicks(View(), text);
        return ActiveText();
    }
    // As the user picks a row from the open list of a box on the bar.
    static void Choose(QComboBox* box, const QString& row)
    {
        const int index = box->findText(row);
        ASSERT_GE(index, 0) << row.toStdString();
        box->showPopup();
        box->view()->setCurrentIndex(box->model()->index(index, 0));
        QTest::keyClick(box->view(), Qt::Key_Return);
    }
    static TextStyleBarSettings StoredRecord()
    {
        QByteArray bytes(TextStyleBarSettings::kBytes, '\0');
        TextStyleBarSettings record;
        EXPECT_TRUE(Profile::GetProfileData(QStringLiteral("Settings"), QStringLiteral("TEXTSTYLEBARSETTINGS"),
                                            bytes.data(), std::size_t(bytes.size())));
        EXPECT_TRUE(record.FromBytes(bytes));
        return record;
    }

    // Real families, so that the text boxes draw with them.
    FixedFontList fonts{{{0, {{"DejaVu Sans", FONT_TRUETYPE}, {"DejaVu Serif", FONT_TRUETYPE},
                              {"Liberation Mono", FONT_TRUETYPE}, {"Liberation Sans", FONT_TRUETYPE}}},
                         {204, {{"DejaVu Sans", FONT_TRUETYPE}, {"Liberation Sans", FONT_TRUETYPE}}}},
                        {{QStringLiteral("Arial"), QStringLiteral("Liberation Sans")}}};
};
}

TEST_F(TextStyleBarFrame, TheBarsChoicesAreStoredAtCloseAndAWrongLengthRecordIsIgnored)
{
    Start();
    // After start the bar shows the default style.
    EXPECT_EQ(Bar().SizeBox()->currentText(), QStringLiteral("12"));
    EXPECT_EQ(Bar().CharSetBox()->currentText(), QStringLiteral("ANSI"));
    EXPECT_EQ(Bar().FaceBox()->currentText(), QStringLiteral("Liberation Sans")) << "Arial draws as Liberation Sans";
    EXPECT_EQ(Bar().GetTextAlignment(), 0);
    Choose(Bar().SizeBox(), QStringLiteral("18"));
    Choose(Bar().FaceBox(), QStringLiteral("DejaVu Serif"));
    Frame().Router().Find(CTextStyleBar::ID_ALIGN_RIGHT)->trigger();
    Frame().Router().Find(CTextStyleBar::ID_ROTATED_DOWN)->trigger();
    Frame().close();
    Stop();
    TextStyleBarSettings expected;
    expected.sizeIndex = 7;
    expected.alignment = 2;
    expected.orientation = 2;
    EXPECT_EQ(StoredRecord(), expected);
    EXPECT_EQ(Profile::GetString(QStringLiteral("Settings"), QStringLiteral("LastFontName")), QStringLiteral("DejaVu Serif"));

    // The reserved words of a record of the right length go back as they were; a record of
    // another length is not read at all.
    struct Case {
        int length;
        std::int32_t reservedWritten;
    };
    for (const Case& c : {Case{24, 0x5A5A}, Case{20, 0}, Case{28, 0}}) {
        SCOPED_TRACE(c.length);
        QByteArray record(c.length, '\0');
        record[0] = 0x5A;
        record[1] = 0x5A;
        Profile::WriteProfileData(QStringLiteral("Settings"), QStringLiteral("TEXTSTYLEBARSETTINGS"), record.constData(),
                                  std::size_t(record.size()));
        Start();
        Frame().close();
        Stop();
        EXPECT_EQ(StoredRecord().reserved0, c.reservedWritten);
    }
}

TEST_F(TextStyleBarFrame, BarChangesReachTheActiveTextBoxAndAnActivatedBoxShowsItsStyle)
{
    Start();
    app->OpenDocumentFile(MakeDocument(QStringLiteral("form.fdc")));
    ProcessEvents();
    CTranspText* first = Type({60, 60}, QStringLiteral("Hello"));
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->GetText(), QByteArray("Hello"));

    // Each change on the bar makes the current style and restyles the box being typed in.
    Choose(Bar().SizeBox(), QStringLiteral("20"));
    EXPECT_EQ(Frame().GetTextStyle().size, 20);
    EXPECT_EQ(StyleOf(first).size, 20);
    EXPECT_EQ(StyleOf(first).lf.lfHeight, -200);

    Choose(Bar().FaceBox(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(Frame().GetTextStyle().lf.FaceName(), QByteArray("DejaVu Serif"));
    EXPECT_EQ(StyleOf(first).lf.FaceName(), QByteArray("DejaVu Serif"));
    EXPECT_TRUE(Bar().FaceBox()->IsRecentRow(0)) << "a chosen face joins the recent section";

    Frame().Router().Find(CTextStyleBar::ID_BOLD)->trigger();
    EXPECT_EQ(StyleOf(first).lf.lfWeight, FW_BOLD);
    EXPECT_EQ(StyleOf(first).lf.FaceName(), QByteArray("DejaVu Serif"));
    Frame().Router().Find(CTextStyleBar::ID_ALIGN_CENTER)->trigger();
    EXPECT_EQ(StyleOf(first).alignment, TEXT_ALIGN_CENTER);
    Frame().Router().Find(CTextStyleBar::ID_ROTATED_UP)->trigger();
    EXPECT_EQ(StyleOf(first).orientation, TEXT_ROTATED_UP);
    EXPECT_EQ(StyleOf(first).lf.lfEscapement, 900);
    Frame().Router().Find(CTextStyleBar::ID_HORIZONTAL)->trigger();

    // The pitch: the switch, a typed step in inches, the spin by 0.005 inch.
    Frame().Router().Find(CTextStyleBar::ID_CHAR_PITCH)->trigger();
    EXPECT_EQ(StyleOf(first).stepped, 1);
    EXPECT_TRUE(Bar().PitchEdit()->isEnabled());
    Bar().PitchEdit()->selectAll();
    QTest::keyClicks(Bar().PitchEdit(), QStringLiteral("0.3"));
    EXPECT_EQ(Frame().GetTextStyle().step, unitConvertToTextunit(0.3, UNIT_INCH));
    EXPECT_EQ(StyleOf(first).step, unitConvertToTextunit(0.3, UNIT_INCH));
    // The spin shows the step one unit further, and the text shown is what applies.
    Bar().PitchUp()->click();
    EXPECT_EQ(Bar().PitchEdit()->text(), QStringLiteral("0.305"));
    EXPECT_EQ(StyleOf(first).step, unitConvertToTextunit(0.305, UNIT_INCH));
    const TEXTSTYLE firstStyle = StyleOf(first);

    // A second box takes the current style; then its own size and italic.
    CTranspText* second = Type({60, 260}, QStringLiteral("World"));
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    EXPECT_EQ(StyleOf(second).size, 20);
    Choose(Bar().SizeBox(), QStringLiteral("10"));
    Frame().Router().Find(CTextStyleBar::ID_BOLD)->trigger();
    Frame().Router().Find(CTextStyleBar::ID_ITALIC)->trigger();
    EXPECT_EQ(StyleOf(second).size, 10);
    EXPECT_EQ(StyleOf(second).lf.lfItalic, 1);
    EXPECT_EQ(StyleOf(first), firstStyle) << "only the active box changes";

    QDir().mkpath(QStringLiteral(VESKTAL_ARTEFACT_DIR));
    Frame().resize(1200, 800);
    ProcessEvents();
    EXPECT_TRUE(Frame().grab().save(QStringLiteral(VESKTAL_ARTEFACT_DIR "/text-style-bar.png")));

    // Back into the first box: the bar shows its style, and showing it restyles nothing.
    View()->ActivateObject(first);
    EXPECT_EQ(ActiveText(), first);
    EXPECT_EQ(Bar().SizeBox()->currentText(), QStringLiteral("20"));
    EXPECT_EQ(Bar().FaceBox()->currentText(), QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(Frame().Router().Find(CTextStyleBar::ID_BOLD)->isChecked());
    EXPECT_FALSE(Frame().Router().Find(CTextStyleBar::ID_ITALIC)->isChecked());
    EXPECT_EQ(Bar().GetTextAlignment(), TEXT_ALIGN_CENTER);
    EXPECT_TRUE(Frame().Router().Find(CTextStyleBar::ID_CHAR_PITCH)->isChecked());
    EXPECT_EQ(Frame().GetTextStyle().size, 20);
    EXPECT_EQ(StyleOf(second).size, 10);
    EXPECT_EQ(StyleOf(first), firstStyle);
    Frame().Router().UpdateAll();
    EXPECT_TRUE(Frame().Router().Find(CTextStyleBar::ID_BOLD)->isChecked()) << "the update pass agrees with the bar";
}

// Text colour and line colour are one value shown in two boxes: a choice in either reaches the
// other box, the current style and the box being typed in; an activated box shows its own colour.
TEST_F(TextStyleBarFrame, TheTextColourAndTheLineColourAreOneValue)
{
    Start();
    app->OpenDocumentFile(MakeDocument(QStringLiteral("colours.fdc")));
    ProcessEvents();
    CDrawingToolsBar& tools = *Frame().DrawingToolsBar();
    CTranspText* first = Type({60, 60}, QStringLiteral("Red"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(Bar().TextColorBox(), nullptr);

    Choose(Bar().TextColorBox(), QStringLiteral("Red"));
    COLORREF color = 1;
    ASSERT_TRUE(tools.GetLineColor(&color));
    EXPECT_EQ(color, COLORREF(0x0000FF));
    EXPECT_EQ(Frame().GetTextStyle().color, COLORREF(0x0000FF));
    EXPECT_EQ(StyleOf(first).color, COLORREF(0x0000FF));

    CTranspText* second = Type({60, 260}, QStringLiteral("Blue"));
    ASSERT_NE(second, nullptr);
    Choose(tools.ColorBox(), QStringLiteral("Blue"));
    ASSERT_TRUE(Bar().GetLineColor(&color));
    EXPECT_EQ(color, COLORREF(0xFF0000));
    EXPECT_EQ(StyleOf(second).color, COLORREF(0xFF0000));
    EXPECT_EQ(StyleOf(first).color, COLORREF(0x0000FF)) << "only the active box changes";

    View()->ActivateObject(first);
    ASSERT_TRUE(Bar().GetLineColor(&color));
    EXPECT_EQ(color, COLORREF(0x0000FF));
    ASSERT_TRUE(tools.GetLineColor(&color));
    EXPECT_EQ(color, COLORREF(0x0000FF));
    EXPECT_EQ(StyleOf(second).color, COLORREF(0xFF0000));
}

TEST_F(TextStyleBarFrame, ThePitchEditRefusesBadTextsAndTheSpinStopsAtZero)
{
    Start();
    Frame().Router().Find(CTextStyleBar::ID_CHAR_PITCH)->trigger();
    const int step = Frame().GetTextStyle().step;
    ASSERT_EQ(step, 20000);
    const QString shown = Bar().PitchEdit()->text();
    EXPECT_EQ(shown, QStringLiteral("0.200"));
    for (const char* bad : {"x", "?"}) {
        Bar().PitchEdit()->selectAll();
        QTest::keyClicks(Bar().PitchEdit(), QString::fromLatin1(bad));
        EXPECT_EQ(Bar().PitchEdit()->text(), shown) << bad;
        EXPECT_EQ(Frame().GetTextStyle().step, step);
    }
    Bar().PitchEdit()->selectAll();
    QTest::keyClicks(Bar().PitchEdit(), QStringLiteral("0.004"));
    EXPECT_EQ(Frame().GetTextStyle().step, unitConvertToTextunit(0.004, UNIT_INCH));
    Bar().PitchDown()->click();
    EXPECT_EQ(Frame().GetTextStyle().step, 0);
    Bar().PitchDown()->click();
    EXPECT_EQ(Frame().GetTextStyle().step, 0);
    EXPECT_EQ(Bar().PitchEdit()->text(), QStringLiteral("0.000"));
    Bar().PitchUp()->click();
    EXPECT_EQ(Frame().GetTextStyle().step, unitGetDelta(UNIT_INCH));
}

TEST_F(TextStyleBarFrame, ACharsetChangeReachesTheCurrentStyle)
{
    Start();
    Choose(Bar().CharSetBox(), QStringLiteral("RUSSIAN"));
    EXPECT_EQ(Frame().GetTextStyle().lf.lfCharSet, 0) << "the frame reads the bar once the refill is done";
    ProcessEvents();
    EXPECT_EQ(Frame().GetTextStyle().lf.lfCharSet, 204);
    EXPECT_EQ(Frame().GetTextStyle().lf.FaceName(), QByteArray("Liberation Sans"));
}
