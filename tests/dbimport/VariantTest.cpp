/*
 * Pins down how CVariant names its types, stores and loads itself, shows its value as text and
 * hands out typed references. The broad tests run over the rows of EveryTypeCases and compare
 * stored bytes with bytes written by hand; narrower ones compare type and text together through
 * Describe. The tests share no values, but one of them switches the numeric locale of the whole
 * process and has to put it back.
 */
#include "dbimport/Variant.h"

#include "RecordTableTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>

namespace {
TEST(VariantType, NamesAsTheWizardShowsThem)
{
    // The position in the array is the type code, so reordered codes fail here before they can
    // change the meaning of stored streams.
    const char* names[] = {"NULL", "Boolean", "Char", "Byte", "Long", "Float", "Double",
                           "Integer", "String", "Date/Time", "Binary data", "Error type"};
    for (int type = 0; type < 12; ++type) {
        EXPECT_TRUE(IsVariantType(type));
        EXPECT_STREQ(VariantTypeName(type), names[type]);
    }
    for (int type : {-1, 12, 255}) {
        EXPECT_FALSE(IsVariantType(type)) << type;
        EXPECT_STREQ(VariantTypeName(type), "") << type;
    }
}

TEST(CVariant, EveryTypeStreamsExactBytesAndReadsBack)
{
    for (const ValueCase& c : EveryTypeCases()) {
        SCOPED_TRACE(c.what);
        CVariant value = c.make();
        EXPECT_EQ(StoreBytes(value), c.stream);
        EXPECT_EQ(value.GetString(), c.display);

        CVariant loaded(CString("overwritten"));
        // Where values follow one another in an archive, reading a byte too few or too many would
        // shift the next one.
        EXPECT_EQ(LoadBytes(loaded, c.stream), c.stream.size());
        EXPECT_EQ(loaded.GetType(), value.GetType());
        EXPECT_EQ(loaded.GetString(), c.display);
        // Storing again compares what the text hides, such as the bytes of a Binary or the
        // milliseconds of a Date/Time.
        EXPECT_EQ(StoreBytes(loaded), c.stream);
    }
}

TEST(CVariant, DisplayText)
{
    struct Case {
        CVariant value;
        CString display;
    };
    // Floating values show six decimals, so -1e-7 rounds to zero yet keeps its sign, and a zero
    // Char shows as no text at all.
    const Case cases[] = {
        {CVariant(0.1f), "0.100000"},
        {CVariant(1e20), "100000000000000000000.000000"},
        {CVariant(-1e-7), "-0.000000"},
        {CVariant(std::numeric_limits<int>::min()), "-2147483648"},
        {CVariant('\0'), ""},
        {CVariant("\xe9"), "\xe9"},   // bytes as they are, UTF-8 or not
        {CVariant(SYSTEMTIME{65535, 12, 0, 31, 23, 59, 59, 999}), "65535:12:31 23:59:59"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.GetString(), c.display) << Describe(c.value).constData();
}

// Qt takes the user's locale at start-up; "%f" must still write a point.
TEST(CVariant, DisplayTextIgnoresTheLocale)
{
    // The name is copied because a later setlocale call may overwrite the string it points to.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8"))
        GTEST_SKIP() << "no German locale installed";
    const CString floatText = CVariant(1.5f).GetString();
    const CString doubleText = CVariant(-2.25).GetString();
    // Both texts were made while the comma was the decimal sign; the locale goes back before the
    // checks so that it cannot reach other tests.
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_EQ(floatText, "1.500000");
    EXPECT_EQ(doubleText, "-2.250000");
}

// Asking a NULL value for a typed reference gives it that type with zero or empty content, and the
// type stays after the access. A zero Byte then shows 0, while a zero Char shows nothing.
TEST(CVariant, NullValueTakesTheAccessorsTypeAndReadsEmpty)
{
    struct Case {
        const char* what;
        std::function<void(CVariant&)> access;
        int type;
        CString display;
    };
    const Case cases[] = {
        {"char", [](CVariant& v) { EXPECT_EQ(static_cast<char&>(v), 0); }, vtChar, ""},
        {"BYTE", [](CVariant& v) { EXPECT_EQ(static_cast<BYTE&>(v), 0); }, vtByte, "0"},
        {"long", [](CVariant& v) { EXPECT_EQ(static_cast<long&>(v), 0); }, vtLong, "0"},
        {"int", [](CVariant& v) { EXPECT_EQ(static_cast<int&>(v), 0); }, vtInteger, "0"},
        {"float", [](CVariant& v) { EXPECT_EQ(static_cast<float&>(v), 0.0f); }, vtFloat, "0.000000"},
        {"double", [](CVariant& v) { EXPECT_EQ(static_cast<double&>(v), 0.0); }, vtDouble, "0.000000"},
        {"CString", [](CVariant& v) { EXPECT_TRUE(static_cast<CString&>(v).isEmpty()); }, vtString, ""},
        {"const char*", [](CVariant& v) { EXPECT_STREQ(static_cast<const char*>(v), ""); }, vtString, ""},
        {"SYSTEMTIME", [](CVariant& v) { EXPECT_EQ(static_cast<SYSTEMTIME&>(v), SYSTEMTIME{}); }, vtDateTime,
         "0:0:0 0:0:0"},
        {"CByteArray", [](CVariant& v) { EXPECT_TRUE(static_cast<CByteArray&>(v).empty()); }, vtBinary,
         "Binary data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVariant v;
        c.access(v);
        EXPECT_EQ(v.GetType(), c.type);
        EXPECT_EQ(v.GetString(), c.display);
    }

    // A const value cannot change type: a NULL one reads as an empty array and stays NULL.
    const CVariant constant;
    EXPECT_TRUE(static_cast<const CByteArray&>(constant).empty());
    EXPECT_EQ(constant.GetType(), vtNull);
}

TEST(CVariant, AccessorsWriteThroughAndRefuseOtherTypes)
{
    CVariant text("abc");
    static_cast<CString&>(text).append("def");
    EXPECT_EQ(text.GetString(), "abcdef");
    // Never the string's storage read as a number.
    EXPECT_THROW(static_cast<void>(static_cast<int&>(text)), std::bad_cast);
    EXPECT_THROW(static_cast<void>(static_cast<double&>(text)), std::bad_cast);
    // The const accessor reads NULL as an empty array, but it still throws for a String.
    EXPECT_THROW(static_cast<void>(static_cast<const CByteArray&>(std::as_const(text))), std::bad_cast);
    EXPECT_EQ(Describe(text), "String abcdef");

    // Long and Integer are separate types although both take four bytes in a stream, so the int
    // accessor refuses a Long.
    CVariant number(5L);
    EXPECT_THROW(static_cast<void>(static_cast<int&>(number)), std::bad_cast);
    EXPECT_THROW(static_cast<void>(static_cast<const char*>(number)), std::bad_cast);
    EXPECT_EQ(Describe(number), "Long 5");

    // A Boolean keeps an int: the record set binds it through the int accessor.
    CVariant flag;
    flag.PreExchange(vtBoolean);
    static_cast<int&>(flag) = 1;
    EXPECT_EQ(Describe(flag), "Boolean TRUE");

    CVariant date(SYSTEMTIME{2005, 3, 1, 7, 14, 5, 9, 0});
    static_cast<SYSTEMTIME&>(date).wMinute = 6;
    EXPECT_EQ(date.GetString(), "2005:3:7 14:6:9");
}

// Setting the type a value already has changes nothing; a different type starts from its own zero,
// so Long 5 becomes Double 0.000000 and not 5.
TEST(CVariant, PreExchangeKeepsTheSameTypeAndEmptiesOnChange)
{
    struct Case {
        const char* what;
        CVariant start;
        int type;
        CString after;
    };
    const Case cases[] = {
        {"same String type keeps the text", CVariant("abc"), vtString, "String abc"},
        {"same Integer type keeps the number", CVariant(9), vtInteger, "Integer 9"},
        {"String to Integer starts at 0", CVariant("abc"), vtInteger, "Integer 0"},
        {"Long to Double starts at 0, nothing reinterpreted", CVariant(5L), vtDouble, "Double 0.000000"},
        {"Double to String starts empty", CVariant(2.5), vtString, "String "},
        {"Binary to Date/Time starts at zero", CVariant(CByteArray{1, 2}), vtDateTime, "Date/Time 0:0:0 0:0:0"},
        {"Integer to Boolean starts false", CVariant(3), vtBoolean, "Boolean FALSE"},
        {"String to NULL", CVariant("abc"), vtNull, "NULL "},
        {"Date/Time to Error type", CVariant(SYSTEMTIME{2000, 1, 0, 1}), vtError, "Error type "},
    };
    for (const Case& c : cases) {
        CVariant v = c.start;
        v.PreExchange(c.type);
        EXPECT_EQ(Describe(v), c.after) << c.what;
    }

    CVariant v("abc");
    v.SetNull();
    EXPECT_EQ(v.GetType(), vtNull);

    // A code that is no type would be written to the file and make it unreadable.
    CVariant kept("kept");
    // The code has to be checked before the old content is dropped, because the text must still be
    // there after the exception.
    EXPECT_THROW(kept.PreExchange(12), std::invalid_argument);
    EXPECT_THROW(kept.PreExchange(-1), std::invalid_argument);
    EXPECT_EQ(Describe(kept), "String kept");
}

TEST(CVariant, CopiesAreDeepAndMovesEmptyTheSource)
{
    for (const ValueCase& c : EveryTypeCases()) {
        SCOPED_TRACE(c.what);
        CVariant original = c.make();
        CVariant copy(original);
        CVariant assigned("something else");
        assigned = original;
        EXPECT_EQ(StoreBytes(copy), c.stream);
        EXPECT_EQ(StoreBytes(assigned), c.stream);

        original = CString("changed");
        EXPECT_EQ(StoreBytes(copy), c.stream);
        EXPECT_EQ(StoreBytes(assigned), c.stream);

        CVariant moved(std::move(copy));
        EXPECT_EQ(StoreBytes(moved), c.stream);
        EXPECT_EQ(copy.GetType(), vtNull);   // a moved-from value is NULL
        assigned = std::move(moved);
        EXPECT_EQ(StoreBytes(assigned), c.stream);
    }

    CVariant bytes(CByteArray{1, 2, 3});
    CVariant copy = bytes;
    // Writing one byte in place is a sharper check than assigning a new value, because shared
    // storage would show the 9 in the copy.
    static_cast<CByteArray&>(bytes)[0] = 9;
    EXPECT_EQ(static_cast<const CByteArray&>(copy), (CByteArray{1, 2, 3}));

    CVariant self("self");
    const CVariant& alias = self;
    self = alias;
    // The pointer comes from the value being assigned, so the text has to be copied before the old
    // storage is released.
    self = static_cast<const char*>(self);
    EXPECT_EQ(Describe(self), "String self");
}

// A load has to read and check the whole stream before it touches the value, because a failure at
// the last byte must leave the old type and content.
TEST(CVariant, DamagedStreamsAreRefusedAndLeaveTheValue)
{
    struct Case {
        const char* what;
        QByteArray stream;
    };
    // The bad lengths are negative, one more than the four bytes supplied, or close to the largest
    // int, where reserving room before checking would ask for about two gigabytes. The last row
    // holds the String code in two bytes, half of what a type code takes.
    const Case cases[] = {
        {"type 12", Stream().i32(12).i32(0)},
        {"type -1", Stream().i32(-1)},
        {"type 0x7FFFFFFF", Stream().i32(0x7FFFFFFF)},
        {"negative string length", Stream().i32(vtString).i32(-1).bytes("abcd")},
        {"string longer than the data", Stream().i32(vtString).i32(5).bytes("abcd")},
        {"huge string length", Stream().i32(vtString).i32(0x7FFFFFFF).bytes("abcd")},
        {"negative binary count", Stream().i32(vtBinary).i32(-5).bytes("abcd")},
        {"huge binary count", Stream().i32(vtBinary).i32(0x7FFFFFF0).bytes("abcd")},
        {"no type code", Stream().u16(8)},
    };
    for (const Case& c : cases) {
        CVariant v("kept");
        EXPECT_THROW(LoadBytes(v, c.stream), CArchiveException) << c.what;
        EXPECT_EQ(Describe(v), "String kept") << c.what;
    }

    // Every stream cut short anywhere.
    for (const ValueCase& c : EveryTypeCases()) {
        // The full length is left out because it loads; an Integer stream of eight bytes is cut at
        // 0 to 7.
        for (qsizetype n = 0; n < c.stream.size(); ++n) {
            CVariant v(7);
            EXPECT_THROW(LoadBytes(v, c.stream.left(n)), CArchiveException) << c.what << " cut at " << n;
            EXPECT_EQ(Describe(v), "Integer 7") << c.what << " cut at " << n;
        }
    }

    // EXPECT_THROW checks just the class, so the exception is caught by hand to see its cause: an
    // unknown type is badSchema, not the end of the data.
    try {
        CVariant v;
        LoadBytes(v, Stream().i32(42));
        ADD_FAILURE() << "unknown type read";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.cause(), CArchiveException::badSchema);
    }
}

TEST(CVariant, LongBeyondThirtyTwoBitsIsNotWrittenAsAnotherNumber)
{
    for (long ok : {static_cast<long>(std::numeric_limits<std::int32_t>::min()),
                    static_cast<long>(std::numeric_limits<std::int32_t>::max())}) {
        CVariant v(ok);
        EXPECT_EQ(StoreBytes(v), Stream().i32(vtLong).i32(static_cast<std::int32_t>(ok)));
    }
    // Where long has 32 bits no larger value exists. Where it has 64, 2147483648 cut to four bytes
    // would read back as -2147483648, so storing throws instead.
    if constexpr (sizeof(long) > 4) {
        CVariant wide(static_cast<long>(std::numeric_limits<std::int32_t>::max()) + 1);
        EXPECT_THROW(StoreBytes(wide), CArchiveException);
    }
}
}
