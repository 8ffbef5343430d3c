#include "platform/UserFolders.h"

#include "platform/ProcessState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cstdlib>

namespace {
ProcessGlobal<QString> programDirOverride{QString()};
QString privateTempPath;

QString ensured(const QString& path)
{
    if (path.isEmpty())
        return path;
    QDir().mkpath(path);
    return path;
}

// Between test cases the private folder of the previous case must not linger.
const bool cleanupRegistered = (RegisterProcessReset([] { UserFolders::RemovePrivateTempDir(); }), true);
}

namespace UserFolders {

QString ProgramDir()
{
    if (!programDirOverride.get().isEmpty())
        return programDirOverride.get();
    return QCoreApplication::applicationDirPath();
}

void SetProgramDirOverride(const QString& dir) { programDirOverride = dir; }

QString ConfigDir() { return ensured(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)); }

QString DataDir() { return ensured(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)); }

QString PrivateTempDir()
{
    if (!privateTempPath.isEmpty() && QFileInfo(privateTempPath).isDir())
        return privateTempPath;
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/vesktal-XXXXXX"));
    // mkdtemp creates the folder exclusively with mode 0700.
    if (!::mkdtemp(pattern.data()))
        return QString();
    privateTempPath = QFile::decodeName(pattern);
    return privateTempPath;
}

void RemovePrivateTempDir()
{
    if (!privateTempPath.isEmpty())
        QDir(privateTempPath).removeRecursively();
    privateTempPath = QString();
}

bool IsWritableDir(const QString& dir)
{
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return false;
    QTemporaryFile probe(dir + QStringLiteral("/.write-probe-XXXXXX"));
    return probe.open();
}

}
