/*
 * Logs each request before answering it, so the logs also hold boxes with no scripted answer and
 * dialogs that end up cancelled.
 */
#include "support/ScriptedUi.h"

int ScriptedUi::MessageBox(const MessageBoxRequest& request)
{
    m_boxes.append(request);
    if (m_answers.empty())
        return CautiousAnswer(request.style);
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

bool ScriptedUi::FileDialog(FileDialogRequest& request)
{
    // Logged as a copy before the answer is written in, so the log shows what the caller asked.
    m_fileDialogs.append(request);
    if (m_files.empty())
        return false;
    const auto [path, index] = m_files.front();
    m_files.pop_front();
    if (path.isEmpty())
        return false;
    request.fileName = path;
    if (index > 0)
        request.filterIndex = index;
    return true;
}

int ScriptedUi::DoModal(const ModalRequest& request)
{
    m_modals.append(request.name);
    return m_modal ? m_modal(request) : IDCANCEL;
}
