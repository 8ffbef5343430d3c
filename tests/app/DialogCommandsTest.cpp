// The commands that open the options, new-document and properties dialogs, answered by
// working the real dialogs through the scripted UI service.
#include "app/AppFixture.h"
#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/Profile.h"
#include "bars/CommandBar.h"
#include "dialogs/OptionsDialog.h"
#include "document/DocFileFormat.h"
#include "document/KestraneDoc.h"
#include "document/NewDocRequest.h"
#include "foundation/Units.h"
#include "imaging/LBitmapBase.h"
#include "imaging/LBitmapList.h"
#include "platform/LanguageResources.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// With VESKTAL_SCREENSHOT_DIR set, each dialog the tests work is also shown and saved as a
// picture there, for a person to look at.
void Snapshot(QDialog& dialog, const char* name)
{
    // An unset variable reads as an empty string, so an ordinary run returns here and never shows
    // the dialog or writes a picture.
    const QString dir = qEnvironmentVariable("VESKTAL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // The dialog is shown and pending events are run before the grab so that layout and painting
    // have taken place. It is hidden again afterwards because the caller goes on working the same
    // dialog. The result of the save is not looked at, so a picture that cannot be written does
    // not fail a test.
    dialog.show();
    QApplication::processEvents();
    dialog.grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    dialog.hide();
}

// Each test registers an answer first and then triggers the command, because the dialog runs
// inside the command and has to find its answer waiting. The checks after the command look at what
// the answered dialog left behind in the documents, the frame or the profile.
class DialogCommandsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The tests count documents from zero: the first File New, for instance, must leave
        // exactly one. A document opened at startup would upset those counts.
        StartWithoutTemplateOrStartBox();
    }

    // The next dialog of that name is worked by `act`; its answer is what the window says.
    void Answer(const QString& name, std::function<void(QDialog&)> act)
    {
        // The name and the action are captured by value because this function has returned by the
        // time the dialog opens. An action may itself hold references to a test's locals, as these
        // live until the command has finished.
        testenv::Ui().OnModal([name, act](const ModalRequest& request) {
            auto* dialog = qobject_cast<QDialog*>(request.dialog);
            if (request.name != name || !dialog) {
                // ADD_FAILURE is used because the ASSERT macros return without a value, which a
                // lambda returning int cannot do. Answering Cancel lets the command finish, so the
                // test fails with a message instead of working the wrong dialog.
                ADD_FAILURE() << "unexpected dialog " << request.name.toStdString();
                return int(IDCANCEL);
            }
            // The action has to end the dialog itself, by OK or by reject, since the answer is
            // taken from the dialog's result. An OK that the dialog refuses leaves the result
            // short of Accepted and is reported as Cancel.
            act(*dialog);
            return dialog->result() == QDialog::Accepted ? int(IDOK) : int(IDCANCEL);
        });
    }
    // Clicking the real button, found by its command number as object name, runs the dialog's own
    // checks on its input; calling accept() directly could pass them by.
    static void Ok(QDialog& d) { d.findChild<QPushButton*>(QString::number(IDOK))->click(); }
    // Relies on Documents() being in order of opening, so that the last entry is the latest. Gives
    // null when no document is open.
    CKestraneDoc* Newest() const { return Documents().isEmpty() ? nullptr : Documents().last(); }
    // A document of one page per size, made from images.
    CKestraneDoc* MakeOpenDocument(const char* title, const QList<QSize>& sizes)
    {
        LBitmapList list;
        for (const QSize& size : sizes) {
            LBitmapBase page;
            // Each round writes its picture under the same name, p.png, so a page has to be loaded
            // before the next round replaces the file.
            page.Load(MakeImage(QStringLiteral("p.png"), size.width(), size.height()));
            list.InsertItem(page);
        }
        CString name(title);
        app->CreateDocFromBitmapList(&list, &name);
        return Newest();
    }
};

TEST_F(DialogCommandsTest, TheMenusOfAnOpenDocumentOfferEveryDialogCommand)
{
    app->OpenDocumentFile(MakeDocument(QStringLiteral("menus.fdc")));
    ProcessEvents();
    QList<QAction*> offered;
    for (QAction* top : Frame().menuBar()->actions()) {
        if (QMenu* menu = top->menu()) {
            // Nothing opens the menus here, so the signal is sent by hand to run whatever fills or
            // updates a menu just before it is displayed. Only then are its actions collected.
            // Entries inside submenus are not gathered, so a command moved into one would fail
            // this test.
            emit menu->aboutToShow();
            offered += menu->actions();
        }
    }
    for (unsigned id : {ID_FILE_NEW, ID_FILE_NEW_MULTIPAGE, ID_MULTIPAGE_ADD, ID_OPTIONS, ID_DOC_PROPERTIES}) {
        QAction* action = Frame().Router().Find(id);
        // A fatal check, since the pointer is dereferenced two lines further down.
        ASSERT_NE(action, nullptr) << id;
        EXPECT_TRUE(offered.contains(action)) << id;
        EXPECT_TRUE(action->isEnabled()) << id;
    }
}

