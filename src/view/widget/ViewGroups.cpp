// The selection as a group: its frame, alignment on the frame's edges and even spacing.
#include "view/widget/KestraneView.h"

#include "foundation/ErrorLog.h"
#include "objects/TranspBaseClass.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

// Aligns and evenly spaces the selected objects. Both operations take a snapshot of the selection,
// each object paired with its alignment rectangle, and use the union of those rectangles as the
// frame. Only then do they move objects, through the objects' own alignment methods, so moving one
// never shifts the target of the next. Spacing needs more than two objects, because the first and
// last in sort order stay where they are and only those between them move.
bool CKestraneView::IsSpaceEnabled() const { return GetSelObjectsCount() > 2; }

std::vector<CKestraneView::AlignEntry> CKestraneView::SelectedAlignEntries() const
{
    std::vector<AlignEntry> entries;
    const CTranspObjectList* list = GetObjectsList();
    if (!list)
        return entries;
    for (CTranspBaseClass* object : *list) {
        if (!object->IsSelected())
            continue;
        AlignEntry entry{object, CRect()};
        object->GetAlignRect(&entry.align);
        entries.push_back(entry);
    }
    return entries;
}

CRect CKestraneView::GetGroupFrameRect() const
{
    CRect frame;
    DEF_TRY
    for (const AlignEntry& entry : SelectedAlignEntries()) {
        CRect next;
        next.UnionRect(frame, entry.align);
        frame = next;
    }
    return frame;
    DEF_CATCH("CKestraneView::GetGroupFrameRect")
    return CRect();
}

// One body serves four commands, so alignTo and edge must name the same side. An empty selection
// leaves the loop with nothing to do.
void CKestraneView::AlignGroup(void (CTranspBaseClass::*alignTo)(int), int CRect::*edge)
{
    DEF_TRY
    const CRect frame = GetGroupFrameRect();
    for (const AlignEntry& entry : SelectedAlignEntries())
        (entry.object->*alignTo)(frame.*edge);
    DEF_CATCH("CKestraneView::AlignGroup")
}

void CKestraneView::DoAlignLeft() { AlignGroup(&CTranspBaseClass::AlignLeftTo, &CRect::left); }
void CKestraneView::DoAlignRight() { AlignGroup(&CTranspBaseClass::AlignRightTo, &CRect::right); }
void CKestraneView::DoAlignTop() { AlignGroup(&CTranspBaseClass::AlignTopTo, &CRect::top); }
void CKestraneView::DoAlignBottom() { AlignGroup(&CTranspBaseClass::AlignBottomTo, &CRect::bottom); }

bool CKestraneView::CompareHorz(const AlignEntry& a, const AlignEntry& b) { return a.align.left < b.align.left; }
bool CKestraneView::CompareVert(const AlignEntry& a, const AlignEntry& b) { return a.align.top < b.align.top; }

void CKestraneView::SpaceGroup(bool horizontal)
{
    DEF_TRY
    const CRect frame = GetGroupFrameRect();
    std::vector<AlignEntry> entries = SelectedAlignEntries();
    const int n = int(entries.size());
    if (n <= 2)
        return;
    std::sort(entries.begin(), entries.end(), horizontal ? &CompareHorz : &CompareVert);
    auto extent = [horizontal](const CRect& r) { return std::abs(horizontal ? r.Width() : r.Height()); };
    long long total = 0;
    for (const AlignEntry& entry : entries)
        total += extent(entry.align);
    // With a frame 100 wide and objects 20, 30 and 20 wide, the gap is (100 - 70) / 2 = 15. The
    // middle object goes to 20 + 15 = 35 and ends at 65, which leaves 15 before the last one at
    // 80. Objects wider in total than the frame give a negative gap, an even overlap.
    const long long gap = ((horizontal ? frame.Width() : frame.Height()) - total) / (n - 1);
    long long at = (horizontal ? entries.front().align.right : entries.front().align.bottom) + gap;
    for (int i = 1; i < n - 1; ++i) {
        if (horizontal)
            entries[i].object->AlignLeftTo(int(at));
        else
            entries[i].object->AlignTopTo(int(at));
        at += extent(entries[i].align) + gap;
    }
    DEF_CATCH("CKestraneView::SpaceGroup")
}

void CKestraneView::DoSpaceHorz() { SpaceGroup(true); }
void CKestraneView::DoSpaceVert() { SpaceGroup(false); }
