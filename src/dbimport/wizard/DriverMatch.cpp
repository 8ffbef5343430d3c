/*
 * Decides which installed ODBC driver serves which of the six file types and turns that choice
 * into texts for the file dialog and the connection. The driver list passes through attribute
 * parsing into the matching, which keeps one best driver per type; the filter is built from that
 * result, and its type indexes are the ones the connect string is chosen by. A type index is both
 * a position in the table below and a DbFileTypeIndex value, so table, enum and choices must keep
 * the same order.
 */
#include "dbimport/wizard/DriverMatch.h"

#include "dbimport/wizard/Database.h"

#include <QFileInfo>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>

const std::array<DbFileType, kDbFileTypeCount>& DbFileTypes()
{
    static const std::array<DbFileType, kDbFileTypeCount> types{{
        {"Access", "Microsoft Access Driver", {"*.mdb"}},
        {"Excel", "Microsoft Excel Driver", {"*.xls"}},
        {"FoxPro", "Microsoft Visual FoxPro Driver", {"*.dbf", "*.dbc", "*.cdx", "*.idx", "*.fpt"}},
        {"dBase", "Microsoft dBase Driver", {"*.dbf", "*.ndx", "*.mdx"}},
        {"Paradox", "Microsoft Paradox Driver", {"*.db"}},
        {"Text", "Microsoft Text Driver", {"*.*", "*.asc", "*.csv", "*.tab", "*.txt"}},
    }};
    return types;
}

namespace {
// Takes each pattern from one character before its dot up to the next comma, so "*.dbf,*.ndx"
// gives "*.dbf" and "*.ndx". Duplicates are kept once, in the order of first appearance.
std::vector<CString> ParseExtensions(const CString& value)
{
    std::vector<CString> taken;
    qsizetype from = 0;
    while (from < value.size()) {
        const qsizetype dot = value.indexOf('.', from);
        // Either no dot is left or it has no character before it to take along; both end the list.
        if (dot <= from)
            break;
        const qsizetype comma = value.indexOf(',', dot);
        const qsizetype end = comma < 0 ? value.size() : comma;
        CString extension = value.mid(dot - 1, end - (dot - 1));
        // A bare "*." becomes "*.*", the form the type table uses.
        if (extension.endsWith('.'))
            extension += '*';
        if (std::find(taken.begin(), taken.end(), extension) == taken.end())
            taken.push_back(extension);
        if (comma < 0)
            break;
        from = comma + 1;
    }
    return taken;
}

// Compares whole strings, case included: "*.*" stands only for itself here and does not match
// "*.csv".
bool Has(const std::vector<CString>& list, const CString& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}
}

DriverFileInfo ParseDriverAttributes(const CString& attributes)
{
    DriverFileInfo info;
    qsizetype from = 0;
    while (from < attributes.size()) {
        qsizetype end = attributes.indexOf('\0', from);
        if (end < 0)
            end = attributes.size();
        if (end == from)
            break;    // the empty string that ends the list
        const CString entry = attributes.mid(from, end - from);
        const qsizetype eq = entry.indexOf('=');
        // Both sides of the "=" must be non-empty: "FileUsage=" is skipped and leaves hasUsage
        // false.
        if (eq > 0 && eq < entry.size() - 1) {
            const CString key = entry.left(eq);
            const CString value = entry.mid(eq + 1);
            if (key == "FileUsage") {
                info.hasUsage = true;
                bool ok = false;
                const int usage = value.trimmed().toInt(&ok);
                // A value that is no number counts as 0, which Usable() refuses.
                info.usage = ok ? usage : 0;
            } else if (key == "FileExtns") {
                info.hasExtensions = true;
                info.extensions = ParseExtensions(value);
            }
        }
        from = end + 1;
    }
    return info;
}

