/*
 * Implements the typed values, the table of component factories and the driver that calls a bound
 * component. CreateDispatch looks up a ProgID, runs its factory and keeps the instance;
 * InvokeHelper then passes a call to it and converts the answer with ChangeType. SetProperty and
 * GetProperty are InvokeHelper with a fixed kind. A component must be bound before the first call,
 * or that call throws.
 */
#include "pdfwriter/Dispatch.h"

#include "platform/ProcessState.h"

#include <QHash>

#include <cmath>
#include <limits>

// The code is printed as unsigned, so a failure shows as its eight hex digits, for example
// 0x80020005.
COleDispatchException::COleDispatchException(HRESULT scode, const QString& description)
    : std::runtime_error(QStringLiteral("dispatch failure 0x%1: %2")
                             .arg(static_cast<std::uint32_t>(scode), 8, 16, QLatin1Char('0'))
                             .arg(description)
                             .toStdString()),
      m_scode(scode), m_description(description)
{
}

COleVariant COleVariant::I4(std::int32_t value)
{
    COleVariant v;
    v.m_vt = VT_I4;
    v.m_long = value;
    return v;
}

COleVariant COleVariant::R8(double value)
{
    COleVariant v;
    v.m_vt = VT_R8;
    v.m_double = value;
    return v;
}

COleVariant COleVariant::Bstr(QString value)
{
    COleVariant v;
    v.m_vt = VT_BSTR;
    v.m_string = std::move(value);
    return v;
}

COleVariant COleVariant::Bool(bool value)
{
    COleVariant v;
    v.m_vt = VT_BOOL;
    v.m_long = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

COleVariant COleVariant::ChangeType(VARTYPE to) const
{
    if (to == m_vt)
        return *this;
    const auto mismatch = [&] {
        return COleDispatchException(DISP_E_TYPEMISMATCH,
                                     QStringLiteral("cannot convert type %1 to type %2").arg(m_vt).arg(to));
    };
    // Everything but a string counts as a number. An empty value reads as 0 because its fields
    // keep their defaults, and a true flag reads as -1, so true becomes the long -1 and not 1.
    const bool numeric = m_vt == VT_EMPTY || m_vt == VT_I4 || m_vt == VT_BOOL || m_vt == VT_R8;
    // Every numeric source as a double; a long and a VARIANT_BOOL are exact in it.
    const double number = m_vt == VT_R8 ? m_double : m_long;
    switch (to) {
    case VT_EMPTY:
        return COleVariant();
    case VT_I4: {
        if (!numeric)
            throw mismatch();
        // Half to even, as the runtime rounds; NaN fails both comparisons.
        const double rounded = std::nearbyint(number);
        // The range is tested after rounding: 2.5 gives 2, 3.5 gives 4, and 2147483647.4 still
        // fits, while 2147483647.5 rounds up to 2147483648 and overflows. The cast below would be
        // undefined outside the range.
        if (!(rounded >= std::numeric_limits<std::int32_t>::min() && rounded <= std::numeric_limits<std::int32_t>::max()))
            throw COleDispatchException(DISP_E_OVERFLOW, QStringLiteral("%1 does not fit a long").arg(number));
        return I4(static_cast<std::int32_t>(rounded));
    }
    case VT_R8:
        if (!numeric)
            throw mismatch();
        return R8(number);
    case VT_BOOL:
        if (!numeric)
            throw mismatch();
        // Any number but zero is true, NaN included, since NaN compares unequal to 0.
        return Bool(number != 0);
    case VT_BSTR:
        // A string asked for as a string has returned at the top, so an empty value is the one
        // source left that converts.
        if (m_vt != VT_EMPTY)
            throw mismatch();
        return Bstr(QString());
    }
    throw mismatch();
}

namespace {
ProcessGlobal<QHash<QString, DispatchFactory>> factories{{}};
}

void RegisterDispatchFactory(QStringView progId, DispatchFactory factory)
{
    factories.get().insert(progId.toString(), std::move(factory));
}

void UnregisterDispatchFactory(QStringView progId) { factories.get().remove(progId.toString()); }

bool COleDispatchDriver::CreateDispatch(QStringView progId, HRESULT* error)
{
    ReleaseDispatch();
    HRESULT result = S_OK;
    // An unknown ProgID yields an empty function, which the test below catches. The factory is a
    // copy, so it stays valid even if the table changes while it runs.
    const DispatchFactory factory = factories.get().value(progId.toString());
    if (!factory) {
        result = REGDB_E_CLASSNOTREG;
    } else {
        // A component that cannot start is reported like a missing one, never thrown past here.
        try {
            m_lpDispatch = factory();
            if (!m_lpDispatch)
                result = E_FAIL;
        } catch (const COleDispatchException& e) {
            result = e.scode();
        } catch (...) {
            result = E_FAIL;
        }
    }
    if (error)
        *error = result;
    return result == S_OK;
}

void COleDispatchDriver::AttachDispatch(std::shared_ptr<IDispatch> dispatch) { m_lpDispatch = std::move(dispatch); }

COleVariant COleDispatchDriver::InvokeHelper(DISPID dispid, DispatchKind kind, VARTYPE vtRet, const QList<COleVariant>& args)
{
    if (!m_lpDispatch)
        throw COleDispatchException(E_UNEXPECTED, QStringLiteral("no component bound for dispatch id %1").arg(dispid));
    // The member has already run when the conversion throws, so a type mismatch here does not mean
    // that the call had no effect.
    return m_lpDispatch->Invoke(dispid, kind, args).ChangeType(vtRet);
}

void COleDispatchDriver::SetProperty(DISPID dispid, const COleVariant& value)
{
    InvokeHelper(dispid, DispatchKind::PropertyPut, VT_EMPTY, {value});
}

COleVariant COleDispatchDriver::GetProperty(DISPID dispid, VARTYPE vtProp)
{
    return InvokeHelper(dispid, DispatchKind::PropertyGet, vtProp);
}
