// A small automation layer of our own: typed values, the dispatch interface a component
// implements, a table of component factories by ProgID, and the driver that calls members by
// dispatch id. Components live in this process; the dispatch ids, invoke kinds and value
// types are kept as the components' bindings state them so that the callers stay unchanged.
#pragma once

#include "platform/ComObjects.h"
#include "platform/WinTypes.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

// S_OK, E_FAIL and REGDB_E_CLASSNOTREG come with the object model.
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
inline constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009u);
inline constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);

enum class DispatchKind : std::uint16_t { Method = 1, PropertyGet = 2, PropertyPut = 4 };

// The value types that cross the binding; VT_EMPTY is "no value".
enum VARTYPE : std::uint16_t { VT_EMPTY = 0, VT_I4 = 3, VT_R8 = 5, VT_BSTR = 8, VT_BOOL = 11 };

inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// A failed call: the component's own error, or the layer's (type mismatch, nothing bound).
class COleDispatchException : public std::runtime_error {
public:
    COleDispatchException(HRESULT scode, const QString& description);
    HRESULT scode() const { return m_scode; }
    const QString& description() const { return m_description; }

private:
    HRESULT m_scode;
    QString m_description;
};

class COleVariant {
public:
    COleVariant() = default;
    static COleVariant I4(std::int32_t value);
    static COleVariant R8(double value);
    static COleVariant Bstr(QString value);
    // Carried as VARIANT_TRUE (-1) or VARIANT_FALSE, as automation does.
    static COleVariant Bool(bool value);

    VARTYPE vt() const { return m_vt; }
    // Each accessor reads its own field; for another type it answers the field's zero value.
    std::int32_t lVal() const { return m_vt == VT_I4 ? m_long : 0; }
    double dblVal() const { return m_double; }
    const QString& bstrVal() const { return m_string; }
    VARIANT_BOOL boolVal() const { return m_vt == VT_BOOL ? static_cast<VARIANT_BOOL>(m_long) : VARIANT_FALSE; }

    // The value as type `to`, converted the way the automation runtime converts results:
    // no value becomes zero, false or "", numbers convert among themselves (a double is rounded
    // half to even). A string is never parsed into a number and no number is formatted as a
    // string. Throws DISP_E_TYPEMISMATCH, or DISP_E_OVERFLOW for a double outside a long.
    COleVariant ChangeType(VARTYPE to) const;

    bool operator==(const COleVariant&) const = default;

private:
    VARTYPE m_vt = VT_EMPTY;
    std::int32_t m_long = 0; // VT_I4, and VT_BOOL's VARIANT_BOOL
    double m_double = 0;
    QString m_string;
};

// What a component implements. Arguments come in the order the binding lists them; a property
// write carries its one value as the only argument. A failure is thrown as
// COleDispatchException.
class IDispatch {
public:
    virtual ~IDispatch() = default;
    virtual COleVariant Invoke(DISPID dispid, DispatchKind kind, const QList<COleVariant>& args) = 0;
};

// Components register a factory under their ProgID; the table is process-wide.
using DispatchFactory = std::function<std::shared_ptr<IDispatch>()>;
void RegisterDispatchFactory(QStringView progId, DispatchFactory factory);
void UnregisterDispatchFactory(QStringView progId);

// Holds one component instance (shared, so a reference the component keeps elsewhere stays
// valid) and calls its members. Releases it when destroyed.
class COleDispatchDriver {
public:
    COleDispatchDriver() = default;
    ~COleDispatchDriver() { ReleaseDispatch(); }
    COleDispatchDriver(const COleDispatchDriver&) = delete;
    COleDispatchDriver& operator=(const COleDispatchDriver&) = delete;

    // Binds a new instance of the component registered under `progId`, releasing any instance
    // held before. False, with the reason in `error`, when nothing is registered under it
    // (REGDB_E_CLASSNOTREG) or the factory fails; nothing is bound then.
    bool CreateDispatch(QStringView progId, HRESULT* error = nullptr);
    void AttachDispatch(std::shared_ptr<IDispatch> dispatch);
    void ReleaseDispatch() { m_lpDispatch.reset(); }
    IDispatch* Dispatch() const { return m_lpDispatch.get(); }

    // Calls one member and answers its result converted to `vtRet` (VT_EMPTY: the result is
    // dropped). With nothing bound it throws E_UNEXPECTED rather than answer made-up values.
    COleVariant InvokeHelper(DISPID dispid, DispatchKind kind, VARTYPE vtRet, const QList<COleVariant>& args = {});
    void SetProperty(DISPID dispid, const COleVariant& value);
    COleVariant GetProperty(DISPID dispid, VARTYPE vtProp);

private:
    std::shared_ptr<IDispatch> m_lpDispatch;
};
