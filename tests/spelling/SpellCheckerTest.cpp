/*
 * Drives CSpellChecker through language lookups, opening, checking, suggesting and closing,
 * against an engine library whose answers are scripted. A test writes the configuration with
 * Install, sets switches in the engine's state, calls the checker and reads back what the engine
 * recorded. Test and checker meet in that one state, since loading the same library twice in a
 * process gives one copy of its variables. Install has to come before Open, while suggestion
 * rounds can be set afterwards, because the engine reads them at each call.
 */
#include "spelling/SpellChecker.h"
#include "spelling/engine/FakeEngine.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// The machine-wide configuration in the test's own folder, with the fake engine installed for
// the languages asked for; the test holds the engine loaded so its records outlive Close.
class SpellCheckerTest : public ::testing::Test {
public:
    void SetUp() override
    {
        handle = dlopen(FAKE_ENGINE, RTLD_NOW);
        ASSERT_NE(handle, nullptr) << dlerror();
        // The state belongs to the library and outlasts a test if the library stays loaded, so it
        // goes back to its defaults before use.
        auto* state = reinterpret_cast<FakeEngineState* (*)()>(dlsym(handle, "FakeEngine"))();
        *state = FakeEngineState();
        engine = state;
        SetProofingConfigFolder(testenv::Root() + QStringLiteral("/etc"));
    }
    void TearDown() override { dlclose(handle); }

    void Install(const QString& language, const QString& enginePath = QStringLiteral(FAKE_ENGINE))
    {
        // The settings object writes its file when it is destroyed at the end of this function, so
        // the entries are on disk before the checker or a test reads them.
        QSettings config(ProofingConfigFile(), QSettings::IniFormat);
        config.setValue(QStringLiteral("Spelling/%1/Normal/Engine").arg(language), enginePath);
        config.setValue(QStringLiteral("Spelling/%1/Normal/Dictionary").arg(language),
                        QStringLiteral("/opt/proofing/main-%1.lex").arg(language));
    }

    void* handle = nullptr;
    FakeEngineState* engine = nullptr;
};

