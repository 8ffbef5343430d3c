// Editing a text box: keys, typed characters, selection, undo, positions from points and
// indexes, the text clipboard, the mouse and text drag-and-drop.
#include "support/FakeHost.h"
#include "support/FakeTextMetrics.h"
#include "ObjectTestSupport.h"

#include "platform/Clipboard.h"
#include "platform/DeviceContext.h"
#include "platform/KeyInput.h"
#include "foundation/MyProcs.h"
#include "objects/TranspText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Every character is 10 pixels wide and every line 20 high; at the fake view's 100 dots per
// inch, 1000 text units are one pixel, so a box at (100000, 200000) has its first line's
// cell from (100, 180) to (100 + 10 x characters, 200).
class TextEdit : public ::testing::Test {
protected:
    // The fake metrics have to be in place before a test builds a box, since the pixel positions
    // expected below follow from them.
    void SetUp() override { metrics = FakeTextMetrics::Install(); }

    std::unique_ptr<CTranspText> Box(const char* text, std::int32_t orientation = TEXT_HORIZONTAL,
                                     std::int32_t alignment = TEXT_ALIGN_LEFT)
    {
        TEXTSTYLE style = DefaultTextStyle();
        style.orientation = orientation;
        style.alignment = alignment;
        auto box = std::make_unique<CTranspText>(&host, 100000, 200000, &style, text, 0, true);
        box->SetTextStyle(&style, false);
        // Building and styling the box may already have reached the host; clearing its records
        // lets a test count modifications from zero.
        host.ClearRecords();
        return box;
    }

    static void Type(CTranspText& box, const QByteArray& bytes)
    {
        KeyStateScope keys(Qt::NoModifier);
        // The cast keeps bytes above 0x7F positive: where char is signed, 0xC3 would otherwise be
        // passed on as -61.
        for (char c : bytes)
            box.OnChar(static_cast<unsigned char>(c), 1, 0);
    }

    // Sends key codes through the same OnChar as Type; the last argument, 1 here and 0 there,
    // tells the two apart. The numbers overlap: VK_DELETE is 0x2E, which is also the code of a
    // full stop.
    static void Key(CTranspText& box, unsigned vk, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int times = 1)
    {
        // One scope spans the whole repeat, so a modifier stays down from the first step to the
        // last.
        KeyStateScope keys(modifiers);
        for (int i = 0; i < times; ++i)
            box.OnChar(vk, 1, 1);
    }

    // Kept so that a test can change the sizes, as the zero-height test does before it makes its
    // box.
    std::shared_ptr<FakeTextMetrics> metrics;
    // Boxes are given a pointer to this host. They are locals of the test bodies, so they are gone
    // before the fixture is.
    FakeHost host;
};

TEST_F(TextEdit, TypingEnterBackspaceAndDeleteEditTheLines)
{
    auto box = Box(nullptr);
    Type(*box, "abcdef");
    EXPECT_EQ(box->GetText(), "abcdef");
    EXPECT_EQ(box->GetCaretPos(), CPoint(6, 0));

    // Enter at column 3 of a six-character line splits it in two.
    Key(*box, VK_HOME);
    Key(*box, VK_RIGHT, Qt::NoModifier, 3);
    Type(*box, "\r");
    EXPECT_EQ(box->GetText(), "abc\r\ndef");
    EXPECT_EQ(box->GetCaretPos(), CPoint(0, 1));

    // Backspace at the start of a line joins it to the one above.
    Type(*box, "\b");
    EXPECT_EQ(box->GetText(), "abcdef");
    EXPECT_EQ(box->GetCaretPos(), CPoint(3, 0));

    // Delete at a line's end joins the next line; elsewhere it takes the character.
    Type(*box, "\r");
    // Enter left the caret at (0, 1). Up and End bring it to (3, 0), the end of "abc", where the
    // first Delete joins the lines and the second takes the "d". The caret stays at column 3
    // throughout, so the Backspace that follows takes the "c".
    Key(*box, VK_UP);
    Key(*box, VK_END);
    Key(*box, VK_DELETE);
    EXPECT_EQ(box->GetText(), "abcdef");
    Key(*box, VK_DELETE);
    EXPECT_EQ(box->GetText(), "abcef");
    Type(*box, "\b");
    EXPECT_EQ(box->GetText(), "abef");
    EXPECT_EQ(box->GetCaretPos(), CPoint(2, 0));
    EXPECT_GT(host.modifiedCount, 0);
}

