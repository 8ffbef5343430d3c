/*
 * Turns Qt key events into Win32-style key-down and character messages, and answers which modifier
 * keys are down. TranslateKeyPress gets the key's code from VirtualKeyOf, which computes letters,
 * digits and function keys and looks the rest up in two tables, then appends the typed bytes.
 * KeyStateScope puts an event's modifiers into one process-wide optional that GetKeyState reads
 * first, so a handler has to run inside the scope to see the state of its own event.
 */
#include "platform/KeyInput.h"

#include "platform/ProcessState.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <algorithm>

namespace {

// Empty means no event is in hand. An engaged value without modifiers is different: GetKeyState
// then answers 0 and does not ask Qt.
ProcessGlobal<std::optional<Qt::KeyboardModifiers>> g_eventModifiers{std::nullopt};

struct KeyCode {
    int key;
    unsigned vk;
};

constexpr KeyCode kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},          {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR},    {Qt::Key_Return, VK_RETURN},    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},    {Qt::Key_Control, VK_CONTROL},  {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},    {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},    {Qt::Key_PageUp, VK_PRIOR},     {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},        {Qt::Key_Home, VK_HOME},        {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},          {Qt::Key_Right, VK_RIGHT},      {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, VK_SNAPSHOT}, {Qt::Key_Insert, VK_INSERT},    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Help, VK_HELP},      {Qt::Key_Menu, VK_APPS},        {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},
};

constexpr KeyCode kKeypadKeys[] = {
    {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},     {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Period, VK_DECIMAL},    {Qt::Key_Comma, VK_DECIMAL}, {Qt::Key_Slash, VK_DIVIDE},
};

// 0 can stand for "not found" because no entry in either table has the code 0.
unsigned Find(const KeyCode* begin, const KeyCode* end, int key)
{
    const KeyCode* found = std::find_if(begin, end, [key](const KeyCode& k) { return k.key == key; });
    return found == end ? 0 : found->vk;
}

// Characters that Win32 types for these keys whatever the text the platform attaches.
std::optional<char> FixedCharacter(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return '\r';
    case Qt::Key_Backspace: return '\b';
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return '\t';
    case Qt::Key_Escape: return '\x1B';
    default: return std::nullopt;
    }
}

Qt::KeyboardModifier ModifierOfKey(int key)
{
    switch (key) {
    case Qt::Key_Shift: return Qt::ShiftModifier;
    case Qt::Key_Control: return Qt::ControlModifier;
    case Qt::Key_Alt: return Qt::AltModifier;
    default: return Qt::NoModifier;
    }
}

void AppendBytes(std::vector<CharMessage>& out, const QByteArray& bytes, unsigned repeat)
{
    for (const char byte : bytes)
        out.push_back({static_cast<unsigned char>(byte), repeat, 0});
}

} // namespace

unsigned VirtualKeyOf(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad test has to come before the plain digits, which would otherwise take the key:
    // Key_5 gives 0x60 + 5 = 0x65 with the keypad modifier and 0x35 without it. Keypad keys that
    // are neither digits nor operators, such as Enter, fall through to the general table.
    if (modifiers & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return VK_NUMPAD0 + static_cast<unsigned>(key - Qt::Key_0);
        if (const unsigned vk = Find(std::begin(kKeypadKeys), std::end(kKeypadKeys), key))
            return vk;
    }
    // Qt's values for these keys are their upper-case ASCII codes, so Key_A is already 0x41.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<unsigned>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + static_cast<unsigned>(key - Qt::Key_F1);
    return Find(std::begin(kKeys), std::end(kKeys), key);
}

std::vector<CharMessage> TranslateText(const QString& text, unsigned repeat)
{
    std::vector<CharMessage> out;
    AppendBytes(out, text.toUtf8(), repeat);
    return out;
}

std::vector<CharMessage> TranslateKeyPress(const QKeyEvent& event)
{
    std::vector<CharMessage> out;
    if (event.type() != QEvent::KeyPress)
        return out;
    // A count below 1 is raised, so no message carries a repeat of 0.
    const unsigned repeat = static_cast<unsigned>(std::max(1, event.count()));
    const int key = event.key();
    // A key without a code, such as an accented letter, skips the key-down but can still type its
    // text below.
    if (const unsigned vk = VirtualKeyOf(key, event.modifiers()))
        out.push_back({vk, repeat, 1});
    // Backspace comes out as {8, repeat, 1} and then {8, repeat, 0}; only the last field tells the
    // key-down from the character.
    if (const std::optional<char> fixed = FixedCharacter(key))
        AppendBytes(out, QByteArray(1, *fixed), repeat);
    else if (key != Qt::Key_Delete)
        AppendBytes(out, event.text().toUtf8(), repeat);
    return out;
}

Qt::KeyboardModifiers KeyEventModifiers(const QKeyEvent& event)
{
    Qt::KeyboardModifiers modifiers = event.modifiers();
    const Qt::KeyboardModifier own = ModifierOfKey(event.key());
    // The event's own key is forced in or out whatever the platform reported, so a Shift release
    // that still lists Shift comes out without it. For other keys own is NoModifier and both
    // operations change nothing.
    if (event.type() == QEvent::KeyPress)
        modifiers |= own;
    else if (event.type() == QEvent::KeyRelease)
        modifiers &= ~Qt::KeyboardModifiers(own);
    return modifiers;
}

short GetKeyState(int virtualKey)
{
    Qt::KeyboardModifier wanted = Qt::NoModifier;
    switch (virtualKey) {
    case VK_SHIFT: wanted = Qt::ShiftModifier; break;
    case VK_CONTROL: wanted = Qt::ControlModifier; break;
    case VK_MENU: wanted = Qt::AltModifier; break;
    default: return 0;
    }
    const std::optional<Qt::KeyboardModifiers>& inEvent = g_eventModifiers.get();
    Qt::KeyboardModifiers modifiers;
    // With no application object, or one without a GUI, the cast gives null and modifiers stays
    // empty, so the answer is 0.
    if (inEvent)
        modifiers = *inEvent;
    else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        modifiers = QGuiApplication::keyboardModifiers();
    return (modifiers & wanted) ? static_cast<short>(0x8000) : static_cast<short>(0);
}

// Keeps the value that was in force, so nested scopes unwind: the end of an inner scope brings
// back the outer event's modifiers. Scopes must therefore end in the reverse order of their start.
KeyStateScope::KeyStateScope(Qt::KeyboardModifiers modifiers) : m_previous(g_eventModifiers.get())
{
    g_eventModifiers = modifiers;
}

KeyStateScope::~KeyStateScope()
{
    g_eventModifiers = m_previous;
}
