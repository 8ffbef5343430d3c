// Menus, accelerator tables and icons of the language resource file, found by number:
// "menus/<id>.txt", "accelerators/<id>.txt", "icons/<id>.png" (the toolbars are read by the
// bars themselves).
#pragma once

#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QString>

struct MenuItem {
    enum Kind { Command, Separator, Popup, RecentFiles };
    Kind kind = Command;
    unsigned id = 0;
    QString text;
    QList<MenuItem> children;
};

struct Accelerator {
    unsigned id = 0;
    QKeySequence keys;
};

// The menu bar's popups; empty when the resource is missing.
QList<MenuItem> LoadMenuResource(unsigned id);
QList<Accelerator> LoadAcceleratorResource(unsigned id);
// The program's icon of that number ("icons/<id>.png").
QIcon LoadIconResource(unsigned id);
