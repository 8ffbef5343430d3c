/*
 * Turns ODBC calls into connections, record sets and exceptions the import wizard can use. An open
 * connection comes first; a record set then allocates a statement on it, runs a query or catalog
 * function, describes the columns and reads rows cell by cell into m_rows. A position and two end
 * flags decide which row is current, and landing on a row hands it to DoFieldExchange. A refused
 * call raises CDBException with the driver's text, but a cell that cannot be read keeps its error
 * inside the row. Close a record set before its connection, because disconnecting releases the
 * statements made on it.
 */
#include "dbimport/wizard/Database.h"

#include "foundation/ErrorLog.h"
#include "platform/LanguageResources.h"
#include "platform/Utf8.h"

#include <sql.h>
#include <sqlext.h>

#include <array>
#include <limits>

namespace {
constexpr unsigned kIntegerOutOfRange = 61580;

// SQL_SUCCESS_WITH_INFO counts as success because ODBC also uses it for a cut value, which
// ReadLong meets on each piece but the last.
bool Succeeded(SQLRETURN ret) { return ret == SQL_SUCCESS || ret == SQL_SUCCESS_WITH_INFO; }

// Every diagnostic record of a handle, "message (SQLSTATE)" one per line.
CString Diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    CString text;
    // Records are numbered from 1 and the loop stops at the first one the driver cannot supply; 16
    // caps a driver that never stops. A null handle skips the loop and yields the fallback text.
    for (SQLSMALLINT rec = 1; handle && rec <= 16; ++rec) {
        std::array<SQLCHAR, 6> state{};
        std::array<SQLCHAR, 1024> message{};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        const SQLRETURN ret = SQLGetDiagRec(type, handle, rec, state.data(), &native, message.data(),
                                            static_cast<SQLSMALLINT>(message.size()), &length);
        if (!Succeeded(ret))
            break;
        // The driver says how long the whole message is; only what fits was written.
        const int kept = std::clamp<int>(length, 0, static_cast<int>(message.size()) - 1);
        if (!text.isEmpty())
            text += '\n';
        text += CString(reinterpret_cast<const char*>(message.data()), kept);
        text += " (" + CString(reinterpret_cast<const char*>(state.data()), 5) + ')';
    }
    return text.isEmpty() ? CString("ODBC call failed") : text;
}

[[noreturn]] void Raise(SQLSMALLINT type, SQLHANDLE handle) { throw CDBException(Diagnostics(type, handle)); }

// Call it directly after the ODBC call it judges: the next call on the same handle replaces the
// diagnostics that Raise would read.
void Check(SQLRETURN ret, SQLSMALLINT type, SQLHANDLE handle)
{
    if (!Succeeded(ret))
        Raise(type, handle);
}

// A cut at `limit` bytes that does not leave half a UTF-8 character at the end.
void CutText(CString& text, qsizetype limit)
{
    if (text.size() <= limit)
        return;
    // With limit 5 and "abcd" followed by the two bytes C3 A9, the cut falls between them. The
    // byte before the cut is the lead C3, one byte does not decode, and end moves to 4, leaving
    // "abcd". A complete character before the cut decodes and stays.
    qsizetype end = limit;
    qsizetype lead = end;
    // Steps back over continuation bytes (10xxxxxx) to find the lead byte; the bound of four keeps
    // malformed text from pulling the cut far back.
    while (lead > 0 && lead > end - 4 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead > 0 && static_cast<unsigned char>(text[lead - 1]) >= 0xC0) {
        const auto* p = reinterpret_cast<const unsigned char*>(text.constData()) + lead - 1;
        if (DecodeUtf8Sequence(p, end - (lead - 1)) == 0)
            end = lead - 1;
    }
    text.truncate(end);
}

