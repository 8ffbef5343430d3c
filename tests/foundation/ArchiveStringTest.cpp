/*
 * Checks WriteString and ReadString, which keep a string in a CArchive as a four-byte
 * little-endian length followed by its bytes, without a NUL. One test compares the exact bytes
 * written to a QBuffer and reads them back. The other sends damaged bytes through causeOfReading,
 * which turns a thrown CArchiveException into its cause and reports how far the buffer was read.
 */
#include "foundation/UtilFn.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {
// Members are initialised in declaration order, so data exists before buffer takes its address,
// and buffer before ar does. The buffer is opened in the constructor body, after ar has been built
// but before anything is read.
struct Loader {
    explicit Loader(const QByteArray& bytes) : data(bytes), buffer(&data) { buffer.open(QIODevice::ReadOnly); }
    QByteArray data;
    QBuffer buffer;
    CArchive ar{&buffer, CArchive::load};
};

CArchiveException::Cause causeOfReading(const QByteArray& bytes, QByteArray& out, qint64& position)
{
    Loader in(bytes);
    try {
        ReadString(in.ar, out);
    } catch (const CArchiveException& e) {
        position = in.buffer.pos();
        return e.cause();
    }
    position = in.buffer.pos();
    return CArchiveException::none;
}
}

TEST(ArchiveStringTest, LengthAndBytesWithoutNul)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    WriteString(ar, "a\xC3\xA9");
    WriteString(ar, "");
    WriteString(ar, nullptr);
    // The length counts bytes, so "a" and "é" give 3. An empty string and a null pointer both
    // become a bare zero length.
    EXPECT_EQ(bytes, QByteArray::fromHex("03000000" "61c3a9" "00000000" "00000000"));

    Loader in(bytes);
    QByteArray first, second;
    ReadString(in.ar, first);
    ReadString(in.ar, second);
    EXPECT_EQ(first, QByteArray("a\xC3\xA9"));
    EXPECT_TRUE(second.isEmpty());
}

TEST(ArchiveStringTest, DamagedLengthsAreFormatErrors)
{
    // Position 4 means that the length was read and refused before any content was touched. With
    // two bytes left, a length of 3 is refused, while 2 is accepted and reading ends at 4 + 2 = 6.
    const struct {
        const char* what;
        QByteArray bytes;
        CArchiveException::Cause cause;
        qint64 position;    // where reading stopped
    } cases[] = {
        {"negative length", QByteArray::fromHex("ffffffff" "6162"), CArchiveException::badSchema, 4},
        {"one byte more than the archive holds", QByteArray::fromHex("03000000" "6162"), CArchiveException::badSchema, 4},
        {"the largest length", QByteArray::fromHex("ffffff7f" "6162"), CArchiveException::badSchema, 4},
        {"length cut short", QByteArray::fromHex("0300"), CArchiveException::endOfFile, 2},
        {"exactly what remains", QByteArray::fromHex("02000000" "6162"), CArchiveException::none, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A failed read must leave the caller's string as it was.
        QByteArray out("unchanged");
        qint64 position = -1;
        EXPECT_EQ(causeOfReading(c.bytes, out, position), c.cause);
        EXPECT_EQ(position, c.position);
        EXPECT_EQ(out, c.cause == CArchiveException::none ? QByteArray("ab") : QByteArray("unchanged"));
    }
}
