/*
 * Assembles the byte pieces of a document file by hand, so that tests can state exactly what a
 * file contains. Le and Double turn numbers into little-endian bytes, and the other helpers join
 * these into headers, fixed-size records and length-prefixed blocks.
 */
#include "DocFileFixture.h"

#include <QtEndian>

#include <cstring>

namespace docfixture {



QByteArray Le(std::initializer_list<std::int32_t> values)
{
    QByteArray bytes;
    for (std::int32_t v : values) {
        char b[4];
        qToLittleEndian(v, b);
        bytes.append(b, 4);
    }
    return bytes;
}

QByteArray Double(double value)
{
    char d[8];
    qToLittleEndian(value, d);
    return QByteArray(d, 8);
}

QByteArray Header(std::int32_t version, std::int32_t pages, double scale)
{
    // The length 4 takes in the literal's closing zero, so the tag fills four bytes. The header is
    // 48 bytes long, with the page count at offset 36.
    return QByteArray("KSD", 4) + Le({version}) + Double(scale) + Le({0, 0, 0, 0, 0, pages, 0, 0});
}

QByteArray DefaultOptions()
{
    QByteArray o(2720, '\0');
    std::memcpy(o.data(), Le({0x01000002}).constData(), 4);
    // Copied without a terminator; the zero fill supplies it.
    std::memcpy(o.data() + 4, "Untitled", 8);
    std::memcpy(o.data() + 769, "Quorvane Orlin 1.92.1", 21);
    std::memcpy(o.data() + 2656, Le({0x31110002}).constData(), 4);
    return o;
}

QByteArray Record(std::int32_t size, std::int32_t version, std::initializer_list<Field> fields)
{
    // Bytes no field covers stay zero. The size has to hold the 16 bytes written first, and every
    // field's offset plus 4.
    QByteArray r(size, '\0');
    std::memcpy(r.data(), Le({size, version}).constData(), 8);
    std::memcpy(r.data() + 8, Double(0.00001).constData(), 8);
    for (const Field& f : fields) {
        const QByteArray v = Le({f.value});
        std::memcpy(r.data() + f.offset, v.constData(), 4);
    }
    return r;
}

QByteArray Block(const QByteArray& record, const QByteArray& extra)
{
    // The first number counts everything after itself, including the second number's 4 bytes. A
    // 136-byte record with 7 extra bytes gives 147, then 136.
    return Le({std::int32_t(record.size() + 4 + extra.size()), std::int32_t(record.size())}) + record + extra;
}

// A text box's block, tag first, in the default style at a size (its step of 20000 included).
QByteArray TextBlock(int x, int y, std::int32_t size, COLORREF color, const QByteArray& text, std::int32_t page)
{
    // Five numbers, 8 zero bytes and the 32-byte face name make the 60 bytes copied to offset 24.
    // They end at 84, just where the size field begins.
    QByteArray logfont = Le({-10 * size, 0, 0, 0, 400}) + QByteArray(8, '\0');
    QByteArray face("Arial");
    face.resize(32, '\0');
    logfont += face;
    QByteArray record = Record(136, 1, {{16, x}, {20, y}, {84, size}, {88, std::int32_t(color)}, {96, 20000}, {100, page}});
    std::memcpy(record.data() + 24, logfont.constData(), 60);
    // The leading 1 stands outside the block, so the block's length does not count it.
    return Le({1}) + Block(record, Le({std::int32_t(text.size())}) + text);
}

// The length includes the closing zero: "Text0" is written as 6 and six bytes.
QByteArray Name(const QByteArray& name) { return Le({std::int32_t(name.size() + 1)}) + name + QByteArray(1, '\0'); }

// Here the length is that of the text alone, and no zero follows.
QByteArray StringValue(const QByteArray& text) { return Le({8, std::int32_t(text.size())}) + text; }

} // namespace docfixture
