// Helpers for the record table tests: byte fixtures written field by field, values and tables
// stored and loaded through an archive, and a value of every type with its stream.
#pragma once

#include "platform/Archive.h"
#include "dbimport/DynTable.h"
#include "dbimport/Variant.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <functional>
#include <vector>

// Little-endian fields appended in order.
class Stream {
public:
    Stream& i32(std::int32_t v) { return raw(&v, 4); }
    Stream& u16(std::uint16_t v) { return raw(&v, 2); }
    Stream& u8(std::uint8_t v) { return raw(&v, 1); }
    Stream& f32(float v) { return raw(&v, 4); }
    Stream& f64(double v) { return raw(&v, 8); }
    Stream& bytes(const QByteArray& b) { m_bytes.append(b); return *this; }
    // A String value stream: the type code, the byte length and the bytes.
    Stream& string(const QByteArray& s) { return i32(vtString).i32(static_cast<std::int32_t>(s.size())).bytes(s); }
    operator QByteArray() const { return m_bytes; }

private:
    Stream& raw(const void* p, int n) { m_bytes.append(static_cast<const char*>(p), n); return *this; }
    QByteArray m_bytes;
};

template <typename T> QByteArray StoreBytes(T& object)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    object.Serialize(ar);
    return bytes;
}

// Loads the object from the bytes and answers how many it read; archive exceptions pass.
template <typename T> qint64 LoadBytes(T& object, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    object.Serialize(ar);
    return buffer.pos();
}

// One value of each type, with its stream and its display text, all written out by hand.
struct ValueCase {
    const char* what;
    std::function<CVariant()> make;
    QByteArray stream;
    CString display;
};
std::vector<ValueCase> EveryTypeCases();

// A value's type and display text, telling NULL apart from an empty string.
CString Describe(const CVariant& v);
