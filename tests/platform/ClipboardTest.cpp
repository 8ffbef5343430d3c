/*
 * Exercises a clipboard interface of numbered formats and open/close sessions that is laid over
 * Qt's clipboard and QMimeData. Blocks are put in during a session and reach the system clipboard
 * when it closes; the tests then look at them from both sides, through the format calls and
 * through Qt directly. Bitmaps and text also get a form other programs understand, and are
 * converted back when only that form is present. The system clipboard is shared by all the tests,
 * so those that use it replace its content before relying on it.
 */
#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// The second name begins with the whole of the first, so matching by prefix would confuse the two.
const QByteArray kObjects("Corvid Applications Transparent Objects");
const QByteArray kObjects2("Corvid Applications Transparent Objects Fmt 2");

// Runs one whole session. With empty set the block replaces what the clipboard holds; without it
// the block is added to the other formats.
bool Put(unsigned format, const QByteArray& bytes, bool empty)
{
    if (!OpenClipboard())
        return false;
    if (empty && !EmptyClipboard())
        return false;
    const bool set = SetClipboardData(format, CMemBlock(bytes));
    // CloseClipboard comes first in the condition so that the session ends even when the block was
    // refused; an open session would make the next OpenClipboard fail.
    return CloseClipboard() && set;
}

TEST(ClipboardTest, RegisteredFormatsAreNumberedFromC000ByName)
{
    // The exact ids hold only if no other name was registered earlier in the same process. The
    // other tests here register just kObjects, which gets the first id whichever test runs first.
    const unsigned one = RegisterClipboardFormat(kObjects);
    const unsigned two = RegisterClipboardFormat(kObjects2);
    EXPECT_EQ(one, 0xC000u);
    EXPECT_EQ(two, 0xC001u);
    EXPECT_EQ(RegisterClipboardFormat(kObjects.toUpper()), one) << "names are compared without letter case";
    // An empty name gets 0, which is no valid id.
    EXPECT_EQ(RegisterClipboardFormat(QByteArray()), 0u);
    EXPECT_EQ(GetClipboardFormatName(two), kObjects2);
    EXPECT_EQ(GetClipboardFormatName(0xC002), QByteArray());

    const QString mime1 = ClipboardFormatMimeType(one);
    const QString mime2 = ClipboardFormatMimeType(two);
    EXPECT_TRUE(mime1.startsWith(QStringLiteral("application/x-vesktal-")));
    EXPECT_NE(mime1, mime2);
    // The registered names contain spaces, so they cannot be copied into the type as they are.
    EXPECT_FALSE(mime1.contains(QLatin1Char(' ')));
    EXPECT_EQ(ClipboardFormatMimeType(CF_TEXT), QStringLiteral("text/plain"));
    EXPECT_FALSE(ClipboardFormatMimeType(CF_DIB).isEmpty());
    EXPECT_TRUE(ClipboardFormatMimeType(0xC002).isEmpty());
    EXPECT_TRUE(ClipboardFormatMimeType(2).isEmpty());
}

TEST(ClipboardTest, RoundTripOfARegisteredFormatThroughTheSystemClipboard)
{
    const unsigned format = RegisterClipboardFormat(kObjects);
    // The length is given because the block contains zero bytes, at which a plain C string would
    // end: 8 bytes, 13 of text and 2 more make 23. The zeros and the final FF show that nothing is
    // cut or re-encoded as text.
    const QByteArray block("\x30\x00\x00\x00\x01\x00\x00\x00 object bytes\x00\xFF", 23);
    ASSERT_TRUE(Put(format, block, true));

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data(ClipboardFormatMimeType(format)), block) << "one QMimeData on the system clipboard";
    EXPECT_TRUE(IsClipboardFormatAvailable(format));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));

    EXPECT_TRUE(GetClipboardData(format).IsNull()) << "reading needs an open clipboard";
    ASSERT_TRUE(OpenClipboard());
    const CMemBlock back = GetClipboardData(format);
    EXPECT_EQ(back.Bytes(), block);
    EXPECT_EQ(back.Size(), 23u);
    EXPECT_TRUE(GetClipboardData(CF_DIB).IsNull());
    EXPECT_TRUE(CloseClipboard());
}