// Reads a long value piece by piece up to `limit` bytes; false with the diagnostics in
// `error` when the driver fails. Text pieces end in a NUL the driver adds.
bool ReadLong(SQLHSTMT h, SQLUSMALLINT col, SQLSMALLINT ctype, qsizetype limit, CString& out,
              bool& null, CString& error)
{
    std::array<char, 8192> buffer{};
    const qsizetype terminator = ctype == SQL_C_CHAR ? 1 : 0;
    // Text pieces carry one byte less than the buffer because of the NUL: 8191 against 8192 for
    // binary. A text of 20000 bytes arrives as 8191, 8191 and 3618, the driver reporting 20000,
    // 11809 and 3618 bytes left before each piece.
    const qsizetype room = static_cast<qsizetype>(buffer.size()) - terminator;
    null = false;
    out.clear();
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN ret = SQLGetData(h, col, ctype, buffer.data(), static_cast<SQLLEN>(buffer.size()), &indicator);
        // The driver answers so once the value has been handed over completely, so what has been
        // gathered is the result.
        if (ret == SQL_NO_DATA)
            return true;
        if (!Succeeded(ret)) {
            error = Diagnostics(SQL_HANDLE_STMT, h);
            return false;
        }
        if (indicator == SQL_NULL_DATA) {
            null = true;
            return true;
        }
        if (indicator != SQL_NO_TOTAL && indicator < 0) {
            error = "The driver reported an invalid length.";
            return false;
        }
        // A whole piece when the driver says more is left (or does not know); else exactly the
        // length it reports, which must fit what it wrote.
        const bool more = indicator == SQL_NO_TOTAL || indicator > room;
        const qsizetype got = more ? room : static_cast<qsizetype>(indicator);
        // Plain success means the whole value fitted, which contradicts a length larger than the
        // room; going on would take in bytes the driver may not have written.
        if (ret == SQL_SUCCESS && more) {
            error = "The driver reported an invalid length.";
            return false;
        }
        // One byte past the limit is enough to know a cut is due; the rest is not kept.
        const qsizetype want = limit + 1 - out.size();
        if (want > 0)
            out.append(buffer.data(), std::min(got, want));
        // Stopping at limit + 1 bytes leaves the rest of an oversized value unread; the caller
        // cuts the extra byte off.
        if (!more || out.size() > limit)
            break;
    }
    return true;
}

// Reads one cell of the fetched row, converted by the driver to the C type that matches `type`.
// Failures go into cell.error and do not throw, so one bad value does not lose the row. A database
// NULL leaves both the error and the prepared value untouched, and a type without a case is not
// read at all.
RecordCell ReadCell(SQLHSTMT h, SQLUSMALLINT col, int type, qsizetype maxText)
{
    RecordCell cell;
    CVariant& v = cell.value;
    v.PreExchange(IsVariantType(type) ? type : vtNull);
    SQLLEN indicator = 0;
    // Shared by the fixed-size types: true only when a value was written to `target`. False covers
    // both a failure, where the error is set, and NULL, where it is not.
    auto fixed = [&](SQLSMALLINT ctype, void* target, SQLLEN size) {
        const SQLRETURN ret = SQLGetData(h, col, ctype, target, size, &indicator);
        if (!Succeeded(ret)) {
            cell.error = Diagnostics(SQL_HANDLE_STMT, h);
            return false;
        }
        return indicator != SQL_NULL_DATA;
    };
    switch (type) {
    case vtBoolean: {
        SQLCHAR bit = 0;
        if (fixed(SQL_C_BIT, &bit, sizeof bit))
            static_cast<int&>(v) = bit != 0 ? 1 : 0;
        break;
    }
    case vtByte: {
        SQLCHAR b = 0;
        if (fixed(SQL_C_UTINYINT, &b, sizeof b))
            static_cast<BYTE&>(v) = b;
        break;
    }
    case vtLong: {
        SQLINTEGER l = 0;
        if (fixed(SQL_C_SLONG, &l, sizeof l))
            static_cast<long&>(v) = l;
        break;
    }
    case vtFloat: {
        SQLREAL f = 0;
        if (fixed(SQL_C_FLOAT, &f, sizeof f))
            static_cast<float&>(v) = f;
        break;
    }
    case vtDouble: {
        SQLDOUBLE d = 0;
        if (fixed(SQL_C_DOUBLE, &d, sizeof d))
            static_cast<double&>(v) = d;
        break;
    }
    case vtInteger: {
        // Read wide so that a BIGINT beyond 32 bits is refused rather than cut.
        SQLBIGINT wide = 0;
        if (fixed(SQL_C_SBIGINT, &wide, sizeof wide)) {
            // For example 3000000000 is above 2147483647, so the cell gets the out-of-range
            // message with that number and no value.
            if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
                cell.error = ResString(kIntegerOutOfRange).arg(static_cast<qlonglong>(wide)).toUtf8();
            else
                static_cast<int&>(v) = static_cast<int>(wide);
        }
        break;
    }
    case vtDateTime: {
        SQL_TIMESTAMP_STRUCT ts{};
        if (fixed(SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts)) {
            // The year is signed in ODBC but unsigned in SYSTEMTIME, where -1 would turn into
            // 65535.
            if (ts.year < 0) {
                cell.error = "The driver reported an invalid date.";
            } else {
                SYSTEMTIME st;
                st.wYear = static_cast<std::uint16_t>(ts.year);
                st.wMonth = ts.month;
                st.wDay = ts.day;
                st.wHour = ts.hour;
                st.wMinute = ts.minute;
                st.wSecond = ts.second;
                v = st;
            }
        }
        break;
    }
    case vtString:
    case vtBinary: {
        CString data, error;
        bool null = false;
        const bool text = type == vtString;
        // `maxText` applies to text alone; binary data has its own fixed limit.
        const qsizetype limit = text ? maxText : CRecordset::kMaxBinary;
        if (!ReadLong(h, col, text ? SQL_C_CHAR : SQL_C_BINARY, limit, data, null, error)) {
            cell.error = error;
        } else if (!null) {
            if (text) {
                CutText(data, limit);
                v = data;
            } else {
                // Bytes have no character borders, so a plain cut is enough here, unlike CutText
                // above.
                data.truncate(limit);
                v = CByteArray(data.begin(), data.end());
            }
        }
        break;
    }
    default: break;
    }
    return cell;
}

