/*
 * Checks a table of named fields and numbered records whose cells hold typed values, both in
 * memory and as a byte stream. Most tests build a table from a grid of strings, change it and
 * flatten it again, so that a whole table is compared at once. The stream tests write the expected
 * bytes by hand and compare them with what storing gives, then load them back or damage them.
 * Together they fix the order of the stream: version, field count, record count, the names, then
 * the cells record by record.
 */
#include "dbimport/DynTable.h"

#include "RecordTableTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {
using Row = std::vector<std::string>;
using Grid = std::vector<Row>;
using Names = std::vector<std::string>;

// "-" stands for NULL, anything else for a String value.
CDynTable Table(const Names& names, const Grid& rows)
{
    // Fields are added before records, so that a new record already has its cells when the values
    // are set.
    CDynTable t;
    for (const std::string& name : names)
        t.AddField(name.c_str());
    for (const Row& row : rows) {
        const int r = t.AddRecord();
        // Runs over the given row, so a row shorter than the field list leaves its last cells
        // NULL.
        for (int f = 0; f < static_cast<int>(row.size()); ++f) {
            if (row[f] != "-")
                t.SetFieldValue(r, f, CVariant(row[f].c_str()));
        }
    }
    return t;
}

// The field names in order. With Cells it gives the complete visible content of a table.
Names NamesOf(const CDynTable& t)
{
    Names names;
    for (int f = 0; f < t.GetFieldCount(); ++f)
        names.push_back(t.GetFieldName(f).toStdString());
    return names;
}

