// The page image's resolution and size dialogs as the user drives them: what typing keeps,
// what OK refuses, and the resolution a new printed size gives.
#include "dialogs/ImageChangeDialog.h"
#include "dialogs/ImageResolution.h"
#include "imaging/LBitmapBase.h"
#include "platform/Geometry.h"
#include "platform/LanguageResources.h"
#include "platform/StringIds.h"
#include "support/TestEnv.h"

#include <QDoubleSpinBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// The ids of the message boxes shown since the last call.
QList<unsigned> BoxesShown()
{
    // The ids are copied before Clear empties the list, so each call returns only what was shown
    // since the one before.
    QList<unsigned> ids;
    for (const MessageBoxRequest& box : testenv::Ui().Boxes())
        ids << box.helpId;
    testenv::Ui().Clear();
    return ids;
}

TEST(ImageResolution, TypingKeepsUnsignedWholeNumbersAndOkRefusesZero)
{
    // The boxes are kept in one place for all tests, so those left by an earlier test are dropped
    // first.
    testenv::Ui().Clear();
    CImageResolution dialog;
    dialog.SetResolution(200);
    EXPECT_EQ(dialog.m_strResolution, QStringLiteral("200"));
    const struct {
        const char* typed;
        const char* kept;
    } typing[] = {{"2000", "2000"}, {"-5", "2000"}, {"20a", "2000"}, {"+0", "+0"}, {"1234567", "+0"}, {"", ""}};
    // The rows run on one dialog and build on each other: a refused text leaves the one kept
    // before it. So "-5" and "20a" still show 2000, and "1234567" leaves "+0". Empty text is
    // allowed, or the edit could not be cleared for retyping.
    for (const auto& t : typing) {
        dialog.OnEditChange(QString::fromLatin1(t.typed));
        EXPECT_EQ(dialog.m_strResolution, QString::fromLatin1(t.kept)) << t.typed;
    }
    for (const char* refused : {"+0", "0", "", "+"}) {
        // The field is set directly, past the filter for typing, so OnOK is tested alone. "+0" may
        // be typed but is refused here.
        dialog.m_strResolution = QString::fromLatin1(refused);
        EXPECT_FALSE(dialog.OnOK()) << refused;
        EXPECT_EQ(BoxesShown(), QList<unsigned>{IDS_BAD_RESOLUTION}) << refused;
    }
    dialog.m_strResolution = QStringLiteral("300");
    EXPECT_TRUE(dialog.OnOK());
    EXPECT_TRUE(BoxesShown().isEmpty());
    EXPECT_EQ(dialog.GetResolution(), 300);
    // Text that does not read as a number gives 0, a value OnOK does not accept.
    dialog.m_strResolution = QStringLiteral("x");
    EXPECT_EQ(dialog.GetResolution(), 0);
}

TEST(NoResolutionDialog, SignsMayBeTypedButOnlyPositiveValuesPass)
{
    testenv::Ui().Clear();
    CNoResolutionDialog dialog;
    // This dialog keeps the minus sign while typing, unlike the one above, so the check for a
    // positive value rests with OnOK.
    dialog.OnEditChange(QStringLiteral("-72"));
    EXPECT_EQ(dialog.GetResolution(), -72);
    EXPECT_FALSE(dialog.OnOK());
    dialog.OnEditChange(QStringLiteral("0"));
    EXPECT_FALSE(dialog.OnOK());
    EXPECT_EQ(BoxesShown(), (QList<unsigned>{IDS_BAD_RESOLUTION, IDS_BAD_RESOLUTION}));
    // Six characters are refused and the "0" typed before them stays.
    dialog.OnEditChange(QStringLiteral("123456"));
    EXPECT_EQ(dialog.m_strResolution, QStringLiteral("0")) << "five characters at most";
    dialog.OnEditChange(QStringLiteral("96"));
    EXPECT_TRUE(dialog.OnOK());
    EXPECT_EQ(dialog.GetResolution(), 96);
}

