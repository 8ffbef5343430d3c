/*
 * Loads numbered accelerator tables and icons from paths given by LanguageResourcePath; a table
 * that can't be opened comes back empty.
 */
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
        // Trimming also drops the carriage return of CRLF files and lets an indented # count as a
        // comment.
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            lines.append(line.split(QLatin1Char('\t')));
    }
    return lines;
}

// value() gives an empty string past the end, so a short line is harmless here.
QString Field(const QStringList& fields, int index) { return fields.value(index).trimmed(); }
}

QList<Accelerator> LoadAcceleratorResource(unsigned id)
{
    QList<Accelerator> keys;
    // "100", a tab and "Ctrl+N" give id 100 with that shortcut; PortableText keeps the key names
    // independent of the user's language.
    for (const QStringList& f : ResourceLines(QStringLiteral("accelerators/%1.txt").arg(id)))
        keys.append({Field(f, 0).toUInt(), QKeySequence(Field(f, 1), QKeySequence::PortableText)});
    return keys;
}

QIcon LoadIconResource(unsigned id)
{
    return QIcon(LanguageResourcePath(QStringLiteral("icons/%1.png").arg(id)));
}
