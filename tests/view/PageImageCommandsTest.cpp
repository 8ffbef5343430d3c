// The page image's commands through a real view: which are enabled when, straightening from
// the reference points, cropping and trimming with the kept pixels left where they were on the
// page, and the change dialogs leaving an undo image that gives back the exact pixels.
//
// The page is 300 dpi at view scale 1 in form view, so a client pixel is a page pixel and an
// image pixel, and a page pixel is 333.3 text units.
#include "ViewTestSupport.h"

#include "imaging/LBitmapBase.h"
#include "platform/CommandUpdate.h"
#include "platform/Progress.h"
#include "support/ScriptedUi.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace viewtest;

namespace {

// Commands go in through OnCmdMsg and mouse events through the viewport; the results are read back
// from the page's image and undo bitmaps. Dialogs that a command opens are answered by ui, whose
// handler must be set before the command runs. Each test starts with a new view on a 300 x 240
// image.
class PageImageCommands : public ::testing::Test {
protected:
    // Both members exist before the body registers ui, and the destructor takes the registration
    // back before they go, so the service pointer does not outlive the object behind it.
    PageImageCommands() : f(CellImage(300, 240), 300) { SetUiService(&ui); }
    ~PageImageCommands() override { SetUiService(nullptr); }

    QWidget* Viewport() { return f.view->viewport(); }
    void Click(QPoint p) { QTest::mouseClick(Viewport(), Qt::LeftButton, {}, p); }
    void Drag(QPoint from, QPoint to)
    {
        // The moves go in quarters and the last one lands exactly on the target: (40, 40) to (100,
        // 80) passes (55, 50), (70, 60) and (85, 70) first.
        QTest::mousePress(Viewport(), Qt::LeftButton, {}, from);
        for (int k = 1; k <= 4; ++k)
            QTest::mouseMove(Viewport(), from + (to - from) * k / 4);
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, to);
    }
    bool Enabled(unsigned id)
    {
        CCmdUI state(id);
        // An id that the view does not handle fails here, so a false result means handled and
        // disabled.
        EXPECT_TRUE(f.view->OnUpdateCmdUI(state)) << id;
        return state.IsEnabled();
    }
    void Run(unsigned id) { EXPECT_TRUE(f.view->OnCmdMsg(id)) << id; }
    // QImage compares the format along with the pixels, so both sides of a comparison are brought
    // to RGB32 first.
    QImage Pixels() const { return f.page->Image().ToImage().convertToFormat(QImage::Format_RGB32); }
    QImage UndoPixels() const
    {
        // Without an undo image this gives a null QImage, which still compares equal to another
        // null one.
        return f.page->m_UndoBitmap.IsAllocated() ? f.page->m_UndoBitmap.ToImage().convertToFormat(QImage::Format_RGB32)
                                                  : QImage();
    }
    // The page image as another copy would give it after a rotation by hundredths of a degree.
    QImage RotatedBy(const QImage& source, int hundredths) const
    {
        // The expected picture comes from the same rotation routine run on a separate bitmap, so a
        // comparison tests which angle the command passed on, and the page under test stays
        // untouched.
        LBitmapBase copy;
        EXPECT_EQ(copy.SetImage(source, 300, 300), IMG_SUCCESS);
        EXPECT_EQ(copy.Rotate(hundredths, ROTATE_RESIZE, RGB(255, 255, 255)), IMG_SUCCESS);
        return copy.ToImage().convertToFormat(QImage::Format_RGB32);
    }
    void ScriptValue(double value, int answer = IDOK)
    {
        // The handler runs later, when the command opens its dialog, so it captures value and
        // answer by copy. The value is entered even when the answer is IDCANCEL, which lets the
        // Cancel test show that an edited value is dropped.
        ui.OnModal([value, answer](const ModalRequest& request) {
            request.dialog->findChild<QDoubleSpinBox*>(QStringLiteral("Value"))->setValue(value);
            return answer;
        });
    }

    ScriptedUi ui;
    ViewFixture f;
};

