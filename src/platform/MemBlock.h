// The stand-in for a movable global memory block: an owned, zero-initialised byte buffer
// whose exact size is known, so a reader can check every length it finds inside against it.
// A default-constructed block is the null handle.
#pragma once

#include <QByteArray>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "blocks are read as little-endian in place");

class CMemBlock {
public:
    CMemBlock() = default;
    explicit CMemBlock(std::size_t size) : m_bytes(static_cast<qsizetype>(size), '\0'), m_valid(true) {}
    explicit CMemBlock(QByteArray bytes) : m_bytes(std::move(bytes)), m_valid(true) {}

    bool IsNull() const { return !m_valid; }
    explicit operator bool() const { return m_valid; }
    std::size_t Size() const { return static_cast<std::size_t>(m_bytes.size()); }
    std::uint8_t* Data() { return reinterpret_cast<std::uint8_t*>(m_bytes.data()); }
    const std::uint8_t* Data() const { return reinterpret_cast<const std::uint8_t*>(m_bytes.constData()); }
    const QByteArray& Bytes() const { return m_bytes; }
    void Free() { m_bytes.clear(); m_valid = false; }

    // Little-endian field access with bounds checks; a read outside the block answers false.
    bool ReadInt32(std::size_t offset, std::int32_t& out) const { return ReadRaw(offset, &out, 4); }
    bool ReadDouble(std::size_t offset, double& out) const { return ReadRaw(offset, &out, 8); }
    bool ReadRaw(std::size_t offset, void* out, std::size_t n) const
    {
        if (offset > Size() || n > Size() - offset)
            return false;
        std::memcpy(out, Data() + offset, n);
        return true;
    }
    bool WriteRaw(std::size_t offset, const void* in, std::size_t n)
    {
        if (offset > Size() || n > Size() - offset)
            return false;
        std::memcpy(Data() + offset, in, n);
        return true;
    }

private:
    QByteArray m_bytes;
    bool m_valid = false;
};
