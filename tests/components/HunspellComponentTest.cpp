/*
 * Drives the spelling component through its COM interface, against tiny dictionaries written for
 * the test, and checks its verdicts, replacements and stored choices. SetUp writes the files,
 * names their folder and registers the class before COM starts; a test then creates the object,
 * calls Begin, and for each word goes through PutText, CheckText and GetResult. ShowDialog and
 * SelectLanguage run a modal dialog, so the answer is set up before the call and acts from inside
 * it. After a correction, GetResult and GetReplacement give the outcome.
 */
#include "speller/SpellComponent.h"
#include "support/TestEnv.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// A dictionary small enough to read: its words, in the dictionary's own encoding.
void WriteDictionary(const QString& folder, const QString& name, const QByteArray& encoding, const QByteArray& words)
{
    QDir().mkpath(folder);
    QFile aff(folder + QLatin1Char('/') + name + QStringLiteral(".aff"));
    ASSERT_TRUE(aff.open(QIODevice::WriteOnly));
    // SET names the encoding of the word list, so it must agree with the bytes passed in words.
    // TRY lists the letters Hunspell puts in when it looks for suggestions.
    aff.write("SET " + encoding + "\nTRY esianrtolcdugmphbyfvkwz\n");
    aff.close();
    QFile dic(folder + QLatin1Char('/') + name + QStringLiteral(".dic"));
    ASSERT_TRUE(dic.open(QIODevice::WriteOnly));
    // A .dic file begins with its number of words, taken here from the line ends, so the last word
    // needs one too: the four English words give 4.
    dic.write(QByteArray::number(words.count('\n')) + '\n' + words);
}

class HunspellComponent : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = testenv::Root() + QStringLiteral("/dicts");
        WriteDictionary(folder, QStringLiteral("en_US"), "UTF-8", "hello\nworld\nword\nfield\n");
        // The folder is set before any object is created, because creation itself fails when no
        // dictionary is found.
        speller::SetDictionaryFolders({folder});
        speller::RegisterSpellComponent();
        com = std::make_unique<ComScope>();
    }
    void TearDown() override
    {
        // The object is released while COM is still up; only then does the scope end and the class
        // go out of the registry.
        component.Reset();
        com.reset();
        CoUnregisterClass(CLSID_SpellComponent);
    }
    HRESULT Create()
    {
        return CoCreateInstance(CLSID_SpellComponent, nullptr, CLSCTX_INPROC_SERVER, IID_ISpellComponent,
                                component.Receive());
    }
    short Check(const char* word) { return Check(component.Get(), word); }
    static short Check(ISpellComponent* speller, const char* word)
    {
        // The calls depend on this order: set the word, check it, read the verdict. 1 is accepted
        // and 0 refused, so -1 means that no verdict was written.
        short result = -1;
        EXPECT_EQ(speller->PutText(word), S_OK);
        EXPECT_EQ(speller->CheckText(), S_OK);
        EXPECT_EQ(speller->GetResult(&result), S_OK);
        return result;
    }
    // Answers the correction dialog with a button, after an optional edit of the change-to text;
    // the word and the suggestions it showed are kept.
    void Answer(const char* button, const QString& typed = QString())
    {
        // The handler runs later, inside ShowDialog(), when Answer() has already returned. It
        // therefore copies its arguments, and captures this to hand back what the dialog showed.
        testenv::Ui().OnModal([=, this](const ModalRequest& request) {
            auto* dialog = qobject_cast<QDialog*>(request.dialog);
            shownWord = dialog->findChild<QLabel*>(QStringLiteral("word"))->text();
            auto* list = dialog->findChild<QListWidget*>(QStringLiteral("suggestions"));
            shownSuggestions.clear();
            for (int i = 0; i < list->count(); ++i)
                shownSuggestions.append(list->item(i)->text());
            // Only a null string leaves the proposed text alone; an empty one that is not null
            // would clear the field.
            if (!typed.isNull())
                dialog->findChild<QLineEdit*>(QStringLiteral("changeTo"))->setText(typed);
            dialog->findChild<QPushButton*>(QString::fromLatin1(button))->click();
            return dialog->result();
        });
    }

    QString folder;
    std::unique_ptr<ComScope> com;
    ComPtr<ISpellComponent> component;
    QString shownWord;
    QStringList shownSuggestions;
};

TEST_F(HunspellComponent, ARefusedWordKeepsItsPunctuationAroundTheSuggestion)
{
    ASSERT_EQ(Create(), S_OK);
    ASSERT_EQ(component->Begin(0), S_OK);
    EXPECT_EQ(Check("wrold,"), 0);
    Answer("change");
    ASSERT_EQ(component->ShowDialog(), S_OK);
    // The comma is taken off before the word is looked up and shown, and put back around the
    // chosen suggestion.
    EXPECT_EQ(shownWord, QStringLiteral("wrold"));
    ASSERT_FALSE(shownSuggestions.isEmpty());
    EXPECT_EQ(shownSuggestions.first(), QStringLiteral("world"));
    short result = 0;
    component->GetResult(&result);
    EXPECT_NE(result, 0);
    CString replacement;
    component->GetReplacement(&replacement);
    EXPECT_EQ(replacement, "world,");
    EXPECT_EQ(component->End(), S_OK);
}

