/*
 * Keeps a table of variants in one flat vector, record after record, so the value of record r and
 * field f sits at r * fields + f. The vector's length must stay the record count times the number
 * of field names, and each change updates these together. Changes to the columns build the new
 * name list first, then have Relayout move the values into a new vector, and only then store both,
 * so a failed allocation leaves the old table whole. Changes to the records work on the vector in
 * place. Serialize writes the table to an archive or replaces it with one read from there.
 */
#include "dbimport/DynTable.h"

#include "platform/Archive.h"
#include "foundation/ErrorLog.h"

#include <QtGlobal>

#include <algorithm>
#include <limits>

namespace {
constexpr std::int32_t kStreamVersion = 1;
// The shortest value stream is its type code alone.
constexpr qint64 kLeastValueBytes = 4;
// Records without fields take no bytes in the stream, so the data left cannot bound their
// count; each field added later costs one value per record.
constexpr std::int32_t kMaxRecordsWithoutFields = 1 << 20;

void Refuse() { throw CArchiveException(CArchiveException::badSchema); }
}

// Builds the values for a new column order: from[i] is the old column that becomes column i, or -1
// for an empty one. Values are moved out of m_values, so an old column may appear only once in
// `from`, and the caller must replace m_values with a finished vector afterwards. `records` may
// exceed the present count; the extra rows are empty.
std::vector<CVariant> CDynTable::Relayout(const std::vector<int>& from, int records)
{
    std::vector<CVariant> out;
    out.reserve(static_cast<std::size_t>(records) * from.size());
    // Nothing below throws, so no value has moved when reserve fails.
    const auto fields = static_cast<std::size_t>(GetFieldCount());
    for (int r = 0; r < records; ++r) {
        for (const int f : from) {
            if (r < m_recordCount && f >= 0)
                out.push_back(std::move(m_values[static_cast<std::size_t>(r) * fields + static_cast<std::size_t>(f)]));
            else
                out.emplace_back();
        }
    }
    return out;
}

int CDynTable::InsertField(int position, const char* name)
{
    DEF_TRY
    const int fields = GetFieldCount();
    // One more field would not fit in an int, and the loop below could not end.
    if (fields == std::numeric_limits<int>::max())
        return -1;
    // A negative position or one past the end appends.
    const int at = position < 0 || position >= fields ? fields : position;
    QList<CString> names = m_fieldNames;
    names.insert(at, CString(name));
    std::vector<int> from;
    // With 3 fields and at = 1 this gives 0, -1, 1, 2: the new column is empty and the later ones
    // shift right.
    for (int f = 0; f <= fields; ++f)
        from.push_back(f < at ? f : f == at ? -1 : f - 1);
    m_values = Relayout(from, m_recordCount);
    m_fieldNames = std::move(names);
    return at;
    DEF_CATCH("CDynTable::InsertField")
    return -1;
}

bool CDynTable::AddFields(const QList<CString>& names)
{
    DEF_TRY
    const int fields = GetFieldCount();
    // Subtracting from the limit avoids the overflow that adding the two counts could cause.
    if (names.size() > std::numeric_limits<int>::max() - fields)
        return false;
    QList<CString> all = m_fieldNames + names;
    // Every column starts as new; the loop then maps the old ones to themselves, so the added ones
    // come last and stay empty.
    std::vector<int> from(static_cast<std::size_t>(all.size()), -1);
    for (int f = 0; f < fields; ++f)
        from[static_cast<std::size_t>(f)] = f;
    m_values = Relayout(from, m_recordCount);
    m_fieldNames = std::move(all);
    return true;
    DEF_CATCH("CDynTable::AddFields")
    return false;
}

bool CDynTable::RemoveField(int position)
{
    DEF_TRY
    const int fields = GetFieldCount();
    if (position < 0 || position >= fields)
        return false;
    QList<CString> names = m_fieldNames;
    names.removeAt(position);
    std::vector<int> from;
    for (int f = 0; f < fields; ++f) {
        if (f != position)
            from.push_back(f);
    }
    m_values = Relayout(from, m_recordCount);
    m_fieldNames = std::move(names);
    return true;
    DEF_CATCH("CDynTable::RemoveField")
    return false;
}