TEST_F(PageImageCommands, EnableTableFollowsImageUndoOriginAndMode)
{
    const unsigned needImage[] = {ID_IMAGE_FLIP,      ID_IMAGE_REVERSE,   ID_IMAGE_INVERT,   ID_IMAGE_BRIGHTNESS,
                                  ID_IMAGE_CONTRAST,  ID_IMAGE_ROTATE_90, ID_IMAGE_ROTATE_180, ID_IMAGE_ROTATE_270,
                                  ID_IMAGE_ROTATE_ANY_ANGLE};
    for (unsigned id : needImage)
        EXPECT_TRUE(Enabled(id)) << id;
    {
        // A view on a null image. Enabled() asks f.view and expects the command to be handled, so
        // the state is read directly here.
        ViewFixture bare(QImage(), 300);
        for (unsigned id : needImage) {
            CCmdUI s(id);
            bare.view->OnUpdateCmdUI(s);
            EXPECT_FALSE(s.IsEnabled()) << id;
        }
    }
    EXPECT_FALSE(Enabled(ID_IMAGE_UNDO));
    Run(ID_IMAGE_FLIP);
    EXPECT_TRUE(Enabled(ID_IMAGE_UNDO));

    // Origins in text units, 3000 being 9 page pixels. Trimming is expected where both coordinates
    // are negative, resetting at the four origins other than zero.
    const struct {
        CPoint origin;
        bool trim, reset;
    } origins[] = {{{0, 0}, false, false},     {{-3000, 0}, false, true}, {{0, -3000}, false, true},
                   {{-3000, -3000}, true, true}, {{3000, 3000}, false, true}};
    for (const auto& o : origins) {
        f.view->SetPageBitmapPos(&o.origin);
        EXPECT_EQ(Enabled(ID_IMAGE_TRIM), o.trim) << o.origin.x << "," << o.origin.y;
        EXPECT_EQ(Enabled(ID_IMAGE_RESET_BASE_POINT), o.reset) << o.origin.x << "," << o.origin.y;
    }
    f.view->SetPageBitmapPos(0, 0);

    // The transformation by mode: reference points need two, the frames need a frame.
    const int noFrameModes[] = {MODE_CROP, MODE_COLCORRECTIONA, MODE_COLCORRECTIONB, MODE_REFPOINTS, MODE_TEXT,
                                MODE_SELECT};
    for (int mode : noFrameModes) {
        f.relay.mode = mode;
        EXPECT_FALSE(Enabled(ID_TOOLBAR_DO_IMAGE_TRANSFORMATION)) << mode;
    }
    f.relay.mode = MODE_REFPOINTS;
    Click({100, 100});
    EXPECT_FALSE(Enabled(ID_TOOLBAR_DO_IMAGE_TRANSFORMATION));
    EXPECT_EQ(f.view->GetRotationAngle(), 0.0);
    Click({200, 120});
    EXPECT_TRUE(Enabled(ID_TOOLBAR_DO_IMAGE_TRANSFORMATION));
    for (int mode : {MODE_CROP, MODE_COLCORRECTIONA, MODE_COLCORRECTIONB}) {
        f.relay.mode = mode;
        // The frame of the mode before is dropped, so that it is the drag in this mode that
        // enables the command again.
        f.view->CropTool().Kill();
        EXPECT_FALSE(Enabled(ID_TOOLBAR_DO_IMAGE_TRANSFORMATION)) << mode;
        Drag({40, 40}, {100, 80});
        EXPECT_TRUE(Enabled(ID_TOOLBAR_DO_IMAGE_TRANSFORMATION)) << mode;
    }
    // The last frame has not been killed, so here the mode alone switches the command off.
    f.relay.mode = MODE_TEXT;
    EXPECT_FALSE(Enabled(ID_TOOLBAR_DO_IMAGE_TRANSFORMATION));
}

