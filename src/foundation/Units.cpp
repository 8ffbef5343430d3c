/*
 * Converts a length by way of text units: the first switch brings the value to text units, the
 * second takes it on to the wanted unit. Whole-number results go through the truncating
 * conversion, and the spin steps take that same path, so they agree with stored lengths.
 */
#include "foundation/Units.h"

#include "foundation/MyProcs.h"

namespace {
constexpr double kTextunit = 0.00001;
}

// The divisions and multiplications run in this order, one at a time: the stored values
// (99999 for an inch, the deltas) come from exactly this double arithmetic.
double unitConvertUnits(double value, int from, int to)
{
    double t = 0.0;
    switch (from) {
    case UNIT_TEXTUNIT: t = value; break;
    case UNIT_INCH: t = value / kTextunit; break;
    case UNIT_MM: t = value / 25.4 / kTextunit; break;
    case UNIT_POINT: t = value / 72 / kTextunit; break;
    default: return 0.0;
    }
    switch (to) {
    case UNIT_TEXTUNIT: return t;
    case UNIT_INCH: return t * kTextunit;
    case UNIT_MM: return t * kTextunit * 25.4;
    case UNIT_POINT: return t * kTextunit * 72;
    default: return 0.0;
    }
}

int unitConvertToTextunit(double value, int unit)
{
    // The fraction is dropped: 1 point is 1388.89 text units and is stored as 1388. Lengths beyond
    // the int range saturate.
    return TruncateToInt(unitConvertUnits(value, unit, UNIT_TEXTUNIT));
}

double unitConvertTextunitTo(int units, int unit) { return unitConvertUnits(units, UNIT_TEXTUNIT, unit); }

int unitGetDelta(int unit)
{
    switch (unit) {
    case UNIT_INCH: return unitConvertToTextunit(0.005, UNIT_INCH);
    case UNIT_MM: return unitConvertToTextunit(0.5, UNIT_MM);
    case UNIT_POINT: return unitConvertToTextunit(1, UNIT_POINT);
    default: return 0;
    }
}

CString unitGetStrValue(double value, int unit)
{
    return FormatFixed(value, unit == UNIT_INCH ? 3 : unit == UNIT_MM ? 2 : 0);
}