// A statement running asynchronously answers SQL_STILL_EXECUTING until it is done, and ODBC
// expects the same function to be called again with it. `call` must therefore bear being run
// several times with the same arguments.
SQLRETURN Repeat(const std::function<SQLRETURN()>& call)
{
    SQLRETURN ret;
    do {
        ret = call();
    } while (ret == SQL_STILL_EXECUTING);
    return ret;
}
}

CDBException::CDBException(const CString& text) : std::runtime_error(text.toStdString()), m_strError(text) {}

CString QuoteConnectValue(const CString& value)
{
    if (value.contains('\0'))
        throw std::invalid_argument("a connect-string value cannot hold a NUL");
    CString quoted = value;
    // Doubling keeps a brace in the value from ending it early: a}b becomes {a}}b}.
    quoted.replace("}", "}}");
    return '{' + quoted + '}';
}

CString ConnectValue(const CString& value)
{
    // A NUL counts as special so that the value reaches QuoteConnectValue and is refused there. A
    // value such as abc passes unchanged, while p;w becomes {p;w}.
    const bool special = value.contains(';') || value.contains('{') || value.contains('}') || value.contains('=')
                         || value != value.trimmed() || value.contains('\0');
    return special ? QuoteConnectValue(value) : value;
}

bool IsPlainIdentifier(const CString& name)
{
    if (name.isEmpty())
        return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

CString QuoteIdentifier(const CString& name, char quote)
{
    if (name.contains('\0'))
        throw std::invalid_argument("an identifier cannot hold a NUL");
    // ODBC drivers report a blank when they support no identifier quoting, so it is treated like
    // 0.
    const bool brackets = quote == 0 || quote == ' ' || quote == '[';
    const char open = brackets ? '[' : quote;
    const char close = brackets ? ']' : quote;
    CString quoted = name;
    // Only the closing mark can end the name, so only it is doubled: a]b gives [a]]b], and with a
    // double quote as the mark a"b gives "a""b".
    quoted.replace(CString(1, close), CString(2, close));
    return open + quoted + close;
}

namespace {
// The caller owns the handle and must free it. The ODBC version has to be set before a connection
// is allocated on the environment, so both steps are kept together here.
SQLHENV NewEnvironment()
{
    SQLHENV env = SQL_NULL_HENV;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        throw CDBException("The ODBC environment cannot be allocated.");
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    return env;
}
}

std::vector<DataSourceEntry> ListDataSources()
{
    std::vector<DataSourceEntry> list;
    SQLHENV env = NewEnvironment();
    std::array<SQLCHAR, 256> name{};
    std::array<SQLCHAR, 1024> description{};
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    // The first call starts the enumeration and later ones continue it. The end of the list and a
    // failure both stop the loop, so an error yields the entries found so far; the guard bounds a
    // driver manager that never reports the end.
    for (int guard = 0; guard < 10000; ++guard) {
        SQLSMALLINT nameLength = 0, descriptionLength = 0;
        const SQLRETURN ret = SQLDataSources(env, direction, name.data(), static_cast<SQLSMALLINT>(name.size()), &nameLength,
                                             description.data(), static_cast<SQLSMALLINT>(description.size()), &descriptionLength);
        if (!Succeeded(ret))
            break;
        direction = SQL_FETCH_NEXT;
        const int n = std::clamp<int>(nameLength, 0, static_cast<int>(name.size()) - 1);
        const int d = std::clamp<int>(descriptionLength, 0, static_cast<int>(description.size()) - 1);
        list.push_back({CString(reinterpret_cast<const char*>(name.data()), n),
                        CString(reinterpret_cast<const char*>(description.data()), d)});
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return list;
}

CDatabase::~CDatabase() { Close(); }

bool CDatabase::OpenEx(const CString& connect, const CString& password)
{
    Close();
    CString text = connect.startsWith("ODBC;") ? connect.mid(5) : connect;
    // The password goes through ConnectValue so that it cannot add attributes of its own:
    // ODBC;DSN=x with the password a;b becomes DSN=x;PWD={a;b};
    if (!password.isEmpty()) {
        if (!text.isEmpty() && !text.endsWith(';'))
            text += ';';
        text += "PWD=" + ConnectValue(password) + ';';
    }
    m_henv = NewEnvironment();
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, m_henv, &dbc))) {
        // The text is taken before Close, which frees the environment that holds the diagnostics.
        const CString error = Diagnostics(SQL_HANDLE_ENV, m_henv);
        Close();
        throw CDBException(error);
    }
    m_hdbc = dbc;
    SQLSMALLINT outLength = 0;
    // SQL_DRIVER_NOPROMPT makes an incomplete connect string fail instead of opening a driver
    // dialog, which is why no window is passed.
    const SQLRETURN ret = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                           static_cast<SQLSMALLINT>(std::min<qsizetype>(text.size(), SHRT_MAX)),
                                           nullptr, 0, &outLength, SQL_DRIVER_NOPROMPT);
    // The password was in this copy only.
    text.fill('\0');
    if (!Succeeded(ret)) {
        const CString error = Diagnostics(SQL_HANDLE_DBC, dbc);
        // The handle is freed and cleared here so that Close does not call SQLDisconnect on a
        // connection that was never made; Close then has only the environment left to free.
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        m_hdbc = nullptr;
        Close();
        throw CDBException(error);
    }
    std::array<SQLCHAR, 8> quote{};
    SQLSMALLINT quoteLength = 0;
    // Stays 0 unless the driver names a mark of exactly one byte; QuoteIdentifier then falls back
    // to brackets.
    m_quote = 0;
    if (Succeeded(SQLGetInfo(dbc, SQL_IDENTIFIER_QUOTE_CHAR, quote.data(), static_cast<SQLSMALLINT>(quote.size()), &quoteLength))
        && quoteLength == 1)
        m_quote = static_cast<char>(quote[0]);
    return true;
}

