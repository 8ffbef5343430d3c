// An up-down button pair standing beside an edit. It keeps no position of its own: each click
// reports a position change the way the dialogs' logic expects it, up as -1 and down as +1.
#pragma once

#include <QWidget>

class QToolButton;

class CSpinButton : public QWidget {
    Q_OBJECT
public:
    explicit CSpinButton(QWidget* parent = nullptr);
    QToolButton* UpButton() const { return m_up; }
    QToolButton* DownButton() const { return m_down; }

signals:
    void deltaPos(int iDelta);

private:
    QToolButton* m_up;
    QToolButton* m_down;
};
