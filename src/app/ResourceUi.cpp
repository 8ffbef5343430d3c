#include "app/ResourceUi.h"

#include "platform/LanguageResources.h"

#include <QFile>

namespace {
// The lines of a resource text, split at tabs, without comments and blank lines.
QList<QStringList> ResourceLines(const QString& item)
{
    QFile file(LanguageResourcePath(item));
    QList<QStringList> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            lines.append(line.split(QLatin1Char('\t')));
    }
    return lines;
}

QString Field(const QStringList& fields, int index) { return fields.value(index).trimmed(); }
}

QList<MenuItem> LoadMenuResource(unsigned id)
{
    QList<MenuItem> top;
    QList<QList<MenuItem>*> open{&top};
    for (const QStringList& f : ResourceLines(QStringLiteral("menus/%1.txt").arg(id))) {
        const QString word = Field(f, 0);
        if (word == QLatin1String("END")) {
            if (open.size() > 1)
                open.removeLast();
            continue;
        }
        MenuItem item;
        if (word == QLatin1String("POPUP")) {
            item.kind = MenuItem::Popup;
            item.text = Field(f, 1);
            open.last()->append(item);
            open.append(&open.last()->last().children);
            continue;
        }
        if (word == QLatin1String("SEPARATOR"))
            item.kind = MenuItem::Separator;
        else if (word == QLatin1String("RECENT"))
            item.kind = MenuItem::RecentFiles;
        else if (word == QLatin1String("ITEM")) {
            item.id = Field(f, 1).toUInt();
            item.text = Field(f, 2);
        } else
            continue;
        open.last()->append(item);
    }
    return top;
}

QList<Accelerator> LoadAcceleratorResource(unsigned id)
{
    QList<Accelerator> keys;
    for (const QStringList& f : ResourceLines(QStringLiteral("accelerators/%1.txt").arg(id)))
        keys.append({Field(f, 0).toUInt(), QKeySequence(Field(f, 1), QKeySequence::PortableText)});
    return keys;
}

QIcon LoadIconResource(unsigned id)
{
    return QIcon(LanguageResourcePath(QStringLiteral("icons/%1.png").arg(id)));
}