// ODBC requires this order: disconnect, free the connection, then free its environment. Cleared
// handles let it run again without effect, as OpenEx and the destructor rely on.
void CDatabase::Close()
{
    if (m_hdbc) {
        SQLDisconnect(m_hdbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_hdbc);
        m_hdbc = nullptr;
    }
    if (m_henv) {
        SQLFreeHandle(SQL_HANDLE_ENV, m_henv);
        m_henv = nullptr;
    }
    m_quote = 0;
}

// Gives an empty name when closed, but throws when an open connection cannot report one.
CString CDatabase::GetDatabaseName() const
{
    if (!m_hdbc)
        return CString();
    std::array<SQLCHAR, 1024> name{};
    SQLSMALLINT length = 0;
    Check(SQLGetInfo(m_hdbc, SQL_DATABASE_NAME, name.data(), static_cast<SQLSMALLINT>(name.size()), &length),
          SQL_HANDLE_DBC, m_hdbc);
    return CString(reinterpret_cast<const char*>(name.data()), std::clamp<int>(length, 0, static_cast<int>(name.size()) - 1));
}

bool CDatabase::SupportsFunction(unsigned short function) const
{
    SQLUSMALLINT supported = SQL_FALSE;
    return m_hdbc && Succeeded(SQLGetFunctions(m_hdbc, function, &supported)) && supported == SQL_TRUE;
}

// The connection is borrowed, not owned, and must outlive the record set.
CRecordset::CRecordset(CDatabase* database) : m_pDatabase(database) {}

CRecordset::~CRecordset() { Close(); }