bool CDynTable::KeepFirstFields(int count)
{
    DEF_TRY
    if (count < 0)
        return false;
    // Asking for as many fields as there are, or more, succeeds and changes nothing.
    if (count >= GetFieldCount())
        return true;
    QList<CString> names = m_fieldNames.first(count);
    std::vector<int> from(static_cast<std::size_t>(count));
    for (int f = 0; f < count; ++f)
        from[static_cast<std::size_t>(f)] = f;
    m_values = Relayout(from, m_recordCount);
    m_fieldNames = std::move(names);
    return true;
    DEF_CATCH("CDynTable::KeepFirstFields")
    return false;
}

// The record count stays, so the table then has records without fields, and fields added later get
// one empty value for each of them.
void CDynTable::RemoveAllFields()
{
    m_values.clear();
    m_fieldNames.clear();
}

int CDynTable::InsertRecord(int position)
{
    DEF_TRY
    if (m_recordCount == std::numeric_limits<int>::max())
        return -1;
    const int at = position < 0 || position >= m_recordCount ? m_recordCount : position;
    const auto fields = static_cast<std::size_t>(GetFieldCount());
    // A record takes `fields` values in a row, so record 2 of a table with 3 fields starts at
    // offset 6. Without fields nothing is inserted and only the count grows. The insertion can
    // move the storage, which invalidates pointers obtained from operator[].
    m_values.insert(m_values.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(at) * fields), fields,
                    CVariant());
    ++m_recordCount;
    return at;
    DEF_CATCH("CDynTable::InsertRecord")
    return -1;
}

bool CDynTable::AddRecords(int count)
{
    DEF_TRY
    if (count < 0 || count > std::numeric_limits<int>::max() - m_recordCount)
        return false;
    const auto fields = static_cast<std::size_t>(GetFieldCount());
    // The count is raised only after the resize, so it still matches the values if memory runs
    // out.
    m_values.resize(m_values.size() + static_cast<std::size_t>(count) * fields);
    m_recordCount += count;
    return true;
    DEF_CATCH("CDynTable::AddRecords")
    return false;
}

bool CDynTable::RemoveRecord(int position)
{
    if (position < 0 || position >= m_recordCount)
        return false;
    const auto fields = static_cast<std::ptrdiff_t>(GetFieldCount());
    const auto first = m_values.begin() + position * fields;
    m_values.erase(first, first + fields);
    --m_recordCount;
    return true;
}

// The field names stay, so records can be added again under the same columns.
void CDynTable::RemoveAllRecords()
{
    m_values.clear();
    m_recordCount = 0;
}

// Gives the record's first value, to be indexed by field. The range is checked only in builds with
// assertions, and the pointer lasts only until the values are laid out anew.
CVariant* CDynTable::operator[](int record)
{
    Q_ASSERT(record >= 0 && record < m_recordCount);
    return m_values.data() + static_cast<std::size_t>(record) * static_cast<std::size_t>(GetFieldCount());
}

const CVariant* CDynTable::operator[](int record) const
{
    Q_ASSERT(record >= 0 && record < m_recordCount);
    return m_values.data() + static_cast<std::size_t>(record) * static_cast<std::size_t>(GetFieldCount());
}

void CDynTable::Copy(const CDynTable& other)
{
    DEF_TRY
    if (this == &other)
        return;
    // Both copies are made before this table is touched, so a failure here leaves it as it was.
    std::vector<CVariant> values = other.m_values;
    QList<CString> names = other.m_fieldNames;
    m_values = std::move(values);
    m_fieldNames = std::move(names);
    m_recordCount = other.m_recordCount;
    DEF_CATCH("CDynTable::Copy")
}