TEST_F(HunspellComponent, WhatIsAcceptedWithoutADictionaryWord)
{
    ASSERT_EQ(Create(), S_OK);
    ASSERT_EQ(component->Begin(0), S_OK);
    // Numbers, bare punctuation and empty text pass without a lookup. Text with a tab is checked
    // piece by piece, and one bad piece refuses it all. A digit among letters, as in a1b, does not
    // make a number.
    struct Case {
        const char* word;
        short result;
    } cases[] = {
        {"42", 1}, {"3.14,", 1}, {"--", 1}, {"", 1}, {"\"hello.\"", 1}, {"(world)", 1}, {"hello\tworld", 1},
        {"hello\twrold", 0}, {"wrold", 0}, {"Hello", 1}, {"a1b", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Check(c.word), c.result) << c.word;
}

TEST_F(HunspellComponent, DialogChoices)
{
    struct Case {
        const char* button;
        QString typed;
        short result;
        const char* replacement;
    } cases[] = {
        {"change", QStringLiteral("wold"), 1, "(wold)"},
        {"ignore", QString(), 1, "(wrold)"},
        {"cancel", QString(), 0, "(wrold)"},
    };
    ASSERT_EQ(Create(), S_OK);
    ASSERT_EQ(component->Begin(0), S_OK);
    for (const Case& c : cases) {
        // The refusal after the ignore case also shows that ignoring covers that one occurrence
        // and not later ones.
        EXPECT_EQ(Check("(wrold)"), 0);
        Answer(c.button, c.typed);
        ASSERT_EQ(component->ShowDialog(), S_OK);
        short result = -1;
        component->GetResult(&result);
        EXPECT_EQ(result, c.result) << c.button;
        CString replacement;
        component->GetReplacement(&replacement);
        EXPECT_EQ(replacement, c.replacement) << c.button;
    }
}

TEST_F(HunspellComponent, AWordLeftAsItWasComesBackByteForByte)
{
    ASSERT_EQ(Create(), S_OK);
    ASSERT_EQ(component->Begin(0), S_OK);
    // The byte 0xFF cannot occur in UTF-8, so a trip through QString would replace it. The ignored
    // word has to come from the bytes first passed in.
    const char damaged[] = "wrold\xff";
    EXPECT_EQ(Check(damaged), 0);
    Answer("ignore");
    ASSERT_EQ(component->ShowDialog(), S_OK);
    CString replacement;
    component->GetReplacement(&replacement);
    EXPECT_EQ(replacement, QByteArray(damaged));
}

TEST_F(HunspellComponent, AddedWordsAreKeptForTheUser)
{
    ASSERT_EQ(Create(), S_OK);
    ASSERT_EQ(component->Begin(0), S_OK);
    EXPECT_EQ(Check("Quorvane."), 0);
    Answer("add");
    ASSERT_EQ(component->ShowDialog(), S_OK);
    // The word was added from text with a full stop but is kept without it, and it counts at once,
    // before the pass ends.
    EXPECT_EQ(Check("Quorvane"), 1);
    EXPECT_TRUE(QFile(speller::PersonalWordListPath()).exists());
    component->End();
    ASSERT_EQ(component->Begin(0), S_OK) << "a new pass reads the list again";
    EXPECT_EQ(Check("Quorvane"), 1);
}

TEST_F(HunspellComponent, ALanguageIsChosenAndKept)
{
    // The literal is split because a hex escape takes in every hex digit that follows, and the e
    // would become part of it.
    WriteDictionary(folder, QStringLiteral("de_DE"), "ISO8859-1", "Stra\xdf" "e\nWelt\n");
    ASSERT_EQ(Create(), S_OK);
    testenv::Ui().OnModal([](const ModalRequest& request) {
        auto* dialog = qobject_cast<QDialog*>(request.dialog);
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("languages"));
        // The two are en_US from SetUp and the German one just written, so the list is read from
        // the folder at this moment.
        EXPECT_EQ(list->count(), 2);
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toString() == QStringLiteral("de_DE"))
                list->setCurrentRow(i);
        return int(QDialog::Accepted);
    });
    ASSERT_EQ(component->SelectLanguage(), S_OK);
    EXPECT_EQ(speller::CurrentLanguage(), QStringLiteral("de_DE"));
    // The choice is in the user's settings, read anew.
    ComPtr<ISpellComponent> second;
    ASSERT_EQ(CoCreateInstance(CLSID_SpellComponent, nullptr, CLSCTX_INPROC_SERVER, IID_ISpellComponent,
                               second.Receive()), S_OK);
    ASSERT_EQ(second->Begin(0), S_OK);
    // The sharp s is two bytes in the text and the single byte 0xDF in the dictionary, so the word
    // is found only if it is converted to the dictionary's encoding first.
    EXPECT_EQ(Check(second.Get(), "Straße,"), 1) << "UTF-8 text against a Latin-1 dictionary";
    // The English word is refused, so the new language replaces the old one and is not added to
    // it.
    EXPECT_EQ(Check(second.Get(), "world"), 0);

    testenv::Ui().OnModal([](const ModalRequest&) { return int(QDialog::Rejected); });
    ASSERT_EQ(component->SelectLanguage(), S_OK);
    EXPECT_EQ(speller::CurrentLanguage(), QStringLiteral("de_DE")) << "cancel keeps the choice";
}

TEST_F(HunspellComponent, CreationIsRefusedWithoutADictionary)
{
    // This overrides the folder that SetUp named. The failure has to come from the creation
    // itself, so a caller learns of it before Begin(), and the pointer stays empty.
    speller::SetDictionaryFolders({testenv::Root() + QStringLiteral("/empty")});
    EXPECT_TRUE(FAILED(Create()));
    EXPECT_FALSE(component);
}

}
