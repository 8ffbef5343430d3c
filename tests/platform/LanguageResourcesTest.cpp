/*
 * Checks looking up interface strings by number in a language resource file, and what is left when
 * that file is missing or damaged. Without loaded resources a lookup gives an empty text, and a
 * failed start also shows a message box.
 */
#include "platform/LanguageResources.h"
#include "support/TestEnv.h"
#include "platform/UiService.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(LanguageResourcesTest, StringsByNumberFromTheBuiltFile)
{
    ASSERT_TRUE(LanguageResourcesLoaded());
    EXPECT_EQ(LoadResString(128), QByteArray("Quorvane Orlin"));
    EXPECT_EQ(LoadResString(1), QByteArray()) << "an unknown number gives an empty text";
}

TEST(LanguageResourcesTest, MissingFileShowsTheBuiltInText)
{
    // Unloading first makes the start search for the file and keeps the lookup below from being
    // answered by strings loaded earlier.
    UnloadLanguageResources();
    EXPECT_FALSE(StartLanguageResources()) << "the program folder of a test holds no resource file";
    ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
    EXPECT_EQ(testenv::Ui().Boxes()[0].text, QStringLiteral("Can't load resource DLL"));
    EXPECT_EQ(LoadResString(128), QByteArray());
}

TEST(LanguageResourcesTest, FileBesideTheProgramIsLoadedAtStart)
{
    // The copy has to be in place before the start, which looks in the program folder.
    ASSERT_TRUE(QFile::copy(testenv::LanguageResourceFile(), testenv::ProgramDir() + QStringLiteral("/Vesktal.eng")));
    UnloadLanguageResources();
    EXPECT_TRUE(StartLanguageResources());
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
    EXPECT_EQ(ResString(128), QStringLiteral("Quorvane Orlin"));
}

TEST(LanguageResourcesTest, NotAResourceFileIsRefused)
{
    const QString junk = testenv::WriteFile(QStringLiteral("junk.eng"), QByteArray("not a resource file"));
    EXPECT_FALSE(LoadLanguageResources(junk));
    EXPECT_FALSE(LanguageResourcesLoaded());
}