TEST_F(TextEdit, CaretKeysMoveWithinAndAcrossLines)
{
    struct Case {
        const char* what;
        CPoint from;
        unsigned key;
        Qt::KeyboardModifiers modifiers;
        CPoint to;
    };
    // "one two  three" has words at 0, 4 and 9 and ends at 14.
    const Case cases[] = {
        {"Home", {5, 0}, VK_HOME, Qt::NoModifier, {0, 0}},
        {"End", {5, 0}, VK_END, Qt::NoModifier, {14, 0}},
        {"Left", {5, 0}, VK_LEFT, Qt::NoModifier, {4, 0}},
        {"Right", {5, 0}, VK_RIGHT, Qt::NoModifier, {6, 0}},
        {"Left at a line's start goes to the previous end", {0, 1}, VK_LEFT, Qt::NoModifier, {14, 0}},
        {"Right at a line's end goes to the next start", {14, 0}, VK_RIGHT, Qt::NoModifier, {0, 1}},
        {"Left at the very start stays", {0, 0}, VK_LEFT, Qt::NoModifier, {0, 0}},
        {"Right at the very end stays", {2, 1}, VK_RIGHT, Qt::NoModifier, {2, 1}},
        {"Up on the first line stays", {3, 0}, VK_UP, Qt::NoModifier, {3, 0}},
        {"Down keeps the column", {1, 0}, VK_DOWN, Qt::NoModifier, {1, 1}},
        {"Down past a short line's end is pulled back", {9, 0}, VK_DOWN, Qt::NoModifier, {2, 1}},
        {"Ctrl+Right to the next word", {1, 0}, VK_RIGHT, Qt::ControlModifier, {4, 0}},
        {"Ctrl+Right over two blanks", {4, 0}, VK_RIGHT, Qt::ControlModifier, {9, 0}},
        {"Ctrl+Right from the last word to the end", {10, 0}, VK_RIGHT, Qt::ControlModifier, {14, 0}},
        {"Ctrl+Left to the word's start", {11, 0}, VK_LEFT, Qt::ControlModifier, {9, 0}},
        {"Ctrl+Left to the previous word", {9, 0}, VK_LEFT, Qt::ControlModifier, {4, 0}},
        {"Ctrl+Left to the line's start", {3, 0}, VK_LEFT, Qt::ControlModifier, {0, 0}},
    };
    for (const Case& c : cases) {
        // A fresh box for each case keeps a caret or selection from leaking into the next one, and
        // Box also resets the shared host's modifiedCount, so the zero below is checked per case.
        auto box = Box("one two  three\r\nxy");
        box->SetCaretPos(c.from);
        Key(*box, c.key, c.modifiers);
        // The next use of a column past its line's end pulls it back to the end.
        Key(*box, VK_SHIFT);
        EXPECT_EQ(box->GetCaretPos(), c.to) << c.what;
        EXPECT_FALSE(box->IsSelection()) << c.what;
        EXPECT_EQ(host.modifiedCount, 0) << c.what;
    }
}

TEST_F(TextEdit, ShiftExtendsTheSelectionAndTypingReplacesIt)
{
    auto box = Box("abcdef\r\nghi");
    box->SetCaretPos(CPoint(1, 0));
    Key(*box, VK_RIGHT, Qt::ShiftModifier, 2);
    EXPECT_EQ(box->GetSelectionAnchor(), CPoint(1, 0));
    EXPECT_EQ(box->GetSelectionEnd(), CPoint(3, 0));
    EXPECT_EQ(box->GetSelectedText(), "bc");

    // Down moves the selection's end from (3, 0) to (3, 1) while the anchor stays at (1, 0). Up
    // brings the end back, so the "X" replaces just "bc".
    Key(*box, VK_DOWN, Qt::ShiftModifier);
    EXPECT_EQ(box->GetSelectedText(), "bcdef\r\nghi");
    Key(*box, VK_UP, Qt::ShiftModifier);
    Type(*box, "X");
    EXPECT_EQ(box->GetText(), "aXdef\r\nghi");
    EXPECT_EQ(box->GetCaretPos(), CPoint(2, 0));
    EXPECT_FALSE(box->IsSelection());

    // A movement without Shift drops the selection; Delete and Backspace take it away.
    Key(*box, VK_END, Qt::ShiftModifier);
    // Left steps from the selection's end, not to its start: the caret goes from column 5 of
    // "aXdef" to 4. That is why Shift+Home and Delete then take "aXde" and leave the "f".
    Key(*box, VK_LEFT);
    EXPECT_FALSE(box->IsSelection());
    Key(*box, VK_HOME, Qt::ShiftModifier);
    Key(*box, VK_DELETE);
    EXPECT_EQ(box->GetText(), "f\r\nghi");
    // From (0, 0) this reaches (0, 1), so the selection is "f" with its line break, and Backspace
    // removes the whole first line.
    Key(*box, VK_DOWN, Qt::ShiftModifier);
    Type(*box, "\b");
    EXPECT_EQ(box->GetText(), "ghi");
}

