// The language resource file for a benchmark: the build puts it in bin/ beside bench/.
#pragma once

#include "platform/LanguageResources.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

inline bool LoadBenchLanguageResources(const char* argv0)
{
    const QString dir = QFileInfo(QString::fromLocal8Bit(argv0)).absolutePath();
    return LoadLanguageResources(QDir(dir).filePath(QStringLiteral("../bin/") + kLanguageResourceFile));
}
