/*
 * Opens regular files and moves bytes between descriptors with Linux system calls. Opening reports
 * errno values, which OpenErrorText puts into words. Reads and copies pass explicit offsets, so
 * the source descriptor's own position does not move.
 */
#include "platform/RegularFile.h"

#include <algorithm>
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
    // ENODEV marks something that opened but is not a regular file; OpenErrorText has its own text
    // for it.
    int error = ::fstat(fd, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : ENODEV;
    // O_NONBLOCK was needed only for the open and is cleared before the descriptor is handed over.
    const int flags = error ? 0 : ::fcntl(fd, F_GETFL);
    if (!error && (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0))
        error = errno;
    // Once this succeeds the QFile owns the descriptor, so only the error path closes it by hand.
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

bool ReadFileBytes(int fd, qint64 offset, qint64 count, char* out)
{
    for (qint64 done = 0; done < count;) {
        const ssize_t got = ::pread(fd, out + done, size_t(count - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        // 0 means the file ended before count bytes were read. That is a failure too, though out
        // may already hold a part.
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

FileCopy CopyFileBytes(int from, qint64 offset, qint64 count, QFileDevice& to)
{
    constexpr qint64 kPiece = qint64(8) << 20;
    const int out = to.handle();
    if (from < 0 || out < 0 || offset < 0 || count < 0)
        return FileCopy::Unsupported;
    // The kernel writes beneath QFile's buffer, so buffered bytes must reach the descriptor first.
    if (!to.flush())
        return FileCopy::Failed;
    const qint64 start = to.pos();
    for (qint64 done = 0; done < count;) {
        loff_t in = offset + done;
        loff_t at = start + done;
        const ssize_t got = ::copy_file_range(from, &in, out, &at, size_t(std::min(kPiece, count - done)), 0);
        if (got < 0 && errno == EINTR)
            continue;
        // Unsupported is answered only while nothing has been copied, so the caller can still copy
        // another way from the same position. After the first piece the same errors mean Failed.
        if (got < 0 && done == 0 &&
            (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL || errno == EBADF || errno == ESPIPE))
            return FileCopy::Unsupported;
        if (got <= 0)
            return FileCopy::Failed;
        done += got;
    }
    // The copy used its own offsets, so the file's position has to be moved past the new bytes.
    return to.seek(start + count) ? FileCopy::Copied : FileCopy::Failed;
}

void StartWritingOut(QFileDevice& file, qint64 from, qint64 to)
{
    constexpr qint64 kPiece = qint64(8) << 20;
    const int fd = file.handle();
    // Starts write-back, without waiting for it, for whole 8 MiB pieces that end after from and no
    // later than to. From 5 to 20 MiB these are the pieces ending at 8 and 16; the tail is left
    // for a later call.
    for (qint64 end = (from / kPiece + 1) * kPiece; fd >= 0 && end <= to; end += kPiece)
        ::sync_file_range(fd, end - kPiece, kPiece, SYNC_FILE_RANGE_WRITE);
}

} // namespace platform
