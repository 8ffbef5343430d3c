// The main bar with its zoom box, the group, multipage and database bars, and the documents
// bar. They show what the main frame tells them; their commands go to the main frame.
#pragma once

#include "bars/CommandBar.h"

#include <QToolBar>

class QComboBox;
class QLineEdit;
class QTabBar;

enum : unsigned {
    IDC_ZOOM_BOX = 114,
    IDC_RECORD_NUMBER = 33012,
};

class CMainBar final : public CCommandBar {
    Q_OBJECT
public:
    // The zoom percentages before a view sends its own: 800% down to 100%, then 1/2 to 1/8.
    static constexpr int kInitialScaleRows = 15;
    static constexpr int kInitialScaleSelection = 7;

    explicit CMainBar(QWidget* parent);
    bool Create(const ActionForCommand& actionFor);

    // Replaces the rows with these percentages and selects `selection`; a null list changes
    // nothing.
    void SetScaleList(const int* percents, int count, int selection);
    void SetScaleSelIndex(int index);
    // The selected row; 1 when none is selected.
    int GetScaleSelIndex() const;
    QComboBox* ScaleBox() const { return m_scaleBox; }

signals:
    // The user chose a zoom row.
    void ScaleChosen();

protected:
    QWidget* CreateBox(unsigned id) override;

private:
    QComboBox* m_scaleBox = nullptr;
};

class CGroupBar final : public CCommandBar {
    Q_OBJECT
public:
    explicit CGroupBar(QWidget* parent);
    bool Create(const ActionForCommand& actionFor);
    // The group bar's tools are not the program's modes; nothing to release.
    void ResetButtons() override {}
    bool GetSnapToGrid() const;
    void SetSnapToGrid(bool on);
};

class CMultipageToolBar final : public CCommandBar {
    Q_OBJECT
public:
    explicit CMultipageToolBar(QWidget* parent);
    bool Create(const ActionForCommand& actionFor) { return CCommandBar::Create(actionFor); }
};

// The current record's number, shown only: the box never keeps the focus.
class CDatabaseBar final : public CCommandBar {
    Q_OBJECT
public:
    explicit CDatabaseBar(QWidget* parent);
    bool Create(const ActionForCommand& actionFor);
    void SetRecNum(int number);
    int GetRecNum() const;
    // Disabling also empties the box.
    void EnableRecNumEdit(bool enable);
    QLineEdit* RecNumBox() const { return m_recNum; }

protected:
    QWidget* CreateBox(unsigned id) override;

private:
    QLineEdit* m_recNum = nullptr;
};

// One tab per open document, in the order of the application's document list; choosing a tab
// asks for its document's window. The tabs carry the document as an opaque key.
class CDocumentsBar final : public QToolBar {
    Q_OBJECT
public:
    explicit CDocumentsBar(QWidget* parent);
    // Inserts the document's tab at `position` (the number of documents listed before it).
    void DocumentAdded(const void* doc, const QString& title, int position);
    void DocumentRemoved(const void* doc);
    void DocumentActivated(const void* doc);
    void DocumentTitleChanged(const void* doc, const QString& title);
    // Asks for the window of the selected tab's document.
    void ActivateSelDocument();
    int TabCount() const;
    QString TabText(int index) const;
    const void* TabDocument(int index) const;
    int CurrentTab() const;
    QTabBar* Tabs() const { return m_tabs; }

signals:
    void DocumentChosen(const void* doc);

private:
    int IndexOf(const void* doc) const;
    QTabBar* m_tabs;
};