TEST_F(DialogCommandsTest, FileNewBuildsTheDocumentOfEachChoice)
{
    QAction* fileNew = Frame().Router().Find(ID_FILE_NEW);
    ASSERT_NE(fileNew, nullptr) << "File New is on the menu";

    // OK without touching the radio buttons tests the default choice, which must be the empty
    // document and must not ask for a file.
    Answer(QStringLiteral("NewDoc"), [](QDialog& d) { Ok(d); });
    fileNew->trigger();
    ASSERT_EQ(Documents().size(), 1);
    EXPECT_EQ(GetNewDocMode(), NEWDOC_EMPTY);
    EXPECT_TRUE(testenv::Ui().FileDialogs().isEmpty());

    const QString image = MakeImage(QStringLiteral("scan.png"), 70, 50);
    // The file is queued before the trigger because the file dialog opens while the command is
    // still running.
    testenv::Ui().QueueFile(image);
    Answer(QStringLiteral("NewDoc"), [](QDialog& d) {
        d.findChild<QRadioButton*>(QStringLiteral("1113_1"))->click();
        Snapshot(d, "new-document");
        Ok(d);
    });
    fileNew->trigger();
    EXPECT_EQ(GetNewDocMode(), NEWDOC_IMAGE);
    // The empty document asked for no file, so the single entry recorded here belongs to the image
    // choice.
    ASSERT_EQ(testenv::Ui().FileDialogs().size(), 1);
    EXPECT_EQ(testenv::Ui().FileDialogs()[0].defaultExt, QStringLiteral("bmp"));
    EXPECT_EQ(Newest()->GetPageSize(0), CPoint(70, 50));
    EXPECT_EQ(Profile::GetString(QStringLiteral("Settings"), QStringLiteral("InitialDir")), testenv::Root());

    // The form lies in a subfolder so that its folder differs from the one remembered for the
    // image. Otherwise the last InitialDir check could not tell whether the template's folder had
    // been stored.
    const QString form = MakeDocument(QStringLiteral("forms/form.fdc"), 2);
    // Drops the image's file dialog from the record; without this, entry 0 below would still be
    // that one and the count would not be 1.
    testenv::Ui().Clear();
    testenv::Ui().QueueFile(form);
    Answer(QStringLiteral("NewDoc"), [](QDialog& d) {
        d.findChild<QRadioButton*>(QStringLiteral("1113_2"))->click();
        Ok(d);
    });
    fileNew->trigger();
    EXPECT_EQ(GetNewDocMode(), NEWDOC_TEMPLATE);
    ASSERT_EQ(testenv::Ui().FileDialogs().size(), 1);
    EXPECT_EQ(testenv::Ui().FileDialogs()[0].initialDir, app->GetTemplateDir());
    EXPECT_EQ(testenv::Ui().FileDialogs()[0].defaultExt, ResString(IDS_TEMPLATE_EXT));
    EXPECT_EQ(Newest()->GetPageCount(), 2);
    EXPECT_EQ(Profile::GetString(QStringLiteral("Settings"), QStringLiteral("InitialDir")), testenv::Root())
        << "the template's folder is not kept";

    const int before = int(Documents().size());
    Answer(QStringLiteral("NewDoc"), [](QDialog& d) { d.reject(); });
    fileNew->trigger();
    EXPECT_EQ(Documents().size(), before);
}

