// Keyboard input as the program's objects expect it: a key press becomes a key-down with the
// Win32 virtual-key code and then one character message per byte of the UTF-8 text it types,
// and GetKeyState answers the modifiers of the event being handled.
#pragma once

#include <QString>
#include <Qt>

#include <optional>
#include <vector>

class QKeyEvent;

// Virtual-key codes, with their Win32 values. Letters and digits are their upper-case ASCII.
enum : unsigned {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_CLEAR = 0x0C,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_HELP = 0x2F,
    VK_APPS = 0x5D,
    VK_NUMPAD0 = 0x60,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
};

// One OnChar call: (code, repeat count, 1) for a key-down, (byte, repeat count, 0) for a
// character.
struct CharMessage {
    unsigned code = 0;
    unsigned repeat = 1;
    unsigned virtualKey = 0;
    friend bool operator==(const CharMessage&, const CharMessage&) = default;
};

// The virtual-key code of a Qt key (keypad digits and operators by the keypad modifier); 0
// for a key that has none here.
unsigned VirtualKeyOf(int key, Qt::KeyboardModifiers modifiers);

// A key press: its key-down when the key has a virtual-key code, then its characters. Enter,
// Backspace, Tab (Shift+Tab too) and Esc type 13, 8, 9 and 27 whatever the platform's text;
// Delete types nothing. A release gives nothing.
std::vector<CharMessage> TranslateKeyPress(const QKeyEvent& event);
// Characters arriving without a key (an input method's result): one message per UTF-8 byte.
std::vector<CharMessage> TranslateText(const QString& text, unsigned repeat = 1);

// The modifiers while the event is handled: a press of a modifier key already counts it down,
// its release up, as the key state is after the message on Win32.
Qt::KeyboardModifiers KeyEventModifiers(const QKeyEvent& event);

// GetKeyState for VK_SHIFT, VK_CONTROL and VK_MENU: negative (high bit set) when down, else 0.
// Inside a KeyStateScope it answers the modifiers of the event in hand; outside any, those of
// the last input event the application processed. Other keys answer 0.
short GetKeyState(int virtualKey);

// Makes GetKeyState answer from an event for as long as the event is being handled.
class KeyStateScope {
public:
    explicit KeyStateScope(Qt::KeyboardModifiers modifiers);
    explicit KeyStateScope(const QKeyEvent& event) : KeyStateScope(KeyEventModifiers(event)) {}
    ~KeyStateScope();
    KeyStateScope(const KeyStateScope&) = delete;
    KeyStateScope& operator=(const KeyStateScope&) = delete;

private:
    std::optional<Qt::KeyboardModifiers> m_previous;
};
