// The main bar's zoom box, the documents and pages bars following the documents, the record
// number box, the snap button, and a picture of the main window with every bar.
#include "app/AppFixture.h"
#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "bars/CollectionBar.h"
#include "bars/DrawingToolsBar.h"
#include "bars/MainBars.h"
#include "document/KestraneDoc.h"
#include "view/ViewRelay.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QLineEdit>
#include <QMdiArea>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Copies the item texts in row order, so comparing the result with a QStringList checks count,
// text and order at once.
QStringList Rows(const QComboBox* box)
{
    QStringList rows;
    for (int i = 0; i < box->count(); ++i)
        rows.append(box->itemText(i));
    return rows;
}

// Returns the factory that a bar's Create takes. Each call makes a new action owned by `owner`,
// shows the tip as its text and keeps the command id in its data. The lambda holds the bare
// pointer, so the owner must outlive it. The tests pass the bar itself, and the actions are then
// deleted with it.
ActionForCommand ActionsOf(QObject* owner)
{
    return [owner](unsigned id, const QString& tip) {
        auto* action = new QAction(tip, owner);
        action->setData(id);
        return action;
    };
}

TEST(MainBarTest, TheZoomBoxStartsWithFifteenRowsAt100Percent)
{
    CMainBar bar(nullptr);
    ASSERT_TRUE(bar.Create(ActionsOf(&bar)));
    QComboBox* box = bar.ScaleBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Rows(box), QStringList({"800%", "700%", "600%", "500%", "400%", "300%", "200%", "100%", "50%", "33%",
                                      "25%", "20%", "17%", "14%", "13%"}));
    // Counting from 0, 800% is row 0 and 100% is row 7.
    EXPECT_EQ(box->currentIndex(), 7);
    EXPECT_EQ(bar.GetScaleSelIndex(), 7);

    // No row selected reads as row 1.
    bar.SetScaleSelIndex(-1);
    // The box really has no selection here. The getter's answer alone can't tell that from a
    // selected row 1, so both are checked.
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_EQ(bar.GetScaleSelIndex(), 1);

    // A view's own list replaces the rows; a null list changes nothing.
    const int percents[] = {400, 200, 100, 50};
    // Four rows with index 2 selected, which is 100% in this list.
    bar.SetScaleList(percents, 4, 2);
    EXPECT_EQ(Rows(box), QStringList({"400%", "200%", "100%", "50%"}));
    EXPECT_EQ(bar.GetScaleSelIndex(), 2);
    // The count that comes with a null list must be ignored too: the box keeps its four rows and
    // does not shrink to three.
    bar.SetScaleList(nullptr, 3, 0);
    EXPECT_EQ(box->count(), 4);
    bar.SetScaleSelIndex(3);
    EXPECT_EQ(box->currentText(), QStringLiteral("50%"));
}

TEST(MainBarTest, TheRecordNumberBoxOnlyShows)
{
    CDatabaseBar bar(nullptr);
    ASSERT_TRUE(bar.Create(ActionsOf(&bar)));
    QLineEdit* box = bar.RecNumBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectName(), QStringLiteral("33012"));
    EXPECT_EQ(box->maxLength(), 10);
    // Read-only alone would not be enough: a read-only line edit can still take the keyboard focus
    // with a click or Tab, away from the view.
    EXPECT_EQ(box->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(box->isReadOnly());
    bar.SetRecNum(12);
    EXPECT_EQ(box->text(), QStringLiteral("12"));
    EXPECT_EQ(bar.GetRecNum(), 12);
    bar.EnableRecNumEdit(false);
    EXPECT_FALSE(box->isEnabled());
    EXPECT_TRUE(box->text().isEmpty()) << "disabling empties the box";
    // Enabling does not bring the 12 back, so whoever enables the box must set the number
    // afterwards.
    bar.EnableRecNumEdit(true);
    EXPECT_TRUE(box->isEnabled());
    EXPECT_TRUE(box->text().isEmpty()) << "nothing shows until a number is set";
    bar.SetRecNum(3);
    EXPECT_EQ(box->text(), QStringLiteral("3"));
}

