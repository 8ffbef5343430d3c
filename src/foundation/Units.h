// The user's length units and their conversions to and from text units. A fixed text unit of
// 0.00001 inch is used here, whatever the objects' current unit size, and lengths typed by
// the user are truncated, never rounded: 1 inch is stored as 99999.
#pragma once

#include "platform/WinTypes.h"

enum UNIT { UNIT_TEXTUNIT = -1, UNIT_INCH = 0, UNIT_MM = 1, UNIT_POINT = 2 };

// Any kind outside UNIT converts to 0.
double unitConvertUnits(double value, int from, int to);
int unitConvertToTextunit(double value, int unit);
double unitConvertTextunitTo(int units, int unit);
// The step of spin controls and the grid: 0.005 inch, 0.5 mm or 1 point, in text units.
int unitGetDelta(int unit);
// 3 decimals for inches, 2 for millimetres, none otherwise; "" on failure.
CString unitGetStrValue(double value, int unit);
