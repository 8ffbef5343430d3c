// Which installed driver the wizard offers for which file type, read from real odbcinst.ini
// entries through the driver manager, and the connect strings it builds for a chosen file.
#include "OdbcFixture.h"
#include "ScriptedDbDialogs.h"

#include "dbimport/wizard/ControlIds.h"
#include "dbimport/wizard/DBImportPages.h"
#include "dbimport/wizard/DriverMatch.h"
#include "platform/LanguageResources.h"
#include "support/TestEnv.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {
struct ConnectCase {
    const char* path;
    const char* connect;
};

// One odbcinst.ini set-up and what must come of it. An empty filter means that no driver fits;
// such cases carry no connects.
struct MatchCase {
    const char* name;
    std::vector<FakeDriver> drivers;
    const char* filter;
    std::vector<ConnectCase> connects;    // for the filter's first entry
};

// A null usage or extensions leaves the whole line out of the entry, which differs from a line
// with an empty value.
FakeDriver Driver(const char* description, const char* usage, const char* extensions)
{
    FakeDriver d{QString::fromUtf8(description), {}};
    if (usage)
        d.lines << QStringLiteral("FileUsage=") + QLatin1String(usage);
    if (extensions)
        d.lines << QStringLiteral("FileExtns=") + QLatin1String(extensions);
    return d;
}

const std::vector<MatchCase>& MatchCases()
{
    // In the expected strings the driver name is always in braces, while a path gets them only
    // when it holds a character such as ";", "=" or a brace, and each "}" inside is doubled:
    // /data/in;ve}st.xls becomes {/data/in;ve}}st.xls}. Excel and Access get the file itself as
    // DBQ, and FoxPro gets it as SourceDb. dBase, Paradox and text drivers get the file's folder,
    // as DefaultDir and DBQ both, so /p/t.db gives /p twice.
    static const std::vector<MatchCase> cases = {
        {"one exact Excel driver",
         {Driver("Microsoft Excel Driver (*.xls)", "1", "*.xls")},
         "Excel files (*.xls)|*.xls||",
         {{"/data/book.xls", "ODBC;Driver={Microsoft Excel Driver (*.xls)};DBQ=/data/book.xls"},
          {"/data/in;ve}st.xls", "ODBC;Driver={Microsoft Excel Driver (*.xls)};DBQ={/data/in;ve}}st.xls}"},
          {"/data/x;Driver={evil}.xls", "ODBC;Driver={Microsoft Excel Driver (*.xls)};DBQ={/data/x;Driver={evil}}.xls}"}}},
        {"*.dbf alone fits neither FoxPro nor dBase", {Driver("Open DBF", "1", "*.dbf")}, "", {}},
        {"*.dbf alone named after dBase",
         {Driver("Microsoft dBase Driver (*.dbf)", "1", "*.dbf")},
         "dBase files (*.dbf)|*.dbf||",
         {{"/data/x;y/t.dbf", "ODBC;Driver={Microsoft dBase Driver (*.dbf)};DefaultDir={/data/x;y};DBQ={/data/x;y}"},
          {"/data/dir/t.dbf", "ODBC;Driver={Microsoft dBase Driver (*.dbf)};DefaultDir=/data/dir;DBQ=/data/dir"}}},
        {"the higher score wins, found second",
         {Driver("Para B", "1", "*.db,*.px"), Driver("Para A", "1", "*.db")},
         "Paradox files (*.db)|*.db||",
         {{"/p/t.db", "ODBC;Driver={Para A};DefaultDir=/p;DBQ=/p"}}},
        {"the higher score wins, found first",
         {Driver("Para A", "1", "*.db"), Driver("Para B", "1", "*.db,*.px")},
         "Paradox files (*.db)|*.db||",
         {{"/p/t.db", "ODBC;Driver={Para A};DefaultDir=/p;DBQ=/p"}}},
        {"an equal score keeps the first",
         {Driver("Para C", "1", "*.db"), Driver("Para A", "1", "*.db")},
         "Paradox files (*.db)|*.db||",
         {{"/p/t.db", "ODBC;Driver={Para C};DefaultDir=/p;DBQ=/p"}}},
        {"an inexact FoxPro driver",
         {Driver("Fox Open", "2", "*.dbf,*.dbc,  *.fpt")},
         "FoxPro files (*.dbf;*.dbc;*.fpt)|*.dbf;*.dbc;*.fpt||",
         {{"/d/t.dbf", "ODBC;Driver={Fox Open};SourceType=dbf;SourceDb=/d/t.dbf"},
          {"/d/a=b.dbf", "ODBC;Driver={Fox Open};SourceType=dbf;SourceDb={/d/a=b.dbf}"}}},
        {"\"*.\" is every file, a repeated extension counts once",
         {Driver("Plain Text", "1", "*.,*.txt,*.csv,*.txt")},
         "Text files (*.*;*.txt;*.csv)|*.*;*.txt;*.csv||",
         {{"/home/u/data/a.csv", "ODBC;Driver={Plain Text};DefaultDir=/home/u/data;DBQ=/home/u/data"}}},
        {"no usage, a usage of 0 or no extensions: not considered",
         {Driver("Microsoft Access Driver (*.mdb)", "0", "*.mdb"), Driver("Microsoft Excel Driver", nullptr, "*.xls"),
          Driver("Microsoft Paradox Driver", "1", nullptr), Driver("Microsoft Text Driver", "1", ".txt")},
         "", {}},
        {"several types in index order, an extra extension of another type refuses",
         {Driver("Text And Access", "1", "*.txt,*.mdb"), Driver("Microsoft Text Driver", "1", "*.txt,*.csv"),
          Driver("Microsoft Access Driver", "1", "*.mdb"), Driver("Odd} Microsoft Excel Driver", "1", "*.xls")},
         "Access files (*.mdb)|*.mdb|Excel files (*.xls)|*.xls|Text files (*.txt;*.csv)|*.txt;*.csv||",
         {{"/a/b.mdb", "ODBC;Driver={Microsoft Access Driver};DBQ=/a/b.mdb"}}},
    };
    return cases;
}

