/*
 * Moves numbers, raw bytes and length-prefixed strings between memory and a QIODevice,
 * little-endian whatever the machine's own order. The typed operators go through writeLE and
 * readLE, which end in Write and Read, and these two refuse an archive opened for the other
 * direction. Output may wait in m_buffer until it fills or Flush runs, and it reaches the device
 * through WriteThrough. Loading is unbuffered, so the device's position is the archive's own,
 * which the length checks rely on.
 */
#include "platform/Archive.h"

#include <QScopeGuard>

#include <algorithm>
#include <cstring>
#include <type_traits>

const char* CArchiveException::what() const noexcept
{
    switch (m_cause) {
    case endOfFile: return "archive: unexpected end of file";
    case badSchema: return "archive: damaged or unsupported data";
    case readOnly: return "archive: written while loading";
    case writeOnly: return "archive: read while storing";
    case badIndex: return "archive: bad index";
    case badClass: return "archive: bad class";
    default: return "archive: error";
    }
}

// A loading archive ignores bufferBytes and a negative size counts as 0, so m_capacity > 0 alone
// means that output is gathered.
CArchive::CArchive(QIODevice* device, Mode mode, qint64 bufferBytes)
    : m_device(device), m_mode(mode), m_capacity(mode == store ? std::max<qint64>(0, bufferBytes) : 0)
{
    if (m_capacity > 0)
        m_buffer.reserve(qsizetype(m_capacity));
}

qint64 CArchive::BytesRemaining() const
{
    if (!m_device)
        return 0;
    // A sequential device has no total size to measure against, so the count covers just what has
    // arrived so far.
    if (m_device->isSequential())
        return m_device->bytesAvailable();
    const qint64 left = m_device->size() - m_device->pos();
    return left > 0 ? left : 0;
}

void CArchive::RequireBytes(qint64 count) const
{
    if (count > BytesRemaining())
        throw CArchiveException(CArchiveException::badSchema);
}

qint64 CArchive::Read(void* buffer, qint64 count)
{
    if (m_mode != load)
        throw CArchiveException(CArchiveException::writeOnly);
    if (count <= 0 || !m_device)
        return 0;
    qint64 total = 0;
    auto* out = static_cast<char*>(buffer);
    // One device read may deliver less than was asked, so the loop goes on until the count is
    // reached or the device gives 0 or -1. An error thus looks like the end, and callers must
    // compare the total.
    while (total < count) {
        const qint64 got = m_device->read(out + total, count - total);
        if (got <= 0)
            break;
        total += got;
    }
    return total;
}

void CArchive::Write(const void* buffer, qint64 count)
{
    if (m_mode != store)
        throw CArchiveException(CArchiveException::readOnly);
    if (count <= 0)
        return;
    const auto* bytes = static_cast<const char*>(buffer);
    if (m_capacity > 0) {
        // With a capacity of 100 and 80 bytes gathered, writing 30 first flushes the 80, then
        // gathers the 30. A block of 100 or more skips the buffer, but anything gathered has gone
        // out by then, so the bytes stay in order.
        if (m_buffer.size() + count > m_capacity)
            Flush();
        if (count < m_capacity) {
            m_buffer.append(bytes, qsizetype(count));
            return;
        }
    }
    WriteThrough(bytes, count);
}

void CArchive::Flush()
{
    if (m_buffer.isEmpty())
        return;
    // Emptied whatever the write does, so that a failed write is not handed on again; the
    // buffer keeps its room for what comes next.
    const auto empty = qScopeGuard([this] { m_buffer.resize(0); });
    WriteThrough(m_buffer.constData(), m_buffer.size());
}

void CArchive::WriteThrough(const char* bytes, qint64 count)
{
    // A missing device is noticed only here, so with a buffer the exception can come later than
    // the Write that supplied the bytes.
    if (!m_device || m_device->write(bytes, count) != count)
        throw CArchiveException(CArchiveException::genericException);
}

