/*
 * Links each command id's QAction to a chain of targets, both for running commands and for
 * refreshing their state. Execute offers a command to the targets in order until one handles it,
 * and UpdateAll asks the same chain for each action's state. Commands and user input only restart
 * a single-shot 50 ms timer, so a burst ends in one update.
 */
#include "app/CommandRouter.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>

CCommandRouter::CCommandRouter(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, [this] { UpdateAll(); });
    // Installed on the application object, the filter sees input for its widgets; the application
    // must exist before the router.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

bool CCommandRouter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
        ScheduleUpdate();
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

QAction* CCommandRouter::Action(unsigned id, const QString& text)
{
    if (QAction* existing = m_actions.value(id)) {
        // A later text only fills an empty one.
        if (existing->text().isEmpty() && !text.isEmpty())
            existing->setText(text);
        return existing;
    }
    auto* action = new QAction(text, this);
    action->setObjectName(QString::number(id));
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
    m_actions.insert(id, action);
    return action;
}

bool CCommandRouter::Execute(unsigned id)
{
    bool handled = false;
    if (m_chain) {
        for (CCmdTarget* target : m_chain()) {
            if (target && target->OnCmdMsg(id)) {
                handled = true;
                break;
            }
        }
    }
    ScheduleUpdate();
    return handled;
}

void CCommandRouter::UpdateAll()
{
    if (m_paused || !m_chain)
        return;
    const QList<CCmdTarget*> chain = m_chain();
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        CCmdUI ui(it.key());
        for (CCmdTarget* target : chain)
            if (target && target->OnUpdateCmdUI(ui))
                break;
        QAction* action = it.value();
        // A command for which no handler set an enabled state is disabled.
        action->setEnabled(ui.EnableChanged() && ui.IsEnabled());
        if (const auto check = ui.Check()) {
            action->setCheckable(true);
            action->setChecked(*check != 0);
        }
        if (const auto text = ui.Text())
            action->setText(*text);
    }
}

void CCommandRouter::Pause(bool paused)
{
    // ScheduleUpdate can still start the timer during a pause; UpdateAll then returns early.
    // Resuming schedules nothing itself.
    m_paused = paused;
    if (paused)
        m_timer.stop();
}

void CCommandRouter::Watch(QMenu* menu)
{
    connect(menu, &QMenu::aboutToShow, this, [this] { UpdateAll(); });
}
