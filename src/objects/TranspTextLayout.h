// Where the lines of a text box go for each orientation and alignment, in the pixels of one
// drawing. Sums and products are worked in 64 bits and kept within the object pixel range,
// since a stored style or a long text may ask for more than an int holds.
#pragma once

#include "platform/Geometry.h"
#include "objects/TextStyle.h"
#include "objects/TranspBaseClass.h"

#include <algorithm>
#include <cstdint>

namespace TextLayout {

inline int Clamp(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, -CTranspBaseClass::MAX_PIXEL, CTranspBaseClass::MAX_PIXEL));
}

inline int Times(std::int64_t a, std::int64_t b) { return Clamp(a * b); }

inline CRect MakeRect(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b)
{
    return CRect(Clamp(l), Clamp(t), Clamp(r), Clamp(b));
}

// The client rectangle of n lines of height h, the widest w long, whose first line's cell has
// its lower left corner at c (rotated with the text for the turned orientations).
inline CRect TextRect(CPoint c, std::int64_t w, std::int64_t h, std::int64_t n, int orientation)
{
    switch (orientation) {
    case TEXT_ROTATED_UP: return MakeRect(c.x - h, c.y - w, c.x - h + n * h, c.y);
    case TEXT_ROTATED_DOWN: return MakeRect(c.x - (n - 1) * h, c.y, c.x + h, c.y + w);
    default: return MakeRect(c.x, c.y - h, c.x + w, c.y - h + n * h);
    }
}

// The start of the first line's cell for the position p.
inline CPoint FirstLineOrigin(CPoint p, std::int64_t h, int orientation)
{
    switch (orientation) {
    case TEXT_ROTATED_UP: return CPoint(Clamp(p.x - h), p.y);
    case TEXT_ROTATED_DOWN: return CPoint(Clamp(p.x + h), p.y);
    default: return CPoint(p.x, Clamp(p.y - h));
    }
}

// How far a line of `width` starts into a block `widest` long.
inline std::int64_t AlignOffset(std::int64_t widest, std::int64_t width, int alignment)
{
    switch (alignment) {
    case TEXT_ALIGN_CENTER: return (widest - width) / 2;
    case TEXT_ALIGN_RIGHT: return widest - width;
    default: return 0;
    }
}

// A distance along the reading direction as a pixel offset.
inline CSize Along(std::int64_t d, int orientation)
{
    switch (orientation) {
    case TEXT_ROTATED_UP: return CSize(0, Clamp(-d));
    case TEXT_ROTATED_DOWN: return CSize(0, Clamp(d));
    default: return CSize(Clamp(d), 0);
    }
}

// Line i starts i line heights across from the origin and d along its reading direction.
inline CPoint LineStart(CPoint origin, std::int64_t i, std::int64_t h, std::int64_t d, int orientation)
{
    switch (orientation) {
    case TEXT_ROTATED_UP: return CPoint(Clamp(origin.x + i * h), Clamp(origin.y - d));
    case TEXT_ROTATED_DOWN: return CPoint(Clamp(origin.x - i * h), Clamp(origin.y + d));
    default: return CPoint(Clamp(origin.x + d), Clamp(origin.y + i * h));
    }
}

// The rectangle the n lines cover, from the first line's origin.
inline CRect BlockRect(CPoint o, std::int64_t widest, std::int64_t h, std::int64_t n, int orientation)
{
    switch (orientation) {
    case TEXT_ROTATED_UP: return MakeRect(o.x, o.y - widest, o.x + h * n, o.y);
    case TEXT_ROTATED_DOWN: return MakeRect(o.x - h * n, o.y, o.x, o.y + widest);
    default: return MakeRect(o.x, o.y, o.x + widest, o.y + h * n);
    }
}

// The caret across the line at `offset` along it: t thick, a line height long.
inline CRect CaretBox(CPoint start, std::int64_t offset, std::int64_t h, std::int64_t t, int orientation)
{
    switch (orientation) {
    case TEXT_ROTATED_UP: return MakeRect(start.x, start.y - offset, start.x + h, start.y - offset + t);
    case TEXT_ROTATED_DOWN: return MakeRect(start.x - h, start.y + offset, start.x, start.y + offset + t);
    default: return MakeRect(start.x + offset, start.y, start.x + offset + t, start.y + h);
    }
}

}
