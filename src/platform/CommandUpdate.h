// Command routing by command id: the state an update handler gives a command (enabled,
// checked, text), the table that maps ids to a class's handlers, and the routing helpers.
// The frame asks each target in turn (view, document, frame, application) until one handles
// the id, then applies the collected state to the command's menu items and tool buttons.
#pragma once

#include "platform/WinTypes.h"

#include <optional>
#include <span>

class CCmdUI {
public:
    explicit CCmdUI(unsigned id) : m_nID(id) {}

    unsigned m_nID;

    void Enable(bool on = true) { m_enabled = on; m_enableChanged = true; }
    // 0 unchecked, 1 checked, 2 indeterminate.
    void SetCheck(int check = 1) { m_check = check; }
    void SetRadio(bool on = true) { m_check = on ? 1 : 0; }
    void SetText(const CString& text) { m_text = text; }

    bool IsEnabled() const { return m_enabled; }
    // A command that no handler enabled or disabled has no handler at all, and the frame
    // disables it.
    bool EnableChanged() const { return m_enableChanged; }
    // Unset when no handler spoke: the item keeps what it shows.
    std::optional<int> Check() const { return m_check; }
    std::optional<CString> Text() const { return m_text; }

private:
    bool m_enabled = false;
    bool m_enableChanged = false;
    std::optional<int> m_check;
    std::optional<CString> m_text;
};

// One row of a class's command table: the id, the handler that runs the command and the
// update handler that sets its state; either may be null.
template <typename Target> struct CommandEntry {
    unsigned id;
    void (Target::*onCommand)() = nullptr;
    void (Target::*onUpdate)(CCmdUI*) = nullptr;
};
template <typename Target> using CommandTable = std::span<const CommandEntry<Target>>;

// Runs the command's handler; false when the table has no handler for the id, so that
// routing goes on to the next target.
template <typename Target> bool RouteCommand(Target& target, CommandTable<Target> table, unsigned id)
{
    for (const CommandEntry<Target>& entry : table) {
        if (entry.id == id && entry.onCommand) {
            (target.*entry.onCommand)();
            return true;
        }
    }
    return false;
}

// Runs the command's update handler. A command with a handler but no update handler is
// enabled, as the framework does, so a plain command needs no update entry.
template <typename Target> bool RouteUpdate(Target& target, CommandTable<Target> table, CCmdUI& ui)
{
    for (const CommandEntry<Target>& entry : table) {
        if (entry.id != ui.m_nID)
            continue;
        if (entry.onUpdate) {
            (target.*entry.onUpdate)(&ui);
            return true;
        }
        if (entry.onCommand) {
            ui.Enable(true);
            return true;
        }
    }
    return false;
}

// Something commands are routed to.
class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;
    // True when this target ran the command.
    virtual bool OnCmdMsg(unsigned /*id*/) { return false; }
    // True when this target set the command's state.
    virtual bool OnUpdateCmdUI(CCmdUI& /*ui*/) { return false; }
};