class ResizeDlg : public ::testing::Test {
protected:
    ResizeDlg()
    {
        // EXPECT is used below because ASSERT cannot be used in a constructor. The image is 1700 /
        // 200 = 8.5 inches wide and 2200 / 200 = 11 inches high.
        testenv::Ui().Clear();
        // A letter page at 200 dpi; the sheet and printable area in page pixels.
        EXPECT_TRUE(d.SetImage(1700, 2200, 200, 200, 1700, 2200, 1600, 2000));
    }
    CPoint NewResolution(int* fit = nullptr)
    {
        CPoint r;
        // The flag starts at -1, which is neither of the values the tests expect, so they also
        // show that GetNewResolution wrote it.
        int f = -1;
        d.GetNewResolution(&r.x, &r.y, &f);
        if (fit)
            *fit = f;
        return r;
    }
    CResizeDlg d;
};

TEST_F(ResizeDlg, OpensWithTheSizeInInchesAndAWidthGivesTheHeightAndResolution)
{
    EXPECT_EQ(d.m_strWidth, QStringLiteral("8.500"));
    EXPECT_EQ(d.m_strHeight, QStringLiteral("11.000"));
    // Doubling the width doubles the height. The pixels stay the same, so 1700 of them over 17
    // inches give 100 dpi.
    d.OnWidthChanged(QStringLiteral("17"));
    EXPECT_EQ(d.m_strHeight, QStringLiteral("22.000"));
    EXPECT_TRUE(d.OnOK());
    int fit = -1;
    EXPECT_EQ(NewResolution(&fit), CPoint(100, 100));
    EXPECT_EQ(fit, 0);
    // The height decides only through the width it writes.
    d.OnHeightChanged(QStringLiteral("5.5"));
    // 5.5 inches of height make 5.5 * 1700 / 2200 = 4.25 inches of width, and 1700 / 4.25 gives
    // 400 dpi.
    EXPECT_EQ(d.m_strWidth, QStringLiteral("4.250"));
    EXPECT_EQ(NewResolution(), CPoint(400, 400));
}

TEST_F(ResizeDlg, UnitsConvertBothWaysAndASecondClickChangesNothing)
{
    // The sizes are multiplied by 25.4: 8.5 inches become 215.9 mm. Choosing the unit already in
    // use must not convert again, which would give 5483.86.
    d.OnUnit(CResizeDlg::MILLIMETRES);
    EXPECT_EQ(d.m_strWidth, QStringLiteral("215.900"));
    EXPECT_EQ(d.m_strHeight, QStringLiteral("279.400"));
    d.OnUnit(CResizeDlg::MILLIMETRES);
    EXPECT_EQ(d.m_strWidth, QStringLiteral("215.900"));
    EXPECT_EQ(NewResolution(), CPoint(200, 200));
    d.OnUnit(CResizeDlg::INCHES);
    EXPECT_EQ(d.m_strWidth, QStringLiteral("8.500"));
    double w = 0, h = 0;
    // This follows the switch back to inches because the result is in the current unit: 254 pixels
    // at 200 dpi are 1.27 inches.
    d.ConvertPixelsToUnits(254, 508, &w, &h);
    EXPECT_DOUBLE_EQ(w, 1.27);
    EXPECT_DOUBLE_EQ(h, 2.54);
}

