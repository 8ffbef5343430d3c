// The tagged value of a record table and of the import wizard's record sets, its type codes
// with the names the wizard shows, and its stream in the document file.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>
#include <variant>

class CArchive;

enum VariantType : int {
    vtNull = 0,
    vtBoolean = 1,
    vtChar = 2,
    vtByte = 3,
    vtLong = 4,
    vtFloat = 5,
    vtDouble = 6,
    vtInteger = 7,
    vtString = 8,
    vtDateTime = 9,
    vtBinary = 10,
    vtError = 11,
};

bool IsVariantType(int type);
// "NULL" ... "Error type"; "" for a code that is no VariantType.
const char* VariantTypeName(int type);

class CVariant {
public:
    CVariant() noexcept;
    CVariant(char v);
    CVariant(long v);
    CVariant(float v);
    CVariant(double v);
    CVariant(int v);
    CVariant(const char* v);
    CVariant(const CString& v);
    CVariant(const SYSTEMTIME& v);
    CVariant(const CByteArray& v);
    CVariant(const CVariant& other) = default;
    // A moved-from value is NULL.
    CVariant(CVariant&& other) noexcept;

    CVariant& operator=(const CVariant& other) = default;
    CVariant& operator=(CVariant&& other) noexcept;
    CVariant& operator=(char v);
    CVariant& operator=(BYTE v);
    CVariant& operator=(long v);
    CVariant& operator=(float v);
    CVariant& operator=(double v);
    CVariant& operator=(int v);
    CVariant& operator=(const char* v);
    CVariant& operator=(const CString& v);
    CVariant& operator=(const SYSTEMTIME& v);
    CVariant& operator=(const CByteArray& v);

    // Changes the type; a new type starts at 0 or empty, the same type keeps its value.
    // A code that is no VariantType throws std::invalid_argument and changes nothing.
    void PreExchange(int type);
    void SetNull() { PreExchange(vtNull); }
    int GetType() const { return static_cast<int>(m_value.index()); }

    // Each gives the value in its own type; a NULL value first takes that type. A value of
    // any other type throws std::bad_cast: its storage is never reinterpreted. The int form
    // also serves Boolean values, whose storage is the same int.
    operator char&();
    operator BYTE&();
    operator long&();
    operator int&();
    operator float&();
    operator double&();
    operator CString&();
    operator const char*();
    operator SYSTEMTIME&();
    operator CByteArray&();
    operator const CByteArray&() const;

    // The display text: "TRUE"/"FALSE", the character, decimal numbers, "%f" numbers in the
    // C locale, the string, "year:month:day hour:minute:second", "Binary data", or "".
    CString GetString() const;

    // The value stream. Loading builds the new value apart and takes it only once it was read
    // whole, so a damaged stream (unknown type code, length beyond the data, end of data)
    // throws CArchiveException and leaves the value as it was.
    void Serialize(CArchive& ar);

private:
    // One alternative per type code, at the index of its code, so that the type is the
    // index. Boolean values are ints like Integer ones; NULL and Error carry nothing.
    using Value = std::variant<std::monostate, int, char, BYTE, long, float, double, int, CString, SYSTEMTIME,
                               CByteArray, std::monostate>;
    static_assert(std::variant_size_v<Value> == vtError + 1, "one alternative per type code");

    // The value of `type` at 0 or empty; `type` is a VariantType.
    static Value EmptyValue(int type);
    // A NULL value takes `type`; any other type but `type` is refused.
    template <int Type> auto& Require();
    void Store(CArchive& ar) const;
    static CVariant Load(CArchive& ar);

    Value m_value;
};