TEST_F(PageImageCommands, StraighteningRotatesByTheLinesAngleAndUndoRestores)
{
    const QImage before = Pixels();
    f.relay.mode = MODE_REFPOINTS;
    Click({100, 200});
    Click({250, 175});
    // Rising to the right: about 9.46 degrees, whole degrees for the document.
    const double angle = f.view->GetRotationAngle();
    // Radians, positive for a line that rises on the screen: y falls from 200 to 175 over 150
    // columns.
    EXPECT_NEAR(angle, std::atan2(25.0, 150.0), 1e-12);
    Run(ID_TOOLBAR_DO_IMAGE_TRANSFORMATION);
    // 9.46 rounds to 9 degrees, passed on as 900 hundredths.
    EXPECT_EQ(Pixels(), RotatedBy(before, 900));
    // The command uses the points up, so a second run needs two new clicks.
    EXPECT_TRUE(f.view->RefPoints().empty());
    EXPECT_FALSE(Enabled(ID_TOOLBAR_DO_IMAGE_TRANSFORMATION));
    Run(ID_IMAGE_UNDO);
    EXPECT_EQ(Pixels(), before);
    EXPECT_FALSE(Enabled(ID_IMAGE_UNDO));
}

TEST_F(PageImageCommands, SteepLinesBecomeVerticalAndEqualXKeepsTheSecondPointFirst)
{
    const QImage before = Pixels();
    f.relay.mode = MODE_REFPOINTS;
    // Falling steeply to the right: -84.3 degrees; turned by +5.7 it stands upright.
    Click({100, 20});
    Click({120, 220});
    EXPECT_NEAR(f.view->GetRotationAngle(), -std::atan2(200.0, 20.0), 1e-12);
    Run(ID_TOOLBAR_DO_IMAGE_TRANSFORMATION);
    // 90 - 84.29 is 5.71, rounded to 6 whole degrees.
    EXPECT_EQ(Pixels(), RotatedBy(before, 600));
    // The last comparison needs the pixels of before, so this rotation is taken back.
    Run(ID_IMAGE_UNDO);

    // On equal x the point set second is the line's start: set low then high, the line rises.
    Click({150, 200});
    Click({150, 50});
    // The line runs from (150, 50) down to (150, 200), which makes -90 degrees.
    EXPECT_NEAR(f.view->GetRotationAngle(), -std::atan2(150.0, 0.0), 1e-12);
    f.view->DeleteRefPoints(false);
    Click({150, 50});
    Click({150, 200});
    EXPECT_NEAR(f.view->GetRotationAngle(), std::atan2(150.0, 0.0), 1e-12);
    // Exactly 90 degrees rounds to the vertical: a rotation by 0, the pixels as they were.
    Run(ID_TOOLBAR_DO_IMAGE_TRANSFORMATION);
    EXPECT_EQ(Pixels(), before);
}

TEST_F(PageImageCommands, CropKeepsThePixelsWhereTheyWereOnThePage)
{
    f.view->SetPageBitmapPos(10000, 20000); // page pixel (30, 60)
    const QImage shown = f.Render();
    f.relay.mode = MODE_CROP;
    Drag({40, 70}, {140, 150});
    // Read before the command runs, since the command empties the crop tool.
    const CRect frame = f.view->CropTool().GetRect();
    ASSERT_FALSE(frame.IsRectEmpty());
    Run(ID_TOOLBAR_DO_IMAGE_TRANSFORMATION);
    EXPECT_TRUE(f.view->CropTool().IsEmpty());
    EXPECT_EQ(f.view->GetPageSize(), CPoint(frame.Width(), frame.Height()));
    CPoint origin = f.view->GetPageBitmapPos();
    // Converts in place from text units to page pixels, the units of the frame.
    f.view->UnitToPage(&origin);
    EXPECT_EQ(origin, frame.TopLeft());
    const QImage after = f.Render();
    // Two opposite corners and a point between them; right and bottom lie just outside a CRect,
    // hence the - 1.
    for (QPoint p : {QPoint(frame.left, frame.top), QPoint(frame.right - 1, frame.bottom - 1), QPoint(90, 100)})
        EXPECT_EQ(after.pixel(p), shown.pixel(p)) << p.x() << "," << p.y();
    // Outside the frame the image is gone.
    EXPECT_NE(after.pixel(35, 65), shown.pixel(35, 65));
    Run(ID_IMAGE_UNDO);
    EXPECT_EQ(f.view->GetPageSize(), CPoint(300, 240));
}

