/*
 * Works the spelling dialog and the language-choice dialog through their child controls, which are
 * found by numeric id. RunDialog hands the UI service a handler and then calls DoModal, so the
 * test's actions run inside that call and the dialog's own result comes back through it. Tests
 * that only look at the filled controls call OnInitDialog directly and need no handler. The
 * language tests read their list from a settings file that the fixture writes before each of them.
 */
#include "dialogs/SelectLanguageDialog.h"
#include "dialogs/SpellingDialog.h"
#include "support/TestEnv.h"

#include "platform/LanguageResources.h"
#include "platform/StringIds.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTextCursor>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The object name is the id in decimal. The result is null if no child of type T bears it, so the
// type asked for has to fit the control.
template <typename T> T* Control(QObject* dialog, int id) { return dialog->findChild<T*>(QString::number(id)); }

// Runs the dialog, letting `act` work its controls as a user would before it closes.
template <typename Dialog> int RunDialog(Dialog& dialog, const std::function<void(Dialog&)>& act)
{
    // The handler refers to `dialog` and `act` by reference, which holds because both outlive the
    // DoModal call below.
    testenv::Ui().OnModal([&](const ModalRequest& request) {
        EXPECT_EQ(request.dialog, &dialog);
        act(dialog);
        // The result is read right after `act`, so `act` has to end the dialog itself, by a button
        // click or by OnOK or reject.
        return dialog.result();
    });
    return dialog.DoModal();
}

void Click(QObject* dialog, int id) { Control<QPushButton>(dialog, id)->click(); }

TEST(SpellingDialog, WithoutSuggestions)
{
    CSpellingDialog dialog;
    dialog.m_context = "a wrold";
    // The word's range is half open: in "a wrold" 2 is the w and 7 lies just past the d.
    dialog.m_nWordStart = 2;
    dialog.m_nWordEnd = 7;
    const int result = RunDialog<CSpellingDialog>(dialog, [](CSpellingDialog& d) {
        auto* list = Control<QListWidget>(&d, CSpellingDialog::IDC_SPELLING_SUGGESTIONS);
        // The single row is a notice and no suggestion, which is why the list is disabled and the
        // edit stays empty. A failed ASSERT leaves only this lambda, not the test.
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->item(0)->text(), ResString(IDS_SPELL_NO_SUGGESTIONS));
        EXPECT_FALSE(list->isEnabled());
        EXPECT_FALSE(Control<QPushButton>(&d, CSpellingDialog::IDC_SPELLING_CHANGE)->isEnabled());
        EXPECT_TRUE(Control<QLineEdit>(&d, CSpellingDialog::IDC_SPELLING_CHANGE_TO)->text().isEmpty());
        Click(&d, CSpellingDialog::IDC_SPELLING_IGNORE);
    });
    EXPECT_EQ(result, CSpellingDialog::IDC_SPELLING_IGNORE);
}

// Each case opens a new dialog, optionally picks a row, then optionally types, and ends with a
// button. That order matters, since picking a row overwrites the edit.
TEST(SpellingDialog, Choices)
{
    struct Case {
        const char* name;
        int row;           // -1 leaves the first row selected
        const char* typed; // nullptr types nothing
        int button;
        int result;
        // Expected m_strChangeTo, which has the edit's last text even when the dialog ends by
        // Ignore or Cancel.
        const char* changeTo;
        bool changeEnabled;
    } cases[] = {
        {"FirstSuggestion", -1, nullptr, CSpellingDialog::IDC_SPELLING_CHANGE, CSpellingDialog::IDC_SPELLING_CHANGE, "world", true},
        {"OtherSuggestion", 1, nullptr, CSpellingDialog::IDC_SPELLING_CHANGE, CSpellingDialog::IDC_SPELLING_CHANGE, "word", true},
        {"TypedCorrectionWins", 1, "wold", CSpellingDialog::IDC_SPELLING_CHANGE, CSpellingDialog::IDC_SPELLING_CHANGE, "wold", true},
        {"EmptiedEditDisablesChange", -1, "", CSpellingDialog::IDC_SPELLING_IGNORE, CSpellingDialog::IDC_SPELLING_IGNORE, "", false},
        {"Cancel", -1, nullptr, IDCANCEL, IDCANCEL, "world", true},
    };
    for (const Case& c : cases) {
        CSpellingDialog dialog;
        dialog.m_context = "hello wrold";
        dialog.m_nWordStart = 6;
        dialog.m_nWordEnd = 11;
        dialog.m_suggestions = {QStringLiteral("world"), QStringLiteral("word")};
        bool enabled = false;
        const int result = RunDialog<CSpellingDialog>(dialog, [&](CSpellingDialog& d) {
            auto* edit = Control<QLineEdit>(&d, CSpellingDialog::IDC_SPELLING_CHANGE_TO);
            // The first suggestion is selected on opening and has already filled the edit.
            EXPECT_EQ(edit->text(), QStringLiteral("world")) << c.name;
            if (c.row >= 0) {
                Control<QListWidget>(&d, CSpellingDialog::IDC_SPELLING_SUGGESTIONS)->setCurrentRow(c.row);
                EXPECT_EQ(edit->text(), d.m_suggestions[c.row]) << c.name << ": the edit follows the list";
            }
            // Null types nothing, while "" is a real entry that empties the edit. In
            // TypedCorrectionWins row 1 first puts in "word", then "wold" replaces it and is what
            // comes back.
            if (c.typed)
                edit->setText(QString::fromUtf8(c.typed));
            // Taken before the click, so that it shows the state the user would see when choosing
            // a button.
            enabled = Control<QPushButton>(&d, CSpellingDialog::IDC_SPELLING_CHANGE)->isEnabled();
            Click(&d, c.button);
        });
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(dialog.m_strChangeTo, QString::fromUtf8(c.changeTo)) << c.name;
        EXPECT_EQ(enabled, c.changeEnabled) << c.name;
    }
}

