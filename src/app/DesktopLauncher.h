// What the main frame hands to the desktop: help pages to the user's browser, and the example
// player started with an argument list (never through a shell). Tests install a recording one.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class CDesktopLauncher {
public:
    virtual ~CDesktopLauncher() = default;
    virtual bool OpenUrl(const QUrl& url);
    virtual bool StartDetached(const QString& program, const QStringList& arguments, const QString& workingDir);
};

// The installed launcher, or the one that asks the desktop.
CDesktopLauncher& DesktopLauncher();
// Installs a launcher (not owned); nullptr goes back to the desktop's.
void SetDesktopLauncher(CDesktopLauncher* launcher);

// The help page of a help context (0 the contents) beside the program: "help/<name>.html".
QString HelpPagePath(int context);
// The example player: the setting "ExamplePlayer" of the Settings section, a program path;
// empty when none is configured.
QString ExamplePlayer();
// The working folder and the arguments of example movie n (1 to 5).
QString ExamplesFolder();
QStringList ExampleArguments(int n);
