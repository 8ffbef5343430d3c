/*
 * Reads a menu from its line-based text into a tree of MenuItem values, which CMenu keeps.
 * ParseMenuText goes through the lines once with a stack of open lists: POPUP pushes one, END pops
 * it, and other items join the innermost. It writes its output only on success, and
 * LoadMenuResource turns a failure into an empty list.
 */
#include "platform/MenuResource.h"

#include "platform/LanguageResources.h"

#include <QFile>

bool ParseMenuText(const QByteArray& text, QList<MenuItem>* items)
{
    QList<MenuItem> top;
    // The popups open at each level, outermost first; the pointers stay valid because only
    // the innermost list grows.
    QList<QList<MenuItem>*> open{&top};
    for (QByteArray line : text.split('\n')) {
        // This removes indentation and also a trailing tab, so an ITEM with a number but an empty
        // text is left with two fields and refused below.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.split('\t');
        const QByteArray& word = fields[0];
        MenuItem item;
        if (word == "END") {
            // The top list stays at the bottom of the stack, so a size of 1 means there is no
            // popup to close.
            if (open.size() < 2 || open.last()->isEmpty())
                return false;
            open.removeLast();
            continue;
        }
        if (word == "POPUP") {
            item.kind = MenuItem::Popup;
            item.text = QString::fromUtf8(fields.value(1));
            open.last()->append(item);
            // append copied the item, so the address must be that of the copy in the list, not of
            // the local.
            open.append(&open.last()->last().children);
            continue;
        }
        if (word == "SEPARATOR") {
            item.kind = MenuItem::Separator;
        } else if (word == "RECENT") {
            item.kind = MenuItem::RecentFiles;
        } else if (word == "ITEM") {
            bool ok = false;
            item.id = fields.value(1).toUInt(&ok);
            if (!ok || item.id == 0 || fields.size() < 3)
                return false;
            item.text = QString::fromUtf8(fields[2]);
        } else {
            return false;
        }
        open.last()->append(item);
    }
    if (open.size() != 1 || top.isEmpty())
        return false;
    *items = std::move(top);
    return true;
}

QList<MenuItem> LoadMenuResource(unsigned id)
{
    QFile file(LanguageResourcePath(QStringLiteral("menus/%1.txt").arg(id)));
    QList<MenuItem> items;
    if (!file.open(QIODevice::ReadOnly) || !ParseMenuText(file.readAll(), &items))
        return {};
    return items;
}

bool CMenu::LoadMenu(unsigned id)
{
    m_items = LoadMenuResource(id);
    return !m_items.isEmpty();
}

const MenuItem* CMenu::GetSubMenu(int position) const
{
    // Positions count every top-level entry, separators included.
    if (position < 0 || position >= m_items.size() || !m_items[position].IsPopup())
        return nullptr;
    return &m_items[position];
}