// The dialog gets byte offsets but has to mark characters. In "Grüße wrold" ü and ß take two bytes
// each in UTF-8, so byte 8 is character 6. In the second case "\r\n" becomes one line break, so
// byte 4 is character 3; its range also takes in the full stop.
TEST(SpellingDialog, TheWordIsMarkedByCharacterInMultibyteText)
{
    struct Case {
        const char* context;
        int start, end;      // bytes
        int boxStart, boxEnd; // characters
    } cases[] = {
        {"Grüße wrold und mehr", 8, 13, 6, 11},
        {"ab\r\nwrold.", 4, 10, 3, 9},
        {"wrold", 0, 5, 0, 5},
    };
    // Set before the dialogs are initialised, since their title is to name the language: 1031
    // shows as German.
    SetSpellLanguage(1031);
    for (const Case& c : cases) {
        CSpellingDialog dialog;
        dialog.m_context = c.context;
        dialog.m_nWordStart = c.start;
        dialog.m_nWordEnd = c.end;
        dialog.m_suggestions = {QStringLiteral("world")};
        ASSERT_TRUE(dialog.OnInitDialog());
        EXPECT_EQ(dialog.windowTitle(), ResString(IDS_SPELLING_TITLE) + QStringLiteral(": German"));
        QTextEdit* box = dialog.ContextBox();
        // The mark is character formatting and must not be a selection.
        EXPECT_FALSE(box->textCursor().hasSelection());
        const int length = int(box->toPlainText().size());
        for (int at = 0; at < length; ++at) {
            if (box->toPlainText()[at] == QLatin1Char('\n'))
                continue; // a line break has no format of its own
            QTextCursor cursor(box->document());
            cursor.setPosition(at + 1); // the format of the character before the position
            const QTextCharFormat format = cursor.charFormat();
            // The end is exclusive, so the character at boxEnd must already be plain. Checking
            // every character finds a mark that is too long as well as one that is shifted.
            const bool inWord = at >= c.boxStart && at < c.boxEnd;
            EXPECT_EQ(format.fontWeight() == QFont::Bold, inWord) << c.context << " at " << at;
            EXPECT_EQ(format.foreground().color() == QColor(255, 0, 0), inWord) << c.context << " at " << at;
        }
    }
}

// Gives each test a settings file with two usable languages and one key that is no language id.
class SelectLanguageDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetProofingConfigFolder(testenv::Root() + QStringLiteral("/etc"));
        // The object goes out of scope with SetUp, and its destructor writes the values to the
        // file before the test body opens it.
        QSettings config(ProofingConfigFile(), QSettings::IniFormat);
        // "abc" is no number and has to be skipped: three keys, but the tests expect two rows.
        for (const char* lcid : {"1033", "1036", "abc"})
            config.setValue(QStringLiteral("Spelling/%1/Normal/Engine").arg(QLatin1String(lcid)), QStringLiteral("/x"));
    }
};

// The rows follow the file's languages: row 0 is 1033 and row 1 is 1036. An initial language that
// is -1 or not installed, such as 1041, falls back to row 0, and OK then returns 1033.
TEST_F(SelectLanguageDialog, ListsTheInstalledLanguagesAndReturnsTheChoice)
{
    struct Case {
        const char* name;
        LCID initial;
        int row;     // -1 keeps the row shown
        bool ok;
        int shownRow;
        int result;
        LCID chosen;
    } cases[] = {
        {"NoInitialShowsTheFirst", -1, -1, true, 0, IDOK, 1033},
        {"InitialShown", 1036, -1, true, 1, IDOK, 1036},
        {"NotInstalledShowsTheFirst", 1041, -1, true, 0, IDOK, 1033},
        {"OtherRowChosen", 1033, 1, true, 0, IDOK, 1036},
        {"CancelKeepsTheInitial", 1033, 1, false, 0, IDCANCEL, 1033},
    };
    for (const Case& c : cases) {
        CSelectLanguageDialog dialog;
        dialog.m_initialLanguage = c.initial;
        const int result = RunDialog<CSelectLanguageDialog>(dialog, [&](CSelectLanguageDialog& d) {
            auto* list = Control<QListWidget>(&d, CSelectLanguageDialog::IDC_LANGUAGE_LIST);
            ASSERT_EQ(list->count(), 2) << c.name;
            EXPECT_EQ(list->item(0)->text(), QStringLiteral("English (USA)"));
            EXPECT_EQ(list->item(1)->text(), QStringLiteral("French"));
            EXPECT_EQ(list->currentRow(), c.shownRow) << c.name;
            if (c.row >= 0)
                list->setCurrentRow(c.row);
            if (c.ok)
                d.OnOK();
            else
                d.reject();
        });
        EXPECT_EQ(result, c.result) << c.name;
        // In the Cancel case row 1 was selected, yet the initial 1033 is what remains.
        EXPECT_EQ(dialog.m_chosenLanguage, c.chosen) << c.name;
    }
}

TEST_F(SelectLanguageDialog, NothingSelectedGivesNoLanguage)
{
    // Without the file the list has no rows, so nothing can be selected. The next SetUp writes the
    // file anew.
    QFile::remove(ProofingConfigFile());
    CSelectLanguageDialog dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(dialog.GetCurLID(), -1);
    dialog.SetCurLID(1033);
    // Asking for a language that is not in the list selects nothing, so -1 remains.
    EXPECT_EQ(dialog.GetCurLID(), -1);
}

}
