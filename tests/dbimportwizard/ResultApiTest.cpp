// The wizard's own API: the target fields, and the result read field by field and record by
// record, with the failure values when there is no result.
#include "OdbcFixture.h"
#include "ScriptedDbDialogs.h"

#include "dbimport/wizard/DBImport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Lists the names in position order, so one comparison checks the count, the names and their
// order.
std::vector<std::string> FieldNames(const CDBImport& sheet)
{
    std::vector<std::string> names;
    for (int i = 0; i < sheet.GetFieldCount(); ++i)
        names.push_back(sheet.GetFieldName(i).toStdString());
    return names;
}

TEST(ResultApi, InsertFieldAndDeleteFieldKeepToTheirBounds)
{
    CDBImport sheet;
    EXPECT_EQ(sheet.InsertField("a", vtString), 0);
    EXPECT_EQ(sheet.InsertField("b", vtInteger), 1);
    struct Insert {
        int position;
        const char* name;
        int answer;
    };
    // Starting from a, b: a position from 0 to the count inserts there, and a negative or larger
    // one appends. So -5 answers 3 with three fields present, 99 answers 5 with five, and 2 puts
    // "mid" before "b". The answer is the position really used.
    for (const Insert& c : std::vector<Insert>{{0, "first", 0}, {-5, "end", 3}, {4, "at end", 4}, {99, "past", 5}, {2, "mid", 2}})
        EXPECT_EQ(sheet.InsertField(c.position, c.name, vtString), c.answer) << c.name;
    const std::vector<std::string> all{"first", "a", "mid", "b", "end", "at end", "past"};
    EXPECT_EQ(FieldNames(sheet), all);
    // There are seven fields, so 7 is the first index past the end. A refused delete must leave
    // the list as it was.
    for (int bad : {-1, 7, 100}) {
        EXPECT_FALSE(sheet.DeleteField(bad)) << bad;
        EXPECT_EQ(FieldNames(sheet), all);
    }
    // The last field goes first; after deleting field 0, index 6 would be out of range.
    EXPECT_TRUE(sheet.DeleteField(6));
    EXPECT_TRUE(sheet.DeleteField(0));
    EXPECT_EQ(FieldNames(sheet), (std::vector<std::string>{"a", "mid", "b", "end", "at end"}));
    EXPECT_EQ(sheet.GetFieldNumber("b"), 2);
    // Names are matched with regard to case, and an unknown or null name gives -1.
    EXPECT_EQ(sheet.GetFieldNumber("B"), -1);
    EXPECT_EQ(sheet.GetFieldNumber(nullptr), -1);
    EXPECT_EQ(sheet.GetFieldName(5), CString());
    sheet.DeleteAllFields();
    EXPECT_EQ(sheet.GetFieldCount(), 0);
}

TEST(ResultApi, WithoutAResultEveryReadGivesItsFailureValue)
{
    CDBImport sheet;
    sheet.InsertField("a", vtString);
    EXPECT_FALSE(sheet.IsResultSetOpen());
    EXPECT_EQ(sheet.GetStrFieldValue(0), CString());
    // The failure value depends on the kind of read: an empty string from GetStrFieldValue, but an
    // integer -1 from GetVarFieldValue.
    const CVariant failed = sheet.GetVarFieldValue(0);
    EXPECT_EQ(failed.GetType(), vtInteger);
    EXPECT_EQ(failed.GetString(), CString("-1"));
    // Filled beforehand to show that the list is emptied even when there is no result to read.
    QList<CString> values{"stale"};
    sheet.GetListFieldValues(&values);
    EXPECT_TRUE(values.isEmpty());
    EXPECT_FALSE(sheet.SetFieldValue(0, CVariant("x")));
    EXPECT_FALSE(sheet.MoveFirst());
    EXPECT_FALSE(sheet.MoveNext());
    EXPECT_FALSE(sheet.MovePrev());
    // Without a result both ends are reported at once, so a loop that runs until EOF does not
    // start.
    EXPECT_TRUE(sheet.IsResultSetEOF());
    EXPECT_TRUE(sheet.IsResultSetBOF());
    EXPECT_FALSE(sheet.FieldIsImported(0));
    EXPECT_FALSE(sheet.FieldIsImported(-1));
    EXPECT_FALSE(sheet.FieldIsImported(nullptr));
    int indexes[4] = {7, 7, 7, 7};
    EXPECT_EQ(sheet.GetImportedFields(indexes, 4), 0);
    // A result over a closed database does not open.
    sheet.m_strTableName = "people";
    // Table, columns and pairs are all set, so the closed database is the one thing left that can
    // stop the result from opening.
    sheet.m_columns = {{vtInteger, "id"}};
    sheet.m_pairs = {{0, 0}};
    EXPECT_FALSE(sheet.CreateResultRecordset());
    EXPECT_FALSE(sheet.IsResultSetOpen());
    EXPECT_EQ(sheet.GetStrFieldValue(0), CString());
}

class ResultTest : public ::testing::Test {
protected:
    void SetUp() override { FillFixtureTables(fixture); }
    OdbcFixture fixture;
    CDBImport sheet;
};

