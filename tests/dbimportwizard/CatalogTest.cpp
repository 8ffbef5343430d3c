// The database layer against SQLite's ODBC driver: catalogs, the type mapping, the queries
// the record sets build, moves, and every mapped type read into values.
#include "OdbcFixture.h"

#include "dbimport/wizard/Catalog.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {
// Gives each test a fresh set of tables and a connection to them. A test may add tables or rows
// through fixture while db is open, but does so before it opens the record set that is to see
// them.
class CatalogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FillFixtureTables(fixture);
        db.OpenEx("ODBC;DSN=Fixture;");
    }
    std::vector<std::string> TableNames()
    {
        std::vector<std::string> names;
        CTables tables(&db);
        EXPECT_TRUE(tables.Open(nullptr, nullptr, nullptr, "TABLE", CRecordset::snapshot));
        while (!tables.IsEOF()) {
            names.push_back(tables.m_strName.toStdString());
            tables.MoveNext();
        }
        return names;
    }
    struct Column {
        std::string name;
        int sqlType;
        std::string typeName;
        bool operator==(const Column&) const = default;
    };
    std::vector<Column> Columns(const char* table)
    {
        std::vector<Column> columns;
        CColumns catalog(&db);
        EXPECT_TRUE(catalog.Open(nullptr, nullptr, table, nullptr, CRecordset::snapshot));
        while (!catalog.IsEOF()) {
            EXPECT_EQ(catalog.m_strTableName, CString(table));
            columns.push_back({catalog.m_strColumnName.toStdString(), catalog.m_nDataType, catalog.m_strTypeName.toStdString()});
            catalog.MoveNext();
        }
        return columns;
    }

    // Declared before db, so that the connection is destroyed first, while the fixture behind it
    // still exists.
    OdbcFixture fixture;
    CDatabase db;
};

TEST(SqlTypeMapping, EveryCodeOfTheTableAndTheRestAsString)
{
    // BIGINT, code -5, maps to Integer although it can hold more than 32 bits, which is why such a
    // value ends in a read error further down. Codes without a rule of their own, such as 0 and
    // 94, become String.
    const std::vector<std::pair<int, int>> cases = {
        {2, vtDouble}, {3, vtDouble}, {6, vtDouble}, {8, vtDouble},
        {4, vtInteger}, {5, vtInteger}, {-5, vtInteger},
        {7, vtFloat},
        {9, vtDateTime}, {10, vtDateTime}, {11, vtDateTime}, {91, vtDateTime}, {92, vtDateTime}, {93, vtDateTime},
        {-7, vtBoolean}, {-6, vtByte},
        {-2, vtBinary}, {-3, vtBinary}, {-4, vtBinary},
        {12, vtString}, {-1, vtString}, {1, vtString}, {-9, vtString}, {-10, vtString}, {0, vtString}, {94, vtString},
        {-8, vtString}, {-11, vtString},
    };
    for (const auto& [sql, variant] : cases)
        EXPECT_EQ(SqlTypeToVariantType(sql), variant) << "SQL type " << sql;
}

TEST_F(CatalogTest, TablesAndColumnsComeInCatalogOrder)
{
    EXPECT_EQ(TableNames(), (std::vector<std::string>{"kinds", "people", "my table", "odd]na;me"}));
    // This driver reports REAL, NUMERIC and FLOAT as 8, the code of DOUBLE, so a REAL column maps
    // to Double; code 7, which maps to Float, does not appear.
    EXPECT_EQ(Columns("kinds"), (std::vector<Column>{
                                    {"i", 4, "INTEGER"}, {"s", 12, "VARCHAR(20)"}, {"t", -1, "TEXT"},
                                    {"d", 8, "DOUBLE"}, {"r", 8, "REAL"}, {"n", 8, "NUMERIC"},
                                    {"ts", 93, "TIMESTAMP"}, {"b", -2, "BLOB"}, {"bi", -5, "BIGINT"},
                                    {"ti", -6, "TINYINT"}, {"bit", -7, "BIT"}, {"si", 5, "SMALLINT"},
                                    {"f", 8, "FLOAT"}}));
    EXPECT_EQ(Columns("odd]na;me"), (std::vector<Column>{{"a]b;c", -1, "TEXT"}, {"x\"y", 4, "INTEGER"}}));
    EXPECT_EQ(Columns("my table"), (std::vector<Column>{{"first col", -1, "TEXT"}, {"id", 4, "INTEGER"}}));
}

