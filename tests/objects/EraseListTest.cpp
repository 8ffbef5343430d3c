/*
 * Checks how CEraseList keeps its ordered list of erased and restored rectangles, and the bytes it
 * stores and loads. Starting lists are built as bytes and read through CArchive, so the loading
 * code runs along with AddErased and AddUnerased. Entries are compared in order, because a later
 * entry lies over an earlier one and decides what a rectangle still changes. The other cases run a
 * whole stroke through the list, pin the stored form and feed it counts that its data cannot
 * satisfy.
 */
#include "objects/EraseList.h"

#include "platform/Archive.h"

#include "ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
constexpr std::int32_t E = _ERASERECT::Erased;
constexpr std::int32_t R = _ERASERECT::Restored;

// Lays out an entry as five 32-bit numbers, the four sides and then the flag, so each takes 20
// bytes.
QByteArray entryBytes(const std::vector<_ERASERECT>& entries)
{
    Bytes b;
    for (const _ERASERECT& e : entries)
        b.i32(e.rect.left).i32(e.rect.top).i32(e.rect.right).i32(e.rect.bottom).i32(e.flag);
    return b;
}

// A list holding exactly these entries, loaded the way the document loads it.
CEraseList listOf(const std::vector<_ERASERECT>& entries)
{
    // Loading begins at the entry count; the two numbers that storing puts before it, seen in
    // StoresItsBlockAndLoadsItBack, are not among what Serialize reads.
    QByteArray bytes = Bytes().i32(static_cast<std::int32_t>(entries.size())).bytes(entryBytes(entries));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    CEraseList list;
    list.Serialize(ar, 0);
    return list;
}

struct Step {
    const char* name;
    std::vector<_ERASERECT> before;
    bool erase;   // else restore
    CRect r;
    // True in exactly those rows where after differs from before, including rows where the call
    // removes entries without recording its own rectangle.
    bool answer;
    std::vector<_ERASERECT> after;
};

