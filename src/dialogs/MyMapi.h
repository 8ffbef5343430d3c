// Sending files by mail: the mail helper found once and kept for the program's run, and the
// send itself, with the program's windows off while the helper takes the files.
#pragma once

#include <QString>
#include <QStringList>

class CMailState {
public:
    CMailState() = default;
    virtual ~CMailState() = default;
    CMailState(const CMailState&) = delete;
    CMailState& operator=(const CMailState&) = delete;

    // True when the helper is known: found on PATH at the first call and kept; a failed
    // search keeps nothing, so the next send looks again.
    bool Initialize();
    QString Helper() const { return m_helper; }
    void Free() { m_helper.clear(); }

private:
    QString m_helper;
};

// The program's one mail state.
CMailState& MailState();

// How long a send waits for the helper's exit before it counts the message as handed over.
int MailHelperWait();
void SetMailHelperWait(int ms);

// Hands the files, in list order, to the user's mail program as attachments of a new
// message. An empty list does nothing; a missing helper says 61840; any failure of the helper
// says 61842. The files stay where they are: the mail program reads them after the helper
// returns, so they are removed with the program's temporary folder when it exits.
void SendFilesByMail(const QStringList& files);
