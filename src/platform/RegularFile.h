// Opening a file for reading only when it is a regular file. A path may come from outside (the
// command line, a recent-file entry, a document naming its image): opening a FIFO would wait
// for a writer, and a device would read without end.
#pragma once

#include <QFile>
#include <QFileDevice>
#include <QString>

namespace platform {

// 0 when `file` is open on a regular file; otherwise the errno of the failed open, or ENODEV
// when the path names something other than a regular file (nothing is then read from it).
// A file opened on a descriptor has no name of its own.
int OpenRegularFile(QFile& file, const QString& path);

// What to tell the user of an error of OpenRegularFile.
QString OpenErrorText(int error);

// A regular file opened as OpenRegularFile does that keeps the name it was opened by, for
// readers that tell files apart by their names.
class CRegularFile : public QFile {
public:
    int Open(const QString& path);
    QString fileName() const override { return m_name; }

private:
    QString m_name;
};

// Exactly `count` bytes at `offset` of an open file into `out`; false when the file ends before.
bool ReadFileBytes(int fd, qint64 offset, qint64 count, char* out);

// Copies `count` bytes at `offset` of the open file `from` to where `to` stands and leaves `to`
// after them. The bytes go from file to file inside the system, never through this process.
// Unsupported: nothing was written, the caller copies by itself (the files lie on systems that
// cannot copy between them). Failed: `from` ended early or a write failed; `to` may hold part
// of the bytes.
enum class FileCopy { Copied, Unsupported, Failed };
FileCopy CopyFileBytes(int from, qint64 offset, qint64 count, QFileDevice& to);

// Asks the disk to start writing the whole 8 MiB pieces of `file` that the bytes from `from` to
// `to` have just filled, so that it writes while the rest of the file is made and the sync at
// its end has little left to wait for. A file smaller than a piece is left to that sync, which
// writes it in one go rather than in many small requests. Nothing here makes the file safe.
void StartWritingOut(QFileDevice& file, qint64 from, qint64 to);

} // namespace platform