TEST(EraseList, AddErasedAndAddUnerased)
{
    const CRect big(0, 0, 50, 50);
    const CRect small(10, 10, 20, 20);
    const std::vector<Step> steps = {
        {"erase on an empty list appends", {}, true, small, true, {{small, E}}},
        {"restore on an empty list does nothing", {}, false, small, false, {}},
        {"a larger erase replaces what it covers", {{small, E}}, true, big, true, {{big, E}}},
        {"an erase inside an erased area is not recorded", {{big, E}}, true, small, false, {{big, E}}},
        {"a restore inside an erased area is recorded", {{big, E}}, false, small, true, {{big, E}, {small, R}}},
        {"the same restore again changes nothing", {{big, E}, {small, R}}, false, small, false,
         {{big, E}, {small, R}}},
        {"the same erase again changes nothing", {{small, E}}, true, small, false, {{small, E}}},
        {"a restore away from every erased area is not recorded", {{small, E}}, false, CRect(30, 30, 40, 40),
         false, {{small, E}}},
        {"a restore over part of an erased area is recorded", {{small, E}}, false, CRect(15, 15, 40, 40), true,
         {{small, E}, {CRect(15, 15, 40, 40), R}}},
        {"an erase meeting but not inside an erased area is recorded", {{small, E}}, true,
         CRect(15, 15, 40, 40), true, {{small, E}, {CRect(15, 15, 40, 40), E}}},

        // A restored spot inside an erased area must stay erasable: every entry is looked at,
        // not only up to the first erased area that holds the rectangle.
        {"an erase inside a restored spot inside an erased area is recorded", {{big, E}, {small, R}}, true,
         CRect(12, 12, 18, 18), true, {{big, E}, {small, R}, {CRect(12, 12, 18, 18), E}}},
        {"an erase over a restored spot removes it", {{big, E}, {small, R}}, true, CRect(5, 5, 25, 25), true,
         {{big, E}}},
        {"a restore inside an area erased again after a restore is recorded",
         {{big, E}, {small, R}, {CRect(0, 0, 30, 30), E}}, false, CRect(12, 12, 18, 18), true,
         {{big, E}, {small, R}, {CRect(0, 0, 30, 30), E}, {CRect(12, 12, 18, 18), R}}},
        {"a restore inside a later restored spot is not recorded", {{big, E}, {small, R}}, false,
         CRect(12, 12, 18, 18), false, {{big, E}, {small, R}}},

        // Removing entries is a change: the view must repaint and mark the document modified.
        {"restoring exactly the square just erased empties the list", {{small, E}}, false, small, true, {}},
        {"a list starting with restored entries loses them", {{small, R}, {big, E}}, false, CRect(60, 60, 70, 70),
         true, {{big, E}}},
        {"a restore covering only restored entries removes them", {{big, E}, {small, R}}, false,
         CRect(8, 8, 22, 22), true, {{big, E}, {CRect(8, 8, 22, 22), R}}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Each row starts from a freshly loaded list, so no row depends on the one before it.
        CEraseList list = listOf(s.before);
        EXPECT_EQ(s.erase ? list.AddErased(&s.r) : list.AddUnerased(&s.r), s.answer);
        EXPECT_EQ(list.Entries(), s.after);
    }
}

TEST(EraseList, AStrokeOfSquaresThenItsRestoreLeavesNothing)
{
    CEraseList list;
    for (int x = 0; x < 40; x += 5) {
        // Squares are 10 wide and 5 apart, so each overlaps its neighbour by half and none lies
        // inside an earlier one; that is why every erase must be recorded.
        const CRect r(x, 0, x + 10, 10);
        EXPECT_TRUE(list.AddErased(&r));
    }
    for (int x = 0; x < 40; x += 5) {
        const CRect r(x, 0, x + 10, 10);
        list.AddUnerased(&r);
    }
    // Every erased square was met by a restore; the restores themselves remain over them.
    for (const _ERASERECT& e : list.Entries())
        EXPECT_EQ(e.flag, R) << e.rect.left;
    const CRect all(0, 0, 50, 10);
    // A restore on an empty list answers false, so the true expected here also proves that
    // restored entries were still left. The squares end at 45, so this rectangle covers them all.
    EXPECT_TRUE(list.AddUnerased(&all));
    EXPECT_TRUE(list.IsEmpty());
}

TEST(EraseList, StoresItsBlockAndLoadsItBack)
{
    const std::vector<_ERASERECT> entries = {{CRect(1, 2, 3, 4), E}, {CRect(5, 6, 7, 8), R}, {CRect(9, 10, 11, 12), E}};
    const CEraseList list = listOf(entries);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CArchive out(&buffer, CArchive::store);
    const_cast<CEraseList&>(list).Serialize(out, 4);
    // The leading 68 counts the bytes after itself: 4 for the second argument of Serialize, 4 for
    // the entry count and 3 * 20 for the entries.
    EXPECT_EQ(buffer.data().toHex(), Bytes().i32(68).i32(4).i32(3).bytes(entryBytes(entries)).get().toHex());
    EXPECT_EQ(listOf(entries).Entries(), entries);
}

TEST(EraseList, DamagedCountIsAFormatError)
{
    // The data holds one entry, so 2 is the smallest positive count that asks for too much.
    for (const std::int32_t count : {-1, 2, 100000000}) {
        SCOPED_TRACE(count);
        QByteArray bytes = Bytes().i32(count).bytes(entryBytes({{CRect(1, 2, 3, 4), E}}));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        // The list starts with an entry, so finding it empty after the throw shows that a failed
        // load keeps neither old nor half-read entries.
        CEraseList list = listOf({{CRect(0, 0, 1, 1), R}});
        EXPECT_THROW(list.Serialize(ar, 0), CArchiveException);
        EXPECT_TRUE(list.IsEmpty());
    }
}
}
