#include "foundation/ErrorLog.h"

#include "platform/LanguageResources.h"
#include "platform/ProcessState.h"
#include "platform/UiService.h"
#include "platform/UserFolders.h"

#include <QDir>
#include <QFile>

namespace {
QDateTime systemClock() { return QDateTime::currentDateTimeUtc(); }

ProcessGlobal<ErrorLogClock> logClock{ErrorLogClock(systemClock)};

int showBox(const QString& text, unsigned style, unsigned helpId = 0)
{
    return Ui().MessageBox({text, ApplicationTitle(), style, helpId});
}

constexpr unsigned kExclamation = MB_OK | MB_ICONEXCLAMATION;
constexpr unsigned kInformation = MB_OK | MB_ICONINFORMATION;

// Unlike the question boxes, the notice boxes follow the failure convention themselves,
// logged under the box's name. A numbered box shows the string of that number.
void noticeBox(const char* name, unsigned style, const QString& text, unsigned id = 0)
{
    DEF_TRY
    showBox(id ? ResString(id) : text, style, id);
    DEF_CATCH(name)
}
}

void ReportException(const char* file, int line, const char* function) noexcept
{
    try {
        const QByteArray text = QByteArray("Exception (DEF_TRY - DEF_CATCH)\r\nFile ") + (file ? file : "")
            + "\r\nLine " + QByteArray::number(line) + "\r\nFunction " + (function ? function : "");
        WriteErrorLog(text.constData());
    } catch (...) {
        // The reporter runs inside a catch handler: nothing may escape from it.
    }
}

void WriteErrorLog(const char* text) noexcept
{
    try {
        const QString path = GetErrorLogPath();
        if (path.isEmpty())
            return;
        QFile log(path);
        // Opened and closed per entry, so the log can be read while the program runs and
        // survives a crash.
        if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        const QDateTime now = (logClock.get() ? logClock.get()() : systemClock()).toUTC();
        const QDate d = now.date();
        const QTime t = now.time();
        QByteArray entry;
        entry += QByteArray::number(d.day()) + '.' + QByteArray::number(d.month()) + '.'
            + QByteArray::number(d.year()) + "  " + QByteArray::number(t.hour()) + ':'
            + QByteArray::number(t.minute()) + ':' + QByteArray::number(t.second()) + "\r\n";
        entry += text ? text : "";
        entry += "\r\n\r\n";
        log.write(entry);
    } catch (...) {
        // A log that cannot be written is skipped.
    }
}

QString GetErrorLogPath()
{
    // An installed program's folder is read-only; the user's data folder takes the log then.
    QString dir = UserFolders::ProgramDir();
    if (!UserFolders::IsWritableDir(dir))
        dir = UserFolders::DataDir();
    return dir.isEmpty() ? QString() : QDir(dir).filePath(QStringLiteral("error.log"));
}

void StartErrorLog()
{
    const QString path = GetErrorLogPath();
    if (!path.isEmpty())
        QFile::remove(path);
    WriteErrorLog("Start application");
}

void SetErrorLogClock(ErrorLogClock clock) { logClock = std::move(clock); }

void ErrorBox(const QString& text) { noticeBox("ErrorBox", kExclamation, text); }
void ErrorBox(unsigned id) { noticeBox("ErrorBox", kExclamation, QString(), id); }
void WarningBox(const QString& text) { noticeBox("WarningBox", kExclamation, text); }
void WarningBox(unsigned id) { noticeBox("WarningBox", kExclamation, QString(), id); }
void InformationBox(const QString& text) { noticeBox("InformationBox", kInformation, text); }
void InformationBox(unsigned id) { noticeBox("InformationBox", kInformation, QString(), id); }

int YesNoBox(const QString& text) { return showBox(text, MB_YESNO | MB_ICONQUESTION); }
int YesNoBox(unsigned id) { return showBox(ResString(id), MB_YESNO | MB_ICONQUESTION, id); }
int OkCancelBox(const QString& text) { return showBox(text, MB_OKCANCEL | MB_ICONQUESTION); }
int OkCancelBox(unsigned id) { return showBox(ResString(id), MB_OKCANCEL | MB_ICONQUESTION, id); }
int YesNoCancelBox(const QString& text) { return showBox(text, MB_YESNOCANCEL | MB_ICONQUESTION); }
int YesNoCancelBox(unsigned id) { return showBox(ResString(id), MB_YESNOCANCEL | MB_ICONQUESTION, id); }
