// A private ODBC set-up for one test: odbcinst.ini with SQLite's ODBC driver (and any fake
// driver entries a test adds), odbc.ini with the data source "Fixture" over a database file
// the test fills through SQLite itself.
#pragma once

#include "platform/WinTypes.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

struct FakeDriver {
    QString section;       // the driver's description
    QStringList lines;     // "FileUsage=1", "FileExtns=*.xls", ...
};

class OdbcFixture {
public:
    explicit OdbcFixture(const std::vector<FakeDriver>& fakes = {});
    QString Folder() const { return m_folder; }
    QString DatabasePath() const { return m_folder + QStringLiteral("/fixture.db"); }
    // Runs statements on the fixture database; fails the test when SQLite refuses them.
    void Exec(const char* sql) const;

private:
    QString m_folder;
};

// The fixture's tables: a table of every mapped type, a plain one with three rows, and tables
// whose names and columns hold a blank, a "]" and a ";".
void FillFixtureTables(const OdbcFixture& fixture);

// The connect string of the fixture's data source.
inline constexpr char kFixtureDsn[] = "Fixture";

class CDBImport;
// Opens the fixture's data source in the sheet and makes `table` its chosen table, with the
// table's columns read from the catalog, as page 2 leaves them.
void ChooseFixtureTable(CDBImport& sheet, const char* table);
// Lets the event loop run until `done` holds; false when it never does (a minute at most).
bool WaitFor(const std::function<bool()>& done);
