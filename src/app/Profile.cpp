/*
 * Reads and writes single values of the user's INI file, with a new QSettings for every call, so
 * callers share no open settings object. Each access joins section and value into one key. The
 * writing functions call sync before they look at the status, so their result covers the write to
 * disk and not just the change in memory.
 */
#include "app/Profile.h"

#include <QSettings>
#include <QStandardPaths>

#include <cstring>

namespace {
// "Printer" and "DEVMODE" become "Printer/DEVMODE", which QSettings files under the group
// [Printer]; an empty section gives the bare name.
QString Key(const QString& section, const QString& value)
{
    return section.isEmpty() ? value : section + QLatin1Char('/') + value;
}
}

namespace Profile {

std::unique_ptr<QSettings> Open()
{
    // QSettings keeps the folder it found first for the whole process; point it at today's.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QString::fromLatin1(kCompanyKey),
                                       QString::fromLatin1(kProfileName));
}

QString FilePath() { return Open()->fileName(); }

int GetInt(const QString& section, const QString& value, int defaultValue)
{
    // toInt returns 0 on failure too, so only ok tells a stored 0 from a missing or non-numeric
    // value.
    bool ok = false;
    const int number = Open()->value(Key(section, value)).toInt(&ok);
    return ok ? number : defaultValue;
}

bool WriteInt(const QString& section, const QString& value, int number)
{
    auto settings = Open();
    settings->setValue(Key(section, value), number);
    settings->sync();
    return settings->status() == QSettings::NoError;
}

QString GetString(const QString& section, const QString& value, const QString& defaultValue)
{
    const QVariant stored = Open()->value(Key(section, value));
    return stored.isValid() ? stored.toString() : defaultValue;
}

bool WriteString(const QString& section, const QString& value, const QString& text)
{
    auto settings = Open();
    settings->setValue(Key(section, value), text);
    settings->sync();
    return settings->status() == QSettings::NoError;
}

bool GetProfileData(const QString& section, const QString& value, void* buffer, std::size_t size)
{
    const QVariant stored = Open()->value(Key(section, value));
    // The type test keeps plain text that happens to have the right length from being copied as a
    // record.
    if (!stored.isValid() || stored.typeId() != QMetaType::QByteArray)
        return false;
    const QByteArray bytes = stored.toByteArray();
    if (std::size_t(bytes.size()) != size || !buffer)
        return false;
    std::memcpy(buffer, bytes.constData(), size);
    return true;
}

bool WriteProfileData(const QString& section, const QString& value, const void* data, std::size_t size)
{
    auto settings = Open();
    // QByteArray copies the data, so the caller's buffer need not outlive the call.
    settings->setValue(Key(section, value), QByteArray(static_cast<const char*>(data), qsizetype(size)));
    settings->sync();
    return settings->status() == QSettings::NoError;
}

bool DeleteProfileSection(const QString& section)
{
    // QSettings::remove with an empty key would clear the whole store.
    if (section.isEmpty())
        return false;
    auto settings = Open();
    settings->remove(section);
    settings->sync();
    return settings->status() == QSettings::NoError;
}

}
