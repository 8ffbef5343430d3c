#include "platform/UserFolders.h"

#include "platform/ProcessState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cstdlib>
#include <memory>

#include <unistd.h>

namespace {
ProcessGlobal<QString> programDirOverride{QString()};
QString privateTempPath;
std::unique_ptr<QLockFile> privateTempLock;
constexpr char kPrivatePrefix[] = "vesktal-";

QString lockPath(const QString& dir) { return dir + QLatin1Char('/') + QLatin1String(UserFolders::kPrivateTempLockName); }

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
    // Held for the life of the process, so a later run can tell a crashed run's folder
    // from a running one's.
    privateTempLock = std::make_unique<QLockFile>(lockPath(privateTempPath));
    privateTempLock->setStaleLockTime(0);
    if (!privateTempLock->tryLock(0))
        privateTempLock.reset();
    return privateTempPath;
}

void RemovePrivateTempDir()
{
    if (privateTempLock)
        privateTempLock->unlock();
    privateTempLock.reset();
    if (!privateTempPath.isEmpty())
        QDir(privateTempPath).removeRecursively();
    privateTempPath = QString();
}

void RemoveStalePrivateTempDirs()
{
    const QDir base(QDir::tempPath());
    const QFileInfoList entries = base.entryInfoList({QLatin1String(kPrivatePrefix) + QLatin1Char('*')},
                                                     QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        const QString dir = entry.absoluteFilePath();
        if (entry.isSymLink() || entry.ownerId() != ::getuid() || dir == privateTempPath)
            continue;
        if (!QFileInfo(lockPath(dir)).isFile())
            continue;
        QLockFile lock(lockPath(dir));
        // Only a lock whose process is gone counts as stale, however old the folder is.
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;
        lock.unlock();
        QDir(dir).removeRecursively();
    }
}

bool IsWritableDir(const QString& dir)
{
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return false;
    QTemporaryFile probe(dir + QStringLiteral("/.write-probe-XXXXXX"));
    return probe.open();
}

}
