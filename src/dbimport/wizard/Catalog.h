// The catalogs of a data source's tables and of a table's columns, the mapping of ODBC SQL
// types to value types, and the record set that reads a chosen set of columns into values.
#pragma once

#include "dbimport/wizard/Database.h"

#include <vector>

// The value type a column of this ODBC SQL type is read as.
int SqlTypeToVariantType(int sqlType);

// What the two catalogs share: no default connection or query of their own, and texts of at
// most 255 characters.
class CCatalogRecordset : public CRecordset {
public:
    using CRecordset::CRecordset;
    using CRecordset::Open;
    CString GetDefaultConnect() const { return CString(); }
    CString GetDefaultSQL() const { return CString(); }

protected:
    int ColumnTextLimit(int column) const override;
};

class CTables : public CCatalogRecordset {
public:
    explicit CTables(CDatabase* database);
    // NULL arguments match everything.
    bool Open(const char* qualifier, const char* owner, const char* table, const char* type,
              unsigned openType = snapshot);
    using CCatalogRecordset::Open;

    CString m_strQualifier;
    CString m_strOwner;
    CString m_strName;
    CString m_strType;
    CString m_strRemarks;

protected:
    void DoFieldExchange(const RecordRow& row) override;
};

class CColumns : public CCatalogRecordset {
public:
    explicit CColumns(CDatabase* database);
    bool Open(const char* qualifier, const char* owner, const char* table, const char* column,
              unsigned openType = snapshot);
    using CCatalogRecordset::Open;

    CString m_strQualifier;
    CString m_strOwner;
    CString m_strTableName;
    CString m_strColumnName;
    int m_nDataType = 0;
    CString m_strTypeName;
    long m_lPrecision = 0;
    long m_lLength = 0;
    int m_nScale = 0;
    int m_nRadix = 0;
    int m_fNullable = 0;
    CString m_strRemarks;

protected:
    int ColumnReadType(int column) const override;
    void DoFieldExchange(const RecordRow& row) override;
};

struct SQLRECFIELDITEM {
    int type = vtNull;
    CString name;
    CVariant value;
};

class CSQLRecordset : public CRecordset {
public:
    explicit CSQLRecordset(CDatabase* database);
    CSQLRecordset(const char* table, CDatabase* database);

    void SetTableName(const char* table) { m_strTableName = table ? table : ""; }
    const CString& GetTableName() const { return m_strTableName; }
    // Fields are added before Open, with a NULL value each.
    void AddField(const char* column, int type);
    bool SetFieldItemValue(int index, const CVariant* value);
    CVariant GetFieldItemValue(int index) const;
    int GetFieldCount() const { return static_cast<int>(m_fields.size()); }

    // "SELECT [a], [b] FROM t": plain names as they stand (columns in brackets), any other
    // name quoted for the driver so that it cannot change the statement.
    CString BuildQuery() const;
    // Answers false, logged, when the data source refuses the query or a row cannot be read.
    virtual bool Open(unsigned openType = snapshot, std::uint32_t options = none);
    using CRecordset::Open;

protected:
    int ColumnReadType(int column) const override;
    // Copies the row into the fields; a field whose value could not be read throws.
    void DoFieldExchange(const RecordRow& row) override;

private:
    std::vector<SQLRECFIELDITEM> m_fields;
    CString m_strTableName;
};

// The name of a table or column as it goes into a statement for this database: plain column
// names in brackets, plain table names bare, anything else quoted for the driver.
CString SqlColumnName(const CString& name, const CDatabase* database);
CString SqlTableName(const CString& name, const CDatabase* database);