TEST_F(TextEdit, SelectedTextAcrossLines)
{
    auto box = Box("abc\r\ndef\r\nghi");
    // The range is given in character indexes that count a line break as two. The lines start at
    // 0, 5 and 10, so 12 is column 2 of the third line.
    box->FindAndSelect("", 1, 12);
    EXPECT_EQ(box->GetSelectionAnchor(), CPoint(1, 0));
    EXPECT_EQ(box->GetSelectionEnd(), CPoint(2, 2));
    EXPECT_EQ(box->GetSelectedText(), "bc\r\ndef\r\ngh");
    // The order of anchor and end does not matter.
    box->FindAndSelect("", 12, 1);
    EXPECT_EQ(box->GetSelectedText(), "bc\r\ndef\r\ngh");
    const CMemBlock block = box->GetSelectedTextGlobal();
    // The text is 11 bytes long; a length of 12 takes in the literal's own terminating NUL, which
    // the block must carry too.
    EXPECT_EQ(block.Bytes(), QByteArray("bc\r\ndef\r\ngh", 12)) << "with its NUL";
    box->UnselectText();
    // Without a selection the result is a null block, not a block holding just a NUL, so callers
    // can test for it.
    EXPECT_TRUE(box->GetSelectedTextGlobal().IsNull());
    EXPECT_EQ(box->GetSelectedText(), "");
}

TEST_F(TextEdit, TypingCoalescesIntoOneUndoStateUntilABlank)
{
    auto box = Box(nullptr);
    CRecordingDC dc;
    box->DrawScreen(&dc, false, nullptr);
    Type(*box, "ab cd");
    EXPECT_EQ(box->GetText(), "ab cd");
    // The blank opens a new undo state, which "cd" then joins. The states are the empty box, "ab"
    // and "ab cd", so five typed characters take two undos.
    box->Undo();
    EXPECT_EQ(box->GetText(), "ab");
    box->Undo();
    EXPECT_TRUE(box->IsEmpty());
    EXPECT_EQ(box->GetLine(0), "\xB6");
    EXPECT_FALSE(box->IsUndo());
    box->Redo();
    box->Redo();
    EXPECT_EQ(box->GetText(), "ab cd");
    EXPECT_EQ(box->GetCaretPos(), CPoint(5, 0));
}

TEST_F(TextEdit, BackspaceAndDeleteAtTheEndsStillAddUndoAndMarkModified)
{
    auto box = Box("ab");
    // Records the starting state, so that the Backspace below has an earlier state to sit on in
    // the undo list.
    box->AddUndo();
    box->SetCaretPos(CPoint(0, 0));
    Type(*box, "\b");
    EXPECT_EQ(box->GetText(), "ab");
    // A Backspace with nothing in front of it changes no text but still counts as an edit. Code
    // that returns early at the ends of the text would break this.
    EXPECT_EQ(host.modifiedCount, 1);
    EXPECT_TRUE(box->IsUndo());
    box->SetCaretPos(CPoint(2, 0));
    Key(*box, VK_DELETE);
    EXPECT_EQ(box->GetText(), "ab");
    EXPECT_EQ(host.modifiedCount, 2);
}

TEST_F(TextEdit, AnEmptiedBoxGoesBackToThePlaceholder)
{
    auto box = Box(nullptr);
    // The placeholder is a real line holding the byte 0xB6. GetLine shows it, whereas GetText and
    // IsEmpty treat the box as having no text.
    EXPECT_TRUE(box->IsEmpty());
    EXPECT_EQ(box->GetText(), "");
    Type(*box, "a");
    EXPECT_EQ(box->GetText(), "a") << "typing replaces the placeholder";
    EXPECT_FALSE(box->IsEmpty());
    Type(*box, "\b");
    EXPECT_EQ(box->GetLineCount(), 1);
    EXPECT_EQ(box->GetLine(0), "\xB6");
    EXPECT_EQ(box->GetCaretPos(), CPoint(0, 0));
    EXPECT_TRUE(box->IsEmpty());
    EXPECT_EQ(box->GetText(), "");
    // A movement key leaves the placeholder in place.
    Key(*box, VK_END);
    EXPECT_EQ(box->GetLine(0), "\xB6");
    EXPECT_EQ(box->GetCaretPos(), CPoint(0, 0));
}

TEST_F(TextEdit, MultiByteCharactersArriveByteByByte)
{
    auto box = Box("abcd");
    box->SetCaretPos(CPoint(1, 0));
    Key(*box, VK_RIGHT, Qt::ShiftModifier, 2);
    // The first byte already removes the selection; the character lands whole at its place.
    Type(*box, "\xC3");
    EXPECT_EQ(box->GetText(), "ad");
    EXPECT_FALSE(box->IsSelection());
    Type(*box, "\xA9");
    // The literal is split because a hex escape takes in as many hex digits as follow; "\xA9d"
    // would be read as one number. The caret column counts characters, so the two-byte character
    // moves it by one.
    EXPECT_EQ(box->GetText(), "a\xC3\xA9" "d");
    EXPECT_EQ(box->GetCaretPos(), CPoint(2, 0));

    Type(*box, "\xE2\x82\xAC");
    EXPECT_EQ(box->GetText(), "a\xC3\xA9\xE2\x82\xAC" "d");
    EXPECT_EQ(box->GetCaretPos(), CPoint(3, 0));
    // Left passes the three-byte character in one step, from column 3 to 2, so Backspace finds the
    // two-byte character before it and removes both of its bytes.
    Key(*box, VK_LEFT);
    Type(*box, "\b");
    EXPECT_EQ(box->GetText(), "a\xE2\x82\xAC" "d") << "Backspace takes a whole character";

    // A sequence broken off by another byte is dropped; the byte is typed.
    Type(*box, "\xE2\x82x");
    EXPECT_EQ(box->GetText(), "ax\xE2\x82\xAC" "d");
}

