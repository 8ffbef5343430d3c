// Key presses as the objects receive them: the key-down with its virtual-key code, then one
// character per UTF-8 byte, and GetKeyState answering from the event in hand.
#include "platform/KeyInput.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

// Feeds a hand-made Qt event to the translation, so no window or event loop is needed.
std::vector<CharMessage> Press(int key, Qt::KeyboardModifiers modifiers, const QString& text, bool autoRepeat = false,
                               quint16 count = 1)
{
    const QKeyEvent event(QEvent::KeyPress, key, modifiers, text, autoRepeat, count);
    return TranslateKeyPress(event);
}

// The third field tells the two kinds of message apart: 1 is a key-down, 0 a character. Without it
// Down('A') and Char('A') would be equal, as both carry 65.
CharMessage Down(unsigned vk, unsigned repeat = 1)
{
    return {vk, repeat, 1};
}

// Takes one byte of the text, not one character, so an e acute is expected as two of these
// messages.
CharMessage Char(unsigned byte, unsigned repeat = 1)
{
    return {byte, repeat, 0};
}

TEST(KeyInputTest, KeyPressesBecomeKeyDownsAndCharacters)
{
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        std::vector<CharMessage> expected;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // The key-down comes from the key and the characters from the text, so either may be missing:
    // arrows give no character, and Key_Eacute gives no key-down. Backspace, Enter, Tab and Esc
    // have fixed characters whatever Qt supplies, so Enter with "\n" and keypad Enter with "\r"
    // both end as 13. Delete is the opposite case: its 0x7F text is dropped.
    const Case cases[] = {
        {"a", Qt::Key_A, none, "a", {Down('A'), Char('a')}},
        {"Shift+a", Qt::Key_A, Qt::ShiftModifier, "A", {Down('A'), Char('A')}},
        {"Ctrl+c", Qt::Key_C, Qt::ControlModifier, QString(QChar(3)), {Down('C'), Char(3)}},
        {"7", Qt::Key_7, none, "7", {Down('7'), Char('7')}},
        {"keypad 7", Qt::Key_7, Qt::KeypadModifier, "7", {Down(VK_NUMPAD0 + 7), Char('7')}},
        {"keypad +", Qt::Key_Plus, Qt::KeypadModifier, "+", {Down(VK_ADD), Char('+')}},
        {"space", Qt::Key_Space, none, " ", {Down(VK_SPACE), Char(' ')}},
        {"Left", Qt::Key_Left, none, "", {Down(VK_LEFT)}},
        {"Shift+Right", Qt::Key_Right, Qt::ShiftModifier, "", {Down(VK_RIGHT)}},
        {"Ctrl+Shift+End", Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier, "", {Down(VK_END)}},
        {"Home", Qt::Key_Home, none, "", {Down(VK_HOME)}},
        {"Up", Qt::Key_Up, none, "", {Down(VK_UP)}},
        {"Down", Qt::Key_Down, none, "", {Down(VK_DOWN)}},
        {"PageUp", Qt::Key_PageUp, none, "", {Down(VK_PRIOR)}},
        {"PageDown", Qt::Key_PageDown, none, "", {Down(VK_NEXT)}},
        {"Insert", Qt::Key_Insert, none, "", {Down(VK_INSERT)}},
        {"F5", Qt::Key_F5, none, "", {Down(VK_F1 + 4)}},
        {"Delete types nothing", Qt::Key_Delete, none, "\x7f", {Down(VK_DELETE)}},
        {"Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier, "\x7f", {Down(VK_DELETE)}},
        {"Backspace", Qt::Key_Backspace, none, "", {Down(VK_BACK), Char(8)}},
        {"Enter", Qt::Key_Return, none, "\n", {Down(VK_RETURN), Char(13)}},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", {Down(VK_RETURN), Char(13)}},
        {"Tab", Qt::Key_Tab, none, "\t", {Down(VK_TAB), Char(9)}},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, "", {Down(VK_TAB), Char(9)}},
        {"Esc", Qt::Key_Escape, none, "", {Down(VK_ESCAPE), Char(27)}},
        {"Shift alone", Qt::Key_Shift, Qt::ShiftModifier, "", {Down(VK_SHIFT)}},
        {"e acute", Qt::Key_Eacute, none, QString::fromUtf8("\xC3\xA9"), {Char(0xC3), Char(0xA9)}},
        {"euro by AltGr", Qt::Key_E, Qt::GroupSwitchModifier, QString::fromUtf8("\xE2\x82\xAC"),
         {Down('E'), Char(0xE2), Char(0x82), Char(0xAC)}},
        {"outside the basic plane", Qt::Key_unknown, none, QString::fromUtf8("\xF0\x9F\x98\x80"),
         {Char(0xF0), Char(0x9F), Char(0x98), Char(0x80)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Press(c.key, c.modifiers, c.text), c.expected) << c.name;

    // Three repeats arrive in one event and stay two messages with a count of 3; they are not
    // unrolled into six.
    EXPECT_EQ(Press(Qt::Key_X, Qt::NoModifier, "x", true, 3), (std::vector<CharMessage>{Down('X', 3), Char('x', 3)}))
        << "the repeat count goes with every message";
    // The release carries the text "a" as well, so translating it would type the letter twice.
    const QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_TRUE(TranslateKeyPress(release).empty());
    // Text without a key gives characters alone, with no key-down before them.
    EXPECT_EQ(TranslateText(QString::fromUtf8("\xC3\xA9!")),
              (std::vector<CharMessage>{Char(0xC3), Char(0xA9), Char('!')}));
}

TEST(KeyInputTest, KeyStateAnswersFromTheEventInHand)
{
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0) << "no key is down in a test";
    const QKeyEvent shiftCtrlLeft(QEvent::KeyPress, Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
    {
        // While the scope lives, GetKeyState answers from this event's modifiers; its destructor
        // puts back what held before, so the braces here decide when that happens.
        KeyStateScope scope(shiftCtrlLeft);
        // A pressed key sets the top bit of a 16-bit value. Callers may test for a negative number
        // or mask with 0x8000, and both ways must work.
        EXPECT_LT(GetKeyState(VK_SHIFT), 0);
        EXPECT_TRUE(GetKeyState(VK_CONTROL) & 0x8000);
        EXPECT_EQ(GetKeyState(VK_MENU), 0);
        EXPECT_EQ(GetKeyState(VK_LEFT), 0) << "only the modifiers are answered";
        {
            // An inner scope replaces the outer one and does not add to it, so Shift reads as up
            // although the outer event holds it.
            KeyStateScope inner(Qt::AltModifier);
            EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
            EXPECT_LT(GetKeyState(VK_MENU), 0);
        }
        EXPECT_LT(GetKeyState(VK_SHIFT), 0) << "the outer event again";
    }
    EXPECT_EQ(GetKeyState(VK_CONTROL), 0);

    // X11 reports a modifier key's own press without it; the state after the press has it.
    const QKeyEvent ctrlPress(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(KeyEventModifiers(ctrlPress), Qt::ControlModifier);
    // On release it is the other way round: the event still lists Control, which has to be taken
    // out, while Shift stays because it is still held.
    const QKeyEvent ctrlRelease(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(KeyEventModifiers(ctrlRelease), Qt::ShiftModifier);
}

} // namespace