TEST_F(CatalogTest, AnEmptyCatalogIsAtBothEndsAndAClosedDatabaseGivesNoCatalog)
{
    CColumns none(&db);
    // An unknown table is no error for the catalog: Open succeeds with no rows, and both end flags
    // are set.
    ASSERT_TRUE(none.Open(nullptr, nullptr, "no_such_table", nullptr, CRecordset::snapshot));
    EXPECT_TRUE(none.IsBOF());
    EXPECT_TRUE(none.IsEOF());

    CDatabase closed;
    CTables tables(&closed);
    EXPECT_FALSE(tables.Open(nullptr, nullptr, nullptr, "TABLE", CRecordset::snapshot));
    EXPECT_FALSE(tables.IsOpen());
}

TEST(RecordsetQuery, PlainNamesKeepTheirFormAndOthersAreQuotedForTheDriver)
{
    struct Case {
        const char* table;
        std::vector<const char*> columns;
        const char* expected;
    };
    // The database is closed, so the driver names no quote and brackets are used.
    const std::vector<Case> cases = {
        {"people", {"id", "name"}, "SELECT [id], [name] FROM people"},
        {"my table", {"first col"}, "SELECT [first col] FROM [my table]"},
        {"odd]na;me", {"a]b;c"}, "SELECT [a]]b;c] FROM [odd]]na;me]"},
        {"t; DROP TABLE people", {"x] FROM people; --"}, "SELECT [x]] FROM people; --] FROM [t; DROP TABLE people]"},
    };
    CDatabase closed;
    // Columns are quoted even when plain, while a plain table name stays bare. A closing bracket
    // inside a name is doubled, so x] becomes x]] and the text after it stays part of the name
    // instead of following it as SQL.
    for (const Case& c : cases) {
        CSQLRecordset rs(c.table, &closed);
        for (const char* column : c.columns)
            rs.AddField(column, vtString);
        EXPECT_EQ(rs.BuildQuery(), CString(c.expected)) << c.table;
    }
    EXPECT_EQ(QuoteIdentifier("x\"y", '"'), CString("\"x\"\"y\""));
    // The opening bracket is given as the quote, yet the closing one ends the name and is the one
    // to double; the other two quotes close themselves.
    EXPECT_EQ(QuoteIdentifier("a]b", '['), CString("[a]]b]"));
    EXPECT_EQ(QuoteIdentifier("a`b", '`'), CString("`a``b`"));
    // The length is passed because a plain literal would end at the zero byte and leave just a,
    // which is a valid name.
    EXPECT_THROW(QuoteIdentifier(CString("a\0b", 3), '"'), std::invalid_argument);
    CSQLRecordset noFields("people", &closed);
    EXPECT_THROW(noFields.BuildQuery(), std::logic_error);
}

TEST_F(CatalogTest, HostileNamesAreQuotedWithTheDriversQuoteAndRead)
{
    // The queries expected below depend on this quote. Within double quotes the bracket and the
    // semicolon stay as they are, and x"y becomes "x""y".
    ASSERT_EQ(db.IdentifierQuote(), '"');
    CSQLRecordset rs("odd]na;me", &db);
    rs.AddField("a]b;c", vtString);
    rs.AddField("x\"y", vtInteger);
    EXPECT_EQ(rs.BuildQuery(), CString("SELECT \"a]b;c\", \"x\"\"y\" FROM \"odd]na;me\""));
    ASSERT_TRUE(rs.Open(CRecordset::snapshot, CRecordset::none));
    // Open already stands on the first row, so its values can be read without a move.
    EXPECT_EQ(rs.GetFieldItemValue(0).GetString(), CString("hostile"));
    EXPECT_EQ(rs.GetFieldItemValue(1).GetString(), CString("9"));

    CSQLRecordset blank("my table", &db);
    blank.AddField("first col", vtString);
    EXPECT_EQ(blank.BuildQuery(), CString("SELECT \"first col\" FROM \"my table\""));
    ASSERT_TRUE(blank.Open(CRecordset::snapshot, CRecordset::none));
    EXPECT_EQ(blank.GetFieldItemValue(0).GetString(), CString("blank"));
}

