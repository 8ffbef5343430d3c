/*
 * Registers a Qt binary resource file under a fixed root and parses its string tables into one
 * hash, from which LoadResString answers. A single global holds the path and the strings, and a
 * non-empty path is what marks a file as loaded. Loading unloads the previous file first, and a
 * process reset unloads as well. Paths from LanguageResourcePath lead into the file only while it
 * is registered.
 */
#include "platform/LanguageResources.h"

#include "platform/ProcessState.h"
#include "platform/UiService.h"
#include "platform/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QResource>

namespace {
constexpr char kMapRoot[] = "/vesktal";

struct Loaded {
    QString file;
    QHash<unsigned, QByteArray> strings;
};
Loaded loaded;

// Initialising this constant is what registers the reset, once, during static initialisation.
const bool resetRegistered = (RegisterProcessReset([] { UnloadLanguageResources(); }), true);

// strings/*.txt: "<number><TAB><text>" per line; \n, \r, \t and \\ escape control characters.
QByteArray unescape(const QByteArray& in)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        // A backslash that ends the text has nothing to escape and is kept.
        if (c != '\\' || i + 1 >= in.size()) {
            out += c;
            continue;
        }
        const char n = in[++i];
        switch (n) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        // Covers the doubled backslash; for an unknown escape only the backslash is dropped, so \q
        // gives q.
        default: out += n; break;
        }
    }
    return out;
}

QHash<unsigned, QByteArray> parseStrings(const QByteArray& table)
{
    QHash<unsigned, QByteArray> strings;
    for (const QByteArray& rawLine : table.split('\n')) {
        const QByteArray line = rawLine.endsWith('\r') ? rawLine.chopped(1) : rawLine;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype tab = line.indexOf('\t');
        if (tab <= 0)
            continue;
        bool ok = false;
        const unsigned id = line.left(tab).trimmed().toUInt(&ok);
        // A number that appears twice keeps the text of its later line.
        if (ok)
            strings.insert(id, unescape(line.mid(tab + 1)));
    }
    return strings;
}
}

bool LoadLanguageResources(const QString& filePath)
{
    UnloadLanguageResources();
    if (!QFile::exists(filePath) || !QResource::registerResource(filePath, QString::fromLatin1(kMapRoot)))
        return false;
    const QDir tables(LanguageResourcePath(QStringLiteral("strings")));
    const QStringList files = tables.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    // loaded.file is not set yet, so UnloadLanguageResources would not undo this registration; it
    // has to be undone here.
    if (files.isEmpty()) {
        QResource::unregisterResource(filePath, QString::fromLatin1(kMapRoot));
        return false;
    }
    loaded.file = filePath;
    // Tables are merged in name order and insert overwrites, so a number in both a.txt and b.txt
    // ends with the text from b.txt.
    for (const QString& name : files) {
        QFile table(tables.filePath(name));
        if (table.open(QIODevice::ReadOnly))
            loaded.strings.insert(parseStrings(table.readAll()));
    }
    return true;
}

void UnloadLanguageResources()
{
    if (!loaded.file.isEmpty())
        QResource::unregisterResource(loaded.file, QString::fromLatin1(kMapRoot));
    loaded = Loaded{};
}

bool LanguageResourcesLoaded() { return !loaded.file.isEmpty(); }

bool StartLanguageResources()
{
    if (LoadLanguageResources(UserFolders::ProgramDir() + QLatin1Char('/') + QLatin1String(kLanguageResourceFile)))
        return true;
    Ui().MessageBox({QString::fromLatin1(kCantLoadResourceText), ApplicationTitle(), MB_OK | MB_ICONEXCLAMATION, 0});
    return false;
}

QByteArray LoadResString(unsigned id) { return loaded.strings.value(id); }

QString ResString(unsigned id) { return QString::fromUtf8(LoadResString(id)); }

QString LanguageResourcePath(const QString& item)
{
    return QStringLiteral(":") + QLatin1String(kMapRoot) + QLatin1Char('/') + item;
}
