// The document's records: one field per text box and check mark of a page, one record per
// filling of the form, the exchange of values between the current record and the objects,
// the repairs after loading, and the record commands.
#include "document/KestraneDoc.h"

#include "document/DocumentShell.h"
#include "foundation/ErrorLog.h"
#include "platform/Progress.h"
#include "objects/TranspCheckMark.h"
#include "objects/TranspText.h"

#include <algorithm>

namespace {

// A check mark's state from its field. Values of any other kind than a number say nothing
// about a check mark and leave it as it is.
void ShowCheckValue(CTranspCheckMark* mark, const CVariant& value)
{
    // The variant's casts yield references into it, so they are applied to a copy of the const
    // value. A number counts as checked when it is not zero: 0 unchecks, 5 checks.
    CVariant v = value;
    switch (v.GetType()) {
    case vtNull: mark->SetCheck(false); break;
    case vtBoolean:
    case vtInteger: mark->SetCheck(static_cast<int&>(v) != 0); break;
    case vtLong: mark->SetCheck(static_cast<long&>(v) != 0); break;
    case vtChar: mark->SetCheck(static_cast<char&>(v) != 0); break;
    case vtByte: mark->SetCheck(static_cast<BYTE&>(v) != 0); break;
    default: break;
    }
}

} // namespace

int CKestraneDoc::GetRecordsCount() const
{
    // The first page answers for the whole document, which is right only while the pages' tables
    // hold equally many records. Code that adds or removes a record must therefore do it on each
    // page.
    return m_Pages.isEmpty() ? 0 : m_Pages.first()->m_DBTable.GetRecordCount();
}

void CKestraneDoc::SetCurrentRecord(int record)
{
    const int count = GetRecordsCount();
    // With 3 records, 7 becomes 2 and -1 becomes 0, so the move commands may step past either end.
    // The empty case is apart because std::clamp must not get an upper bound of -1 below its lower
    // bound of 0.
    m_nCurrentRecord = count > 0 ? std::clamp(record, 0, count - 1) : 0;
}

// Inserts at an existing index and appends otherwise: with 3 records, position 1 inserts and 3
// appends. The index returned is the last page's, or -1 without pages.
int CKestraneDoc::InsertRecord(int position)
{
    DEF_TRY
    const int count = GetRecordsCount();
    int index = -1;
    for (PAGEINFO* page : std::as_const(m_Pages))
        index = position < count ? page->m_DBTable.InsertRecord(position) : page->m_DBTable.AddRecord();
    return index;
    DEF_CATCH("CKestraneDoc::InsertRecord")
    return -1;
}

void CKestraneDoc::InitPageDBTable(PAGEINFO* page)
{
    DEF_TRY
    if (!page)
        return;
    page->m_DBTable.RemoveAllRecords();
    // The page must not be the first of m_Pages already: its table was just emptied, and the count
    // would be read from it. Without pages, the new one starts with a single record.
    page->m_DBTable.AddRecords(m_Pages.isEmpty() ? 1 : GetRecordsCount());
    DEF_CATCH("CKestraneDoc::InitPageDBTable")
}

void CKestraneDoc::PadRecords(int count)
{
    for (PAGEINFO* page : std::as_const(m_Pages)) {
        // Tables are only lengthened: for a count of 5, one with 3 records gets 2 more and one
        // with 6 is left alone. The first failure ends the loop.
        const int missing = count - page->m_DBTable.GetRecordCount();
        if (missing > 0 && !page->m_DBTable.AddRecords(missing))
            return;
    }
}

void CKestraneDoc::AddDBField(CTranspBaseClass* object, int page)
{
    DEF_TRY
    PAGEINFO* info = GetPageInfo(page);
    if (object && info)
        info->m_DBTable.AddField(object->GetObjectName().constData());
    DEF_CATCH("CKestraneDoc::AddDBField")
}

