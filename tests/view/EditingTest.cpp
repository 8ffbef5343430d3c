// Editing on the page through a real view, off-screen, with QTest's mouse and keys: each
// program mode's session and what it leaves in the document (objects, their geometry in text
// units, names, record fields, erase lists, the image origin, the modified flag).
//
// The fixture's page is 300 dpi at view scale 1 with no scroll, so a client pixel is a page
// pixel and a page pixel is 333.3 text units (rounded where a conversion gives a point).
#include "ViewTestSupport.h"

#include "objects/TranspCheckMark.h"
#include "objects/TranspCircle.h"
#include "objects/TranspFreehand.h"
#include "objects/TranspGraphClass.h"
#include "objects/TranspImage.h"
#include "imaging/LBitmapBase.h"
#include "platform/CommandUpdate.h"
#include "objects/TranspRectangle.h"
#include "objects/TranspText.h"
#include "platform/Archive.h"
#include "platform/Clipboard.h"
#include "platform/Cursors.h"
#include "support/ScriptedUi.h"
#include "view/GridSnap.h"

#include <QBuffer>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace viewtest;

namespace {

// A box becomes a form field the way a form is made: saved as fields with nothing selected.
void MakeFormField(CTranspText* box)
{
    // The archive's bytes are thrown away; what matters is the change the save makes to the box
    // itself. The request has to be set before Serialize runs, and callers can check the outcome
    // with IsFieldObject.
    box->SetFieldSaveRequest(true);
    QBuffer sink;
    // The archive writes through this buffer, so the buffer is opened first. Being declared
    // earlier, it is also destroyed after the archive.
    sink.open(QIODevice::WriteOnly);
    CArchive ar(&sink, CArchive::store);
    box->Serialize(ar);
}

// Gives each test a fresh view over a 1200 x 1200 image at 300 dpi, plus a scripted user interface
// in place of real dialogs. Mouse events are sent to the viewport and keys to the view. Most tests
// write relay.mode directly, which changes the tool without telling the document; SetMode is for
// tests that need the announcement too.
class Editing : public ::testing::Test {
protected:
    // The fixture is already built when the service is installed, so anything ViewFixture's
    // constructor does runs without the scripted service.
    Editing() : f(CellImage(1200, 1200), 300) { SetUiService(&ui); }
    // The destructor body runs before the members go, so the service pointer is cleared while ui
    // still exists.
    ~Editing() override { SetUiService(nullptr); }

