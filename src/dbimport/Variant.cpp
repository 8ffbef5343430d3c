#include "dbimport/Variant.h"

#include "platform/Archive.h"

#include <charconv>
#include <limits>
#include <stdexcept>
#include <typeinfo>
#include <utility>

namespace {
constexpr const char* kTypeNames[] = {"NULL", "Boolean", "Char", "Byte", "Long", "Float", "Double",
                                      "Integer", "String", "Date/Time", "Binary data", "Error type"};

// printf's "%f" whatever the process locale: Qt sets the user's, which may write a comma.
CString FormatF(double value)
{
    char buffer[400];   // the longest double printed with six decimals fits
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return CString(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

std::int32_t ReadLength(CArchive& ar)
{
    std::int32_t n = 0;
    ar >> n;
    if (n < 0)
        throw CArchiveException(CArchiveException::badSchema);
    ar.RequireBytes(n);
    return n;
}

void WriteLength(CArchive& ar, qsizetype n)
{
    if (n > std::numeric_limits<std::int32_t>::max())
        throw CArchiveException(CArchiveException::badSchema);
    ar << static_cast<std::int32_t>(n);
}
}

bool IsVariantType(int type) { return type >= vtNull && type <= vtError; }

const char* VariantTypeName(int type) { return IsVariantType(type) ? kTypeNames[type] : ""; }

CVariant::Slot CVariant::EmptySlot(int type)
{
    Slot slot{};
    switch (type) {
    case vtChar: slot.c = 0; break;
    case vtByte: slot.b = 0; break;
    case vtLong: slot.l = 0; break;
    case vtFloat: slot.f = 0; break;
    case vtDouble: slot.d = 0; break;
    case vtString: slot.s = new CString; break;
    case vtDateTime: slot.t = new SYSTEMTIME; break;   // zeroed: it may be written to a file
    case vtBinary: slot.a = new CByteArray; break;
    default: slot.i = 0; break;
    }
    return slot;
}

CVariant::Slot CVariant::CopySlot(int type, const Slot& from)
{
    Slot slot = from;
    switch (type) {
    case vtString: slot.s = new CString(*from.s); break;
    case vtDateTime: slot.t = new SYSTEMTIME(*from.t); break;
    case vtBinary: slot.a = new CByteArray(*from.a); break;
    default: break;
    }
    return slot;
}

void CVariant::Release() noexcept
{
    switch (m_type) {
    case vtString: delete m_slot.s; break;
    case vtDateTime: delete m_slot.t; break;
    case vtBinary: delete m_slot.a; break;
    default: break;
    }
    m_slot = EmptySlot(vtNull);
    m_type = vtNull;
}

CVariant::CVariant() noexcept : m_slot(EmptySlot(vtNull)) {}
CVariant::CVariant(char v) : CVariant() { *this = v; }
CVariant::CVariant(long v) : CVariant() { *this = v; }
CVariant::CVariant(float v) : CVariant() { *this = v; }
CVariant::CVariant(double v) : CVariant() { *this = v; }
CVariant::CVariant(int v) : CVariant() { *this = v; }
CVariant::CVariant(const char* v) : CVariant() { *this = v; }
CVariant::CVariant(const CString& v) : CVariant() { *this = v; }
CVariant::CVariant(const SYSTEMTIME& v) : CVariant() { *this = v; }
CVariant::CVariant(const CByteArray& v) : CVariant() { *this = v; }

CVariant::CVariant(const CVariant& other) : m_slot(CopySlot(other.m_type, other.m_slot)), m_type(other.m_type) {}

CVariant::CVariant(CVariant&& other) noexcept : m_slot(other.m_slot), m_type(other.m_type)
{
    other.m_slot = EmptySlot(vtNull);
    other.m_type = vtNull;
}

CVariant::~CVariant() { Release(); }

CVariant& CVariant::operator=(const CVariant& other)
{
    if (this != &other)
        *this = CVariant(other);
    return *this;
}

CVariant& CVariant::operator=(CVariant&& other) noexcept
{
    if (this != &other) {
        Release();
        m_slot = other.m_slot;
        m_type = other.m_type;
        other.m_slot = EmptySlot(vtNull);
        other.m_type = vtNull;
    }
    return *this;
}

CVariant& CVariant::operator=(char v) { PreExchange(vtChar); m_slot.c = v; return *this; }
CVariant& CVariant::operator=(BYTE v) { PreExchange(vtByte); m_slot.b = v; return *this; }
CVariant& CVariant::operator=(long v) { PreExchange(vtLong); m_slot.l = v; return *this; }
CVariant& CVariant::operator=(float v) { PreExchange(vtFloat); m_slot.f = v; return *this; }
CVariant& CVariant::operator=(double v) { PreExchange(vtDouble); m_slot.d = v; return *this; }
CVariant& CVariant::operator=(int v) { PreExchange(vtInteger); m_slot.i = v; return *this; }

// The text is copied before the type changes: it may be this value's own string.
CVariant& CVariant::operator=(const char* v) { return *this = CString(v); }

CVariant& CVariant::operator=(const CString& v)
{
    CString copy = v;
    PreExchange(vtString);
    *m_slot.s = std::move(copy);
    return *this;
}

CVariant& CVariant::operator=(const SYSTEMTIME& v)
{
    const SYSTEMTIME copy = v;
    PreExchange(vtDateTime);
    *m_slot.t = copy;
    return *this;
}

CVariant& CVariant::operator=(const CByteArray& v)
{
    CByteArray copy = v;
    PreExchange(vtBinary);
    *m_slot.a = std::move(copy);
    return *this;
}

void CVariant::PreExchange(int type)
{
    if (!IsVariantType(type))
        throw std::invalid_argument("CVariant: no such value type");
    if (type == m_type)
        return;
    const Slot fresh = EmptySlot(type);   // before Release, so a failed allocation changes nothing
    Release();
    m_slot = fresh;
    m_type = type;
}

void CVariant::Require(int type)
{
    if (m_type == vtNull)
        PreExchange(type);
    else if (m_type != type)
        throw std::bad_cast();
}

CVariant::operator char&() { Require(vtChar); return m_slot.c; }
CVariant::operator BYTE&() { Require(vtByte); return m_slot.b; }
CVariant::operator long&() { Require(vtLong); return m_slot.l; }
CVariant::operator float&() { Require(vtFloat); return m_slot.f; }
CVariant::operator double&() { Require(vtDouble); return m_slot.d; }
CVariant::operator CString&() { Require(vtString); return *m_slot.s; }
CVariant::operator const char*() { Require(vtString); return m_slot.s->constData(); }
CVariant::operator SYSTEMTIME&() { Require(vtDateTime); return *m_slot.t; }
CVariant::operator CByteArray&() { Require(vtBinary); return *m_slot.a; }

CVariant::operator int&()
{
    if (m_type != vtBoolean)
        Require(vtInteger);
    return m_slot.i;
}

CVariant::operator const CByteArray&() const
{
    static const CByteArray empty;
    if (m_type == vtNull)
        return empty;
    if (m_type != vtBinary)
        throw std::bad_cast();
    return *m_slot.a;
}

CString CVariant::GetString() const
{
    switch (m_type) {
    case vtBoolean: return m_slot.i ? "TRUE" : "FALSE";
    // "%c" of a NUL would put a NUL into a text box's text; it shows as nothing instead.
    case vtChar: return m_slot.c ? CString(1, m_slot.c) : CString();
    case vtByte: return CString::number(m_slot.b);
    case vtLong: return CString::number(m_slot.l);
    case vtInteger: return CString::number(m_slot.i);
    case vtFloat: return FormatF(m_slot.f);
    case vtDouble: return FormatF(m_slot.d);
    case vtString: return *m_slot.s;
    case vtDateTime: {
        const SYSTEMTIME& t = *m_slot.t;
        return CString::number(t.wYear) + ':' + CString::number(t.wMonth) + ':' + CString::number(t.wDay) + ' '
            + CString::number(t.wHour) + ':' + CString::number(t.wMinute) + ':' + CString::number(t.wSecond);
    }
    case vtBinary: return "Binary data";
    default: return {};
    }
}

void CVariant::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        Store(ar);
    else
        *this = Load(ar);
}

void CVariant::Store(CArchive& ar) const
{
    ar << m_type;
    switch (m_type) {
    case vtBoolean:
    case vtInteger: ar << static_cast<std::int32_t>(m_slot.i); break;
    case vtLong:
        // The file holds 32 bits; a wider long would come back as another number.
        if (m_slot.l < std::numeric_limits<std::int32_t>::min() || m_slot.l > std::numeric_limits<std::int32_t>::max())
            throw CArchiveException(CArchiveException::badSchema);
        ar << static_cast<std::int32_t>(m_slot.l);
        break;
    case vtChar: ar << static_cast<std::uint8_t>(m_slot.c); break;
    case vtByte: ar << m_slot.b; break;
    case vtFloat: ar << m_slot.f; break;
    case vtDouble: ar << m_slot.d; break;
    case vtString:
        WriteLength(ar, m_slot.s->size());
        ar.Write(*m_slot.s);
        break;
    case vtDateTime: {
        const SYSTEMTIME& t = *m_slot.t;
        ar << t.wYear << t.wMonth << t.wDayOfWeek << t.wDay << t.wHour << t.wMinute << t.wSecond << t.wMilliseconds;
        break;
    }
    case vtBinary:
        WriteLength(ar, static_cast<qsizetype>(m_slot.a->size()));
        ar.Write(m_slot.a->data(), static_cast<qint64>(m_slot.a->size()));
        break;
    default: break;
    }
}

CVariant CVariant::Load(CArchive& ar)
{
    std::int32_t type = 0;
    ar >> type;
    // A code we do not know has a payload of unknown size: reading on would take its bytes
    // for the next values.
    if (!IsVariantType(type))
        throw CArchiveException(CArchiveException::badSchema);
    CVariant v;
    v.PreExchange(type);
    switch (type) {
    case vtBoolean:
    case vtInteger: {
        std::int32_t i = 0;
        ar >> i;
        v.m_slot.i = i;
        break;
    }
    case vtLong: {
        std::int32_t i = 0;
        ar >> i;
        v.m_slot.l = i;
        break;
    }
    case vtChar: {
        std::uint8_t c = 0;
        ar >> c;
        v.m_slot.c = static_cast<char>(c);
        break;
    }
    case vtByte: ar >> v.m_slot.b; break;
    case vtFloat: ar >> v.m_slot.f; break;
    case vtDouble: ar >> v.m_slot.d; break;
    case vtString: *v.m_slot.s = ar.ReadBytes(ReadLength(ar)); break;
    case vtDateTime: {
        SYSTEMTIME& t = *v.m_slot.t;
        ar >> t.wYear >> t.wMonth >> t.wDayOfWeek >> t.wDay >> t.wHour >> t.wMinute >> t.wSecond >> t.wMilliseconds;
        break;
    }
    case vtBinary: {
        const std::int32_t n = ReadLength(ar);
        v.m_slot.a->resize(static_cast<std::size_t>(n));
        if (ar.Read(v.m_slot.a->data(), n) != n)
            throw CArchiveException(CArchiveException::endOfFile);
        break;
    }
    default: break;
    }
    return v;
}
