// Page images built and reopened on the page pool, and held under the memory budget: the
// results must be those of decoding and encoding one page after another, Esc must leave
// everything as it was, and a page whose pixels were dropped must come back the same.
#include "DocTestSupport.h"

#include "imaging/PagePool.h"
#include "imaging/PixelHelpers.h"
#include "platform/Progress.h"
#include "platform/UserFolders.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <condition_variable>
#include <cstring>
#include <mutex>

#include <gtest/gtest.h>

using namespace doctest;

namespace {

// One page of each kind a form comes as: noisy colour, a clean grey form, a bilevel scan,
// and a colour page whose file gives no resolution.
LMyBitmap KindPage(int kind, int width, int height)
{
    LMyBitmap page;
    switch (kind) {
    case 0: {
        page = PatternBitmap(width, height, 300, 11);
        QImage image = page.Image();
        quint32 noise = 12345;
        for (int y = 0; y < height; ++y) {
            uchar* row = image.scanLine(y);
            for (int x = 0; x < 3 * width; ++x) {
                noise = noise * 1664525u + 1013904223u;
                row[x] = uchar(row[x] ^ (noise >> 28));
            }
        }
        page = LMyBitmap(BitmapData{image, 24, 300, 300});
        break;
    }
    case 1: {
        page.Create(width, height, 8);
        QImage image = page.Image();
        image.setColorTable(pix::GreyTable(256));
        image.fill(255);
        for (int y = 10; y < height; y += 17)
            std::memset(image.scanLine(y) + 5, 96, size_t(width - 10));
        page = LMyBitmap(BitmapData{image, 8, 200, 200});
        break;
    }
    case 2: {
        page.Create(width, height, 1);
        page.Fill(RGB(255, 255, 255));
        QImage image = page.Image();
        for (int i = 0; i < width * height / 40; ++i)
            image.setPixel((i * 7919) % width, (i * 104729) % height, 0);
        page = LMyBitmap(BitmapData{image, 1, 300, 300});
        break;
    }
    default:
        page = PatternBitmap(width, height, 0, 77);
        break;
    }
    return page;
}

QString WriteKindsTiff(const QString& name, int pages)
{
    LMyBitmapList list;
    for (int i = 0; i < pages; ++i)
        EXPECT_EQ(list.InsertItem(KindPage(i % 4, 180 + 10 * i, 240 + 3 * i)), IMG_SUCCESS);
    const QString path = testenv::WriteFile(name, QByteArray());
    EXPECT_EQ(list.Save(path, IMG_FORMAT_TIFF, 2), IMG_SUCCESS);
    return path;
}

// What decoding then encoding page by page gives: the pixels and the stored int32 n + PNG.
struct Sequential {
    std::vector<LMyBitmap> pixels;
    std::vector<QByteArray> stored;
};

Sequential DecodeOneByOne(const QString& path, CPoint screen)
{
    Sequential out;
    LMyBitmapList list;
    EXPECT_EQ(list.Load(path), IMG_SUCCESS);
    for (int i = 0; i < list.GetItemsCount(); ++i) {
        LMyBitmap page;
        list.GetItem(i, page);
        if (page.GetXResolution() <= 0 || page.GetYResolution() <= 0) {
            page.SetXResolution(screen.x);
            page.SetYResolution(screen.y);
        }
        QByteArray png;
        EXPECT_EQ(page.SaveMemory(png, IMG_FORMAT_PNG, 0), IMG_SUCCESS);
        const std::int32_t n = std::int32_t(png.size());
        out.stored.push_back(QByteArray(reinterpret_cast<const char*>(&n), 4) + png);
        out.pixels.push_back(page);
    }
    return out;
}

QStringList CacheFiles() { return QDir(UserFolders::PrivateTempDir()).entryList({"QVI*"}, QDir::Files); }

// The budget of a test, put back afterwards.
struct Budget {
    explicit Budget(qint64 bytes) { SetPageImageBudget(bytes); }
    ~Budget() { SetPageImageBudget(kDefaultPageImageBudget); }
};

void ExpectSamePages(CKestraneDoc& doc, const Sequential& expected)
{
    ASSERT_EQ(doc.GetPageCount(), int(expected.pixels.size()));
    for (int i = 0; i < doc.GetPageCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(StoredImage(doc.GetPageInfo(i)), expected.stored[size_t(i)]);
        const LBitmapBase* image = doc.GetCurrentBitmap(i);
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(SameBitmap(*image, expected.pixels[size_t(i)]));
    }
}

TEST(PagePool, BuildingAndReopeningGiveWhatOnePageAtATimeGives)
{
    const QString path = WriteKindsTiff("kinds.tif", 9);
    CKestraneDoc built;
    const Sequential expected = DecodeOneByOne(path, built.GetScreenResolution());
    ASSERT_TRUE(built.OpenImage(path.toUtf8()));
    ExpectSamePages(built, expected);
    for (int i = 0; i < built.GetPageCount(); ++i) {
        SCOPED_TRACE(i);
        // The caches were written in page order and hold exactly the stored form.
        EXPECT_EQ(CacheContent(built.GetPageInfo(i)), expected.stored[size_t(i)]);
        EXPECT_EQ(built.GetPageInfo(i)->IsImageModified(), i % 4 == 3) << "only a missing resolution marks a page";
    }

    const QString docPath = testenv::Root() + "/kinds.fdc";
    ASSERT_TRUE(built.OnSaveDocument(docPath.toUtf8()));
    const QStringList cachesBefore = CacheFiles();
    CKestraneDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(docPath.toUtf8()));
    ExpectSamePages(reopened, expected);
    // The images were not written out again: their caches are the bytes in the document.
    EXPECT_EQ(CacheFiles(), cachesBefore);
    for (int i = 0; i < reopened.GetPageCount(); ++i)
        EXPECT_TRUE(reopened.GetPageInfo(i)->HasCache());

