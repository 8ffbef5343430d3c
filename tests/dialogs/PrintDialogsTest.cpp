// The print options, page-choice, TIFF and JPEG dialogs, worked through their controls as the
// scripted UI shows them.
#include "dialogs/PrintDialogs.h"
#include "support/TestEnv.h"

#include "platform/LanguageResources.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Object names are the control ids written as text. Further radio buttons of a group add a suffix,
// as in "1032", "1032_1" and "1032_2". The lookup gives null when no child has both this name and
// type T.
template <typename T> T* Control(const ModalRequest& request, const QString& name)
{
    return request.dialog->findChild<T*>(name);
}

// Runs the dialog with `work` as the user: it sees the controls and answers OK or Cancel.
void AsUser(std::function<int(const ModalRequest&)> work) { testenv::Ui().OnModal(std::move(work)); }

TEST(PrintOptionsDialog, OffsetsOnlyForTheFieldsAlone)
{
    // The offsets are texts set before DoModal, and the dialog has to start on the choice whose
    // fields are enabled.
    CPrintOptions dialog;
    dialog.m_strOffsetX = "0.100";
    dialog.m_strOffsetY = "-0.050";
    AsUser([](const ModalRequest& r) {
        EXPECT_EQ(r.name, QStringLiteral("CPrintOptions"));
        auto* objects = Control<QRadioButton>(r, "1032");
        auto* imageOnly = Control<QRadioButton>(r, "1032_2");
        auto* x = Control<QLineEdit>(r, "1040");
        auto* y = Control<QLineEdit>(r, "1044");
        EXPECT_TRUE(objects && objects->isChecked());
        EXPECT_TRUE(x->isEnabled() && y->isEnabled());
        EXPECT_EQ(x->maxLength(), 10);
        // A text that is no number does not stay; a sign alone does.
        x->setText("0.2x");
        // setText() does not send textEdited, which Qt keeps for typing by the user, so the test
        // sends it to set off the check of the text.
        emit x->textEdited(x->text());
        // The refused "0.2x" gives way to the last accepted text, not to an empty field.
        EXPECT_EQ(x->text(), QStringLiteral("0.100"));
        x->setText("-");
        emit x->textEdited(x->text());
        // A lone sign has to stay, or nobody could type a negative offset from its first character
        // on.
        EXPECT_EQ(x->text(), QStringLiteral("-"));
        x->setText("0.25");
        emit x->textEdited(x->text());
        imageOnly->click();
        EXPECT_FALSE(x->isEnabled() || y->isEnabled());
        return IDOK;
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // The suffix is the option's value: "1032_2" gives 2, while the plain "1032" stands for 0.
    EXPECT_EQ(dialog.GetPrintOption(), 2);
    EXPECT_EQ(dialog.m_strOffsetX, "0.25");
    // Y was disabled when OK came, yet its text is kept for later.
    EXPECT_EQ(dialog.m_strOffsetY, "-0.050");

    // The next time it opens on the image alone, the offsets off; Cancel changes nothing.
    AsUser([](const ModalRequest& r) {
        EXPECT_TRUE(Control<QRadioButton>(r, "1032_2")->isChecked());
        EXPECT_FALSE(Control<QLineEdit>(r, "1040")->isEnabled());
        Control<QRadioButton>(r, "1032_1")->click();
        return IDCANCEL;
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.GetPrintOption(), 2);
}

TEST(PrintOptionsDialog, AnOptionOutsideTheChoicesPrintsTheFieldsAlone)
{
    CPrintOptions dialog;
    // The valid options are 0 to 2, so -1 and 3 are the nearest values outside on either side.
    for (int stored : {-1, 3, 99}) {
        dialog.m_nPrintOption = stored;
        EXPECT_EQ(dialog.GetPrintOption(), 0) << stored;
    }
}

TEST(SelectDocOrPageDialog, OpensOnTheWholeDocumentUnderItsCaption)
{
    CSelectDocOrPage dialog;
    dialog.SetCaption(IDS_EXPORT_CHOICE_CAPTION);
    // The first round ends on the current page. The second proves that the same object opens on
    // the whole document again instead of remembering that choice.
    for (int round = 0; round < 2; ++round) {
        AsUser([](const ModalRequest& r) {
            EXPECT_EQ(static_cast<QDialog*>(r.dialog)->windowTitle(), ResString(IDS_EXPORT_CHOICE_CAPTION));
            EXPECT_TRUE(Control<QRadioButton>(r, "1146")->isChecked());
            Control<QRadioButton>(r, "1146_1")->click();
            return IDOK;
        });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.GetResult(), CSelectDocOrPage::CURRENT_PAGE);
    }
}

TEST(ImageOptionDialogs, OkKeepsTheChoiceCancelLeavesIt)
{
    CTIFFOptions tiff(0);
    AsUser([](const ModalRequest& r) {
        Control<QRadioButton>(r, "1076_1")->click();
        return IDOK;
    });
    ASSERT_EQ(tiff.DoModal(), IDOK);
    EXPECT_EQ(tiff.m_nChoice, 1);

    // The quality is the row of the list: ten rows, so 0 to 9, and 7 opens on the eighth.
    CJPEGOptions jpeg(7);
    AsUser([](const ModalRequest& r) {
        auto* list = Control<QComboBox>(r, "1082");
        EXPECT_EQ(list->currentIndex(), 7);
        EXPECT_EQ(list->count(), 10);
        // Only the control moves to row 2; after Cancel the member must still hold 7.
        list->setCurrentIndex(2);
        return IDCANCEL;
    });
    EXPECT_EQ(jpeg.DoModal(), IDCANCEL);
    EXPECT_EQ(jpeg.m_nQuality, 7);
}

TEST(ImageOptionDialogs, PngChoiceAndTheTwoButtonFlag)
{
    CPNGOptions png(1);
    AsUser([](const ModalRequest& r) {
        EXPECT_TRUE(Control<QRadioButton>(r, "1078_1")->isChecked());
        Control<QRadioButton>(r, "1078")->click();
        return IDOK;
    });
    ASSERT_EQ(png.DoModal(), IDOK);
    EXPECT_EQ(png.m_nChoice, 0);

    // These two buttons have ids of their own instead of a suffix. The dialog opens on 1316, and
    // choosing 1317 gives the flag 0.
    CPDFStfDlg flag;
    AsUser([](const ModalRequest& r) {
        EXPECT_TRUE(Control<QRadioButton>(r, "1316")->isChecked());
        Control<QRadioButton>(r, "1317")->click();
        return IDOK;
    });
    ASSERT_EQ(flag.DoModal(), IDOK);
    EXPECT_EQ(flag.m_nFlag, 0);
}

} // namespace
