// The mail transport in place of Simple MAPI: the user's mail program is reached through
// xdg-email, which opens a new message with the files attached for the user to address and
// send. The helper is started with an argument list, never through a shell, so a path is one
// argument whatever characters it holds.
#pragma once

#include <QString>
#include <QStringList>

// Simple MAPI's result codes, as callers compare them.
inline constexpr unsigned long SUCCESS_SUCCESS = 0;
inline constexpr unsigned long MAPI_E_USER_ABORT = 1;
inline constexpr unsigned long MAPI_E_FAILURE = 2;
inline constexpr unsigned long MAPI_E_LOGIN_FAILURE = 3;
inline constexpr unsigned long MAPI_E_ATTACHMENT_NOT_FOUND = 11;
inline constexpr unsigned long MAPI_E_ATTACHMENT_OPEN_FAILURE = 12;

namespace mapi {
// The helper's name as it is looked up on PATH.
inline constexpr char kHelperName[] = "xdg-email";

// The helper's full path on PATH; empty when there is none.
QString FindHelper();

// xdg-email's exit status as a Simple MAPI result. Every failure is MAPI_E_FAILURE or an
// attachment error, never the silent "cancelled" or "logon failed": xdg-email cannot tell
// those apart from a real failure.
unsigned long ResultOfExit(int exitCode);

// "--attach p1 --attach p2 ..." in list order.
QStringList Arguments(const QStringList& paths);

// Runs the helper and waits for its exit at most waitMs, serving the caller's event loop
// meanwhile. A helper still running then has handed the message to a mail program that stays
// in the foreground: that counts as sent, and the helper is left running, never killed.
unsigned long SendDocuments(const QString& helper, const QStringList& paths, int waitMs);

// Helpers left running by SendDocuments that have not ended yet.
int RunningHelpers();
}
