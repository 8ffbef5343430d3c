/*
 * Writes private ini files for the ODBC driver manager and points its environment variables at
 * them, so a test meets the drivers and the data source it asked for. The fixture has to be
 * constructed before drivers are enumerated or the source is opened. Test data goes in through
 * SQLite directly and is read back through ODBC, once ChooseFixtureTable has opened the source and
 * loaded a table's columns into the sheet. The folder is shared by the whole run, so each
 * construction rewrites the ini files and starts a new database.
 */
#include "OdbcFixture.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "dbimport/wizard/DBImport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <sqlite3.h>

namespace {
constexpr char kSqliteDriver[] = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

// A separate void function because ASSERT macros return from the function they stand in and cannot
// be used in a constructor.
void Write(const QString& path, const QString& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}
}

OdbcFixture::OdbcFixture(const std::vector<FakeDriver>& fakes)
{
    // One folder for the whole run: the driver manager keeps what it read of its ini files by
    // their names, and a new folder per test would leave it reading a deleted one.
    static QTemporaryDir folder(QFileInfo(testenv::Root()).path() + QStringLiteral("/vesktal-odbc-XXXXXX"));
    m_folder = folder.path();
    // The previous test's tables would otherwise still be there, and its CREATE TABLE statements
    // would fail when repeated.
    QFile::remove(DatabasePath());
    QString drivers = QStringLiteral("[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=%1\nSetup=%1\n\n").arg(QLatin1String(kSqliteDriver));
    for (const FakeDriver& fake : fakes)
        drivers += QLatin1Char('[') + fake.section + QStringLiteral("]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n") + fake.lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
    Write(m_folder + QStringLiteral("/odbcinst.ini"), drivers);
    Write(m_folder + QStringLiteral("/odbc.ini"), QString());
    Write(m_folder + QStringLiteral("/user-odbc.ini"),
          QStringLiteral("[%1]\nDriver=SQLite3\nDatabase=%2\nNoCreat=1\n").arg(QLatin1String(kFixtureDsn), DatabasePath()));
    qputenv("ODBCSYSINI", QFile::encodeName(m_folder));
    qputenv("ODBCINSTINI", "odbcinst.ini");
    qputenv("ODBCINI", QFile::encodeName(m_folder + QStringLiteral("/user-odbc.ini")));
    // NoCreat keeps the ODBC driver from creating the database, and SQLite makes the file only
    // when something is written. Setting the version is that write.
    Exec("PRAGMA user_version = 1;");
}

void OdbcFixture::Exec(const char* sql) const
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(DatabasePath()).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << "\n" << sql;
    // The message is allocated by SQLite and must go back to it; freeing null is harmless.
    sqlite3_free(error);
    sqlite3_close(db);
}

void FillFixtureTables(const OdbcFixture& fixture)
{
    fixture.Exec(
        "CREATE TABLE kinds (i INTEGER, s VARCHAR(20), t TEXT, d DOUBLE, r REAL, n NUMERIC, ts TIMESTAMP, "
        "b BLOB, bi BIGINT, ti TINYINT, bit BIT, si SMALLINT, f FLOAT);"
        "INSERT INTO kinds VALUES (42, 'short', 'long text', 2.5, 1.25, 7, '2024-02-29 13:14:15', x'00FF10', "
        "-7, 200, 1, -3, 0.5);"
        "CREATE TABLE people (id INTEGER, name TEXT);"
        "INSERT INTO people VALUES (1, 'Ann'); INSERT INTO people VALUES (2, 'Bo'); INSERT INTO people VALUES (3, 'Cy');"
        "CREATE TABLE \"my table\" (\"first col\" TEXT, id INTEGER);"
        "INSERT INTO \"my table\" VALUES ('blank', 1);"
        "CREATE TABLE \"odd]na;me\" (\"a]b;c\" TEXT, \"x\"\"y\" INTEGER);"
        "INSERT INTO \"odd]na;me\" VALUES ('hostile', 9);");
}

void ChooseFixtureTable(CDBImport& sheet, const char* table)
{
    if (!sheet.m_database.IsOpen())
        sheet.m_database.OpenEx("DSN=Fixture;");
    sheet.m_strTableName = table;
    // Without this the columns of an earlier table would stay in front of the new ones.
    sheet.m_columns.clear();
    CColumns columns(&sheet.m_database);
    ASSERT_TRUE(columns.Open(nullptr, nullptr, table, nullptr, CRecordset::snapshot));
    while (!columns.IsEOF()) {
        sheet.m_columns.push_back({SqlTypeToVariantType(columns.m_nDataType), columns.m_strColumnName});
        columns.MoveNext();
    }
}

bool WaitFor(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds returns true at once
    // without running any events.
    while (!done()) {
        if (clock.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}