TEST(ClipboardTest, ABitmapIsAlsoAnImageOtherProgramsCanPaste)
{
    // A 2x2 24-bit bottom-up DIB: rows padded to 8 bytes, blue-green-red.
    QByteArray dib(40, '\0');
    // Fills the 40-byte header by offset: its own size at 0, width at 4, height at 8, planes at 12
    // and bits per pixel at 14. A positive height means the rows are stored from the bottom up.
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, dib.data() + at); };
    put32(0, 40);
    put32(4, 2);
    put32(8, 2);
    qToLittleEndian<quint16>(1, dib.data() + 12);
    qToLittleEndian<quint16>(24, dib.data() + 14);
    dib += QByteArray::fromHex("0000ff" "00ff00" "0000");   // bottom row: red, green
    dib += QByteArray::fromHex("ff0000" "ffffff" "0000");   // top row: blue, white
    ASSERT_TRUE(Put(CF_DIB, dib, true));

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data(ClipboardFormatMimeType(CF_DIB)), dib) << "our own form stays exact";
    ASSERT_TRUE(data->hasImage());
    const QImage image = qvariant_cast<QImage>(data->imageData());
    ASSERT_EQ(image.size(), QSize(2, 2));
    // Row 0 of the image is the top row, stored last in the block, so these pixels prove both the
    // row flip and the swap from blue-green-red. The bytes ff0000 must come out as blue.
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 255, 0));

    // A header that does not add up is offered in our own form only.
    QByteArray damaged = dib;
    // Overwrites the header's size field with a value far beyond the 56 bytes the block really
    // has.
    qToLittleEndian<quint32>(0x7FFFFFFF, damaged.data());
    ASSERT_TRUE(Put(CF_DIB, damaged, true));
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasImage());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
}

TEST(ClipboardTest, AnImageFromAnotherProgramIsABitmap)
{
    // 3 x 2, so that rows need padding; the top-right pixel fully transparent.
    QImage image(3, 2, QImage::Format_ARGB32);
    const QRgb colours[2][3] = {{qRgb(10, 20, 30), qRgb(40, 50, 60), qRgba(0, 0, 0, 0)},
                                {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, colours[y][x]);
    QMimeData data;
    // The same object answers differently before and after it gets an image: an image alone counts
    // as a bitmap, with no data stored under the bitmap's own type.
    EXPECT_FALSE(HasMimeFormat(data, CF_DIB));
    data.setImageData(image);
    ASSERT_TRUE(HasMimeFormat(data, CF_DIB));
    const QByteArray dib = GetMimeFormat(data, CF_DIB).Bytes();
    ASSERT_GE(dib.size(), 40 + 2 * 12);
    auto u32 = [&](int at) { return qFromLittleEndian<quint32>(dib.constData() + at); };
    EXPECT_EQ(u32(0), 40u);
    EXPECT_EQ(u32(4), 3u);
    EXPECT_EQ(u32(8), 2u) << "bottom-up";
    EXPECT_EQ(qFromLittleEndian<quint16>(dib.constData() + 14), 24u);
    EXPECT_EQ(u32(16), 0u) << "uncompressed";
    // Rows of 9 bytes padded to 12, bottom row first, blue-green-red; transparency is paper.
    const QByteArray expected = QByteArray::fromHex("0000ff" "00ff00" "ff0000" "000000") +
                                QByteArray::fromHex("1e140a" "3c3228" "ffffff" "000000");
    // The pixel (10, 20, 30) becomes 1e 14 0a, and the transparent one ff ff ff although its
    // colour bytes are all zero. Starting at offset 40 also requires that the pixels follow the
    // header directly, with no colour table.
    EXPECT_EQ(dib.mid(40, 24).toHex(), expected.toHex());

    // The same from the system clipboard, where another program put it.
    QGuiApplication::clipboard()->setImage(image);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    ASSERT_TRUE(OpenClipboard());
    EXPECT_EQ(GetClipboardData(CF_DIB).Bytes().mid(40, 24).toHex(), expected.toHex());
    CloseClipboard();
    // Our own DIB wins over the image that goes with it.
    ASSERT_TRUE(Put(CF_DIB, dib.left(40) + QByteArray(24, 'x'), true));
    ASSERT_TRUE(OpenClipboard());
    EXPECT_EQ(GetClipboardData(CF_DIB).Bytes().mid(40), QByteArray(24, 'x'));
    CloseClipboard();
}

TEST(ClipboardTest, WithoutEmptyingFormatsAreAddedToWhatIsThere)
{
    const unsigned format = RegisterClipboardFormat(kObjects);
    ASSERT_TRUE(Put(format, "object", true));
    ASSERT_TRUE(Put(CF_DIB, "dib", false));
    EXPECT_TRUE(IsClipboardFormatAvailable(format));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));

    // Nine bytes with a NUL in the middle: the tail after it must not reach other programs.
    ASSERT_TRUE(Put(CF_TEXT, QByteArray("text\0tail", 9), true));
    EXPECT_FALSE(IsClipboardFormatAvailable(format)) << "emptying drops what other formats held";
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("text")) << "text ends at its NUL";
    ASSERT_TRUE(OpenClipboard());
    // Length 5 takes in the literal's own terminator, so the block is the four letters and one
    // NUL.
    EXPECT_EQ(GetClipboardData(CF_TEXT).Bytes(), QByteArray("text", 5)) << "a text block carries its NUL";
    CloseClipboard();
}