TEST_F(PageImageCommands, TrimKeepsThePartOnThePageAndResetMarksModified)
{
    f.view->SetPageBitmapPos(-10000, -20000); // page pixel (-30, -60)
    const QImage shown = f.Render();
    Run(ID_IMAGE_TRIM);
    // 30 columns and 60 rows hang off the page: 300 - 30 and 240 - 60.
    EXPECT_EQ(f.view->GetPageSize(), CPoint(270, 180));
    EXPECT_EQ(f.view->GetPageBitmapPos(), CPoint(0, 0));
    const QImage after = f.Render();
    for (QPoint p : {QPoint(0, 0), QPoint(150, 100), QPoint(269, 179)})
        EXPECT_EQ(after.pixel(p), shown.pixel(p)) << p.x() << "," << p.y();
    EXPECT_EQ(Pixels().pixel(0, 0), CellColor(30, 60));

    // Cleared after the trim, so that the flag checked at the end is not left over from it.
    f.doc.SetModifiedFlag(false);
    EXPECT_FALSE(Enabled(ID_IMAGE_RESET_BASE_POINT));
    f.view->SetPageBitmapPos(500, 0);
    Run(ID_IMAGE_RESET_BASE_POINT);
    EXPECT_EQ(f.view->GetPageBitmapPos(), CPoint(0, 0));
    EXPECT_TRUE(f.doc.IsModified());
}

TEST_F(PageImageCommands, ChangeDialogsLeaveAnUndoImageOfThePixelsBefore)
{
    const struct {
        unsigned id;
        double value;
    } changes[] = {{ID_IMAGE_BRIGHTNESS, 30.0}, {ID_IMAGE_CONTRAST, -40.0}, {ID_IMAGE_ROTATE_ANY_ANGLE, 12.5}};
    for (const auto& c : changes) {
        const QImage before = Pixels();
        ScriptValue(c.value);
        Run(c.id);
        EXPECT_NE(Pixels(), before) << c.id;
        EXPECT_EQ(UndoPixels(), before) << c.id;
        // Each round starts from the same pixels, so the three changes do not add up.
        Run(ID_IMAGE_UNDO);
        EXPECT_EQ(Pixels(), before) << c.id;
    }
    // The angle reaches the document in hundredths.
    const QImage before = Pixels();
    ScriptValue(12.5);
    Run(ID_IMAGE_ROTATE_ANY_ANGLE);
    // 12.5 degrees stay 1250 hundredths, where straightening rounds to whole degrees. This
    // rotation is not undone, so Cancel has an undo image to leave alone.
    EXPECT_EQ(Pixels(), RotatedBy(before, 1250));
    // Cancel leaves the image and the undo image as they are.
    const QImage undo = UndoPixels();
    const QImage now = Pixels();
    for (const auto& c : changes) {
        ScriptValue(c.value, IDCANCEL);
        Run(c.id);
        EXPECT_EQ(Pixels(), now) << c.id;
        EXPECT_EQ(UndoPixels(), undo) << c.id;
    }
}

TEST_F(PageImageCommands, EscDuringTheChangeLeavesImageAndUndoImageWithoutAMessage)
{
    // Gives the page an undo image that the cancelled changes could overwrite.
    Run(ID_IMAGE_FLIP);
    const QImage now = Pixels();
    const QImage undo = UndoPixels();
    CScriptedProgress progress;
    SetProgressDisplay(&progress);
    ui.Clear();
    for (unsigned id : {ID_IMAGE_BRIGHTNESS, ID_IMAGE_CONTRAST, ID_IMAGE_ROTATE_ANY_ANGLE}) {
        progress.CancelAt(0);
        ScriptValue(20.0);
        Run(id);
        EXPECT_EQ(Pixels(), now) << id;
        EXPECT_EQ(UndoPixels(), undo) << id;
    }
    EXPECT_TRUE(ui.Boxes().isEmpty());
    // progress is a local object, so the display is unset before it goes.
    SetProgressDisplay(nullptr);
}