TEST_F(TextEdit, SetTextSplitsAtCrLfOnly)
{
    // One final line break ends the last line and opens no new one, so "a\r\n" is a single line,
    // while "x\r\n\r\n" keeps one empty line after the "x". A lone CR or LF stays inside its line.
    // Text that comes down to one empty line gives the placeholder.
    struct Case {
        QByteArray text;
        QList<QByteArray> lines;
    };
    const Case cases[] = {
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\r\n", {"a"}},
        {"", {"\xB6"}},
        {"\r\n", {"\xB6"}},
        {"a\rb\nc", {"a\rb\nc"}},
        {"x\r\n\r\n", {"x", ""}},
    };
    for (const Case& c : cases) {
        auto box = Box("old");
        box->SetText(c.text.constData(), false);
        // Stops the test on a wrong count, because the loop below would otherwise ask for lines
        // the box does not have.
        ASSERT_EQ(box->GetLineCount(), c.lines.size()) << c.text.toStdString();
        for (int i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(box->GetLine(i), c.lines[i]) << c.text.toStdString();
    }
    auto box = Box("old");
    box->SetText("new", true);
    EXPECT_EQ(host.modifiedCount, 1);
    EXPECT_FALSE(host.invalidated.isEmpty());
}

TEST_F(TextEdit, CharacterIndexesCountALineBreakAsTwo)
{
    auto box = Box("abc\r\ndef");
    struct Case {
        int index;
        bool separators;
        CPoint pos;
    };
    // With separators "def" starts at 5, and index 4, between CR and LF, is moved on to that
    // start. Without them index 3 fits both the end of "abc" and the start of "def", and the
    // earlier line wins; 4 is then column 1 of the second line. Indexes outside the text, -2 and
    // 9, give (0, 0) and not the nearest end.
    const Case cases[] = {
        {5, true, {0, 1}}, {4, true, {0, 1}}, {3, true, {3, 0}}, {8, true, {3, 1}},
        {3, false, {3, 0}}, {4, false, {1, 1}}, {-2, true, {0, 0}}, {9, true, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(box->GetCaretPosFromCharIndex(c.index, c.separators), c.pos) << c.index << ' ' << c.separators;
    EXPECT_EQ(box->GetCharIndexFromCaretPos(CPoint(0, 1), true), 5);
    // Without separators this is the 3 characters of the first line plus column 2; the line above
    // adds 2 for the break instead.
    EXPECT_EQ(box->GetCharIndexFromCaretPos(CPoint(2, 1), false), 5);
    EXPECT_EQ(box->GetCharIndexFromCaretPos(CPoint(3, 0), true), 3);
}

TEST_F(TextEdit, CaretFromPointForEveryOrientationAndAlignment)
{
    // Lines of 3 and 5 characters. Text rectangles: horizontal (100, 180, 150, 220),
    // rotated up (80, 150, 120, 200), rotated down (80, 200, 120, 250).
    struct Case {
        const char* what;
        std::int32_t orientation;
        std::int32_t alignment;
        CPoint point;
        CPoint pos;
    };
    const Case cases[] = {
        {"before a midpoint", TEXT_HORIZONTAL, TEXT_ALIGN_LEFT, {114, 190}, {1, 0}},
        {"on a midpoint goes left", TEXT_HORIZONTAL, TEXT_ALIGN_LEFT, {115, 190}, {1, 0}},
        {"past a midpoint goes right", TEXT_HORIZONTAL, TEXT_ALIGN_LEFT, {116, 190}, {2, 0}},
        {"past a short line's end", TEXT_HORIZONTAL, TEXT_ALIGN_LEFT, {145, 190}, {3, 0}},
        {"outside the rectangle is clamped", TEXT_HORIZONTAL, TEXT_ALIGN_LEFT, {500, 500}, {5, 1}},
        {"left of a centred line", TEXT_HORIZONTAL, TEXT_ALIGN_CENTER, {115, 190}, {0, 0}},
        {"in a centred line", TEXT_HORIZONTAL, TEXT_ALIGN_CENTER, {126, 190}, {2, 0}},
        {"in a right-aligned line", TEXT_HORIZONTAL, TEXT_ALIGN_RIGHT, {146, 190}, {3, 0}},
        {"left of a right-aligned line", TEXT_HORIZONTAL, TEXT_ALIGN_RIGHT, {119, 190}, {0, 0}},
        {"rotated up, near the bottom", TEXT_ROTATED_UP, TEXT_ALIGN_LEFT, {85, 195}, {0, 0}},
        {"rotated up, second line", TEXT_ROTATED_UP, TEXT_ALIGN_LEFT, {105, 160}, {4, 1}},
        {"rotated up, centred", TEXT_ROTATED_UP, TEXT_ALIGN_CENTER, {85, 175}, {1, 0}},
        {"rotated down, first line on the right", TEXT_ROTATED_DOWN, TEXT_ALIGN_LEFT, {105, 226}, {3, 0}},
        {"rotated down, second line on the left", TEXT_ROTATED_DOWN, TEXT_ALIGN_LEFT, {85, 215}, {1, 1}},
        {"rotated down, right-aligned", TEXT_ROTATED_DOWN, TEXT_ALIGN_RIGHT, {105, 236}, {2, 0}},
    };
    for (const Case& c : cases) {
        auto box = Box("abc\r\nabcde", c.orientation, c.alignment);
        EXPECT_EQ(box->GetCaretPosFromPoint(c.point), c.pos) << c.what;
    }
}

TEST_F(TextEdit, AZeroLineHeightNeverDivides)
{
    // Set before the box is made. With no line height, a line number cannot be had by dividing y
    // by the height, and the expected answer is the start of the text, although x = 110 would
    // otherwise be column 1.
    metrics->ascent = 0;
    metrics->descent = 0;
    auto box = Box("abc\r\ndef");
    EXPECT_EQ(box->GetCaretPosFromPoint(CPoint(110, 180)), CPoint(0, 0));
    // The mouse handlers get the same degenerate box, so a press, a move, a release and a double
    // click must also pass without changing the text.
    EXPECT_TRUE(box->OnLButtonDown(0, CPoint(110, 180)));
    box->OnMouseMove(0, CPoint(120, 180));
    box->OnLButtonUp(0, CPoint(120, 180));
    box->OnLButtonDblClk(0, CPoint(110, 180));
    EXPECT_EQ(box->GetText(), "abc\r\ndef");
}

TEST_F(TextEdit, APointInsideASelectionMadeEitherWayIsInIt)
{
    // The first line's cells run from x = 100 in steps of 10, y from 180 to 200.
    for (const bool backwards : {false, true}) {
        // Selecting backwards leaves the anchor behind the end, here at column 6 with the end at
        // 2. A hit test that took the anchor for the start would find nothing inside.
        auto box = Box("abcdef");
        if (backwards) {
            Key(*box, VK_END);
            Key(*box, VK_LEFT, Qt::ShiftModifier, 4);    // selects "cdef" from its end
        } else {
            Key(*box, VK_HOME);
            Key(*box, VK_RIGHT);
            Key(*box, VK_RIGHT, Qt::ShiftModifier, 4);   // selects "bcde"
        }
        // Each point is the middle of a cell well inside its selection: "cdef" covers x = 120 to
        // 160 and "bcde" covers 110 to 150.
        const int inside = backwards ? 145 : 135;        // on "e" / on "d"
        EXPECT_TRUE(box->PtInSelection(CPoint(inside, 190))) << backwards;
        EXPECT_FALSE(box->PtInSelection(CPoint(105, 190))) << backwards;   // on "a"
    }
}

TEST_F(TextEdit, StalePositionsAfterSetTextAreClampedBeforeUse)
{
    auto box = Box("line one\r\nline two\r\nline three");
    // Index 11 is (1, 1) and 30 is (10, 2). SetText leaves such positions as they are, so code
    // that uses them must clamp them first.
    box->FindAndSelect("", 11, 30);
    box->SetCaretPos(CPoint(10, 2));
    box->SetText("abc", false);
    // The selection now reaches past the text; clamped it covers "bc".
    EXPECT_EQ(box->GetSelectedText(), "bc");
    EXPECT_EQ(box->GetCharIndexFromCaretPos(CPoint(9, 9), true), 3);
    EXPECT_FALSE(box->PtInSelection(CPoint(500, 500)));
    Type(*box, "Z");
    EXPECT_EQ(box->GetText(), "aZ");

    // A selection that clamps to nothing is none: nothing to copy or cut.
    box->SetText("abc\r\ndef", false);
    // Selects the "e", from (1, 1) to (2, 1). In the text "a" both ends clamp to (1, 0), which
    // leaves nothing between them.
    box->FindAndSelect("", 6, 7);
    box->SetText("a", false);
    EXPECT_FALSE(box->CanCopy());
    EXPECT_TRUE(box->GetSelectedTextGlobal().IsNull());
    box->CutToClipboard();
    EXPECT_EQ(box->GetText(), "a");

    box->SetText("one\r\ntwo\r\nthree", false);
    box->SetCaretPos(CPoint(4, 2));
    box->FindAndSelect("", 0, 15);
    box->SetText("x", false);
    // Both positions clamp to (1, 0), the end of "x", so nothing is deleted and that position is
    // returned.
    EXPECT_EQ(box->DeleteText(CPoint(7, 5), CPoint(9, 9)), CPoint(1, 0));
    Key(*box, VK_DELETE);
    EXPECT_EQ(box->GetText(), "") << "the clamped selection covered the x";
    box->SetText("x", false);
    box->SetCaretPos(CPoint(50, 50));
    Key(*box, VK_DELETE);
    // The caret clamps to the end of "x", where Delete had nothing to take. Backspace then empties
    // the box, and Enter splits it, so "y" lands on a second line below an empty first one.
    Type(*box, "\b\ry");
    EXPECT_EQ(box->GetText(), "\r\ny");
    box->SetCaretPos(CPoint(50, 50));
    box->Paste("z", false);
    EXPECT_EQ(box->GetText(), "\r\nyz");
    CRecordingDC dc;
    box->SetFocused(true);
    box->SetCaretPos(CPoint(50, 50));
    // The other calls clamp before they use the caret; here the stored value itself is checked,
    // and (50, 50) has become the end of "yz".
    box->DrawOnView(&dc, true, 0xFF, nullptr);
    EXPECT_EQ(box->GetCaretPos(), CPoint(2, 1)) << "drawing pulls the caret back into the text";
}

TEST_F(TextEdit, ClipboardCopyCutAndPaste)
{
    auto box = Box("abcdef");
    box->FindAndSelect("", 1, 3);
    box->CopyToClipboard();
    // Read before the cut, which puts the same "bc" on the clipboard and would hide a copy that
    // did nothing.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("bc"));
    box->CutToClipboard();
    EXPECT_EQ(box->GetText(), "adef");
    // The cut accounts for this one modification; the copy before it adds none.
    EXPECT_EQ(host.modifiedCount, 1);
    box->SetCaretPos(CPoint(4, 0));
    box->PasteFromClipboard();
    EXPECT_EQ(box->GetText(), "adefbc");
    EXPECT_EQ(box->GetCaretPos(), CPoint(6, 0));

    // Text from other programs has LF line ends; it becomes lines, replacing the selection.
    QGuiApplication::clipboard()->setText(QStringLiteral("x\ny"));
    box->FindAndSelect("", 0, 1);
    box->PasteFromClipboard();
    EXPECT_EQ(box->GetText(), "x\r\nydefbc");
    EXPECT_EQ(box->GetCaretPos(), CPoint(1, 1));

    // Nothing selected: nothing copied, the clipboard keeps what it had.
    box->CopyToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("x\ny"));
    EXPECT_FALSE(box->CanCopy());

    // A clipboard that cannot be opened takes nothing, so Cut and Shift+Delete delete nothing.
    box->SetText("abcdef", false);
    // Holding the clipboard open here makes the box's own attempt to open it fail. The assertion
    // matters, since without the hold the cuts below would succeed.
    ASSERT_TRUE(OpenClipboard());
    box->FindAndSelect("", 1, 3);
    box->CutToClipboard();
    EXPECT_EQ(box->GetText(), "abcdef");
    Key(*box, VK_DELETE, Qt::ShiftModifier);
    EXPECT_EQ(box->GetText(), "abcdef");
    // The failed cuts leave the selection in place as well, so the same key can be pressed again
    // once the clipboard is free.
    EXPECT_EQ(box->GetSelectedText(), "bc");
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("x\ny"));
    // Once it can, Shift+Delete cuts.
    Key(*box, VK_DELETE, Qt::ShiftModifier);
    EXPECT_EQ(box->GetText(), "adef");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("bc"));

    // Pasting into an empty box puts the caret after the pasted text.
    auto empty = Box(nullptr);
    // Puts the caret behind the placeholder. Pasting replaces the placeholder, so the caret must
    // be counted from the start of the new text; adding to the old column would give 3 instead of
    // 2.
    empty->SetCaretPos(CPoint(1, 0));
    empty->Paste("ab", false);
    EXPECT_EQ(empty->GetText(), "ab");
    EXPECT_EQ(empty->GetCaretPos(), CPoint(2, 0));
}