TEST_F(DialogCommandsTest, ChosenPagesMakeANewDocumentOrAreAppended)
{
    // The widths identify the pages: the tens digit stands for the document and the units digit
    // for the page, so 23 is the third page of "Three". Later size checks can therefore tell
    // exactly which page landed where.
    CKestraneDoc* one = MakeOpenDocument("One", {QSize(11, 10)});
    CKestraneDoc* three = MakeOpenDocument("Three", {QSize(21, 10), QSize(22, 10), QSize(23, 10)});
    CKestraneDoc* two = MakeOpenDocument("Two", {QSize(31, 10), QSize(32, 10)});
    ASSERT_EQ(Documents().size(), 3);

    QStringList rows;
    Answer(QStringLiteral("NewDocMultipage"), [&rows](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), ResString(IDS_NEW_MULTIPAGE_CAPTION));
        auto* list = d.findChild<QTreeWidget*>(QStringLiteral("1154"));
        // The second column holds the page number and is empty for a document of one page, hence
        // "One/" beside "Three/1".
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows << list->topLevelItem(i)->text(0) + QLatin1Char('/') + list->topLevelItem(i)->text(1);
        // Selected out of order on purpose: rows 4, 0 and 3 are Two/1, One and Three/3, with
        // widths 31, 11 and 23. The new document must hold them in row order, as 11, 23, 31.
        for (int row : {4, 0, 3})
            list->topLevelItem(row)->setSelected(true);
        Snapshot(d, "new-multipage");
        Ok(d);
    });
    EXPECT_TRUE(Frame().Router().Execute(ID_FILE_NEW_MULTIPAGE));
    EXPECT_EQ(rows, QStringList({"One/", "Three/1", "Three/2", "Three/3", "Two/1", "Two/2"}));
    ASSERT_EQ(Documents().size(), 4);
    CKestraneDoc* made = Newest();
    ASSERT_EQ(made->GetPageCount(), 3);
    EXPECT_EQ(made->GetPageSize(0), CPoint(11, 10)) << "row order, not click order";
    EXPECT_EQ(made->GetPageSize(1), CPoint(23, 10));
    EXPECT_EQ(made->GetPageSize(2), CPoint(31, 10));

    // Adding to the active document: the second document's window is made active.
    Frame().ActivateDocument(three);
    // The add command works on the active document, so the checks below mean nothing unless
    // "Three" is really in front.
    ASSERT_EQ(Frame().ActiveChildFrame()->Document(), three);
    Answer(QStringLiteral("NewDocMultipage"), [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), ResString(IDS_ADD_PAGES_CAPTION));
        auto* list = d.findChild<QTreeWidget*>(QStringLiteral("1154"));
        // Row 5 is the second page of "Two", 32 wide, and row 0 is the page of "One", 11 wide.
        // Picked in reverse, they must still follow the three existing pages in row order, as
        // pages 3 and 4 counted from zero.
        list->topLevelItem(5)->setSelected(true);
        list->topLevelItem(0)->setSelected(true);
        Ok(d);
    });
    EXPECT_TRUE(Frame().Router().Execute(ID_MULTIPAGE_ADD));
    ASSERT_EQ(three->GetPageCount(), 5);
    EXPECT_EQ(three->GetPageSize(3), CPoint(11, 10));
    EXPECT_EQ(three->GetPageSize(4), CPoint(32, 10));
    EXPECT_TRUE(three->IsModified());
    // The source documents keep their page counts: pages are copied out of them, not moved.
    EXPECT_EQ(one->GetPageCount(), 1);
    EXPECT_EQ(two->GetPageCount(), 2);

    // OK with nothing chosen does nothing.
    Answer(QStringLiteral("NewDocMultipage"), [](QDialog& d) { Ok(d); });
    // Both commands open a dialog of the same name, so the single answer above fits either of
    // them.
    EXPECT_TRUE(Frame().Router().Execute(ID_MULTIPAGE_ADD));
    EXPECT_TRUE(Frame().Router().Execute(ID_FILE_NEW_MULTIPAGE));
    EXPECT_EQ(three->GetPageCount(), 5);
    EXPECT_EQ(Documents().size(), 4);
}

