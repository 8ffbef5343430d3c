// The one-pixel line walk of DcShared.h, in closed form so that only the visible part of a
// line costs anything.
#pragma once

#include <algorithm>
#include <cstdlib>

namespace dc {

template <typename Plot> void WalkLine(CPoint a, CPoint b, const QRect& box, Plot&& plot)
{
    const long long dx = std::llabs(static_cast<long long>(b.x) - a.x);
    const long long dy = std::llabs(static_cast<long long>(b.y) - a.y);
    const int sx = b.x < a.x ? -1 : 1;
    const int sy = b.y < a.y ? -1 : 1;
    const bool xMajor = dx >= dy;
    const long long major = xMajor ? dx : dy;
    const long long minor = xMajor ? dy : dx;
    if (major == 0 || box.isEmpty())
        return;
    // Step i lies at major offset i and minor offset round(i * minor / major), halves
    // rounded toward the start.
    auto minorAt = [&](long long i) { return (2 * i * minor + major - 1) / (2 * major); };
    // The steps whose major coordinate falls inside the box.
    const long long start = xMajor ? a.x : a.y;
    const int dir = xMajor ? sx : sy;
    const long long lo = xMajor ? box.left() : box.top();
    const long long hi = xMajor ? box.right() : box.bottom();
    long long first = dir > 0 ? lo - start : start - hi;
    long long last = dir > 0 ? hi - start : start - lo;
    first = std::max(first, 0LL);
    last = std::min(last, major - 1);
    for (long long i = first; i <= last; ++i) {
        const long long m = minorAt(i);
        const long long x = xMajor ? a.x + sx * i : a.x + sx * m;
        const long long y = xMajor ? a.y + sy * m : a.y + sy * i;
        if (x >= box.left() && x <= box.right() && y >= box.top() && y <= box.bottom())
            plot(static_cast<int>(x), static_cast<int>(y), i);
    }
}

} // namespace dc
