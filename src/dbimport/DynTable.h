// A page's record table: named fields, one row of values per record, and its stream in the
// document file. Positions are 0-based.
#pragma once

#include "dbimport/Variant.h"

#include <QList>

#include <vector>

class CArchive;

class CDynTable {
public:
    CDynTable() = default;
    CDynTable(const CDynTable& other) { Copy(other); }
    CDynTable& operator=(const CDynTable& other)
    {
        Copy(other);
        return *this;
    }

    // A position below 0 or past the last field appends. Every record gets a NULL value in
    // the new field. Answers the field's index, -1 on failure.
    int InsertField(int position, const char* name);
    int AddField(const char* name) { return InsertField(-1, name); }
    // Fields appended in one step, however many (one by one, each would move every value).
    // False, and nothing changes, on failure.
    bool AddFields(const QList<CString>& names);
    // False, and nothing changes, for a position outside the fields.
    bool RemoveField(int position);
    // The records stay, with no values.
    void RemoveAllFields();
    // Keeps the first `count` fields, removing the others in one step. False, and nothing
    // changes, for a count below 0 or on failure.
    bool KeepFirstFields(int count);

    // A record of NULL values; a position below 0 or past the last record appends. Answers
    // the record's index, -1 on failure.
    int InsertRecord(int position);
    int AddRecord() { return InsertRecord(-1); }
    // `count` records of NULL values at the end in one step: records of a table without
    // fields cost nothing, however many there are. False, and nothing changes, on failure.
    bool AddRecords(int count);
    bool RemoveRecord(int position);
    void RemoveAllRecords();

    int GetRecordCount() const { return m_recordCount; }
    int GetFieldCount() const { return static_cast<int>(m_fieldNames.size()); }

    // The record's GetFieldCount() values. The index is not checked: callers pass a valid
    // one (ClampRecord makes one). The pointer is valid until the table next changes shape.
    CVariant* operator[](int record);
    const CVariant* operator[](int record) const;

    // This table becomes a deep copy of the other.
    void Copy(const CDynTable& other);
    // The other table's fields go after this table's own, with its values in its record
    // order; records are added until this table has at least as many as the other, and
    // records the other lacks hold NULL in its fields. Answers the record count, -1 on failure.
    int Append(const CDynTable& other);

    // A copy of the value; NULL for a record or field outside the table.
    CVariant GetFieldValue(int record, int field) const;
    // False, and nothing changes, for a record or field outside the table.
    bool SetFieldValue(int record, int field, const CVariant& value);
    // "" for a field outside the table.
    CString GetFieldName(int field) const;
    // The first field with exactly this name (bytes compared, case counts); -1 when none.
    int GetFieldNumber(const char* name) const;
    // The nearest record to `record` (a current record taken from a file may lie anywhere);
    // -1 for a table without records.
    int ClampRecord(int record) const;

    // The table stream: version 1, field count, record count, the names as String value
    // streams, then the values record by record. Loading empties the table first, checks
    // every count against the data that remains before making room, and throws
    // CArchiveException for a stream it cannot read whole, leaving the table empty: the
    // stream carries no length, so the reader cannot go on after it.
    void Serialize(CArchive& ar);

private:
    // This table's values laid out for `records` records and from.size() fields: new field j
    // takes old field from[j], or NULL for -1. Values move out of this table.
    std::vector<CVariant> Relayout(const std::vector<int>& from, int records);

    // Record-major: record r's values start at r × GetFieldCount(). A record of no fields
    // costs nothing, so a table of many empty records stays small.
    std::vector<CVariant> m_values;
    QList<CString> m_fieldNames;
    int m_recordCount = 0;
};
