// The main of a benchmark that needs the language resource file, which the build puts in
// bin/ beside bench/.
#pragma once

#include "platform/LanguageResources.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QString>

inline bool LoadBenchLanguageResources(const char* argv0)
{
    const QString dir = QFileInfo(QString::fromLocal8Bit(argv0)).absolutePath();
    return LoadLanguageResources(QDir(dir).filePath(QStringLiteral("../bin/") + kLanguageResourceFile));
}

inline int RunBenchmarksWithResources(int argc, char** argv)
{
    if (!LoadBenchLanguageResources(argv[0]))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
