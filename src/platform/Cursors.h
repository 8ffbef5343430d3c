// Mouse cursors: the system's standard ones by their Win32 ids, and the program's own by
// number from the language resource file.
#pragma once

#include <QCursor>

// Standard cursor ids.
enum : int {
    IDC_ARROW = 32512,
    IDC_IBEAM = 32513,
    IDC_WAIT = 32514,
    IDC_CROSS = 32515,
    IDC_UPARROW = 32516,
    IDC_SIZENWSE = 32642,
    IDC_SIZENESW = 32643,
    IDC_SIZEWE = 32644,
    IDC_SIZENS = 32645,
    IDC_SIZEALL = 32646,
    IDC_NO = 32648,
};

// The standard cursor of that id; the arrow for an unknown id.
QCursor LoadStandardCursor(int id);

// The program's cursor of that number: "cursors/<number>.png" in the language resource file,
// its hot spot taken from the PNG's text keys "HotspotX" and "HotspotY" (the image's centre
// when they are missing). A cursor that cannot be loaded gives the arrow, never an invisible
// pointer; CursorResourceExists tells them apart.
QCursor LoadCursor(unsigned id);
bool CursorResourceExists(unsigned id);
