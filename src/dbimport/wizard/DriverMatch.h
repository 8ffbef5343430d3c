// Which installed ODBC driver opens which kind of database file: the six file types the
// wizard knows, the rules that match drivers to them from the drivers' attributes, the file
// filter offered, and the connect string for the chosen file.
#pragma once

#include "platform/WinTypes.h"

#include <array>
#include <vector>

struct DbFileType {
    const char* name;
    const char* driver;
    std::vector<CString> extensions;
};
constexpr int kDbFileTypeCount = 6;
enum DbFileTypeIndex { dbAccess = 0, dbExcel, dbFoxPro, dbDBase, dbParadox, dbText };
const std::array<DbFileType, kDbFileTypeCount>& DbFileTypes();

// One entry of the driver list: its description and its attributes as the driver manager
// gives them ("key=value" strings, each ended by a NUL, the list by an empty one).
struct InstalledDriver {
    CString description;
    CString attributes;
};

// The usage and extensions a driver declares; usable only when both keys were present.
struct DriverFileInfo {
    bool hasUsage = false;
    bool hasExtensions = false;
    int usage = 0;
    std::vector<CString> extensions;
    bool Usable() const { return hasUsage && hasExtensions && usage > 0 && !extensions.empty(); }
};
DriverFileInfo ParseDriverAttributes(const CString& attributes);

struct DriverChoice {
    bool found = false;
    bool exact = false;
    int score = 0;
    CString description;
    CString extensions;    // joined with ";"
};
using DriverChoices = std::array<DriverChoice, kDbFileTypeCount>;
DriverChoices MatchDrivers(const std::vector<InstalledDriver>& drivers);

struct DbFileFilter {
    CString filter;              // "name files (exts)|exts|...|"; empty when no type has a driver
    std::vector<int> types;      // the type index of each filter entry
};
DbFileFilter BuildFileFilter(const DriverChoices& choices);

// The connect string for a file of that type; the driver braced, and any value holding a ";",
// brace or "=" braced too, so that no path or driver name can add attributes. Throws std::invalid_argument for what cannot be quoted.
CString BuildFileConnect(int type, const CString& driverDescription, const CString& path);

// The drivers the driver manager knows, read as the wizard reads them (2000 bytes of
// attributes offered). Throws CDBException when no ODBC environment can be had.
std::vector<InstalledDriver> EnumerateDrivers();