// Stands in for the user's drag: drops the data at a point of a text box, or ends the drag
// with a given effect without a drop there.
class DragInto final : public DragSource {
public:
    // The effect is used when no point is given; with a point, the result comes from the target
    // box. The target is not owned and must outlive the drag.
    DragInto(CTranspText* target, std::optional<CPoint> at, DROPEFFECT effect)
        : m_target(target), m_at(at), m_effect(effect)
    {
        // Registering in the constructor means a test has to create this object before the mouse
        // press that starts the drag.
        SetDragSource(this);
    }
    ~DragInto() override { SetDragSource(nullptr); }
    DROPEFFECT DoDragDrop(std::unique_ptr<QMimeData> data, DROPEFFECT allowed) override
    {
        // The data is kept here beyond the drag, so a test can still look at what was offered
        // after OnLButtonDown has returned.
        offered = std::move(data);
        this->allowed = allowed;
        if (!m_at)
            return m_effect;
        // Asks the box for an effect first, with no keys held, and drops with that answer. A
        // refused drop is reported as no effect, so the dragging side does not take it for a
        // completed move.
        const DROPEFFECT effect = m_target->OnDragOver(offered.get(), 0, *m_at);
        return m_target->OnDrop(offered.get(), effect, *m_at) ? effect : DROPEFFECT_NONE;
    }
    std::unique_ptr<QMimeData> offered;
    DROPEFFECT allowed = DROPEFFECT_NONE;

private:
    CTranspText* m_target;
    std::optional<CPoint> m_at;
    DROPEFFECT m_effect;
};

