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
