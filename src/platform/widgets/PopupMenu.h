// A pop-up menu of the resource file as a Qt menu whose items send their command ids.
#pragma once

#include "platform/MenuResource.h"

#include <functional>
#include <map>

class QMenu;
class QWidget;

// The popup's items in order; an item whose id the states name takes that enabled flag,
// every other item is enabled.
QMenu* BuildPopupMenu(const MenuItem& popup, QWidget* parent, const std::function<void(unsigned)>& onCommand,
                      const std::map<unsigned, bool>& states = {});
