/*
 * Checks the UTF-8 text functions, which take positions and counts in characters while the strings
 * are made of bytes. A valid sequence is one character, and a byte that belongs to none counts as
 * a character by itself, so damaged text can still be stepped through. Expected results come from
 * tables or, for the valid mixed text, from midByCodePoints, which makes the same cut with Qt.
 * ExactText supplies text without a closing NUL, to show that the functions taking a QByteArray go
 * by its size.
 */
#include "foundation/UtilFn.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace {
// "a", "é" (2 bytes), "€" (3 bytes), "𝄞" (4 bytes), "b": 5 characters in 11 bytes.
const QByteArray kMixed("a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E" "b");

// A string whose bytes lie in a heap buffer of exactly their size, with no NUL after them,
// so that AddressSanitizer catches any read past the end.
class ExactText {
public:
    explicit ExactText(const QByteArray& bytes) : m_buffer(new char[bytes.size() ? bytes.size() : 1])
    {
        std::memcpy(m_buffer.get(), bytes.constData(), bytes.size());
        // fromRawData does not copy, so the view is good only as long as m_buffer lives. m_buffer
        // is declared first and is therefore destroyed last.
        m_view = QByteArray::fromRawData(m_buffer.get(), bytes.size());
    }
    const QByteArray& view() const { return m_view; }

private:
    std::unique_ptr<char[]> m_buffer;
    QByteArray m_view;
};

// The same operations done on code points by Qt, as the reference.
QByteArray midByCodePoints(const QByteArray& s, int pos, int count)
{
    // Code points are needed here, because QString counts UTF-16 units and "𝄞" takes two of those.
    const QList<uint> cps = QString::fromUtf8(s).toUcs4();
    const int n = static_cast<int>(cps.size());
    // The position is clamped before the count, so a negative position does not use up any of the
    // count: position -2 with count 3 gives the first three characters, not one.
    const int from = std::clamp(pos, 0, n);
    const int take = std::clamp(count, 0, n - from);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData()) + from, take).toUtf8();
}
}

TEST(MultibyteTextTest, CharacterCountsOfWellFormedAndDamagedText)
{
    // Overlong forms, surrogates and values beyond the Unicode range look like multibyte
    // characters but are not valid UTF-8, so they count byte by byte: C0 AF gives 2 and ED A0 80
    // gives 3. A truncated character does the same.
    const struct {
        const char* what;
        QByteArray text;
        int chars;
    } cases[] = {
        {"empty", "", 0},
        {"2-, 3- and 4-byte characters", kMixed, 5},
        {"the empty box's placeholder", "\xB6", 1},
        {"truncated 2-byte character at the end", "ab\xC3", 3},
        {"truncated 3-byte character at the end", "a\xE2\x82", 3},
        {"truncated 4-byte character at the end", "\xF0\x9D\x84", 3},
        {"overlong form", "\xC0\xAF", 2},
        {"surrogate", "\xED\xA0\x80", 3},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 4},
        {"lead byte followed by ASCII", "\xE2" "ab", 3},
        {"stray bytes", "\xFF\xFE\x80", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GetCharCount(c.text.constData()), c.chars);
        EXPECT_EQ(GetStringByteSize(c.text.constData()), c.text.size());
        const ExactText exact(c.text);
        // The copy still shares the exact buffer; QByteArray makes its own only when it is
        // changed.
        QByteArray shared = exact.view();
        // Deleting nothing returns the number of characters in the text, which here has to be
        // found without a NUL to stop at.
        EXPECT_EQ(DeleteChar(shared, 0, 0), c.chars);
        EXPECT_EQ(ExtractMidChar(exact.view(), 0, 100), c.text) << "the whole text, and not a byte more";
        // The position after the last character answers NUL although no such byte is stored.
        EXPECT_EQ(GetCharAt(exact.view(), c.chars), '\0');
    }
    EXPECT_EQ(GetCharCount(nullptr), 0);
    EXPECT_EQ(GetStringByteSize(nullptr), 0);
}

TEST(MultibyteTextTest, ConvertCharToByteStepsWholeCharacters)
{
    // Position 1 with count 2 skips "a" and covers "é" and "€", so it gives byte 1 and 2 + 3 = 5
    // bytes. Positions past the end stop at byte 11 with nothing to take, and negative values act
    // as 0.
    const struct {
        int pos, count;
        int bytePos, byteCount;
    } cases[] = {
        {0, 5, 0, 11}, {1, 2, 1, 5}, {3, 1, 6, 4}, {4, 9, 10, 1}, {5, 1, 11, 0}, {7, 2, 11, 0},
        {-1, 2, 0, 3}, {2, -1, 3, 0},
    };
    for (const auto& c : cases) {
        // ConvertCharToByte overwrites both arguments with byte values, so each case needs copies.
        int pos = c.pos;
        int count = c.count;
        EXPECT_EQ(ConvertCharToByte(kMixed.constData(), &pos, &count), c.byteCount) << c.pos << "," << c.count;
        EXPECT_EQ(pos, c.bytePos);
        EXPECT_EQ(count, c.byteCount);
    }
    int pos = 1, count = 1;
    EXPECT_EQ(ConvertCharToByte(nullptr, &pos, &count), 0);
    EXPECT_EQ(pos, 0);
}

