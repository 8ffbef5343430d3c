// Per-test isolation shared by every test executable. Before each test a listener gives it
// fresh HOME, XDG configuration, data and cache folders and TMPDIR, points the program folder
// at a fresh folder, installs a ScriptedUi and loads the language resource file; after it,
// all process-wide state goes back to its start values.
#pragma once

#include "support/ScriptedUi.h"

#include <QString>

namespace testenv {
// The scripted UI of the running test.
ScriptedUi& Ui();
// The running test's own root folder (HOME and the other folders lie below it).
QString Root();
// A fresh folder standing in for the program's folder; empty at the start of each test.
QString ProgramDir();
// The built language resource file.
QString LanguageResourceFile();
// A file under tests/data.
QString DataFile(const QString& relative);
// Writes bytes to a file below the test's root and answers its path.
QString WriteFile(const QString& relative, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);
}