class TextDrag : public TextEdit {
protected:
    // Selects "bc" of "abcdef" with the mouse: characters are 10 pixels from x = 100.
    // Backwards, the caret is put after the c and the selection made with Shift+Left.
    std::unique_ptr<CTranspText> Selected(bool backwards = false)
    {
        auto box = Box("abcdef");
        if (backwards) {
            box->SetCaretPos(CPoint(3, 0));
            Key(*box, VK_LEFT, Qt::ShiftModifier, 2);
        } else {
            // x = 111 lies before the midpoint of "b" at 115 and gives column 1; x = 129 lies past
            // the midpoint of "c" at 125 and gives column 3.
            EXPECT_TRUE(box->OnLButtonDown(0, CPoint(111, 190)));
            EXPECT_TRUE(box->OnMouseMove(MK_LBUTTON, CPoint(129, 190)));
            box->OnLButtonUp(0, CPoint(129, 190));
        }
        EXPECT_EQ(box->GetSelectedText(), "bc");
        // The selecting itself is setup, so what the host recorded during it is dropped.
        host.ClearRecords();
        return box;
    }
};

TEST_F(TextDrag, MovingSelectedTextWithinTheBoxCorrectsTheDropIndex)
{
    struct Case {
        const char* what;
        CPoint drop;
        QByteArray text;
    };
    // A drop index is taken while the moved text is still in place. For x = 152 it is 5; removing
    // "bc" in front of it makes it 3, which puts the text behind "ade". At x = 100 the index is 0
    // and needs no correction. The last two points give 2 and 3, within or at the edge of the
    // selection, and the text stays the same.
    const Case cases[] = {
        {"after the selection", {152, 190}, "adebcf"},
        {"before the selection", {100, 190}, "bcadef"},
        {"inside the selection", {121, 190}, "abcdef"},
        {"at the selection's end", {131, 190}, "abcdef"},
    };
    for (bool backwards : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (backwards ? ", selected backwards" : ", selected forwards"));
            auto box = Selected(backwards);
            DragInto drag(box.get(), c.drop, DROPEFFECT_MOVE);
            // A press on selected text starts the drag, and the whole drag and drop runs inside
            // this call; the results can be checked as soon as it returns false.
            EXPECT_FALSE(box->OnLButtonDown(0, CPoint(115, 190)));
            EXPECT_EQ(drag.allowed, DROPEFFECT_COPY | DROPEFFECT_MOVE);
            EXPECT_EQ(drag.offered->data(QStringLiteral("text/plain")), "bc");
            EXPECT_EQ(box->GetText(), c.text);
            EXPECT_FALSE(box->IsSelection());
            // Holds for the drops that leave the text unchanged too, since a move onto itself
            // still counts as a modification.
            EXPECT_GT(host.modifiedCount, 0);
        }
    }
}

