/*
 * Runs the mail helper as a child process and turns the way it ends into a Simple MAPI result.
 * SendDocuments starts it with the list from Arguments and spins a local event loop until the
 * process finishes, fails to start or uses up its time. A normal exit goes through ResultOfExit. A
 * process that outlasts the wait owns itself from then on and is counted in running until it
 * finishes.
 */
#include "mapi/Mapi.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace mapi {
namespace {
int running = 0;
}

QString FindHelper() { return QStandardPaths::findExecutable(QString::fromLatin1(kHelperName)); }

unsigned long ResultOfExit(int exitCode)
{
    switch (exitCode) {
    case 0:
        return SUCCESS_SUCCESS;
    case 2:   // a file does not exist
        return MAPI_E_ATTACHMENT_NOT_FOUND;
    case 5:   // a file cannot be read
        return MAPI_E_ATTACHMENT_OPEN_FAILURE;
    default:  // a syntax error, a missing tool, a failed action
        return MAPI_E_FAILURE;
    }
}

QStringList Arguments(const QStringList& paths)
{
    QStringList arguments;
    for (const QString& path : paths)
        arguments << QStringLiteral("--attach") << path;
    return arguments;
}

unsigned long SendDocuments(const QString& helper, const QStringList& paths, int waitMs)
{
    // On the heap: a helper that outlives the wait must outlive this call too, and
    // destroying a running QProcess would kill it.
    auto* process = new QProcess;
    process->setProgram(helper);
    process->setArguments(Arguments(paths));
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop loop;
    bool ended = false;
    QObject::connect(process, &QProcess::finished, &loop, [&] { ended = true; loop.quit(); });
    QObject::connect(process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            ended = true;
            loop.quit();
        }
    });
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    process->start();
    // A start that failed at once has already set ended, and a quit sent before exec is lost, so
    // the loop must not be entered then.
    if (!ended)
        loop.exec();
    if (!ended && process->state() != QProcess::NotRunning) {
        ++running;
        // The connections above end with loop, their context object; this one hangs on the process
        // and so outlives the call.
        QObject::connect(process, &QProcess::finished, process, [process] {
            --running;
            process->deleteLater();
        });
        return SUCCESS_SUCCESS;
    }
    const unsigned long result = process->error() == QProcess::FailedToStart || process->exitStatus() != QProcess::NormalExit
                                     ? MAPI_E_FAILURE
                                     : ResultOfExit(process->exitCode());
    delete process;
    return result;
}

int RunningHelpers() { return running; }
}
