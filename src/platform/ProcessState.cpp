/*
 * Collects reset callbacks and runs them in the order they were registered.
 */
#include "platform/ProcessState.h"

#include <vector>

namespace {
std::vector<std::function<void()>>& resets()
{
    // Created on first use, because static initialisers in other files may register before this
    // file's own have run.
    static std::vector<std::function<void()>> list;
    return list;
}
}

void RegisterProcessReset(std::function<void()> reset) { resets().push_back(std::move(reset)); }

void ResetProcessState()
{
    for (auto& reset : resets())
        reset();
}