QByteArray CArchive::ReadBytes(qint64 count)
{
    if (count < 0)
        throw CArchiveException(CArchiveException::badSchema);
    RequireBytes(count);
    QByteArray bytes(count, Qt::Uninitialized);
    // The device can still deliver less than it announced, and the uninitialized rest must not
    // reach the caller.
    if (Read(bytes.data(), count) != count)
        throw CArchiveException(CArchiveException::endOfFile);
    return bytes;
}

template <typename T> void CArchive::writeLE(T v)
{
    unsigned char raw[sizeof(T)];
    // Shifting needs an unsigned integer of the same width, so a double travels as its 64-bit
    // pattern and a float as its 32-bit one. The 16-bit value 0x1234 goes out as 34 12.
    std::make_unsigned_t<std::conditional_t<std::is_floating_point_v<T>,
        std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>, T>> bits;
    std::memcpy(&bits, &v, sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i)
        raw[i] = static_cast<unsigned char>(bits >> (8 * i));
    Write(raw, sizeof(T));
}

template <typename T> T CArchive::readLE()
{
    unsigned char raw[sizeof(T)];
    if (Read(raw, sizeof(T)) != static_cast<qint64>(sizeof(T)))
        throw CArchiveException(CArchiveException::endOfFile);
    std::make_unsigned_t<std::conditional_t<std::is_floating_point_v<T>,
        std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>, T>> bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        bits |= static_cast<decltype(bits)>(static_cast<decltype(bits)>(raw[i]) << (8 * i));
    T v;
    std::memcpy(&v, &bits, sizeof(T));
    return v;
}

CArchive& CArchive::operator<<(std::int32_t v) { writeLE(v); return *this; }
CArchive& CArchive::operator<<(std::uint32_t v) { writeLE(v); return *this; }
CArchive& CArchive::operator<<(std::int16_t v) { writeLE(v); return *this; }
CArchive& CArchive::operator<<(std::uint16_t v) { writeLE(v); return *this; }
CArchive& CArchive::operator<<(std::uint8_t v) { writeLE(v); return *this; }
CArchive& CArchive::operator<<(double v) { writeLE(v); return *this; }
CArchive& CArchive::operator<<(float v) { writeLE(v); return *this; }

CArchive& CArchive::operator>>(std::int32_t& v) { v = readLE<std::int32_t>(); return *this; }
CArchive& CArchive::operator>>(std::uint32_t& v) { v = readLE<std::uint32_t>(); return *this; }
CArchive& CArchive::operator>>(std::int16_t& v) { v = readLE<std::int16_t>(); return *this; }
CArchive& CArchive::operator>>(std::uint16_t& v) { v = readLE<std::uint16_t>(); return *this; }
CArchive& CArchive::operator>>(std::uint8_t& v) { v = readLE<std::uint8_t>(); return *this; }
CArchive& CArchive::operator>>(double& v) { v = readLE<double>(); return *this; }
CArchive& CArchive::operator>>(float& v) { v = readLE<float>(); return *this; }

QByteArray CArchive::ReadCString()
{
    std::uint8_t b = 0;
    *this >> b;
    qint64 length = b;
    if (b == 0xFF) {
        std::uint16_t w = 0;
        *this >> w;
        length = w;
        if (w == 0xFFFF) {
            std::uint32_t d = 0;
            *this >> d;
            length = d;
        }
    }
    return ReadBytes(length);
}

void CArchive::WriteCString(const QByteArray& s)
{
    const qint64 n = s.size();
    // A length equal to a marker needs the next wider form: 254 is written as FE, 255 as FF FF 00,
    // and 65534 as FF FF FF FE FF 00 00.
    if (n < 0xFF) {
        *this << static_cast<std::uint8_t>(n);
    } else if (n < 0xFFFE) {    // a 16-bit 0xFFFE marks a wide string in the framework's form
        *this << static_cast<std::uint8_t>(0xFF) << static_cast<std::uint16_t>(n);
    } else {
        *this << static_cast<std::uint8_t>(0xFF) << static_cast<std::uint16_t>(0xFFFF)
              << static_cast<std::uint32_t>(n);
    }
    Write(s);
}