TEST_F(CatalogTest, ARefusedQueryOpensNothing)
{
    CSQLRecordset rs("no_such_table", &db);
    rs.AddField("id", vtInteger);
    // CSQLRecordset answers a refused query with false, whereas the plain CRecordset below throws
    // and carries the driver's message.
    EXPECT_FALSE(rs.Open(CRecordset::snapshot, CRecordset::none));
    EXPECT_FALSE(rs.IsOpen());
    CRecordset plain(&db);
    try {
        plain.Open(CRecordset::forwardOnly, "SELECT missing FROM no_such_table");
        ADD_FAILURE() << "the query was accepted";
    } catch (const CDBException& e) {
        EXPECT_TRUE(e.m_strError.contains("no such table")) << e.m_strError.constData();
    }
}

TEST_F(CatalogTest, ASnapshotMovesBetweenItsEnds)
{
    CSQLRecordset rs("people", &db);
    rs.AddField("name", vtString);
    ASSERT_TRUE(rs.Open(CRecordset::snapshot, CRecordset::none));
    // BOF and EOF are asked first because there is no current row to read at either end.
    auto at = [&] { return rs.IsBOF() ? std::string("BOF") : rs.IsEOF() ? std::string("EOF") : rs.GetFieldItemValue(0).GetString().toStdString(); };
    std::vector<std::string> seen{at()};
    rs.MoveNext(); seen.push_back(at());
    rs.MoveNext(); seen.push_back(at());
    rs.MoveNext(); seen.push_back(at());
    // A move beyond EOF throws and leaves the position there, so the next MovePrev lands on Cy.
    EXPECT_THROW(rs.MoveNext(), CDBException);
    rs.MovePrev(); seen.push_back(at());
    rs.MoveFirst(); seen.push_back(at());
    rs.MovePrev(); seen.push_back(at());
    EXPECT_THROW(rs.MovePrev(), CDBException);
    rs.MoveLast(); seen.push_back(at());
    EXPECT_EQ(seen, (std::vector<std::string>{"Ann", "Bo", "Cy", "EOF", "Cy", "Ann", "BOF", "Cy"}));

    CSQLRecordset empty("people", &db);
    fixture.Exec("CREATE TABLE nobody (id INTEGER);");
    empty.SetTableName("nobody");
    empty.AddField("id", vtInteger);
    ASSERT_TRUE(empty.Open(CRecordset::snapshot, CRecordset::none));
    EXPECT_TRUE(empty.IsBOF());
    EXPECT_TRUE(empty.IsEOF());
}

TEST_F(CatalogTest, SetFieldItemValueTakesOnlyItsOwnTypeAtAValidIndex)
{
    CSQLRecordset rs("people", &db);
    rs.AddField("id", vtInteger);
    rs.AddField("name", vtString);
    ASSERT_EQ(rs.GetFieldCount(), 2);
    const CVariant number(5);
    const CVariant text("x");
    // Values can be set without opening the record set. A wrong type or an index outside 0 to 1 is
    // answered with false, and the 5 stays.
    EXPECT_TRUE(rs.SetFieldItemValue(0, &number));
    EXPECT_FALSE(rs.SetFieldItemValue(0, &text));
    EXPECT_FALSE(rs.SetFieldItemValue(2, &text));
    EXPECT_FALSE(rs.SetFieldItemValue(-1, &text));
    EXPECT_EQ(rs.GetFieldItemValue(0).GetString(), CString("5"));
    // Declaring a field does not give its value the type yet; it is still NULL because nothing was
    // set or read.
    EXPECT_EQ(rs.GetFieldItemValue(1).GetType(), vtNull);
}

TEST_F(CatalogTest, NullValuesAreTheEmptyValueOfTheFieldsType)
{
    // The row goes in before Open and comes after Ann, Bo and Cy, which is why MoveLast reaches
    // it. Once read, a database NULL cannot be told from a stored 0 or empty text.
    fixture.Exec("INSERT INTO people VALUES (NULL, NULL);");
    CSQLRecordset rs("people", &db);
    rs.AddField("id", vtInteger);
    rs.AddField("name", vtString);
    ASSERT_TRUE(rs.Open(CRecordset::snapshot, CRecordset::none));
    rs.MoveLast();
    EXPECT_EQ(rs.GetFieldItemValue(0).GetType(), vtInteger);
    EXPECT_EQ(rs.GetFieldItemValue(0).GetString(), CString("0"));
    EXPECT_EQ(rs.GetFieldItemValue(1).GetString(), CString(""));
}