    // Saved over its own file (a new file renamed over the name), the document still reads
    // its images from the file it was opened from, and saving again gives the same file.
    ASSERT_TRUE(reopened.OnSaveDocument(docPath.toUtf8()));
    const QByteArray saved = testenv::ReadFile(docPath);
    ASSERT_TRUE(reopened.OnSaveDocument(docPath.toUtf8()));
    EXPECT_EQ(testenv::ReadFile(docPath), saved);
    ExpectSamePages(reopened, expected);
    CKestraneDoc again;
    ASSERT_TRUE(again.OnOpenDocument(docPath.toUtf8()));
    ExpectSamePages(again, expected);
}

TEST(PagePool, EscPartWayThroughBuildingOrOpeningLeavesEverythingAsBefore)
{
    const QString path = WriteKindsTiff("kinds.tif", 12);
    CKestraneDoc source;
    ASSERT_TRUE(source.OpenImage(path.toUtf8()));
    const QString docPath = testenv::Root() + "/kinds.fdc";
    ASSERT_TRUE(source.OnSaveDocument(docPath.toUtf8()));
    LMyBitmap page = KindPage(0, 300, 200);
    CKestraneDoc one;
    ASSERT_TRUE(one.CreateFromBitmap(&page, 0, 0));
    const QString onePath = testenv::Root() + "/one.fdc";
    ASSERT_TRUE(one.OnSaveDocument(onePath.toUtf8()));
    const QStringList caches = CacheFiles();

    CScriptedProgress progress;
    SetProgressDisplay(&progress);
    for (const int at : {0, 30, 60, 95}) {
        SCOPED_TRACE(at);
        progress.CancelAt(at);
        CKestraneDoc doc;
        const qsizetype boxes = testenv::Ui().Boxes().size();
        EXPECT_FALSE(doc.OpenImage(path.toUtf8()));
        EXPECT_EQ(doc.GetPageCount(), 1);
        EXPECT_FALSE(doc.IsImageAvailable());
        EXPECT_TRUE(doc.GetSourceImagePath().isEmpty());
        EXPECT_FALSE(progress.Showing());
        EXPECT_EQ(CacheFiles(), caches) << "no cache of a cancelled build is left";
        EXPECT_EQ(testenv::Ui().Boxes().size(), boxes) << "Esc is no error";

        // Merging a saved page into a document with an image: Esc keeps that image.
        LMyBitmap mine = PatternBitmap(40, 30, 100, 5);
        CKestraneDoc target;
        ASSERT_TRUE(target.CreateFromBitmap(&mine, 0, 0));
        target.SetModifiedFlag(false);
        progress.CancelAt(at);
        target.MergeToDoc(onePath.toUtf8());
        ASSERT_NE(target.GetCurrentBitmap(0), nullptr);
        EXPECT_TRUE(SameBitmap(*target.GetCurrentBitmap(0), mine));
        EXPECT_EQ(target.GetPageCount(), 1);
        EXPECT_FALSE(target.IsModified());

        CKestraneDoc opened;
        progress.CancelAt(at);
        EXPECT_FALSE(opened.OnOpenDocument(docPath.toUtf8()));
        EXPECT_FALSE(opened.IsImageAvailable());
        EXPECT_FALSE(progress.Showing());
    }
    progress.CancelAt(-1);
    CKestraneDoc doc;
    EXPECT_TRUE(doc.OpenImage(path.toUtf8()));
    SetProgressDisplay(nullptr);
}

