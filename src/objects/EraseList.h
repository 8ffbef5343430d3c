// A page's erased and restored rectangles, painted in list order over the page image.
#pragma once

#include "platform/Geometry.h"

#include <cstdint>
#include <vector>

class CArchive;

// One entry, also its 20-byte form in the document file.
struct _ERASERECT {
    enum : std::int32_t { Erased = 0, Restored = 1 };
    CRect rect;              // page pixels
    std::int32_t flag = Erased;
    friend bool operator==(const _ERASERECT&, const _ERASERECT&) = default;
};

class CEraseList {
public:
    CEraseList() = default;

    // Each answers whether the list changed, which is when the view must repaint the area
    // and mark the document modified.
    bool AddErased(const CRect* r);
    bool AddUnerased(const CRect* r);

    // Loading starts after the block length and the page, which the document reads itself.
    void Serialize(CArchive& ar, int page);

    const std::vector<_ERASERECT>& Entries() const { return m_entries; }
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    bool IsEmpty() const { return m_entries.empty(); }

private:
    std::vector<_ERASERECT> m_entries;
};
