#include "platform/MenuResource.h"

#include "platform/LanguageResources.h"

#include <QFile>

bool ParseMenuText(const QByteArray& text, std::vector<MenuItem>* items)
{
    std::vector<MenuItem> top;
    // The popups open at each level, outermost first.
    std::vector<std::vector<MenuItem>*> levels{&top};
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        int depth = 0;
        while (depth < line.size() && line[depth] == '\t')
            ++depth;
        if (depth >= int(levels.size()))
            return false;
        levels.resize(size_t(depth) + 1);
        const QByteArray body = line.mid(depth);
        MenuItem item;
        const int tab = body.indexOf('\t');
        const QByteArray head = tab < 0 ? body : body.left(tab);
        item.text = tab < 0 ? QString() : QString::fromUtf8(body.mid(tab + 1));
        std::vector<MenuItem>* into = levels.back();
        if (head == "SEPARATOR") {
            item.separator = true;
            into->push_back(item);
        } else if (head == "POPUP") {
            into->push_back(item);
            levels.push_back(&into->back().items);
        } else {
            bool ok = false;
            item.id = head.toUInt(&ok);
            if (!ok || item.id == 0 || tab < 0)
                return false;
            into->push_back(item);
        }
    }
    // A popup without items cannot be told from a bad line.
    for (const MenuItem& item : top)
        if (item.IsPopup() && item.items.empty())
            return false;
    *items = std::move(top);
    return !items->empty();
}

bool CMenu::LoadMenu(unsigned id)
{
    m_items.clear();
    QFile file(LanguageResourcePath(QStringLiteral("menus/%1.txt").arg(id)));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    std::vector<MenuItem> items;
    if (!ParseMenuText(file.readAll(), &items))
        return false;
    m_items = std::move(items);
    return true;
}

const MenuItem* CMenu::GetSubMenu(int position) const
{
    if (position < 0 || position >= int(m_items.size()) || !m_items[size_t(position)].IsPopup())
        return nullptr;
    return &m_items[size_t(position)];
}