TEST_F(ResultTest, EveryMappedTypeIsReadThroughTheResult)
{
    // Opens the data source and sets the table; the column types it read from the catalog are
    // replaced below by those of the cases.
    ChooseFixtureTable(sheet, "kinds");
    struct Case {
        const char* column;
        int type;
        const char* text;
    };
    // Field i of the result belongs to pair i; "r" is read as a Float and "f" as a Long field
    // to exercise those exchanges, which SQLite's catalog never reports.
    const std::vector<Case> cases = {
        {"i", vtInteger, "42"}, {"s", vtString, "short"}, {"t", vtString, "long text"},
        {"d", vtDouble, "2.500000"}, {"r", vtFloat, "1.250000"}, {"n", vtDouble, "7.000000"},
        {"ts", vtDateTime, "2024:2:29 13:14:15"}, {"b", vtBinary, "Binary data"}, {"bi", vtInteger, "-7"},
        {"ti", vtByte, "200"}, {"bit", vtBoolean, "TRUE"}, {"si", vtInteger, "-3"}, {"f", vtLong, "0"},
    };
    sheet.m_columns.clear();
    for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
        // Column, target field and pair are added together, so all three share the index i and the
        // pair is simply {i, i}.
        sheet.m_columns.push_back({cases[i].type, cases[i].column});
        sheet.InsertField(cases[i].column, cases[i].type);
        sheet.m_pairs.push_back({i, i});
    }
    ASSERT_TRUE(sheet.CreateResultRecordset());
    ASSERT_TRUE(sheet.MoveFirst());
    QList<CString> listed;
    sheet.GetListFieldValues(&listed);
    ASSERT_EQ(listed.size(), static_cast<qsizetype>(cases.size()));
    for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
        SCOPED_TRACE(cases[i].column);
        EXPECT_EQ(sheet.GetStrFieldValue(i), CString(cases[i].text));
        EXPECT_EQ(listed[i], CString(cases[i].text));
        const CVariant value = sheet.GetVarFieldValue(i);
        EXPECT_EQ(value.GetType(), cases[i].type);
        EXPECT_EQ(value.GetString(), CString(cases[i].text));
    }
    CVariant stamp = sheet.GetVarFieldValue(6);
    const SYSTEMTIME& t = stamp;
    // The third member is the day of the week, which stays 0 here although the date has one.
    EXPECT_EQ(t, (SYSTEMTIME{2024, 2, 0, 29, 13, 14, 15, 0}));
    // The thirteen fields end at index 12, so 13 gives the failure values even with an open
    // result.
    EXPECT_EQ(sheet.GetStrFieldValue(13), CString());
    EXPECT_EQ(sheet.GetVarFieldValue(13).GetString(), CString("-1"));
}

TEST_F(ResultTest, MovesAndEditsOfTheResult)
{
    ChooseFixtureTable(sheet, "people");
    sheet.InsertField("Name", vtString);
    sheet.InsertField("Id", vtInteger);
    // The pairs cross over: the table has id before name, while the target has Name before Id.
    // Hence the first record reads "Ann/1".
    sheet.m_pairs = {{0, 1}, {1, 0}};
    ASSERT_TRUE(sheet.CreateResultRecordset());
    auto record = [&] { return sheet.GetStrFieldValue(0).toStdString() + "/" + sheet.GetStrFieldValue(1).toStdString(); };
    // A new result already stands on its first record, without a MoveFirst.
    EXPECT_FALSE(sheet.IsResultSetBOF());
    EXPECT_EQ(record(), "Ann/1");
    EXPECT_TRUE(sheet.MoveNext());
    EXPECT_TRUE(sheet.MoveNext());
    EXPECT_EQ(record(), "Cy/3");
    // Stepping off the last record still succeeds and lands on EOF; the step after that fails.
    // Going back is different: MovePrev from the first record fails at once, yet leaves the result
    // at BOF.
    EXPECT_TRUE(sheet.MoveNext());
    EXPECT_TRUE(sheet.IsResultSetEOF());
    EXPECT_FALSE(sheet.MoveNext());
    EXPECT_TRUE(sheet.MovePrev());
    EXPECT_EQ(record(), "Cy/3");
    EXPECT_TRUE(sheet.MoveFirst());
    EXPECT_FALSE(sheet.MovePrev());
    EXPECT_TRUE(sheet.IsResultSetBOF());
    // Brings the result back from BOF to a record, so that the edits below have one to work on.
    EXPECT_TRUE(sheet.MoveFirst());
    // Field 1 is an integer, so a string value is refused. Index 2 is past the two fields. Only a
    // value of the field's type at a valid index is taken, and reading then gives the new value.
    EXPECT_FALSE(sheet.SetFieldValue(1, CVariant("x")));
    EXPECT_FALSE(sheet.SetFieldValue(2, CVariant(5)));
    EXPECT_TRUE(sheet.SetFieldValue(1, CVariant(7)));
    EXPECT_EQ(record(), "Ann/7");
    sheet.CloseResultSet();
    EXPECT_FALSE(sheet.IsResultSetOpen());
    EXPECT_FALSE(sheet.MoveFirst());
}

TEST_F(ResultTest, AValueOutOfRangeFailsTheMoveAndIsNotCut)
{
    // 4294967298 is 2^32 + 2, so cutting it to 32 bits would give a believable 2.
    fixture.Exec("CREATE TABLE wide (v BIGINT); INSERT INTO wide VALUES (1); INSERT INTO wide VALUES (4294967298);");
    ChooseFixtureTable(sheet, "wide");
    sheet.InsertField("v", vtInteger);
    sheet.m_pairs = {{0, 0}};
    ASSERT_TRUE(sheet.CreateResultRecordset());
    EXPECT_EQ(sheet.GetStrFieldValue(0), CString("1"));
    // The move fails as a whole, and the field must not show the cut value "2" afterwards.
    EXPECT_FALSE(sheet.MoveNext());
    EXPECT_NE(sheet.GetStrFieldValue(0), CString("2"));
}
}