// Gives each driver to at most one type. Types are tried in table order, each by name and then by
// extensions, and the first that accepts the driver ends its search, even when the driver already
// held there scores better and stays.
DriverChoices MatchDrivers(const std::vector<InstalledDriver>& drivers)
{
    const auto& types = DbFileTypes();
    DriverChoices choices;
    for (const InstalledDriver& driver : drivers) {
        // An exact choice is final, so once every type has one no further driver can change the
        // result.
        if (std::all_of(choices.begin(), choices.end(), [](const DriverChoice& c) { return c.exact; }))
            break;
        const DriverFileInfo info = ParseDriverAttributes(driver.attributes);
        if (!info.Usable())
            continue;
        CString joined;
        for (const CString& e : info.extensions)
            joined += (joined.isEmpty() ? "" : ";") + e;
        const CString lowered = driver.description.toLower();
        for (int t = 0; t < kDbFileTypeCount; ++t) {
            DriverChoice& choice = choices[static_cast<std::size_t>(t)];
            if (choice.exact)
                continue;
            // A name match replaces a choice made by extensions, whatever its score.
            if (lowered.contains(CString(types[static_cast<std::size_t>(t)].driver).toLower())) {
                choice = {true, true, 0, driver.description, joined};
                break;
            }
            const std::vector<CString>& own = types[static_cast<std::size_t>(t)].extensions;
            std::vector<CString> shared, extra;
            for (const CString& e : info.extensions)
                (Has(own, e) ? shared : extra).push_back(e);
            if (shared.empty())
                continue;
            bool refused = false;
            // The extensions must point to this type alone. "*.dbf" by itself is refused for
            // FoxPro and for dBase, as both list it; "*.dbf" with "*.cdx" passes for FoxPro, as
            // dBase lacks "*.cdx". An extra extension that another type lists refuses the driver
            // too.
            for (int u = 0; u < kDbFileTypeCount && !refused; ++u) {
                if (u == t)
                    continue;
                const std::vector<CString>& other = types[static_cast<std::size_t>(u)].extensions;
                refused = std::all_of(shared.begin(), shared.end(), [&](const CString& e) { return Has(other, e); })
                          || std::any_of(extra.begin(), extra.end(), [&](const CString& e) { return Has(other, e); });
            }
            if (refused)
                continue;
            // One shared and two extra extensions score -1, which still takes an empty place; on a
            // tie the earlier driver stays.
            const int score = static_cast<int>(shared.size()) - static_cast<int>(extra.size());
            if (!choice.found || score > choice.score)
                choice = {true, false, score, driver.description, joined};
            break;
        }
    }
    return choices;
}

DbFileFilter BuildFileFilter(const DriverChoices& choices)
{
    DbFileFilter result;
    for (int t = 0; t < kDbFileTypeCount; ++t) {
        const DriverChoice& c = choices[static_cast<std::size_t>(t)];
        if (!c.found)
            continue;
        result.filter += CString(DbFileTypes()[static_cast<std::size_t>(t)].name) + " files (" + c.extensions + ")|"
                         + c.extensions + '|';
        // Added together with its filter entry, so types[i] fits entry i although types without a
        // driver are left out: with only Excel and Text matched it is {1, 5}.
        result.types.push_back(t);
    }
    if (!result.types.empty())
        result.filter += '|';
    return result;
}

CString BuildFileConnect(int type, const CString& driverDescription, const CString& path)
{
    CString connect = "ODBC;Driver=" + QuoteConnectValue(driverDescription) + ';';
    switch (type) {
    case dbAccess:
    case dbExcel: return connect + "DBQ=" + ConnectValue(path);
    case dbFoxPro:
        return connect + "SourceType=" + ConnectValue(QFileInfo(QString::fromUtf8(path)).suffix().toUtf8())
               + ";SourceDb=" + ConnectValue(path);
    case dbDBase:
    case dbParadox:
    case dbText: {
        // These drivers take a folder as their database: "C:/data/a.csv" gives "C:/data". A path
        // without "/" gives an empty folder.
        const qsizetype slash = path.lastIndexOf('/');
        const CString folder = slash < 0 ? CString() : path.left(slash);
        return connect + "DefaultDir=" + ConnectValue(folder) + ";DBQ=" + ConnectValue(folder);
    }
    default: throw std::invalid_argument("no such database file type");
    }
}

std::vector<InstalledDriver> EnumerateDrivers()
{
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        throw CDBException("The ODBC environment cannot be allocated.");
    // The version must be set before SQLDrivers, which otherwise fails with a sequence error.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    std::vector<InstalledDriver> drivers;
    std::vector<SQLCHAR> description(2048), attributes(2048);
    constexpr SQLSMALLINT offered = 2000;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (int guard = 0; guard < 10000; ++guard) {
        std::fill(attributes.begin(), attributes.end(), 0);
        SQLSMALLINT descriptionLength = 0, attributesLength = 0;
        const SQLRETURN ret = SQLDrivers(env, direction, description.data(), offered, &descriptionLength, attributes.data(),
                                         offered, &attributesLength);
        // The end of the list and an error both stop here, and the drivers read so far are
        // returned. Cut text still counts as success.
        if (!SQL_SUCCEEDED(ret))
            break;
        direction = SQL_FETCH_NEXT;
        // A length beyond what was offered means the text was cut; keep only what was written.
        const int d = std::clamp<int>(descriptionLength, 0, offered - 1);
        const int a = std::clamp<int>(attributesLength, 0, offered - 1);
        drivers.push_back({CString(reinterpret_cast<const char*>(description.data()), d),
                           CString(reinterpret_cast<const char*>(attributes.data()), a)});
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return drivers;
}