TEST(SpellLanguages, TableLookups)
{
    EXPECT_EQ(CSpellChecker::GetSpellLanguageName(1035), QStringLiteral("Finish"));
    EXPECT_EQ(CSpellChecker::GetSpellLanguageName(1041), QStringLiteral("Unknown"));
    EXPECT_EQ(CSpellChecker::GetSpellLanguageSign(1041), QStringLiteral("??"));
    EXPECT_EQ(CSpellChecker::GetSpellLanguageSign(2057), QStringLiteral("BR"));
    EXPECT_EQ(CSpellChecker::GetSpellLanguageName(1045), QStringLiteral("Polish"));
    EXPECT_EQ(SelectLidPos(0).lcid, 0);
    // fr_CA keeps a number of its own, 3084, while de_AT falls back to 1031, the one for Germany.
    // A locale without a match gives 0.
    struct Case {
        const char* locale;
        LCID lcid;
    } cases[] = {{"en_US", 1033}, {"en_GB", 2057}, {"fr_CA", 3084}, {"de_AT", 1031}, {"ja_JP", 0}, {"C", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(LocaleToLcid(QLocale(QLatin1String(c.locale))), c.lcid) << c.locale;
}

TEST_F(SpellCheckerTest, EnumeratesTheInstalledLanguages)
{
    EXPECT_EQ(CSpellChecker::EnumSpellLocales(0), -1) << "no configuration";
    EXPECT_FALSE(CSpellChecker::IsSpellingAvailable());
    // A group whose name is not a number still takes up a position: it gives -2, distinct from the
    // -1 for no entry.
    Install(QStringLiteral("abc"));
    EXPECT_EQ(CSpellChecker::EnumSpellLocales(0), -2);
    EXPECT_FALSE(CSpellChecker::IsSpellingAvailable());
    Install(QStringLiteral("1033"));
    Install(QStringLiteral("1036"));
    // The numbered groups come ahead of abc, which moves from position 0 to 2; positions 3 and 4
    // are past the end.
    const LCID expected[] = {1033, 1036, -2, -1, -1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(CSpellChecker::EnumSpellLocales(i), expected[i]) << i;
    EXPECT_EQ(CSpellChecker::EnumSpellLocales(-1), -1);
    EXPECT_TRUE(CSpellChecker::IsSpellingAvailable());
}

TEST_F(SpellCheckerTest, OpensChecksAndCloses)
{
    Install(QStringLiteral("1033"));
    const QByteArray machineConfig = testenv::ReadFile(ProofingConfigFile());
    // The literal's own closing NUL supplies the empty string that ends the list.
    engine->words = "hello\0world\0";
    CSpellChecker checker;
    EXPECT_TRUE(checker.CheckWord("helo")) << "a closed speller calls every word correct";
    EXPECT_EQ(checker.Check("helo"), 0);
    ASSERT_TRUE(checker.Open(1033));
    EXPECT_EQ(engine->options, 0x446Du);
    EXPECT_EQ(engine->language, 1033);
    EXPECT_STREQ(engine->mainPath, "/opt/proofing/main-1033.lex");
    // The custom dictionary belongs to the user; the machine's configuration is left alone.
    const QString userDic = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Halden Corvid/Proofing/custom.dic");
    EXPECT_EQ(QString::fromUtf8(engine->userPath), userDic);
    EXPECT_EQ(checker.GetUserDicPath(), userDic);
    EXPECT_EQ(testenv::ReadFile(ProofingConfigFile()), machineConfig);
    EXPECT_TRUE(checker.CheckWord("hello"));
    EXPECT_FALSE(checker.CheckWord("helo"));
    EXPECT_FALSE(checker.CheckWord("hell")) << "the word's length is passed, not a prefix match";
    EXPECT_TRUE(checker.Open(1033)) << "opening again closes the first engine";
    EXPECT_EQ(engine->terminates, 1);
    checker.Close();
    EXPECT_FALSE(checker.IsOpen());
    // Two sessions were opened and both have ended: the first inside the second Open, the other in
    // Close.
    EXPECT_EQ(engine->inits, 2);
    EXPECT_EQ(engine->terminates, 2);
    EXPECT_EQ(engine->mainCloses, 2);
    EXPECT_EQ(engine->userCloses, 2);
    EXPECT_TRUE(checker.CheckWord("helo"));
}

TEST_F(SpellCheckerTest, EngineFailuresOnOpen)
{
    struct Case {
        const char* name;
        std::function<void(SpellCheckerTest&)> arrange;
        // A terminate is due only once SpellInit has succeeded: a failed init leaves no session to
        // end, while a later failure must end the one begun.
        int inits, terminates;
    } cases[] = {
        {"NoSuchLanguage", [](SpellCheckerTest&) {}, 0, 0},
        {"RelativeEnginePath", [](SpellCheckerTest& t) { t.Install(QStringLiteral("1031"), QStringLiteral("libengine.so")); }, 0, 0},
        {"MissingEntryPoint", [](SpellCheckerTest& t) { t.Install(QStringLiteral("1031"), QStringLiteral(FAKE_ENGINE_INCOMPLETE)); }, 0, 0},
        {"InitFails", [](SpellCheckerTest& t) { t.Install(QStringLiteral("1031")); t.engine->initError = 1; }, 1, 0},
        {"OptionsFail", [](SpellCheckerTest& t) { t.Install(QStringLiteral("1031")); t.engine->optionsError = 1; }, 1, 1},
        {"MainDictionaryFails", [](SpellCheckerTest& t) { t.Install(QStringLiteral("1031")); t.engine->openMdrError = 1; }, 1, 1},
    };
    for (const Case& c : cases) {
        QFile::remove(ProofingConfigFile());
        *engine = FakeEngineState();
        c.arrange(*this);
        CSpellChecker checker;
        EXPECT_FALSE(checker.Open(1031)) << c.name;
        EXPECT_FALSE(checker.IsOpen()) << c.name;
        // The checker is still in scope here, so the terminate counted comes from the failed Open
        // itself and not from the destructor.
        EXPECT_EQ(engine->inits, c.inits) << c.name;
        EXPECT_EQ(engine->terminates, c.terminates) << c.name;
    }
}

TEST_F(SpellCheckerTest, AUserDictionaryThatFailsLeavesTheSpellerOpen)
{
    Install(QStringLiteral("1033"));
    engine->openUdrError = 1;
    engine->words = "hello\0";
    CSpellChecker checker;
    ASSERT_TRUE(checker.Open(1033));
    EXPECT_TRUE(checker.CheckWord("hello"));
    checker.Close();
    EXPECT_EQ(engine->userCloses, 0);
}

class Suggestions : public SpellCheckerTest {
protected:
    void SetUp() override
    {
        SpellCheckerTest::SetUp();
        Install(QStringLiteral("1033"));
        ASSERT_TRUE(checker.Open(1033));
    }
    CSpellChecker checker;
};

TEST_F(Suggestions, RoundsAreGatheredInOrderEachOnce)
{
    // Round 0 gives world and word. Round 1 repeats word, which is dropped, and adds wold. The
    // third call finds no round left, so the counter stops at 3.
    engine->rounds[0] = "world\0word\0";
    engine->rounds[1] = "word\0wold\0";
    engine->roundCount = 2;
    QStringList list;
    EXPECT_TRUE(checker.GetSuggestList("wrold", &list));
    EXPECT_EQ(list, (QStringList{"world", "word", "wold"}));
    EXPECT_EQ(engine->round, 3) << "ends on the engine's no-more";
}

TEST_F(Suggestions, MisbehavingEnginesEndTheList)
{
    QStringList list{QStringLiteral("stale")};
    // The same answer again and again: the round that brings nothing new ends it.
    engine->rounds[0] = "world\0";
    engine->roundCount = 1;
    engine->endless = true;
    EXPECT_TRUE(checker.GetSuggestList("wrold", &list));
    EXPECT_EQ(list, QStringList{"world"});

    // A failing call ends it, keeping what came before.
    *engine = FakeEngineState();
    ASSERT_TRUE(checker.Open(1033));
    engine->rounds[0] = "world\0";
    engine->rounds[1] = "word\0";
    engine->roundCount = 2;
    // Round 0 delivers world and the next call returns an error, so the result is false although
    // the list is not empty.
    engine->failAtRound = 1;
    EXPECT_FALSE(checker.GetSuggestList("wrold", &list));
    EXPECT_EQ(list, QStringList{"world"});

    checker.Close();
    EXPECT_FALSE(checker.GetSuggestList("wrold", &list)) << "a closed speller answers at once";
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(Suggestions, TheListHoldsAtMostAHundredAndNoMoreThanReported)
{
    QByteArray many;
    for (int i = 0; i < 110; ++i)
        many += "s" + QByteArray::number(i) + '\0';
    // Strings s0 to s109 each carry their own NUL; this extra one ends the list. The engine keeps
    // only a pointer, so the array must stay alive and unchanged while it is in use.
    many += '\0';
    engine->rounds[0] = many.constData();
    engine->roundCount = 1;
    EXPECT_EQ(checker.Suggest("x"), 0);
    EXPECT_EQ(checker.GetSuggestedCount(), 100);
    EXPECT_STREQ(checker.GetSuggestedWord(0), "s0");
    EXPECT_STREQ(checker.GetSuggestedWord(99), "s99");
    EXPECT_EQ(checker.GetSuggestedWord(100), nullptr);
    EXPECT_EQ(checker.GetSuggestedWord(-1), nullptr);

    // The buffer still receives more than two strings, so the checker has to go by the reported
    // count and not by the contents.
    engine->reportedCount = 2;
    EXPECT_EQ(checker.Suggest("x"), 0);
    EXPECT_EQ(checker.GetSuggestedCount(), 2);
    // Running out is no error: the call returns 0 and leaves an empty list.
    EXPECT_EQ(checker.SuggestMore(), 0);
    EXPECT_EQ(checker.GetSuggestedCount(), 0) << "no more suggestions after the only round";
}

}