// The reverse of Table. Other types appear as their text, so an Integer 5 reads as "5", and a
// string "-" could not be told from NULL.
Grid Cells(const CDynTable& t)
{
    Grid rows;
    for (int r = 0; r < t.GetRecordCount(); ++r) {
        Row row;
        for (int f = 0; f < t.GetFieldCount(); ++f) {
            const CVariant& v = t[r][f];
            row.push_back(v.GetType() == vtNull ? "-" : v.GetString().toStdString());
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(CDynTable, StreamWithAValueOfEveryTypeIsExactAndReadsBack)
{
    // Three fields and as many records as it takes to hold one value of every type, in the
    // order of the cases, record by record.
    const std::vector<ValueCase> values = EveryTypeCases();
    const int fields = 3;
    // Rounds up so that the last values get a record even if they do not fill it: ten values in
    // three fields would need (10 + 2) / 3 = 4 records.
    const int records = static_cast<int>((values.size() + fields - 1) / fields);
    CDynTable table;
    for (const char* name : {"Name", "Tick", "When"})
        table.AddField(name);
    for (int r = 0; r < records; ++r)
        table.AddRecord();
    // The header carries the version 1 and both counts, followed by the names. The cells are added
    // in the loops below.
    QByteArray expected = Stream().i32(1).i32(fields).i32(records).string("Name").string("Tick").string("When");
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Value i goes to record i / 3 and field i % 3, so value 4 lands in record 1, field 1.
        // That is also the order in which the cells are stored.
        ASSERT_TRUE(table.SetFieldValue(static_cast<int>(i) / fields, static_cast<int>(i) % fields, values[i].make()));
        expected += values[i].stream;
    }
    // The cells past the last case stay NULL.
    for (std::size_t i = values.size(); i < static_cast<std::size_t>(records * fields); ++i)
        expected += Stream().i32(vtNull);

    EXPECT_EQ(StoreBytes(table), expected);

    // Starts with other fields and records, which loading has to replace and not extend.
    CDynTable loaded = Table({"old"}, {{"x"}, {"y"}});
    // Bytes after the table belong to the next block and stay unread.
    EXPECT_EQ(LoadBytes(loaded, expected + Stream().i32(0)), expected.size());
    EXPECT_EQ(NamesOf(loaded), (Names{"Name", "Tick", "When"}));
    ASSERT_EQ(loaded.GetRecordCount(), records);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const CVariant v = loaded.GetFieldValue(static_cast<int>(i) / fields, static_cast<int>(i) % fields);
        EXPECT_EQ(Describe(v), Describe(values[i].make())) << values[i].what;
    }
    // Storing the loaded table again must give the same bytes, which would also reveal a
    // difference that Describe does not show.
    EXPECT_EQ(StoreBytes(loaded), expected);
}

TEST(CDynTable, StreamsOfNullValuesAndOfATableWithoutFields)
{
    CDynTable nulls = Table({"A", "B"}, {{"-", "-"}, {"-", "-"}, {"-", "-"}});
    const QByteArray stream = StoreBytes(nulls);
    // A NULL cell is its type number alone, four zero bytes. Three records of two fields make six
    // of them.
    EXPECT_EQ(stream, Stream().i32(1).i32(2).i32(3).string("A").string("B").bytes(QByteArray(6 * 4, '\0')));
    // 12 bytes of header, then 9 for a one-letter name (type, length and the letter), then 4 for a
    // NULL cell: 12 + 18 + 24 = 54.
    EXPECT_EQ(stream.size(), 12 + 2 * 9 + 6 * 4);

    // A new document's page: one record and no fields.
    CDynTable page;
    page.AddRecord();
    EXPECT_EQ(StoreBytes(page), Stream().i32(1).i32(0).i32(1));
    CDynTable loaded;
    // Without names and cells only the three numbers of the header are read, yet the record count
    // survives.
    EXPECT_EQ(LoadBytes(loaded, Stream().i32(1).i32(0).i32(1)), 12);
    EXPECT_EQ(loaded.GetRecordCount(), 1);
    EXPECT_EQ(loaded.GetFieldCount(), 0);
}

TEST(CDynTable, FieldAndRecordOperations)
{
    // The answer is the new index for inserting and 1 or 0 for done or refused; a few rows return
    // a count or a type instead. The two kinds of operation treat a bad index differently:
    // inserting outside the range appends, so InsertField(7) on three fields answers 3, while
    // removing or setting there changes nothing.
    struct Case {
        const char* what;
        std::function<int(CDynTable&)> op;
        int answer;
        Names names;
        Grid rows;
    };
    // Starting from fields A, B, C and two records.
    const Case cases[] = {
        {"InsertField past the end appends", [](CDynTable& t) { return t.InsertField(7, "X"); }, 3,
         {"A", "B", "C", "X"}, {{"a0", "b0", "c0", "-"}, {"a1", "b1", "c1", "-"}}},
        {"InsertField at the count appends", [](CDynTable& t) { return t.InsertField(3, "X"); }, 3,
         {"A", "B", "C", "X"}, {{"a0", "b0", "c0", "-"}, {"a1", "b1", "c1", "-"}}},
        {"InsertField below 0 appends", [](CDynTable& t) { return t.InsertField(-1, "X"); }, 3,
         {"A", "B", "C", "X"}, {{"a0", "b0", "c0", "-"}, {"a1", "b1", "c1", "-"}}},
        {"AddField appends", [](CDynTable& t) { return t.AddField(nullptr); }, 3, {"A", "B", "C", ""},
         {{"a0", "b0", "c0", "-"}, {"a1", "b1", "c1", "-"}}},
        {"InsertField at 0", [](CDynTable& t) { return t.InsertField(0, "X"); }, 0, {"X", "A", "B", "C"},
         {{"-", "a0", "b0", "c0"}, {"-", "a1", "b1", "c1"}}},
        {"InsertField inside", [](CDynTable& t) { return t.InsertField(2, "X"); }, 2, {"A", "B", "X", "C"},
         {{"a0", "b0", "-", "c0"}, {"a1", "b1", "-", "c1"}}},
        {"RemoveField at the count is refused", [](CDynTable& t) { return int(t.RemoveField(3)); }, 0,
         {"A", "B", "C"}, {{"a0", "b0", "c0"}, {"a1", "b1", "c1"}}},
        {"RemoveField below 0 is refused", [](CDynTable& t) { return int(t.RemoveField(-1)); }, 0,
         {"A", "B", "C"}, {{"a0", "b0", "c0"}, {"a1", "b1", "c1"}}},
        {"RemoveField keeps the other fields' values", [](CDynTable& t) { return int(t.RemoveField(1)); }, 1,
         {"A", "C"}, {{"a0", "c0"}, {"a1", "c1"}}},
        {"RemoveAllFields keeps the records", [](CDynTable& t) { t.RemoveAllFields(); return t.GetRecordCount(); },
         2, {}, {{}, {}}},
        {"InsertRecord below 0 appends", [](CDynTable& t) { return t.InsertRecord(-5); }, 2, {"A", "B", "C"},
         {{"a0", "b0", "c0"}, {"a1", "b1", "c1"}, {"-", "-", "-"}}},
        {"InsertRecord at the count appends", [](CDynTable& t) { return t.InsertRecord(2); }, 2, {"A", "B", "C"},
         {{"a0", "b0", "c0"}, {"a1", "b1", "c1"}, {"-", "-", "-"}}},
        {"AddRecord appends", [](CDynTable& t) { return t.AddRecord(); }, 2, {"A", "B", "C"},
         {{"a0", "b0", "c0"}, {"a1", "b1", "c1"}, {"-", "-", "-"}}},
        // The record commands' insert after the current record: before the next one.
        {"InsertRecord inside", [](CDynTable& t) { return t.InsertRecord(1); }, 1, {"A", "B", "C"},
         {{"a0", "b0", "c0"}, {"-", "-", "-"}, {"a1", "b1", "c1"}}},
        {"InsertRecord at 0", [](CDynTable& t) { return t.InsertRecord(0); }, 0, {"A", "B", "C"},
         {{"-", "-", "-"}, {"a0", "b0", "c0"}, {"a1", "b1", "c1"}}},
        {"RemoveRecord at the count is refused", [](CDynTable& t) { return int(t.RemoveRecord(2)); }, 0,
         {"A", "B", "C"}, {{"a0", "b0", "c0"}, {"a1", "b1", "c1"}}},
        {"RemoveRecord below 0 is refused", [](CDynTable& t) { return int(t.RemoveRecord(-1)); }, 0,
         {"A", "B", "C"}, {{"a0", "b0", "c0"}, {"a1", "b1", "c1"}}},
        {"RemoveRecord", [](CDynTable& t) { return int(t.RemoveRecord(0)); }, 1, {"A", "B", "C"},
         {{"a1", "b1", "c1"}}},
        {"RemoveAllRecords keeps the fields", [](CDynTable& t) { t.RemoveAllRecords(); return t.GetFieldCount(); },
         3, {"A", "B", "C"}, {}},
        {"SetFieldValue", [](CDynTable& t) { return int(t.SetFieldValue(1, 2, CVariant("z"))); }, 1,
         {"A", "B", "C"}, {{"a0", "b0", "c0"}, {"a1", "b1", "z"}}},
        {"SetFieldValue past the records is refused",
         [](CDynTable& t) { return int(t.SetFieldValue(2, 0, CVariant("z"))); }, 0, {"A", "B", "C"},
         {{"a0", "b0", "c0"}, {"a1", "b1", "c1"}}},
        {"SetFieldValue past the fields is refused",
         [](CDynTable& t) { return int(t.SetFieldValue(0, 3, CVariant("z"))); }, 0, {"A", "B", "C"},
         {{"a0", "b0", "c0"}, {"a1", "b1", "c1"}}},
        {"SetFieldValue below 0 is refused",
         [](CDynTable& t) { return int(t.SetFieldValue(0, -1, CVariant("z")) || t.SetFieldValue(-1, 0, CVariant("z"))); },
         0, {"A", "B", "C"}, {{"a0", "b0", "c0"}, {"a1", "b1", "c1"}}},
        {"values set through a record", [](CDynTable& t) { t[0][1] = 5; return t.GetFieldValue(0, 1).GetType(); },
         vtInteger, {"A", "B", "C"}, {{"a0", "5", "c0"}, {"a1", "b1", "c1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new table for each case, so that no case sees the changes of another.
        CDynTable t = Table({"A", "B", "C"}, {{"a0", "b0", "c0"}, {"a1", "b1", "c1"}});
        // Must run before the comparisons below, since it is what changes the table.
        EXPECT_EQ(c.op(t), c.answer);
        EXPECT_EQ(NamesOf(t), c.names);
        EXPECT_EQ(Cells(t), c.rows);
    }
}

TEST(CDynTable, FieldsAddedToRecordsOfNoFieldsAndRecordsToTablesOfNoRecords)
{
    CDynTable t;
    EXPECT_EQ(t.AddRecord(), 0);
    EXPECT_EQ(t.AddRecord(), 1);
    // The records were there before the field, so both have to gain a NULL cell for it.
    EXPECT_EQ(t.AddField("A"), 0);
    EXPECT_EQ(Cells(t), (Grid{{"-"}, {"-"}}));
    t.RemoveAllRecords();
    // With no records left, 3 is past the end like any index above 0, so the record is appended as
    // number 0. The field outlived the records, and the new one has its cell.
    EXPECT_EQ(t.InsertRecord(3), 0);
    EXPECT_EQ(Cells(t), (Grid{{"-"}}));
}

TEST(CDynTable, FieldsAndRecordsAddedOrCutInOneStep)
{
    CDynTable fields = Table({"A"}, {{"0"}, {"1"}});
    EXPECT_TRUE(fields.AddFields({"B", "C"}));
    EXPECT_EQ(fields.GetFieldName(2), "C");
    EXPECT_EQ(Cells(fields), (Grid{{"0", "-", "-"}, {"1", "-", "-"}}));
    // Adding nothing counts as success, unlike the negative count refused further down.
    EXPECT_TRUE(fields.AddFields({}));
    // Keeping more fields than there are is no error and changes nothing.
    EXPECT_TRUE(fields.KeepFirstFields(5));
    EXPECT_EQ(fields.GetFieldCount(), 3);
    EXPECT_FALSE(fields.KeepFirstFields(-1));
    EXPECT_TRUE(fields.KeepFirstFields(1));
    EXPECT_EQ(Cells(fields), (Grid{{"0"}, {"1"}}));
    // Field 1 has been cut away, so its name is now answered like that of any index outside the
    // table.
    EXPECT_EQ(fields.GetFieldName(1), "");
    EXPECT_TRUE(fields.KeepFirstFields(0));
    EXPECT_EQ(fields.GetFieldCount(), 0);
    // Cutting the last field does not take the records with it; both remain, without cells.
    EXPECT_EQ(fields.GetRecordCount(), 2);

    CDynTable t = Table({"A", "B"}, {{"0", "1"}});
    EXPECT_TRUE(t.AddRecords(2));
    EXPECT_EQ(Cells(t), (Grid{{"0", "1"}, {"-", "-"}, {"-", "-"}}));
    EXPECT_TRUE(t.AddRecords(0));
    EXPECT_FALSE(t.AddRecords(-1));
    EXPECT_EQ(t.GetRecordCount(), 3);

    // Without fields the records are a count alone; past the largest count nothing changes.
    CDynTable empty;
    // Possible because a record without fields has no cells to store.
    EXPECT_TRUE(empty.AddRecords(std::numeric_limits<int>::max() - 1));
    // Two more would exceed the largest int. The sum has to be judged without being allowed to
    // overflow, and the refusal must leave the count as it was.
    EXPECT_FALSE(empty.AddRecords(2));
    EXPECT_EQ(empty.GetRecordCount(), std::numeric_limits<int>::max() - 1);
}

TEST(CDynTable, ClampRecord)
{
    const CDynTable three = Table({"A"}, {{"0"}, {"1"}, {"2"}});
    const struct {
        int record;
        int clamped;
    } cases[] = {{0, 0}, {2, 2}, {3, 2}, {-1, 0}, {std::numeric_limits<int>::max(), 2},
                 {std::numeric_limits<int>::min(), 0}};
    // An index past the end becomes the last record, 2 of three, and a negative one becomes 0, up
    // to both ends of the int range.
    for (const auto& c : cases)
        EXPECT_EQ(three.ClampRecord(c.record), c.clamped) << c.record;
    // An empty table has no valid index, so even 0 becomes -1; callers must expect that before
    // using the result.
    EXPECT_EQ(CDynTable().ClampRecord(0), -1);
}

TEST(CDynTable, LookupsOutsideTheTableGiveNeutralAnswers)
{
    // Holds the name A twice and a lower-case a. The search respects case and stops at the first
    // match, so "A" gives 0 and never 3.
    const CDynTable t = Table({"A", "a", "B", "A"}, {{"1", "2", "3", "4"}});
    EXPECT_EQ(t.GetFieldNumber("A"), 0);
    EXPECT_EQ(t.GetFieldNumber("a"), 1);
    EXPECT_EQ(t.GetFieldNumber("B"), 2);
    EXPECT_EQ(t.GetFieldNumber("b"), -1);
    // No field here has an empty name, so empty and null names are not found and give -1 like any
    // unknown name.
    EXPECT_EQ(t.GetFieldNumber(""), -1);
    EXPECT_EQ(t.GetFieldNumber(nullptr), -1);

    EXPECT_EQ(t.GetFieldName(3), "A");
    EXPECT_EQ(t.GetFieldName(4), "");
    EXPECT_EQ(t.GetFieldName(-1), "");

    EXPECT_EQ(t.GetFieldValue(0, 3).GetString(), "4");
    // One step past the end and one below zero, for records and for fields. Reading there gives a
    // NULL value and does not throw.
    for (auto [r, f] : {std::pair{1, 0}, {0, 4}, {-1, 0}, {0, -1}})
        EXPECT_EQ(t.GetFieldValue(r, f).GetType(), vtNull) << r << ", " << f;
}

TEST(CDynTable, Append)
{
    // Appending puts the other table's fields to the right of the own ones, record beside record.
    // The answer is the record count afterwards, the larger of the two: 3 and 5 records give 5,
    // and the side that is short is filled with NULL. Names are not made unique, so A and A stay
    // as they are.
    struct Case {
        const char* what;
        CDynTable mine;
        CDynTable theirs;
        int answer;
        Names names;
        Grid rows;
    };
    const Case cases[] = {
        {"3 fields and 3 records with 2 fields and 5 records",
         Table({"A", "B", "C"}, {{"a0", "b0", "c0"}, {"a1", "b1", "c1"}, {"a2", "b2", "c2"}}),
         Table({"D", "E"}, {{"d0", "e0"}, {"d1", "e1"}, {"d2", "e2"}, {"d3", "e3"}, {"d4", "e4"}}), 5,
         {"A", "B", "C", "D", "E"},
         {{"a0", "b0", "c0", "d0", "e0"},
          {"a1", "b1", "c1", "d1", "e1"},
          {"a2", "b2", "c2", "d2", "e2"},
          {"-", "-", "-", "d3", "e3"},
          {"-", "-", "-", "d4", "e4"}}},
        {"records the other lacks hold NULL", Table({"A"}, {{"a0"}, {"a1"}, {"a2"}}), Table({"B"}, {{"b0"}}), 3,
         {"A", "B"}, {{"a0", "b0"}, {"a1", "-"}, {"a2", "-"}}},
        {"onto an empty table", CDynTable(), Table({"B"}, {{"b0"}}), 1, {"B"}, {{"b0"}}},
        {"an empty table adds nothing", Table({"A"}, {{"a0"}}), CDynTable(), 1, {"A"}, {{"a0"}}},
        {"the same names again", Table({"A"}, {{"a0"}}), Table({"A"}, {{"x"}}), 1, {"A", "A"}, {{"a0", "x"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases are constant, so the appending is done on a copy.
        CDynTable t = c.mine;
        EXPECT_EQ(t.Append(c.theirs), c.answer);
        EXPECT_EQ(NamesOf(t), c.names);
        EXPECT_EQ(Cells(t), c.rows);
    }

    CDynTable self = Table({"A", "B"}, {{"a0", "b0"}, {"a1", "b1"}});
    // Source and target are one table here. The fields must double once, from 2 to 4, though the
    // source grows while it is being read.
    EXPECT_EQ(self.Append(self), 2);
    EXPECT_EQ(NamesOf(self), (Names{"A", "B", "A", "B"}));
    EXPECT_EQ(Cells(self), (Grid{{"a0", "b0", "a0", "b0"}, {"a1", "b1", "a1", "b1"}}));
}

TEST(CDynTable, CopiesAreDeep)
{
    CDynTable original = Table({"A", "B"}, {{"a0", "-"}, {"a1", "b1"}});
    CDynTable copied(original);
    // Has a different shape from the original, so assigning must replace fields and records alike.
    CDynTable assigned = Table({"Z"}, {{"z"}, {"z"}, {"z"}});
    assigned = original;
    original.SetFieldValue(0, 0, CVariant("changed"));
    // Changes the text inside the cell in place, which would show through if a copy shared its
    // storage with the original.
    static_cast<CString&>(original[1][1]).append("!");
    original.AddField("C");
    original.AddRecord();
    for (const CDynTable* t : {&copied, &assigned}) {
        EXPECT_EQ(NamesOf(*t), (Names{"A", "B"}));
        EXPECT_EQ(Cells(*t), (Grid{{"a0", "-"}, {"a1", "b1"}}));
    }
    const CDynTable& alias = assigned;
    // Assigning a table to itself must not empty it before it is read.
    assigned = alias;
    EXPECT_EQ(Cells(assigned), (Grid{{"a0", "-"}, {"a1", "b1"}}));
}

TEST(CDynTable, NamesStoredAsOtherTypesBecomeTheirDisplayText)
{
    CDynTable t;
    // Three names are stored as an Integer 7, a NULL and a Double 0.5, then come the three NULL
    // cells of the single record. A NULL name becomes empty text, and the Double is written with
    // six decimals.
    LoadBytes(t, Stream().i32(1).i32(3).i32(1).i32(vtInteger).i32(7).i32(vtNull).i32(vtDouble).f64(0.5).i32(vtNull).i32(vtNull).i32(vtNull));
    EXPECT_EQ(NamesOf(t), (Names{"7", "", "0.500000"}));
    EXPECT_EQ(Cells(t), (Grid{{"-", "-", "-"}}));
}

TEST(CDynTable, DamagedStreamsAreRefusedWithoutReadingPastTheEnd)
{
    // An intact stream of two fields and three records: the first record holds 1 and "x", the
    // other two hold NULL. It is cut at each length further down.
    const QByteArray good = Stream().i32(1).i32(2).i32(3).string("A").string("B").i32(vtInteger).i32(1).string("x")
                                .i32(vtNull).i32(vtNull).i32(vtNull).i32(vtNull);
    // Builds only the three leading numbers, so that a case can claim counts that its data does
    // not back.
    const auto withHeader = [](std::int32_t version, std::int32_t fields, std::int32_t records) {
        return Stream().i32(version).i32(fields).i32(records);
    };
    struct Case {
        const char* what;
        QByteArray stream;
    };
    // Counts are checked against what follows: 0x7FFFFFFF fields with a single name must be
    // refused, not reserved. Records without fields take no bytes, so the data cannot bound them
    // and a fixed limit of 1 << 20 does; one more is refused here, and the limit itself loads at
    // the end of the test.
    const Case cases[] = {
        {"version 0", withHeader(0, 0, 1)},
        {"version 2", withHeader(2, 0, 1)},
        {"negative field count", withHeader(1, -1, 1)},
        {"negative record count", withHeader(1, 0, -1)},
        {"field count beyond the data", Stream().bytes(withHeader(1, 0x7FFFFFFF, 1)).string("A")},
        {"more names than the data holds", Stream().bytes(withHeader(1, 3, 0)).string("A").string("B")},
        {"record count beyond the data", Stream().bytes(withHeader(1, 1, 0x7FFFFFFF)).string("A").i32(0).i32(0)},
        {"one value too few", Stream().bytes(withHeader(1, 1, 3)).string("A").i32(0).i32(0)},
        {"more records without fields than any form holds", withHeader(1, 0, (1 << 20) + 1)},
        {"a name of an unknown type", Stream().bytes(withHeader(1, 1, 0)).i32(12)},
        {"a value of an unknown type", Stream().bytes(withHeader(1, 1, 2)).string("A").i32(0).i32(-3).i32(0)},
        {"a string value longer than the data", Stream().bytes(withHeader(1, 1, 1)).string("A").i32(vtString).i32(9)
                                                     .bytes("abcd")},
    };
    for (const Case& c : cases) {
        // Filled beforehand, so that the zero counts below prove the table was emptied.
        CDynTable t = Table({"old"}, {{"x"}});
        EXPECT_THROW(LoadBytes(t, c.stream), CArchiveException) << c.what;
        // After a failed load the table holds neither its old content nor the part that was read.
        EXPECT_EQ(t.GetFieldCount(), 0) << c.what;
        EXPECT_EQ(t.GetRecordCount(), 0) << c.what;
    }
    // Tries each shorter length, from no bytes at all to one byte missing, so the cut falls inside
    // the header, the names and the values.
    for (qsizetype n = 0; n < good.size(); ++n) {
        CDynTable t = Table({"old"}, {{"x"}});
        EXPECT_THROW(LoadBytes(t, good.left(n)), CArchiveException) << "cut at " << n;
        EXPECT_EQ(t.GetFieldCount(), 0) << "cut at " << n;
    }

    CDynTable whole;
    // The uncut stream loads completely, which shows that the failures above came from the cuts.
    EXPECT_EQ(LoadBytes(whole, good), good.size());
    EXPECT_EQ(Cells(whole), (Grid{{"1", "x"}, {"-", "-"}, {"-", "-"}}));

    // Records without fields cost nothing until a field is added: up to the limit they load.
    CDynTable empties;
    LoadBytes(empties, withHeader(1, 0, 1 << 20));
    EXPECT_EQ(empties.GetRecordCount(), 1 << 20);
}
}
