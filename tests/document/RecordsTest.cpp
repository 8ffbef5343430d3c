/*
 * Exercises the records of a document, where each page has a table whose columns belong to its
 * text boxes and check marks. Storing with DoFieldsExchange(true) copies the boxes into the
 * current record, and loading with DoFieldsExchange(false) goes the other way, so boxes and table
 * can differ until one of them runs. The tests compare what the boxes show with what the tables
 * hold after record commands, damaged tables, removed fields and the two repair calls,
 * CorrectFieldsCount and CorrectBug.
 */
#include "DocTestSupport.h"

#include "support/TestEnv.h"
#include "objects/TextStyle.h"
#include "objects/TranspCheckMark.h"
#include "objects/TranspCircle.h"
#include "objects/TranspText.h"

#include <gtest/gtest.h>

#include <functional>

using namespace doctest;

namespace {

using Values = QList<CString>;

// One page with text boxes A and B and check mark C, each with its field.
struct FormDoc {
    // Must stay the first member: the initializers below add their boxes to it, and their order
    // gives a, b and c the columns 0, 1 and 2.
    CKestraneDoc doc;
    CTranspText* a = AddText(doc, 0, nullptr);
    CTranspText* b = AddText(doc, 0, nullptr);
    CTranspCheckMark* c = AddCheck(doc, 0, false);