TEST_F(PageImageCommands, ResolutionSetsOneValueForBothDirectionsAndResizeMovesToThePrintableCorner)
{
    const CPoint mixed(200, 300);
    f.doc.SetPageResolution(0, &mixed);
    QString shown;
    ui.OnModal([&shown](const ModalRequest& request) {
        auto* edit = request.dialog->findChild<QLineEdit*>(QStringLiteral("Resolution"));
        shown = edit->text();
        // The box shows the horizontal 200; the typed 0 makes it 2000, which then goes to both
        // directions.
        QTest::keyClicks(edit, QStringLiteral("0"));
        return IDOK;
    });
    Run(ID_IMAGE_RESOLUTION);
    EXPECT_EQ(shown, QStringLiteral("200"));
    EXPECT_EQ(f.doc.GetPageResolution(0), CPoint(2000, 2000));
    ui.OnModal([](const ModalRequest&) { return IDCANCEL; });
    Run(ID_IMAGE_RESOLUTION);
    EXPECT_EQ(f.doc.GetPageResolution(0), CPoint(2000, 2000));

    // 300 x 240 pixels at 100 dpi on a sheet with a printable area from (100, 150) at 300 dpi.
    const CPoint hundred(100, 100);
    f.doc.SetPageResolution(0, &hundred);
    f.relay.printerOffset = CPoint(100, 150);
    f.view->UpdatePrinterSettings();
    ui.OnModal([](const ModalRequest& request) {
        auto* edit = request.dialog->findChild<QLineEdit*>(QStringLiteral("1088"));
        edit->setText(QString());
        QTest::keyClicks(edit, QStringLiteral("1.5"));
        return IDOK;
    });
    Run(ID_IMAGE_RESIZE);
    // 300 columns over 1.5 inches are 200 dpi, and the vertical resolution follows.
    EXPECT_EQ(f.doc.GetPageResolution(0), CPoint(200, 200));
    EXPECT_EQ(f.view->GetPageSize(), CPoint(300, 240)) << "the pixels stay";
    EXPECT_EQ(f.view->GetPageBitmapPos(), CPoint(0, 0));
    ui.OnModal([](const ModalRequest& request) {
        request.dialog->findChild<QRadioButton*>(QStringLiteral("1086"))->click();
        return IDOK;
    });
    Run(ID_IMAGE_RESIZE);
    CPoint corner = f.view->Geometry().PrintablePageRect().TopLeft();
    // The bitmap sits at (0, 0) already, so a printable corner there would prove nothing.
    ASSERT_NE(corner, CPoint(0, 0));
    f.view->PageToUnit(&corner);
    EXPECT_EQ(f.view->GetPageBitmapPos(), corner);
}

TEST_F(PageImageCommands, RightAnglesFlipMirrorAndInvertChangeTheImage)
{
    const QImage before = Pixels();
    Run(ID_IMAGE_ROTATE_90);
    EXPECT_EQ(f.view->GetPageSize(), CPoint(240, 300));
    Run(ID_IMAGE_UNDO);
    Run(ID_IMAGE_FLIP);
    EXPECT_EQ(Pixels().pixel(5, 0), before.pixel(5, 239));
    Run(ID_IMAGE_REVERSE);
    // On top of the flip, column 0 holds the old column 299, so the corner shows the opposite one.
    EXPECT_EQ(Pixels().pixel(0, 0), before.pixel(299, 239));
    Run(ID_IMAGE_INVERT);
    // The masks drop the alpha byte, which inverting the value with ~ would change as well.
    EXPECT_EQ(Pixels().pixel(0, 0) & 0xFFFFFF, ~before.pixel(299, 239) & 0xFFFFFF);
    EXPECT_TRUE(f.doc.IsModified());
}

} // namespace
