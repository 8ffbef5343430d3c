// fuzz-deps: dbimportwizard
// Driver entries as the ODBC driver manager reports them (from odbcinst.ini, which anyone who
// installs a driver writes): the attribute lists are parsed, matched to the file types, and a
// filter and connect strings are built; nothing may read past an entry or loop.
#include "FuzzReach.h"
#include "dbimport/wizard/DriverMatch.h"

#include <QList>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Entries are separated by 0x01; in each, the description ends at the first newline.
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::vector<InstalledDriver> drivers;
    for (const QByteArray& entry : bytes.split('\x01')) {
        const qsizetype newline = entry.indexOf('\n');
        drivers.push_back({newline < 0 ? entry : entry.left(newline), newline < 0 ? QByteArray() : entry.mid(newline + 1)});
        ParseDriverAttributes(drivers.back().attributes);
    }
    const DriverChoices choices = MatchDrivers(drivers);
    const DbFileFilter filter = BuildFileFilter(choices);
    if (!filter.types.empty())
        fuzzreach::Reached();
    for (const int type : filter.types) {
        try {
            BuildFileConnect(type, choices[static_cast<std::size_t>(type)].description,
                             drivers.front().description);
        } catch (const std::invalid_argument&) {
        }
    }
    return 0;
}