TEST_F(TextDrag, MovedOutOfTheBoxTheTextLeavesItAndTheDocumentIsModified)
{
    auto box = Selected();
    box->AddUndo();
    // Without a drop point the data counts as dropped elsewhere, and the move effect tells the box
    // to delete its own copy.
    DragInto drag(box.get(), std::nullopt, DROPEFFECT_MOVE);
    EXPECT_FALSE(box->OnLButtonDown(0, CPoint(115, 190)));
    EXPECT_EQ(box->GetText(), "adef");
    EXPECT_EQ(host.modifiedCount, 1);
    EXPECT_TRUE(box->IsUndo());
}

TEST_F(TextDrag, CopiedOutOrReleasedWithoutDraggingKeepsTheText)
{
    {
        // The block ends the first drag source before the second registers, because the destructor
        // resets the shared registration to null.
        auto box = Selected();
        DragInto drag(box.get(), std::nullopt, DROPEFFECT_COPY);
        box->OnLButtonDown(0, CPoint(115, 190));
        EXPECT_EQ(box->GetText(), "abcdef");
        EXPECT_EQ(box->GetSelectedText(), "bc");
    }
    auto box = Selected();
    DragInto drag(box.get(), std::nullopt, DROPEFFECT_NONE);
    // A drag that ends with no effect is treated as a plain click, so the caret goes to the point:
    // x = 121 is column 2.
    box->OnLButtonDown(0, CPoint(121, 190));
    EXPECT_EQ(box->GetText(), "abcdef");
    EXPECT_FALSE(box->IsSelection()) << "a click in the selection drops it";
    EXPECT_EQ(box->GetCaretPos(), CPoint(2, 0));
    EXPECT_EQ(host.modifiedCount, 0);
}

