#include "platform/RegularFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int OpenRegularFile(QFile& file, const QString& path)
{
    if (path.isEmpty())
        return ENOENT;
    // Without O_NONBLOCK the open itself would wait on a FIFO; what was opened is checked on
    // the descriptor, so the path cannot be swapped between the check and the read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno;
    struct stat info {};
    int error = ::fstat(fd, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : ENODEV;
    const int flags = error ? 0 : ::fcntl(fd, F_GETFL);
    if (!error && (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0))
        error = errno;
    if (!error && !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        error = EIO;
    if (error)
        ::close(fd);
    return error;
}

QString OpenErrorText(int error)
{
    return error == ENODEV ? QStringLiteral("It is not a regular file.") : qt_error_string(error);
}

int CRegularFile::Open(const QString& path)
{
    const int error = OpenRegularFile(*this, path);
    m_name = error == 0 ? path : QString();
    return error;
}

} // namespace platform
