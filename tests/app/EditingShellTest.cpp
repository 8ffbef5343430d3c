// The main window's side of editing: the page commands on a three-page document, the Alt zoom
// toggle with its cursors, help and example movies, the right base point's drop-down, and a
// page deleted under an active text box.
#include "app/AppFixture.h"
#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/DesktopLauncher.h"
#include "app/Profile.h"
#include "bars/CommandBar.h"
#include "document/KestraneDoc.h"
#include "objects/TranspText.h"
#include "platform/Cursors.h"
#include "support/ScriptedUi.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Registers itself as the program's launcher for its own lifetime and keeps what it is asked to
// open or start, so nothing reaches the real desktop. Both calls report success, so the program
// sees no failure to react to.
class RecordingLauncher final : public CDesktopLauncher {
public:
    RecordingLauncher() { SetDesktopLauncher(this); }
    // Takes the pointer back, or the program would go on calling a destroyed object in the next
    // test.
    ~RecordingLauncher() override { SetDesktopLauncher(nullptr); }
    bool OpenUrl(const QUrl& url) override
    {
        urls.append(url);
        return true;
    }
    bool StartDetached(const QString& program, const QStringList& arguments, const QString& workingDir) override
    {
        started.append({program, arguments, workingDir});
        return true;
    }
    struct Start {
        QString program;
        QStringList arguments;
        QString workingDir;
    };
    QList<QUrl> urls;
    QList<Start> started;
};

// Gives the tests a started program and a document window. Window(), Doc() and View() follow the
// active window and are looked up on each call, so Open() has to come first, and Doc() names
// another document once a command activates one.
class EditingShell : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        StoreOptions([](OptionsBlock& o) { o.Set(OptionsBlock::ShowStartBox, 0); });
        Start();
    }
    // A new window on a document of `pages` pages; its pages in order.
    QList<PAGEINFO*> Open(int pages)
    {
        // Static, so the number goes on across calls and tests and no file name repeats. Opening a
        // file that is already open would just activate its window, and the test would get a used
        // document.
        static int n = 0;
        app->OpenDocumentFile(MakeDocument(QStringLiteral("doc%1.fdc").arg(++n), pages));
        ProcessEvents();
        // Pages are told apart by address, so a list kept from here can be compared with Pages()
        // after a command to show order and survival.
        QList<PAGEINFO*> list;
        for (int i = 0; i < Doc()->GetPageCount(); ++i)
            list.append(Doc()->GetPageInfo(i));
        return list;
    }
    CChildFrame* Window() { return Frame().ActiveChildFrame(); }
    CKestraneDoc* Doc() { return Window()->Document(); }
    CKestraneView* View() { return Window()->View(); }
    QList<PAGEINFO*> Pages()
    {
        QList<PAGEINFO*> list;
        for (int i = 0; i < Doc()->GetPageCount(); ++i)
            list.append(Doc()->GetPageInfo(i));
        return list;
    }
    // The enabled state is refreshed by UpdateAll(); without it the action would show the state
    // from before the page change.
    bool Enabled(unsigned id)
    {
        Frame().Router().UpdateAll();
        return Frame().Router().Find(id)->isEnabled();
    }
    static QImage Picture(const QCursor& cursor) { return cursor.pixmap().toImage(); }
};

TEST_F(EditingShell, DeletingPagesActivatesTheOneBefore)
{
    // The new active page is the one before the deleted one, or the first when there is none:
    // deleting 2 gives 1, deleting 1 gives 0, deleting 0 gives 0.
    const struct {
        int page;
        std::vector<int> remaining;
        int active;
    } rows[] = {{0, {1, 2}, 0}, {2, {0, 1}, 1}, {1, {0, 2}, 0}};
    for (const auto& row : rows) {
        const QList<PAGEINFO*> pages = Open(3);
        Window()->SetActivePage(row.page);
        testenv::Ui().QueueAnswer(IDYES);
        EXPECT_TRUE(Frame().Router().Execute(ID_MULTIPAGE_DELETE));
        QList<PAGEINFO*> expected;
        for (int i : row.remaining)
            expected.append(pages[i]);
        EXPECT_EQ(Pages(), expected) << row.page;
        EXPECT_EQ(Window()->GetActivePage(), row.active) << row.page;
        EXPECT_EQ(Window()->PagesBar()->count(), 2) << row.page;
        EXPECT_TRUE(Doc()->IsModified()) << row.page;
    }
    // No: nothing changes.
    const QList<PAGEINFO*> pages = Open(3);
    testenv::Ui().QueueAnswer(IDNO);
    Frame().Router().Execute(ID_MULTIPAGE_DELETE);
    EXPECT_EQ(Pages(), pages);
}

