// The grid's arithmetic in text units: where a point being drawn lands, and where an object's
// align rectangle goes. A step of 0 or less is no grid: the point or edge stays as it is.
#pragma once

#include "platform/Geometry.h"

#include <functional>
#include <memory>

class CTranspBaseClass;
class PAGEINFO;

// x to the grid line at or left of it, y to the grid line strictly below it (a point already
// on a horizontal line moves one step down), as the text tool expects its base line.
CPoint SnapPointUnits(CPoint unit, CSize step);
// The left and bottom edges an align rectangle snaps to: the left edge to the line at or left
// of it, the bottom edge to the line at or below it; an edge on a line stays.
CPoint SnapEdgesUnits(const CRect& align, CSize step);

// Appends an object to the page's tail and runs the steps that complete it there (naming it a
// record field, activating it ...). When a step throws, or leaves the page's record table out
// of step with its text boxes and check marks, the object leaves the page again and is
// destroyed, so that no object lacks its field (fields are found by counting) and the page is
// as it was; the answer is then null and the exception goes on.
CTranspBaseClass* JoinPage(PAGEINFO& page, std::unique_ptr<CTranspBaseClass> object,
                           const std::function<void(CTranspBaseClass*)>& complete);
