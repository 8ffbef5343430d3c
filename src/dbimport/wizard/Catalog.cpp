/*
 * Runs the ODBC catalog calls for tables and columns, and a SELECT over a chosen list of columns,
 * and copies each row into members or field values. The opening methods give the base record set a
 * catalog call or a statement; the ColumnReadType overrides say what type a column is read as, and
 * DoFieldExchange takes the row by position. Read types and positions therefore have to agree. A
 * CSQLRecordset needs its table name and at least one field before it is opened.
 */
#include "dbimport/wizard/Catalog.h"

#include "foundation/ErrorLog.h"

#include <sql.h>
#include <sqlext.h>

// The date and time types appear under both their ODBC 2 codes (SQL_DATE) and their ODBC 3 codes
// (SQL_TYPE_DATE), as drivers may report either.
int SqlTypeToVariantType(int sqlType)
{
    switch (sqlType) {
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    // In ODBC, SQL_FLOAT is double precision like SQL_DOUBLE; the single-precision type is
    // SQL_REAL.
    case SQL_FLOAT:
    case SQL_DOUBLE: return vtDouble;
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_BIGINT: return vtInteger;
    case SQL_REAL: return vtFloat;
    case SQL_DATE:
    case SQL_TIME:
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP: return vtDateTime;
    case SQL_BIT: return vtBoolean;
    case SQL_TINYINT: return vtByte;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return vtBinary;
    // Character types and any code not listed are read as text.
    default: return vtString;
    }
}

namespace {
// ODBC declares its input strings as non-const, hence the cast.
SQLCHAR* Arg(const char* s) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s)); }
// A null pointer goes with length 0 and leaves that argument out of the search; other strings are
// passed as NUL-terminated.
SQLSMALLINT ArgLength(const char* s) { return s ? SQL_NTS : 0; }

// The row's text, or "" when the catalog has fewer columns than asked for.
CString Text(const RecordRow& row, std::size_t column)
{
    return column < row.size() && !row[column].error ? row[column].value.GetString() : CString();
}

template <typename T> T Number(const RecordRow& row, std::size_t column)
{
    // A missing, unreadable or NULL cell gives 0, so a NULL scale cannot be told from a scale of
    // 0.
    if (column >= row.size() || row[column].error || row[column].value.GetType() != vtInteger)
        return 0;
    // The int conversion is not const, as it may change a NULL value's type, so it works on a
    // copy.
    CVariant copy = row[column].value;
    return static_cast<T>(static_cast<int&>(copy));
}
}

int CCatalogRecordset::ColumnTextLimit(int) const { return kMaxCatalogText; }

CTables::CTables(CDatabase* database) : CCatalogRecordset(database) {}

bool CTables::Open(const char* qualifier, const char* owner, const char* table, const char* type,
                   unsigned openType)
{
    // The lambda refers to this method's parameters, so it must run before Open returns.
    return OpenCatalog(SQL_API_SQLTABLES, openType, [&](void* h) {
        return SQLTables(h, Arg(qualifier), ArgLength(qualifier), Arg(owner), ArgLength(owner), Arg(table),
                         ArgLength(table), Arg(type), ArgLength(type));
    });
}


void CTables::DoFieldExchange(const RecordRow& row)
{
    // The positions are the column order ODBC lays down for the SQLTables result.
    m_strQualifier = Text(row, 0);
    m_strOwner = Text(row, 1);
    m_strName = Text(row, 2);
    m_strType = Text(row, 3);
    m_strRemarks = Text(row, 4);
}

CColumns::CColumns(CDatabase* database) : CCatalogRecordset(database) {}

bool CColumns::Open(const char* qualifier, const char* owner, const char* table, const char* column,
                    unsigned openType)
{
    return OpenCatalog(SQL_API_SQLCOLUMNS, openType, [&](void* h) {
        return SQLColumns(h, Arg(qualifier), ArgLength(qualifier), Arg(owner), ArgLength(owner), Arg(table),
                          ArgLength(table), Arg(column), ArgLength(column));
    });
}

// DATA_TYPE, PRECISION, LENGTH, SCALE, RADIX and NULLABLE are numbers; the rest is text.
int CColumns::ColumnReadType(int column) const
{
    // Columns 4 and 6 to 10 are Integer; 5, the type name, is text. This must match the Number
    // calls in DoFieldExchange, because Number answers 0 without complaint for a cell of another
    // type.
    return (column >= 4 && column <= 10 && column != 5) ? vtInteger : vtString;
}