TEST_F(ResizeDlg, TheWindowsLabelsComeFromTheLanguageFileAndItsUnitRadiosConvert)
{
    const std::pair<int, unsigned> radios[] = {{CResizeDlg::IDC_INCHES, IDS_RESIZE_INCHES},
                                               {CResizeDlg::IDC_MILLIMETRES, IDS_RESIZE_MILLIMETRES},
                                               {CResizeDlg::IDC_FIT_PAGE, IDS_RESIZE_FIT_PAGE},
                                               {CResizeDlg::IDC_FIT_PRINTABLE, IDS_RESIZE_FIT_PRINTABLE},
                                               {CResizeDlg::IDC_USER_DEFINED, IDS_RESIZE_USER_DEFINED}};
    // The handler runs while DoModal has the dialog open. Both of its returns are cast to int,
    // since a lambda without a stated return type needs the same type in each.
    testenv::Ui().OnModal([&](const ModalRequest& request) {
        auto* dialog = qobject_cast<QDialog*>(request.dialog);
        if (!dialog)
            return int(IDCANCEL);
        QStringList labels;
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            labels << label->text();
        EXPECT_TRUE(labels.contains(ResString(IDS_RESIZE_WIDTH))) << labels.join(u'|').toStdString();
        EXPECT_TRUE(labels.contains(ResString(IDS_RESIZE_HEIGHT)));
        for (const auto& [id, text] : radios) {
            auto* radio = dialog->findChild<QRadioButton*>(QString::number(id));
            // The pointer is tested first in the condition, so a missing button fails the check
            // instead of being dereferenced.
            EXPECT_TRUE(radio && radio->text() == ResString(text) && !radio->text().isEmpty()) << id;
        }
        // Clicking the real button shows that the window is connected to OnUnit and that the edit
        // is refreshed with the converted text.
        dialog->findChild<QRadioButton*>(QString::number(CResizeDlg::IDC_MILLIMETRES))->click();
        EXPECT_EQ(dialog->findChild<QLineEdit*>(QString::number(CResizeDlg::IDC_WIDTH))->text(),
                  QStringLiteral("215.900"));
        dialog->reject();
        return int(IDCANCEL);
    });
    EXPECT_EQ(d.DoModal(nullptr), IDCANCEL);
}

TEST_F(ResizeDlg, FittingKeepsTheRatioFloorsThePixelsAndDisablesTheEdits)
{
    // Printable 1600 x 2000: the height reaches it first (2000 / 2200), 1545.45 floors to 1545.
    d.OnSizeMode(CResizeDlg::FIT_PRINTABLE);
    EXPECT_FALSE(d.EditsEnabled());
    // The smaller of 1600 / 1700 and 2000 / 2200 decides, so the image keeps its shape inside the
    // area. 1545 pixels at 200 dpi are 7.725 inches and 2000 are 10.
    EXPECT_EQ(d.m_strWidth, QStringLiteral("7.725"));
    EXPECT_EQ(d.m_strHeight, QStringLiteral("10.000"));
    int fit = 0;
    // 1700 / 7.725 is about 220.06 and 2200 / 10 is 220, so both directions come out as 220 once
    // the first is made whole.
    EXPECT_EQ(NewResolution(&fit), CPoint(220, 220));
    EXPECT_EQ(fit, 1);
    // The sheet has exactly the image's size in pixels, so fitting to it gives the original 8.5
    // inches back.
    d.OnSizeMode(CResizeDlg::FIT_PAGE);
    EXPECT_EQ(d.m_strWidth, QStringLiteral("8.500"));
    d.OnSizeMode(CResizeDlg::USER_DEFINED);
    EXPECT_TRUE(d.EditsEnabled());
}