TEST(MainBarTest, TheDocumentsBarPlacesTabsByTheDocumentListAndReportsChoices)
{
    CDocumentsBar bar(nullptr);
    // The bar takes documents as const void pointers and can only compare them, so the addresses
    // of three separate ints serve as three documents.
    const int a = 0, b = 0, c = 0;
    // The last argument is the document's place in the list. C goes in at 1 and gives A, C; B then
    // goes in at 1 as well and pushes C on, giving A, B, C.
    bar.DocumentAdded(&a, QStringLiteral("A"), 0);
    bar.DocumentAdded(&c, QStringLiteral("C"), 1);
    bar.DocumentAdded(&b, QStringLiteral("B"), 1);
    // A document that already has a tab gets no second one, and its tab is neither moved to 0 nor
    // renamed.
    bar.DocumentAdded(&b, QStringLiteral("B again"), 0);
    ASSERT_EQ(bar.TabCount(), 3);
    EXPECT_EQ(bar.TabDocument(0), &a);
    EXPECT_EQ(bar.TabDocument(1), &b);
    EXPECT_EQ(bar.TabDocument(2), &c);
    EXPECT_EQ(bar.TabText(1), QStringLiteral("B"));

    QList<const void*> chosen;
    QObject::connect(&bar, &CDocumentsBar::DocumentChosen, [&chosen](const void* doc) { chosen.append(doc); });
    // The program's own selection is no choice.
    bar.DocumentActivated(&c);
    EXPECT_EQ(bar.CurrentTab(), 2);
    // QTabBar selects a neighbour by itself when the current tab is removed. That change must not
    // be reported as a choice either.
    bar.DocumentRemoved(&c);
    EXPECT_TRUE(chosen.isEmpty());
    // The user's is.
    bar.Tabs()->setCurrentIndex(0);
    // Exactly one report is expected. QTabBar signals only when the index changes, so this relies
    // on a tab other than A being current after C went.
    EXPECT_EQ(chosen, QList<const void*>({&a}));
}

// Runs the whole program, so that the bars are driven by real documents, windows and commands
// instead of direct calls.
class MainBarsInTheProgram : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The program has to start with no document open: the tests count tabs, and one checks the
        // empty record box before opening anything.
        StartWithoutTemplateOrStartBox();
        // A fixed size keeps the check that every bar fits in the window independent of the
        // default size.
        Frame().resize(1200, 800);
    }
    // Makes a file with that many pages, opens it and lets pending events run, so the bars are up
    // to date on return. The result is the last document in the list and null only when the list
    // is empty. If an open failed while others were open, an earlier document would come back,
    // hence the callers' checks that two results differ.
    CKestraneDoc* Open(const QString& name, int pages = 1)
    {
        app->OpenDocumentFile(MakeDocument(name, pages));
        ProcessEvents();
        return Documents().isEmpty() ? nullptr : Documents().last();
    }
    // Looked up at each call, so the result changes with every activation. A test that needs an
    // earlier window's document must keep the pointer.
    CChildFrame* Window() { return Frame().ActiveChildFrame(); }
    CDocumentsBar& DocsBar() { return *Frame().DocumentsBar(); }
    QLineEdit& RecordBox() { return *Frame().DatabaseBar()->RecNumBox(); }
};

TEST_F(MainBarsInTheProgram, TheZoomBoxShowsTheActiveViewsScaleAndChangesIt)
{
    Open(QStringLiteral("zoom.fdc"));
    ASSERT_NE(Window(), nullptr);
    CKestraneView* view = Window()->View();
    QComboBox* box = Frame().MainBar()->ScaleBox();
    const ScaleList list = view->GetScaleList();
    ASSERT_EQ(box->count(), int(list.size()));
    for (int i = 0; i < box->count(); ++i)
        EXPECT_EQ(box->itemText(i), QStringLiteral("%1%").arg(list[std::size_t(i)])) << i;
    EXPECT_EQ(ViewRelay().GetViewScaleSelIndex(), box->currentIndex());

    // The user picks the first row (the largest zoom): the view takes it and the box shows it.
    const int before = view->GetViewScale();
    // Home on a closed combo box selects the first row and emits the signal for a user's choice,
    // which setting the index from code would not do.
    QTest::keyClick(box, Qt::Key_Home);
    ProcessEvents();
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_NE(view->GetViewScale(), before);
    EXPECT_EQ(ViewRelay().GetViewScaleSelIndex(), 0);

    // Another window shows its own view's zoom; coming back shows this one's again.
    CKestraneDoc* first = Window()->Document();
    Open(QStringLiteral("other.fdc"));
    ASSERT_NE(Window()->Document(), first);
    // The new window must not take over the first row picked for the other view.
    EXPECT_NE(box->currentIndex(), 0);
    Frame().ActivateDocument(first);
    ProcessEvents();
    EXPECT_EQ(box->currentIndex(), 0);
}

