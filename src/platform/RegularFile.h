// Opening a file for reading only when it is a regular file. A path may come from outside (the
// command line, a recent-file entry, a document naming its image): opening a FIFO would wait
// for a writer, and a device would read without end.
#pragma once

#include <QFile>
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

} // namespace platform
