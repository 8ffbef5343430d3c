#include "objects/EraseList.h"

#include "platform/Archive.h"
#include "foundation/ErrorLog.h"

#include <algorithm>

namespace {
// r covers e when e lies inside r; e contains r when r lies inside e (both by union, so an
// empty rectangle lies inside anything).
bool covers(const CRect& r, const CRect& e)
{
    CRect u;
    u.UnionRect(r, e);
    return u == r;
}

bool meets(const CRect& a, const CRect& b)
{
    CRect i;
    return i.IntersectRect(a, b);
}

void removeCovered(std::vector<_ERASERECT>& list, const CRect& r)
{
    std::erase_if(list, [&](const _ERASERECT& e) { return covers(r, e.rect); });
}

constexpr std::int32_t kEntryBytes = 20;
}

// Every entry is looked at, not just up to the first erased area holding r: a restored spot
// inside an erased area must stay erasable.
bool CEraseList::AddErased(const CRect* r)
{
    DEF_TRY
    if (!r)
        return false;
    std::vector<_ERASERECT> list = m_entries;
    removeCovered(list, *r);
    // The newest entry that decides: an erased area holding r, unless a restore meeting r
    // came after it.
    bool alreadyErased = false;
    for (auto e = list.rbegin(); e != list.rend(); ++e) {
        if (e->flag == _ERASERECT::Restored && meets(e->rect, *r))
            break;
        if (e->flag == _ERASERECT::Erased && covers(e->rect, *r)) {
            alreadyErased = true;
            break;
        }
    }
    if (!alreadyErased)
        list.push_back({*r, _ERASERECT::Erased});
    // Covered entries alone may have changed the list, and removing them is a change the
    // view has to show and save.
    if (list == m_entries)
        return false;
    m_entries = std::move(list);
    return true;
    DEF_CATCH("CEraseList::AddErased")
    return false;
}

bool CEraseList::AddUnerased(const CRect* r)
{
    DEF_TRY
    if (!r)
        return false;
    std::vector<_ERASERECT> list = m_entries;
    // A restore with nothing erased before it has no effect.
    const auto firstErased = std::find_if(list.begin(), list.end(),
        [](const _ERASERECT& e) { return e.flag == _ERASERECT::Erased; });
    list.erase(list.begin(), firstErased);
    removeCovered(list, *r);
    // The newest entry that decides: an erased area meeting r, unless a restore holding r
    // came after it.
    bool needed = false;
    for (auto e = list.rbegin(); e != list.rend(); ++e) {
        if (e->flag == _ERASERECT::Restored && covers(e->rect, *r))
            break;
        if (e->flag == _ERASERECT::Erased && meets(e->rect, *r)) {
            needed = true;
            break;
        }
    }
    if (needed)
        list.push_back({*r, _ERASERECT::Restored});
    if (list == m_entries)
        return false;
    m_entries = std::move(list);
    return true;
    DEF_CATCH("CEraseList::AddUnerased")
    return false;
}

void CEraseList::Serialize(CArchive& ar, int page)
{
    if (ar.IsStoring()) {
        const auto count = static_cast<std::int32_t>(m_entries.size());
        ar << std::int32_t(kEntryBytes * count + 8) << std::int32_t(page) << count;
        for (const _ERASERECT& e : m_entries)
            ar << std::int32_t(e.rect.left) << std::int32_t(e.rect.top) << std::int32_t(e.rect.right)
               << std::int32_t(e.rect.bottom) << e.flag;
        return;
    }
    m_entries.clear();
    std::int32_t count = 0;
    ar >> count;
    if (count < 0 || count > ar.BytesRemaining() / kEntryBytes)
        throw CArchiveException(CArchiveException::badSchema);
    m_entries.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t l = 0, t = 0, rt = 0, b = 0, flag = 0;
        ar >> l >> t >> rt >> b >> flag;
        m_entries.push_back({CRect(l, t, rt, b), flag});
    }
}
