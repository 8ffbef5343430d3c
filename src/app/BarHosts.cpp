/*
 * Answers the templates bar by forwarding each request to the application or to the document in
 * the active child frame. The active frame is looked up again on each call, so the answers follow
 * window changes.
 */
#include "app/BarHosts.h"

#include "app/ChildFrame.h"
#include "app/KestraneApp.h"
#include "app/MainFrame.h"
#include "dialogs/NewDocDlg.h"
#include "document/KestraneDoc.h"
#include "platform/UiService.h"

QString CAppTemplatesHost::GetTemplateDir() { return m_app.GetTemplateDir(); }

bool CAppTemplatesHost::HasActiveDocument()
{
    const CChildFrame* frame = m_frame.ActiveChildFrame();
    return frame && frame->Document();
}

bool CAppTemplatesHost::AskTemplateUse(int& answer)
{
    CNewDocTemplateDlg dialog;
    dialog.m_nChoice = answer;
    if (dialog.DoModal(&m_frame) != IDOK)
        return false;
    // Reached only after OK; a cancelled dialog leaves the caller's answer as it was.
    answer = dialog.GetResult();
    return true;
}

void CAppTemplatesHost::CreateDocFromTemplate(const QString& path) { m_app.CreateDocFromTemplate(path); }

void CAppTemplatesHost::MergeIntoActiveDocument(const QString& path)
{
    // Without an active frame, or once that frame has let go of its document, the request is
    // dropped.
    if (const CChildFrame* frame = m_frame.ActiveChildFrame(); frame && frame->Document())
        frame->Document()->MergeToDoc(CString(path.toUtf8()));
}

void CAppTemplatesHost::OpenDocumentFile(const QString& path) { m_app.OpenDocumentFile(path); }
