/*
 * Runs the spelling command in the started program, from the toolbar button down to the text
 * stored in the document. The fixture writes a three-word dictionary, points the speller at it,
 * opens a document and puts two text boxes on its first page. The tests answer modal dialogs
 * through a handler given to the test UI and then read the boxes back to see what the command
 * changed. One test goes through the corrections and the language dialog, the other takes the
 * dictionary folders away first.
 */
#include "app/AppFixture.h"
#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/CommandRouter.h"
#include "bars/CommandBar.h"
#include "document/KestraneDoc.h"
#include "document/PageInfo.h"
#include "objects/TextStyle.h"
#include "objects/TranspText.h"
#include "speller/SpellComponent.h"
#include "support/TestEnv.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The program with a document of two text boxes open, and a small dictionary installed.
class SpellingCommandTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        const QString folder = testenv::Root() + QStringLiteral("/dicts");
        QDir().mkpath(folder);
        testenv::WriteFile(QStringLiteral("dicts/en_US.aff"), "SET UTF-8\nTRY esianrtolcdugmphbyfvkwz\n");
        // The leading 3 is the word count that the .dic format expects. "helo" and "wrold" are not
        // in the list and "form" is, so checking the two boxes stops twice.
        testenv::WriteFile(QStringLiteral("dicts/en_US.dic"), "3\nhello\nworld\nform\n");
        speller::SetDictionaryFolders({folder});
        Start();
        const QString path = MakeDocument(QStringLiteral("form.fdc"));
        app->OpenDocumentFile(path);
        ProcessEvents();
        ASSERT_FALSE(Documents().isEmpty());
        // Start() may already have opened the start template as a document, so the last one is
        // taken and its path confirmed.
        form = Documents().last();
        ASSERT_EQ(QString::fromUtf8(form->GetPathName()), path);
        // Two boxes on the page, as the user would have typed them.
        for (const char* text : {"helo wrold,", "form"}) {
            TEXTSTYLE style = DefaultTextStyle();
            form->AddObjectToList(std::make_unique<CTranspText>(Frame().ActiveChildFrame()->View(), 100000, 200000,
                                                                &style, text, 0, false));
        }
        // Cleared after the boxes are added, so that a modified flag seen later can only come from
        // the spelling command.
        form->SetModifiedFlag(false);
    }
    QList<QByteArray> Texts()
    {
        QList<QByteArray> texts;
        for (CTranspBaseClass* object : form->GetPageInfo(0)->Objects())
            if (auto* box = dynamic_cast<CTranspText*>(object))
                texts.append(box->GetText());
        return texts;
    }
    CKestraneDoc* form = nullptr;
};

TEST_F(SpellingCommandTest, TheButtonChecksThePageAndTheMenuChoosesTheLanguage)
{
    // Both commands sit on the spelling button's drop-down.
    auto* bar = Frame().findChild<CCommandBar*>(QStringLiteral("Bar128"));
    ASSERT_NE(bar, nullptr);
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(bar->ButtonAction(ID_TOOLBAR_SPELLING)));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->menu(), nullptr);
    QList<QAction*> items = button->menu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0], Frame().Router().Find(ID_TOOLBAR_SPELLING));
    EXPECT_EQ(items[1], Frame().Router().Find(ID_SPELLING_SELECT_LANGUAGE));
    // The enabled state is brought up to date by the router's update pass, so it runs before the
    // items are looked at.
    Frame().Router().UpdateAll();
    EXPECT_TRUE(items[0]->isEnabled());
    EXPECT_TRUE(items[1]->isEnabled());

    // Each refused word takes the component's first suggestion.
    QStringList shown;
    testenv::Ui().OnModal([&](const ModalRequest& request) {
        auto* dialog = qobject_cast<QDialog*>(request.dialog);
        shown.append(request.name);
        dialog->findChild<QPushButton*>(QStringLiteral("change"))->click();
        return dialog->result();
    });
    items[0]->trigger();
    // One dialog for each wrong word: "helo" becomes "hello" and "wrold" becomes "world", while
    // the comma stays and "form" raises no question.
    EXPECT_EQ(shown, (QStringList{"SpellCorrection", "SpellCorrection"}));
    EXPECT_EQ(Texts(), (QList<QByteArray>{"hello world,", "form"}));
    ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
    EXPECT_EQ(testenv::Ui().Boxes()[0].helpId, unsigned(IDP_SPELL_COMPLETE));
    EXPECT_TRUE(form->IsModified());

    shown.clear();
    testenv::Ui().OnModal([&](const ModalRequest& request) {
        shown.append(request.name);
        return int(QDialog::Rejected);
    });
    items[1]->trigger();
    EXPECT_EQ(shown, QStringList{"SpellLanguage"});
}

TEST_F(SpellingCommandTest, WithoutADictionaryTheUserIsTold)
{
    // The program is already running here, so the command has to notice the emptied folder list
    // when it is executed.
    speller::SetDictionaryFolders({});
    Frame().Router().Execute(ID_TOOLBAR_SPELLING);
    ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
    EXPECT_EQ(testenv::Ui().Boxes()[0].helpId, unsigned(IDP_SPELL_NO_COMPONENT));
    EXPECT_EQ(Texts(), (QList<QByteArray>{"helo wrold,", "form"}));
}

}
