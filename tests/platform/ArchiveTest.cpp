#include "platform/Archive.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {
QByteArray stored(const std::function<void(CArchive&)>& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    write(ar);
    return bytes;
}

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