TEST_F(MainBarsInTheProgram, TheDocumentsBarFollowsOpeningActivatingRenamingAndClosing)
{
    CKestraneDoc* first = Open(QStringLiteral("first.fdc"));
    CKestraneDoc* second = Open(QStringLiteral("second.fdc"));
    ASSERT_NE(first, second);
    ASSERT_EQ(DocsBar().TabCount(), 2);
    EXPECT_EQ(DocsBar().TabDocument(0), first);
    EXPECT_EQ(DocsBar().TabDocument(1), second) << "the second document's tab comes after the first's";
    EXPECT_EQ(DocsBar().CurrentTab(), 1);

    // Activating a window selects its tab; choosing a tab activates its window.
    Frame().ActivateDocument(first);
    ProcessEvents();
    EXPECT_EQ(DocsBar().CurrentTab(), 0);
    // Tab 0 is current at this point, so this is a real change of index and QTabBar signals it.
    DocsBar().Tabs()->setCurrentIndex(1);
    ProcessEvents();
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Window()->Document(), second);

    second->SetTitle("Renamed");
    // Compared with the document's own title, since that may hold more than the text passed in. No
    // events are processed in between: the tab must change during SetTitle itself.
    EXPECT_EQ(DocsBar().TabText(1), QString::fromUtf8(second->GetTitle()));
    EXPECT_TRUE(DocsBar().TabText(1).startsWith(QStringLiteral("Renamed")));

    second->OnCloseDocument();
    ProcessEvents();
    ASSERT_EQ(DocsBar().TabCount(), 1);
    EXPECT_EQ(DocsBar().TabDocument(0), first);
}

TEST_F(MainBarsInTheProgram, ThePagesBarFollowsThePageCountAndChoosesThePage)
{
    Open(QStringLiteral("pages.fdc"), 5);
    CPagesBar* bar = Window()->PagesBar();
    ASSERT_EQ(bar->count(), 5);
    // isHidden tells the bar's own state. isVisible would also be false for a bar whose window is
    // not on the screen.
    EXPECT_FALSE(bar->isHidden());
    // Going from five to three and back to five shows that tabs added later continue the
    // numbering: index 3 must read Page 4, not start again at 1.
    bar->UpdatePageCount(3);
    EXPECT_EQ(bar->count(), 3);
    bar->UpdatePageCount(5);
    ASSERT_EQ(bar->count(), 5);
    EXPECT_EQ(bar->tabText(3), QStringLiteral("Page 4"));
    EXPECT_EQ(bar->tabText(4), QStringLiteral("Page 5"));

    // A click on a tab shows its page; the page commands select the tab.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
    EXPECT_EQ(Window()->GetActivePage(), 3);
    EXPECT_EQ(bar->currentIndex(), 3);
    // Goes through the router as a menu command would, from page index 3 to 4, the last of the
    // five.
    Frame().Router().Execute(ID_MULTIPAGE_NEXT);
    EXPECT_EQ(Window()->GetActivePage(), 4);
    EXPECT_EQ(bar->currentIndex(), 4);
    // Keys on the bar change the page too.
    QTest::keyClick(bar, Qt::Key_Left);
    EXPECT_EQ(Window()->GetActivePage(), 3);

    // Below two pages the bar hides.
    Window()->UpdatePagesBar(1);
    // The document still has five pages; the count handed to the window alone decides.
    EXPECT_TRUE(bar->isHidden());
}

TEST_F(MainBarsInTheProgram, TheRecordBoxShowsTheActiveDocumentsRecordOrNothing)
{
    ProcessEvents();
    EXPECT_FALSE(RecordBox().isEnabled());
    EXPECT_TRUE(RecordBox().text().isEmpty());

    CKestraneDoc* doc = Open(QStringLiteral("records.fdc"));
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(RecordBox().isEnabled());
    EXPECT_EQ(RecordBox().text(), QString::number(doc->GetCurrentRecord()));
    // A record command moves the document to another record: the box follows.
    const int before = doc->GetCurrentRecord();
    ASSERT_TRUE(Frame().Router().Execute(ID_DB_INSERT_DUPLICATE));
    ProcessEvents();
    EXPECT_NE(doc->GetCurrentRecord(), before);
    EXPECT_EQ(RecordBox().text(), QString::number(doc->GetCurrentRecord()));
    // The number appears at once, with no events processed in between.
    Frame().SetRecNum(7);
    EXPECT_EQ(RecordBox().text(), QStringLiteral("7"));

    doc->OnCloseDocument();
    ProcessEvents();
    EXPECT_FALSE(RecordBox().isEnabled());
    EXPECT_TRUE(RecordBox().text().isEmpty());
}