TEST(PagePool, TruncatedOrShrinkingFilesFailCleanly)
{
    const QString path = WriteKindsTiff("kinds.tif", 6);
    const QByteArray whole = testenv::ReadFile(path);
    CKestraneDoc whole_;
    const Sequential pages = DecodeOneByOne(path, whole_.GetScreenResolution());
    for (qint64 keep = 7; keep < whole.size(); keep += whole.size() / 23) {
        SCOPED_TRACE(keep);
        const QString cut = testenv::WriteFile("cut.tif", whole.left(keep));
        CKestraneDoc doc;
        // A cut through a page's data or directory fails the file and leaves the document as
        // it was; a cut after a whole page's directory leaves a shorter file, whose pages
        // must be those of the whole file.
        if (!doc.OpenImage(cut.toUtf8())) {
            EXPECT_FALSE(doc.IsImageAvailable());
            EXPECT_EQ(doc.GetPageCount(), 1);
            continue;
        }
        ASSERT_LE(doc.GetPageCount(), int(pages.pixels.size()));
        for (int i = 0; i < doc.GetPageCount(); ++i)
            EXPECT_TRUE(SameBitmap(*doc.GetCurrentBitmap(i), pages.pixels[size_t(i)]));
    }

    // A document whose images stay in its file, which then shrinks under it.
    Budget budget(1);
    CKestraneDoc built;
    ASSERT_TRUE(built.OpenImage(path.toUtf8()));
    const Sequential expected = DecodeOneByOne(path, built.GetScreenResolution());
    const QString docPath = testenv::Root() + "/kinds.fdc";
    ASSERT_TRUE(built.OnSaveDocument(docPath.toUtf8()));
    CKestraneDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(docPath.toUtf8()));
    ASSERT_TRUE(QFile::resize(docPath, testenv::ReadFile(docPath).size() / 2));
    int lost = 0;
    for (int i = 0; i < opened.GetPageCount(); ++i) {
        // Every page either reads back whole or comes without pixels; none is made up.
        if (const LBitmapBase* image = opened.GetCurrentBitmap(i))
            EXPECT_TRUE(SameBitmap(*image, expected.pixels[size_t(i)]));
        else
            ++lost;
        EXPECT_TRUE(opened.IsImageAvailable(i)) << "the page still stands for an image";
    }
    EXPECT_GT(lost, 0);
    // A save cannot pass a lost image off as a page without one: it fails and keeps the file.
    const QString other = testenv::Root() + "/other.fdc";
    testenv::WriteFile("other.fdc", "old");
    EXPECT_FALSE(opened.OnSaveDocument(other.toUtf8()));
    EXPECT_EQ(testenv::ReadFile(other), QByteArray("old"));
}

// Each use of a page's pixels after they were dropped.
struct Use {
    const char* name;
    std::function<QImage(CKestraneDoc& doc, int page)> run;
    std::function<QImage(const QImage& original)> expected;
};

