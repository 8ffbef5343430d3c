// The recent-file list of the File menu: most recent first, each file once, at most a fixed
// number of entries; kept by the application in its settings between runs.
#pragma once

#include <QString>
#include <QStringList>

class QSettings;

class CRecentFileList {
public:
    static constexpr int kDefaultSize = 7;
    // The menu numbers its entries with one digit or letter; more would not fit.
    static constexpr int kMaxSize = 16;

    explicit CRecentFileList(int size = kDefaultSize);

    int GetSize() const { return m_size; }
    int Count() const { return int(m_files.size()); }
    const QStringList& Files() const { return m_files; }
    QString operator[](int index) const { return m_files.value(index); }

    // Puts the file first (made absolute), removing its earlier entry; the oldest entry
    // drops off when the list is full. File names on Linux differ by case, so a.fdc and
    // A.fdc are two files.
    void Add(const QString& path);
    void Remove(int index);

    // The group "Recent File List" with the values "File1", "File2" ...; entries that are
    // empty or not text are skipped, repeats are dropped and the list is cut to its size.
    void ReadList(QSettings& settings);
    // Replaces the whole group, so entries removed here do not come back.
    void WriteList(QSettings& settings) const;

private:
    int m_size;
    QStringList m_files;
};

// The application's list, which documents join when they take a path.
CRecentFileList& AppRecentFileList();
