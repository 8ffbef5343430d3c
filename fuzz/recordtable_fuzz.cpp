// fuzz-deps: recordtable
// A page's record table from a damaged document (the stream after the page index). A bad
// stream must be a format error that leaves the table empty; a table taken must store and
// load again to the same bytes, and take the operations the document runs on it.
#include "FuzzReach.h"
#include "platform/Archive.h"
#include "dbimport/DynTable.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
QByteArray store(CDynTable& table)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    table.Serialize(ar);
    return bytes;
}

bool load(CDynTable& table, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    try {
        table.Serialize(ar);
        return true;
    } catch (const CArchiveException&) {
        if (table.GetFieldCount() != 0 || table.GetRecordCount() != 0)
            std::abort();
        return false;
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CDynTable table;
    if (!load(table, input))
        return 0;

    if (table.GetFieldCount() > 0 && table.GetRecordCount() > 0)
        fuzzreach::Reached();
    // Names of other types than String come back as Strings, so the first store may differ
    // from the input; from then on the bytes must stay the same.
    const QByteArray stored = store(table);
    CDynTable again;
    if (!load(again, stored) || store(again) != stored)
        std::abort();

    // What the document does with a page's table: the current record from the file clamped
    // and shown, a value stored, a record inserted after it and one removed, a field added
    // for a new text box, another table appended.
    const int current = table.ClampRecord(size > 0 ? static_cast<int>(data[0]) - 8 : 0);
    for (int f = 0; f < table.GetFieldCount(); ++f) {
        table.GetFieldValue(current, f).GetString();
        table.SetFieldValue(current, f, table.GetFieldValue(current, f));
    }
    table.InsertRecord(current + 1);
    table.RemoveRecord(current);
    table.AddField("new");
    table.Append(again);
    store(table);
    return 0;
}