TEST(PagePool, AnEvictedPageComesBackTheSameForEveryUse)
{
    const QString path = WriteKindsTiff("kinds.tif", 4);
    const std::vector<Use> uses = {
        {"drawing", [](CKestraneDoc& doc, int page) { return doc.GetBitmapPage(page)->ToImage(); },
         [](const QImage& i) { return i; }},
        {"flip", [](CKestraneDoc& doc, int page) {
             EXPECT_TRUE(doc.FlipImage(page));
             return doc.GetBitmapPage(page)->ToImage();
         },
         [](const QImage& i) { return i.mirrored(false, true); }},
        {"rotate", [](CKestraneDoc& doc, int page) {
             EXPECT_TRUE(doc.RotatePage(page, 90));
             return doc.GetBitmapPage(page)->ToImage();
         },
         [](const QImage& i) { return i.transformed(QTransform().rotate(90)); }},
        {"crop", [](CKestraneDoc& doc, int page) {
             const CRect r(5, 6, 50, 70);
             EXPECT_TRUE(doc.DoCropPage(page, &r));
             return doc.GetBitmapPage(page)->ToImage();
         },
         [](const QImage& i) { return i.copy(5, 6, 45, 64); }},
        {"undo", [](CKestraneDoc& doc, int page) {
             EXPECT_TRUE(doc.ReverseImage(page));
             doc.UndoPage(page);
             return doc.GetBitmapPage(page)->ToImage();
         },
         [](const QImage& i) { return i; }},
        {"export", [](CKestraneDoc& doc, int page) {
             const QString out = testenv::Root() + "/export.tif";
             EXPECT_TRUE(doc.SaveImage(out.toUtf8(), CString()));
             LMyBitmap read;
             EXPECT_EQ(read.Load(out, page + 1), IMG_SUCCESS);
             return read.ToImage();
         },
         [](const QImage& i) { return i; }},
        {"save and open", [](CKestraneDoc& doc, int page) {
             const QString out = testenv::Root() + "/again.fdc";
             EXPECT_TRUE(doc.OnSaveDocument(out.toUtf8()));
             CKestraneDoc reread;
             EXPECT_TRUE(reread.OnOpenDocument(out.toUtf8()));
             return reread.GetBitmapPage(page)->ToImage();
         },
         [](const QImage& i) { return i; }},
    };
    FakeShell shell;
    for (const Use& use : uses) {
        for (int page = 0; page < 4; ++page) {
            SCOPED_TRACE(std::string(use.name) + " page " + std::to_string(page));
            CKestraneDoc doc;
            const Sequential expected = DecodeOneByOne(path, doc.GetScreenResolution());
            Budget budget(1);
            ASSERT_TRUE(doc.OpenImage(path.toUtf8()));
            // One page's pixels at most stay decoded under a budget of one byte.
            int decoded = 0;
            for (int i = 0; i < doc.GetPageCount(); ++i)
                decoded += doc.GetPageInfo(i)->IsImageDecoded();
            EXPECT_LE(decoded, 1);
            EXPECT_LE(DecodedPageImageBytes(), qint64(expected.pixels.back().Image().sizeInBytes()) * 2);
            // Sizes and resolutions come without decoding.
            doc.GetPageInfo(page)->EvictImage();
            EXPECT_FALSE(doc.GetPageInfo(page)->IsImageDecoded());
            const LMyBitmap& original = expected.pixels[size_t(page)];
            EXPECT_EQ(doc.GetPageSize(page), CPoint(original.GetWidth(), original.GetHeight()));
            EXPECT_EQ(doc.GetPageResolution(page), CPoint(original.GetXResolution(), original.GetYResolution()));
            EXPECT_EQ(use.run(doc, page), use.expected(original.ToImage()));
        }
    }
}