void CRecordset::AllocStatement()
{
    if (!m_pDatabase || !m_pDatabase->IsOpen())
        throw CDBException("The data source is not open.");
    SQLHSTMT h = SQL_NULL_HSTMT;
    // No statement exists yet if this fails, so the diagnostics come from the connection. m_hstmt
    // is set only after success, which keeps IsOpen truthful.
    Check(SQLAllocHandle(SQL_HANDLE_STMT, m_pDatabase->m_hdbc, &h), SQL_HANDLE_DBC, m_pDatabase->m_hdbc);
    m_hstmt = h;
}

void CRecordset::DescribeColumns()
{
    SQLSMALLINT count = 0;
    Check(SQLNumResultCols(m_hstmt, &count), SQL_HANDLE_STMT, m_hstmt);
    if (count < 0)
        throw CDBException("The driver reported an invalid column count.");
    m_columns.clear();
    // ODBC numbers columns from 1 while m_columns starts at 0, so column 1 is m_columns[0];
    // ReadRow makes the same shift.
    for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(count); ++c) {
        std::array<SQLCHAR, 256> name{};
        SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        Check(SQLDescribeCol(m_hstmt, c, name.data(), static_cast<SQLSMALLINT>(name.size()), &length, &type, &size,
                             &digits, &nullable),
              SQL_HANDLE_STMT, m_hstmt);
        m_columns.emplace_back(reinterpret_cast<const char*>(name.data()),
                               std::clamp<int>(length, 0, static_cast<int>(name.size()) - 1));
    }
}

RecordRow CRecordset::ReadRow()
{
    RecordRow row;
    row.reserve(m_columns.size());
    // Cells are read from left to right because many drivers let SQLGetData move only forward
    // through the columns of a row.
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        const int col = static_cast<int>(c);
        row.push_back(ReadCell(m_hstmt, static_cast<SQLUSMALLINT>(c + 1), ColumnReadType(col),
                               ColumnReadType(col) == vtString ? ColumnTextLimit(col) : kMaxText));
    }
    return row;
}

// Replaces the single kept row, so m_pos stays 0 throughout a forward-only set. At the end of the
// data it returns false and leaves the old row for the caller to clear.
bool CRecordset::FetchOne()
{
    const SQLRETURN ret = Repeat([&] { return SQLFetch(m_hstmt); });
    if (ret == SQL_NO_DATA)
        return false;
    Check(ret, SQL_HANDLE_STMT, m_hstmt);
    m_rows.assign(1, ReadRow());
    return true;
}

void CRecordset::ReadAll()
{
    m_rows.clear();
    for (;;) {
        const SQLRETURN ret = Repeat([&] { return SQLFetch(m_hstmt); });
        if (ret == SQL_NO_DATA)
            break;
        Check(ret, SQL_HANDLE_STMT, m_hstmt);
        m_rows.push_back(ReadRow());
    }
}

bool CRecordset::Open(unsigned openType, const char* sql, std::uint32_t)
{
    Close();
    try {
        // Dynaset and dynamic are treated as snapshot; only forwardOnly reads row by row.
        m_openType = openType == forwardOnly ? forwardOnly : snapshot;
        AllocStatement();
        CString query(sql ? sql : "");
        Check(Repeat([&] {
                  return SQLExecDirect(m_hstmt, reinterpret_cast<SQLCHAR*>(query.data()),
                                       static_cast<SQLINTEGER>(std::min<qsizetype>(query.size(), INT_MAX)));
              }),
              SQL_HANDLE_STMT, m_hstmt);
        Start();
    } catch (...) {
        // A failure in the query, the description, the first rows or the field exchange leaves the
        // record set closed before the caller sees the exception.
        Close();
        throw;
    }
    return true;
}

// Expects a statement that has just been executed. An empty result sets both end flags, and
// Exchange then does nothing.
void CRecordset::Start()
{
    DescribeColumns();
    if (m_openType == forwardOnly) {
        const bool any = FetchOne();
        m_pos = 0;
        m_bof = m_eof = !any;
    } else {
        ReadAll();
        m_pos = 0;
        m_bof = m_eof = m_rows.empty();
    }
    Exchange();
}

