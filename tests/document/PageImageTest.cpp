/*
 * Exercises page images through a document: changing and undoing them, caching their encoded form,
 * loading and saving them in document files, and exporting them to image files. An image goes from
 * a bitmap into a page, from there into a cache block of a four-byte count followed by PNG bytes,
 * and a save copies that block or encodes the image again if the block does not fit. The tests
 * compare pixels, cache bytes, modified flags and message boxes before and after each step. A fake
 * shell, scripted progress and queued answers take the user's place. The progress display and the
 * limit for caches held in memory are set through free functions, so they reach beyond the object
 * under test.
 */
#include "DocTestSupport.h"

#include "platform/Archive.h"
#include "document/DocFileFormat.h"
#include "platform/LanguageResources.h"
#include "platform/Progress.h"
#include "support/TestEnv.h"
#include "platform/UserFolders.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace doctest;

namespace {

// A document whose one page holds a 100 x 200 pattern at 150 dpi, saved and clean.
struct ImageDoc {
    CKestraneDoc doc;
    LMyBitmap original = PatternBitmap(100, 200, 150);

    ImageDoc()
    {
        doc.CreateFromBitmap(&original, 10, 20);
        // Cleared after the page is made, so that a set flag later in a test comes from the
        // operation under test.
        doc.SetModifiedFlag(false);
    }
    PAGEINFO* Page() { return doc.GetPageInfo(0); }
    LBitmapBase& Image() { return *doc.GetCurrentBitmap(0); }
};

QImage Expected(const LBitmapBase& bitmap, const std::function<QImage(const QImage&)>& change)
{
    // Works on the image as it is now, so callers must ask for the expected result before they run
    // the operation.
    return change(bitmap.ToImage());
}

struct Operation {
    const char* name;
    std::function<bool(CKestraneDoc&)> run;
    // The image the operation must give, from the image before it.
    std::function<QImage(const QImage&)> result;
};

QImage Inverted(const QImage& in)
{
    // The copy shares its pixels with the input until invertPixels detaches it, so the caller's
    // image stays as it was.
    QImage out = in;
    out.invertPixels();
    return out;
}

std::vector<Operation> Operations()
{
    // Two tests depend on this table beyond its rows: the cancel test skips names that start with
    // "colour", and the undo test expects correction A to reach the shell before correction B. The
    // argument type of RotatePage matters as well: 90 and 450 are whole degrees, while 3.14159265
    // is a floating-point angle in radians.
    return {
        {"flip", [](CKestraneDoc& d) { return d.FlipImage(0); }, [](const QImage& i) { return i.mirrored(false, true); }},
        {"reverse", [](CKestraneDoc& d) { return d.ReverseImage(0); },
         [](const QImage& i) { return i.mirrored(true, false); }},
        {"rotate 90", [](CKestraneDoc& d) { return d.RotatePage(0, 90); },
         [](const QImage& i) { return i.transformed(QTransform().rotate(90)); }},
        {"rotate 450 as 90", [](CKestraneDoc& d) { return d.RotatePage(0, 450); },
         [](const QImage& i) { return i.transformed(QTransform().rotate(90)); }},
        {"rotate pi radians", [](CKestraneDoc& d) { return d.RotatePage(0, 3.14159265); },
         [](const QImage& i) { return i.transformed(QTransform().rotate(180)); }},
        {"crop beyond the image", [](CKestraneDoc& d) {
             // The rectangle is clipped to the 100 x 200 image: from 60 to 100 across and from 150
             // to 200 down, which leaves 40 x 50 pixels.
             const CRect r(60, 150, 500, 900);
             return d.DoCropPage(0, &r);
         },
         [](const QImage& i) { return i.copy(60, 150, 40, 50); }},
        {"invert", [](CKestraneDoc& d) { return d.InvertImage(0); }, Inverted},
        {"brightness", [](CKestraneDoc& d) { return d.SetImageBrightness(0, 1000); },
         [](const QImage& i) {
             // Starting from a copy keeps the size and the format, which QImage's comparison looks
             // at along with the pixels.
             QImage out = i;
             out.fill(Qt::white);
             return out;
         }},
        {"full contrast", [](CKestraneDoc& d) { return d.SetImageContrast(0, 1000); },
         [](const QImage& i) {
             // Only black, white and the middle grey are left.
             auto spread = [](int v) { return v < 128 ? 0 : v == 128 ? 128 : 255; };
             QImage out = i;
             for (int y = 0; y < out.height(); ++y)
                 for (int x = 0; x < out.width(); ++x) {
                     const QRgb p = out.pixel(x, y);
                     // Each channel is spread on its own, so (200, 128, 10) becomes (255, 128, 0),
                     // and 127 and 129 go to opposite ends.
                     out.setPixel(x, y, qRgb(spread(qRed(p)), spread(qGreen(p)), spread(qBlue(p))));
                 }
             return out;
         }},
        {"colour correction A", [](CKestraneDoc& d) {
             const CRect r(1, 2, 30, 40);
             return d.DoColorCorrectionA(0, &r);
         },
         Inverted},
        {"colour correction B", [](CKestraneDoc& d) {
             const CRect r(1, 2, 30, 40);
             return d.DoColorCorrectionB(0, &r);
         },
         Inverted},
    };
}

// The bridge stood in by an inversion.
bool InvertCorrection(const LBitmapBase& source, LBitmapBase& result)
{
    // The source is copied first and the copy inverted, so the page's own bitmap is untouched
    // until the document takes over the result.
    return result.Copy(source) == IMG_SUCCESS && result.Invert() == IMG_SUCCESS;
}

// For each operation the page, its undo level, its flags and its cache must change together, and
// UndoPage must bring back the picture, the position and the cache as they were.
TEST(PageImages, EachOperationChangesThePageAndCanBeUndone)
{
    FakeShell shell;
    shell.correct = InvertCorrection;
    for (const Operation& op : Operations()) {
        SCOPED_TRACE(op.name);
        ImageDoc d;
        const QByteArray cacheBefore = CacheContent(d.Page());
        // Worked out before the operation runs, because afterwards d.Image() is already the
        // changed picture.
        const QImage expected = Expected(d.Image(), op.result);
        d.Page()->m_ImagePos = CPoint(10, 20);

        ASSERT_TRUE(op.run(d.doc));
        EXPECT_EQ(d.Image().ToImage(), expected);
        EXPECT_EQ(d.Image().GetXResolution(), 150);
        EXPECT_TRUE(d.doc.IsPageUndo(0));
        // The undo level holds the picture from before the operation, not the new one.
        EXPECT_TRUE(SameBitmap(d.Page()->m_UndoBitmap, d.original));
        EXPECT_TRUE(d.Page()->IsImageModified());
        EXPECT_TRUE(d.doc.IsModified());
        // The cache follows the image.
        EXPECT_NE(CacheContent(d.Page()), cacheBefore);
        // The cache must be byte for byte what a save would write for the page, otherwise saving
        // from the cache would store a stale picture.
        EXPECT_EQ(CacheContent(d.Page()), StoredImage(d.Page()));

        // Moved away after the operation, so that finding (10, 20) again below proves that the
        // undo restores the position too.
        d.Page()->m_ImagePos = CPoint(99, 99);
        d.doc.UndoPage(0);
        EXPECT_TRUE(SameBitmap(d.Image(), d.original));
        EXPECT_EQ(d.doc.GetPageImagePos(0), CPoint(10, 20));
        EXPECT_FALSE(d.doc.IsPageUndo(0));
        EXPECT_EQ(CacheContent(d.Page()), cacheBefore);
    }
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
    // Only the two correction rows go through the shell. The size is asserted because the lines
    // below index both entries.
    ASSERT_EQ(shell.corrections.size(), 2);
    EXPECT_EQ(shell.corrections[0].rectA, CRect(1, 2, 30, 40));
    // A and B use separate rectangles: each call fills its own and leaves the other null.
    EXPECT_TRUE(shell.corrections[0].rectB.IsRectNull());
    EXPECT_TRUE(shell.corrections[1].rectA.IsRectNull());
    EXPECT_EQ(shell.corrections[1].rectB, CRect(1, 2, 30, 40));
    EXPECT_EQ(shell.corrections[1].mode, 0);
    EXPECT_DOUBLE_EQ(shell.corrections[1].factor, 1.0);
}

TEST(PageImages, RotatingByOneDegreeEnlargesThePage)
{
    ImageDoc d;
    // 0.0174533 radians is one degree. The new size is rounded up: 99.98 + 3.49 = 103.47 gives 104
    // wide, and 1.75 + 199.97 = 201.72 gives 202 high.
    ASSERT_TRUE(d.doc.RotatePage(0, 0.0174533));
    // 100 x 200 turned by one degree needs 100 cos + 200 sin wide and 100 sin + 200 cos high.
    EXPECT_EQ(d.doc.GetPageSize(0), CPoint(104, 202));
    // The turned picture does not cover the corner of the enlarged page, and what it leaves open
    // is filled with white.
    EXPECT_EQ(d.Image().ToImage().pixel(0, 0), qRgb(255, 255, 255));
}

TEST(PageImages, CancelledOperationsChangeNothing)
{
    FakeShell shell;
    shell.correct = InvertCorrection;
    CScriptedProgress progress;
    // The display is a local object, so it has to be taken out again before this test returns.
    SetProgressDisplay(&progress);
    for (const Operation& op : Operations()) {
        if (QByteArray(op.name).startsWith("colour"))
            continue;   // the bridge reports no progress
        SCOPED_TRACE(op.name);
        ImageDoc d;
        // An earlier change whose undo level must survive the cancelled one.
        ASSERT_TRUE(d.doc.ReverseImage(0));
        // The reversal above set both modified flags. They are cleared here so that a set flag
        // afterwards can only come from the cancelled operation.
        d.doc.SetModifiedFlag(false);
        d.Page()->SetImageModified(false);
        const LMyBitmap image = d.Page()->Image();
        const LMyBitmap undo = d.Page()->m_UndoBitmap;
        const QByteArray cache = CacheContent(d.Page());

        // Set after the reversal, which has to succeed, so that the cancel hits the operation
        // under test at its first progress step.
        progress.CancelAt(0);
        EXPECT_FALSE(op.run(d.doc));
        EXPECT_TRUE(SameBitmap(d.Image(), image));
        EXPECT_TRUE(SameBitmap(d.Page()->m_UndoBitmap, undo));
        EXPECT_FALSE(d.Page()->IsImageModified());
        EXPECT_FALSE(d.doc.IsModified());
        EXPECT_EQ(CacheContent(d.Page()), cache);
        // The display must be closed on the cancelled path as well, not just after a finished
        // operation.
        EXPECT_FALSE(progress.Showing());
    }
    // Cancelling is the user's own choice, so unlike a failure it brings up no message box.
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
    SetProgressDisplay(nullptr);
}

TEST(PageImages, FailuresAreReportedAndChangeNothing)
{
    // No correction function is set on this shell, and that is what makes the correction row below
    // fail as refused.
    FakeShell shell;
    const CRect outside(500, 500, 600, 600);
    // Left and right are both 10, so the rectangle has no width although it is 40 high. Such a
    // request is dropped without a box, while a rectangle beyond the image is reported as a
    // failure.
    const CRect empty(10, 10, 10, 50);
    // Lies well within the 100 x 200 image, so the refusal in its row cannot come from the
    // rectangle.
    const CRect inside(0, 0, 20, 20);
    struct Case {
        const char* name;
        std::function<bool(CKestraneDoc&)> run;
        // 0: no box; else the box's help id, or ~0u for the library's own text.
        unsigned box;
    };
    const Case cases[] = {
        {"crop outside the image", [&](CKestraneDoc& d) { return d.DoCropPage(0, &outside); },
         IDS_IMAGE_OPERATION_FAILED},
        {"crop to an empty rectangle", [&](CKestraneDoc& d) { return d.DoCropPage(0, &empty); }, 0},
        {"crop without a rectangle", [](CKestraneDoc& d) { return d.DoCropPage(0, nullptr); }, 0},
        {"brightness out of range", [](CKestraneDoc& d) { return d.SetImageBrightness(0, 5000); }, ~0u},
        {"correction the library refuses", [&](CKestraneDoc& d) { return d.DoColorCorrectionA(0, &inside); },
         IDS_IMAGE_OPERATION_FAILED},
        {"correction of an empty rectangle", [&](CKestraneDoc& d) { return d.DoColorCorrectionB(0, &empty); }, 0},
        {"no such page", [](CKestraneDoc& d) { return d.FlipImage(1); }, 0},
        {"rotation by no number", [](CKestraneDoc& d) { return d.RotatePage(0, std::nan("")); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes pile up across rows, so they are cleared for the count below to belong to this row
        // alone.
        testenv::Ui().Clear();
        ImageDoc d;
        const QByteArray cache = CacheContent(d.Page());
        EXPECT_FALSE(c.run(d.doc));
        EXPECT_TRUE(SameBitmap(d.Image(), d.original));
        EXPECT_FALSE(d.doc.IsPageUndo(0));
        EXPECT_FALSE(d.doc.IsModified());
        EXPECT_FALSE(d.Page()->IsImageModified());
        EXPECT_EQ(CacheContent(d.Page()), cache);
        const auto& boxes = testenv::Ui().Boxes();
        ASSERT_EQ(boxes.size(), c.box ? 1 : 0);
        // This marker is tested first because it is not zero either and would otherwise be
        // compared as a help id.
        if (c.box == ~0u) {
            EXPECT_EQ(boxes[0].text, LBase::GetErrorString(IMG_ERROR_INVALID_PARAMETER));
        } else if (c.box) {
            EXPECT_EQ(boxes[0].helpId, c.box);
        }
    }

    // A new document has a page 0 but no image on it, so operations on a valid page number must
    // still return false.
    CKestraneDoc blank;
    EXPECT_FALSE(blank.FlipImage(0));
    EXPECT_FALSE(blank.RotatePage(0, 90));
    EXPECT_FALSE(blank.IsPageUndo(0));
}

TEST(PageImages, ResolutionIsNeverZero)
{
    CKestraneDoc doc;
    // A resolution of 0 stands for an image that does not know its own. The page then reports the
    // screen resolution in its place.
    const LMyBitmap unknown = PatternBitmap(10, 10, 0);
    doc.CreateFromBitmap(&unknown, 0, 0);
    doc.SetModifiedFlag(false);
    EXPECT_EQ(doc.GetPageResolution(0), doc.GetScreenResolution());
    // One zero axis is enough to refuse the whole value: the 300 is not taken over either, and the
    // document stays unmodified.
    const CPoint zero(0, 300);
    doc.SetPageResolution(0, &zero);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetPageResolution(0), doc.GetScreenResolution());
    const CPoint dpi(300, 200);
    doc.SetPageResolution(0, &dpi);
    EXPECT_EQ(doc.GetPageResolution(0), CPoint(300, 200));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.GetPageInfo(0)->IsImageModified());
    // The cache carries the new resolution.
    PAGEINFO copy(nullptr);
    // The cache block has the layout that SerializeBitmap reads, so a second page can load it
    // directly. The byte array must outlive the buffer, and the buffer the archive, since each one
    // works on the object before it.
    QByteArray bytes = CacheContent(doc.GetPageInfo(0));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    copy.SerializeBitmap(ar);
    EXPECT_EQ(copy.Image().GetXResolution(), 300);
    EXPECT_EQ(copy.Image().GetYResolution(), 200);
}

TEST(PageCache, WrittenOnceAndCopiedOnEverySave)
{
    // The cache file alone, as for a page whose PNG is not kept in memory too.
    SetHeldPageCacheLimit(0);
    // Made after the limit is set to 0, so that this page's PNG is not held in memory and the file
    // is its one cache.
    ImageDoc d;
    PAGEINFO* page = d.Page();
    ASSERT_TRUE(page->HasCache());
    ASSERT_TRUE(page->m_strCacheName.startsWith(UserFolders::PrivateTempDir() + "/QVI"));
    const QByteArray cache = CacheContent(page);
    // The recorded size covers the whole block, the four-byte count as well as the PNG.
    ASSERT_EQ(page->m_nCacheSize, cache.size());
    EXPECT_EQ(StoredImage(page), cache);

    // Saving copies the file rather than encoding again: a mark put into the cached PNG's
    // bytes (same length) comes out in what is written.
    QByteArray marked = cache;
    // XOR with a value other than zero is sure to change the byte, while the length and the
    // leading count stay right. The file therefore still passes as this page's cache.
    marked[marked.size() - 20] = char(marked[marked.size() - 20] ^ 0x55);
    {
        QFile file(page->m_strCacheName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The braces close the file, and so flush it, before the page reads it again.
        file.write(marked);
    }
    EXPECT_EQ(StoredImage(page), marked);
    // Asked a second time to show that the first save did not encode the image and replace the
    // cache.
    EXPECT_EQ(StoredImage(page), marked);

    // A cache whose length or count no longer fits is not taken: the image is encoded again.
    QFile::resize(page->m_strCacheName, cache.size() - 1);
    EXPECT_EQ(StoredImage(page), cache);
    // Checked after StoredImage on purpose: finding the cache unfit also made the page write a
    // good one in its place.
    EXPECT_EQ(CacheContent(page), cache);
    {
        QFile file(page->m_strCacheName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The marked bytes are used again, so that taking this file by mistake would show in the
        // output.
        file.write(marked + "x");
    }
    EXPECT_EQ(StoredImage(page), cache) << "a longer file is not the cache either";
    EXPECT_EQ(CacheContent(page), cache);
    QByteArray lying = cache;
    // Changes the first byte of the count, even if it wraps from 255 to 0. The length of the file
    // is still right, so only the comparison with the count can reject it.
    lying[0] = char(lying[0] + 1);
    {
        QFile file(page->m_strCacheName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lying);
    }
    EXPECT_EQ(StoredImage(page), cache);

    // The file goes with its page.
    const QString name = page->m_strCacheName;
    // The file name was copied beforehand, because the page is not to be used once it has been
    // deleted.
    d.doc.DeleteAllObjectsAndPages();
    EXPECT_FALSE(QFileInfo::exists(name));
}

TEST(PageCache, SavingCopiesLargeAndSmallImagesFromTheirCachesInOrder)
{
    // Noise does not compress: its PNG is larger than what is copied file to file inside the
    // system, between two small pages that are gathered with the rest of the file.
    QImage noise(1400, 1100, QImage::Format_RGB888);
    // A fixed seed gives the same noise on every run, so the size of the PNG does not vary between
    // runs.
    std::uint32_t state = 12345;
    for (int y = 0; y < noise.height(); ++y) {
        uchar* line = noise.scanLine(y);
        for (int x = 0; x < noise.width() * 3; ++x) {
            // The unsigned product wraps at 32 bits by definition. The pixel takes the top byte
            // because the low bits of such a generator repeat after a short period.
            state = state * 1664525u + 1013904223u;
            line[x] = uchar(state >> 24);
        }
    }
    LMyBitmap large;
    ASSERT_EQ(large.SetImage(noise, 200, 200), IMG_SUCCESS);
    LMyBitmapList list;
    // The two small pages differ in size and pattern, so their caches differ and a swapped order
    // can be noticed.
    ASSERT_EQ(list.InsertItem(PatternBitmap(120, 90, 150, 1)), IMG_SUCCESS);
    ASSERT_EQ(list.InsertItem(large), IMG_SUCCESS);
    ASSERT_EQ(list.InsertItem(PatternBitmap(80, 60, 150, 2)), IMG_SUCCESS);
    // The cache files alone, as for pages whose PNGs are not kept in memory too.
    SetHeldPageCacheLimit(0);
    CKestraneDoc doc;
    ASSERT_TRUE(doc.CreateFromBitmapList(&list));
    ASSERT_EQ(doc.GetPageCount(), 3);
    // The pixels alone take 1400 x 1100 x 3 = 4,620,000 bytes, and the block must stay above 4 <<
    // 20 = 4,194,304. A smaller picture would no longer test the copy from file to file.
    ASSERT_GT(CacheContent(doc.GetPageInfo(1)).size(), 4 << 20);

    // Each page's cache where it belongs in the file, after the one before.
    const auto inOrder = [](const QByteArray& file, const std::vector<QByteArray>& caches) {
        qsizetype at = 0;
        for (const QByteArray& cache : caches) {
            const qsizetype found = file.indexOf(cache, at);
            // indexOf gives -1 for a missing cache, which is below every start position, including
            // 0. If the first cache is 100 bytes long and found at 10, the search for the next one
            // starts at 110, so caches cannot overlap or change places.
            if (found < at)
                return false;
            at = found + cache.size();
        }
        return true;
    };
    // Collected before the save, so that the file is compared with the caches as they were when it
    // began.
    std::vector<QByteArray> caches;
    for (int i = 0; i < 3; ++i)
        caches.push_back(CacheContent(doc.GetPageInfo(i)));
    const QString first = testenv::Root() + "/copied.fdc";
    ASSERT_TRUE(doc.OnSaveDocument(first.toUtf8()));
    const QByteArray saved = testenv::ReadFile(first);
    EXPECT_TRUE(inOrder(saved, caches));

    // Opened again, the images stay in that file; saving elsewhere copies them from it and
    // writes the same file again, whose pages read back as they were.
    {
        CKestraneDoc reopened;
        ASSERT_TRUE(reopened.OnOpenDocument(first.toUtf8()));
        const QString second = testenv::Root() + "/copied-again.fdc";
        ASSERT_TRUE(reopened.OnSaveDocument(second.toUtf8()));
        // Compared inside EXPECT_TRUE so that a failure does not print several megabytes of file
        // content.
        EXPECT_TRUE(testenv::ReadFile(second) == saved);
        ASSERT_TRUE(reopened.GetCurrentBitmap(1));
        EXPECT_TRUE(SameBitmap(*reopened.GetCurrentBitmap(1), large));
    }

    // A mark in each cached PNG (same length) comes out in the file: the bytes are the
    // caches', not encoded again.
    for (int i = 0; i < 3; ++i) {
        // A reference, so the marks also go into the list that the last check looks for in the
        // saved file.
        QByteArray& marked = caches[size_t(i)];
        marked[marked.size() - 20] = char(marked[marked.size() - 20] ^ 0x55);
        QFile file(doc.GetPageInfo(i)->m_strCacheName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(marked), marked.size());
    }
    const QString third = testenv::Root() + "/marked.fdc";
    ASSERT_TRUE(doc.OnSaveDocument(third.toUtf8()));
    EXPECT_TRUE(inOrder(testenv::ReadFile(third), caches));
}

// Small caches are kept in memory beside their files, within the limit, and stand for the
// image when the file is gone; every change of the cache replaces or drops them.
TEST(PageCache, SmallCachesAreKeptInMemoryWithinTheLimit)
{
    // A clean form: white with ruled lines, whose PNG is a small part of its pixels.
    const auto form = [](int seed) {
        QImage image(600, 800, QImage::Format_RGB888);
        image.fill(Qt::white);
        // The seed shifts the ruled lines down: form(0) has them at 40, 80 and so on, form(3) at
        // 43, 83 and so on. The two pages therefore get different PNGs.
        for (int y = 40 + seed; y < image.height(); y += 40)
            for (int x = 30; x < 570; ++x)
                image.setPixel(x, y, qRgb(0, 0, 0));
        LMyBitmap bitmap;
        EXPECT_EQ(bitmap.SetImage(image, 150, 150), IMG_SUCCESS);
        return bitmap;
    };
    // The held total is shared by all pages in the process, so the sums below are right only if
    // nothing is held at the start.
    ASSERT_EQ(HeldPageCacheBytes(), 0);
    struct {
        CKestraneDoc doc;
        LMyBitmap original;
        PAGEINFO* Page() { return doc.GetPageInfo(0); }
    } d;
    d.original = form(0);
    d.doc.CreateFromBitmap(&d.original, 10, 20);
    const QByteArray cache = CacheContent(d.Page());
    ASSERT_GT(cache.size(), 4);
    // Just the PNG is held and counted. The four bytes of the count in front of it are left out.
    EXPECT_EQ(HeldPageCacheBytes(), cache.size() - 4);

    // Saved from memory: a mark put into the file (same length) does not come out. Decoded
    // again after being dropped, from memory when the file is gone.
    QByteArray marked = cache;
    marked[marked.size() - 20] = char(marked[marked.size() - 20] ^ 0x55);
    {
        QFile file(d.Page()->m_strCacheName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(marked), marked.size());
    }
    // The held PNG takes precedence over the file, so the unmarked bytes come out.
    EXPECT_EQ(StoredImage(d.Page()), cache);
    EXPECT_EQ(d.Page()->ImagePng(), cache.mid(4));
    ASSERT_TRUE(QFile::remove(d.Page()->m_strCacheName));
    // With the file removed and the decoded pixels dropped, the held PNG is the one source left
    // for the next Image() call.
    ASSERT_TRUE(d.Page()->EvictImage());
    EXPECT_TRUE(SameBitmap(d.Page()->Image(), d.original));

    // New pixels make a new cache, and what is kept is its PNG.
    ASSERT_TRUE(d.doc.FlipImage(0));
    const QByteArray flipped = CacheContent(d.Page());
    ASSERT_NE(flipped, cache);
    // The total equals the new PNG alone, so the one from before the flip has been released and
    // not added to.
    EXPECT_EQ(HeldPageCacheBytes(), flipped.size() - 4);
    EXPECT_EQ(StoredImage(d.Page()), flipped);

    // A second page's PNG is kept only while both fit the limit.
    SetHeldPageCacheLimit(flipped.size() - 4 + 8);
    // The limit leaves 8 bytes beside the flipped page's PNG. A PNG signature alone takes 8 bytes,
    // so this second one cannot fit.
    LMyBitmap second = form(3);
    ASSERT_TRUE(d.doc.AppendPageFromBitmap(&second));
    ASSERT_EQ(d.doc.GetPageCount(), 2);
    EXPECT_EQ(HeldPageCacheBytes(), flipped.size() - 4);
    const QByteArray secondCache = CacheContent(d.doc.GetPageInfo(1));
    // Not being held makes no difference to the result: the page is stored from its cache file.
    EXPECT_EQ(StoredImage(d.doc.GetPageInfo(1)), secondCache);

    // A PNG nearly as large as its pixels (noise) stays in its file alone, whatever the limit.
    SetHeldPageCacheLimit(kDefaultHeldPageCacheLimit);
    d.doc.DeleteAllObjectsAndPages();
    // Deleting pages gives back what they held, so the zero at the end of the test speaks for the
    // noise page alone.
    EXPECT_EQ(HeldPageCacheBytes(), 0);
    QImage noise(400, 300, QImage::Format_RGB888);
    std::uint32_t state = 99;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width() * 3; ++x) {
            state = state * 1664525u + 1013904223u;
            noise.scanLine(y)[x] = uchar(state >> 24);
        }
    LMyBitmap large;
    ASSERT_EQ(large.SetImage(noise, 200, 200), IMG_SUCCESS);
    CKestraneDoc other;
    other.CreateFromBitmap(&large, 0, 0);
    // The pixels take 360,000 bytes, and the PNG must be larger than half of that, 180,000, to
    // count as one that hardly compresses.
    ASSERT_GT(CacheContent(other.GetPageInfo(0)).size(), 400 * 300 * 3 / 2);
    EXPECT_EQ(HeldPageCacheBytes(), 0);
}

TEST(PageCache, LoadingTakesPngBytesAsTheCache)
{
    ImageDoc d;
    const QByteArray stored = StoredImage(d.Page());
    PAGEINFO page(nullptr);
    QByteArray bytes = stored;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    page.SerializeBitmap(ar);
    EXPECT_TRUE(SameBitmap(page.Image(), d.original));
    // The loaded PNG bytes are taken over as they are and not encoded again, so the block matches
    // to the last byte.
    EXPECT_EQ(CacheContent(&page), stored);
    EXPECT_EQ(page.m_nCacheSize, stored.size());

    // A page image in another format than PNG is decoded but not cached.
    QByteArray bmp;
    ASSERT_EQ(d.original.SaveMemory(bmp, IMG_FORMAT_BMP, 0), IMG_SUCCESS);
    // Builds by hand the block that SerializeBitmap reads: the length as a four-byte integer, then
    // that many bytes of image.
    const std::int32_t n = std::int32_t(bmp.size());
    QByteArray block(reinterpret_cast<const char*>(&n), 4);
    block += bmp;
    PAGEINFO other(nullptr);
    QBuffer bmpBuffer(&block);
    bmpBuffer.open(QIODevice::ReadOnly);
    CArchive bmpAr(&bmpBuffer, CArchive::load);
    other.SerializeBitmap(bmpAr);
    EXPECT_TRUE(SameBitmap(other.Image(), d.original));
    EXPECT_FALSE(other.HasCache());
}

TEST(PageCache, DamagedImagesFailTheLoad)
{
    ImageDoc d;
    const QByteArray stored = StoredImage(d.Page());
    auto withCount = [](std::int32_t n, const QByteArray& tail) {
        // The count is not checked against the tail, so a row can claim a length that its data
        // does not have.
        return QByteArray(reinterpret_cast<const char*>(&n), 4) + tail;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        CArchiveException::Cause cause;
    };
    // Each row stops the load at a different point. Three bytes cannot even fill the count, which
    // is the one case of endOfFile. A count of 1000 over 100 bytes, or a negative one, is refused
    // as a length. In the last two rows count and data agree, 8 and 60 bytes, so only decoding can
    // find the damage.
    const Case cases[] = {
        {"count beyond the data", withCount(1000, stored.mid(4, 100)), CArchiveException::badSchema},
        {"negative count", withCount(-5, stored.mid(4)), CArchiveException::badSchema},
        {"truncated count", stored.left(3), CArchiveException::endOfFile},
        {"bytes of no image", withCount(8, "12345678"), CArchiveException::badSchema},
        {"PNG cut short", withCount(60, stored.mid(4, 60)), CArchiveException::badSchema},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKestraneDoc doc;
        PAGEINFO* page = doc.GetPageInfo(0);
        const LMyBitmap before = PatternBitmap(5, 5, 100, 9);
        // Puts in a picture without making a cache, so the checks below show that a failed load
        // neither replaces the picture nor leaves a cache behind.
        page->Image() = before;
        QByteArray bytes = c.bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        try {
            page->SerializeBitmap(ar);
            ADD_FAILURE() << "loaded";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.cause(), c.cause);
        }
        EXPECT_TRUE(SameBitmap(page->Image(), before));
        EXPECT_FALSE(page->HasCache());
    }

    // n = 0 is a page without an image.
    PAGEINFO page(nullptr);
    QByteArray none = withCount(0, {});
    QBuffer buffer(&none);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    page.SerializeBitmap(ar);
    EXPECT_FALSE(page.Image().IsAllocated());
    // Such a page is written as the same four zero bytes, so it survives loading and saving.
    EXPECT_EQ(StoredImage(&page), none);
}

TEST(SaveImage, WritesAllPagesIntoOneFileAndTakesItsName)
{
    FakeShell shell;
    CKestraneDoc doc;
    LMyBitmapList list;
    for (int i = 0; i < 3; ++i)
        list.InsertItem(PatternBitmap(30 + i, 20, 100 + i, i));
    doc.CreateFromBitmapList(&list);
    doc.SetTitle("Form");
    const QString path = testenv::Root() + "/out.tif";

    // A successful export does more than write the file: it clears the image flags, makes the path
    // the document's source image and adds the file name to the title.
    ASSERT_TRUE(doc.SaveImage(path.toUtf8(), CString()));
    LMyBitmapList saved;
    ASSERT_EQ(saved.Load(path), IMG_SUCCESS);
    ASSERT_EQ(saved.GetItemsCount(), 3);
    for (int i = 0; i < 3; ++i) {
        LMyBitmap page;
        saved.GetItem(i, page);
        // The pages differ in width, from 30 to 32, and in resolution, so a lost or exchanged page
        // fails here.
        EXPECT_TRUE(SameBitmap(page, *doc.GetCurrentBitmap(i)));
    }
    EXPECT_FALSE(doc.IsImageModified());
    EXPECT_EQ(doc.GetSourceImagePath(), path.toUtf8());
    EXPECT_EQ(doc.GetTitle(), "Form - out.tif");
    EXPECT_EQ(shell.titleChanges, QList<CKestraneDoc*>{&doc});

    // One page to PNG; the title follows the new file.
    ImageDoc one;
    one.doc.SetTitle("Form");
    one.doc.SetSourceImagePath("/scans/a.tif");
    ASSERT_TRUE(one.doc.SaveImage((testenv::Root() + "/b.png").toUtf8(), CString()));
    // The name of the new file stands alone behind the title, with no trace of a.tif.
    EXPECT_EQ(one.doc.GetTitle(), "Form - b.png");
}

TEST(SaveImage, AFailureLeavesTheFileAndTheFlagsAsTheyWere)
{
    FakeShell shell;
    const QByteArray oldContent("the user's scan");
    struct Case {
        const char* name;
        const char* file;
        bool pageWithoutImage;
        int tiffChoice;
        QString box;
    };
    // Two rows end with a box and two in silence. The two pages made below suit a TIFF but not a
    // PNG, which is why the second row needs no other fault.
    const Case cases[] = {
        {"a page without an image", "old.tif", true, 0, LBase::GetErrorString(IMG_ERROR_NO_BITMAP)},
        {"more pages than the format holds", "old.png", false, 0, LBase::GetErrorString(IMG_ERROR_SINGLE_PAGE_FORMAT)},
        {"options cancelled", "old.tif", false, -1, QString()},
        {"a format no extension names", "old.gif", false, 0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testenv::Ui().Clear();
        shell.tiffChoice = c.tiffChoice;
        // Written again for each row, so that unchanged content afterwards means this row left the
        // file alone.
        const QString path = testenv::WriteFile(c.file, oldContent);
        CKestraneDoc doc;
        LMyBitmapList list;
        list.InsertItem(PatternBitmap(10, 10, 100));
        list.InsertItem(PatternBitmap(10, 10, 100));
        doc.CreateFromBitmapList(&list);
        if (c.pageWithoutImage)
            doc.GetPageInfo(1)->Image().Free();

        EXPECT_FALSE(doc.SaveImage(path.toUtf8(), CString()));
        EXPECT_EQ(testenv::ReadFile(path), oldContent);
        // The images count as unsaved until an export succeeds, and the source path below stays
        // empty for the same reason.
        EXPECT_TRUE(doc.GetPageInfo(0)->IsImageModified());
        EXPECT_TRUE(doc.GetSourceImagePath().isEmpty());
        ASSERT_EQ(testenv::Ui().Boxes().size(), c.box.isEmpty() ? 0 : 1);
        if (!c.box.isEmpty()) {
            EXPECT_EQ(testenv::Ui().Boxes()[0].text, c.box);
        }
    }
}

TEST(SaveImage, AsksForAFileWhenItHasNone)
{
    FakeShell shell;
    ImageDoc one;
    // The shell has no savePath yet, so the prompt yields no file and the export is given up.
    EXPECT_FALSE(one.doc.SaveImage(CString(), "proposal"));
    ASSERT_EQ(shell.prompts.size(), 1);
    EXPECT_EQ(shell.prompts[0].defaultExt, "bmp");
    EXPECT_EQ(shell.prompts[0].fileName, "proposal");
    EXPECT_EQ(shell.prompts[0].filter, LoadResString(IDS_FILTER_ONE_PAGE) + LoadResString(IDS_FILTER_ONE_PAGE_MORE));
    EXPECT_EQ(shell.prompts[0].title, LoadResString(IDS_SAVE_IMAGE_TITLE));

    CKestraneDoc pages;
    LMyBitmapList list;
    list.InsertItem(PatternBitmap(10, 10, 100));
    list.InsertItem(PatternBitmap(10, 10, 100));
    pages.CreateFromBitmapList(&list);
    // Cleared so that the check below shows that exporting under a new name marks the document
    // modified, even though no pixel changed.
    pages.SetModifiedFlag(false);
    shell.savePath = (testenv::Root() + "/chosen.tif").toUtf8();
    pages.OnCmdMsg(ID_FILE_SAVE_IMAGE_AS);
    ASSERT_EQ(shell.prompts.size(), 2);
    // The proposed format follows the page count: bmp for one page, tif for several.
    EXPECT_EQ(shell.prompts[1].defaultExt, "tif");
    EXPECT_EQ(shell.prompts[1].filter, LoadResString(IDS_FILTER_PAGES) + LoadResString(IDS_FILTER_PAGES_MORE));
    EXPECT_TRUE(QFileInfo::exists(QString::fromUtf8(shell.savePath)));
    EXPECT_TRUE(pages.IsModified());
    EXPECT_EQ(pages.GetSourceImagePath(), shell.savePath);

    // Save Image writes to the file the pages came from without asking.
    pages.GetPageInfo(0)->SetImageModified(true);
    pages.OnCmdMsg(ID_FILE_SAVE_IMAGE);
    // Still the two prompts from before, so the path remembered from the last export was used.
    EXPECT_EQ(shell.prompts.size(), 2);
    EXPECT_FALSE(pages.IsImageModified());
}

TEST(SaveImage, FormatsFollowTheExtension)
{
    FakeShell shell;
    CKestraneDoc doc;
    struct Case {
        const char* path;
        int tiffChoice;
        int jpegLevel;
        bool ok;
        int format;
        int quality;
    };
    // The extension decides the format, whatever its case. For JPEG the expected quality drops by
    // a tenth of 255 per level, rounded down: level 0 gives 229.5, so 229, level 4 gives 127.5, so
    // 127, and level 9 gives 0. The other rows expect 2, including those that fail.
    const Case cases[] = {
        {"a.bmp", 0, 0, true, IMG_FORMAT_BMP, 2},
        {"a.BMP", 0, 0, true, IMG_FORMAT_BMP, 2},
        {"a.tif", 0, 0, true, IMG_FORMAT_TIFF, 2},
        {"a.tiff", 1, 0, true, IMG_FORMAT_TIFF_PACKBITS, 2},
        {"a.tif", -1, 0, false, 0, 2},
        {"a.pcx", 0, 0, true, IMG_FORMAT_PCX, 2},
        {"a.png", 0, 0, true, IMG_FORMAT_PNG, 2},
        {"a.jpg", 0, 0, true, IMG_FORMAT_JPEG, 229},
        {"a.jpg", 0, 1, true, IMG_FORMAT_JPEG, 204},
        {"a.jpg", 0, 2, true, IMG_FORMAT_JPEG, 178},
        {"a.jpg", 0, 4, true, IMG_FORMAT_JPEG, 127},
        {"a.jpg", 0, 9, true, IMG_FORMAT_JPEG, 0},
        {"a.jpg", 0, -1, false, 0, 2},
        {"a.gif", 0, 0, false, 0, 2},
        {"a.jpeg", 0, 0, false, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << " " << c.tiffChoice << " " << c.jpegLevel);
        shell.tiffChoice = c.tiffChoice;
        shell.jpegLevel = c.jpegLevel;
        int format = 0;
        // -1 is not an expected value in any row, so the check below also proves that the quality
        // is set when the call fails.
        int quality = -1;
        EXPECT_EQ(doc.GetImageFormatParams(c.path, 8, &format, &quality), c.ok);
        if (c.ok) {
            EXPECT_EQ(format, c.format);
        }
        EXPECT_EQ(quality, c.quality);
        // Support depends on the name alone, so a.tif counts as supported even in the row where
        // its options are cancelled. QByteArray is needed because comparing the plain pointers
        // would compare addresses.
        EXPECT_EQ(CKestraneDoc::IsImageFormatSupported(c.path), QByteArray(c.path) != "a.gif" && QByteArray(c.path) != "a.jpeg");
    }
}

TEST(SaveImage, RevertReloadsTheFileWhenTheUserAgrees)
{
    FakeShell shell;
    const QString path = WriteTiff("scan.tif", {{40, 30, 100}});
    CKestraneDoc doc;
    ASSERT_TRUE(doc.OpenImage(path.toUtf8()));
    const LMyBitmap loaded = doc.GetPageInfo(0)->Image();
    ASSERT_TRUE(doc.FlipImage(0));
    // Attached after the flip, so that it records what the revert reports and nothing earlier.
    RecordingView view(doc);

    // The answer has to be queued before the command, because the box opens and closes within that
    // call.
    testenv::Ui().QueueAnswer(IDNO);
    doc.OnCmdMsg(ID_FILE_REVERT_IMAGE);
    ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
    EXPECT_TRUE(testenv::Ui().Boxes()[0].text.contains(path));
    EXPECT_FALSE(SameBitmap(*doc.GetCurrentBitmap(0), loaded));

    testenv::Ui().QueueAnswer(IDYES);
    doc.OnCmdMsg(ID_FILE_REVERT_IMAGE);
    EXPECT_TRUE(SameBitmap(*doc.GetCurrentBitmap(0), loaded));
    EXPECT_FALSE(doc.IsImageModified());
    // One entry for two commands: the declined revert notified nobody, and the accepted one
    // reported a single change of the page images.
    EXPECT_EQ(view.changes, QList<DocChange>{{DocChangeKind::PageImages}});
}

} // namespace

TEST(PageCache, EscWhileOpeningOrSavingEndsTheWholeFileCleanly)
{
    CScriptedProgress progress;
    SetProgressDisplay(&progress);
    ImageDoc d;
    const QString path = testenv::Root() + "/pictured.fdc";
    ASSERT_TRUE(d.doc.OnSaveDocument(path.toUtf8()));
    const QByteArray saved = testenv::ReadFile(path);

    // Opening: one display for the whole file; Esc while its image decodes fails the open
    // without calling the file damaged, and leaves nothing half-read.
    progress.CancelAt(0);
    CKestraneDoc opened;
    const int beforeOpen = progress.Begins();
    EXPECT_FALSE(opened.OnOpenDocument(path.toUtf8()));
    // One more than before means a single display for the whole file, not one for each image in
    // it.
    EXPECT_EQ(progress.Begins(), beforeOpen + 1);
    EXPECT_FALSE(progress.Showing());
    EXPECT_FALSE(opened.IsImageAvailable());
    EXPECT_FALSE(opened.AreObjectsPresent());
    for (const MessageBoxRequest& box : testenv::Ui().Boxes())
        EXPECT_NE(box.helpId, unsigned(IDS_DOCFILE_BAD_VERSION));
    progress.CancelAt(-1);
    // The same document object is used again, so a cancelled open must leave it fit to open the
    // file.
    ASSERT_TRUE(opened.OnOpenDocument(path.toUtf8()));
    EXPECT_TRUE(SameBitmap(*opened.GetCurrentBitmap(0), d.original));
    EXPECT_FALSE(progress.Percents().isEmpty()) << "the decoding reported into the display";

    // Saving an image that must be encoded again: Esc keeps the old file.
    opened.GetPageInfo(0)->DeleteCacheFile();
    // The cache is gone, so this save has to encode, and that is where progress can be cancelled.
    // The flag is set so that the check below shows that a cancelled save does not clear it.
    opened.SetModifiedFlag(true);
    const int begins = progress.Begins();
    progress.CancelAt(0);
    EXPECT_FALSE(opened.OnSaveDocument(path.toUtf8()));
    EXPECT_EQ(progress.Begins(), begins + 1);
    EXPECT_FALSE(progress.Showing());
    // The old file must keep every byte, so a save that ends early may not have written over it.
    EXPECT_EQ(testenv::ReadFile(path), saved);
    EXPECT_TRUE(opened.IsModified());
    progress.CancelAt(-1);
    EXPECT_TRUE(opened.OnSaveDocument(path.toUtf8()));
    SetProgressDisplay(nullptr);
}