TEST_F(TextDrag, DropEffectsFollowTheKeys)
{
    auto box = Box("abc");
    // One set of data carries text and the other stays empty, to tell a refusal over the format
    // from one over the keys or the point.
    QMimeData text;
    SetMimeFormat(text, CF_TEXT, GetGlobalText("x"));
    QMimeData other;
    EXPECT_EQ(box->OnDragOver(&text, 0, CPoint(110, 190)), DROPEFFECT_MOVE);
    EXPECT_EQ(box->OnDragOver(&text, MK_ALT, CPoint(110, 190)), DROPEFFECT_MOVE);
    EXPECT_EQ(box->OnDragOver(&text, MK_CONTROL, CPoint(110, 190)), DROPEFFECT_COPY);
    // Ctrl with Shift gets no effect, and a drop with the link effect is refused below even though
    // the data is text.
    EXPECT_EQ(box->OnDragOver(&text, MK_CONTROL | MK_SHIFT, CPoint(110, 190)), DROPEFFECT_NONE);
    EXPECT_EQ(box->OnDragOver(&text, 0, CPoint(400, 400)), DROPEFFECT_NONE);
    EXPECT_EQ(box->OnDragOver(&other, 0, CPoint(110, 190)), DROPEFFECT_NONE);
    // Dragging over the box has given it the focus, without any mouse press.
    EXPECT_TRUE(box->IsFocused());

    EXPECT_FALSE(box->OnDrop(&other, DROPEFFECT_COPY, CPoint(110, 190)));
    EXPECT_FALSE(box->OnDrop(&text, DROPEFFECT_LINK, CPoint(110, 190)));
    // x = 121 is column 2, so the "x" goes between "b" and "c".
    EXPECT_TRUE(box->OnDrop(&text, DROPEFFECT_COPY, CPoint(121, 190)));
    EXPECT_EQ(box->GetText(), "abxc");
}

TEST_F(TextDrag, TheHeaderMovesTheBoxAndCtrlDragsAllOfIt)
{
    auto box = Box("abc");
    box->AddUndo();
    // The header lies left of the text: (80, 180) to (98, 200).
    EXPECT_TRUE(box->OnLButtonDown(0, CPoint(90, 190)));
    EXPECT_TRUE(box->OnMouseMove(MK_LBUTTON, CPoint(100, 185)));
    box->OnLButtonUp(0, CPoint(100, 185));
    // The pointer moved 10 pixels right and 5 up, and at 1000 units a pixel the position changes
    // by (10000, -5000). The header moves along, so (100, 185) is still on it for the press below.
    EXPECT_EQ(box->GetPosition(), CPoint(110000, 195000));
    EXPECT_TRUE(box->IsUndo());
    EXPECT_EQ(host.modifiedCount, 1);

    // The object's data is offered under this format, so it has to be set before the drag begins.
    CTranspBaseClass::SetClipboardFormat(RegisterClipboardFormat("Corvid Applications Transparent Objects"));
    RecordingDragSource drag;
    EXPECT_FALSE(box->OnLButtonDown(MK_CONTROL, CPoint(100, 185)));
    // Must stop the test on failure, because lastData is null until a drag has taken place.
    ASSERT_EQ(drag.drags, 1);
    // Dragging the whole box this way allows a copy but no move, unlike dragging selected text, so
    // the original stays.
    EXPECT_EQ(drag.lastAllowed, DROPEFFECT_COPY);
    EXPECT_EQ(drag.lastData->data(ClipboardFormatMimeType(CTranspBaseClass::GetClipboardFormat())),
              box->GetObData().Bytes());
    EXPECT_EQ(drag.lastData->data(QStringLiteral("text/plain")), "abc");
}

TEST_F(TextDrag, DoubleClickSelectsTheWordAndItsBlanks)
{
    auto box = Box("one two  three");
    // x = 151 is on the "w", column 5. The selection runs from the word's start at 4 to the next
    // word's start at 9, which takes in both blanks, and the caret ends up there.
    box->OnLButtonDblClk(0, CPoint(151, 190));
    EXPECT_EQ(box->GetSelectedText(), "two  ");
    EXPECT_EQ(box->GetCaretPos(), CPoint(9, 0));
}

TEST_F(TextDrag, HoverCursorsAndFocus)
{
    auto box = Box("abcdef");
    box->OnMouseMove(0, CPoint(90, 190));
    box->OnMouseMove(0, CPoint(110, 190));
    // The header and the text each set a cursor. The count is asserted first because the next line
    // reads the second entry.
    ASSERT_EQ(host.cursors.size(), 2);
    EXPECT_EQ(host.cursors[1].shape(), Qt::IBeamCursor);
    box->FindAndSelect("", 0, 3);
    // Columns 0 to 3 cover x = 100 to 130, so the same point now lies on selected text, which can
    // be dragged, and the I-beam gives way to the arrow.
    box->OnMouseMove(0, CPoint(110, 190));
    EXPECT_EQ(host.cursors.last().shape(), Qt::ArrowCursor);

    // The box is given the focus first so that the next call really takes it away.
    box->SetFocused(true);
    box->SetFocused(false);
    EXPECT_FALSE(box->IsSelection()) << "losing the focus drops the selection";
    EXPECT_EQ(host.caretHides, 1);
}

}
