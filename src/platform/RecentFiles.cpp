/*
 * Keeps a bounded list of absolute paths, newest first, and stores it in the settings as numbered
 * text values. The application's shared list goes back to empty on a process reset.
 */
#include "platform/RecentFiles.h"

#include "platform/ProcessState.h"

#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace {
const QString kGroup = QStringLiteral("Recent File List");

// Keys count from 1 and the list from 0, so index 0 is "File1".
QString EntryKey(int index) { return QStringLiteral("File%1").arg(index + 1); }

ProcessGlobal<CRecentFileList> appList{CRecentFileList()};
}

CRecentFileList::CRecentFileList(int size) : m_size(std::clamp(size, 0, kMaxSize)) {}

void CRecentFileList::Add(const QString& path)
{
    if (path.isEmpty() || m_size == 0)
        return;
    // Made absolute before the duplicate check, so a relative and a full path to one file match.
    // Links are not resolved, so a linked name is its own entry.
    const QString full = QFileInfo(path).absoluteFilePath();
    m_files.removeAll(full);
    m_files.prepend(full);
    while (m_files.size() > m_size)
        m_files.removeLast();
}

void CRecentFileList::Remove(int index)
{
    if (index >= 0 && index < m_files.size())
        m_files.removeAt(index);
}

void CRecentFileList::ReadList(QSettings& settings)
{
    m_files.clear();
    settings.beginGroup(kGroup);
    // A gap does not end the reading: with only File1 and File3 present, they become entries 0 and
    // 1.
    for (int i = 0; i < m_size; ++i) {
        const QVariant value = settings.value(EntryKey(i));
        if (value.typeId() != QMetaType::QString)
            continue;
        const QString file = value.toString();
        if (!file.isEmpty() && !m_files.contains(file))
            m_files.append(file);
    }
    settings.endGroup();
}

void CRecentFileList::WriteList(QSettings& settings) const
{
    settings.remove(kGroup);
    settings.beginGroup(kGroup);
    for (int i = 0; i < m_files.size(); ++i)
        settings.setValue(EntryKey(i), m_files[i]);
    settings.endGroup();
}

CRecentFileList& AppRecentFileList() { return appList.get(); }
