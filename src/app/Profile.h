// The program's settings store: an INI file under the user's configuration folder, with the
// sections as groups, integers and strings as plain values and binary records as byte
// arrays. A binary record is read only when its stored length is exactly the expected one.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <memory>

class QSettings;

namespace Profile {
inline constexpr char kCompanyKey[] = "Halden Corvid";
inline constexpr char kProfileName[] = "Quorvane Orlin 1.92.1";
inline constexpr char kSettingsSection[] = "Settings";
inline constexpr char kPrinterSection[] = "Printer";

// A store on the current user's file; the folder is looked up anew every time, so a changed
// configuration folder (a test's own HOME) is followed.
std::unique_ptr<QSettings> Open();
// The file behind Open().
QString FilePath();

// section "" addresses the top level.
int GetInt(const QString& section, const QString& value, int defaultValue);
bool WriteInt(const QString& section, const QString& value, int number);
QString GetString(const QString& section, const QString& value, const QString& defaultValue = QString());
bool WriteString(const QString& section, const QString& value, const QString& text);

// True only when the value exists and holds exactly `size` bytes; the buffer is left as it
// was otherwise, so the caller's defaults stand.
bool GetProfileData(const QString& section, const QString& value, void* buffer, std::size_t size);
bool WriteProfileData(const QString& section, const QString& value, const void* data, std::size_t size);
// Removes the section with everything below it (the bar state included).
bool DeleteProfileSection(const QString& section);
}
