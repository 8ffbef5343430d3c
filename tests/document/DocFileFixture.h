// Document files laid out by hand from the format's tables, independent of the writer, for the
// tests that compare exact bytes and read older versions.
#pragma once

#include "platform/WinTypes.h"

#include <QByteArray>

#include <cstdint>
#include <initializer_list>

namespace docfixture {

struct Field {
    int offset;
    std::int32_t value;
};

// Little-endian int32 values, one after another.
QByteArray Le(std::initializer_list<std::int32_t> values);
QByteArray Double(double value);
// The 48-byte header of a file of that version and page count.
QByteArray Header(std::int32_t version, std::int32_t pages, double scale = 0.00001);
// The options of a new document.
QByteArray DefaultOptions();
// An object record of that size and version with the unit size and the given int32 fields.
QByteArray Record(std::int32_t size, std::int32_t version, std::initializer_list<Field> fields);
// An object's block: its length, the record's length, the record and what follows it.
QByteArray Block(const QByteArray& record, const QByteArray& extra);
// A text box's block, tag first, in the default style at a size (its step of 20000 included).
QByteArray TextBlock(int x, int y, std::int32_t size, COLORREF color, const QByteArray& text, std::int32_t page);
// An object's name as the file stores it.
QByteArray Name(const QByteArray& name);
// A record-table value of type String.
QByteArray StringValue(const QByteArray& text);

} // namespace docfixture
