// Menus of the language resource file: "menus/<id>.txt", read into a tree of items that a
// window turns into its own menu. A line is "POPUP<TAB>text" (its items follow until "END"),
// "ITEM<TAB>id<TAB>text", "SEPARATOR" or "RECENT" (where the recent files go); "#" starts a
// comment and "&" marks the access key.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct MenuItem {
    enum Kind { Command, Separator, Popup, RecentFiles };
    Kind kind = Command;
    // 0 for anything but a command.
    unsigned id = 0;
    QString text;
    // A popup's items.
    QList<MenuItem> children;
    bool IsPopup() const { return kind == Popup; }
    bool IsSeparator() const { return kind == Separator; }
};

// Parses the text form; false for a line it does not understand, a command without an id, an
// END without its popup, a popup left open or without items, or no item at all.
bool ParseMenuText(const QByteArray& text, QList<MenuItem>* items);
// The menu of that number; empty when the resource file has none or it is not well formed.
QList<MenuItem> LoadMenuResource(unsigned id);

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
    const QList<MenuItem>& Items() const { return m_items; }

private:
    QList<MenuItem> m_items;
};
