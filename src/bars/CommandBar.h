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

private:
    unsigned m_resourceId;
    QActionGroup m_tools;
    QList<QActionGroup*> m_choices;
    QList<QAction*> m_buttons;
};

class CMainBar final : public CCommandBar {
public:
    explicit CMainBar(QWidget* parent);
    bool Create(const ActionForCommand& actionFor);
};

class CTextStyleBar final : public CCommandBar {
public:
    explicit CTextStyleBar(QWidget* parent);
    bool Create(const ActionForCommand& actionFor);
};

class CDrawingToolsBar final : public CCommandBar {
public:
    explicit CDrawingToolsBar(QWidget* parent);
    bool Create(const ActionForCommand& actionFor);
};

class CGroupBar final : public CCommandBar {
public:
    explicit CGroupBar(QWidget* parent);
    bool Create(const ActionForCommand& actionFor);
    // The group bar's tools are not the program's modes; nothing to release.
    void ResetButtons() override {}
    void SetSnapToGrid(bool on);
};

class CMultipageToolBar final : public CCommandBar {
public:
    explicit CMultipageToolBar(QWidget* parent);
    bool Create(const ActionForCommand& actionFor) { return CCommandBar::Create(actionFor); }
};

class CDatabaseBar final : public CCommandBar {
public:
    explicit CDatabaseBar(QWidget* parent);
    bool Create(const ActionForCommand& actionFor) { return CCommandBar::Create(actionFor); }
};

// One tab per open document; choosing a tab asks for its document's window. The tabs carry
// the document as an opaque key.
class CDocumentsBar final : public QToolBar {
    Q_OBJECT
public:
    explicit CDocumentsBar(QWidget* parent);
    void DocumentAdded(const void* doc, const QString& title);
    void DocumentRemoved(const void* doc);
    void DocumentActivated(const void* doc);
    void DocumentTitleChanged(const void* doc, const QString& title);
    int TabCount() const;
    QString TabText(int index) const;

signals:
    void DocumentChosen(const void* doc);

private:
    int IndexOf(const void* doc) const;
    QTabBar* m_tabs;
};
