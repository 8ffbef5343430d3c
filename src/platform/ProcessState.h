// Process-wide state that tests must be able to put back between cases. A ProcessGlobal
// registers itself when its translation unit is linked in, so nothing has to list them all.
#pragma once

#include <functional>
#include <utility>

void RegisterProcessReset(std::function<void()> reset);
// Puts every registered ProcessGlobal back to its initial value (tests call it per case).
void ResetProcessState();

template <typename T> class ProcessGlobal {
public:
    explicit ProcessGlobal(T initial) : m_initial(initial), m_value(std::move(initial))
    {
        RegisterProcessReset([this] { m_value = m_initial; });
    }
    ProcessGlobal(const ProcessGlobal&) = delete;
    ProcessGlobal& operator=(const ProcessGlobal&) = delete;

    T& get() { return m_value; }
    const T& get() const { return m_value; }
    ProcessGlobal& operator=(T v) { m_value = std::move(v); return *this; }
    operator const T&() const { return m_value; }

private:
    T m_initial;
    T m_value;
};
