// Resources of the application shell (menus and the icon); its command and string ids live
// with all the others in platform/CommandIds.h and platform/StringIds.h.
#pragma once

#include "platform/CommandIds.h"
#include "platform/StringIds.h"

enum : unsigned {
    IDR_MAINFRAME = 128,
    IDR_DOCTYPE = 129,
    IDR_BASEPOINT_MENU = 219,
    IDR_SPELLING_MENU = 275,
};