TEST_F(DialogCommandsTest, OptionsCommandAppliesToTheFrameAndTheSnapButton)
{
    const CSize before = Frame().GetGridStep();
    Answer(QStringLiteral("Options"), [](QDialog& d) {
        // The unit constant is used as the index, so the list must offer the units in the order of
        // their constants.
        d.findChild<QComboBox*>(QStringLiteral("1069"))->setCurrentIndex(UNIT_MM);
        d.findChild<QLineEdit*>(QStringLiteral("1102"))->setText(QStringLiteral("0"));
        Ok(d);
        EXPECT_NE(d.result(), QDialog::Accepted) << "a zero step keeps the dialog open";
        // The refused dialog is still open and has to be ended here. Since it ends as a cancel,
        // the unit picked above must be dropped together with the zero step, which is why inches
        // are expected afterwards.
        d.reject();
    });
    EXPECT_TRUE(Frame().Router().Execute(ID_OPTIONS));
    EXPECT_EQ(Frame().GetGridStep(), before);
    EXPECT_EQ(Frame().GetCurrentUnit(), UNIT_INCH);

    Answer(QStringLiteral("Options"), [](QDialog& d) {
        d.findChild<QComboBox*>(QStringLiteral("1069"))->setCurrentIndex(UNIT_MM);
        d.findChild<QLineEdit*>(QStringLiteral("1102"))->setText(QStringLiteral("5"));
        // The two steps differ, 5 across and 2.5 down, so that swapped axes would show in the grid
        // size.
        d.findChild<QLineEdit*>(QStringLiteral("1103"))->setText(QStringLiteral("2.5"));
        d.findChild<QCheckBox*>(QStringLiteral("1111"))->setChecked(true);
        d.findChild<QCheckBox*>(QStringLiteral("1084"))->setChecked(false);
        Snapshot(d, "options");
        Ok(d);
    });
    EXPECT_TRUE(Frame().Router().Execute(ID_OPTIONS));
    EXPECT_EQ(Frame().GetCurrentUnit(), UNIT_MM);
    EXPECT_EQ(Frame().GetGridStep(), CSize(unitConvertToTextunit(5, UNIT_MM), unitConvertToTextunit(2.5, UNIT_MM)));
    EXPECT_TRUE(Frame().GetSnapToGrid());
    EXPECT_FALSE(Frame().GetOpenMaximized());
    // The snap button's action has to follow the setting made in the dialog, not only clicks on
    // the button itself.
    EXPECT_TRUE(Frame().Router().Find(ID_SNAP_TO_GRID)->isChecked());
}

TEST_F(DialogCommandsTest, PropertiesAreEditedSavedAndReadBack)
{
    app->OpenDocumentFile(MakeDocument(QStringLiteral("props.fdc")));
    ASSERT_EQ(Documents().size(), 1);
    CKestraneDoc* doc = Newest();
    // The path is taken now because the document is closed before the file is opened again, and
    // its pointer must not be used after that.
    const QString path = QString::fromUtf8(doc->GetPathName());
    // 127 two-byte characters are 254 bytes; one more does not fit and is cut whole.
    const QString longest = QString(128, QChar(0xF6));
    Answer(QStringLiteral("DocProperties"), [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), ResString(IDS_DOCFILE_PROPERTIES_TITLE));
        d.findChild<QLineEdit*>(QStringLiteral("1230"))->setText(QStringLiteral("Lease agreement"));
        d.findChild<QLineEdit*>(QStringLiteral("1231"))->setText(QStringLiteral("Flat 3"));
        d.findChild<QLineEdit*>(QStringLiteral("1232"))->setText(QStringLiteral("Ørjan Ås"));
        d.findChild<QLineEdit*>(QStringLiteral("1233"))->setText(longest);
        Snapshot(d, "properties");
        d.findChild<QPushButton*>(QStringLiteral("12321"))->click();
        Ok(d);
    });
    EXPECT_TRUE(Frame().Router().Execute(ID_DOC_PROPERTIES));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(Frame().Router().Execute(ID_FILE_SAVE));
    EXPECT_TRUE(Frame().Router().Execute(ID_FILE_CLOSE));
    // With no document left open, the strings checked below can only have come from the saved
    // file.
    ASSERT_TRUE(Documents().isEmpty());

    app->OpenDocumentFile(path);
    ASSERT_EQ(Documents().size(), 1);
    const DOCOPTIONS& options = Newest()->GetDocOptions();
    EXPECT_EQ(options.GetInfoString(DOCOPTIONS::INFO_TITLE), CString("Lease agreement"));
    EXPECT_EQ(options.GetInfoString(DOCOPTIONS::INFO_B), CString("Flat 3"));
    EXPECT_EQ(options.GetInfoString(DOCOPTIONS::INFO_C), QStringLiteral("Ørjan Ås").toUtf8());
    // The 128 characters typed would take 256 bytes. What comes back is 127 whole characters, with
    // no stray half of the last one.
    EXPECT_EQ(options.GetInfoString(DOCOPTIONS::INFO_CREATOR), longest.left(127).toUtf8());

    // Cancel keeps the strings and the modified flag.
    Answer(QStringLiteral("DocProperties"), [](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("1230"))->setText(QStringLiteral("changed"));
        d.reject();
    });
    EXPECT_TRUE(Frame().Router().Execute(ID_DOC_PROPERTIES));
    EXPECT_EQ(Newest()->GetDocOptions().GetInfoString(DOCOPTIONS::INFO_TITLE), CString("Lease agreement"));
    // The document was freshly opened, so a flag set here could only come from the cancelled
    // dialog.
    EXPECT_FALSE(Newest()->IsModified());
}

} // namespace
