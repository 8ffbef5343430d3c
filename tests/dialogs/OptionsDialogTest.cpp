// The options dialog worked through its controls as a user would: unit changes, reverts of
// what is not a number, the spins, Cancel, OK's order, and the grid steps OK refuses.
#include "dialogs/OptionsDialog.h"

#include "dialogs/SpinButton.h"
#include "foundation/Units.h"
#include "platform/LanguageResources.h"
#include "platform/StringIds.h"
#include "support/TestEnv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The main frame's options, recording every setter in the order called.
class FakeOptions final : public COptionsAccess {
public:
    // The starting values are mixed on purpose of the checks below: the tests read these states in
    // the controls and click some of them to the opposite.
    bool showStartBox = true, warnOutside = false, openMaximized = true, snap = false, newDoc = true, firstTemplate = false;
    int unit = UNIT_INCH;
    // The step is held at about 100000 units to the inch, so 50000 is shown as 0.500 and 19444 as
    // 0.194.
    CSize grid{50000, 19444};
    // One entry per setter call, with its value. An empty list therefore means that nothing was
    // applied, and one full OK adds eight entries.
    QStringList calls;

    bool GetShowStartBox() override { return showStartBox; }
    void SetShowStartBox(bool on) override { Log("ShowStartBox", on), showStartBox = on; }
    bool GetWarnOutsidePrintable() override { return warnOutside; }
    void SetWarnOutsidePrintable(bool on) override { Log("WarnOutside", on), warnOutside = on; }
    bool GetOpenMaximized() override { return openMaximized; }
    void SetOpenMaximized(bool on) override { Log("OpenMaximized", on), openMaximized = on; }
    int GetCurrentUnit() override { return unit; }
    void SetCurrentUnit(int u) override { Log("Unit", u), unit = u; }
    CSize GetGridStep() override { return grid; }
    void SetGridStep(CSize step) override
    {
        calls << QStringLiteral("GridStep %1 %2").arg(step.cx).arg(step.cy);
        grid = step;
    }
    bool GetSnapToGrid() override { return snap; }
    void SetSnapToGrid(bool on) override { Log("Snap", on), snap = on; }
    bool GetNewDocAtStart() override { return newDoc; }
    void SetNewDocAtStart(bool on) override { Log("NewDocAtStart", on), newDoc = on; }
    bool GetOpenTemplateAtStart() override { return firstTemplate; }
    void SetOpenTemplateAtStart(bool on) override { Log("TemplateAtStart", on), firstTemplate = on; }

private:
    // The int parameter turns a bool into 0 or 1, which gives entries such as "Snap 1". The grid
    // step has two numbers and writes its own entry.
    void Log(const char* name, int value) { calls << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(value); }
};

