// Menus of the language resource file: "menus/<id>.txt", read into a tree of items that a
// window turns into its own menu.
#pragma once

#include <QString>

#include <vector>

struct MenuItem {
    // 0 for a popup or a separator.
    unsigned id = 0;
    QString text;
    bool separator = false;
    // A popup's items.
    std::vector<MenuItem> items;
    bool IsPopup() const { return !separator && id == 0; }
};

class CMenu {
public:
    // False, leaving the menu empty, when the resource file has no such menu or it is not
    // well formed.
    bool LoadMenu(unsigned id);
    void DestroyMenu() { m_items.clear(); }
    bool IsLoaded() const { return !m_items.empty(); }
    int GetMenuItemCount() const { return int(m_items.size()); }
    // The popup at that position; null for a position out of range or an item that is no
    // popup.
    const MenuItem* GetSubMenu(int position) const;
    const std::vector<MenuItem>& Items() const { return m_items; }

private:
    std::vector<MenuItem> m_items;
};

// Parses the text form above; false for a line it does not understand.
bool ParseMenuText(const QByteArray& text, std::vector<MenuItem>* items);