TEST_F(EditingShell, MovingAPageRightAndTheCommandsEnabling)
{
    const QList<PAGEINFO*> pages = Open(3);
    // The order of the ids is the order of the columns in enabled below. On page 0 the two
    // commands that go left are off, on page 2 the two that go right.
    const unsigned navigation[] = {ID_MULTIPAGE_DELETE, ID_MULTIPAGE_MOVE_LEFT, ID_MULTIPAGE_PREVIOUS,
                                   ID_MULTIPAGE_MOVE_RIGHT, ID_MULTIPAGE_NEXT};
    const struct {
        int page;
        bool enabled[5];
    } rows[] = {{0, {true, false, false, true, true}}, {1, {true, true, true, true, true}},
                {2, {true, true, true, false, false}}};
    for (const auto& row : rows) {
        Window()->SetActivePage(row.page);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(Enabled(navigation[i]), row.enabled[i]) << row.page << " " << navigation[i];
    }
    Window()->SetActivePage(1);
    Doc()->SetModifiedFlag(false);
    Frame().Router().Execute(ID_MULTIPAGE_MOVE_RIGHT);
    // The page swaps places with its right neighbour and stays active, so the active index goes
    // from 1 to 2.
    EXPECT_EQ(Pages(), (QList<PAGEINFO*>{pages[0], pages[2], pages[1]}));
    EXPECT_EQ(Window()->GetActivePage(), 2);
    EXPECT_TRUE(Doc()->IsModified());
    Frame().Router().Execute(ID_MULTIPAGE_PREVIOUS);
    EXPECT_EQ(Window()->GetActivePage(), 1);
    // Index 1 now holds pages[2]; it changes places with pages[0], and the active index follows it
    // to 0.
    Frame().Router().Execute(ID_MULTIPAGE_MOVE_LEFT);
    EXPECT_EQ(Pages(), (QList<PAGEINFO*>{pages[2], pages[0], pages[1]}));
    EXPECT_EQ(Window()->GetActivePage(), 0);

    // One page: none of them.
    Open(1);
    // The last page cannot be deleted either, so delete is off along with the rest.
    for (unsigned id : navigation)
        EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(EditingShell, PageToDocumentCopiesTheShownPageIntoANewDocument)
{
    Open(3);
    CKestraneDoc* source = Doc();
    Window()->SetActivePage(2);
    const int before = Documents().size();
    Frame().Router().Execute(ID_MULTIPAGE_PAGE_TO_DOC);
    ProcessEvents();
    ASSERT_EQ(Documents().size(), before + 1);
    EXPECT_NE(Doc(), source);
    EXPECT_EQ(Doc()->GetPageCount(), 1);
    EXPECT_EQ(source->GetPageCount(), 3);
}

TEST_F(EditingShell, DeletingThePageUnderAnActiveTextBox)
{
    Open(3);
    Window()->SetActivePage(1);
    Frame().SetProgramMode(1, true);
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, {60, 60});
    auto* box = dynamic_cast<CTranspText*>(View()->GetActiveObject());
    ASSERT_NE(box, nullptr);
    // The view's active object and the document's new text box are the same object. Deleting its
    // page has to clear both and the captured object, or they would point to a destroyed box.
    ASSERT_EQ(Doc()->GetNewTextBox(), box);
    testenv::Ui().QueueAnswer(IDYES);
    Frame().Router().Execute(ID_MULTIPAGE_DELETE);
    EXPECT_EQ(Doc()->GetPageCount(), 2);
    EXPECT_EQ(View()->GetActiveObject(), nullptr);
    EXPECT_EQ(View()->GetCapturedObject(), nullptr);
    EXPECT_EQ(Doc()->GetNewTextBox(), nullptr);
    // The page shown now and the next page change work on live objects only (the sanitizers
    // watch this run).
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, {80, 80});
    ASSERT_NE(View()->GetActiveObject(), nullptr);
    // After the deletion page 0 was shown, so the second box was made there. Going to page 1 has
    // to remove it, as it has no text, and page 0's list is empty again.
    Window()->SetActivePage(1);
    EXPECT_EQ(Doc()->GetObjectsList(0)->size(), 0) << "the empty box left with the page change";
    QTest::keyClick(View(), Qt::Key_Tab);
}

