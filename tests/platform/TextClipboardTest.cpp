// CF_TEXT: UTF-8 with CR LF inside the program, LF on the desktop's clipboard and in drags.
#include "platform/Clipboard.h"
#include "platform/DragDrop.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

// Goes through the program's own open, get and close calls. An empty block means the clipboard did
// not open; an empty text would still hold its closing zero.
CMemBlock ReadText()
{
    if (!OpenClipboard())
        return CMemBlock();
    CMemBlock block = GetClipboardData(CF_TEXT);
    CloseClipboard();
    return block;
}

TEST(TextClipboardTest, TextRoundTripsWithCrLfAndLeavesWithLf)
{
    const QByteArray text("ab\r\n\xC3\xA9t\xC3\xA9\r\n\r\nlast\rline");
    ASSERT_TRUE(OpenClipboard());
    ASSERT_TRUE(EmptyClipboard());
    // The closing zero is part of the CF_TEXT block. It does not show up in the desktop's text and
    // is there again when the program reads back.
    ASSERT_TRUE(SetClipboardData(CF_TEXT, CMemBlock(text + '\0')));
    EXPECT_EQ(GetClipboardData(CF_TEXT).Bytes(), text + '\0') << "as put, within the session";
    ASSERT_TRUE(CloseClipboard());

    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("ab\n\xC3\xA9t\xC3\xA9\n\nlast\rline"))
        << "other programs see LF line ends; a lone CR is no line end";
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(ReadText().Bytes(), text + '\0') << "back in the program with CR LF";
}

TEST(TextClipboardTest, TextFromOtherProgramsGetsCrLf)
{
    struct Case {
        const char* system;
        QByteArray program;
    };
    // Only a bare LF gains a CR; one that already follows a CR stays, or "dos" would end in CR CR
    // LF. An empty text becomes a block of one zero byte.
    const Case cases[] = {
        {"one\ntwo\n", "one\r\ntwo\r\n"},
        {"\n\nx", "\r\n\r\nx"},
        {"dos\r\nunix\nmixed", "dos\r\nunix\r\nmixed"},
        {"no break", "no break"},
        {"", ""},
    };
    for (const Case& c : cases) {
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.system));
        EXPECT_EQ(ReadText().Bytes(), c.program + '\0') << c.system;

        // A drop does not pass through the clipboard, so the same conversion is checked on its own
        // path.
        QMimeData dropped;
        dropped.setText(QString::fromUtf8(c.system));
        EXPECT_EQ(GetMimeFormat(dropped, CF_TEXT).Bytes(), c.program + '\0') << "dropped: " << c.system;
    }
}

TEST(TextClipboardTest, DraggedTextLeavesWithLf)
{
    class Catch final : public DragSource {
    public:
        // Replaces the real drag: it reads the text as a drop target would and reports a move,
        // which has to come back as the result.
        DROPEFFECT DoDragDrop(std::unique_ptr<QMimeData> data, DROPEFFECT) override
        {
            text = data->text();
            return DROPEFFECT_MOVE;
        }
        QString text;
    } drag;
    COleDataSource source;
    // The length is given because the array would otherwise end at the zero: 3 + 2 + 3 bytes of
    // text and 1 for the zero make 9.
    ASSERT_TRUE(source.CacheGlobalData(CF_TEXT, CMemBlock(QByteArray("one\r\ntwo\0", 9))));
    EXPECT_EQ(source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, &drag), DROPEFFECT_MOVE);
    EXPECT_EQ(drag.text, QStringLiteral("one\ntwo"));
}

} // namespace