void CKestraneDoc::DeleteDBField(int position, int page)
{
    DEF_TRY
    PAGEINFO* info = GetPageInfo(page);
    if (!info || position < 0 || position >= info->Objects().size())
        return;
    // The position counts objects of any kind on the page, while only record objects have a
    // column, so it is translated first.
    info->m_DBTable.RemoveField(info->FieldIndexAt(position));
    DEF_CATCH("CKestraneDoc::DeleteDBField")
}

bool CKestraneDoc::AllValuesOfDBFieldIsNull(CTranspBaseClass* object)
{
    DEF_TRY
    PAGEINFO* info = object ? GetPageInfo(object->GetPage()) : nullptr;
    const int position = info ? int(info->Objects().indexOf(object)) : -1;
    if (position < 0)
        return false;
    const CDynTable& table = info->m_DBTable;
    const int field = info->FieldIndexAt(position);
    // Only null means no value: an empty string in one record already gives false. A table without
    // records gives true.
    for (int r = 0; r < table.GetRecordCount(); ++r)
        if (table.GetFieldValue(r, field).GetType() != vtNull)
            return false;
    return true;
    DEF_CATCH("CKestraneDoc::AllValuesOfDBFieldIsNull")
    return false;
}

void CKestraneDoc::DoFieldsExchange(bool save)
{
    DEF_TRY
    // The current record may come from a file; each page's table is read only within itself.
    SetCurrentRecord(m_nCurrentRecord);
    for (PAGEINFO* page : std::as_const(m_Pages)) {
        CDynTable& table = page->m_DBTable;
        const int record = table.ClampRecord(m_nCurrentRecord);
        if (record < 0)
            continue;
        // Columns are matched by order, not by name: a text box, a line and a check mark use
        // columns 0 and 1, the line none. When showing, objects beyond the last column keep what
        // they have.
        int field = 0;
        for (CTranspBaseClass* object : page->Objects()) {
            if (auto* text = dynamic_cast<CTranspText*>(object)) {
                // Null instead of an empty string lets AllValuesOfDBFieldIsNull still report that
                // the new box has no value.
                if (save && text == m_pNewTextBox && text->IsEmpty())
                    table.SetFieldValue(record, field, CVariant());
                else if (save)
                    table.SetFieldValue(record, field, CVariant(text->GetText()));
                else if (field < table.GetFieldCount())
                    text->SetText(table.GetFieldValue(record, field).GetString().constData(), false);
                ++field;
            } else if (auto* mark = dynamic_cast<CTranspCheckMark*>(object)) {
                if (save)
                    table.SetFieldValue(record, field, CVariant(int(mark->GetCheck())));
                else if (field < table.GetFieldCount())
                    ShowCheckValue(mark, table.GetFieldValue(record, field));
                ++field;
            }
        }
    }
    DEF_CATCH("CKestraneDoc::DoFieldsExchange")
}

int CKestraneDoc::CorrectFieldsCount()
{
    DEF_TRY
    int added = 0;
    for (PAGEINFO* page : std::as_const(m_Pages)) {
        QList<CString> names;
        int count = 0;
        for (CTranspBaseClass* object : page->Objects()) {
            // With 5 record objects and 3 fields, the fourth and fifth exceed the field count and
            // give their names to the added fields.
            if (PAGEINFO::IsRecordObject(object) && ++count > page->m_DBTable.GetFieldCount())
                names.append(object->GetObjectName());
        }
        if (!names.isEmpty() && page->m_DBTable.AddFields(names))
            added += int(names.size());
    }
    return added;
    DEF_CATCH("CKestraneDoc::CorrectFieldsCount")
    return 0;
}

