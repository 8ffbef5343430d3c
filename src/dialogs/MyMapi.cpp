#include "dialogs/MyMapi.h"

#include "foundation/ErrorLog.h"
#include "mapi/Mapi.h"
#include "platform/LanguageResources.h"
#include "platform/ProcessState.h"
#include "platform/Progress.h"
#include "platform/StringIds.h"
#include "platform/UiService.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {
constexpr int kDefaultWaitMs = 15000;
ProcessGlobal<int> waitMs(kDefaultWaitMs);
CMailState state;
const bool resetRegistered = (RegisterProcessReset([] { state.Free(); }), true);

// The framework's box for a string id.
void MailBox(unsigned id) { Ui().MessageBox({ResString(id), ApplicationTitle(), MB_OK, id}); }

// The program's windows are off while the helper runs, as they would be under the mail
// program's own modal window; they come back in the order the owner first.
class DisabledWindows {
public:
    DisabledWindows()
    {
        QWidget* active = QApplication::activeModalWidget();
        if (!active)
            active = QApplication::activeWindow();
        m_owner = active ? active->window() : nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->isEnabled() && top != m_owner) {
                top->setEnabled(false);
                m_others.append(top);
            }
        if (m_owner && m_owner->isEnabled())
            m_owner->setEnabled(false);
        else
            m_owner = nullptr;
    }
    ~DisabledWindows()
    {
        if (m_owner) {
            m_owner->setEnabled(true);
            m_owner->activateWindow();
            m_owner->setFocus();
        }
        for (const QPointer<QWidget>& top : m_others)
            if (top)
                top->setEnabled(true);
    }
    DisabledWindows(const DisabledWindows&) = delete;
    DisabledWindows& operator=(const DisabledWindows&) = delete;

private:
    QPointer<QWidget> m_owner;
    QList<QPointer<QWidget>> m_others;
};
}  // namespace

bool CMailState::Initialize()
{
    if (!m_helper.isEmpty())
        return true;
    m_helper = mapi::FindHelper();
    return !m_helper.isEmpty();
}

CMailState& MailState() { return state; }

int MailHelperWait() { return waitMs; }
void SetMailHelperWait(int ms) { waitMs = ms; }

void SendFilesByMail(const QStringList& files)
{
    DEF_TRY
    if (files.isEmpty())
        return;
    CWaitCursor wait;
    if (!state.Initialize()) {
        MailBox(IDP_MAIL_NO_PROGRAM);
        return;
    }
    // Simple MAPI's missing entry point (61841) has no counterpart here: the helper is a
    // program, found or not.
    unsigned long result = SUCCESS_SUCCESS;
    {
        DisabledWindows off;
        result = mapi::SendDocuments(state.Helper(), files, waitMs);
    }
    if (result != SUCCESS_SUCCESS && result != MAPI_E_USER_ABORT && result != MAPI_E_LOGIN_FAILURE)
        MailBox(IDP_MAIL_SEND_FAILED);
    DEF_CATCH("SendFilesByMail")
}