TEST(PagePool, TheBudgetKeepsTheRecentPagesAndReadsTheNeighboursAhead)
{
    const QString path = WriteKindsTiff("kinds.tif", 8);
    CKestraneDoc doc;
    ASSERT_TRUE(doc.OpenImage(path.toUtf8()));
    qint64 largest = 0;
    for (int i = 0; i < doc.GetPageCount(); ++i)
        largest = std::max<qint64>(largest, doc.GetCurrentBitmap(i)->Image().sizeInBytes());
    // Room for about three pages: paging through keeps the page and its neighbours.
    Budget budget(3 * largest);
    KeepPageImageBudget();
    EXPECT_LE(DecodedPageImageBytes(), 3 * largest);
    for (int i = 0; i < doc.GetPageCount(); ++i)
        doc.GetPageInfo(i)->EvictImage();
    EXPECT_EQ(DecodedPageImageBytes(), 0);
    ASSERT_NE(doc.GetCurrentBitmap(4), nullptr);
    // The page after and the one before are decoded on the pool while page 4 is shown, as
    // far as the budget has room for them beside it.
    EXPECT_TRUE(doc.GetPageInfo(5)->IsReadingAhead());
    EXPECT_TRUE(doc.GetPageInfo(3)->IsReadingAhead());
    EXPECT_LE(DecodedPageImageBytes(), 3 * largest);
    PAGEINFO::TakeReadAheads(true);
    EXPECT_TRUE(doc.GetPageInfo(3)->IsImageDecoded());
    EXPECT_TRUE(doc.GetPageInfo(4)->IsImageDecoded());
    EXPECT_TRUE(doc.GetPageInfo(5)->IsImageDecoded());
    // Pages further away were read ahead only as far as the budget had room.
    int decoded = 0;
    for (int i = 0; i < doc.GetPageCount(); ++i)
        decoded += doc.GetPageInfo(i)->IsImageDecoded();
    EXPECT_LT(decoded, doc.GetPageCount());
    EXPECT_LE(DecodedPageImageBytes(), 3 * largest);
    for (int i = 0; i < doc.GetPageCount(); ++i) {
        ASSERT_NE(doc.GetCurrentBitmap(i), nullptr);
        EXPECT_LE(DecodedPageImageBytes(), 3 * largest + largest);
    }
}

// Paging through a reopened document: what was read ahead on the pool.

