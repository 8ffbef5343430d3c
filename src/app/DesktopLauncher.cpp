/*
 * Opens URLs and starts programs through a replaceable launcher, and composes the paths and
 * arguments that go with them. DesktopLauncher() chooses between the installed launcher and the
 * built-in one at each call, so a replacement takes effect at once. The path helpers only build
 * strings; whether a file exists is for the caller to check.
 */
#include "app/DesktopLauncher.h"

#include "app/Profile.h"
#include "platform/UserFolders.h"

#include <QDesktopServices>
#include <QProcess>

#include <array>

namespace {

CDesktopLauncher g_desktop;
// Not owned: whoever installs a launcher must set this back to null before destroying it, or the
// next call would use a dangling pointer.
CDesktopLauncher* g_launcher = nullptr;

} // namespace

bool CDesktopLauncher::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

bool CDesktopLauncher::StartDetached(const QString& program, const QStringList& arguments, const QString& workingDir)
{
    return QProcess::startDetached(program, arguments, workingDir);
}

CDesktopLauncher& DesktopLauncher() { return g_launcher ? *g_launcher : g_desktop; }

void SetDesktopLauncher(CDesktopLauncher* launcher) { g_launcher = launcher; }

QString HelpPagePath(int context)
{
    QString name;
    switch (context) {
    case 0: name = QStringLiteral("index"); break;
    case 1: name = QStringLiteral("first-step"); break;
    case 2: name = QStringLiteral("developments"); break;
    case 3: name = QStringLiteral("support"); break;
    case 6: name = QStringLiteral("faq"); break;
    case 7: name = QStringLiteral("howto"); break;
    // Contexts 4, 5 and other unlisted numbers give a null string, which CMainFrame::OnHelp
    // answers with its not-installed message.
    default: return QString();
    }
    return UserFolders::ProgramDir() + QStringLiteral("/help/") + name + QStringLiteral(".html");
}

QString ExamplePlayer()
{
    return Profile::GetString(QString::fromLatin1(Profile::kSettingsSection), QStringLiteral("ExamplePlayer"));
}

QString ExamplesFolder() { return UserFolders::ProgramDir() + QStringLiteral("/Samples"); }

QStringList ExampleArguments(int n)
{
    // The titles are the player's window titles, blanks included; with no shell between, the
    // title is one argument and needs no quotes.
    static const std::array<const char*, 5> titles = {
        "Introduction into Quorvane",
        "Use of Base Point tool in Quorvane ",
        "Use of Spell Checker in Quorvane ",
        "Use of Database Records in Quorvane",
        "Use of Template With Fields in Quorvane",
    };
    if (n < 1 || n > 5)
        return {};
    // For n = 2 the list starts with example2.dmf and ends with /t: and titles[1].
    // CMainFrame::OnExample looks for the first entry on disk, so the file name must stay first.
    return {QStringLiteral("example%1.dmf").arg(n), QStringLiteral("/M"), QStringLiteral("/H:ms"),
            QStringLiteral("/t:%1").arg(QString::fromLatin1(titles[size_t(n - 1)]))};
}
