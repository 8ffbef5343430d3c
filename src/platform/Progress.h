// Progress with cancel for long operations, and the wait cursor. The main window installs
// the display (its status-bar progress control, which turns Esc into a cancel request);
// without one, progress goes nowhere and nothing is ever cancelled.
#pragma once

#include <QList>

#include <functional>

class CProgressDisplay {
public:
    virtual ~CProgressDisplay() = default;
    // Shows the bar at 0. With allowCancel, Esc pressed from now on cancels.
    virtual void Begin(bool allowCancel) = 0;
    // Moves the bar; true when the user asked to cancel since the last call (only when
    // cancelling is allowed). 100 hides the bar, as does a cancel.
    virtual bool Percent(int percent) = 0;
    // Hides the bar; safe to call when it is hidden already.
    virtual void End() = 0;
};

// The installed display, or the one that shows nothing and never cancels.
CProgressDisplay& ProgressDisplay();
// Installs a display (not owned); nullptr goes back to the silent one.
void SetProgressDisplay(CProgressDisplay* display);

// One long operation's progress: begins on construction and ends on every way out, so a
// failed or cancelled operation never leaves the bar showing.
class CProgressScope {
public:
    explicit CProgressScope(bool allowCancel = true);
    ~CProgressScope();
    CProgressScope(const CProgressScope&) = delete;
    CProgressScope& operator=(const CProgressScope&) = delete;

    // True when the user asked to cancel; from then on it stays true without asking again.
    bool Step(int percent);
    bool Cancelled() const { return m_cancelled; }
    // The form the imaging library's status callbacks take: percent in, cancel out. Valid
    // while this scope lives.
    std::function<bool(int)> Callback();

private:
    bool m_cancelled = false;
};

// A display that records what it was shown and cancels when a test says so: at the first
// percent at or above a threshold, as if Esc had been pressed then.
class CScriptedProgress final : public CProgressDisplay {
public:
    void Begin(bool allowCancel) override;
    bool Percent(int percent) override;
    void End() override;

    // The next operation is cancelled at its first percent >= `percent` (when cancelling
    // is allowed); a negative value never cancels.
    void CancelAt(int percent) { m_cancelAt = percent; }

    bool Showing() const { return m_showing; }
    bool CancelAllowed() const { return m_allowCancel; }
    int Begins() const { return m_begins; }
    int Ends() const { return m_ends; }
    const QList<int>& Percents() const { return m_percents; }

private:
    int m_cancelAt = -1;
    bool m_showing = false;
    bool m_allowCancel = false;
    int m_begins = 0;
    int m_ends = 0;
    QList<int> m_percents;
};

// Shows the wait cursor while it lives. Nested ones count; the cursor goes back when the
// last ends. Without a GUI application (command-line tools, some tests) only the count is
// kept.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    bool m_overridden;
};
// How many wait cursors are showing now.
int WaitCursorDepth();
