#include "platform/widgets/PopupMenu.h"

#include <QMenu>

QMenu* BuildPopupMenu(const MenuItem& popup, QWidget* parent, const std::function<void(unsigned)>& onCommand,
                      const std::map<unsigned, bool>& states)
{
    auto* menu = new QMenu(parent);
    for (const MenuItem& item : popup.children) {
        if (item.IsSeparator()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item.text);
        action->setData(item.id);
        const auto state = states.find(item.id);
        action->setEnabled(state == states.end() || state->second);
        const unsigned id = item.id;
        QObject::connect(action, &QAction::triggered, menu, [onCommand, id] {
            if (onCommand)
                onCommand(id);
        });
    }
    return menu;
}
