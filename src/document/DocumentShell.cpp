/*
 * Keeps one process-wide pointer for each job the document hands to the application, and gives
 * callers a reference to the installed object or to an idle default. Callers therefore need no
 * null test, and may call before anything is installed. The pointers are not owned, so an
 * installed object must be replaced or reset before it is destroyed.
 */
#include "document/DocumentShell.h"

#include "platform/ProcessState.h"

namespace {

// One installed pointer per role, with the role's do-nothing default behind it.
template <typename Role> class InstalledRole {
public:
    Role& get() { return m_installed.get() ? *m_installed.get() : m_idle; }
    void set(Role* role) { m_installed = role; }

private:
    Role m_idle;
    ProcessGlobal<Role*> m_installed{nullptr};
};

InstalledRole<CDocViewLink> viewLink;
InstalledRole<CDocFrameLink> frameLink;
InstalledRole<CDocDialogs> dialogs;
InstalledRole<CColorCorrection> colorCorrection;
InstalledRole<CDocMail> mail;

} // namespace

CDocViewLink& DocViewLink() { return viewLink.get(); }
CDocFrameLink& DocFrameLink() { return frameLink.get(); }
CDocDialogs& DocDialogs() { return dialogs.get(); }
CColorCorrection& ColorCorrection() { return colorCorrection.get(); }

void SetDocViewLink(CDocViewLink* link) { viewLink.set(link); }
void SetDocFrameLink(CDocFrameLink* link) { frameLink.set(link); }
void SetDocDialogs(CDocDialogs* d) { dialogs.set(d); }
void SetColorCorrection(CColorCorrection* bridge) { colorCorrection.set(bridge); }
CDocMail& DocMail() { return mail.get(); }
void SetDocMail(CDocMail* m) { mail.set(m); }

void SetDocumentShell(CDocumentShell* shell)
{
    // A null shell converts to a null pointer for each base class, which resets these four roles;
    // mail is untouched.
    SetDocViewLink(shell);
    SetDocFrameLink(shell);
    SetDocDialogs(shell);
    SetColorCorrection(shell);
}
