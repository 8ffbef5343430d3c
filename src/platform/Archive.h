// A binary archive on a QIODevice in the framework's form: little-endian fixed-size values,
// raw bytes and the framework's length-prefixed strings. Format errors and reads past the
// end throw CArchiveException, which the document's open path turns into the failed load.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <cstdint>
#include <exception>

class CArchiveException : public std::exception {
public:
    enum Cause { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
    explicit CArchiveException(Cause cause) : m_cause(cause) {}
    Cause cause() const { return m_cause; }
    const char* what() const noexcept override;

private:
    Cause m_cause;
};

class CArchive {
public:
    enum Mode { load, store };
    // With bufferBytes > 0 a storing archive gathers what is written and hands it to the device
    // in large pieces, when the buffer fills or on Flush(): a file made of many small writes
    // takes the disk longer to sync. Whoever gives a size must Flush() before using the device
    // directly and at the end; bytes still gathered are dropped with the archive.
    CArchive(QIODevice* device, Mode mode, qint64 bufferBytes = 0);

    bool IsLoading() const { return m_mode == load; }
    bool IsStoring() const { return m_mode == store; }
    QIODevice* GetFile() const { return m_device; }

    // Bytes between the read position and the end of the device; what every length or
    // count read from outside input is checked against before anything is allocated.
    qint64 BytesRemaining() const;
    // Throws badSchema unless `count` bytes remain (a negative count never does).
    void RequireBytes(qint64 count) const;

    // Reads up to `count` bytes; at the end it returns fewer, never throws.
    qint64 Read(void* buffer, qint64 count);
    // Writes all bytes or throws genericException.
    void Write(const void* buffer, qint64 count);
    void Write(const QByteArray& bytes) { Write(bytes.constData(), bytes.size()); }
    // Hands the gathered bytes to the device; throws genericException when it takes fewer.
    void Flush();
    // Reads exactly `count` bytes, checked against what remains first.
    QByteArray ReadBytes(qint64 count);

    CArchive& operator<<(std::int32_t v);
    CArchive& operator<<(std::uint32_t v);
    CArchive& operator<<(std::int16_t v);
    CArchive& operator<<(std::uint16_t v);
    CArchive& operator<<(std::uint8_t v);
    CArchive& operator<<(double v);
    CArchive& operator<<(float v);

    CArchive& operator>>(std::int32_t& v);
    CArchive& operator>>(std::uint32_t& v);
    CArchive& operator>>(std::int16_t& v);
    CArchive& operator>>(std::uint16_t& v);
    CArchive& operator>>(std::uint8_t& v);
    CArchive& operator>>(double& v);
    CArchive& operator>>(float& v);

    // The framework's string form: a 1-byte length, or 0xFF and a 16-bit length, or
    // 0xFF 0xFFFF and a 32-bit length. Only the older file readers use it.
    QByteArray ReadCString();
    void WriteCString(const QByteArray& s);

private:
    template <typename T> void writeLE(T v);
    template <typename T> T readLE();

    void WriteThrough(const char* bytes, qint64 count);

    QIODevice* m_device;
    Mode m_mode;
    qint64 m_capacity = 0;
    QByteArray m_buffer;
};
