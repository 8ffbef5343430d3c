// The failure convention (DEF_TRY/DEF_CATCH), the error log it reports to, and the message
// boxes through which failures reach the user.
#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// A function body reads
//     int f() { DEF_TRY ... return x; DEF_CATCH("Class::f") return -1; }
// so an exception that escapes the body is logged and the function falls through to its
// neutral result. Only C++ exceptions are caught: divisions, indexes and null pointers that
// must give a neutral result need their own checks.
#define DEF_TRY try {
#define DEF_CATCH(name)                                                                            \
    }                                                                                              \
    catch (...) { ReportException(__FILE__, __LINE__, (name)); }

// Logs "Exception (DEF_TRY - DEF_CATCH)" with the source file, line and qualified function.
void ReportException(const char* file, int line, const char* function) noexcept;
// Appends one time-stamped entry; a log that cannot be opened is skipped without a word.
void WriteErrorLog(const char* text) noexcept;
// "error.log" in the program folder when it is writable, else in the user's data folder.
QString GetErrorLogPath();
// Start-up: deletes the previous run's log and begins a new one with "Start application".
void StartErrorLog();

// The clock that stamps the entries, in UTC; tests set a fixed one so entries are exact bytes.
using ErrorLogClock = std::function<QDateTime()>;
void SetErrorLogClock(ErrorLogClock clock);

// The numbered forms show the string of that number and pass it on as the help id.
void ErrorBox(const QString& text);
void ErrorBox(unsigned id);
void WarningBox(const QString& text);
void WarningBox(unsigned id);
void InformationBox(const QString& text);
void InformationBox(unsigned id);
// The question boxes answer the button pressed (IDYES, IDNO, IDOK, IDCANCEL).
int YesNoBox(const QString& text);
int YesNoBox(unsigned id);
int OkCancelBox(const QString& text);
int OkCancelBox(unsigned id);
int YesNoCancelBox(const QString& text);
int YesNoCancelBox(unsigned id);
