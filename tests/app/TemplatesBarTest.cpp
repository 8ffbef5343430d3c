// The templates bar: its tabs from the user's templates folder (seeded from the templates
// installed with the program), clicks with and without a document, its menu, deleting, and
// the tabs that saving a template adds.
#include "app/AppFixture.h"
#include "app/ChildFrame.h"
#include "bars/TemplatesBar.h"
#include "document/KestraneDoc.h"
#include "platform/LanguageResources.h"
#include "platform/StringIds.h"
#include "platform/UserFolders.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The position of a name in the result is its tab index, which Click() relies on. Tests that
// compare whole lists sort them first, so they do not depend on the order of the tabs.
QStringList Tabs(const CTemplatesBar& bar)
{
    QStringList tabs;
    for (int i = 0; i < bar.TabCount(); ++i)
        tabs << bar.TabText(i);
    return tabs;
}

} // namespace

// There is no SetUp here: each test first arranges the installed templates and then starts the
// program itself, because the user's folder is seeded during start-up.
class TemplatesBarTest : public AppTest {
protected:
    QString UserTemplates() const { return QDir(UserFolders::DataDir()).filePath(QStringLiteral("Templates")); }
    // Looked up again at each call, so a test that stops and restarts the program does not keep a
    // reference to the earlier bar.
    CTemplatesBar& Bar() { return *Frame().TemplatesBar(); }
    // The template question answers with this choice (or cancels with -1) and records the
    // choice it found preselected.
    void AnswerTemplateQuestion(int choice)
    {
        // The handler runs later, when a click brings up the question, so the choice is captured
        // by value.
        testenv::Ui().OnModal([this, choice](const ModalRequest& request) {
            asked.append(request.name);
            auto* dialog = qobject_cast<QDialog*>(request.dialog);
            if (!dialog)
                return int(IDCANCEL);
            // The two radio buttons are named "1011" for i = 0 and "1011_1" for i = 1. Their state
            // is read before the click below changes it, and also when the question is going to be
            // cancelled.
            for (int i = 0; i < 2; ++i) {
                const QString name = QStringLiteral("1011") + (i == 0 ? QString() : QStringLiteral("_%1").arg(i));
                if (auto* radio = dialog->findChild<QRadioButton*>(name); radio && radio->isChecked())
                    preselected.append(i);
            }
            if (choice < 0)
                return int(IDCANCEL);
            dialog->findChild<QRadioButton*>(choice == 0 ? QStringLiteral("1011") : QStringLiteral("1011_1"))->click();
            return int(IDOK);
        });
    }
    int Click(const QString& name)
    {
        // A name without a tab gives -1, which fails the expectation but does not end the
        // function; the null check then skips the trigger.
        const int index = int(Tabs(Bar()).indexOf(name));
        EXPECT_GE(index, 0) << name.toStdString();
        if (QAction* tab = Bar().TabAction(index))
            tab->trigger();
        ProcessEvents();
        return index;
    }
    // Both lists keep growing through a test, since installing a new answer does not clear them.
    QStringList asked;
    QList<int> preselected;
};

TEST_F(TemplatesBarTest, TheUserFolderIsSeededFromTheInstalledTemplatesAndListed)
{
    // Seeding can only be shown if the folder is not there before the first start.
    ASSERT_FALSE(QFileInfo::exists(UserTemplates()));
    QFile::copy(QDir(testenv::ProgramDir()).filePath(QStringLiteral("Templates/template1.qvt")),
                QDir(testenv::ProgramDir()).filePath(QStringLiteral("Templates/invoice.qvt")));
    StartWithoutTemplateOrStartBox();
    EXPECT_TRUE(QFileInfo(UserTemplates()).isDir());
    QStringList tabs = Tabs(Bar());
    tabs.sort();
    EXPECT_EQ(tabs, QStringList({"invoice.qvt", "template1.qvt"}));
    EXPECT_EQ(Bar().GetTemplatePath(0), QDir(UserTemplates()).filePath(Bar().TabText(0)));
    // With two tabs the valid indexes are 0 and 1; the ones just outside on either side give an
    // empty path.
    EXPECT_TRUE(Bar().GetTemplatePath(2).isEmpty());
    EXPECT_TRUE(Bar().GetTemplatePath(-1).isEmpty());
    Stop();

    // Files the user put there since; other extensions are not templates.
    QFile::copy(QDir(UserTemplates()).filePath(QStringLiteral("invoice.qvt")), QDir(UserTemplates()).filePath(QStringLiteral("letter.qvt")));
    testenv::WriteFile(QStringLiteral("notes.txt"), "x");
    QFile::copy(testenv::Root() + QStringLiteral("/notes.txt"), QDir(UserTemplates()).filePath(QStringLiteral("notes.txt")));
    // The folder itself still exists at the next start, so it is listed as it stands: invoice.qvt
    // stays, letter.qvt is new, and notes.txt is left out.
    QFile::remove(QDir(UserTemplates()).filePath(QStringLiteral("template1.qvt")));
    Start();
    tabs = Tabs(Bar());
    tabs.sort();
    EXPECT_EQ(tabs, QStringList({"invoice.qvt", "letter.qvt"})) << "a deleted seed is not brought back";
}