TEST_F(ResizeDlg, OkRefusesSizesThatGiveNoUsableResolution)
{
    // The last width is a positive number, but 1700 pixels over 0.00001 inches would mean 170
    // million dpi, so the resulting resolution has to be checked and not just the sign.
    const char* refused[] = {"0", "0.000", "-1", "abc", "0.00001"};
    for (const char* width : refused) {
        d.m_strWidth = QString::fromLatin1(width);
        EXPECT_FALSE(d.OnOK()) << width;
        EXPECT_EQ(BoxesShown(), QList<unsigned>{IDS_BAD_IMAGE_SIZE}) << width;
    }
    d.OnUnit(CResizeDlg::MILLIMETRES);
    // In millimetres the same text asks for about 4.3 billion dpi, more than a 32-bit int can
    // hold.
    d.m_strWidth = QStringLiteral("0.00001");
    EXPECT_FALSE(d.OnOK());
    d.m_strWidth = QStringLiteral("abc");
    EXPECT_EQ(NewResolution(), CPoint(200, 200)) << "text that does not read leaves the resolution";
    CResizeDlg empty;
    // An image without width and one with a vertical resolution of 0 are both refused, as each
    // would leave a size or a ratio that can't be computed.
    EXPECT_FALSE(empty.SetImage(0, 10, 200, 200, 1, 1, 1, 1));
    EXPECT_FALSE(empty.SetImage(10, 10, 200, 0, 1, 1, 1, 1));
}

TEST(SmallImageDialogs, BitDepthsMapBothWaysAndTheAngleStaysInRange)
{
    CBitDepthDialog depth;
    EXPECT_EQ(depth.GetBitsPerPixel(), 1) << "nothing chosen";
    // Depths that the dialog does not offer fall back to 1. The 16 comes right after 24, which
    // shows that the earlier choice is not simply kept.
    const int bits[][2] = {{1, 1}, {4, 4}, {8, 8}, {24, 24}, {16, 1}, {32, 1}};
    for (const auto& b : bits) {
        depth.SetBitsPerPixel(b[0]);
        EXPECT_EQ(depth.GetBitsPerPixel(), b[1]) << b[0];
    }
    CRotatePictureDlg rotate;
    // The direction is reversed: a negative step raises the angle, while 1 and also 0 lower it. So
    // the angle goes to 1, back to 0 and then to -1.
    rotate.OnSpin(-1);
    EXPECT_EQ(rotate.m_nAngle, 1);
    rotate.OnSpin(1);
    rotate.OnSpin(0);
    EXPECT_EQ(rotate.m_nAngle, -1);
    // At either end a further step is ignored; the angle does not wrap round.
    rotate.m_nAngle = 360;
    rotate.OnSpin(-1);
    EXPECT_EQ(rotate.m_nAngle, 360);
    rotate.m_nAngle = -360;
    rotate.OnSpin(1);
    EXPECT_EQ(rotate.m_nAngle, -360);
}

TEST(ImageChangeDialog, PreviewsOnAReducedCopyAndReturnsTheValue)
{
    LBitmapBase page;
    QImage grey(1000, 500, QImage::Format_RGB32);
    grey.fill(qRgb(100, 100, 100));
    ASSERT_EQ(page.SetImage(grey, 200, 200), IMG_SUCCESS);
    // The dialog is given a pointer to the page, which is declared before it and so outlives it.
    CImageChangeDialog dialog(CImageChangeDialog::BRIGHTNESS, &page);
    const QImage preview = dialog.Preview(500);
    // The longer side, 1000 pixels here, is reduced to the preview's limit.
    EXPECT_EQ(preview.width(), CImageChangeDialog::PREVIEW_SIDE);
    EXPECT_GT(qRed(preview.pixel(10, 10)), 100);
    testenv::Ui().OnModal([](const ModalRequest& request) {
        // The box shows a tenth of the stored value, so -25.0 comes back as -250 in m_nValue.
        request.dialog->findChild<QDoubleSpinBox*>(QStringLiteral("Value"))->setValue(-25.0);
        return int(IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_nValue, -250);
    EXPECT_EQ(qRed(page.ToImage().pixel(10, 10)), 100) << "the page itself is left alone";
    // Cancelling must leave the value from the last OK, so -250 is expected again.
    testenv::Ui().OnModal([](const ModalRequest&) { return int(IDCANCEL); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.m_nValue, -250);
    // The handler is taken out so that it does not answer dialogs opened by later tests.
    testenv::Ui().OnModal(nullptr);
}

} // namespace