TEST(MultibyteTextTest, ExtractAndDeleteNeverSplitACharacter)
{
    const ExactText exact(kMixed);
    // Both ranges run from below zero to beyond the five characters, so clamping at either end is
    // compared with the reference too.
    for (int pos = -2; pos <= 7; ++pos) {
        for (int count = -1; count <= 7; ++count) {
            SCOPED_TRACE(testing::Message() << "pos " << pos << " count " << count);
            EXPECT_EQ(ExtractMidChar(exact.view(), pos, count), midByCodePoints(kMixed, pos, count));
            QByteArray s = exact.view();
            // The result is the number of characters left, not the number removed.
            const int left = DeleteChar(s, pos, count);
            const QByteArray removed = midByCodePoints(kMixed, pos, count);
            EXPECT_EQ(s.size(), kMixed.size() - removed.size());
            EXPECT_EQ(left, QString::fromUtf8(s).toUcs4().size());
            EXPECT_TRUE(QUtf8StringView(s).isValidUtf8());
        }
    }
    EXPECT_EQ(ExtractLeftChar(kMixed, 2), QByteArray("a\xC3\xA9"));
    EXPECT_EQ(ExtractRightChar(kMixed, 2), QByteArray("\xF0\x9D\x84\x9E" "b"));
    // A count above the length gives the whole text and one of zero or less gives nothing, down to
    // INT_MIN, which cannot be negated within an int.
    EXPECT_EQ(ExtractRightChar(kMixed, 9), kMixed);
    EXPECT_EQ(ExtractRightChar(kMixed, 0), QByteArray());
    EXPECT_EQ(ExtractRightChar(kMixed, INT_MIN), QByteArray());
}

TEST(MultibyteTextTest, GetCharAtAnswersTheFirstByte)
{
    // A multibyte character is represented by its lead byte, such as C3 for "é". Positions 5 and 6
    // lie past the end.
    const char expected[] = {'a', '\xC3', '\xE2', '\xF0', 'b', '\0', '\0'};
    for (int pos = 0; pos < 7; ++pos)
        EXPECT_EQ(GetCharAt(kMixed, pos), expected[pos]) << pos;
}

TEST(MultibyteTextTest, InsertCharAtCharacterPositions)
{
    QByteArray s = kMixed;
    // "é" arrives as its second byte and its first.
    EXPECT_EQ(InsertChar(s, 2, '\xA9', '\xC3'), 6);
    EXPECT_EQ(s, QByteArray("a\xC3\xA9\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E" "b"));
    // A zero as the last argument means that the character is a single byte.
    EXPECT_EQ(InsertChar(s, 0, 'x', 0), 7);
    EXPECT_EQ(s.left(2), QByteArray("xa"));

    QByteArray t = kMixed;
    // The inserted text is two characters, one of four bytes and "c", so 5 becomes 7. Position 4
    // lies before the final "b".
    EXPECT_EQ(InsertChar(t, 4, "\xF0\x9F\x99\x82" "c"), 7);
    EXPECT_EQ(t, QByteArray("a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E\xF0\x9F\x99\x82" "cb"));
    EXPECT_EQ(InsertChar(t, 99, "!"), 8) << "past the end appends";
    EXPECT_TRUE(t.endsWith("b!"));
    EXPECT_EQ(InsertChar(t, 1, nullptr), 8);

    // A lone B6 is not valid UTF-8 but counts as one character, so position 1 lies behind it and
    // the byte is kept.
    QByteArray placeholder("\xB6");
    EXPECT_EQ(InsertChar(placeholder, 1, "a"), 2);
    EXPECT_EQ(placeholder, QByteArray("\xB6" "a"));
}

TEST(MultibyteTextTest, FindNextWord)
{
    // Forward answers the start of the next word, past all spaces between, or the end of the text;
    // backward answers the start of the word before. A tab does not part words, so "ab\tcd" runs
    // through to 5. A position past the end answers the end even backward: 40 gives 5.
    const struct {
        QByteArray text;
        int pos;
        bool backward;
        int expected;
    } cases[] = {
        {"ab cd", 0, false, 3}, {"ab cd", 4, true, 3}, {"ab cd", 3, false, 5},
        // The same with multibyte characters: positions count characters.
        {"\xC3\xA9\xE2\x82\xAC \xF0\x9D\x84\x9E" "x", 0, false, 3},
        {"\xC3\xA9\xE2\x82\xAC \xF0\x9D\x84\x9E" "x", 4, true, 3},
        {"\xC3\xA9\xE2\x82\xAC \xF0\x9D\x84\x9E" "x", 3, false, 5},
        {"a  b", 0, false, 3}, {"ab cd", 1, true, 0}, {"ab cd", 0, true, 0}, {"ab cd", 40, false, 5},
        {"ab cd", 40, true, 5}, {"ab\tcd", 0, false, 5}, {"", 0, false, 0},
        {"ab cd", INT_MAX, false, 5}, {"ab cd", INT_MIN, true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindNextWord(c.text, c.pos, c.backward), c.expected)
            << c.text.constData() << " from " << c.pos << (c.backward ? " backward" : " forward");
}