TEST_F(TemplatesBarTest, AnEmptyFolderGivesNoTabs)
{
    // Without the installed template there is nothing to seed from, so the folder is created but
    // stays empty.
    RemoveStartTemplate();
    StartWithoutTemplateOrStartBox();
    EXPECT_TRUE(QFileInfo(UserTemplates()).isDir());
    EXPECT_EQ(Bar().TabCount(), 0);
    // Calls with an index that has no tab must do nothing, whether it is 0 on an empty bar or
    // negative.
    Bar().OnClickTemplatesTab(0);
    Bar().CreateDocument(0);
    Bar().OpenTemplate(-1);
    EXPECT_TRUE(Documents().isEmpty());
}

TEST_F(TemplatesBarTest, AClickWithoutADocumentMakesOneAtOnce)
{
    StartWithoutTemplateOrStartBox();
    ASSERT_TRUE(Documents().isEmpty());
    // An answer is installed although no question is expected, so that an unwanted one would show
    // up in the asked list.
    AnswerTemplateQuestion(1);
    Click(QStringLiteral("template1.qvt"));
    EXPECT_TRUE(asked.isEmpty()) << "no question without a document";
    ASSERT_EQ(Documents().size(), 1);
    EXPECT_TRUE(Documents().first()->GetPathName().isEmpty()) << "a new document, not the template itself";
}

TEST_F(TemplatesBarTest, WithADocumentTheQuestionChoosesBetweenNewAndMerge)
{
    StartWithoutTemplateOrStartBox();
    app->OpenDocumentFile(MakeDocument(QStringLiteral("form.fdc")));
    ProcessEvents();
    ASSERT_EQ(Documents().size(), 1);
    CKestraneDoc* form = Documents().first();
    // The document must start unmodified, as the flag is what tells a merge from a new document
    // below.
    ASSERT_FALSE(form->IsModified());

    AnswerTemplateQuestion(1);
    Click(QStringLiteral("template1.qvt"));
    EXPECT_EQ(asked, QStringList({"NewDocTemplate"}));
    EXPECT_EQ(Documents().size(), 1) << "merged, no new document";
    EXPECT_TRUE(form->IsModified()) << "the template went into the active document";
    EXPECT_EQ(Bar().LastAnswer(), 1);

    // Cancelling does nothing; the last answer is preselected.
    form->SetModifiedFlag(false);
    AnswerTemplateQuestion(-1);
    Click(QStringLiteral("template1.qvt"));
    EXPECT_EQ(Documents().size(), 1);
    EXPECT_FALSE(form->IsModified());
    EXPECT_EQ(Bar().LastAnswer(), 1);

    AnswerTemplateQuestion(0);
    Click(QStringLiteral("template1.qvt"));
    // Three questions were recorded. The first found 0, the second found the 1 just given, and the
    // third found 1 again because the cancelled question did not change the stored answer.
    EXPECT_EQ(preselected, QList<int>({0, 1, 1})) << "the first time the new document, then the last answer";
    EXPECT_EQ(Documents().size(), 2);
    EXPECT_FALSE(form->IsModified());
    EXPECT_EQ(Bar().LastAnswer(), 0);
}

TEST_F(TemplatesBarTest, TheTabMenuOpensTheTemplateItself)
{
    StartWithoutTemplateOrStartBox();
    EXPECT_EQ(Bar().CreateTabMenu(5), nullptr) << "no tab there";
    // The caller owns the menu, hence the unique_ptr. Its actions are found by object names that
    // are command numbers: 32945 opens the template and 32946 deletes it.
    std::unique_ptr<QMenu> menu(Bar().CreateTabMenu(0));
    ASSERT_NE(menu, nullptr);
    QAction* open = menu->findChild<QAction*>(QStringLiteral("32945"));
    ASSERT_NE(open, nullptr);
    ASSERT_NE(menu->findChild<QAction*>(QStringLiteral("32946")), nullptr);
    open->trigger();
    ProcessEvents();
    ASSERT_EQ(Documents().size(), 1);
    // Unlike a click on the tab, this gives the document the template's own path.
    EXPECT_EQ(QString::fromUtf8(Documents().first()->GetPathName()), Bar().GetTemplatePath(0));
}