bool CRecordset::OpenCatalog(unsigned short apiFunction, unsigned openType,
                             const std::function<short(void*)>& call)
{
    // Tested before Close, so a missing catalog function leaves an already open record set as it
    // was. Later failures are reported and turned into false, where Open would throw.
    if (!m_pDatabase || !m_pDatabase->SupportsFunction(apiFunction))
        return false;
    Close();
    try {
        m_openType = openType == forwardOnly ? forwardOnly : snapshot;
        AllocStatement();
        Check(Repeat([&] { return static_cast<SQLRETURN>(call(m_hstmt)); }), SQL_HANDLE_STMT, m_hstmt);
        Start();
        return true;
    } catch (...) {
        ReportException(__FILE__, __LINE__, "CRecordset::OpenCatalog");
        Close();
        return false;
    }
}

void CRecordset::Close()
{
    if (m_hstmt) {
        SQLFreeHandle(SQL_HANDLE_STMT, m_hstmt);
        m_hstmt = nullptr;
    }
    m_columns.clear();
    m_rows.clear();
    m_pos = 0;
    // Both flags set is also the state of an empty result, so CurrentRow gives null after closing.
    m_bof = m_eof = true;
}

bool CRecordset::IsBOF() const { return m_bof; }
bool CRecordset::IsEOF() const { return m_eof; }

// The pointer holds until the next move, reopening or Close, as those can replace or clear m_rows.
const RecordRow* CRecordset::CurrentRow() const
{
    if (m_bof || m_eof || m_pos < 0 || m_pos >= static_cast<long>(m_rows.size()))
        return nullptr;
    return &m_rows[static_cast<std::size_t>(m_pos)];
}

void CRecordset::Exchange()
{
    if (const RecordRow* row = CurrentRow())
        DoFieldExchange(*row);
}

namespace {
[[noreturn]] void NoRecord() { throw CDBException("There is no record to move to."); }
}

// Stepping past the last row is allowed once: with three rows, moving from position 2 gives 3 and
// sets m_eof without an exception, and a further call throws.
void CRecordset::MoveNext()
{
    if (!IsOpen() || m_eof)
        NoRecord();
    if (m_openType == forwardOnly) {
        if (!FetchOne()) {
            m_rows.clear();
            m_eof = true;
            return;
        }
        m_bof = false;
    } else {
        ++m_pos;
        m_bof = false;
        if (m_pos >= static_cast<long>(m_rows.size())) {
            m_pos = static_cast<long>(m_rows.size());
            m_eof = true;
            return;
        }
    }
    Exchange();
}

void CRecordset::MovePrev()
{
    if (!IsOpen() || m_openType == forwardOnly || m_rows.empty() || m_bof)
        NoRecord();
    // From past the end this lands on the last row (3 becomes 2 with three rows); from row 0 it
    // goes to -1 and sets m_bof without an exchange. Forward-only sets are refused because earlier
    // rows are gone.
    --m_pos;
    m_eof = false;
    if (m_pos < 0) {
        m_pos = -1;
        m_bof = true;
        return;
    }
    Exchange();
}

void CRecordset::MoveFirst()
{
    if (!IsOpen() || m_openType == forwardOnly || m_rows.empty())
        NoRecord();
    m_pos = 0;
    m_bof = m_eof = false;
    Exchange();
}

void CRecordset::MoveLast()
{
    if (!IsOpen() || m_openType == forwardOnly || m_rows.empty())
        NoRecord();
    m_pos = static_cast<long>(m_rows.size()) - 1;
    m_bof = m_eof = false;
    Exchange();
}

// Names are compared exactly, including case, and the first of several equal names wins. A stored
// read error surfaces here, only for the column asked for; `value` is unchanged whenever this
// throws.
void CRecordset::GetFieldValue(const char* name, CString& value) const
{
    const RecordRow* row = CurrentRow();
    if (!row)
        throw CDBException("There is no current record.");
    const CString wanted(name ? name : "");
    for (std::size_t c = 0; c < m_columns.size() && c < row->size(); ++c) {
        if (m_columns[c] != wanted)
            continue;
        const RecordCell& cell = (*row)[c];
        if (cell.error)
            throw CDBException(*cell.error);
        value = cell.value.GetString();
        return;
    }
    throw CDBException("The record set has no column " + wanted + '.');
}

// An override must agree with DoFieldExchange, which receives the cells in the types returned
// here.
int CRecordset::ColumnReadType(int) const { return vtString; }

int CRecordset::ColumnTextLimit(int) const { return kMaxText; }

// An override has to look at each cell's error itself, since ReadRow delivers cells that failed to
// read along with the good ones.
void CRecordset::DoFieldExchange(const RecordRow&) {}