    // Reads the stored records of page 0, not the boxes, so a value that is typed but not yet
    // stored does not appear here.
    QList<Values> Table() const
    {
        QList<Values> rows;
        for (int r = 0; r < doc.GetRecordsCount(); ++r)
            rows.append(RecordValues(doc, 0, r));
        return rows;
    }
};

// The steps share one document and each starts from the state the step before it left, so adding,
// removing or reordering one changes the expectations of those after it.
TEST(Records, CommandsStoreTheShownValuesAndShowTheNextRecord)
{
    FakeShell shell;
    FormDoc f;
    RecordingView view(f.doc);
    struct Step {
        const char* name;
        std::function<void(FormDoc&)> act;
        int current;
        Values shown;
        QList<Values> table;
    };
    const Step steps[] = {
        {"type, then insert a duplicate",
         [](FormDoc& form) {
             // The command stores a0 and b0 in record 0 and moves to the new record 1. The copy
             // exists only in the boxes at this point, which is why row 1 is still empty in the
             // expected table.
             form.a->SetText("a0", false);
             form.b->SetText("b0", false);
             form.doc.OnCmdMsg(ID_DB_INSERT_DUPLICATE);
         },
         1, {"a0", "b0", "0"}, {{"a0", "b0", "0"}, {"", "", ""}}},
        {"type, then the first record",
         [](FormDoc& form) {
             // Goes into record 1, the one shown. Leaving it stores all three boxes, so row 1
             // turns from empty into a1, b0, 0.
             form.a->SetText("a1", false);
             form.doc.OnCmdMsg(ID_DB_MOVE_FIRST);
         },
         0, {"a0", "b0", "0"}, {{"a0", "b0", "0"}, {"a1", "b0", "0"}}},
        {"the next record", [](FormDoc& form) { form.doc.OnCmdMsg(ID_DB_MOVE_NEXT); }, 1, {"a1", "b0", "0"},
         {{"a0", "b0", "0"}, {"a1", "b0", "0"}}},
        {"check, then the previous record",
         [](FormDoc& form) {
             form.c->SetCheck(true);
             form.doc.OnCmdMsg(ID_DB_MOVE_PREV);
         },
         0, {"a0", "b0", "0"}, {{"a0", "b0", "0"}, {"a1", "b0", "1"}}},
        {"the last record", [](FormDoc& form) { form.doc.OnCmdMsg(ID_DB_MOVE_LAST); }, 1, {"a1", "b0", "1"},
         {{"a0", "b0", "0"}, {"a1", "b0", "1"}}},
        {"a new empty record", [](FormDoc& form) { form.doc.RecordsCreateNew(false); }, 2, {"", "", "0"},
         {{"a0", "b0", "0"}, {"a1", "b0", "1"}, {"", "", ""}}},
        {"type, then delete the record shown",
         [](FormDoc& form) {
             // The typed text goes away with record 2. That was the last record, so the new last
             // one, record 1, is shown.
             form.a->SetText("lost", false);
             form.doc.OnCmdMsg(ID_DB_DELETE_RECORD);
         },
         1, {"a1", "b0", "1"}, {{"a0", "b0", "0"}, {"a1", "b0", "1"}}},
        {"delete the first of two",
         [](FormDoc& form) {
             // After deleting record 0 the current index stays 0, but it now means the former
             // record 1.
             form.doc.OnCmdMsg(ID_DB_MOVE_FIRST);
             form.doc.OnCmdMsg(ID_DB_DELETE_RECORD);
         },
         0, {"a1", "b0", "1"}, {{"a1", "b0", "1"}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Clearing the flag and the collected changes makes the checks below see the effect of
        // this step alone.
        f.doc.SetModifiedFlag(false);
        view.changes.clear();
        const int toolsBefore = shell.updateTools;
        step.act(f);
        EXPECT_EQ(f.doc.GetCurrentRecord(), step.current);
        EXPECT_EQ(ShownValues(f.doc, 0), step.shown);
        EXPECT_EQ(f.Table(), step.table);
        EXPECT_TRUE(f.doc.IsModified());
        EXPECT_FALSE(view.changes.isEmpty());
        // A step may notify the view more than once, but with no other kind of change than
        // Records.
        for (const DocChange& change : view.changes)
            EXPECT_EQ(change, DocChange{DocChangeKind::Records});
        EXPECT_GT(shell.updateTools, toolsBefore);
    }

    // The only record is never deleted.
    f.doc.SetModifiedFlag(false);
    f.doc.OnDBDeleteRecord();
    EXPECT_EQ(f.doc.GetRecordsCount(), 1);
    EXPECT_FALSE(f.doc.IsModified());

    // Moving stores even when nothing changed, and still marks the document modified.
    f.doc.OnCmdMsg(ID_DB_MOVE_FIRST);
    EXPECT_TRUE(f.doc.IsModified());
}

TEST(Records, InsertingADuplicateCopiesTheCurrentRecordAfterIt)
{
    FormDoc f;
    for (int r = 0; r < 3; ++r)
        f.doc.AddRecord();
    // SetCurrentRecord only selects; the store in each pass is what writes 0 to 3 into the first
    // column.
    for (int r = 0; r < 4; ++r) {
        f.doc.SetCurrentRecord(r);
        f.a->SetText(CString::number(r), false);
        f.doc.DoFieldsExchange(true);
    }
    // The boxes still show 3 from the loop. Loading record 2 first matters because inserting a
    // duplicate works from the shown values.
    f.doc.SetCurrentRecord(2);
    f.doc.DoFieldsExchange(false);
    f.doc.OnDBInsertRecordDuplicate();
    EXPECT_EQ(f.doc.GetCurrentRecord(), 3);
    // Writes the copy from the boxes into the new record 3, giving 2 twice in the column.
    f.doc.DoFieldsExchange(true);
    QList<CString> column;
    for (const Values& row : f.Table())
        column.append(row[0]);
    EXPECT_EQ(column, (QList<CString>{"0", "1", "2", "2", "3"}));
}

TEST(Records, DeletingAnObjectsFieldKeepsTheOthersValues)
{
    FormDoc f;
    f.a->SetText("A", false);
    f.b->SetText("B", false);
    f.c->SetCheck(true);
    f.doc.DoFieldsExchange(true);
    // The arguments are the field, then the page. Removing column 1 moves the check mark's column
    // from 2 to 1, together with its value.
    f.doc.DeleteDBField(1, 0);
    EXPECT_EQ(f.Table(), (QList<Values>{{"A", "1"}}));
    EXPECT_EQ(f.doc.GetPageInfo(0)->m_DBTable.GetFieldName(1), "CheckMark0");
    // Positions outside the list change nothing.
    f.doc.DeleteDBField(7, 0);
    f.doc.DeleteDBField(0, 3);
    EXPECT_EQ(f.doc.GetPageInfo(0)->m_DBTable.GetFieldCount(), 2);
}

TEST(Records, ExchangeWithDamagedRecordsNeverReadsOutside)
{
    FormDoc f;
    f.doc.AddRecord();
    f.doc.AddRecord();
    // Out of range indexes are clamped: with three records, 99 becomes 2 and -4 becomes 0.
    f.doc.SetCurrentRecord(99);
    EXPECT_EQ(f.doc.GetCurrentRecord(), 2);
    f.doc.SetCurrentRecord(-4);
    EXPECT_EQ(f.doc.GetCurrentRecord(), 0);

    CDynTable& table = f.doc.GetPageInfo(0)->m_DBTable;
    struct Case {
        const char* name;
        CVariant value;
        bool before;
        bool after;
    };
    // Where the value should decide the mark, before is the opposite of after, so a value that was
    // ignored would fail. String and Date/Time leave a set mark set, and Double 1.0 does not set a
    // cleared one.
    const Case cases[] = {
        {"NULL", CVariant(), true, false},
        {"Integer 1", CVariant(1), false, true},
        {"Long 5", CVariant(5L), false, true},
        {"Char 0", CVariant('\0'), true, false},
        {"Boolean false", [] { CVariant v; v.PreExchange(vtBoolean); return v; }(), true, false},
        {"String", CVariant("yes"), true, true},
        {"Double", CVariant(1.0), false, false},
        {"Date/Time", CVariant(SYSTEMTIME{}), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.c->SetCheck(c.before);
        table.SetFieldValue(0, 2, c.value);
        f.doc.DoFieldsExchange(false);
        EXPECT_EQ(f.c->GetCheck(), c.after);
        // Loading must not convert the stored value, whatever its type.
        EXPECT_EQ(table.GetFieldValue(0, 2).GetType(), c.value.GetType());
    }

    // A table with fewer fields than the page's boxes: the boxes without a field keep what
    // they show, and storing adds nothing.
    f.a->SetText("kept a", false);
    f.b->SetText("kept b", false);
    f.c->SetCheck(true);
    // The higher column goes first, so that index 1 still means the field of b in the next call.
    table.RemoveField(2);
    table.RemoveField(1);
    table.SetFieldValue(0, 0, CVariant("from the record"));
    f.doc.DoFieldsExchange(false);
    EXPECT_EQ(ShownValues(f.doc, 0), (Values{"from the record", "kept b", "1"}));
    f.doc.DoFieldsExchange(true);
    EXPECT_EQ(table.GetFieldCount(), 1);

    // A page whose table has fewer records than the current record reads its own last one.
    f.doc.SetCurrentRecord(2);
    CKestraneDoc two;
    const LMyBitmap scan = PatternBitmap(5, 5, 100);
    two.CreateFromBitmap(&scan, 0, 0);
    two.AppendPageFromBitmap(&scan);
    CTranspText* onSecond = AddText(two, 1, nullptr);
    two.AddRecord();
    two.AddRecord();
    // Shortens the table of the second page alone, to records 0 and 1, while the document can
    // still select record 2.
    two.GetPageInfo(1)->m_DBTable.RemoveRecord(2);
    two.GetPageInfo(1)->m_DBTable.SetFieldValue(1, 0, CVariant("second page"));
    two.SetCurrentRecord(2);
    two.DoFieldsExchange(false);
    EXPECT_EQ(onSecond->GetText(), "second page");
    // A page without records is passed over.
    two.GetPageInfo(1)->m_DBTable.RemoveAllRecords();
    two.DoFieldsExchange(true);
    two.DoFieldsExchange(false);
    EXPECT_EQ(onSecond->GetText(), "second page");
}

TEST(Records, TheNewTextBoxLeftEmptyIsStoredAsNull)
{
    FormDoc f;
    // Boxes a and b are both empty; only this call makes b store NULL where a stores an empty
    // string.
    f.doc.SetNewTextBox(f.b);
    f.doc.DoFieldsExchange(true);
    const CDynTable& table = f.doc.GetPageInfo(0)->m_DBTable;
    EXPECT_EQ(table.GetFieldValue(0, 0).GetType(), vtString);
    EXPECT_EQ(table.GetFieldValue(0, 1).GetType(), vtNull);
    EXPECT_EQ(table.GetFieldValue(0, 2).GetType(), vtInteger);
    EXPECT_FALSE(f.doc.AllValuesOfDBFieldIsNull(f.a));
    EXPECT_TRUE(f.doc.AllValuesOfDBFieldIsNull(f.b));

    f.b->SetText("typed", false);
    f.doc.DoFieldsExchange(true);
    EXPECT_EQ(table.GetFieldValue(0, 1).GetString(), "typed");
    EXPECT_FALSE(f.doc.AllValuesOfDBFieldIsNull(f.b));

    // A box that does not belong to the document asked gives false, not true.
    CKestraneDoc other;
    EXPECT_FALSE(other.AllValuesOfDBFieldIsNull(f.a));
}

TEST(Records, CorrectFieldsCountAddsFieldsForObjectsWithout)
{
    CKestraneDoc doc;
    const TEXTSTYLE style = DefaultTextStyle();
    // Adds the object straight to the page, which creates no field for it. The page takes
    // ownership, so the returned pointer is valid only while the object stays there.
    auto place = [&](CTranspBaseClass* object) {
        object->SetObjectName(doc.GetUniqueObjectName(object, true).constData());
        doc.GetPageInfo(0)->AddObject(std::unique_ptr<CTranspBaseClass>(object));
        return object;
    };
    place(new CTranspText(nullptr, 0, 0, &style, "a", 0, true));
    CTranspBaseClass* b = place(new CTranspText(nullptr, 0, 0, &style, "b", 0, true));
    place(new CTranspCircle(nullptr, 10, 10, 5, 0, 1, 0));
    place(new CTranspCheckMark(nullptr, CRect(0, 0, 9, 9), 0, 1, 0));
    const CDynTable& table = doc.GetPageInfo(0)->m_DBTable;

    // Returns the number of fields added: three for four objects, since the circle gets none.
    EXPECT_EQ(doc.CorrectFieldsCount(), 3);
    EXPECT_EQ(table.GetFieldCount(), 3);
    EXPECT_EQ(table.GetFieldName(0), "Text0");
    EXPECT_EQ(table.GetFieldName(1), "Text1");
    EXPECT_EQ(table.GetFieldName(2), "CheckMark0");
    EXPECT_EQ(doc.CorrectFieldsCount(), 0);

    place(new CTranspText(nullptr, 0, 0, &style, "d", 0, true));
    EXPECT_EQ(doc.CorrectFieldsCount(), 1);
    EXPECT_EQ(table.GetFieldName(3), "Text2");

    // With an object gone but its field still there, nothing is added.
    // (Taking it out leaves its field; the object is destroyed with what TakeObject answers.)
    doc.GetPageInfo(0)->TakeObject(b);
    EXPECT_EQ(doc.CorrectFieldsCount(), 0);
    EXPECT_EQ(table.GetFieldCount(), 4);
}

TEST(Records, CorrectBugRemovesEmptyBoxesThatNeverHeldAValueButSparesFields)
{
    CKestraneDoc doc;
    doc.AddRecord();
    CTranspText* neverFilled = AddText(doc, 0, nullptr);
    CTranspCheckMark* mark = AddCheck(doc, 0, true);
    CTranspText* filledOnce = AddText(doc, 0, nullptr);
    CTranspText* field = AddFieldText(doc, 0);
    CTranspText* typed = AddText(doc, 0, "typed");
    CTranspText* alsoEmpty = AddText(doc, 0, nullptr);
    CDynTable& table = doc.GetPageInfo(0)->m_DBTable;
    // Column 2 belongs to filledOnce. Its box is empty, but a value in any one record is enough to
    // keep it.
    table.SetFieldValue(1, 2, CVariant("in record 1"));
    table.SetFieldValue(0, 4, CVariant("typed"));
    // This box is removed as well, so the document must also drop its pointer to it, as checked at
    // the end.
    doc.SetNewTextBox(alsoEmpty);

    doc.CorrectBug();
    const QList<CTranspBaseClass*> expected{mark, filledOnce, field, typed};
    EXPECT_EQ(doc.GetObjectsList(0)->ToList(), expected);
    EXPECT_EQ(*doc.GetFieldObjectsList(0), QList<CTranspText*>{field});
    QList<CString> names;
    for (int i = 0; i < table.GetFieldCount(); ++i)
        names.append(table.GetFieldName(i));
    EXPECT_EQ(names, (QList<CString>{mark->GetObjectName(), filledOnce->GetObjectName(), field->GetObjectName(),
                                     typed->GetObjectName()}));
    // Columns 0 and 5 are gone, so the value of filledOnce moved from column 2 to 1, still in
    // record 1.
    EXPECT_EQ(RecordValues(doc, 0, 1), (Values{"", "in record 1", "", ""}));
    EXPECT_EQ(doc.GetNewTextBox(), nullptr);
    (void)neverFilled;
}

} // namespace