TEST(DriverMatch, OdbcinstEntriesGiveTheFilterAndTheConnectStrings)
{
    for (const MatchCase& c : MatchCases()) {
        SCOPED_TRACE(c.name);
        // The fixture must stand before EnumerateDrivers runs, because its constructor writes
        // odbcinst.ini and points the driver manager at it.
        OdbcFixture fixture(c.drivers);
        const DriverChoices choices = MatchDrivers(EnumerateDrivers());
        const DbFileFilter filter = BuildFileFilter(choices);
        EXPECT_EQ(filter.filter, CString(c.filter));
        for (const ConnectCase& connect : c.connects) {
            // Stops the test before front() is called on an empty list, which would be undefined
            // behaviour.
            ASSERT_FALSE(filter.types.empty());
            // The filter's entries and its types run in parallel, and a type is also the index of
            // its driver in the choices. The first type is therefore enough to find the
            // description that goes into the connect string.
            const int type = filter.types.front();
            EXPECT_EQ(BuildFileConnect(type, choices[static_cast<std::size_t>(type)].description, connect.path),
                      CString(connect.connect));
        }
    }
}

TEST(DriverMatch, TheFilterRemembersTheTypeOfEachEntry)
{
    OdbcFixture fixture({Driver("Microsoft Text Driver", "1", "*.txt"), Driver("Microsoft Excel Driver", "1", "*.xls")});
    const DriverChoices choices = MatchDrivers(EnumerateDrivers());
    // The order follows the type index and not the order of the ini file: the text driver is
    // listed first, yet Excel comes first in the filter.
    EXPECT_EQ(BuildFileFilter(choices).types, (std::vector<int>{dbExcel, dbText}));
    EXPECT_TRUE(choices[dbExcel].exact);
    // A driver name with a brace keeps it, doubled, inside the braces.
    EXPECT_EQ(BuildFileConnect(dbExcel, "Odd} Driver", "/x.xls"), CString("ODBC;Driver={Odd}} Driver};DBQ=/x.xls"));
    // The explicit length of 7 keeps the embedded NUL and the ".xls" after it in the string;
    // without it the path would end at "/x". A path with a NUL is refused by an exception and
    // gives no connect string.
    EXPECT_THROW(BuildFileConnect(dbExcel, "Driver", CString("/x\0.xls", 7)), std::invalid_argument);
}