// Puts the other table's columns to the right of this one's and returns the resulting record
// count. Records are matched by position and the shorter table is filled up with empty values: 2
// fields by 3 records and 1 field by 5 records give 3 fields by 5 records.
int CDynTable::Append(const CDynTable& other)
{
    DEF_TRY
    // Copies first: the other table may be this one.
    std::vector<CVariant> theirs = other.m_values;
    const int theirFields = other.GetFieldCount();
    const int theirRecords = other.m_recordCount;
    const int fields = GetFieldCount();
    if (theirFields > std::numeric_limits<int>::max() - fields)
        return -1;
    QList<CString> names = m_fieldNames + other.m_fieldNames;
    const int records = std::max(m_recordCount, theirRecords);
    std::vector<int> from;
    for (int f = 0; f < fields + theirFields; ++f)
        from.push_back(f < fields ? f : -1);
    // Names and copies are ready by now, because from here on this table's values have been moved
    // out.
    std::vector<CVariant> values = Relayout(from, records);
    const auto width = static_cast<std::size_t>(fields + theirFields);
    for (std::size_t r = 0; r < static_cast<std::size_t>(theirRecords); ++r) {
        // Their column g lands at fields + g in the wider row.
        for (std::size_t g = 0; g < static_cast<std::size_t>(theirFields); ++g)
            values[r * width + static_cast<std::size_t>(fields) + g] = std::move(theirs[r * static_cast<std::size_t>(theirFields) + g]);
    }
    m_values = std::move(values);
    m_fieldNames = std::move(names);
    m_recordCount = records;
    return records;
    DEF_CATCH("CDynTable::Append")
    return -1;
}

CVariant CDynTable::GetFieldValue(int record, int field) const
{
    DEF_TRY
    if (record >= 0 && record < m_recordCount && field >= 0 && field < GetFieldCount())
        return (*this)[record][field];
    DEF_CATCH("CDynTable::GetFieldValue")
    return CVariant();
}

bool CDynTable::SetFieldValue(int record, int field, const CVariant& value)
{
    DEF_TRY
    if (record < 0 || record >= m_recordCount || field < 0 || field >= GetFieldCount())
        return false;
    (*this)[record][field] = value;
    return true;
    DEF_CATCH("CDynTable::SetFieldValue")
    return false;
}

CString CDynTable::GetFieldName(int field) const
{
    return field >= 0 && field < GetFieldCount() ? m_fieldNames[field] : CString();
}

// Returns the first match when several fields share the name, and -1 when none has it.
int CDynTable::GetFieldNumber(const char* name) const
{
    if (!name)
        return -1;
    return static_cast<int>(m_fieldNames.indexOf(CString(name)));
}

// With 5 records, -2 becomes 0 and 7 becomes 4; an empty table has no valid record and gives -1.
int CDynTable::ClampRecord(int record) const
{
    return m_recordCount > 0 ? std::clamp(record, 0, m_recordCount - 1) : -1;
}

// The stream holds the version, the field count, the record count, the names and then the values
// record by record; both directions must keep this order. Exceptions pass to the caller.
void CDynTable::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kStreamVersion << static_cast<std::int32_t>(GetFieldCount()) << static_cast<std::int32_t>(m_recordCount);
        for (const CString& name : m_fieldNames)
            CVariant(name).Serialize(ar);
        for (CVariant& v : m_values)
            v.Serialize(ar);
        return;
    }
    // The old contents go first and the new ones are stored only once all are read, so a refused
    // or broken stream leaves an empty table.
    RemoveAllRecords();
    RemoveAllFields();
    std::int32_t version = 0, fields = 0, records = 0;
    ar >> version;
    if (version != kStreamVersion)
        Refuse();
    ar >> fields >> records;
    // Each name takes at least 4 bytes, so 40 bytes left allow at most 10 fields. This bounds the
    // reserve below before any memory is requested.
    if (fields < 0 || records < 0 || fields > ar.BytesRemaining() / kLeastValueBytes)
        Refuse();
    QList<CString> names;
    names.reserve(fields);
    for (std::int32_t f = 0; f < fields; ++f) {
        // A name stored as another type than String becomes its display text.
        CVariant name;
        name.Serialize(ar);
        names.append(name.GetString());
    }
    const qint64 valuesLeft = ar.BytesRemaining() / kLeastValueBytes;
    // Dividing avoids overflow in records * fields: 100 bytes left hold at most 25 values, so 4
    // fields allow 6 records. The case of no fields is split off first because it would divide by
    // zero.
    if (fields == 0 ? records > kMaxRecordsWithoutFields : records > valuesLeft / fields)
        Refuse();
    std::vector<CVariant> values(static_cast<std::size_t>(records) * static_cast<std::size_t>(fields));
    for (CVariant& v : values)
        v.Serialize(ar);
    m_values = std::move(values);
    m_fieldNames = std::move(names);
    m_recordCount = records;
}