TEST_F(EditingShell, AltTurnsZoomInIntoZoomOutWithItsCursor)
{
    // Set before any window: the new view takes the stored cursor.
    Frame().SetProgramMode(3, true);
    Open(1);
    CKestraneView* view = View();
    // Makes sure the two cursors differ, since the comparisons that follow would prove nothing
    // otherwise.
    ASSERT_NE(Picture(LoadCursor(109)), Picture(LoadCursor(110)));
    EXPECT_EQ(Picture(view->GetShownCursor()), Picture(LoadCursor(109)));
    QTest::keyPress(view, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(Frame().GetProgramMode(), 4);
    EXPECT_EQ(Picture(view->GetShownCursor()), Picture(LoadCursor(110)));
    QTest::keyRelease(view, Qt::Key_Alt);
    EXPECT_EQ(Frame().GetProgramMode(), 3);
    EXPECT_EQ(Picture(view->GetShownCursor()), Picture(LoadCursor(109)));
    // Losing the focus with Alt down does not leave zoom out behind.
    QTest::keyPress(view, Qt::Key_Alt, Qt::AltModifier);
    ASSERT_EQ(Frame().GetProgramMode(), 4);
    // The event is delivered at once by sendEvent, which does not take it over, so it can live on
    // the stack.
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &deactivate);
    EXPECT_EQ(Frame().GetProgramMode(), 3);
    // Other modes ignore Alt.
    Frame().SetProgramMode(8, true);
    QTest::keyPress(view, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(view, Qt::Key_Alt);
    EXPECT_EQ(Frame().GetProgramMode(), 8);
    EXPECT_EQ(Picture(view->GetShownCursor()), Picture(LoadCursor(227)));
}

TEST_F(EditingShell, HelpAndExamplesGoToTheDesktopOrSayTheyAreMissing)
{
    RecordingLauncher launcher;
    const QString program = testenv::ProgramDir();
    QDir().mkpath(program + QStringLiteral("/help"));
    testenv::WriteFile(QStringLiteral("program/help/first-step.html"), "<html></html>");
    testenv::WriteFile(QStringLiteral("program/help/faq.html"), "<html></html>");
    Frame().Router().Execute(ID_HELP_FIRST_STEP);
    Frame().Router().Execute(ID_HELP_FAQ);
    EXPECT_EQ(launcher.urls, (QList<QUrl>{QUrl::fromLocalFile(program + QStringLiteral("/help/first-step.html")),
                                          QUrl::fromLocalFile(program + QStringLiteral("/help/faq.html"))}));
    testenv::Ui().Clear();
    Frame().Router().Execute(ID_HELP_SUPPORT);
    ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
    EXPECT_EQ(testenv::Ui().Boxes()[0].helpId, unsigned(IDS_HELP_NOT_INSTALLED));
    EXPECT_EQ(launcher.urls.size(), 2);

    // No player configured, then a player without the movie: the command says so.
    testenv::Ui().Clear();
    // The offset 1 is the second example, which is why the movie written later is example2.dmf.
    // The command is run three times: without a player, with a player but no movie, and with both.
    Frame().Router().Execute(ID_EXAMPLES_1 + 1);
    Profile::WriteString(QStringLiteral("Settings"), QStringLiteral("ExamplePlayer"), QStringLiteral("/bin/true"));
    Frame().Router().Execute(ID_EXAMPLES_1 + 1);
    EXPECT_EQ(testenv::Ui().Boxes().size(), 2);
    EXPECT_TRUE(launcher.started.isEmpty());
    testenv::WriteFile(QStringLiteral("program/Samples/example2.dmf"), "movie");
    Frame().Router().Execute(ID_EXAMPLES_1 + 1);
    ASSERT_EQ(launcher.started.size(), 1);
    EXPECT_EQ(launcher.started[0].program, QStringLiteral("/bin/true"));
    // The movie is passed by its bare name, which works because the working folder is Samples. The
    // space at the end of the title argument is expected too.
    EXPECT_EQ(launcher.started[0].arguments,
              (QStringList{QStringLiteral("example2.dmf"), QStringLiteral("/M"), QStringLiteral("/H:ms"),
                           QStringLiteral("/t:Use of Base Point tool in Quorvane ")}));
    EXPECT_EQ(launcher.started[0].workingDir, program + QStringLiteral("/Samples"));
}

TEST_F(EditingShell, TheRightBasePointButtonDropsDownBothBasePointTools)
{
    Open(1);
    QAction* rightBase = Frame().Router().Find(32968);
    QToolButton* button = nullptr;
    // A bar that does not hold the action gives no widget and the cast gives null, so just a bar
    // with a tool button for it sets the result.
    for (QToolBar* bar : Frame().Bars())
        if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(rightBase)))
            button = b;
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->menu(), nullptr);
    // In this mode the arrow opens the menu while the button itself still triggers its action.
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
    const QList<QAction*> items = button->menu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->data().toUInt(), 32881u);
    items[0]->trigger();
    EXPECT_EQ(Frame().GetProgramMode(), 7);
    items[1]->trigger();
    EXPECT_EQ(Frame().GetProgramMode(), 15);
}

} // namespace