TEST_F(MainBarsInTheProgram, TheSnapButtonAndTheOptionStayInStep)
{
    QAction* snap = Frame().Router().Find(ID_SNAP_TO_GRID);
    ASSERT_NE(snap, nullptr);
    EXPECT_FALSE(Frame().GroupBar()->GetSnapToGrid());
    // The user presses the button: the option follows.
    snap->trigger();
    // The bar, the frame and the relay must all give the same answer after one press.
    EXPECT_TRUE(Frame().GroupBar()->GetSnapToGrid());
    EXPECT_TRUE(Frame().GetSnapToGrid());
    EXPECT_TRUE(ViewRelay().GetSnapToGrid());
    snap->trigger();
    EXPECT_FALSE(Frame().GetSnapToGrid());
    // The option changes elsewhere (the options dialog): the button follows.
    Frame().Options().Set(OptionsBlock::SnapToGrid, 1);
    // The option was set directly in the options block, so the button is read only after the
    // router has refreshed its actions.
    Frame().Router().UpdateAll();
    EXPECT_TRUE(Frame().GroupBar()->GetSnapToGrid());
    // The bar's setter must reach the same action that the router holds.
    Frame().GroupBar()->SetSnapToGrid(false);
    EXPECT_FALSE(snap->isChecked());
}

// Every bar shown at once with two documents open, one of three pages; the picture is kept
// in build/artefacts for a person to look at.
TEST_F(MainBarsInTheProgram, TheMainWindowWithEveryBar)
{
    Open(QStringLiteral("one.fdc"));
    // Opened last, so its window is the active one and its pages bar, with three pages, is
    // showing.
    Open(QStringLiteral("three.fdc"), 3);
    Frame().CollectionBar()->show();
    Frame().show();
    // The layout has to settle before sizes and positions are read.
    ProcessEvents();
    for (QToolBar* bar : Frame().Bars()) {
        SCOPED_TRACE(bar->objectName().toStdString());
        EXPECT_TRUE(bar->isVisible());
        // A docked bar's geometry is in the frame's coordinates, so it can be compared with the
        // frame's rect directly.
        EXPECT_TRUE(Frame().rect().contains(bar->geometry()));
    }
    // The boxes stand in their bars, visible and wide enough for their longest row.
    const QComboBox* boxes[] = {Frame().MainBar()->ScaleBox(), Frame().DrawingToolsBar()->ColorBox(),
                                Frame().DrawingToolsBar()->WidthBox(), Frame().DrawingToolsBar()->EraseSizeBox()};
    for (const QComboBox* box : boxes) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_TRUE(box->isVisible());
        EXPECT_TRUE(box->parentWidget()->isVisible());
        int longest = 0;
        for (const QString& row : Rows(box))
            longest = std::max(longest, box->fontMetrics().horizontalAdvance(row));
        // The first row's icon stands for all rows, and a box without icons needs no room for one.
        // With a longest text of 40 pixels and no icon, the box must be at least 56 wide.
        const int icon = box->itemIcon(0).isNull() ? 0 : box->iconSize().width();
        EXPECT_GE(box->width(), longest + icon + 16) << "text, icon and the drop-down arrow";
    }
    QLineEdit* record = Frame().DatabaseBar()->RecNumBox();
    EXPECT_TRUE(record->isVisible());
    EXPECT_GE(record->width(), record->fontMetrics().horizontalAdvance(QStringLiteral("99999")));
    EXPECT_EQ(DocsBar().TabCount(), 2);
    EXPECT_TRUE(Window()->PagesBar()->isVisible());
    // QImage and QPixmap do not create directories when saving. mkpath also succeeds when the
    // directory is already there.
    QDir().mkpath(QStringLiteral(VESKTAL_ARTEFACT_DIR));
    EXPECT_TRUE(Frame().grab().save(QStringLiteral(VESKTAL_ARTEFACT_DIR "/main-window-bars.png")));
}

}
