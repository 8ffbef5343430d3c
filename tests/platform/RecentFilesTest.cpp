/*
 * Checks the list of recently used files: its order and size limit, the form of its paths, its
 * storage in settings, and how documents feed it. Adding a path puts it first, removes an equal
 * older entry and drops what no longer fits. WriteList and ReadList keep the paths under File1,
 * File2 and so on in one settings group, and reading skips entries it cannot use.
 */
#include "platform/FrameworkDocument.h"
#include "platform/RecentFiles.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

// The list stores absolute paths, so names are put under the test's root before they are added or
// compared.
QString Abs(const QString& name) { return testenv::Root() + QLatin1Char('/') + name; }

QStringList Abs(const QStringList& names)
{
    QStringList list;
    for (const QString& n : names)
        list.append(Abs(n));
    return list;
}

TEST(RecentFileList, MostRecentFirstEachFileOnceAtMostTheSize)
{
    struct Case {
        const char* name;
        int size;
        QStringList added;
        QStringList expected;
    };
    // In the full list of size 3, a, b, c gives c, b, a; the second a moves up to give a, c, b;
    // then d pushes out b, not a, and leaves d, a, c.
    const Case cases[] = {
        {"newest first", 7, {"a", "b", "c"}, {"c", "b", "a"}},
        {"oldest drops off", 7, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, {"9", "8", "7", "6", "5", "4", "3"}},
        {"a repeat moves to the top", 7, {"a", "b", "c", "a"}, {"a", "c", "b"}},
        {"a repeat of the oldest in a full list", 3, {"a", "b", "c", "a", "d"}, {"d", "a", "c"}},
        {"names differ by case", 7, {"a.fdc", "A.fdc"}, {"A.fdc", "a.fdc"}},
        {"empty path ignored", 7, {"a", ""}, {"a"}},
        {"size 0 keeps nothing", 0, {"a"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRecentFileList list(c.size);
        // An empty name is passed on as it is, since Abs would turn it into the root folder's path
        // and the case would test nothing.
        for (const QString& f : c.added)
            list.Add(f.isEmpty() ? f : Abs(f));
        EXPECT_EQ(list.Files(), Abs(c.expected));
    }
    EXPECT_EQ(CRecentFileList().GetSize(), 7);
    // A size above the limit is cut down to it.
    EXPECT_EQ(CRecentFileList(100).GetSize(), CRecentFileList::kMaxSize);
}

TEST(RecentFileList, PathsAreStoredAbsoluteAndClean)
{
    const QString previous = QDir::currentPath();
    // A relative path is resolved against the current folder when it is added. That folder belongs
    // to the whole process, so it is put back right after the call.
    QDir::setCurrent(testenv::Root());
    CRecentFileList list;
    list.Add("sub/../form.fdc");
    QDir::setCurrent(previous);
    list.Add(Abs("form.fdc"));
    // Both spellings name the same file, so the second add finds the first entry and the list
    // keeps one.
    EXPECT_EQ(list.Files(), QStringList{Abs("form.fdc")});
    // Index 5 lies past the end of a list of one and is ignored.
    list.Remove(5);
    list.Remove(0);
    EXPECT_EQ(list.Count(), 0);
}

TEST(RecentFileList, SettingsRoundTripAndDamagedEntries)
{
    const QString ini = testenv::Root() + QStringLiteral("/settings.ini");
    {
        // Going out of scope writes the settings out, so the next block reads what was really
        // stored.
        QSettings settings(ini, QSettings::IniFormat);
        CRecentFileList list;
        for (const char* f : {"a", "b", "c"})
            list.Add(Abs(f));
        list.WriteList(settings);
        // A shorter list later replaces the whole group.
        CRecentFileList shorter;
        shorter.Add(Abs("z"));
        shorter.WriteList(settings);
    }
    {
        QSettings settings(ini, QSettings::IniFormat);
        CRecentFileList list;
        list.ReadList(settings);
        EXPECT_EQ(list.Files(), Abs(QStringList{"z"}));
    }
    {
        // Hand-edited or damaged values: gaps, repeats, a list instead of text, too many.
        QSettings settings(ini, QSettings::IniFormat);
        settings.beginGroup("Recent File List");
        // Inside a group, removing the empty key clears the whole group, so nothing from the block
        // above is left.
        settings.remove("");
        settings.setValue("File1", "/x");
        settings.setValue("File2", "");
        settings.setValue("File3", QStringList{"/p", "/q"});
        settings.setValue("File4", "/x");
        settings.setValue("File5", "/y");
        settings.setValue("File9", "/beyond");
        settings.endGroup();
    }
    QSettings settings(ini, QSettings::IniFormat);
    // Of the seven slots File1 to File7, the empty one, the list value and the repeated /x are
    // skipped, which leaves /x and /y. File9 lies beyond the size.
    CRecentFileList list(7);
    list.ReadList(settings);
    EXPECT_EQ(list.Files(), (QStringList{"/x", "/y"}));
    CRecentFileList two(2);
    settings.beginGroup("Recent File List");
    // With size 2 the list is full after File1 and File2, so /y in File5 does not appear.
    settings.setValue("File2", "/w");
    settings.endGroup();
    two.ReadList(settings);
    EXPECT_EQ(two.Files(), (QStringList{"/x", "/w"}));
}

TEST(RecentFileList, DocumentsJoinTheApplicationListWhenTheyTakeAPath)
{
    CDocument doc;
    // The false keeps this path out of the application's list; the calls below leave the argument
    // out and are added.
    doc.SetPathName(Abs("kept.fdc").toUtf8(), false);
    EXPECT_TRUE(AppRecentFileList().Files().isEmpty());
    doc.SetPathName(Abs("one.fdc").toUtf8());
    doc.SetPathName(Abs("two.fdc").toUtf8());
    EXPECT_EQ(AppRecentFileList().Files(), Abs(QStringList{"two.fdc", "one.fdc"}));
}

} // namespace
