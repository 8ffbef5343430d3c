/*
 * Supplies the sample values that the variant tests loop over: each row pairs a factory with the
 * bytes the value must store and the text it must show, and Describe folds a value's type and text
 * into one string to compare.
 */
#include "RecordTableTestSupport.h"

namespace {
// The type is set before the fill runs, since changing it empties the value; an empty fill
// therefore leaves the zero of that type.
CVariant Typed(int type, const std::function<void(CVariant&)>& fill)
{
    CVariant v;
    v.PreExchange(type);
    fill(v);
    return v;
}
}

std::vector<ValueCase> EveryTypeCases()
{
    // The third field is the day of the week, so the display text 2005:3:7 takes its day from the
    // fourth and leaves out the milliseconds.
    const SYSTEMTIME when{2005, 3, 1, 7, 14, 5, 9, 250};
    return {
        {"NULL", [] { return CVariant(); }, Stream().i32(0), ""},
        {"Boolean true", [] { return Typed(vtBoolean, [](CVariant& v) { static_cast<int&>(v) = -7; }); },
         Stream().i32(1).i32(-7), "TRUE"},
        {"Boolean false", [] { return Typed(vtBoolean, [](CVariant&) {}); }, Stream().i32(1).i32(0), "FALSE"},
        {"Char", [] { return CVariant('A'); }, Stream().i32(2).u8(0x41), "A"},
        {"Byte", [] { CVariant v(CString("replaced")); v = BYTE(200); return v; }, Stream().i32(3).u8(200), "200"},
        {"Long", [] { return CVariant(-123456L); }, Stream().i32(4).i32(-123456), "-123456"},
        {"Float", [] { return CVariant(1.5f); }, Stream().i32(5).f32(1.5f), "1.500000"},
        {"Double", [] { CVariant v(CByteArray{1}); v = -0.25; return v; }, Stream().i32(6).f64(-0.25), "-0.250000"},
        {"Integer", [] { return CVariant(42); }, Stream().i32(7).i32(42), "42"},
        {"String", [] { return CVariant("Zo\xc3\xab"); }, Stream().string("Zo\xc3\xab"), "Zo\xc3\xab"},
        {"empty String", [] { return CVariant(CString()); }, Stream().string(""), ""},
        {"Date/Time", [when] { return CVariant(when); },
         Stream().i32(9).u16(2005).u16(3).u16(1).u16(7).u16(14).u16(5).u16(9).u16(250), "2005:3:7 14:5:9"},
        {"Binary", [] { return CVariant(CByteArray{0x00, 0x01, 0xFF}); },
         Stream().i32(10).i32(3).u8(0x00).u8(0x01).u8(0xFF), "Binary data"},
        {"Error type", [] { return Typed(vtError, [](CVariant&) {}); }, Stream().i32(11), ""},
    };
}

CString Describe(const CVariant& v)
{
    return VariantTypeName(v.GetType()) + CString(" ") + v.GetString();
}