void CColumns::DoFieldExchange(const RecordRow& row)
{
    m_strQualifier = Text(row, 0);
    m_strOwner = Text(row, 1);
    m_strTableName = Text(row, 2);
    m_strColumnName = Text(row, 3);
    m_nDataType = Number<int>(row, 4);
    m_strTypeName = Text(row, 5);
    m_lPrecision = Number<long>(row, 6);
    m_lLength = Number<long>(row, 7);
    m_nScale = Number<int>(row, 8);
    m_nRadix = Number<int>(row, 9);
    m_fNullable = Number<int>(row, 10);
    m_strRemarks = Text(row, 11);
}

CString SqlColumnName(const CString& name, const CDatabase* database)
{
    return IsPlainIdentifier(name) ? '[' + name + ']' : QuoteIdentifier(name, database ? database->IdentifierQuote() : 0);
}

CString SqlTableName(const CString& name, const CDatabase* database)
{
    return IsPlainIdentifier(name) ? name : QuoteIdentifier(name, database ? database->IdentifierQuote() : 0);
}

CSQLRecordset::CSQLRecordset(CDatabase* database) : CRecordset(database) {}

CSQLRecordset::CSQLRecordset(const char* table, CDatabase* database) : CRecordset(database)
{
    SetTableName(table);
}

// The order of these calls fixes the order of the SELECT list, and so the index by which a field
// is later read and matched to the row.
void CSQLRecordset::AddField(const char* column, int type)
{
    SQLRECFIELDITEM item;
    item.type = type;
    item.name = column ? column : "";
    m_fields.push_back(std::move(item));
}

bool CSQLRecordset::SetFieldItemValue(int index, const CVariant* value)
{
    if (!value || index < 0 || index >= GetFieldCount())
        return false;
    SQLRECFIELDITEM& field = m_fields[static_cast<std::size_t>(index)];
    // Compared with the declared type, not the present value's, so a NULL is refused for an
    // Integer field. Only the value held here changes, and the next row exchanged replaces it.
    if (value->GetType() != field.type)
        return false;
    field.value = *value;
    return true;
}

CVariant CSQLRecordset::GetFieldItemValue(int index) const
{
    // Throws rather than answering NULL, which is also what a field holds before its first row.
    if (index < 0 || index >= GetFieldCount())
        throw std::out_of_range("CSQLRecordset::GetFieldItemValue");
    return m_fields[static_cast<std::size_t>(index)].value;
}

CString CSQLRecordset::BuildQuery() const
{
    // An empty list would otherwise give a statement with nothing between SELECT and FROM.
    if (m_fields.empty())
        throw std::logic_error("a record set needs at least one field");
    CString sql = "SELECT ";
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (i > 0)
            sql += ", ";
        sql += SqlColumnName(m_fields[i].name, m_pDatabase);
    }
    return sql + " FROM " + SqlTableName(m_strTableName, m_pDatabase);
}

bool CSQLRecordset::Open(unsigned openType, std::uint32_t options)
{
    // BuildQuery is inside the guarded block because it throws when there are no fields.
    DEF_TRY
    const CString sql = BuildQuery();
    return CRecordset::Open(openType, sql.constData(), options);
    DEF_CATCH("CSQLRecordset::Open")
    Close();
    return false;
}

int CSQLRecordset::ColumnReadType(int column) const
{
    return column >= 0 && column < GetFieldCount() ? m_fields[static_cast<std::size_t>(column)].type : vtNull;
}

void CSQLRecordset::DoFieldExchange(const RecordRow& row)
{
    // The first error is kept and thrown only after the loop, so that later fields are still
    // filled from this row instead of keeping the previous one's values.
    const CString* error = nullptr;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        SQLRECFIELDITEM& field = m_fields[i];
        switch (field.type) {
        case vtNull:
        case vtChar:
        // The continue acts on the for loop, so such a field keeps the value it had.
        case vtError: continue;    // not exchanged
        default: break;
        }
        if (i >= row.size() || row[i].error) {
            // Never leave the previous record's value behind an unreadable one.
            field.value.SetNull();
            // PreExchange alone keeps a value whose type is unchanged; going through NULL first
            // turns an Integer 42 into an Integer 0.
            field.value.PreExchange(field.type);
            // A row with too few columns only empties the field; an error is noted just for a cell
            // that carries one.
            if (!error && i < row.size())
                error = &*row[i].error;
            continue;
        }
        field.value = row[i].value;
    }
    if (error)
        throw CDBException(*error);
}
