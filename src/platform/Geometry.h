// Integer points, sizes and rectangles with the Win32 conventions the form objects rely on:
// a rectangle's right and bottom edges lie outside it.
#pragma once

#include <cstdint>

// Does integer arithmetic on positions, extents and rectangles, usable in constant expressions.
// Subtracting two points gives a size, and adding a size to a point gives a point, which keeps
// positions and distances apart. Rectangle methods that move, resize or combine write their result
// into the object they are called on. Sums are plain int without a range check, so coordinates
// must stay well inside the range of int.
struct CPoint;
struct CSize;

struct CSize {
    int cx = 0;
    int cy = 0;
    constexpr CSize() = default;
    constexpr CSize(int x, int y) : cx(x), cy(y) {}
    friend constexpr bool operator==(const CSize&, const CSize&) = default;
    constexpr CSize operator-() const { return {-cx, -cy}; }
};

struct CPoint {
    int x = 0;
    int y = 0;
    constexpr CPoint() = default;
    constexpr CPoint(int px, int py) : x(px), y(py) {}
    friend constexpr bool operator==(const CPoint&, const CPoint&) = default;
    constexpr void Offset(int dx, int dy) { x += dx; y += dy; }
    constexpr CPoint operator+(CSize s) const { return {x + s.cx, y + s.cy}; }
    constexpr CPoint operator-(CSize s) const { return {x - s.cx, y - s.cy}; }
    constexpr CSize operator-(CPoint p) const { return {x - p.x, y - p.y}; }
    constexpr CPoint& operator+=(CSize s) { x += s.cx; y += s.cy; return *this; }
    constexpr CPoint& operator-=(CSize s) { x -= s.cx; y -= s.cy; return *this; }
};

struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    constexpr CRect(CPoint topLeft, CPoint bottomRight)
        : left(topLeft.x), top(topLeft.y), right(bottomRight.x), bottom(bottomRight.y) {}
    // The size is added to the corner: (10, 20) with size (30, 40) gives right 40 and bottom 60,
    // both just outside.
    constexpr CRect(CPoint topLeft, CSize size)
        : left(topLeft.x), top(topLeft.y), right(topLeft.x + size.cx), bottom(topLeft.y + size.cy) {}
    friend constexpr bool operator==(const CRect&, const CRect&) = default;

    // Negative while the edges are swapped; NormalizeRect puts them in order.
    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr CSize Size() const { return {Width(), Height()}; }
    constexpr CPoint TopLeft() const { return {left, top}; }
    constexpr CPoint BottomRight() const { return {right, bottom}; }
    // Halves are cut toward zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
    constexpr CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }

    // Empty when it has no area: a zero or negative width or height.
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    // Stricter than empty: {5, 5, 5, 5} is empty but not null.
    constexpr bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // {0, 0, 10, 10} holds (0, 0) and (9, 9) but not (10, 9), so rectangles sharing an edge share
    // no point. With swapped edges it holds none.
    constexpr bool PtInRect(CPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

    constexpr void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    constexpr void SetRectEmpty() { left = top = right = bottom = 0; }
    // Each axis is swapped on its own: {10, 0, 2, 5} becomes {2, 0, 10, 5}.
    constexpr void NormalizeRect()
    {
        if (left > right) { int t = left; left = right; right = t; }
        if (top > bottom) { int t = top; top = bottom; bottom = t; }
    }
    constexpr void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
    constexpr void OffsetRect(CSize s) { OffsetRect(s.cx, s.cy); }
    constexpr void OffsetRect(CPoint p) { OffsetRect(p.x, p.y); }
    // Both sides move, so the width grows by twice dx: {10, 10, 20, 20} inflated by 2 and 3 is {8,
    // 7, 22, 23}. Negative amounts shrink it and can leave the edges swapped.
    constexpr void InflateRect(int dx, int dy) { left -= dx; top -= dy; right += dx; bottom += dy; }
    constexpr void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
    constexpr void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }

    // Both return whether the result is non-empty; an empty result is set to all zeros,
    // as Win32 does.
    constexpr bool IntersectRect(const CRect& a, const CRect& b)
    {
        // Built apart from this object, since a or b may be this object. {0, 0, 10, 10} and {5, 5,
        // 20, 20} give {5, 5, 10, 10}; rectangles that only touch give zero width or height and
        // count as empty.
        CRect r(a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom);
        if (a.IsRectEmpty() || b.IsRectEmpty() || r.IsRectEmpty()) {
            SetRectEmpty();
            return false;
        }
        *this = r;
        return true;
    }
    // Empty rectangles take no part in a union.
    constexpr bool UnionRect(const CRect& a, const CRect& b)
    {
        // Counting an all-zero rectangle would stretch {50, 50, 60, 60} back to the origin. For
        // two non-empty ones the result is the box around both, which may cover points in neither.
        if (a.IsRectEmpty()) {
            if (b.IsRectEmpty()) { SetRectEmpty(); return false; }
            *this = b;
            return true;
        }
        if (b.IsRectEmpty()) { *this = a; return true; }
        *this = CRect(a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
                      a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom);
        return true;
    }
    // Compares the edges, so two empty rectangles in different places are not equal.
    constexpr bool EqualRect(const CRect& o) const { return *this == o; }
};
