// A PDF-writing component for tests: logs every call with its dispatch id, kind and argument
// values, and answers from a script. Header-only, because the shared support library links
// the platform alone; test folders whose library links pdfwriter can include it.
#pragma once

#include "pdfwriter/Dispatch.h"

#include <QList>

#include <deque>
#include <map>
#include <ostream>
#include <utility>

struct DispatchCall {
    DISPID dispid = 0;
    DispatchKind kind = DispatchKind::Method;
    QList<COleVariant> args;
    bool operator==(const DispatchCall&) const = default;
};

class RecordingPdfComponent final : public IDispatch {
public:
    COleVariant Invoke(DISPID dispid, DispatchKind kind, const QList<COleVariant>& args) override
    {
        m_calls.append({dispid, kind, args});
        Scripted answer;
        const Member member{dispid, kind};
        if (auto queued = m_queued.find(member); queued != m_queued.end() && !queued->second.empty()) {
            answer = queued->second.front();
            queued->second.pop_front();
        } else if (auto standing = m_standing.find(member); standing != m_standing.end()) {
            answer = standing->second;
        }
        if (answer.failure != S_OK)
            throw COleDispatchException(answer.failure, QStringLiteral("scripted failure"));
        return answer.value;
    }

    // Every later call of the member answers `value` (unscripted members answer no value).
    void Answer(DISPID dispid, DispatchKind kind, const COleVariant& value) { m_standing[{dispid, kind}] = {value, S_OK}; }
    // The next call of the member answers `value`, ahead of the standing answer.
    void QueueAnswer(DISPID dispid, DispatchKind kind, const COleVariant& value)
    {
        m_queued[{dispid, kind}].push_back({value, S_OK});
    }
    // The next call of the member fails with `scode`.
    void QueueFailure(DISPID dispid, DispatchKind kind, HRESULT scode = DISP_E_EXCEPTION)
    {
        m_queued[{dispid, kind}].push_back({COleVariant(), scode});
    }

    const QList<DispatchCall>& Calls() const { return m_calls; }
    void ClearCalls() { m_calls.clear(); }

private:
    using Member = std::pair<DISPID, DispatchKind>;
    struct Scripted {
        COleVariant value;
        HRESULT failure = S_OK;
    };
    QList<DispatchCall> m_calls;
    std::map<Member, Scripted> m_standing;
    std::map<Member, std::deque<Scripted>> m_queued;
};

// Readable values in test failure messages.
inline void PrintTo(const COleVariant& v, std::ostream* os)
{
    switch (v.vt()) {
    case VT_EMPTY: *os << "EMPTY"; break;
    case VT_I4: *os << "I4 " << v.lVal(); break;
    case VT_R8: *os << "R8 " << v.dblVal(); break;
    case VT_BSTR: *os << "BSTR \"" << v.bstrVal().toStdString() << '"'; break;
    case VT_BOOL: *os << "BOOL " << v.boolVal(); break;
    default: *os << "VT " << v.vt(); break;
    }
}

inline void PrintTo(const DispatchCall& call, std::ostream* os)
{
    static constexpr const char* kinds[] = {"?", "method", "get", "?", "put"};
    const auto kind = static_cast<unsigned>(call.kind);
    *os << "dispid " << call.dispid << ' ' << (kind < 5 ? kinds[kind] : "?") << " (";
    for (qsizetype i = 0; i < call.args.size(); ++i) {
        if (i)
            *os << ", ";
        PrintTo(call.args[i], os);
    }
    *os << ')';
}