// Controls are found by their numeric id written as the object name, and the type must match as
// well.
template <typename T> T* Control(QDialog& dialog, int id)
{
    T* control = dialog.findChild<T*>(QString::number(id));
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

QLineEdit* GridX(QDialog& d) { return Control<QLineEdit>(d, COptionsEditor::IDC_GRID_X); }
QLineEdit* GridY(QDialog& d) { return Control<QLineEdit>(d, COptionsEditor::IDC_GRID_Y); }
QComboBox* Unit(QDialog& d) { return Control<QComboBox>(d, COptionsEditor::IDC_UNIT); }
void PressOk(QDialog& d) { Control<QPushButton>(d, IDOK)->click(); }
void Spin(QDialog& d, int id, bool up)
{
    // Clicking the real button sends the step through the same signals as a user's click.
    auto* spin = Control<CSpinButton>(d, id);
    (up ? spin->UpButton() : spin->DownButton())->click();
}

class OptionsDialogTest : public ::testing::Test {
protected:
    // Runs the dialog; `act` works its window and the answer is what the window then says.
    int Run(const std::function<void(QDialog&)>& act)
    {
        // Capturing by reference works here because the handler runs inside the DoModal call
        // below, while act still exists.
        testenv::Ui().OnModal([&](const ModalRequest& request) {
            EXPECT_EQ(request.name, QStringLiteral("Options"));
            auto* dialog = qobject_cast<QDialog*>(request.dialog);
            EXPECT_NE(dialog, nullptr);
            if (!dialog)
                return int(IDCANCEL);
            act(*dialog);
            return dialog->result() == QDialog::Accepted ? int(IDOK) : int(IDCANCEL);
        });
        // Each run builds a new dialog over the same options, so what one run applies is what the
        // next one starts from.
        COptionsDialog dialog(options);
        return dialog.DoModal();
    }

    FakeOptions options;
};

TEST_F(OptionsDialogTest, ShowsTheOptionsAndConvertsUnitsWithoutTruncation)
{
    const int result = Run([](QDialog& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("180"));
        EXPECT_EQ(d.windowTitle(), ResString(IDS_OPTIONS_TITLE));
        EXPECT_TRUE(Control<QCheckBox>(d, COptionsEditor::IDC_SHOW_START_BOX)->isChecked());
        EXPECT_FALSE(Control<QCheckBox>(d, COptionsEditor::IDC_WARN_OUTSIDE)->isChecked());
        EXPECT_TRUE(Control<QCheckBox>(d, COptionsEditor::IDC_OPEN_MAXIMIZED)->isChecked());
        EXPECT_TRUE(Control<QCheckBox>(d, COptionsEditor::IDC_NEW_DOC_AT_START)->isChecked());
        ASSERT_EQ(Unit(d)->count(), 3);
        // The combo box rows follow the unit constants, so a constant serves directly as a row
        // index.
        EXPECT_EQ(Unit(d)->itemText(UNIT_MM), ResString(IDS_OPTIONS_UNIT_MM));
        EXPECT_EQ(Unit(d)->currentIndex(), UNIT_INCH);
        // Inches are shown with three decimals, millimetres with two and points with none.
        EXPECT_EQ(GridX(d)->text(), QStringLiteral("0.500"));
        EXPECT_EQ(GridY(d)->text(), QStringLiteral("0.194"));
        // Changing the row converts the texts already in both grid fields: 0.500 inch times 25.4
        // is 12.70 mm, and at 72 points to the inch it then becomes 36.
        Unit(d)->setCurrentIndex(UNIT_MM);
        EXPECT_EQ(GridX(d)->text(), QStringLiteral("12.70"));
        Unit(d)->setCurrentIndex(UNIT_POINT);
        EXPECT_EQ(GridX(d)->text(), QStringLiteral("36"));
        // 0.194 inch went on in floating point: 4.93 mm, then 13.968 points.
        EXPECT_EQ(GridY(d)->text(), QStringLiteral("14"));
        d.reject();
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(options.calls.isEmpty()) << "Cancel after edits changes nothing: " << options.calls.join(", ").toStdString();
    EXPECT_EQ(options.grid, CSize(50000, 19444));
}

TEST_F(OptionsDialogTest, GridEditsTakeBackWhatIsNotANumber)
{
    struct Typed {
        const char* text;
        const char* stays;
    };
    // The cases run in one window and build on each other. A refused text brings back the last one
    // taken: "1.2.3" returns to "0.500", but after "0.75", "-", "+" and the empty text, the eleven
    // digits return to an empty field. They are refused whole, not cut short. A lone sign and an
    // empty field are let through because a number being typed passes through them.
    const Typed cases[] = {
        {"0.50a", "0.500"}, {"x", "0.500"}, {"1.2.3", "0.500"}, {"0.75", "0.75"}, {"-", "-"},
        {"+", "+"},         {"", ""},       {"12345678901", ""},  {" 2", " 2"},
    };
    Run([&](QDialog& d) {
        for (const Typed& c : cases) {
            GridX(d)->setText(QString::fromLatin1(c.text));
            EXPECT_EQ(GridX(d)->text(), QString::fromLatin1(c.stays)) << "typed \"" << c.text << '"';
        }
        // A letter typed at the end of what stands there, as keys do it.
        GridY(d)->end(false);
        // insert() works at the cursor as typing does, so this covers a change within the text,
        // where the cases above replace all of it.
        GridY(d)->insert(QStringLiteral("q"));
        EXPECT_EQ(GridY(d)->text(), QStringLiteral("0.194"));
        d.reject();
    });
}

TEST_F(OptionsDialogTest, SpinsStepTheNumberShownByOneUnitStep)
{
    Run([](QDialog& d) {
        // Each step reads the number shown, not a stored value: 1.2 goes up to 1.205, and two
        // steps down pass 1.200 to reach 1.195.
        GridX(d)->setText(QStringLiteral("1.2"));
        Spin(d, COptionsEditor::IDC_SPIN_X, true);
        EXPECT_EQ(GridX(d)->text(), QStringLiteral("1.205")) << "1.2 inch is 119999 units, plus 499";
        Spin(d, COptionsEditor::IDC_SPIN_X, false);
        Spin(d, COptionsEditor::IDC_SPIN_X, false);
        EXPECT_EQ(GridX(d)->text(), QStringLiteral("1.195"));
        // An empty field counts as zero, so one step down gives a negative number. OK refuses such
        // a step; the spin does not.
        GridY(d)->setText(QString());
        Spin(d, COptionsEditor::IDC_SPIN_Y, false);
        EXPECT_EQ(GridY(d)->text(), QStringLiteral("-0.005")) << "no bound at zero";
        Unit(d)->setCurrentIndex(UNIT_POINT);
        // The step depends on the unit: one whole point here, half a millimetre below. Each value
        // is set after the unit change, because that change converts whatever the field holds.
        GridX(d)->setText(QStringLiteral("36"));
        Spin(d, COptionsEditor::IDC_SPIN_X, true);
        EXPECT_EQ(GridX(d)->text(), QStringLiteral("37"));
        Unit(d)->setCurrentIndex(UNIT_MM);
        GridX(d)->setText(QStringLiteral("10"));
        Spin(d, COptionsEditor::IDC_SPIN_X, true);
        EXPECT_EQ(GridX(d)->text(), QStringLiteral("10.50"));
        d.reject();
    });
    EXPECT_TRUE(options.calls.isEmpty());
}

TEST_F(OptionsDialogTest, OkAppliesEveryOptionInOrder)
{
    const int result = Run([](QDialog& d) {
        // The three clicks reverse the starting states: warning and snap go on, the start box goes
        // off.
        Control<QCheckBox>(d, COptionsEditor::IDC_WARN_OUTSIDE)->click();
        Control<QCheckBox>(d, COptionsEditor::IDC_SNAP)->click();
        Control<QCheckBox>(d, COptionsEditor::IDC_SHOW_START_BOX)->click();
        Unit(d)->setCurrentIndex(UNIT_MM);
        GridY(d)->setText(QStringLiteral("5"));
        PressOk(d);
    });
    EXPECT_EQ(result, IDOK);
    // All eight setters run, including those for options left alone, such as OpenMaximized. The
    // horizontal step was never edited, yet it becomes 49999: it went from 0.500 inch to the text
    // 12.70 mm, and the conversion back lands one unit short of 50000. 5 mm gives 19685.
    EXPECT_EQ(options.calls, QStringList({"ShowStartBox 0", "WarnOutside 1", "OpenMaximized 1", "Unit 1", "NewDocAtStart 1",
                                          "TemplateAtStart 0", "Snap 1", "GridStep 49999 19685"}));
    EXPECT_EQ(options.grid, CSize(unitConvertToTextunit(12.70, UNIT_MM), unitConvertToTextunit(5, UNIT_MM)));
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
}

TEST_F(OptionsDialogTest, OkRefusesGridStepsThatCannotWorkAndStaysOpen)
{
    struct Refused {
        const char* name;
        int unit;
        const char* text;
        unsigned message;
    };
    // The range is judged before the minimum: -3 points is too small, but -999999999 inches gets
    // the out-of-range message although it is negative too. 9999999999 points come to about 139
    // million inches, far beyond a 32-bit step at 100000 units to the inch.
    const Refused cases[] = {
        {"emptied", UNIT_INCH, "", IDP_OPTIONS_GRID_TOO_SMALL},
        {"zero", UNIT_MM, "0", IDP_OPTIONS_GRID_TOO_SMALL},
        {"negative", UNIT_POINT, "-3", IDP_OPTIONS_GRID_TOO_SMALL},
        {"a lone sign", UNIT_INCH, "-", IDP_OPTIONS_GRID_TOO_SMALL},
        {"below 0.01 inch", UNIT_INCH, "0.009", IDP_OPTIONS_GRID_TOO_SMALL},
        {"ten digits of points", UNIT_POINT, "9999999999", IDP_OPTIONS_GRID_OUT_OF_RANGE},
        {"ten digits below zero", UNIT_INCH, "-999999999", IDP_OPTIONS_GRID_OUT_OF_RANGE},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        testenv::Ui().Clear();
        bool stayedOpen = false;
        QString acceptedText;
        const int result = Run([&](QDialog& d) {
            // The unit goes first, since changing it afterwards would convert the text under test.
            Unit(d)->setCurrentIndex(c.unit);
            GridY(d)->setText(QString::fromLatin1(c.text));
            // The field itself takes each of these texts, so the refusal below comes from OK and
            // not from the edit filter.
            ASSERT_EQ(GridY(d)->text(), QString::fromLatin1(c.text));
            PressOk(d);
            // Read between the two presses; after the second one the dialog is accepted and this
            // could no longer be seen.
            stayedOpen = d.result() != QDialog::Accepted;
            // The step the user then puts right goes through; 0.01 inch is the least.
            Unit(d)->setCurrentIndex(UNIT_INCH);
            GridY(d)->setText(QStringLiteral("0.01"));
            PressOk(d);
        });
        EXPECT_TRUE(stayedOpen);
        // Exactly one box: the first OK complains and the corrected one is silent.
        ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
        EXPECT_EQ(testenv::Ui().Boxes()[0].helpId, c.message);
        EXPECT_EQ(testenv::Ui().Boxes()[0].text, ResString(c.message));
        EXPECT_EQ(result, IDOK);
        ASSERT_FALSE(options.calls.isEmpty());
        // Eight calls are one complete apply, made by the second OK. Any setter called before the
        // refusal would raise the count.
        EXPECT_EQ(options.calls.size(), 8) << "the refused OK applied nothing";
        EXPECT_EQ(options.grid.cy, COptionsEditor::MinGridStep());
        // The options belong to the fixture and outlive each case. The accepted 0.01 inch is still
        // in them, so log, unit and grid are put back for the next case.
        options.calls.clear();
        options.unit = UNIT_INCH;
        options.grid = CSize(50000, 19444);
    }
}

TEST(OptionsPropPageGeneral, MarksChangesAndAppliesLikeTheDialog)
{
    FakeOptions options;
    COptionsPropPageGeneral page(options);
    CPropertySheet sheet(QStringLiteral("Options"));
    sheet.AddPage(page.CreatePage(), ResString(IDS_OPTIONS_PAGE_GENERAL));
    auto* apply = sheet.findChild<QPushButton*>(QString::number(CPropertySheet::ID_APPLY_NOW));
    ASSERT_NE(apply, nullptr);
    // Filling the controls with the current options must not count as a change, or Apply would be
    // enabled from the start.
    EXPECT_FALSE(page.IsModified());
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_EQ(page.m_strGridX, CString("0.500"));

    auto* box = sheet.findChild<QCheckBox*>(QString::number(COptionsEditor::IDC_TEMPLATE_AT_START));
    box->click();
    EXPECT_TRUE(page.IsModified()) << "a check box marks the page";
    EXPECT_TRUE(apply->isEnabled());
    // A successful Apply writes the options and clears the mark, which turns the button off again.
    // One box was changed, but all eight setters run, as with the dialog's OK.
    EXPECT_TRUE(sheet.PressApply());
    EXPECT_FALSE(page.IsModified());
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_TRUE(options.firstTemplate);
    EXPECT_EQ(options.calls.size(), 8);

    auto* edit = sheet.findChild<QLineEdit*>(QString::number(COptionsEditor::IDC_GRID_X));
    // The field accepts "0" as text and only applying refuses it. The page then stays marked, so
    // the change is still pending and can be corrected.
    edit->setText(QStringLiteral("0"));
    EXPECT_TRUE(page.IsModified()) << "an edit marks the page";
    EXPECT_FALSE(sheet.PressApply()) << "the step is refused on the page as in the dialog";
    EXPECT_TRUE(page.IsModified());
    // The expected value goes through the conversion instead of being a plain 50000, because the
    // first Apply already wrote back the step read from the text "0.500".
    EXPECT_EQ(options.grid.cx, unitConvertToTextunit(0.5, UNIT_INCH)) << "as the first Apply left it";
    edit->setText(QStringLiteral("0.25"));
    // OK applies the corrected step without a separate Apply and then closes the sheet as
    // accepted.
    sheet.PressOk();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(options.grid.cx, unitConvertToTextunit(0.25, UNIT_INCH));
}

} // namespace