TEST_F(TemplatesBarTest, DeleteRemovesTheTabOnlyWithItsFile)
{
    QDir program(testenv::ProgramDir());
    for (const char* name : {"a.qvt", "b.qvt", "c.qvt"})
        QFile::copy(program.filePath(QStringLiteral("Templates/template1.qvt")), program.filePath(QStringLiteral("Templates/") + name));
    StartWithoutTemplateOrStartBox();
    // Three copies and template1.qvt itself.
    ASSERT_EQ(Bar().TabCount(), 4);
    const QDir folder(UserTemplates());

    // Through the menu, with no question asked.
    const QString first = Bar().TabText(0);
    std::unique_ptr<QMenu> menu(Bar().CreateTabMenu(0));
    menu->findChild<QAction*>(QStringLiteral("32946"))->trigger();
    EXPECT_FALSE(Tabs(Bar()).contains(first));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(first)));
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());

    // A file that cannot be deleted (a folder has taken its place) keeps its tab.
    const QString stuck = Bar().TabText(0);
    ASSERT_TRUE(QFile::remove(folder.filePath(stuck)));
    // The subfolder makes the directory non-empty, so it cannot be removed as a file or as an
    // empty folder.
    ASSERT_TRUE(folder.mkpath(stuck + QStringLiteral("/inside")));
    EXPECT_FALSE(Bar().DeleteTemplate(0));
    EXPECT_EQ(Bar().TabText(0), stuck);
    ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
    EXPECT_EQ(testenv::Ui().Boxes().first().text,
              ResString(IDS_TEMPLATE_DELETE_FAILED).replace(QStringLiteral("%1"), folder.filePath(stuck)));

    // A file already gone takes its tab with it.
    const QString gone = Bar().TabText(1);
    // The stuck tab still holds index 0, so the next one is at 1. Of four tabs, one went through
    // the menu and one goes here, which leaves two.
    ASSERT_TRUE(QFile::remove(folder.filePath(gone)));
    EXPECT_TRUE(Bar().DeleteTemplate(1));
    EXPECT_FALSE(Tabs(Bar()).contains(gone));
    EXPECT_EQ(Bar().TabCount(), 2);
    EXPECT_EQ(Bar().actions().size(), 2) << "one button per tab";
}

TEST_F(TemplatesBarTest, SavedTemplatesGetATabOnlyInTheFolderAndOnlyOnce)
{
    StartWithoutTemplateOrStartBox();
    app->OpenDocumentFile(MakeDocument(QStringLiteral("form.fdc")));
    ProcessEvents();
    CKestraneDoc* doc = Documents().first();
    const QDir folder(UserTemplates());

    // Save as Template into the folder: a new tab.
    // The form has page images: the question whether to keep them is answered with OK.
    const auto acceptWhatSave = [] {
        // SaveAsTemplate() blocks while its dialog is open, so the answer is queued beforehand and
        // the zero timer fires inside the dialog's own event loop. It fires once, so each save
        // needs its own call.
        QTimer::singleShot(0, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->accept();
        });
    };
    acceptWhatSave();
    testenv::Ui().QueueFile(folder.filePath(QStringLiteral("order.qvt")));
    ASSERT_TRUE(doc->SaveAsTemplate());
    EXPECT_TRUE(Tabs(Bar()).contains(QStringLiteral("order.qvt")));

    // Saved elsewhere: the file is written but gets no tab pointing into the folder.
    const QString elsewhere = testenv::Root() + QStringLiteral("/outside.qvt");
    acceptWhatSave();
    testenv::Ui().QueueFile(elsewhere);
    ASSERT_TRUE(doc->SaveAsTemplate());
    EXPECT_TRUE(QFileInfo::exists(elsewhere));
    EXPECT_FALSE(Tabs(Bar()).contains(QStringLiteral("outside.qvt")));

    const int count = Bar().TabCount();
    Frame().AddTemplate(folder.filePath(QStringLiteral("order.qvt")));
    EXPECT_EQ(Bar().TabCount(), count) << "a name already listed";
    // This needs a file system that tells Order.qvt from order.qvt; elsewhere the copy would find
    // its target already there and fail.
    QFile::copy(folder.filePath(QStringLiteral("order.qvt")), folder.filePath(QStringLiteral("Order.qvt")));
    Frame().AddTemplate(folder.filePath(QStringLiteral("Order.qvt")));
    EXPECT_EQ(Bar().TabCount(), count + 1) << "names differing in case are different files here";
    // Only the file name is compared, with its case, and the folder in the path plays no part.
    EXPECT_TRUE(Bar().IsExists(QStringLiteral("/anywhere/Order.qvt")));
    EXPECT_FALSE(Bar().IsExists(QStringLiteral("/anywhere/ORDER.qvt")));
}
