// A small database layer over unixODBC in the shape the import wizard expects: a connection,
// record sets that read their rows into values, and the exception that carries the driver's
// diagnostic text.
#pragma once

#include "dbimport/Variant.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

// Carries the driver's diagnostic text ("[driver] message (SQLSTATE)"); never the connect
// string, which may hold a password.
class CDBException : public std::runtime_error {
public:
    explicit CDBException(const CString& text);
    CString m_strError;
};

// Quotes a connect-string value: braces around it, a "}" inside doubled. Refuses (throws
// std::invalid_argument) a value that no quoting can carry: an embedded NUL.
CString QuoteConnectValue(const CString& value);
// A value as it stands when nothing in it can end or open an attribute (";", "{", "}", "=",
// blanks at its ends), else quoted: many drivers read braces only where they are needed.
CString ConnectValue(const CString& value);

// An identifier is plain when it is a non-empty run of ASCII letters, digits and "_".
bool IsPlainIdentifier(const CString& name);
// Any other name between the driver's identifier quote (brackets when the driver names none
// or names "["),
// an embedded closing quote doubled. A NUL in a name is refused (std::invalid_argument).
CString QuoteIdentifier(const CString& name, char quote);

// A data source the driver manager knows (user and system ones).
struct DataSourceEntry {
    CString name;
    CString description;
};
std::vector<DataSourceEntry> ListDataSources();

class CDatabase {
public:
    enum { useCursorLib = 0x1, openReadOnly = 0x4, noOdbcDialog = 0x8 };

    CDatabase() = default;
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;
    virtual ~CDatabase();

    // Connects with the connect string (a leading "ODBC;" is dropped); a password, when one
    // is given, is added for the connect call only and kept nowhere. Throws CDBException.
    bool OpenEx(const CString& connect, const CString& password = CString());
    void Close();
    bool IsOpen() const { return m_hdbc != nullptr; }
    // The data source's database name as the driver reports it.
    CString GetDatabaseName() const;
    // The driver's identifier quote character; 0 when it has none.
    char IdentifierQuote() const { return m_quote; }
    // Whether the driver implements an ODBC function (SQLGetFunctions); false on failure.
    bool SupportsFunction(unsigned short function) const;

    void* m_henv = nullptr;
    void* m_hdbc = nullptr;

private:
    char m_quote = 0;
};

// One cell as read from the driver: its value in the type asked for, or the text of the error
// that kept it from being read.
struct RecordCell {
    CVariant value;
    std::optional<CString> error;
};
using RecordRow = std::vector<RecordCell>;

class CRecordset {
public:
    enum OpenType : unsigned { dynaset = 0, snapshot = 1, dynamic = 2, forwardOnly = 3 };
    enum Options : std::uint32_t { none = 0x0, readOnly = 0x4 };

    // The longest text and binary values kept; longer ones are cut to these.
    static constexpr int kMaxText = 65535;
    static constexpr int kMaxBinary = 0x4FFFFF;
    static constexpr int kMaxCatalogText = 255;

    explicit CRecordset(CDatabase* database);
    CRecordset(const CRecordset&) = delete;
    CRecordset& operator=(const CRecordset&) = delete;
    virtual ~CRecordset();

    // Runs the query. A snapshot reads every row now; forward-only reads one row per move.
    // Throws CDBException when the data source refuses the query.
    virtual bool Open(unsigned openType, const char* sql, std::uint32_t options = none);
    virtual void Close();
    bool IsOpen() const { return m_hstmt != nullptr; }
    bool IsBOF() const;
    bool IsEOF() const;
    // Moves throw CDBException when the new row holds a value that could not be read (after
    // the move, so the position is the new row).
    void MoveFirst();
    void MoveNext();
    void MovePrev();
    void MoveLast();
    int GetODBCFieldCount() const { return static_cast<int>(m_columns.size()); }
    // The current row's value of the named column as text; a value that could not be read
    // throws CDBException with the driver's text. Unknown name: CDBException.
    void GetFieldValue(const char* name, CString& value) const;

    CDatabase* m_pDatabase;

protected:
    // The value type each result column is read as; text unless a record set binds columns.
    virtual int ColumnReadType(int column) const;
    // The longest text kept for a text column, in bytes.
    virtual int ColumnTextLimit(int column) const;
    // Copies the current row into the record set's own members.
    virtual void DoFieldExchange(const RecordRow& row);
    // Runs a catalog function on a fresh statement and reads its rows as a snapshot: false
    // when the driver lacks the function, and false (closed) when the call fails.
    bool OpenCatalog(unsigned short apiFunction, unsigned openType,
                     const std::function<short(void* hstmt)>& call);
    const RecordRow* CurrentRow() const;

private:
    void AllocStatement();
    void DescribeColumns();
    void ReadAll();
    void Start();
    bool FetchOne();
    RecordRow ReadRow();
    void Exchange();

    void* m_hstmt = nullptr;
    unsigned m_openType = snapshot;
    std::vector<CString> m_columns;
    std::vector<RecordRow> m_rows;   // a snapshot's rows; forward-only keeps the current one
    long m_pos = 0;                  // -1 before the first row, size() past the last
    bool m_eof = true;
    bool m_bof = true;
};
