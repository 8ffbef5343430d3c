/*
 * Passes a long operation's progress to the installed display, or to a silent one, and counts
 * nested wait cursors. CProgressScope looks the display up again for each call, so the same
 * display should stay installed from a scope's Begin to its End.
 */
#include "platform/Progress.h"

#include "platform/ProcessState.h"

#include <QCursor>
#include <QGuiApplication>

namespace {
class SilentProgress final : public CProgressDisplay {
public:
    void Begin(bool) override {}
    bool Percent(int) override { return false; }
    void End() override {}
};

SilentProgress silent;
ProcessGlobal<CProgressDisplay*> installed{nullptr};
ProcessGlobal<int> waitDepth{0};
}

CProgressDisplay& ProgressDisplay() { return installed.get() ? *installed.get() : silent; }

void SetProgressDisplay(CProgressDisplay* display) { installed = display; }

CProgressScope::CProgressScope(bool allowCancel) { ProgressDisplay().Begin(allowCancel); }

CProgressScope::~CProgressScope() { ProgressDisplay().End(); }

bool CProgressScope::Step(int percent)
{
    // Percent reports a cancel request only once, so the answer is kept here and the display is
    // not asked again.
    if (!m_cancelled)
        m_cancelled = ProgressDisplay().Percent(percent);
    return m_cancelled;
}

std::function<bool(int)> CProgressScope::Callback()
{
    return [this](int percent) { return Step(percent); };
}

void CScriptedProgress::Begin(bool allowCancel)
{
    ++m_begins;
    m_showing = true;
    m_allowCancel = allowCancel;
}

bool CScriptedProgress::Percent(int percent)
{
    m_percents.append(percent);
    m_showing = percent < 100;
    // After CancelAt(50), the steps 20 and 45 go through and 60 cancels; the threshold is then
    // back at -1, so later steps go through again.
    if (m_allowCancel && m_cancelAt >= 0 && percent >= m_cancelAt) {
        // One Esc press cancels one operation.
        m_cancelAt = -1;
        m_showing = false;
        return true;
    }
    return false;
}

void CScriptedProgress::End()
{
    ++m_ends;
    m_showing = false;
}

// Remembers whether this object pushed a cursor on Qt's override stack, so that the destructor
// pops only what was pushed.
CWaitCursor::CWaitCursor() : m_overridden(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
{
    ++waitDepth.get();
    if (m_overridden)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

CWaitCursor::~CWaitCursor()
{
    --waitDepth.get();
    if (m_overridden)
        QGuiApplication::restoreOverrideCursor();
}

int WaitCursorDepth() { return waitDepth.get(); }
