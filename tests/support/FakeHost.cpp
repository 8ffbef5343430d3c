/*
 * Converts between text units, page, view and client pixels by plain arithmetic on the public
 * settings. Objects reach the conversions through a table of callbacks, tests call them directly,
 * and both get the same numbers. Settings are read at each call, so a changed scale or scroll
 * position counts at once.
 */
#include "support/FakeHost.h"

#include <cmath>

namespace {
// floor(x + 0.5), the rounding of the view's unit conversions.
int roundHalfUp(double x) { return static_cast<int>(std::floor(x + 0.5)); }

FakeHost* host(CViewHost* view) { return static_cast<FakeHost*>(view); }

// The parameter type picks the point overload of each conversion, whose rectangle overload has the
// same name.
template <CPoint (FakeHost::*Convert)(CPoint) const> void convertPt(CViewHost* view, CPoint* p)
{
    *p = (host(view)->*Convert)(*p);
}
template <CPoint (FakeHost::*Convert)(CPoint) const> void convertRc(CViewHost* view, CRect* r)
{
    *r = CRect((host(view)->*Convert)(r->TopLeft()), (host(view)->*Convert)(r->BottomRight()));
}
}

// The table is filled by position, so the order here must follow the members of
// TranspViewCallbacks.
FakeHost::FakeHost()
    : m_callbacks{
          convertPt<&FakeHost::UnitToPage>, convertRc<&FakeHost::UnitToPage>,
          convertPt<&FakeHost::PageToUnit>, convertRc<&FakeHost::PageToUnit>,
          convertPt<&FakeHost::PageToView>, convertRc<&FakeHost::PageToView>,
          convertPt<&FakeHost::PageToClient>, convertRc<&FakeHost::PageToClient>,
          convertPt<&FakeHost::ClientToPage>, convertRc<&FakeHost::ClientToPage>,
          convertPt<&FakeHost::ViewToClient>, convertRc<&FakeHost::ViewToClient>,
          [](CViewHost* view) { return host(view)->GetFontScaleFactor(); },
      }
{
}

CPoint FakeHost::UnitToPage(CPoint p) const
{
    // By default 1000 units make a pixel: 12400 units give 12, and PageToUnit turns 12 into 12000.
    return {roundHalfUp(resolution.x * (p.x * unitSize)), roundHalfUp(resolution.y * (p.y * unitSize))};
}

CPoint FakeHost::PageToUnit(CPoint p) const
{
    return {roundHalfUp(p.x / double(resolution.x) / unitSize), roundHalfUp(p.y / double(resolution.y) / unitSize)};
}

CPoint FakeHost::PageToView(CPoint p) const
{
    if (scale > 0)
        return {p.x * scale, p.y * scale};
    const int d = scale == 0 ? 1 : -scale;
    // Division drops the remainder: at scale -2, page 5 gives view 2, which ViewToPage returns as
    // 4.
    return {p.x / d, p.y / d};
}

CPoint FakeHost::ViewToPage(CPoint v) const
{
    if (scale > 0)
        return {v.x / scale, v.y / scale};
    const int m = scale == 0 ? 1 : -scale;
    return {v.x * m, v.y * m};
}

CPoint FakeHost::PageToClient(CPoint p) const { return ViewToClient(PageToView(p)); }

// Scroll is in view pixels, so it is added before scaling.
CPoint FakeHost::ClientToPage(CPoint p) const { return ViewToPage({p.x + scroll.x, p.y + scroll.y}); }

CPoint FakeHost::ViewToClient(CPoint v) const { return {v.x - scroll.x, v.y - scroll.y}; }

double FakeHost::GetFontScaleFactor() const
{
    const double r = double(resolution.y) / screenResolutionY;
    return scale > 0 ? r * scale : r / (scale == 0 ? 1 : -scale);
}

void FakeHost::ClearRecords()
{
    invalidated.clear();
    cursors.clear();
    modifiedCount = 0;
    caretHides = 0;
}