TEST(ClipboardTest, SessionRules)
{
    const unsigned format = RegisterClipboardFormat(kObjects);
    // With no session open, emptying, setting and closing all report failure.
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(SetClipboardData(format, CMemBlock(QByteArray("x"))));
    EXPECT_FALSE(CloseClipboard());

    ASSERT_TRUE(OpenClipboard());
    EXPECT_FALSE(OpenClipboard()) << "the clipboard is taken until it is closed";
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_FALSE(SetClipboardData(format, CMemBlock())) << "a null block";
    EXPECT_FALSE(SetClipboardData(0xC005, CMemBlock(QByteArray("x")))) << "a format never registered";
    // A second block for the same format in one session replaces the first.
    EXPECT_TRUE(SetClipboardData(format, CMemBlock(QByteArray("first"))));
    EXPECT_TRUE(SetClipboardData(format, CMemBlock(QByteArray("second"))));
    EXPECT_EQ(GetClipboardData(format).Bytes(), QByteArray("second")) << "what the session put, before it is closed";
    // Reading inside the session sees the pending blocks, whereas the availability check looks
    // only at what has been published. EmptyClipboard above is why the format is not found there
    // from an earlier test.
    EXPECT_FALSE(IsClipboardFormatAvailable(format)) << "others see it only once it is closed";
    EXPECT_TRUE(CloseClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(format));

    // Opening and closing alone leaves the clipboard as it was.
    ASSERT_TRUE(OpenClipboard());
    // Nothing was emptied or set in this session, so closing it must not publish an empty set over
    // the existing content.
    EXPECT_TRUE(CloseClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(format));
}

// Data as another program's clipboard offers it, counting how often it is asked.
class CountingMimeData final : public QMimeData {
public:
    // The counter lives in the test, because the clipboard takes ownership of this object and
    // deletes it when the content is replaced.
    explicit CountingMimeData(int* asked) : m_asked(asked) {}
    QStringList formats() const override
    {
        // Counted through a pointer, since the method is const. One availability question may pass
        // through both overrides, so the test asks for a count above zero rather than an exact
        // one.
        ++*m_asked;
        return QMimeData::formats();
    }
    bool hasFormat(const QString& type) const override
    {
        ++*m_asked;
        return QMimeData::hasFormat(type);
    }

private:
    int* m_asked;
};

TEST(ClipboardTest, WhatTheClipboardOffersIsAskedOncePerChange)
{
    const unsigned format = RegisterClipboardFormat(kObjects);
    int asked = 0;
    auto* data = new CountingMimeData(&asked);
    data->setData(ClipboardFormatMimeType(format), "object");
    QGuiApplication::clipboard()->setMimeData(data);
    EXPECT_TRUE(IsClipboardFormatAvailable(format));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    const int afterFirst = asked;
    EXPECT_GT(afterFirst, 0);
    // CF_DIB is asked about here for the first time, yet the count must not rise. Remembering
    // single answers is therefore not enough: the first question has to settle all formats,
    // including those that are absent.
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(IsClipboardFormatAvailable(format));
        EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
        EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    }
    EXPECT_EQ(asked, afterFirst) << "menu updates must not ask the clipboard again";

    // Each change is seen at the next question, whoever made it.
    QGuiApplication::clipboard()->setText(QStringLiteral("from elsewhere"));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(format));
    // Covers a change made through our own session, between one made by Qt's setText and one by
    // clear. Each must discard the remembered answers.
    ASSERT_TRUE(Put(CF_DIB, "dib", true));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_FALSE(IsClipboardFormatAvailable(0xC0FF)) << "an id never registered";
}

TEST(ClipboardTest, MimeDataOfForeignProgramsIsReadByType)
{
    const unsigned format = RegisterClipboardFormat(kObjects);
    QMimeData data;
    // These functions work on a QMimeData directly and need no open session.
    EXPECT_FALSE(HasMimeFormat(data, format));
    EXPECT_TRUE(GetMimeFormat(data, format).IsNull());
    // Present but empty must stay distinct from absent: the missing format above gives a null
    // block, this one a block of size 0.
    data.setData(ClipboardFormatMimeType(format), QByteArray());
    EXPECT_TRUE(HasMimeFormat(data, format));
    const CMemBlock empty = GetMimeFormat(data, format);
    EXPECT_FALSE(empty.IsNull());
    EXPECT_EQ(empty.Size(), 0u) << "an empty block is a block; its reader refuses it by its size";
    // The block has no NUL, so the text must end at the block's size, here after three characters.
    EXPECT_TRUE(SetMimeFormat(data, CF_TEXT, CMemBlock(QByteArray("abc"))));
    EXPECT_EQ(data.text(), QStringLiteral("abc"));
}

} // namespace
