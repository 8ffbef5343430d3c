// A UI service for tests: records every message box and answers from a queue, so a test
// states which boxes it expects and nothing ever waits for a user.
#pragma once

#include "platform/UiService.h"

#include <QList>

#include <deque>

class ScriptedUi final : public UiService {
public:
    int MessageBox(const MessageBoxRequest& request) override;

    // The next box gets this answer; with nothing queued a box gets the answer that
    // changes nothing (CautiousAnswer).
    void QueueAnswer(int answer) { m_answers.push_back(answer); }

    const QList<MessageBoxRequest>& Boxes() const { return m_boxes; }
    void Clear() { m_boxes.clear(); m_answers.clear(); }

private:
    QList<MessageBoxRequest> m_boxes;
    std::deque<int> m_answers;
};
