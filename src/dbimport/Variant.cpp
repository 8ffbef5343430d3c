/*
 * Holds one value as a std::variant whose alternative index is also its type code, so checking the
 * type, switching it and writing it to a stream all use the same number. The converting
 * constructors go through the assignment operators, which replace value and type together, while
 * the reference conversions keep the type and go through Require. PreExchange switches type with a
 * fresh value from EmptyValue. Store writes the code and then a payload, and Load must read the
 * same fields in the same widths and order.
 */
#include "dbimport/Variant.h"

#include "platform/Archive.h"

#include <array>
#include <charconv>
#include <limits>
#include <stdexcept>
#include <typeinfo>
#include <utility>

namespace {
// Indexed by type code, so the order must follow VariantType; a new code needs its name at the
// same position, or VariantTypeName reads the wrong entry or runs past the end.
constexpr const char* kTypeNames[] = {"NULL", "Boolean", "Char", "Byte", "Long", "Float", "Double",
                                      "Integer", "String", "Date/Time", "Binary data", "Error type"};

// printf's "%f" whatever the process locale: Qt sets the user's, which may write a comma.
CString FormatF(double value)
{
    char buffer[400];   // the longest double printed with six decimals fits
    // The longest case is a minus sign, 309 digits, a point and 6 decimals, 317 characters, so the
    // buffer cannot run out and the result's error code needs no test.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    // to_chars writes no terminating NUL, so the length comes from the end pointer: 1.5 gives
    // "1.500000", 8 bytes.
    return CString(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

// Rejects a bad length before the caller makes room for it or reads by it.
std::int32_t ReadLength(CArchive& ar)
{
    std::int32_t n = 0;
    ar >> n;
    if (n < 0)
        throw CArchiveException(CArchiveException::badSchema);
    ar.RequireBytes(n);
    return n;
}

// The stream keeps lengths in 32 signed bits; a larger one would be cut to another number and Load
// would lose its place.
void WriteLength(CArchive& ar, qsizetype n)
{
    if (n > std::numeric_limits<std::int32_t>::max())
        throw CArchiveException(CArchiveException::badSchema);
    ar << static_cast<std::int32_t>(n);
}
}

bool IsVariantType(int type) { return type >= vtNull && type <= vtError; }

const char* VariantTypeName(int type) { return IsVariantType(type) ? kTypeNames[type] : ""; }

// The caller must pass a valid type code, since it indexes the table unchecked.
CVariant::Value CVariant::EmptyValue(int type)
{
    // Value-initialised: a Date/Time starts zeroed, since it may be written to a file.
    static constexpr auto make = []<std::size_t... I>(std::index_sequence<I...>) {
        // One small function per alternative turns a run-time code into the compile-time index
        // that std::variant needs. Choosing by index matters because int and monostate each occur
        // twice: code 7 builds the int at index 7, not the one at index 1.
        return std::array<Value (*)(), sizeof...(I)>{[] { return Value(std::in_place_index<I>); }...};
    }(std::make_index_sequence<std::variant_size_v<Value>>());
    return make[static_cast<std::size_t>(type)]();
}

CVariant::CVariant() noexcept = default;
// There is no constructor for BYTE: a BYTE argument is promoted to int and makes an Integer, so a
// Byte value needs the BYTE assignment below.
CVariant::CVariant(char v) : CVariant() { *this = v; }
CVariant::CVariant(long v) : CVariant() { *this = v; }
CVariant::CVariant(float v) : CVariant() { *this = v; }
CVariant::CVariant(double v) : CVariant() { *this = v; }
CVariant::CVariant(int v) : CVariant() { *this = v; }
CVariant::CVariant(const char* v) : CVariant() { *this = v; }
CVariant::CVariant(const CString& v) : CVariant() { *this = v; }
CVariant::CVariant(const SYSTEMTIME& v) : CVariant() { *this = v; }
CVariant::CVariant(const CByteArray& v) : CVariant() { *this = v; }

// A plain variant move would leave the source with its old type and an emptied payload; the
// exchange puts NULL there instead.
CVariant::CVariant(CVariant&& other) noexcept : m_value(std::exchange(other.m_value, Value())) {}

CVariant& CVariant::operator=(CVariant&& other) noexcept
{
    if (this != &other)
        m_value = std::exchange(other.m_value, Value());
    return *this;
}

// These name the alternative by code, as Boolean and Integer both store an int. None of them makes
// a Boolean: that takes PreExchange(vtBoolean) and then a write through the int reference.
CVariant& CVariant::operator=(char v) { m_value.emplace<vtChar>(v); return *this; }
CVariant& CVariant::operator=(BYTE v) { m_value.emplace<vtByte>(v); return *this; }
CVariant& CVariant::operator=(long v) { m_value.emplace<vtLong>(v); return *this; }
CVariant& CVariant::operator=(float v) { m_value.emplace<vtFloat>(v); return *this; }
CVariant& CVariant::operator=(double v) { m_value.emplace<vtDouble>(v); return *this; }
CVariant& CVariant::operator=(int v) { m_value.emplace<vtInteger>(v); return *this; }

// Each copies its argument before the value changes: it may be this value's own storage.
CVariant& CVariant::operator=(const char* v) { return *this = CString(v); }

CVariant& CVariant::operator=(const CString& v)
{
    m_value = Value(std::in_place_index<vtString>, v);
    return *this;
}

CVariant& CVariant::operator=(const SYSTEMTIME& v)
{
    m_value = Value(std::in_place_index<vtDateTime>, v);
    return *this;
}

CVariant& CVariant::operator=(const CByteArray& v)
{
    m_value = Value(std::in_place_index<vtBinary>, v);
    return *this;
}

// A change of type ends the life of the old payload, so references and pointers obtained from the
// conversions earlier must not be used afterwards.
void CVariant::PreExchange(int type)
{
    if (!IsVariantType(type))
        throw std::invalid_argument("CVariant: no such value type");
    if (type != GetType())
        m_value = EmptyValue(type);   // made apart first, so a failed allocation changes nothing
}

// Gives a reference into the stored value. It cannot be const, because asking a NULL value for a
// type changes it: a NULL read as int& is an Integer 0 from then on, and GetType answers 7 instead
// of 0.
template <int Type> auto& CVariant::Require()
{
    if (m_value.index() == vtNull)
        m_value.emplace<Type>();
    else if (m_value.index() != Type)
        throw std::bad_cast();
    return std::get<Type>(m_value);
}

CVariant::operator char&() { return Require<vtChar>(); }
CVariant::operator BYTE&() { return Require<vtByte>(); }
CVariant::operator long&() { return Require<vtLong>(); }
CVariant::operator float&() { return Require<vtFloat>(); }
CVariant::operator double&() { return Require<vtDouble>(); }
CVariant::operator CString&() { return Require<vtString>(); }
// The pointer belongs to the stored string, so it lasts only until this value is changed or
// destroyed.
CVariant::operator const char*() { return Require<vtString>().constData(); }
CVariant::operator SYSTEMTIME&() { return Require<vtDateTime>(); }
CVariant::operator CByteArray&() { return Require<vtBinary>(); }

CVariant::operator int&()
{
    // Tested first because Require<vtInteger> would throw for a Boolean. A write through this
    // reference leaves the type Boolean and is not reduced to 0 or 1: after 5 the text is "TRUE",
    // and Store writes 5.
    if (m_value.index() == vtBoolean)
        return std::get<vtBoolean>(m_value);
    return Require<vtInteger>();
}

CVariant::operator const CByteArray&() const
{
    // The const form cannot turn NULL into Binary, so it lends one shared empty array; being
    // static, it outlives the call.
    static const CByteArray empty;
    if (m_value.index() == vtNull)
        return empty;
    if (m_value.index() != vtBinary)
        throw std::bad_cast();
    return std::get<vtBinary>(m_value);
}

CString CVariant::GetString() const
{
    switch (m_value.index()) {
    case vtBoolean: return std::get<vtBoolean>(m_value) ? "TRUE" : "FALSE";
    // "%c" of a NUL would put a NUL into a text box's text; it shows as nothing instead.
    case vtChar: {
        const char c = std::get<vtChar>(m_value);
        return c ? CString(1, c) : CString();
    }
    // A Byte of 65 shows as "65", whereas a Char of 65 shows as "A".
    case vtByte: return CString::number(std::get<vtByte>(m_value));
    case vtLong: return CString::number(std::get<vtLong>(m_value));
    case vtInteger: return CString::number(std::get<vtInteger>(m_value));
    case vtFloat: return FormatF(std::get<vtFloat>(m_value));
    case vtDouble: return FormatF(std::get<vtDouble>(m_value));
    case vtString: return std::get<vtString>(m_value);
    case vtDateTime: {
        // The parts are not padded: 5 March 2024, 07:08:09 gives "2024:3:5 7:8:9".
        const SYSTEMTIME& t = std::get<vtDateTime>(m_value);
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
    // The code goes into the file, so renumbering VariantType or reordering the alternatives would
    // change the meaning of stored documents.
    ar << static_cast<std::int32_t>(m_value.index());
    switch (m_value.index()) {
    case vtBoolean: ar << static_cast<std::int32_t>(std::get<vtBoolean>(m_value)); break;
    case vtInteger: ar << static_cast<std::int32_t>(std::get<vtInteger>(m_value)); break;
    case vtLong: {
        // The file holds 32 bits; a wider long would come back as another number.
        const long l = std::get<vtLong>(m_value);
        // Without this test 2147483648 would be written as -2147483648.
        if (l < std::numeric_limits<std::int32_t>::min() || l > std::numeric_limits<std::int32_t>::max())
            throw CArchiveException(CArchiveException::badSchema);
        ar << static_cast<std::int32_t>(l);
        break;
    }
    // Stored as an unsigned byte and cast back in Load, so a char of -1 travels as 255 and returns
    // as -1 where char is signed.
    case vtChar: ar << static_cast<std::uint8_t>(std::get<vtChar>(m_value)); break;
    case vtByte: ar << std::get<vtByte>(m_value); break;
    case vtFloat: ar << std::get<vtFloat>(m_value); break;
    case vtDouble: ar << std::get<vtDouble>(m_value); break;
    case vtString: {
        const CString& s = std::get<vtString>(m_value);
        WriteLength(ar, s.size());
        ar.Write(s);
        break;
    }
    case vtDateTime: {
        const SYSTEMTIME& t = std::get<vtDateTime>(m_value);
        // The day of the week comes before the day; Load reads the eight parts in this same order.
        ar << t.wYear << t.wMonth << t.wDayOfWeek << t.wDay << t.wHour << t.wMinute << t.wSecond << t.wMilliseconds;
        break;
    }
    case vtBinary: {
        const CByteArray& a = std::get<vtBinary>(m_value);
        WriteLength(ar, static_cast<qsizetype>(a.size()));
        ar.Write(a.data(), static_cast<qint64>(a.size()));
        break;
    }
    // NULL and Error consist of their code alone.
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
    // Selects the alternative before the payload is read; std::get in the cases below would throw
    // if another one were active.
    v.PreExchange(type);
    switch (type) {
    case vtBoolean: ar >> std::get<vtBoolean>(v.m_value); break;
    case vtInteger: ar >> std::get<vtInteger>(v.m_value); break;
    case vtLong: {
        // Read through a 32-bit variable because long has 64 bits on some platforms, while the
        // file holds 4 bytes.
        std::int32_t i = 0;
        ar >> i;
        std::get<vtLong>(v.m_value) = i;
        break;
    }
    case vtChar: {
        std::uint8_t c = 0;
        ar >> c;
        std::get<vtChar>(v.m_value) = static_cast<char>(c);
        break;
    }
    case vtByte: ar >> std::get<vtByte>(v.m_value); break;
    case vtFloat: ar >> std::get<vtFloat>(v.m_value); break;
    case vtDouble: ar >> std::get<vtDouble>(v.m_value); break;
    case vtString: std::get<vtString>(v.m_value) = ar.ReadBytes(ReadLength(ar)); break;
    case vtDateTime: {
        SYSTEMTIME& t = std::get<vtDateTime>(v.m_value);
        ar >> t.wYear >> t.wMonth >> t.wDayOfWeek >> t.wDay >> t.wHour >> t.wMinute >> t.wSecond >> t.wMilliseconds;
        break;
    }
    case vtBinary: {
        const std::int32_t n = ReadLength(ar);
        CByteArray& a = std::get<vtBinary>(v.m_value);
        // ReadLength has already checked the count against the remaining data, so a damaged length
        // cannot make this reserve up to 2 GB.
        a.resize(static_cast<std::size_t>(n));
        // A short read throws while only the local value is half filled; Serialize has not yet
        // assigned it.
        if (ar.Read(a.data(), n) != n)
            throw CArchiveException(CArchiveException::endOfFile);
        break;
    }
    default: break;
    }
    return v;
}
