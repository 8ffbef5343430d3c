/*
 * Checks the conversions between inches, millimetres, points and text units, of which 100000 make
 * an inch, and the text shown for a length. checkUnits holds the cases and is run once under the
 * usual locale and once under CommaLocale, where the results must be the same.
 */
#include "CommaLocale.h"
#include "foundation/Units.h"

#include <sstream>

#include <gtest/gtest.h>

namespace {
// Lengths typed by the user are truncated after the double arithmetic, so an inch is 99999.
void checkUnits()
{
    // Truncation goes towards zero, so -1 inch gives -99999. A length too large for an int stops
    // at INT_MAX, and an unknown unit gives 0.
    const struct {
        double value;
        int unit;
        int textunits;
    } toTextunit[] = {
        {1.0, UNIT_INCH, 99999}, {25.4, UNIT_MM, 99999}, {72.0, UNIT_POINT, 99999}, {12345.9, UNIT_TEXTUNIT, 12345},
        {-1.0, UNIT_INCH, -99999}, {2.0, UNIT_INCH, 199999}, {1e9, UNIT_INCH, INT_MAX}, {1.0, 3, 0}, {1.0, -2, 0},
    };
    for (const auto& c : toTextunit)
        EXPECT_EQ(unitConvertToTextunit(c.value, c.unit), c.textunits) << c.value << " in unit " << c.unit;

    // The way back is not truncated, so a length changes slightly on a round trip: 1 inch becomes
    // 99999 text units, which are 0.99999 inch.
    EXPECT_DOUBLE_EQ(unitConvertTextunitTo(100000, UNIT_INCH), 1.0);
    EXPECT_DOUBLE_EQ(unitConvertTextunitTo(100000, UNIT_MM), 25.4);
    EXPECT_DOUBLE_EQ(unitConvertTextunitTo(100000, UNIT_POINT), 72.0);
    EXPECT_EQ(unitConvertTextunitTo(100000, UNIT_TEXTUNIT), 100000.0);
    EXPECT_EQ(unitConvertTextunitTo(100000, 5), 0.0);

    // 10 mm are 10 / 25.4 inches at 72 points each, computed without passing through whole text
    // units. An unknown unit on either side gives 0.
    EXPECT_DOUBLE_EQ(unitConvertUnits(10, UNIT_MM, UNIT_POINT), 10 / 25.4 * 72);
    EXPECT_NEAR(unitConvertUnits(10, UNIT_MM, UNIT_POINT), 28.3464567, 1e-7);
    EXPECT_EQ(unitConvertUnits(10, 7, UNIT_POINT), 0.0);
    EXPECT_EQ(unitConvertUnits(10, UNIT_MM, -7), 0.0);

    const struct {
        int unit;
        int delta;
    } deltas[] = {{UNIT_INCH, 499}, {UNIT_MM, 1968}, {UNIT_POINT, 1388}, {UNIT_TEXTUNIT, 0}, {3, 0}};
    for (const auto& c : deltas)
        EXPECT_EQ(unitGetDelta(c.unit), c.delta) << "unit " << c.unit;

    // Inches show three decimals, millimetres two and the others none, which includes the unknown
    // unit 9. Halves are rounded away from zero, so 2.5 points show as "3".
    const struct {
        double value;
        int unit;
        const char* text;
    } shown[] = {
        {2.25, UNIT_INCH, "2.250"}, {2.25, UNIT_MM, "2.25"}, {2.25, UNIT_POINT, "2"}, {2.25, UNIT_TEXTUNIT, "2"},
        {2.25, 9, "2"}, {2.5, UNIT_POINT, "3"}, {-0.5, UNIT_MM, "-0.50"}, {1234567.5, UNIT_INCH, "1234567.500"},
        {0.0125, UNIT_INCH, "0.013"},
    };
    for (const auto& c : shown)
        EXPECT_EQ(unitGetStrValue(c.value, c.unit), QByteArray(c.text)) << c.value << " in unit " << c.unit;
}
}

TEST(UnitsTest, ConversionsDeltasAndDisplay) { checkUnits(); }

TEST(UnitsTest, SameResultsUnderACommaLocale)
{
    // Built before the stream, which picks up the global C++ locale on construction. Qt's default
    // locale is a separate setting and is therefore checked as well.
    CommaLocale comma;
    std::ostringstream written;
    written << 2.5;
    ASSERT_EQ(written.str(), "2,5") << "the comma locale is not in force";
    ASSERT_EQ(QLocale().toString(2.5), QStringLiteral("2,5"));
    checkUnits();
}
