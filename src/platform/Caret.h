// The text caret of a window, as Win32 keeps it: one solid caret at a time, created hidden,
// shown only while its hide count is 0, at a position and size in client pixels. Qt has no
// caret for a window that paints itself, so the window draws this one: it asks IsDrawn and
// Rect when painting and is told which areas to repaint when either changes.
#pragma once

#include "platform/Geometry.h"

#include <functional>

class CCaret {
public:
    // Replaces any caret by a solid one of that size; 0 for a side means one pixel (the
    // border width). The new caret is hidden once: one Show makes it visible.
    void Create(int width, int height);
    void Destroy();
    bool Exists() const { return m_exists; }

    // Both fail without a caret. Show never takes the count below 0; Hide adds to it.
    bool Show();
    bool Hide();
    int HideCount() const { return m_hideCount; }
    bool IsVisible() const { return m_exists && m_hideCount == 0; }

    // Moving the caret shows it at once in its lit phase, as typing expects.
    bool SetPos(CPoint position);
    CPoint GetPos() const { return m_position; }
    CSize GetSize() const { return m_size; }
    CRect Rect() const { return CRect(m_position, m_size); }

    // Blinking: the window's timer calls Blink every BlinkInterval milliseconds; the caret is
    // drawn while visible and in its lit phase.
    void Blink();
    bool IsDrawn() const { return IsVisible() && m_lit; }
    // Half the desktop's flash period; 0 when the desktop asks for a caret that does not blink.
    static int BlinkInterval();

    // Called with each area of the client that changed its look: where the caret was drawn
    // before a change, and where it is drawn after it.
    void SetRepaintHandler(std::function<void(const CRect&)> repaint) { m_repaint = std::move(repaint); }

private:
    // Runs a change and repaints what it changed on the screen.
    template <typename Change> void Update(Change&& change);

    bool m_exists = false;
    int m_hideCount = 0;
    CPoint m_position;
    CSize m_size;
    bool m_lit = true;
    std::function<void(const CRect&)> m_repaint;
};