void CKestraneDoc::CorrectBug()
{
    DEF_TRY
    for (PAGEINFO* page : std::as_const(m_Pages)) {
        const CDynTable& table = page->m_DBTable;
        int field = 0;
        // The loop walks the list from ToList because RemoveObject changes the page's own list.
        for (CTranspBaseClass* object : page->Objects().ToList()) {
            auto* text = dynamic_cast<CTranspText*>(object);
            // A form field is stored without its text, so an unfilled one is empty on every
            // load and must stay: only plain empty boxes that never got a value go.
            if (text && text->IsEmpty() && !text->IsFieldObject()) {
                bool everEmpty = true;
                for (int r = 0; r < table.GetRecordCount() && everEmpty; ++r)
                    everEmpty = table.GetFieldValue(r, field).GetString().isEmpty();
                if (everEmpty) {
                    page->RemoveObject(object);
                    // The index is not advanced: this relies on the removal also dropping the
                    // box's column, so that the next record object's column moves into its place.
                    continue;
                }
            }
            if (PAGEINFO::IsRecordObject(object))
                ++field;
        }
    }
    DEF_CATCH("CKestraneDoc::CorrectBug")
}

// ---------------------------------------------------------------------------------------
// Commands

void CKestraneDoc::RecordChanged()
{
    UpdateAllViews(nullptr, {DocChangeKind::Records});
    DocFrameLink().UpdateTools();
    SetModifiedFlag(true);
}

void CKestraneDoc::MoveToRecord(int record)
{
    DEF_TRY
    DoFieldsExchange(true);
    // The index changes only after the objects were saved; the other way round, the old record's
    // values would overwrite the target record.
    SetCurrentRecord(record);
    DoFieldsExchange(false);
    RecordChanged();
    DEF_CATCH("CKestraneDoc::MoveToRecord")
}

void CKestraneDoc::RecordsCreateNew(bool duplicate)
{
    DEF_TRY
    CWaitCursor wait;
    DoFieldsExchange(true);
    const int inserted = InsertRecord(m_nCurrentRecord + 1);
    SetCurrentRecord(inserted);
    // For a duplicate the objects are not reloaded: they keep showing the previous record's
    // values, and the next saving exchange writes them into the new record.
    if (!duplicate)
        DoFieldsExchange(false);
    RecordChanged();
    DEF_CATCH("CKestraneDoc::RecordsCreateNew")
}

void CKestraneDoc::OnDBMoveOnFirstRecord() { MoveToRecord(0); }

void CKestraneDoc::OnDBMoveOnPrevRecord() { MoveToRecord(m_nCurrentRecord - 1); }

void CKestraneDoc::OnUpdateDBMoveOnPrevRecord(CCmdUI* ui) { ui->Enable(m_nCurrentRecord > 0); }

void CKestraneDoc::OnDBMoveOnNextRecord() { MoveToRecord(m_nCurrentRecord + 1); }

void CKestraneDoc::OnUpdateDBMoveOnNextRecord(CCmdUI* ui) { ui->Enable(m_nCurrentRecord < GetRecordsCount() - 1); }

void CKestraneDoc::OnDBMoveOnLastRecord() { MoveToRecord(GetRecordsCount() - 1); }

void CKestraneDoc::OnDBInsertRecordDuplicate() { RecordsCreateNew(true); }

void CKestraneDoc::OnDBDeleteRecord()
{
    DEF_TRY
    // The last record is never deleted: the pages would be left without one to show.
    if (GetRecordsCount() <= 1)
        return;
    CWaitCursor wait;
    for (PAGEINFO* page : std::as_const(m_Pages))
        page->m_DBTable.RemoveRecord(m_nCurrentRecord);
    // The index stays unless it fell off the end: deleting record 1 of 3 shows the former record
    // 2, deleting record 2 shows record 1. Nothing is saved first, since the objects hold the
    // deleted record's values.
    SetCurrentRecord(m_nCurrentRecord);
    DoFieldsExchange(false);
    RecordChanged();
    DEF_CATCH("CKestraneDoc::OnDBDeleteRecord")
}

void CKestraneDoc::OnUpdateDBDeleteRecord(CCmdUI* ui) { ui->Enable(GetRecordsCount() > 1); }