// Holds every thread of the page pool until opened, so that what is posted meanwhile waits
// in the queue behind it.
class PoolGate {
public:
    explicit PoolGate(bool closed)
    {
        for (int i = 0; closed && i < CPagePool::Shared().Threads(); ++i)
            CPagePool::Shared().Post([state = m_state] {
                std::unique_lock lock(state->mutex);
                state->done.wait(lock, [&] { return state->open; });
            });
    }
    ~PoolGate() { Open(); }
    void Open()
    {
        {
            std::lock_guard lock(m_state->mutex);
            m_state->open = true;
        }
        m_state->done.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable done;
        bool open = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// A document saved from the kinds' TIFF, and what each page decoded alone gives.
struct SavedKinds {
    QString docPath;
    Sequential expected;
    qint64 largest = 0;
};

SavedKinds SaveKinds(int pages)
{
    SavedKinds saved;
    const QString path = WriteKindsTiff("kinds.tif", pages);
    CKestraneDoc built;
    saved.expected = DecodeOneByOne(path, built.GetScreenResolution());
    EXPECT_TRUE(built.OpenImage(path.toUtf8()));
    saved.docPath = testenv::Root() + "/kinds.fdc";
    EXPECT_TRUE(built.OnSaveDocument(saved.docPath.toUtf8()));
    for (const LMyBitmap& page : saved.expected.pixels)
        saved.largest = std::max<qint64>(saved.largest, page.Image().sizeInBytes());
    return saved;
}

TEST(PageReadAhead, PagingThroughAReopenedDocumentTakesWhatWasDecodedAhead)
{
    const SavedKinds saved = SaveKinds(9);
    CKestraneDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(saved.docPath.toUtf8()));
    ASSERT_NE(doc.GetCurrentBitmap(0), nullptr);
    // Forward from the first page, as many as the pool has threads.
    const int ahead = std::min(doc.GetPageCount() - 1, CPagePool::Shared().Threads());
    for (int i = 1; i < doc.GetPageCount(); ++i)
        EXPECT_EQ(doc.GetPageInfo(i)->IsReadingAhead(), i <= ahead) << i;
    PAGEINFO::TakeReadAheads(true);
    for (int i = 1; i <= ahead; ++i) {
        SCOPED_TRACE(i);
        // Decoded on the pool, taken without being asked for.
        EXPECT_TRUE(doc.GetPageInfo(i)->IsImageDecoded());
        EXPECT_FALSE(doc.GetPageInfo(i)->IsReadingAhead());
    }
    ExpectSamePages(doc, saved.expected);

    // Paging back: the pages before the one shown, and the one behind it.
    for (int i = 0; i < doc.GetPageCount(); ++i)
        doc.GetPageInfo(i)->EvictImage();
    PAGEINFO::TakeReadAheads(true);
    ASSERT_NE(doc.GetCurrentBitmap(6), nullptr);
    EXPECT_TRUE(doc.GetPageInfo(5)->IsReadingAhead());
    EXPECT_TRUE(doc.GetPageInfo(7)->IsReadingAhead());
    EXPECT_TRUE(doc.GetPageInfo(0)->IsReadingAhead() || CPagePool::Shared().Threads() < 7);
    for (int i = 6; i >= 0; --i) {
        SCOPED_TRACE(i);
        const LBitmapBase* image = doc.GetCurrentBitmap(i);
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(SameBitmap(*image, saved.expected.pixels[size_t(i)]));
    }
    PAGEINFO::TakeReadAheads(true);
    ExpectSamePages(doc, saved.expected);
}

// Clean forms keep their PNGs in memory: paging through them after they were dropped decodes
// ahead on the pool from there, with no cache file left to read.
TEST(PageReadAhead, PagesKeptInMemoryAreReadAheadFromThere)
{
    LMyBitmapList list;
    std::vector<LMyBitmap> originals;
    for (int i = 0; i < 6; ++i) {
        QImage image(500, 700, QImage::Format_RGB888);
        image.fill(Qt::white);
        for (int y = 30 + 5 * i; y < image.height(); y += 35)
            std::memset(image.scanLine(y) + 20 * 3, 0, 460 * 3);
        LMyBitmap page;
        ASSERT_EQ(page.SetImage(image, 150, 150), IMG_SUCCESS);
        ASSERT_EQ(list.InsertItem(page), IMG_SUCCESS);
        originals.push_back(page);
    }
    CKestraneDoc doc;
    ASSERT_TRUE(doc.CreateFromBitmapList(&list));
    ASSERT_EQ(doc.GetPageCount(), 6);
    ASSERT_GT(HeldPageCacheBytes(), 0);
    for (int i = 0; i < doc.GetPageCount(); ++i) {
        ASSERT_TRUE(QFile::remove(doc.GetPageInfo(i)->m_strCacheName));
        ASSERT_TRUE(doc.GetPageInfo(i)->EvictImage()) << i;
    }
    ASSERT_NE(doc.GetCurrentBitmap(0), nullptr);
    EXPECT_TRUE(doc.GetPageInfo(1)->IsReadingAhead());
    PAGEINFO::TakeReadAheads(true);
    EXPECT_TRUE(doc.GetPageInfo(1)->IsImageDecoded());
    for (int i = 0; i < doc.GetPageCount(); ++i) {
        SCOPED_TRACE(i);
        const LBitmapBase* image = doc.GetCurrentBitmap(i);
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(SameBitmap(*image, originals[size_t(i)]));
    }
    PAGEINFO::TakeReadAheads(true);
}

TEST(PageReadAhead, APageThatChangesWhileItsImageIsReadAheadKeepsItsNewState)
{
    const SavedKinds saved = SaveKinds(5);
    const LMyBitmap fresh = PatternBitmap(50, 40, 100, 9);
    QByteArray freshPng;
    ASSERT_EQ(LMyBitmap(fresh).SaveMemory(freshPng, IMG_FORMAT_PNG, 0), IMG_SUCCESS);
    const auto freshPixels = [&]() -> BitmapData { return fresh.Data(); };
    struct Change {
        const char* name;
        // Changes page 1 while its read-ahead is on its way, lets the pool go on, and checks.
        std::function<void(std::unique_ptr<CKestraneDoc>& doc, PoolGate& gate)> run;
    };
    const std::vector<Change> changes = {
        {"page deleted", [&](std::unique_ptr<CKestraneDoc>& doc, PoolGate& gate) {
             ASSERT_TRUE(doc->DeletePage(1));
             gate.Open();
             PAGEINFO::TakeReadAheads(true);
             ASSERT_EQ(doc->GetPageCount(), 4);
             for (int i = 0; i < 4; ++i)
                 EXPECT_TRUE(SameBitmap(*doc->GetCurrentBitmap(i), saved.expected.pixels[size_t(i < 1 ? i : i + 1)]));
         }},
        {"new pixels", [&](std::unique_ptr<CKestraneDoc>& doc, PoolGate& gate) {
             ASSERT_TRUE(doc->GetPageInfo(1)->AdoptImage(freshPixels(), freshPng));
             gate.Open();
             PAGEINFO::TakeReadAheads(true);
             EXPECT_TRUE(SameBitmap(*doc->GetCurrentBitmap(1), fresh));
             // And from its new cache once dropped.
             EXPECT_TRUE(doc->GetPageInfo(1)->EvictImage());
             EXPECT_TRUE(SameBitmap(*doc->GetCurrentBitmap(1), fresh));
         }},
        {"image swapped with a page built aside", [&](std::unique_ptr<CKestraneDoc>& doc, PoolGate& gate) {
             PAGEINFO aside(doc.get());
             ASSERT_TRUE(aside.AdoptImage(freshPixels(), freshPng));
             doc->GetPageInfo(1)->SwapImage(aside);
             gate.Open();
             PAGEINFO::TakeReadAheads(true);
             EXPECT_TRUE(SameBitmap(*doc->GetCurrentBitmap(1), fresh));
             EXPECT_FALSE(aside.IsReadingAhead());
             EXPECT_TRUE(SameBitmap(aside.Image(), saved.expected.pixels[1]));
         }},
        {"document closed", [&](std::unique_ptr<CKestraneDoc>& doc, PoolGate& gate) {
             doc.reset();
             gate.Open();
             PAGEINFO::TakeReadAheads(true);
             EXPECT_EQ(DecodedPageImageBytes(), 0) << "nothing read ahead is held for a closed document";
         }},
    };
    for (const bool queued : {true, false}) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(change.name) + (queued ? ", read-ahead queued" : ", read-ahead running"));
            auto doc = std::make_unique<CKestraneDoc>();
            ASSERT_TRUE(doc->OnOpenDocument(saved.docPath.toUtf8()));
            PoolGate gate(queued);
            ASSERT_NE(doc->GetCurrentBitmap(0), nullptr);
            ASSERT_TRUE(doc->GetPageInfo(1)->IsReadingAhead());
            change.run(doc, gate);
        }
    }
}

