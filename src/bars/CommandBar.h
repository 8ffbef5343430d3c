// A toolbar made from a toolbar resource of the language resource file, and the bars of the
// main window built on it. Each button is the action of its command id, which the main frame
// gives; the boxes that stand in a bar come with the bars' own classes.
#pragma once

#include <QActionGroup>
#include <QList>
#include <QString>
#include <QToolBar>

#include <functional>

class QAction;
class QTabBar;

using ActionForCommand = std::function<QAction*(unsigned id, const QString& tip)>;

class CCommandBar : public QToolBar {
    Q_OBJECT
public:
    // The buttons of `checkGroup` are one exclusive group of tools (one down at a time, a
    // click on the one down keeps it down); those of `checkBoxes` toggle on their own.
    CCommandBar(unsigned resourceId, const QString& title, QWidget* parent);
    // Each of `choiceGroups` is a set of buttons of which one is down (alignment, say); the
    // program mode does not release them.
    bool Create(const ActionForCommand& actionFor, const QList<unsigned>& checkGroup = {},
                const QList<unsigned>& checkBoxes = {}, const QList<QList<unsigned>>& choiceGroups = {});

    unsigned ResourceId() const { return m_resourceId; }
    // Releases the tool buttons of this bar (the main frame calls it when the program mode
    // leaves the bar's tools).
    virtual void ResetButtons();
    QAction* ButtonAction(unsigned id) const;

protected:
    // The box that stands in the bar at a BOX line of the toolbar resource; null leaves that
    // place empty.
    virtual QWidget* CreateBox(unsigned id);

private:
    unsigned m_resourceId;
    QActionGroup m_tools;
    QList<QActionGroup*> m_choices;
    QList<QAction*> m_buttons;
};
