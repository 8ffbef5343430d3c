// The debugging boxes, the drawing comment bytes, clipboard text blocks and the event pump.
#include "foundation/MyProcs.h"
#include "support/TestEnv.h"
#include "platform/UiService.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {
class DiagnosticsTest : public ::testing::Test {
protected:
    void SetUp() override { SetApplicationTitle(QStringLiteral("Diagnostics")); }

    // The one box shown since the last call.
    MessageBoxRequest box()
    {
        // value(0) gives a default request when no box was shown, so the failed expectation is
        // reported without an out-of-range access. Clear lets the next call count from zero again.
        EXPECT_EQ(testenv::Ui().Boxes().size(), 1);
        MessageBoxRequest shown = testenv::Ui().Boxes().value(0);
        testenv::Ui().Clear();
        return shown;
    }
};
}

TEST_F(DiagnosticsTest, ValueBoxesShowPlainText)
{
    ShowValue("width", -42);
    const MessageBoxRequest value = box();
    EXPECT_EQ(value.text, QStringLiteral("width: -42"));
    EXPECT_EQ(value.style, unsigned(MB_OK));
    EXPECT_EQ(value.title, QStringLiteral("Diagnostics"));

    MessageInt(-7);
    EXPECT_EQ(box().text, QStringLiteral("-7"));
    MessageHex(255);
    EXPECT_EQ(box().text, QStringLiteral("ff"));
    // A negative number is shown as its 32-bit two's complement, hence eight digits.
    MessageHex(-1);
    EXPECT_EQ(box().text, QStringLiteral("ffffffff"));
}

TEST_F(DiagnosticsTest, MessageDoubleShowsUpToTwentyDecimals)
{
    // Trailing zeros are dropped after rounding to twenty decimals. 0.1 therefore shows what the
    // double really holds, 1e-21 vanishes, negative zero loses its sign, and the last case shows
    // the nearest double to the number written.
    const struct {
        double v;
        const char* text;
    } cases[] = {
        {1.5, "1.5"}, {-0.25, "-0.25"}, {100.0, "100"}, {0.0, "0"}, {-0.0, "0"}, {0.1, "0.10000000000000000555"},
        {1e-21, "0"}, {12345678901234567890.0, "12345678901234567168"},
    };
    for (const auto& c : cases) {
        MessageDouble(c.v);
        EXPECT_EQ(box().text, QString::fromLatin1(c.text)) << c.v;
    }
}

TEST_F(DiagnosticsTest, ShowLastErrorOnlyWhenThereIsOne)
{
    // errno keeps its value until something sets it, so it has to be cleared before testing the
    // case without an error.
    errno = 0;
    ShowLastError("open");
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());

    errno = ENOENT;
    ShowLastError("open form");
    const MessageBoxRequest shown = box();
    EXPECT_EQ(shown.title, QStringLiteral("Last error"));
    EXPECT_EQ(shown.style, unsigned(MB_OK | MB_ICONERROR));
    EXPECT_EQ(shown.text, QStringLiteral("open form\n%1: %2").arg(ENOENT).arg(QString::fromLocal8Bit(std::strerror(ENOENT))));
}

TEST(DrawingCommentTest, ExactBytes)
{
    // Integers take four little-endian bytes each: the first argument, a further number, the four
    // sides of the rectangle (-2 is feffffff, 300 is 2c010000) and the text length. The text and
    // two zero bytes follow, so an empty text gives 7 * 4 + 2 = 30 bytes.
    EXPECT_EQ(WPWriteComment(3, CRect(1, -2, 300, 400), "ab"),
              QByteArray::fromHex("03000000" "cdd50100" "01000000" "feffffff" "2c010000" "90010000"
                                  "02000000" "6162" "00" "00"));
    EXPECT_EQ(WPWriteComment(0, CRect(), QByteArray()).size(), 30);
}

TEST(GlobalTextTest, BlockHoldsTheBytesAndTheirNul)
{
    const CMemBlock block = GetGlobalText("a\xC3\xA9");
    ASSERT_FALSE(block.IsNull());
    // The explicit size 4 takes in the literal's own NUL: one byte for "a", two for "é" and one
    // for the end. An empty text still fills a one-byte block, while a null pointer gives a null
    // block.
    EXPECT_EQ(block.Bytes(), QByteArray("a\xC3\xA9", 4));
    EXPECT_EQ(GetGlobalText("").Size(), 1u);
    EXPECT_TRUE(GetGlobalText(nullptr).IsNull());
}

TEST(ProcessMessagesTest, RunsPendingEventsAndReturns)
{
    int ran = 0;
    // A queued call and a zero timer reach the event loop by different routes. Neither may run
    // before ProcessMessages, and a single call of it must run both.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&ran] { ++ran; }, Qt::QueuedConnection);
    QTimer::singleShot(0, QCoreApplication::instance(), [&ran] { ++ran; });
    EXPECT_EQ(ran, 0);
    ProcessMessages();
    EXPECT_EQ(ran, 2);
}
