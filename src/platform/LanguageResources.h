// The language resource file "Vesktal.eng": the string table by number, and later menus,
// bitmaps and cursors, all read from a Qt binary resource file beside the program.
#pragma once

#include <QByteArray>
#include <QString>

inline constexpr char kLanguageResourceFile[] = "Vesktal.eng";
// The one text the program carries itself, for when the resource file is missing.
inline constexpr char kCantLoadResourceText[] = "Can't load resource DLL";

// Loads the file (replacing any loaded before); false when it is missing or not a resource
// file of ours.
bool LoadLanguageResources(const QString& filePath);
void UnloadLanguageResources();
bool LanguageResourcesLoaded();

// Start-up: loads "Vesktal.eng" from the program folder; when that fails, shows the built-in
// text in an error box and answers false, and start-up stops.
bool StartLanguageResources();

// The string of that number as UTF-8 bytes; "" when the table has no such string.
QByteArray LoadResString(unsigned id);
QString ResString(unsigned id);
// The Qt resource path of an item inside the file, e.g. "cursors/123.png".
QString LanguageResourcePath(const QString& item);