// The attributes are a run of key=value strings, each ended by a NUL, with one more NUL to close
// the list. The lengths are passed explicitly because a plain literal would stop at the first NUL;
// they have to be recounted when a case changes.
TEST(DriverMatch, AttributesAreReadKeyByKey)
{
    struct Case {
        const char* name;
        CString attributes;
        bool usable;
        int usage;
        std::vector<CString> extensions;
    };
    // An extension starts at the single character before its dot, so " data.b" yields "a.b" and "
    // *.a" yields "*.a". When nothing stands before the dot, reading stops there: "*.a,.b,*.c"
    // gives just "*.a", and "*.c" is lost. A missing or empty FileUsage leaves the usage at 0 and
    // the driver unusable, though its extensions are still read.
    const std::vector<Case> cases = {
        {"both keys", CString("FileUsage=1\0FileExtns=*.dbf,*.ndx\0\0", 35), true, 1, {"*.dbf", "*.ndx"}},
        {"blanks before an extension and a name before the dot", CString("FileUsage=2\0FileExtns= *.a, data.b\0\0", 36),
         true, 2, {"*.a", "a.b"}},
        {"a dot first ends the list", CString("FileUsage=1\0FileExtns=*.a,.b,*.c\0\0", 34), true, 1, {"*.a"}},
        {"empty values and keys do not count", CString("FileUsage=\0=1\0FileExtns=*.a\0\0", 29), false, 0, {"*.a"}},
        {"keys are case-sensitive", CString("fileusage=1\0FileExtns=*.a\0\0", 27), false, 0, {"*.a"}},
        {"no end marker", CString("FileUsage=7\0FileExtns=*.a", 25), true, 7, {"*.a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DriverFileInfo info = ParseDriverAttributes(c.attributes);
        EXPECT_EQ(info.Usable(), c.usable);
        EXPECT_EQ(info.usage, c.usage);
        EXPECT_EQ(info.extensions, c.extensions);
    }
}

class OpenFileTest : public ::testing::Test {
protected:
    // Buttons carry their control id as object name, in decimal. The id must belong to a button of
    // the sheet, since the lookup is not checked. click() runs the handler before it returns, so a
    // test can look at the outcome on the next line.
    void Press(int id) { sheet.findChild<QPushButton*>(QString::number(id))->click(); }
    // Declared before the sheet, so the scripted answers exist when the sheet is built and are
    // destroyed after it.
    ScriptedDbDialogs dialogs;
    CDBImport sheet;
};

TEST_F(OpenFileTest, NoFittingDriverSaysSoAndOffersNoFile)
{
    // "*.dbf" alone fits no type, so the filter comes out empty and the button has nothing to
    // offer.
    OdbcFixture fixture({Driver("Open DBF", "1", "*.dbf")});
    Press(IDC_OPEN_FILE);
    ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
    EXPECT_EQ(testenv::Ui().Boxes()[0].helpId, kStrNoDriver);
    EXPECT_EQ(testenv::Ui().Boxes()[0].title, ResString(kStrCaption));
    // No recorded filter means that the file dialog was never asked for.
    EXPECT_TRUE(dialogs.filters.empty());
}

TEST_F(OpenFileTest, AFileThatDoesNotExistIsNotOpened)
{
    OdbcFixture fixture({Driver("Microsoft Excel Driver", "1", "*.xls")});
    // Scripts the file dialog to answer with a path under the test root at which no file exists.
    dialogs.fileChosen = true;
    dialogs.filePath = (testenv::Root() + QStringLiteral("/missing.xls")).toUtf8();
    Press(IDC_OPEN_FILE);
    // The filter is recorded even though the opening fails, which shows that the missing file is
    // noticed after the choice and not before it.
    ASSERT_EQ(dialogs.filters, (std::vector<CString>{"Excel files (*.xls)|*.xls||"}));
    ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
    EXPECT_EQ(testenv::Ui().Boxes()[0].helpId, kStrFileMissing);
    EXPECT_FALSE(sheet.m_database.IsOpen());
}

TEST(FileDialog, TheChosenTypeIsTheFilterEntryPosition)
{
    // The "|" form pairs a label with its patterns and ends in "||". Qt wants one string per entry
    // with blanks between the patterns, so the ";" in "(*.dbf;*.dbc)" turns into a blank.
    EXPECT_EQ(QtNameFilters("FoxPro files (*.dbf;*.dbc)|*.dbf;*.dbc|Text files (*.txt)|*.txt||"),
              (QStringList{QStringLiteral("FoxPro files (*.dbf *.dbc)"), QStringLiteral("Text files (*.txt)")}));
    CMyFileDlg dialog("Excel files (*.xls)|*.xls|Text files (*.txt)|*.txt||");
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.m_nFileType, 0);
    dialog.selectNameFilter(QStringLiteral("Text files (*.txt)"));
    // Called by hand after the selection; the type is the zero-based position of the selected
    // entry, so the second entry gives 1.
    dialog.OnTypeChange();
    EXPECT_EQ(dialog.m_nFileType, 1);
    EXPECT_EQ(dialog.m_strFileType, QStringLiteral("Text files (*.txt)"));
}
}
