/*
 * Checks the number helpers: rounding to int, conversion between lengths and text units, reading
 * numbers from text and writing them with fixed decimals. Rounding and truncation stop at INT_MAX
 * and INT_MIN when a value does not fit, whereas StrToInt refuses such a value and leaves the
 * output alone. The StrToDouble table is run twice, the second time under CommaLocale, because the
 * decimal sign has to be a point whatever locale is in force.
 */
#include "CommaLocale.h"
#include "foundation/MyProcs.h"

#include <climits>
#include <cmath>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

TEST(NumbersTest, RoundTakesHalvesUpAndSaturates)
{
    // Halves go towards positive infinity, not away from zero: 2.5 gives 3 but -2.5 gives -2.
    // Values beyond the int range stop at its limits, and NaN, which has no nearest int, gives 0.
    const struct {
        double x;
        int expected;
    } cases[] = {
        {2.5, 3}, {-2.5, -2}, {-2.6, -3}, {2.4999, 2}, {0.0, 0}, {-0.5, 0}, {99999.99999, 100000},
        {2147483646.5, INT_MAX}, {1e12, INT_MAX}, {-1e12, INT_MIN},
        {std::numeric_limits<double>::infinity(), INT_MAX}, {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Round(c.x), c.expected) << c.x;
}

TEST(NumbersTest, FloorTruncateAndFrac)
{
    EXPECT_EQ(Floor(-2.5), -3);
    EXPECT_EQ(Floor(2.9), 2);
    // Truncation goes towards zero where Floor goes down. Frac keeps the sign, so -2.75 splits
    // into -2 and -0.75.
    EXPECT_EQ(TruncateToInt(-2.9), -2);
    EXPECT_EQ(TruncateToInt(-1e300), INT_MIN);
    EXPECT_DOUBLE_EQ(Frac(2.75), 0.75);
    EXPECT_DOUBLE_EQ(Frac(-2.75), -0.75);
}

TEST(NumbersTest, TextunitConvertersRoundWithTheGivenUnitSize)
{
    // The second argument is the size of one text unit in inches, so one inch gives 1 / 0.00001 =
    // 100000. Millimetres are first brought to inches at 25.4 each.
    EXPECT_EQ(InchToTEXTUNIT(1.0, 0.00001), 100000);
    EXPECT_EQ(MMtoTEXTUNIT(25.4, 0.00001), 100000);
    EXPECT_EQ(InchToTEXTUNIT(0.5, 0.001), 500);
    EXPECT_DOUBLE_EQ(TEXTUNITToInch(50000, 0.00001), 0.5);
    EXPECT_DOUBLE_EQ(TEXTUNITtoMM(100000, 0.00001), 25.4);
    EXPECT_EQ(InchToTEXTUNIT(1.0, 0.0), INT_MAX) << "a zero unit size saturates";
}

namespace {
struct DoubleCase {
    const char* text;
    double value;
    // The expected answer: true when the whole text was accepted. The value is delivered either
    // way, so "12abc" gives 12 with false, and "1e" gives 1 because its exponent has no digits.
    bool whole;
};
// An empty text and a lone sign count as 0, but a lone point or blank is refused. Blanks may lead
// but not trail. A number too large for a double is refused with 0, while one too small is
// accepted as 0.
const DoubleCase kDoubleCases[] = {
    {"12abc", 12, false}, {"-", 0, true}, {"+", 0, true}, {"", 0, true}, {"1.5", 1.5, true},
    {"  \t-2.5e3", -2500, true}, {"+.5", 0.5, true}, {"5.", 5, true}, {"1e", 1, false}, {"1e+", 1, false},
    {"1E-2", 0.01, true}, {"1.5 ", 1.5, false}, {"1,5", 1, false}, {" ", 0, false}, {".", 0, false},
    {"abc", 0, false}, {"--1", 0, false}, {"0x10", 0, false}, {"inf", 0, false}, {"-infinity", 0, false},
    {"nan", 0, false}, {"1e999", 0, false}, {"-1e999", 0, false}, {"1e-999", 0, true},
};

void checkStrToDouble()
{
    for (const DoubleCase& c : kDoubleCases) {
        // No case expects -77, so an output that was never written is noticed.
        double value = -77.0;
        EXPECT_EQ(StrToDouble(c.text, &value), c.whole) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
}
}

TEST(NumbersTest, StrToDoubleReadsDecimalSyntaxOnly)
{
    checkStrToDouble();
    EXPECT_FALSE(StrToDouble("1", nullptr));
}

TEST(NumbersTest, StrToDoubleIgnoresACommaLocale)
{
    // Must exist before the stream, which takes over the global C++ locale when it is built. The
    // "2,5" check then proves that the table really runs under a comma.
    CommaLocale comma;
    std::ostringstream written;
    written << 2.5;
    ASSERT_EQ(written.str(), "2,5") << "the comma locale is not in force";
    checkStrToDouble();
    if (!comma.CLibraryUsesComma())
        GTEST_LOG_(INFO) << "no comma locale of the C library on this machine; Qt and C++ locales checked";
}

TEST(NumbersTest, IsValidIntAcceptsOneSignAndDigits)
{
    // Only the form is checked, so a number far too long for an int is still valid. The last case
    // is a digit outside ASCII, which does not count as one.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"+", true}, {"-", true}, {"", true}, {"007", true}, {"-12", true}, {"+12", true},
        {"123456789012345678901234567890", true}, {"1.5", false}, {"1 2", false}, {" 1", false},
        {"1-", false}, {"+-1", false}, {"1e3", false}, {"\xD9\xA3", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidInt(c.text), c.valid) << '"' << c.text << '"';
}

TEST(NumbersTest, StrToIntRefusesValuesOutsideTheIntRange)
{
    // Each limit is tried together with its neighbour: 2147483647 is accepted and 2147483648 is
    // not. Leading zeros do not count towards the size.
    const struct {
        const char* text;
        bool ok;
        int value;    // also what stays in the output when the answer is false
    } cases[] = {
        {"", true, 0}, {"+", true, 0}, {"-", true, 0}, {"007", true, 7}, {"-12", true, -12}, {"+12", true, 12},
        {"2147483647", true, INT_MAX}, {"-2147483648", true, INT_MIN}, {"000000000000000000042", true, 42},
        {"2147483648", false, 5}, {"-2147483649", false, 5}, {"3000000000", false, 5},
        {"99999999999999999999999", false, 5}, {"1.5", false, 5}, {"12 ", false, 5},
    };
    for (const auto& c : cases) {
        // Both outputs start at 5, the value expected after a refusal, and StringToInt has to
        // agree with StrToInt in each case.
        int value = 5;
        int second = 5;
        EXPECT_EQ(StrToInt(c.text, &value), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(StringToInt(c.text, &second), c.ok);
        EXPECT_EQ(second, c.value);
    }
}

TEST(NumbersTest, FormatFixedRoundsExactHalvesAwayFromZero)
{
    // 2.25 is exact in binary and so a true half, giving "2.3". Large values are written out in
    // full, without an exponent.
    const struct {
        double value;
        int decimals;
        const char* expected;
    } cases[] = {
        {2.5, 0, "3"}, {-2.5, 0, "-3"}, {0.5, 0, "1"}, {2.25, 1, "2.3"}, {0.0625, 3, "0.063"},
        {0.125, 2, "0.13"}, {2.675, 2, "2.67"},    // 2.675 is stored a little below the half
        {1.0 / 3, 3, "0.333"}, {2.4, 0, "2"}, {0.0, 2, "0.00"}, {1e21, 0, "1000000000000000000000"},
        {-1234567.5, 1, "-1234567.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFixed(c.value, c.decimals), QByteArray(c.expected)) << c.value << " " << c.decimals;
}