TEST_F(CatalogTest, ABigIntBeyond32BitsIsAReadErrorNotACutValue)
{
    // 1099511627781 is 2 to the 40th plus 5. The first row holds 5 as well, so the 0 expected
    // after the failure rules out both a cut value and one left from the row before.
    fixture.Exec("CREATE TABLE wide (v BIGINT); INSERT INTO wide VALUES (5); INSERT INTO wide VALUES (1099511627781);"
                 "INSERT INTO wide VALUES (-2147483648);");
    CSQLRecordset rs("wide", &db);
    rs.AddField("v", vtInteger);
    ASSERT_TRUE(rs.Open(CRecordset::snapshot, CRecordset::none));
    EXPECT_EQ(rs.GetFieldItemValue(0).GetString(), CString("5"));
    try {
        rs.MoveNext();
        ADD_FAILURE() << "the value was read";
    } catch (const CDBException& e) {
        EXPECT_TRUE(e.m_strError.contains("1099511627781")) << e.m_strError.constData();
    }
    // 1099511627781 cut to 32 bits would be 5: the field must not hold it.
    EXPECT_EQ(rs.GetFieldItemValue(0).GetString(), CString("0"));
    // The failed read had already moved to the second row, so this reaches the third, the smallest
    // value that still fits 32 bits.
    rs.MoveNext();
    EXPECT_EQ(rs.GetFieldItemValue(0).GetString(), CString("-2147483648"));
}

TEST_F(CatalogTest, LongTextAndBinaryValuesAreCutAtTheExchangeLimits)
{
    // The hex text of 35000 zero bytes has 35000 pairs of zeros, each replaced by two letters:
    // 70000 bytes. The second column gets 40000 two-byte characters, 80000 bytes, and the blob is
    // 11 bytes over the limit of 5242879.
    fixture.Exec("CREATE TABLE big (t TEXT, u TEXT, b BLOB);"
                 "INSERT INTO big VALUES (replace(hex(zeroblob(35000)), '00', 'ab'), "
                 "replace(hex(zeroblob(40000)), '00', 'é'), zeroblob(5242890));"
                 "INSERT INTO big VALUES ('short', 'é', x'01');");
    CSQLRecordset rs("big", &db);
    rs.AddField("t", vtString);
    rs.AddField("u", vtString);
    rs.AddField("b", vtBinary);
    ASSERT_TRUE(rs.Open(CRecordset::snapshot, CRecordset::none));
    EXPECT_EQ(rs.GetFieldItemValue(0).GetString().size(), 65535);
    // 65535 bytes would end in half a two-byte character.
    const CString u = rs.GetFieldItemValue(1).GetString();
    EXPECT_EQ(u.size(), 65534);
    EXPECT_TRUE(u.endsWith("é"));
    CVariant b = rs.GetFieldItemValue(2);
    EXPECT_EQ(static_cast<const CByteArray&>(b).size(), 0x4FFFFFu);
    rs.MoveNext();
    EXPECT_EQ(rs.GetFieldItemValue(0).GetString(), CString("short"));
    EXPECT_EQ(rs.GetFieldItemValue(1).GetString(), CString("é"));
}

TEST_F(CatalogTest, APlainRecordsetGivesTextByColumnName)
{
    CRecordset rs(&db);
    ASSERT_TRUE(rs.Open(CRecordset::forwardOnly, "SELECT id, name FROM people"));
    std::vector<std::string> names;
    while (!rs.IsEOF()) {
        CString value;
        rs.GetFieldValue("name", value);
        names.push_back(value.toStdString());
        rs.MoveNext();
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Bo", "Cy"}));
    // A snapshot would step back from EOF to the last row; a forward-only set cannot, so it
    // throws.
    EXPECT_THROW(rs.MovePrev(), CDBException);
}
}