    QWidget* Viewport() { return f.view->viewport(); }
    void Press(QPoint p, Qt::KeyboardModifiers m = {}) { QTest::mousePress(Viewport(), Qt::LeftButton, m, p); }
    void Move(QPoint p) { QTest::mouseMove(Viewport(), p); }
    void Release(QPoint p, Qt::KeyboardModifiers m = {}) { QTest::mouseRelease(Viewport(), Qt::LeftButton, m, p); }
    void Click(QPoint p, Qt::KeyboardModifiers m = {}) { QTest::mouseClick(Viewport(), Qt::LeftButton, m, p); }
    // Outside form view at scale 1, the brush of `mode` brought to (100, 100) and clicked there;
    // the screen as it was before.
    QImage ClickBrushOutsideFormView(int mode)
    {
        // Leaving form view comes first, then scale and scroll, so that the picture taken below
        // has the same layout as the one taken after the click. The mode is set after that
        // picture, which keeps the brush out of it.
        f.view->OnToolbarFormview();
        f.view->SetViewScale(1);
        f.ScrollTo(CPoint(0, 0));
        const QImage before = Screen();
        f.relay.mode = mode;
        // Two moves, so that the brush is already on the page when it arrives at the point
        // clicked.
        Move({90, 100});
        Move({100, 100});
        Click({100, 100});
        return before;
    }
    // Presses, makes four moves and releases, so a tool sees a band grow instead of a single jump.
    // Multiplying by k before dividing by 4 makes the fourth move land exactly on `to`: for a
    // width of 90 the steps are 23, 45, 68 and 90.
    void Drag(QPoint from, QPoint to)
    {
        Press(from);
        for (int k = 1; k <= 4; ++k)
            Move(from + (to - from) * k / 4);
        Release(to);
    }
    void Key(int key, Qt::KeyboardModifiers m = {}) { QTest::keyClick(f.view.get(), Qt::Key(key), m); }
    // The window's pixels once every pending repaint is done.
    QImage Screen()
    {
        // Update requests are only queued, so without this the grab could show the page as it was
        // before the last change.
        QCoreApplication::processEvents();
        // The grab is cut to the viewport's size, and the tests read pixel (x, y) of the result as
        // client point (x, y). The fixed 32-bit format lets two shots be compared pixel by pixel.
        const QRect client = Viewport()->rect();
        return f.view->screen()
            ->grabWindow(f.view->winId(), client.x(), client.y(), client.width(), client.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    const CTranspObjectList& Objects() const { return f.page->Objects(); }
    // Gives null when the object is of another type, so callers assert on the pointer. The index
    // must exist, which is why the list's size is asserted first.
    template <typename T> T* At(int i) const { return dynamic_cast<T*>(Objects().at(i)); }
    int Fields() const { return f.page->m_DBTable.GetFieldCount(); }
    // The rectangle is in text units, 10000 for every 30 page pixels, and may be unnormalised for
    // a line drawn upwards.
    CRect Align(CTranspBaseClass* object) const
    {
        CRect r;
        object->GetAlignRect(&r);
        return r;
    }
    // Makes a check mark directly through the view, without a mode or a mouse event. The point is
    // in client pixels, and by default the mark is not made active.
    CTranspBaseClass* CheckMarkAt(CPoint client, bool activate = false)
    {
        return f.view->CreateCheckMark(&client, activate);
    }
    // Stores the mode before the document announces it, so that whoever reads the mode during the
    // announcement finds the new one. The announcement is what drops the active object, the
    // selection or a polygon in progress.
    void SetMode(int mode)
    {
        f.relay.mode = mode;
        f.doc.ProgramModeChanged();
    }

    // Declared before f and therefore destroyed after it, so the scripted service object outlives
    // the view.
    ScriptedUi ui;
    ViewFixture f;
};

// ---------------------------------------------------------------------------------------
// Object modes

TEST_F(Editing, TextToolPutsABoxOnTheSnappedPointThatTakesTheTypedText)
{
    f.relay.snap = true;
    f.relay.grid = CSize(10000, 10000);
    f.relay.mode = MODE_TEXT;
    // (50, 50) is (16667, 16667) units: x goes to the grid line left of it, y to the one below.
    Click({50, 50});
    // A fatal check, since reading element 0 of an empty list below would be out of range.
    ASSERT_EQ(Objects().size(), 1);
    auto* box = At<CTranspText>(0);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetPosition(), CPoint(10000, 20000));
    EXPECT_EQ(f.view->GetActiveObject(), box);
    // The document remembers the box the text tool has just made; the check mark tool leaves this
    // pointer null.
    EXPECT_EQ(f.doc.GetNewTextBox(), box);
    QTest::keyClicks(f.view.get(), "abc");
    EXPECT_EQ(box->GetText(), CString("abc"));
    EXPECT_EQ(box->GetObjectName(), CString("Text0"));
    EXPECT_EQ(Fields(), 1);
    EXPECT_TRUE(f.doc.IsModified());
}

// The mark takes its colour from the line colour in the bars and, unlike a shape, brings a record
// field with it.
TEST_F(Editing, CheckMarkToolMakesAFieldObject)
{
    f.relay.mode = MODE_CHECKMARK;
    f.relay.lineColor = RGB(255, 0, 0);
    Click({90, 120});
    ASSERT_EQ(Objects().size(), 1);
    auto* mark = At<CTranspCheckMark>(0);
    ASSERT_NE(mark, nullptr);
    // Starts as black, so a GetColor that wrote nothing could not pass for red.
    COLORREF color = 0;
    mark->GetColor(&color);
    EXPECT_EQ(color, RGB(255, 0, 0));
    EXPECT_EQ(Fields(), 1);
    EXPECT_EQ(f.view->GetActiveObject(), mark);
    EXPECT_EQ(f.doc.GetNewTextBox(), nullptr);
}

// The points are multiples of 30 pixels, so their units come out exact: the rectangle from (60,
// 30) to (150, 120) is 20000, 10000, 50000, 40000.
TEST_F(Editing, ShapeToolsTurnTheirBandsIntoObjects)
{
    const struct {
        int mode;
        QPoint from, to;
        CRect align;
    } sessions[] = {
        {MODE_RECTANGLE, {60, 30}, {150, 120}, CRect(20000, 10000, 50000, 40000)},
        {MODE_ELLIPSE, {210, 60}, {300, 90}, CRect(70000, 20000, 100000, 30000)},
        {MODE_LINE, {30, 270}, {120, 180}, CRect(10000, 60000, 40000, 90000)},
    };
    for (const auto& s : sessions) {
        f.relay.mode = s.mode;
        // The count grows with every session because the earlier shapes stay on the page; the new
        // one is the last in the list.
        const qsizetype before = Objects().size();
        Drag(s.from, s.to);
        ASSERT_EQ(Objects().size(), before + 1) << s.mode;
        CTranspBaseClass* made = Objects().last();
        CRect align = Align(made);
        // The line is drawn upwards, from y 270 to y 180, so its top and bottom may come in
        // drawing order. Normalising puts 60000 above 90000 before the comparison.
        align.NormalizeRect();
        EXPECT_EQ(align, s.align) << s.mode;
        EXPECT_EQ(f.view->GetActiveObject(), made) << s.mode;
    }
    // Shapes have no record field.
    EXPECT_EQ(Fields(), 0);
}

// With the scroll counted, client x 200 is (200 + 100) / 2 = 150 page pixels, or 50000 units, and
// y 150 is 75 page pixels, or 25000 units. The radius is a distance, so the scroll must not enter
// it.
TEST_F(Editing, CircleAfterScrollingRightHasTheRadiusOfTheBandShown)
{
    // The scale is set before the scroll, so that the scroll position is given in pixels of the
    // enlarged page.
    f.view->SetViewScale(2);
    f.ScrollTo(CPoint(100, 0));
    f.relay.mode = MODE_CIRCLE;
    // The band's radius is 60 client pixels at scale 2: 30 page pixels, 10000 units; its centre
    // is page (150, 75) whatever the scroll.
    Drag({200, 150}, {260, 150});
    ASSERT_EQ(Objects().size(), 1);
    auto* circle = At<CTranspCircle>(0);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->GetRadius(), 10000);
    EXPECT_EQ(circle->GetCenter(), CPoint(50000, 25000));
}

TEST_F(Editing, APressOutsideTheSheetDoesNothingInAnyMode)
{
    // At this scale the sheet ends well inside the window.
    f.view->SetViewScale(-8);
    // A negative scale shrinks: the sheet's 2550 page pixels take about 319 client pixels at -8,
    // so x 380 is beyond its right edge. The assertion guards that premise, without which the loop
    // would prove nothing.
    ASSERT_LT(f.view->GetSheetRect().right, 380);
    for (int mode = 1; mode <= 20; ++mode) {
        f.relay.mode = mode;
        // Read anew for each mode, so a zoom is blamed on the mode that caused it.
        const int scale = f.view->GetViewScale();
        Press({380, 100});
        EXPECT_FALSE(f.view->HasCapture()) << mode;
        Release({380, 100});
        EXPECT_EQ(f.view->GetViewScale(), scale) << mode;
    }
    // Checked once after the loop, as a trace left by any of the twenty modes would still be here.
    // A press off the sheet is ignored silently, hence no beeps either.
    EXPECT_TRUE(Objects().isEmpty());
    EXPECT_TRUE(f.view->RefPoints().empty());
    EXPECT_EQ(f.page->m_EraseList.GetCount(), 0);
    EXPECT_EQ(f.relay.beeps, 0);
    EXPECT_FALSE(f.doc.IsModified());
}

// ---------------------------------------------------------------------------------------
// Zoom

TEST_F(Editing, ZoomBandMustExceedTwiceTheScale)
{
    const struct {
        int scale;
        QPoint to;     // from (100, 100); the band reaches one pixel beyond the pointer
        bool zoomsToRectangle;
    } sessions[] = {
        {1, {101, 149}, false}, // 2 x 50: one step in
        {1, {102, 149}, true},  // 3 x 50
        {4, {107, 149}, false}, // 8 x 50 at scale 4
        {4, {108, 149}, true},  // 9 x 50
    };
    // The band from 100 to 101 is 101 + 1 - 100 = 2 wide, and 2 does not exceed 2 x 1, so it
    // counts as a click. Ending at 102 makes it 3 wide and it becomes a rectangle. At scale 4 the
    // limit is 8 in the same way.
    f.relay.mode = MODE_ZOOMIN;
    for (const auto& s : sessions) {
        // The previous session left the view zoomed and perhaps scrolled, so both are put back for
        // the next band to have the intended size.
        f.view->SetViewScale(s.scale);
        f.ScrollTo(CPoint(0, 0));
        Drag({100, 100}, s.to);
        // A plain click zooms in by exactly one step, so a scale beyond that shows that the band
        // itself was fitted to the window.
        if (s.zoomsToRectangle)
            EXPECT_GT(f.view->GetViewScale(), s.scale + 1) << s.to.x();
        else
            EXPECT_EQ(f.view->GetViewScale(), s.scale + 1) << s.to.x();
    }
}

// From 1 the next step out is -2, with no 0 or -1 between. The zoom-in tool does the same with the
// right button, starting again from scale 1.
TEST_F(Editing, ZoomOutByClickAndByTheRightButton)
{
    f.relay.mode = MODE_ZOOMOUT;
    Click({100, 100});
    EXPECT_EQ(f.view->GetViewScale(), -2);
    f.view->SetViewScale(1);
    f.relay.mode = MODE_ZOOMIN;
    QTest::mouseClick(Viewport(), Qt::RightButton, {}, {100, 100});
    EXPECT_EQ(f.view->GetViewScale(), -2);
    // The right button zooms; the context menu does not come in this mode.
    f.view->OnContextMenu(QPoint(10, 10));
    // The menu is looked up by object name. ContextMenuStates finds it under the same name in
    // another mode, so a null here means that it was not opened.
    EXPECT_EQ(f.view->findChild<QWidget*>(QStringLiteral("ViewContextMenu")), nullptr);
}

// ---------------------------------------------------------------------------------------
// Reference and base points

TEST_F(Editing, ReferencePointsComeTwoAtATimeAndDrag)
{
    // The third click, with two points present, clears them and adds none; the fourth starts a new
    // pair. Hence the counts 1, 2, 0, 1.
    f.relay.mode = MODE_REFPOINTS;
    const QPoint clicks[] = {{50, 50}, {150, 50}, {250, 150}, {100, 100}};
    const size_t counts[] = {1, 2, 0, 1};
    for (size_t i = 0; i < 4; ++i) {
        Click(clicks[i]);
        EXPECT_EQ(f.view->RefPoints().size(), counts[i]) << i;
    }
    // A press on the marker drags it instead of adding one.
    Drag({100, 100}, {120, 130});
    // Still one point, so the press on the marker took hold of it. At scale 1 the page point
    // equals the pixel of the release.
    ASSERT_EQ(f.view->RefPoints().size(), 1u);
    EXPECT_EQ(f.view->RefPoints().front()->GetPagePoint(), CPoint(120, 130));
}

// A click left of and above the image's right and bottom edges moves the origin; one beyond either
// edge beeps and changes nothing.
TEST_F(Editing, BasePointIsAcceptedLeftOfAndAboveTheImageOnly)
{
    // A small image of its own, because on the fixture's 1200 pixels the clicks at 250 would still
    // be on the image.
    ViewFixture g(CellImage(200, 200), 300);
    // The image starts at page pixel (90, 90).
    g.view->SetPageBitmapPos(30000, 30000);
    g.relay.mode = MODE_BASEPOINT;
    // The corner is at 90, so the click is at (30 - 90, 40 - 90) = (-60, -50) from it. The image
    // then starts at page pixel (60, 50), which is (20000, 16667) units.
    QTest::mouseClick(g.view->viewport(), Qt::LeftButton, {}, {30, 40});
    // The point (-60, -50) from the image's corner becomes the sheet's corner.
    EXPECT_EQ(g.view->GetPageBitmapPos(), CPoint(20000, 16667));
    EXPECT_TRUE(g.doc.IsModified());
    EXPECT_EQ(g.relay.beeps, 0);
    for (QPoint outside : {QPoint(250, 50), QPoint(50, 250)}) {
        // Puts the image back over pixels 0 to 200. Left where the accepted click put it, it would
        // reach x 260 and the click at 250 would be on it.
        g.view->SetPageBitmapPos(0, 0);
        QTest::mouseClick(g.view->viewport(), Qt::LeftButton, {}, outside);
        EXPECT_EQ(g.view->GetPageBitmapPos(), CPoint(0, 0));
    }
    // One beep for each of the two refused clicks.
    EXPECT_EQ(g.relay.beeps, 2);
}

// A screen pixel is 300 / 96 = 3.125 image pixels here, so a test made on raw screen coordinates
// would wrongly accept x 100 on an image 200 wide.
TEST_F(Editing, OutsideFormViewTheBasePointTestUsesImagePixels)
{
    ViewFixture g(CellImage(200, 200), 300);
    g.view->OnToolbarFormview();
    g.view->SetViewScale(1);
    g.relay.mode = MODE_BASEPOINT;
    // Screen pixel 100 is image pixel 312, beyond the 200 pixels of the image.
    QTest::mouseClick(g.view->viewport(), Qt::LeftButton, {}, {100, 10});
    EXPECT_EQ(g.relay.beeps, 1);
    EXPECT_EQ(g.view->GetPageBitmapPos(), CPoint(0, 0));
    // Screen pixel 60 is image pixel 187: on the image.
    QTest::mouseClick(g.view->viewport(), Qt::LeftButton, {}, {60, 10});
    EXPECT_EQ(g.relay.beeps, 1);
    // The beep count has not grown, so the click was accepted. The shift keeps the fraction: 60
    // screen pixels are 187.5 image pixels or 62500 units, and 10 are 31.25 or 10417 units.
    EXPECT_EQ(g.view->GetPageBitmapPos(), CPoint(-62500, -10417));
}

// In units the shift is 2250 x 333.3 = 750000 to the right and 100 x 333.3 = 33333 upwards.
TEST_F(Editing, RightBasePointPutsThePointAtTheSheetsTopRight)
{
    f.relay.mode = MODE_RIGHTBASEPOINT;
    Click({300, 100});
    // The sheet is 2550 page pixels wide: the origin moves by (2550 - 300, -100).
    EXPECT_EQ(f.view->GetPageBitmapPos(), CPoint(750000, -33333));
    EXPECT_TRUE(f.doc.IsModified());
}

// ---------------------------------------------------------------------------------------
// Eraser and restore brush

TEST_F(Editing, EraserDragErasesTheBrushSquaresAndPaintsThemAtOnce)
{
    // The reference picture is taken before the tool is chosen, so it has neither brush nor
    // erasure in it.
    const QImage before = Screen();
    f.relay.mode = MODE_ERASER;
    Move({90, 90});
    Move({100, 100});
    Press({100, 100});
    // Painted within the press itself: no event has run since.
    const QImage atOnce = f.view->screen()
                              ->grabWindow(f.view->winId(), 0, 0, Viewport()->width(), Viewport()->height())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    // White at the centre of the brush straight after the press: the eraser paints without waiting
    // for the event loop.
    EXPECT_EQ(atOnce.pixel(100, 100), qRgb(255, 255, 255));
    Move({140, 100});
    Release({140, 100});
    const std::vector<_ERASERECT>& entries = f.page->m_EraseList.Entries();
    // The press makes one entry and the move to x 140 at least one more. How many there are in
    // between is left open.
    ASSERT_GE(entries.size(), 2u);
    // The brush is 32 pixels square and centred on the pointer, so at 100 it covers 84 to 116.
    // Flag 0 marks an erasure; the restore brush writes 1.
    EXPECT_EQ(entries.front().rect, CRect(84, 84, 116, 116));
    EXPECT_EQ(entries.front().flag, 0);
    EXPECT_TRUE(f.doc.IsModified());
    const QImage shot = Screen();
    EXPECT_NE(shot.pixel(100, 100), before.pixel(100, 100));
    // x 150 lies in the last square, 124 to 156, though the pointer stopped at 140. The point
    // (100, 200) is off the path and must keep its pixel.
    EXPECT_NE(shot.pixel(150, 100), before.pixel(150, 100));
    EXPECT_EQ(shot.pixel(100, 200), before.pixel(100, 200));
    // A second picture with no input in between must agree, so the erasure is not just something
    // painted for a moment.
    EXPECT_EQ(shot.pixel(100, 100), Screen().pixel(100, 100));
}

TEST_F(Editing, OutsideFormViewTheEraserWorksInImagePixels)
{
    const QImage before = ClickBrushOutsideFormView(MODE_ERASER);
    // A click without a drag leaves exactly one square.
    ASSERT_EQ(f.page->m_EraseList.GetCount(), 1);
    // Screen pixels 84 to 116 are image pixels 262.5 to 362.5 at 300 dpi over 96.
    EXPECT_EQ(f.page->m_EraseList.Entries().front().rect, CRect(262, 262, 362, 362));
    const QImage shot = Screen();
    EXPECT_NE(shot.pixel(100, 100), before.pixel(100, 100)) << "the square under the brush is erased";
    // Were 84 to 116 stored as image pixels unconverted, they would show at about 27 to 37 on the
    // screen, and (30, 30) would change.
    EXPECT_EQ(shot.pixel(30, 30), before.pixel(30, 30)) << "and not a square of screen-pixel numbers";
}

TEST_F(Editing, OutsideFormViewTheRestorePreviewCoversTheBrush)
{
    // Erases the whole image first, so a pixel that shows content again can come only from the
    // restore preview.
    f.page->m_EraseList = EraseListOf({{CRect(0, 0, 1200, 1200), 0}});
    f.view->OnToolbarFormview();
    f.view->SetViewScale(1);
    f.ScrollTo(CPoint(0, 0));
    const QImage erased = Screen();
    f.relay.mode = MODE_UNERASER;
    Move({90, 100});
    Move({100, 100});
    const QImage shot = Screen();
    // The brush's 32 screen pixels around (100, 100) show the image; beyond them it is erased.
    for (QPoint inside : {QPoint(100, 100), QPoint(86, 86), QPoint(114, 114)})
        EXPECT_NE(shot.pixel(inside), erased.pixel(inside)) << inside.x() << "," << inside.y();
    // The first two points are 4 pixels past the brush's edge of 84 or 116. The third is where the
    // square would appear if screen pixels were taken for image pixels.
    for (QPoint outside : {QPoint(80, 100), QPoint(100, 120), QPoint(30, 30)})
        EXPECT_EQ(shot.pixel(outside), erased.pixel(outside)) << outside.x() << "," << outside.y();
}

// Restoring does not remove the earlier erasure; it adds an entry with flag 1 after it, so the
// order of the list decides what shows.
TEST_F(Editing, OutsideFormViewTheRestoreBrushRestoresImagePixels)
{
    f.page->m_EraseList = EraseListOf({{CRect(0, 0, 1200, 1200), 0}});
    const QImage erased = ClickBrushOutsideFormView(MODE_UNERASER);
    ASSERT_EQ(f.page->m_EraseList.GetCount(), 2);
    // Screen pixels 84 to 116 are image pixels 262.5 to 362.5 at 300 dpi over 96.
    EXPECT_EQ(f.page->m_EraseList.Entries().back().rect, CRect(262, 262, 362, 362));
    EXPECT_EQ(f.page->m_EraseList.Entries().back().flag, 1);
    // Once the brush has gone, the restored square shows the image and the rest stays erased.
    f.relay.mode = MODE_SELECT;
    f.view->viewport()->update();
    const QImage shot = Screen();
    // These points are 4 pixels inside the brush's edges and the ones below 6 outside, which
    // leaves room for the rounding from 262.5 down to 262.
    for (QPoint inside : {QPoint(100, 100), QPoint(88, 88), QPoint(112, 112)})
        EXPECT_NE(shot.pixel(inside), erased.pixel(inside)) << inside.x() << "," << inside.y();
    for (QPoint outside : {QPoint(78, 100), QPoint(100, 122), QPoint(30, 30)})
        EXPECT_EQ(shot.pixel(outside), erased.pixel(outside)) << outside.x() << "," << outside.y();
}

// In form view a page pixel is an image pixel at 300 dpi, so the frame is handed over unchanged.
// Outside it, each edge is scaled by 300 / 96.
TEST_F(Editing, TheCropFrameIsHandedOverInImagePixels)
{
    f.relay.mode = MODE_COLCORRECTIONA;
    Drag({40, 40}, {100, 80});
    EXPECT_EQ(f.view->GetCropRectImagePixels(), f.view->CropTool().GetRect());
    // The first frame has to go before the view changes, or the second drag might take hold of it
    // instead of drawing a new one.
    f.view->CropTool().Kill();
    f.view->OnToolbarFormview();
    f.view->SetViewScale(1);
    f.relay.mode = MODE_CROP;
    Drag({40, 40}, {100, 80});
    const CRect page = f.view->CropTool().GetRect();
    // Without this, two empty rectangles could agree and the conversion would go untested.
    ASSERT_FALSE(page.IsRectEmpty());
    // Screen pixels at 96 dpi, image pixels at 300.
    EXPECT_EQ(f.view->GetCropRectImagePixels(),
              CRect(page.left * 300 / 96, page.top * 300 / 96, page.right * 300 / 96, page.bottom * 300 / 96));
}

TEST_F(Editing, RestoreBrushPreviewsAndRestores)
{
    // The list is replaced directly on the page, so the view has to be told to repaint before the
    // reference picture is taken.
    f.page->m_EraseList = EraseListOf({{CRect(0, 0, 400, 300), 0}});
    f.view->viewport()->update();
    const QImage erased = Screen();
    f.relay.mode = MODE_UNERASER;
    Move({60, 100});
    // Makes sure that the preview did show at (60, 100); otherwise finding it erased again later
    // would prove nothing.
    ASSERT_NE(Screen().pixel(60, 100), erased.pixel(60, 100));
    Move({100, 100});
    Move({110, 100});
    // Hovering shows the image under the brush as it would be restored, only there: where the
    // brush was before is erased again.
    QImage shot = Screen();
    EXPECT_NE(shot.pixel(110, 100), erased.pixel(110, 100));
    // The brush at 110 covers 94 to 126, so x 60 is well outside it and must have been repainted
    // as erased.
    EXPECT_EQ(shot.pixel(60, 100), erased.pixel(60, 100));
    EXPECT_EQ(shot.pixel(200, 200), erased.pixel(200, 200));
    EXPECT_EQ(f.page->m_EraseList.GetCount(), 1) << "a preview changes nothing";
    Press({110, 100});
    Release({110, 100});
    ASSERT_EQ(f.page->m_EraseList.GetCount(), 2);
    EXPECT_EQ(f.page->m_EraseList.Entries().back().flag, 1);
    // The pointer at (110, 100) plus and minus 16. The original erasure stays in front of this
    // entry.
    EXPECT_EQ(f.page->m_EraseList.Entries().back().rect, CRect(94, 84, 126, 116));
    EXPECT_TRUE(f.doc.IsModified());
}

// ---------------------------------------------------------------------------------------
// Selection

TEST_F(Editing, SelectBandCtrlToggleAndGroupDragWithSnap)
{
    // The band from (20, 20) to (200, 120) takes in the first two marks; the third, at (300, 250),
    // is the control.
    CheckMarkAt({60, 60});
    CheckMarkAt({160, 60});
    CheckMarkAt({300, 250});
    f.relay.mode = MODE_SELECT;
    Drag({20, 20}, {200, 120});
    EXPECT_TRUE(Objects().at(0)->IsSelected());
    EXPECT_TRUE(Objects().at(1)->IsSelected());
    EXPECT_FALSE(Objects().at(2)->IsSelected());
    const CRect a = Align(Objects().at(0));
    CPoint inside((a.left + a.right) / 2, (a.top + a.bottom) / 2);
    // Both calls convert the point in place and must run in this order, from text units to page
    // pixels to client pixels.
    f.view->UnitToPage(&inside);
    f.view->PageToClient(&inside);
    Click(QPoint(inside.x, inside.y), Qt::ControlModifier);
    EXPECT_FALSE(Objects().at(0)->IsSelected());
    // The second Ctrl+click selects the mark again, as the drag below needs both marks in the
    // group.
    Click(QPoint(inside.x, inside.y), Qt::ControlModifier);
    EXPECT_TRUE(Objects().at(0)->IsSelected());

    // Dragging a selected object moves the group; the release snaps it to the grid.
    f.relay.snap = true;
    // Switched on only now, so that the band and the clicks above are not affected by the grid.
    f.relay.grid = CSize(10000, 10000);
    const CRect b = Align(Objects().at(1));
    // 30 pixels are 10000 units, exactly one grid step.
    Drag(QPoint(inside.x, inside.y), QPoint(inside.x + 30, inside.y));
    for (int i : {0, 1}) {
        const CRect r = Align(Objects().at(i));
        // Each object is checked for itself: its left and bottom edges are on grid lines, and its
        // width is unchanged, so it was moved and not stretched.
        EXPECT_EQ(r.left % 10000, 0) << i;
        EXPECT_EQ(r.bottom % 10000, 0) << i;
        EXPECT_EQ(r.Width(), (i == 0 ? a : b).Width()) << i;
    }
    // Snapping takes the left edge back by less than one step, so after a drag of a full step it
    // is still to the right of where it began.
    EXPECT_GT(Align(Objects().at(0)).left, a.left);
}

TEST_F(Editing, CropHandlesShowTheirCursors)
{
    // The frame runs from 100 to 200 both ways, so the hover points are its left edge, top left
    // corner, bottom edge, inside and top right corner.
    f.relay.mode = MODE_CROP;
    Drag({100, 100}, {200, 200});
    const struct {
        QPoint at;
        int cursor;
    } hovers[] = {{{100, 150}, IDC_SIZEWE}, {{100, 100}, IDC_SIZENWSE}, {{150, 200}, IDC_SIZENS},
                  {{150, 150}, IDC_SIZEALL}, {{200, 100}, IDC_SIZENESW}};
    for (const auto& h : hovers) {
        Move(h.at);
        EXPECT_EQ(f.view->GetShownCursor().shape(), LoadStandardCursor(h.cursor).shape()) << h.at.x() << "," << h.at.y();
    }
    // Away from the frame the cursor is the tool's own again.
    Move({300, 250});
    EXPECT_EQ(f.view->GetShownCursor().shape(), CKestraneView::GetCurrentCursor().shape());
}

// ---------------------------------------------------------------------------------------
// Activation, deletion, keys

TEST_F(Editing, AnEmptyNewTextBoxGoesAwayWithItsFieldOnDeactivation)
{
    // The box is left empty on purpose. The click with the other tool deactivates it, which
    // removes both the box and its field, so the check mark ends up at index 0.
    f.relay.mode = MODE_TEXT;
    Click({50, 50});
    ASSERT_EQ(Fields(), 1);
    f.relay.mode = MODE_CHECKMARK;
    Click({200, 200});
    ASSERT_EQ(Objects().size(), 1);
    EXPECT_NE(At<CTranspCheckMark>(0), nullptr);
    EXPECT_EQ(Fields(), 1) << "only the check mark's field is left";
    EXPECT_EQ(f.doc.GetNewTextBox(), nullptr);
    EXPECT_TRUE(f.doc.IsModified());
}

TEST_F(Editing, AnEmptyNewTextBoxStaysWhenARecordFillsItsFieldOrItIsAFormField)
{
    f.relay.mode = MODE_TEXT;
    Click({50, 50});
    // The box itself stays empty, but its field has a value in a record, and removing the field
    // would lose that value.
    f.page->m_DBTable.AddRecord();
    f.page->m_DBTable.SetFieldValue(0, 0, CVariant("kept"));
    // The announced change to crop mode drops the active object, and that is the moment an empty
    // box would be removed.
    SetMode(MODE_CROP);
    EXPECT_EQ(Objects().size(), 1);
    EXPECT_EQ(Fields(), 1);

    // A form field: a box that went through a save of fields with nothing selected.
    SetMode(MODE_TEXT);
    Click({150, 150});
    auto* box = At<CTranspText>(1);
    ASSERT_NE(box, nullptr);
    MakeFormField(box);
    // Guards the premise: if the save had not made it a form field, the box would be an ordinary
    // empty one and should go.
    ASSERT_TRUE(box->IsFieldObject());
    SetMode(MODE_CROP);
    EXPECT_EQ(Objects().size(), 2);
}

TEST_F(Editing, TheInitialUpdateActivatesTheFirstFormField)
{
    // Comes first in the list, so activating simply the first object would give the wrong result.
    CheckMarkAt({40, 40});
    CPoint at(100, 100);
    auto* box = dynamic_cast<CTranspText*>(f.view->CreateTextBox("", &at, false));
    ASSERT_NE(box, nullptr);
    MakeFormField(box);
    // The box became a form field after it was put on the page, so the page refreshes its field
    // objects before the view looks for one.
    f.page->UpdateFieldObjects();
    f.view->OnInitialUpdate();
    EXPECT_EQ(f.view->GetActiveObject(), box);
}

TEST_F(Editing, DeleteActivatesTheNeighbourAndKeepsTheOtherFieldsValues)
{
    for (int i = 0; i < 3; ++i)
        CheckMarkAt(CPoint(50 + 100 * i, 100));
    // The record is added once the three fields exist; they get the values 10, 11 and 12.
    f.page->m_DBTable.AddRecord();
    for (int i = 0; i < 3; ++i)
        f.page->m_DBTable.SetFieldValue(0, i, CVariant(long(10 + i)));
    // Kept as pointers, because the indices shift with each deletion.
    CTranspBaseClass* first = Objects().at(0);
    CTranspBaseClass* third = Objects().at(2);
    f.view->ActivateObject(Objects().at(1));
    Key(Qt::Key_Delete);
    ASSERT_EQ(Objects().size(), 2);
    EXPECT_EQ(f.view->GetActiveObject(), first) << "the object before it in the list";
    EXPECT_EQ(f.page->m_DBTable.GetFieldValue(0, 0).GetString(), CString("10"));
    // The middle field went with its mark, so column 1 now holds the 12 that was in column 2.
    EXPECT_EQ(f.page->m_DBTable.GetFieldValue(0, 1).GetString(), CString("12"));
    // The first of the list: the new first becomes active; the last one hides the caret.
    Key(Qt::Key_Delete);
    EXPECT_EQ(f.view->GetActiveObject(), third);
    Key(Qt::Key_Delete);
    EXPECT_EQ(f.view->GetActiveObject(), nullptr);
    EXPECT_TRUE(Objects().isEmpty());
    EXPECT_EQ(Fields(), 0);
}

// With a text box active the key edits the text and leaves the object alone. Home puts the caret
// before the "a", so that is the letter removed.
TEST_F(Editing, DeleteKeyInATextBoxDeletesACharacter)
{
    f.relay.mode = MODE_TEXT;
    Click({50, 50});
    QTest::keyClicks(f.view.get(), "abc");
    Key(Qt::Key_Home);
    Key(Qt::Key_Delete);
    ASSERT_EQ(Objects().size(), 1);
    EXPECT_EQ(At<CTranspText>(0)->GetText(), CString("bc"));
}

TEST_F(Editing, TabCyclesTheObjects)
{
    const struct {
        int objects;
        int active; // -1 none
        int expectActive;
        // With nothing active, Tab goes to the first object and reports a wrap, as it does after
        // the last one. An empty page reports a wrap too and activates nothing.
        bool wrapped;
    } cases[] = {{1, -1, 0, true}, {3, 2, 0, true}, {3, 0, 1, false}, {0, -1, -1, true}};
    for (const auto& c : cases) {
        // A view of its own for each case, so no object or activation carries over.
        ViewFixture g(CellImage(400, 400), 300);
        for (int i = 0; i < c.objects; ++i) {
            CPoint p(40 + 60 * i, 80);
            g.view->CreateCheckMark(&p, false);
        }
        if (c.active >= 0)
            g.view->ActivateObject(g.page->Objects().at(c.active));
        EXPECT_EQ(g.view->ProcessTabKey(), c.wrapped) << c.objects << " " << c.active;
        CTranspBaseClass* expected = c.expectActive >= 0 ? g.page->Objects().at(c.expectActive) : nullptr;
        EXPECT_EQ(g.view->GetActiveObject(), expected) << c.objects << " " << c.active;
    }
    // The Tab key itself cycles instead of moving the focus.
    CheckMarkAt({40, 40});
    CheckMarkAt({140, 40});
    // The view needs the focus first, as otherwise there would be none for Tab to move away.
    f.view->setFocus();
    Key(Qt::Key_Tab);
    EXPECT_EQ(f.view->GetActiveObject(), Objects().at(0));
    Key(Qt::Key_Tab);
    EXPECT_EQ(f.view->GetActiveObject(), Objects().at(1));
}

TEST_F(Editing, CtrlAltArrowMovesTheActiveObjectByOnePagePixel)
{
    CTranspBaseClass* mark = CheckMarkAt({100, 100}, true);
    const CRect before = Align(mark);
    Key(Qt::Key_Right, Qt::ControlModifier | Qt::AltModifier);
    // One page pixel is 333.3 units, rounded to 333.
    EXPECT_EQ(Align(mark).left - before.left, 333);
    // Shift with Alt moves the object just as Ctrl with Alt does.
    Key(Qt::Key_Down, Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(Align(mark).top - before.top, 333);
    // Without Alt the key goes to the object, which does not move a check mark.
    Key(Qt::Key_Right, Qt::ControlModifier);
    // Still the offset from the first move.
    EXPECT_EQ(Align(mark).left - before.left, 333);
}

// Of the modes listed, only select keeps the selection. The active object survives the text, check
// mark, rectangle, polygon and eraser modes.
TEST_F(Editing, ModeChangesDropTheActiveObjectOrTheSelection)
{
    const struct {
        int mode;
        bool keepsActive, keepsSelection;
    } cases[] = {
        {MODE_TEXT, true, false},      {MODE_CHECKMARK, true, false},  {MODE_ZOOMIN, false, false},
        {MODE_ZOOMOUT, false, false},  {MODE_CROP, false, false},      {MODE_REFPOINTS, false, false},
        {MODE_BASEPOINT, false, false}, {MODE_RECTANGLE, true, false}, {MODE_POLYGON, true, false},
        {MODE_SELECT, false, true},    {MODE_RIGHTBASEPOINT, false, false}, {MODE_ERASER, true, false},
        {MODE_COLCORRECTIONA, false, false}, {MODE_COLCORRECTIONB, false, false},
    };
    // Two separate marks, so that losing the activation and losing the selection can be told
    // apart.
    CTranspBaseClass* active = CheckMarkAt({60, 60});
    CTranspBaseClass* selected = CheckMarkAt({200, 60});
    for (const auto& c : cases) {
        // Both states are set up again for each case, since the mode before may have dropped
        // either.
        f.view->ActivateObject(active);
        selected->SetSelected(true);
        SetMode(c.mode);
        EXPECT_EQ(f.view->GetActiveObject() == active, c.keepsActive) << c.mode;
        EXPECT_EQ(selected->IsSelected(), c.keepsSelection) << c.mode;
    }
}

TEST_F(Editing, BarsFollowActivationAndUndo)
{
    // Set before the mark is made, as the mark takes its colour when it is created.
    f.relay.lineColor = RGB(255, 0, 0);
    CTranspBaseClass* mark = CheckMarkAt({100, 100});
    f.relay.mode = MODE_CHECKMARK;
    CRect r;
    mark->GetBoundsRect(&r);
    // The bounds are used as client pixels without conversion, unlike the align rectangle, which
    // is in text units.
    Click(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    EXPECT_EQ(f.view->GetActiveObject(), mark);
    ASSERT_FALSE(f.relay.colorsShown.empty());
    EXPECT_EQ(f.relay.colorsShown.back(), RGB(255, 0, 0));
    // The colour box recolours the active shape (shown first: its first paint is its first
    // undo state); undo brings the old colour back to the bars.
    CRect band(150, 150, 250, 220);
    CTranspBaseClass* shape = f.view->CreateRectangle(&band, true);
    ASSERT_EQ(f.view->GetActiveObject(), shape);
    // Grabbing the window runs the pending paint, which gives the shape the first undo state that
    // OnEditUndo returns to.
    Screen();
    f.view->SetLineColor(RGB(0, 0, 255));
    COLORREF now = 0;
    dynamic_cast<CTranspGraphClass*>(shape)->GetColor(&now);
    EXPECT_EQ(now, RGB(0, 0, 255));
    COLORREF markColor = 0;
    dynamic_cast<CTranspGraphClass*>(mark)->GetColor(&markColor);
    EXPECT_EQ(markColor, RGB(255, 0, 0)) << "only the active object takes the colour";
    f.view->OnEditUndo();
    EXPECT_EQ(f.relay.colorsShown.back(), RGB(255, 0, 0));

    // A text box's style goes to the bars without restyling the selected boxes.
    TEXTSTYLE big = DefaultTextStyle();
    // The box made with the default style takes this size from the relay, and activating it sends
    // the same size back to the bars.
    big.size = 30;
    f.relay.textStyle = big;
    CPoint at(50, 250);
    auto* box = dynamic_cast<CTranspText*>(f.view->CreateTextBoxDefault("x", &at, true));
    ASSERT_NE(box, nullptr);
    ASSERT_FALSE(f.relay.stylesShown.empty());
    EXPECT_EQ(f.relay.stylesShown.back().size, 30);
}

TEST_F(Editing, TheBarsStyleRestylesTheSelectedAndActiveBoxesButNotOnItsWayBack)
{
    CPoint a(40, 60), b(40, 160), c(40, 260);
    auto* first = dynamic_cast<CTranspText*>(f.view->CreateTextBox("one", &a, false));
    auto* second = dynamic_cast<CTranspText*>(f.view->CreateTextBox("two", &b, false));
    auto* third = dynamic_cast<CTranspText*>(f.view->CreateTextBox("three", &c, false));
    ASSERT_TRUE(first && second && third);
    auto size = [](CTranspText* box) {
        TEXTSTYLE s;
        box->GetTextStyle(&s);
        return s.size;
    };
    // The two later styles are 12 and 4 above this size, so a wrong size also tells which style
    // reached the box.
    const int original = size(first);
    first->SetSelected(true);
    second->SetSelected(true);
    // Activating a box shows its style; the frame hands it back, which must not restyle the
    // selected boxes.
    TEXTSTYLE other = DefaultTextStyle();
    other.size = original + 12;
    third->SetTextStyle(&other, false);
    // Plays the frame that answers a shown style by setting it on the view at once. Taken for a
    // user's choice, it would bring the two selected boxes to original + 12.
    f.relay.echoTextStyle = [&](const TEXTSTYLE* style) { f.view->SetTextStyle(style); };
    f.view->ActivateObject(third);
    EXPECT_EQ(size(first), original);
    EXPECT_EQ(size(second), original);
    // A style chosen in the bar restyles the selection and the active box.
    f.relay.echoTextStyle = nullptr;
    TEXTSTYLE chosen = DefaultTextStyle();
    chosen.size = original + 4;
    f.view->SetTextStyle(&chosen);
    EXPECT_EQ(size(first), original + 4);
    EXPECT_EQ(size(second), original + 4);
    // The third box is active but not selected, and goes from original + 12 to original + 4.
    EXPECT_EQ(size(third), original + 4);
}

// An object is deleted only after its copy succeeded. With the clipboard held open the cut leaves
// the object and its field; once it is closed, the same command removes them.
TEST_F(Editing, CutKeepsTheObjectWhenTheClipboardFails)
{
    CTranspBaseClass::SetClipboardFormat(RegisterClipboardFormat("Corvid Applications Transparent Objects"));
    CheckMarkAt({100, 100}, true);
    // Another session holds the clipboard: the copy fails.
    ASSERT_TRUE(OpenClipboard());
    f.view->OnEditCut();
    CloseClipboard();
    EXPECT_EQ(Objects().size(), 1);
    EXPECT_EQ(Fields(), 1);
    f.view->OnEditCut();
    EXPECT_TRUE(Objects().isEmpty());
    EXPECT_TRUE(IsClipboardFormatAvailable(CTranspBaseClass::GetClipboardFormat()));
}

// A selection travels in the second clipboard format, the active object in the first. The marks
// here are selected but not active.
TEST_F(Editing, CutOfASelectionDeletesOnlyWhatReachedTheClipboard)
{
    CTranspBaseClass::SetClipboardFormat2(RegisterClipboardFormat("Corvid Applications Transparent Objects Fmt 2"));
    CheckMarkAt({100, 100})->SetSelected(true);
    CheckMarkAt({200, 100})->SetSelected(true);
    // Another session holds the clipboard: nothing is copied, so nothing goes.
    ASSERT_TRUE(OpenClipboard());
    f.view->OnEditCut();
    CloseClipboard();
    EXPECT_EQ(Objects().size(), 2);
    // The failed cut is silent: no message box was raised.
    EXPECT_TRUE(ui.Boxes().empty());
    f.view->OnEditCut();
    EXPECT_TRUE(Objects().isEmpty());
    EXPECT_TRUE(IsClipboardFormatAvailable(CTranspBaseClass::GetClipboardFormat2()));
}

TEST_F(Editing, PicturesLoadOrLeaveThePageAloneAndRotateThroughTheDialog)
{
    // The process number keeps test runs going on side by side from sharing the file.
    const QString path = QDir::temp().filePath(QStringLiteral("picture-%1.png").arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(CellImage(40, 20).save(path));
    CPoint at(50, 50);
    EXPECT_EQ(f.view->CreateImageObject("/nonexistent/picture.png", &at, true), nullptr);
    EXPECT_TRUE(Objects().isEmpty());
    // A failed load must leave neither an object nor the modified flag behind.
    EXPECT_FALSE(f.doc.IsModified());

    CTranspBaseClass* picture = f.view->CreateImageObject(path.toUtf8().constData(), &at, true);
    // Removed before the next assertion can end the test. The rotation below then works without
    // the file.
    QFile::remove(path);
    ASSERT_NE(picture, nullptr);
    // A picture is named before it loads: the one that failed used up "Image0".
    EXPECT_EQ(picture->GetObjectName(), CString("Image1"));
    EXPECT_EQ(Fields(), 0);
    CCmdUI rotate(ID_EDIT_ROTATE_IMAGE);
    EXPECT_TRUE(f.view->OnUpdateCmdUI(rotate));
    EXPECT_TRUE(rotate.IsEnabled());
    // The answer is set up before the command, which opens the dialog and waits for it. It enters
    // 90 degrees and accepts.
    ui.OnModal([](const ModalRequest& request) {
        request.dialog->findChild<QDoubleSpinBox*>(QStringLiteral("Angle"))->setValue(90.0);
        return IDOK;
    });
    f.view->OnEditRotateImage();
    LBitmapBase turned;
    ASSERT_TRUE(dynamic_cast<CTranspImage*>(picture)->GetBitmap(&turned));
    // A quarter turn swaps the sides: 40 x 20 becomes 20 x 40.
    EXPECT_EQ(turned.GetWidth(), 20);
    EXPECT_EQ(turned.GetHeight(), 40);
    // Add to collection hands the shelf the object's block.
    f.view->OnEditAddToCollection();
    ASSERT_EQ(f.relay.collected.size(), 1u);
    EXPECT_EQ(CTranspBaseClass::GetObDataKind(f.relay.collected.front()), int(OBDATA_IMAGE));
}

TEST_F(Editing, EditCommandsFollowTheActiveObjectAndTheSelection)
{
    // Also expects the view to handle each command, since a command that nobody handled would say
    // nothing about its state. The local ui hides the fixture's member of that name.
    auto enabled = [&](unsigned id) {
        CCmdUI ui(id);
        EXPECT_TRUE(f.view->OnUpdateCmdUI(ui)) << id;
        return ui.IsEnabled();
    };
    for (unsigned id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_DELETE, ID_EDIT_UNDO, ID_EDIT_REDO, ID_EDIT_ADD_TO_COLLECTION,
                        ID_EDIT_ROTATE_IMAGE, ID_EDIT_ALIGN_TO_GRID})
        EXPECT_FALSE(enabled(id)) << id;
    CheckMarkAt({100, 100})->SetSelected(true);
    EXPECT_TRUE(enabled(ID_EDIT_DELETE));
    EXPECT_TRUE(enabled(ID_EDIT_CUT));
    // Adding to the collection needs an active object; a selection is not enough.
    EXPECT_FALSE(enabled(ID_EDIT_ADD_TO_COLLECTION));
    f.relay.mode = MODE_CHECKMARK;
    CRect r;
    Objects().at(0)->GetBoundsRect(&r);
    Click(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    // Lets the mark be painted before the undo state is asked for.
    Screen();
    EXPECT_TRUE(enabled(ID_EDIT_ADD_TO_COLLECTION));
    EXPECT_TRUE(enabled(ID_EDIT_UNDO)) << "the click changed the mark";
    // The active object is a check mark, not a picture.
    EXPECT_FALSE(enabled(ID_EDIT_ROTATE_IMAGE));
}

TEST_F(Editing, ContextMenuStates)
{
    // Nothing is selected or active yet. Selecting enables delete and align, and activating
    // enables the collection as well.
    auto states = f.view->ContextMenuStates();
    EXPECT_FALSE(states[ID_EDIT_DELETE]);
    EXPECT_FALSE(states[ID_EDIT_ADD_TO_COLLECTION]);
    EXPECT_FALSE(states[ID_EDIT_ALIGN_TO_GRID]);
    CheckMarkAt({100, 100})->SetSelected(true);
    states = f.view->ContextMenuStates();
    EXPECT_TRUE(states[ID_EDIT_DELETE]);
    EXPECT_FALSE(states[ID_EDIT_ADD_TO_COLLECTION]);
    EXPECT_TRUE(states[ID_EDIT_ALIGN_TO_GRID]);
    f.view->ActivateObject(Objects().at(0));
    EXPECT_TRUE(f.view->ContextMenuStates()[ID_EDIT_ADD_TO_COLLECTION]);
    f.view->OnContextMenu(QPoint(10, 10));
    auto* menu = f.view->findChild<QWidget*>(QStringLiteral("ViewContextMenu"));
    ASSERT_NE(menu, nullptr);
    // Closed here so that the popup does not stay open after the test.
    menu->close();
}

TEST_F(Editing, AReleaseInTheMarginWarnsOnceTheGestureIsOver)
{
    f.relay.printerOffset = CPoint(150, 150);
    f.relay.printerMM = CSize(100, 100);
    // The view takes over the printer's values in this call, so they are set before it.
    f.view->UpdatePrinterSettings();
    f.relay.warnOutsidePrintable = true;
    f.relay.mode = MODE_CHECKMARK;
    Click({50, 50});
    EXPECT_TRUE(ui.Boxes().isEmpty()) << "no box inside the mouse handler";
    // The warning waits for the event loop, so that a modal box does not open while the mouse
    // release is still being handled.
    QCoreApplication::processEvents();
    ASSERT_EQ(ui.Boxes().size(), 1);
    EXPECT_EQ(ui.Boxes().front().helpId, unsigned(IDP_OUTSIDE_PRINTABLE));
    Click({200, 200});
    QCoreApplication::processEvents();
    // (200, 200) is past the offset of 150, so no second box comes even after the queue has run.
    EXPECT_EQ(ui.Boxes().size(), 1);
}

// ---------------------------------------------------------------------------------------
// Faults that must not come back

TEST_F(Editing, APolygonInProgressIsAbandonedWhenTheModeOrPageChanges)
{
    // A second page to switch to further down.
    f.doc.AppendPage(new PAGEINFO(&f.doc));
    f.relay.mode = MODE_POLYGON;
    Click({20, 20});
    Click({100, 20});
    ASSERT_TRUE(f.view->PolygonTool().IsStarted());
    // Uses the announced change, as writing the relay's mode alone would not tell the view to
    // abandon the polygon.
    SetMode(MODE_RECTANGLE);
    EXPECT_FALSE(f.view->PolygonTool().IsStarted());
    EXPECT_TRUE(f.view->PolygonTool().GetPoints().empty());
    SetMode(MODE_POLYGON);
    Click({20, 20});
    f.view->SetActivePage(1);
    EXPECT_FALSE(f.view->PolygonTool().IsStarted());
    // The next click starts a new polygon on the page shown.
    Click({50, 50});
    // Exactly one point: the (20, 20) clicked on the other page has not been carried over.
    EXPECT_EQ(f.view->PolygonTool().GetPoints(), std::vector<CPoint>{CPoint(50, 50)});
}

TEST_F(Editing, AZeroGridStepLeavesPointsAndObjectsAlone)
{
    f.relay.snap = true;
    // A zero step on one axis switches snapping off for both: y stays at 16667 although its step
    // of 10000 is usable.
    f.relay.grid = CSize(0, 10000);
    f.relay.mode = MODE_TEXT;
    Click({50, 50});
    ASSERT_EQ(Objects().size(), 1);
    EXPECT_EQ(At<CTranspText>(0)->GetPosition(), CPoint(16667, 16667));
    CTranspBaseClass* mark = CheckMarkAt({120, 130});
    const CRect before = Align(mark);
    f.relay.grid = CSize(-5, 0);
    f.view->SnapObjectToGrid(mark);
    // Negative steps count as no grid as well, so the mark must not move at all.
    EXPECT_EQ(Align(mark), before);

    // The arithmetic: a point goes to the line at or left of it and strictly below it; an
    // edge on a line stays.
    const struct {
        CPoint in;
        CSize step;
        CPoint point;
    } points[] = {{{25, 40}, {10, 10}, {20, 50}}, {{25, 41}, {10, 10}, {20, 50}}, {{25, 41}, {0, 0}, {25, 41}}};
    // With a step of 10, x 25 goes back to 20. A y of 40 is on a line and still goes on to 50, the
    // same as 41 does.
    for (const auto& p : points)
        EXPECT_EQ(SnapPointUnits(p.in, p.step), p.point);
    // The result holds the snapped left and bottom edges. Here a bottom of 40 stays, where a point
    // would have moved to 50.
    EXPECT_EQ(SnapEdgesUnits(CRect(25, 0, 30, 40), CSize(10, 10)), CPoint(20, 40));
    EXPECT_EQ(SnapEdgesUnits(CRect(25, 0, 30, 41), CSize(10, 10)), CPoint(20, 50));
    EXPECT_EQ(SnapEdgesUnits(CRect(25, 0, 30, 41), CSize(-1, 0)), CPoint(25, 41));
}

TEST(JoinPage, AFailedCompletionTakesTheObjectOffWithoutTouchingOtherFields)
{
    CKestraneDoc doc;
    doc.AppendPage(new PAGEINFO(&doc));
    PAGEINFO& page = *doc.GetPageInfo(0);
    // Joins a mark to the page with a completion step that can make a field, throw, or do neither.
    // The mark is handed over as a unique_ptr, so the caller has nothing to free after a failure.
    auto addMark = [&](bool makeField, bool fail) {
        return JoinPage(page, std::make_unique<CTranspCheckMark>(nullptr, 0, 0, 0, 0, 0), [&](CTranspBaseClass*) {
            if (makeField)
                page.m_DBTable.AddField("f");
            if (fail)
                throw std::runtime_error("a later step failed");
        });
    };
    // The good case comes first, to put an object, a field and a value in place that the failures
    // could damage.
    ASSERT_NE(addMark(true, false), nullptr);
    page.m_DBTable.AddRecord();
    page.m_DBTable.SetFieldValue(0, 0, CVariant("first"));
    // The field was made, then a step failed; and a step that made no field at all.
    EXPECT_THROW(addMark(true, true), std::runtime_error);
    // The step does not throw here, yet making no field counts as a failure. Undoing it by
    // dropping the last field would delete the first mark's.
    EXPECT_THROW(addMark(false, false), std::runtime_error);
    EXPECT_EQ(page.Objects().size(), 1);
    // The field made before the exception is gone again, and the first one still holds its value.
    EXPECT_EQ(page.m_DBTable.GetFieldCount(), 1);
    EXPECT_EQ(page.m_DBTable.GetFieldValue(0, 0).GetString(), CString("first"));
}

} // namespace