TEST(PageReadAhead, NothingIsReadAheadBeyondTheBudget)
{
    const SavedKinds saved = SaveKinds(8);
    // Nothing fits beside the page shown; then room for about one page more.
    for (const qint64 bytes : {qint64(1), saved.largest * 5 / 2}) {
        SCOPED_TRACE(bytes);
        Budget budget(bytes);
        CKestraneDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(saved.docPath.toUtf8()));
        int readingAhead = 0;
        for (int i = 0; i < doc.GetPageCount(); ++i) {
            SCOPED_TRACE(i);
            const LBitmapBase* image = doc.GetCurrentBitmap(i);
            ASSERT_NE(image, nullptr);
            EXPECT_TRUE(SameBitmap(*image, saved.expected.pixels[size_t(i)]));
            EXPECT_LE(DecodedPageImageBytes(), bytes + saved.largest);
            for (int k = 0; k < doc.GetPageCount(); ++k)
                readingAhead += doc.GetPageInfo(k)->IsReadingAhead();
        }
        PAGEINFO::TakeReadAheads(true);
        EXPECT_LE(DecodedPageImageBytes(), bytes + saved.largest);
        if (bytes == 1)
            EXPECT_EQ(readingAhead, 0);
        else
            EXPECT_GT(readingAhead, 0) << "the next page still decodes ahead under a small budget";
    }
}

} // namespace
