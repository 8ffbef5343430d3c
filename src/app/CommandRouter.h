// One QAction per command id. A triggered action goes to the first target of the chain that
// handles it (view, document, child frame, main frame, application); the update handlers of
// the same chain set every action's state when a menu opens, after each command and on a
// coalesced timer, which the user's mouse and key input also starts: a gesture in the view
// (a frame drawn, a point set) changes what the commands may do without being a command.
#pragma once

#include "platform/CommandUpdate.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

class QAction;
class QMenu;

class CCommandRouter : public QObject {
    Q_OBJECT
public:
    using Chain = std::function<QList<CCmdTarget*>()>;
    explicit CCommandRouter(QObject* parent = nullptr);

    void SetChain(Chain chain) { m_chain = std::move(chain); }
    // The command's action, made on first use with the text given then.
    QAction* Action(unsigned id, const QString& text = QString());
    QAction* Find(unsigned id) const { return m_actions.value(id); }
    // False when no target handled it.
    bool Execute(unsigned id);
    // The state of every action from the update handlers.
    void UpdateAll();
    // A burst of changes gives one update soon after.
    void ScheduleUpdate() { m_timer.start(); }
    // Long operations stop the updates; nothing else runs while progress shows.
    void Pause(bool paused);
    // Updates the actions when the menu is about to show.
    void Watch(QMenu* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Chain m_chain;
    QHash<unsigned, QAction*> m_actions;
    QTimer m_timer;
    bool m_paused = false;
};
