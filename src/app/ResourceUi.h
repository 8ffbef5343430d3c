// Accelerator tables and icons of the language resource file, found by number:
// "accelerators/<id>.txt", "icons/<id>.png" (menus are platform/MenuResource.h; the toolbars are
// read by the bars themselves).
#pragma once

#include "platform/MenuResource.h"

#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QString>


struct Accelerator {
    unsigned id = 0;
    QKeySequence keys;
};

QList<Accelerator> LoadAcceleratorResource(unsigned id);
// The program's icon of that number ("icons/<id>.png").
QIcon LoadIconResource(unsigned id);
