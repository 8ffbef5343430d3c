// Progress of a long imaging call, passed to a status callback once per whole percent.
#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

class StatusReporter {
public:
    // Answers 1 to go on; anything else stops the call, which then returns that code.
    using Callback = std::function<int(int percent)>;

    StatusReporter() = default;
    explicit StatusReporter(Callback callback);

    bool Enabled() const { return static_cast<bool>(m_callback); }
    // done of total within this reporter's range; calls back only when the percent grows.
    int Report(qint64 done, qint64 total);
    // The index-th of count equal parts of this reporter's range (the pages of a file).
    StatusReporter Part(qint64 index, qint64 count) const;

private:
    Callback m_callback;
    double m_from = 0;
    double m_to = 100;
    std::shared_ptr<int> m_last = std::make_shared<int>(-1);
};
