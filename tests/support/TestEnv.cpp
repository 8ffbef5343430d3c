/*
 * Gives each test a State of its own: a listener added by InstallTestIsolation creates it before
 * the test body and deletes it afterwards, and the testenv functions reach it through one global
 * pointer. Ui, Root and the helpers built on Root therefore work only while a test is running.
 */
#include "support/TestEnv.h"

#include "platform/LanguageResources.h"
#include "platform/ProcessState.h"
#include "platform/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {
struct State {
    std::unique_ptr<QTemporaryDir> root;
    ScriptedUi ui;
};
State* state = nullptr;

void setEnv(const char* name, const QString& value) { qputenv(name, QFile::encodeName(value)); }

class IsolationListener final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        ResetProcessState();
        state = new State;
        // Under the temporary folder the run started with, not the previous test's.
        static const QString base = QDir::tempPath();
        state->root = std::make_unique<QTemporaryDir>(base + QStringLiteral("/vesktal-test-XXXXXX"));
        const QString root = state->root->path();
        for (const char* sub : {"home", "config", "data", "cache", "tmp", "runtime", "program"})
            QDir(root).mkpath(QString::fromLatin1(sub));
        setEnv("HOME", root + QStringLiteral("/home"));
        setEnv("XDG_CONFIG_HOME", root + QStringLiteral("/config"));
        setEnv("XDG_DATA_HOME", root + QStringLiteral("/data"));
        setEnv("XDG_CACHE_HOME", root + QStringLiteral("/cache"));
        setEnv("TMPDIR", root + QStringLiteral("/tmp"));
        setEnv("XDG_RUNTIME_DIR", root + QStringLiteral("/runtime"));
        // XDG_RUNTIME_DIR has to be accessible to its owner alone, while a folder made by mkpath
        // takes its permissions from the umask.
        QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        UserFolders::SetProgramDirOverride(root + QStringLiteral("/program"));
        SetUiService(&state->ui);
        LoadLanguageResources(testenv::LanguageResourceFile());
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // The UI service set in OnTestStart lives inside state, so the process state is reset
        // while that object still exists.
        ResetProcessState();
        delete state;
        state = nullptr;
    }
};
}

// The listener list takes ownership of the new object, so nothing here deletes it.
void InstallTestIsolation()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new IsolationListener);
}

namespace testenv {
ScriptedUi& Ui() { return state->ui; }

QString Root() { return state->root->path(); }

QString ProgramDir() { return Root() + QStringLiteral("/program"); }

QString LanguageResourceFile()
{
    return QStringLiteral(VESKTAL_BIN_DIR "/") + QLatin1String(kLanguageResourceFile);
}

QString DataFile(const QString& relative)
{
    return QStringLiteral(VESKTAL_TEST_DATA "/") + relative;
}

QString WriteFile(const QString& relative, const QByteArray& bytes)
{
    const QString path = Root() + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // ADD_FAILURE marks the test as failed but does not end it, so the path is returned even then.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    // An unreadable file gives an empty array, the same answer as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}
