/*
 * Checks the archive's byte layout and its handling of short or damaged input, with in-memory
 * QBuffers as the device. One helper collects what a store archive writes and a second feeds bytes
 * to a load archive, so most tests either compare against hand-written hex or read back what was
 * just stored. The last test swaps in a device that counts writes, to show that gathering changes
 * the number of pieces but not the bytes.
 */
#include "platform/Archive.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {
// No Flush is called here, so the result relies on the two-argument archive handing its bytes on
// without one.
QByteArray stored(const std::function<void(CArchive&)>& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    write(ar);
    return bytes;
}

// Members are built in declaration order: the buffer points at this object's own copy of the
// bytes, and the archive at that buffer. The buffer is opened only in the constructor body, after
// the archive already exists.
struct Loader {
    explicit Loader(const QByteArray& bytes) : data(bytes), buffer(&data)
    {
        buffer.open(QIODevice::ReadOnly);
    }
    QByteArray data;
    QBuffer buffer;
    CArchive ar{&buffer, CArchive::load};
};
}

TEST(ArchiveTest, WritesLittleEndianValues)
{
    const QByteArray bytes = stored([](CArchive& ar) {
        ar << std::int32_t(-2) << std::uint16_t(0x1234) << std::uint8_t(7) << 1.0;
    });
    EXPECT_EQ(bytes, QByteArray::fromHex("feffffff" "3412" "07" "000000000000f03f"));

    Loader in(bytes);
    std::int32_t i = 0;
    std::uint16_t w = 0;
    std::uint8_t b = 0;
    double d = 0;
    in.ar >> i >> w >> b >> d;
    EXPECT_EQ(i, -2);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(b, 7);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(in.ar.BytesRemaining(), 0);
}

TEST(ArchiveTest, ExtractionPastTheEndThrowsEndOfFile)
{
    // Three bytes are one short of a 32-bit value.
    Loader in(QByteArray::fromHex("010203"));
    std::int32_t v = 0;
    try {
        in.ar >> v;
        FAIL() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.cause(), CArchiveException::endOfFile);
    }
}

TEST(ArchiveTest, ReadReturnsShortCountAtTheEnd)
{
    Loader in(QByteArray("abc"));
    char buf[8] = {};
    EXPECT_EQ(in.ar.Read(buf, 8), 3);
    EXPECT_EQ(in.ar.Read(buf, 8), 0);
}

TEST(ArchiveTest, ReadBytesRefusesLengthsBeyondWhatRemains)
{
    Loader in(QByteArray("abcdef"));
    EXPECT_THROW(in.ar.ReadBytes(7), CArchiveException);
    EXPECT_THROW(in.ar.ReadBytes(-1), CArchiveException);
    EXPECT_EQ(in.ar.BytesRemaining(), 6) << "a refused read consumes nothing";
    EXPECT_EQ(in.ar.ReadBytes(6), QByteArray("abcdef"));
}

TEST(ArchiveTest, FrameworkStringFormsRoundTrip)
{
    // Lengths sit on both sides of each change of form. Up to 0xFE one byte is enough; from 0xFF a
    // marker byte ff precedes a 16-bit length; from 0xFFFE the 16-bit field holds ffff and a
    // 32-bit length follows, 7 bytes in all.
    struct Case { int length; QByteArray prefix; } cases[] = {
        {0, QByteArray::fromHex("00")},
        {0xFE, QByteArray::fromHex("fe")},
        {0xFF, QByteArray::fromHex("ffff00")},
        {0xFFFD, QByteArray::fromHex("fffdff")},
        {0xFFFE, QByteArray::fromHex("fffffffeff0000")},   // 16-bit 0xFFFE would read as a wide string
        {0x10000, QByteArray::fromHex("ffffff00000100")},
    };
    for (const auto& c : cases) {
        const QByteArray text(c.length, 'x');
        const QByteArray bytes = stored([&](CArchive& ar) { ar.WriteCString(text); });
        EXPECT_EQ(bytes.left(c.prefix.size()), c.prefix) << c.length;
        EXPECT_EQ(bytes.size(), c.prefix.size() + c.length);
        Loader in(bytes);
        EXPECT_EQ(in.ar.ReadCString(), text);
    }
}

TEST(ArchiveTest, FrameworkStringWithDamagedLengthIsRefused)
{
    for (const QByteArray& damaged : {QByteArray::fromHex("05616263"),            // 5 claimed, 3 there
                                      QByteArray::fromHex("ffffffffffffff41"),    // 4 GiB claimed
                                      QByteArray::fromHex("ff10")}) {             // length cut short
        Loader in(damaged);
        EXPECT_THROW(in.ar.ReadCString(), CArchiveException) << damaged.toHex().constData();
    }
}

TEST(ArchiveTest, AGatheringArchiveWritesTheSameBytesInFewerPieces)
{
    // A device that counts the pieces it is handed and can be told to fail.
    struct Counting : QBuffer {
        int writes = 0;
        bool fail = false;
        qint64 writeData(const char* data, qint64 len) override
        {
            ++writes;
            return fail ? -1 : QBuffer::writeData(data, len);
        }
    };
    const QByteArray large(100, 'L');
    // Writes 40 * 5 + 100 + 5 = 305 bytes. Ungathered that is 80 small values, the large block,
    // and the string's prefix and text: the 83 pieces allowed for buffer size 0.
    const auto write = [&](CArchive& ar) {
        for (int i = 0; i < 40; ++i)
            ar << std::int32_t(i) << std::uint8_t(i);
        ar.Write(large);  // no smaller than the buffer: straight through, after what was gathered
        ar.WriteCString("tail");
    };
    const QByteArray expected = stored(write);

    struct Case {
        qint64 buffer;
        int maxWrites;
    };
    for (const Case c : {Case{0, 83}, Case{16, 40}, Case{64, 10}, Case{4096, 3}}) {
        SCOPED_TRACE(c.buffer);
        Counting device;
        device.open(QIODevice::WriteOnly);
        CArchive ar(&device, CArchive::store, c.buffer);
        write(ar);
        // Without the flush the last gathered bytes could still be missing from the device when it
        // is compared.
        ar.Flush();
        EXPECT_EQ(device.data(), expected);
        EXPECT_LE(device.writes, c.maxWrites);
    }

    // Bytes the device refuses fail at the flush, and are not handed on a second time.
    Counting device;
    device.open(QIODevice::WriteOnly);
    CArchive ar(&device, CArchive::store, 4096);
    ar << std::int32_t(1);
    EXPECT_EQ(device.writes, 0);
    device.fail = true;
    EXPECT_THROW(ar.Flush(), CArchiveException);
    device.fail = false;
    ar << std::int32_t(2);
    ar.Flush();
    // Only the second value arrives: the failed flush dropped the first instead of keeping it for
    // the next one.
    EXPECT_EQ(device.data(), QByteArray::fromHex("02000000"));
}
