// The page image's pixels on demand: the memory budget that drops the least recently used
// ones, decoding them again from the page cache, and the images of a document file decoded on
// the page pool from the bytes where they lie in the file.
#include "document/PageInfo.h"

#include "foundation/ErrorLog.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageLimits.h"
#include "imaging/PagePool.h"
#include "platform/Archive.h"
#include "platform/ProcessState.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kCountSize = 4;
// Enough for the chunks before a page's pixels as this program writes them (header, palette,
// resolution); a file with more is read further.
constexpr qint64 kProbeBytes = qint64(16) << 10;

ProcessGlobal<qint64> g_budget(kDefaultPageImageBudget);
ProcessGlobal<qint64> g_heldLimit(kDefaultHeldPageCacheLimit);
// A page keeps its PNG in memory only when it is at most this share of the pixels' bytes, and
// never one larger than the largest.
constexpr qint64 kHeldPngShare = 16;
constexpr qint64 kLargestHeldPageCache = qint64(1) << 20;
// Every living page, for the budget; pages live on the user's thread only.
ProcessGlobal<std::vector<PAGEINFO*>> g_pages(std::vector<PAGEINFO*>{});
quint64 g_useTick = 0;

qint64 PixelBytes(const QImage& image) { return image.isNull() ? 0 : qint64(image.sizeInBytes()); }

// Where a page's cache lies, copied into a job so that the job touches no page.
struct CacheSpot {
    QString path;
    std::shared_ptr<const CPageBytesFile> file;
    qint64 offset = 0;
    qint64 size = 0;  // with the count for a cache file, the PNG alone in a document file
    QByteArray held;  // the cache file's PNG when the page keeps it in memory
};

// The PNG bytes of a cache, or nothing when the cache no longer holds what it says. Any thread.
// Bytes the page keeps in memory come first; a cache file of our own is opened and read in one
// call, without asking about its size: a save of many small pages spends more on opening and
// asking about files than on their bytes.
QByteArray ReadSpot(const CacheSpot& spot)
{
    if (!spot.held.isEmpty())
        return spot.held;
    if (spot.file)
        return spot.file->Read(spot.offset, spot.size);
    if (spot.path.isEmpty() || spot.size <= kCountSize)
        return {};
    const int fd = ::open(QFile::encodeName(spot.path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    // One byte more than the cache should hold tells a longer file from the right one.
    QByteArray content(qsizetype(spot.size + 1), Qt::Uninitialized);
    const ssize_t got = ::pread(fd, content.data(), size_t(content.size()), 0);
    ::close(fd);
    std::int32_t n = 0;
    std::memcpy(&n, content.constData(), sizeof n);
    if (got != spot.size || n != spot.size - kCountSize)
        return {};
    // Moved down in place: a copy would touch as much fresh memory again.
    std::memmove(content.data(), content.constData() + kCountSize, size_t(n));
    content.truncate(n);
    return content;
}

constexpr char kPngSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};

bool PngAt(const CPageBytesFile& file, qint64 offset)
{
    return file.Read(offset, sizeof kPngSignature) == QByteArrayView(kPngSignature, sizeof kPngSignature);
}

struct Decoded {
    int rc = IMG_FAILURE;
    BitmapData pixels;
};

// Decodes one cache's PNG on a worker; the cancel flag stops it within a few rows.
Decoded DecodeSpot(const CacheSpot& spot, const std::atomic<bool>& cancelled)
{
    Decoded result;
    const QByteArray png = ReadSpot(spot);
    if (png.isEmpty()) {
        result.rc = IMG_ERROR_FILE_READ;
        return result;
    }
    StatusReporter status([&cancelled](int) { return cancelled ? int(IMG_ERROR_USER_ABORT) : int(IMG_SUCCESS); });
    result.rc = codec::DecodePng(reinterpret_cast<const uchar*>(png.constData()), png.size(), status, result.pixels);
    return result;
}

bool SameSpot(const CacheSpot& a, const CacheSpot& b)
{
    return a.file == b.file && a.path == b.path && a.offset == b.offset && a.size == b.size;
}

BitmapInfo InfoOf(const BitmapData& data)
{
    return {data.image.width(), data.image.height(), data.bitsPerPixel, data.xResolution, data.yResolution};
}

bool SameInfo(const BitmapInfo& a, const BitmapInfo& b)
{
    return a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel &&
           a.xResolution == b.xResolution && a.yResolution == b.yResolution;
}

// The progress display's answer to a percent: false when the user asked to cancel.
bool ShowPercent(int percent)
{
    LMyBitmap probe;
    return probe.StatusCallBack(percent) != IMG_ERROR_USER_ABORT;
}

} // namespace

// A page's image decoded ahead of its use on the page pool. The job holds this and nothing of
// the page: the page takes the result on the user's thread, or drops it.
struct PageReadAhead {
    CacheSpot spot;
    qint64 bytes = 0;
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    Decoded result;
    // The page let go of it; it counts for the budget only while its job still runs.
    bool dropped = false;
};

namespace {

// Every read-ahead a page holds or whose job still runs, for the budget and for the pool's
// threads; the user's thread only.
ProcessGlobal<std::vector<std::shared_ptr<PageReadAhead>>> g_readAheads(std::vector<std::shared_ptr<PageReadAhead>>{});

bool Finished(PageReadAhead& ahead)
{
    std::lock_guard lock(ahead.mutex);
    return ahead.finished;
}

// Bytes the read-aheads hold or are about to hold, and how many of them still run.
qint64 ReadAheadBytes(int* running = nullptr)
{
    auto& aheads = g_readAheads.get();
    std::erase_if(aheads, [](const auto& ahead) { return ahead->dropped && Finished(*ahead); });
    qint64 total = 0;
    for (const auto& ahead : aheads) {
        total += ahead->bytes;
        if (running && !Finished(*ahead))
            ++*running;
    }
    return total;
}

void PostReadAhead(const std::shared_ptr<PageReadAhead>& ahead)
{
    g_readAheads.get().push_back(ahead);
    CPagePool::Shared().Post([ahead] {
        Decoded decoded;
        try {
            if (!ahead->cancelled)
                decoded = DecodeSpot(ahead->spot, ahead->cancelled);
        } catch (...) {
            decoded = {IMG_ERROR_NO_MEMORY, {}};
        }
        std::lock_guard lock(ahead->mutex);
        // A dropped read-ahead keeps no pixels that nobody will take.
        if (!ahead->cancelled)
            ahead->result = std::move(decoded);
        ahead->finished = true;
        ahead->done.notify_all();
    });
}

} // namespace

struct PageImageAccess {
    static CacheSpot SpotOf(const PAGEINFO& page)
    {
        if (page.m_CacheFile)
            return CacheSpot{{}, page.m_CacheFile, page.m_nCacheOffset, page.m_nCacheSize - kCountSize, {}};
        return CacheSpot{page.m_strCacheName, nullptr, 0, page.m_nCacheSize, HeldPng(page)};
    }

    static QByteArray HeldPng(const PAGEINFO& page)
    {
        return !page.m_HeldPng.isEmpty() && page.m_HeldPng.size() + kCountSize == page.m_nCacheSize ? page.m_HeldPng
                                                                                                     : QByteArray();
    }

    // Drops decoded images of pages other than `keep`, least recently used first, until
    // `room` more bytes fit the budget beside them; whether they do.
    static bool MakeRoom(qint64 room, const std::vector<const PAGEINFO*>& keep)
    {
        qint64 total = DecodedPageImageBytes() + room;
        const qint64 budget = PageImageBudget();
        if (total <= budget)
            return true;
        std::vector<PAGEINFO*> candidates;
        for (PAGEINFO* page : g_pages.get())
            if (page->IsImageDecoded() && page->HasCache() && std::find(keep.begin(), keep.end(), page) == keep.end())
                candidates.push_back(page);
        std::sort(candidates.begin(), candidates.end(),
                  [](const PAGEINFO* a, const PAGEINFO* b) { return a->m_nLastUse < b->m_nLastUse; });
        for (PAGEINFO* page : candidates) {
            if (total <= budget)
                break;
            const qint64 bytes = page->DecodedBytes();
            if (page->EvictImage())
                total -= bytes;
        }
        return total <= budget;
    }
};

namespace {

CacheSpot SpotOf(const PAGEINFO& page) { return PageImageAccess::SpotOf(page); }

// Every page but these drops its pixels where its cache holds them, and what is being read
// ahead for it (evicting drops that first, also for a page with no pixels).
void ReleaseDecodedPages(const std::vector<PAGEINFO*>& keep)
{
    for (PAGEINFO* page : g_pages.get())
        if (std::find(keep.begin(), keep.end(), page) == keep.end())
            page->EvictImage();
}

} // namespace

// ---------------------------------------------------------------------------------------
// The document file kept open

CPageBytesFile::CPageBytesFile(int fd) : m_fd(fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1) {}

CPageBytesFile::~CPageBytesFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CPageBytesFile::Holds(qint64 offset, qint64 count) const
{
    struct stat info{};
    return m_fd >= 0 && offset >= 0 && count > 0 && ::fstat(m_fd, &info) == 0 && offset <= info.st_size &&
           count <= info.st_size - offset;
}

bool CPageBytesFile::ReadInto(qint64 offset, qint64 count, char* out) const
{
    return platform::ReadFileBytes(m_fd, offset, count, out);
}

QByteArray CPageBytesFile::Read(qint64 offset, qint64 count) const
{
    // A file that shrank under us would read short; a read past its end is refused before
    // anything is allocated for it.
    if (!Holds(offset, count))
        return {};
    QByteArray bytes(qsizetype(count), Qt::Uninitialized);
    return ReadInto(offset, count, bytes.data()) ? bytes : QByteArray();
}

// ---------------------------------------------------------------------------------------
// The budget

qint64 PageImageBudget() { return g_budget; }
void SetPageImageBudget(qint64 bytes) { g_budget = std::max<qint64>(0, bytes); }

qint64 HeldPageCacheLimit() { return g_heldLimit; }
void SetHeldPageCacheLimit(qint64 bytes) { g_heldLimit = std::max<qint64>(0, bytes); }

qint64 HeldPageCacheBytes()
{
    qint64 total = 0;
    for (const PAGEINFO* page : g_pages.get())
        total += page->m_HeldPng.size();
    return total;
}

void PAGEINFO::HoldCache(const void* png, qint64 n)
{
    m_HeldPng.clear();
    // Only a PNG much smaller than its pixels is kept: beside them it adds little to what the
    // page holds, where a dense one (a detailed bilevel page, noise) would add a good part.
    const BitmapInfo info = ImageInfo();
    const qint64 pixelBytes = qint64(info.width) * info.height * info.bitsPerPixel / 8;
    if (n <= 0 || n > kLargestHeldPageCache || n > pixelBytes / kHeldPngShare ||
        HeldPageCacheBytes() + n > HeldPageCacheLimit())
        return;
    m_HeldPng = QByteArray(static_cast<const char*>(png), qsizetype(n));
}

qint64 DecodedPageImageBytes()
{
    qint64 total = ReadAheadBytes();
    for (const PAGEINFO* page : g_pages.get())
        if (page->IsImageDecoded())
            total += page->DecodedBytes();
    return total;
}

void KeepPageImageBudget(const PAGEINFO* keep) { PageImageAccess::MakeRoom(0, {keep}); }

void PAGEINFO::Register() { g_pages.get().push_back(this); }

void PAGEINFO::Unregister()
{
    auto& pages = g_pages.get();
    pages.erase(std::remove(pages.begin(), pages.end(), this), pages.end());
}

qint64 PAGEINFO::DecodedBytes() const { return PixelBytes(m_Bitmap.Image()); }

// ---------------------------------------------------------------------------------------
// The pixels on demand

LMyBitmap& PAGEINFO::Image()
{
    m_nLastUse = ++g_useTick;
    if (m_bEvicted && !m_Bitmap.IsAllocated())
        DecodeImages({this});
    // Pixels given to the page while it stood evicted (a change that completed meanwhile)
    // are its image now.
    if (m_Bitmap.IsAllocated())
        m_bEvicted = false;
    return m_Bitmap;
}

BitmapInfo PAGEINFO::ImageInfo() const
{
    if (!m_Bitmap.IsAllocated())
        return m_bEvicted ? m_EvictedInfo : BitmapInfo{};
    return {m_Bitmap.GetWidth(), m_Bitmap.GetHeight(), m_Bitmap.GetBitsPerPixel(), m_Bitmap.GetXResolution(),
            m_Bitmap.GetYResolution()};
}

bool PAGEINFO::EvictImage()
{
    DropReadAhead();
    if (!m_Bitmap.IsAllocated() || !HasCache())
        return false;
    // Only a cache that is still there in full may stand for the pixels: the bytes kept in
    // memory, or the file.
    if (PageImageAccess::HeldPng(*this).isEmpty()) {
        if (m_CacheFile ? !PngAt(*m_CacheFile, m_nCacheOffset) : QFileInfo(m_strCacheName).size() != m_nCacheSize)
            return false;
    }
    m_EvictedInfo = ImageInfo();
    m_Bitmap.Free();
    m_bEvicted = true;
    return true;
}

void PAGEINFO::SwapImage(PAGEINFO& other)
{
    DropReadAhead();
    other.DropReadAhead();
    std::swap(m_Bitmap, other.m_Bitmap);
    std::swap(m_bEvicted, other.m_bEvicted);
    std::swap(m_EvictedInfo, other.m_EvictedInfo);
    std::swap(m_CacheFile, other.m_CacheFile);
    std::swap(m_nCacheOffset, other.m_nCacheOffset);
    std::swap(m_nCacheSize, other.m_nCacheSize);
    std::swap(m_strCacheName, other.m_strCacheName);
    std::swap(m_HeldPng, other.m_HeldPng);
    std::swap(m_nLastUse, other.m_nLastUse);
}

bool PAGEINFO::AdoptImage(BitmapData&& pixels, const QByteArray& png)
{
    ForgetCache();
    m_Bitmap = LMyBitmap(std::move(pixels));
    m_nLastUse = ++g_useTick;
    return CacheImage(png.constData(), png.size());
}

void PAGEINFO::ForgetCache()
{
    DropReadAhead();
    m_HeldPng.clear();
    m_CacheFile.reset();
    m_nCacheOffset = 0;
    m_bEvicted = false;
    m_EvictedInfo = {};
}

bool PAGEINFO::WriteCachedImage(CArchive& ar) const
{
    // What the cache must be is checked before anything is written; a file that then fails
    // half-way fails the save. A small image is read at once and gathered with the rest of the
    // file, which costs less than the calls that copy it; a large one goes from file to file
    // inside the system, in pieces when that cannot be done, so that saving never holds one
    // whole.
    constexpr qint64 kPiece = qint64(1) << 20;
    constexpr qint64 kInKernelCopy = qint64(4) << 20;
    const qint64 n = qint64(m_nCacheSize) - kCountSize;
    if (n <= 0)
        return false;
    auto* target = qobject_cast<QFileDevice*>(ar.GetFile());
    const qint64 before = target ? target->pos() : 0;
    if (n < kInKernelCopy) {
        const QByteArray png = ReadSpot(SpotOf(*this));
        if (!png.startsWith(QByteArrayView(kPngSignature, sizeof kPngSignature)))
            return false;
        ar << static_cast<std::int32_t>(n);
        ar.Write(png);
        if (target)
            platform::StartWritingOut(*target, before, target->pos());
        return true;
    }
    int from = m_CacheFile ? m_CacheFile->Handle() : -1;
    const qint64 offset = m_CacheFile ? m_nCacheOffset : kCountSize;
    const auto closeCache = qScopeGuard([&] {
        if (!m_CacheFile && from >= 0)
            ::close(from);
    });
    if (m_CacheFile) {
        if (!m_CacheFile->Holds(m_nCacheOffset, n) || !PngAt(*m_CacheFile, m_nCacheOffset))
            return false;
    } else {
        struct stat info{};
        std::int32_t count = 0;
        if (m_strCacheName.isEmpty() ||
            (from = ::open(QFile::encodeName(m_strCacheName).constData(), O_RDONLY | O_CLOEXEC)) < 0 ||
            ::fstat(from, &info) != 0 || info.st_size != m_nCacheSize ||
            ::pread(from, &count, sizeof count, 0) != sizeof count || count != n)
            return false;
    }
    ar << static_cast<std::int32_t>(n);
    platform::FileCopy copy = platform::FileCopy::Unsupported;
    if (target) {
        ar.Flush();
        copy = platform::CopyFileBytes(from, offset, n, *target);
    }
    if (copy == platform::FileCopy::Failed)
        throw CArchiveException(CArchiveException::genericException);
    if (copy == platform::FileCopy::Unsupported) {
        QByteArray piece(qsizetype(kPiece), Qt::Uninitialized);
        for (qint64 done = 0; done < n;) {
            const qint64 length = std::min(kPiece, n - done);
            if (!platform::ReadFileBytes(from, offset + done, length, piece.data()))
                throw CArchiveException(CArchiveException::genericException);
            ar.Write(piece.constData(), length);
            done += length;
        }
    }
    if (target)
        platform::StartWritingOut(*target, before, target->pos());
    return true;
}

QByteArray PAGEINFO::ImagePng()
{
    if (!HasImage())
        return {};
    // The cache's bytes, wherever they lie, when they still hold what they say; a page that was
    // dropped from memory is never decoded just to be encoded again.
    if (HasCache()) {
        QByteArray cached = ReadSpot(SpotOf(*this));
        if (!cached.isEmpty())
            return cached;
    }
    QByteArray png;
    if (Image().SaveMemory(png, IMG_FORMAT_PNG, 0) != IMG_SUCCESS)
        return {};
    return png;
}

void PAGEINFO::DecodeImages(const std::vector<PAGEINFO*>& pages)
{
    for (PAGEINFO* page : pages)
        if (page)
            page->TakeReadAhead(true);
    std::vector<PAGEINFO*> wanted;
    for (PAGEINFO* page : pages)
        if (page && page->m_bEvicted && !page->m_Bitmap.IsAllocated() && page->m_nCacheSize > kCountSize)
            wanted.push_back(page);
    COrderedJobs<Decoded> jobs(CPagePool::Shared());
    for (PAGEINFO* page : wanted) {
        const CacheSpot spot = SpotOf(*page);
        jobs.Post([spot](const std::atomic<bool>& cancelled) { return DecodeSpot(spot, cancelled); });
    }
    for (PAGEINFO* page : wanted) {
        std::optional<Decoded> decoded = jobs.Next();
        if (decoded && decoded->rc == IMG_ERROR_NO_MEMORY) {
            // A budget larger than the process can hold: the other pages' pixels go first,
            // and the page is decoded again alone.
            ReleaseDecodedPages(wanted);
            const CacheSpot spot = SpotOf(*page);
            const std::atomic<bool> never{false};
            decoded = DecodeSpot(spot, never);
        }
        if (!decoded || decoded->rc != IMG_SUCCESS) {
            // The page keeps standing for its image, so that a save cannot pass it off as a
            // page without one; the save then fails on it.
            WriteErrorLog("A page image could not be read back from its cache.");
            continue;
        }
        page->m_Bitmap = LMyBitmap(std::move(decoded->pixels));
        page->m_bEvicted = false;
        page->m_nLastUse = std::max(page->m_nLastUse, g_useTick);
    }
    KeepPageImageBudget(pages.empty() ? nullptr : pages.front());
}

// ---------------------------------------------------------------------------------------
// Reading ahead

void PAGEINFO::ReadAhead(const std::vector<PAGEINFO*>& window, const QList<PAGEINFO*>& pages)
{
    for (PAGEINFO* page : pages)
        if (page->m_ReadAhead && std::find(window.begin(), window.end(), page) == window.end() &&
            !Finished(*page->m_ReadAhead))
            page->DropReadAhead();
    int running = 0;
    ReadAheadBytes(&running);
    std::vector<const PAGEINFO*> keep;
    for (PAGEINFO* page : window) {
        if (running >= CPagePool::Shared().Threads())
            break;
        if (!page)
            continue;
        keep.push_back(page);
        if (!page->m_bEvicted || page->m_Bitmap.IsAllocated() || page->m_nCacheSize <= kCountSize || page->m_ReadAhead)
            continue;
        // The bytes the decoded image will hold, known from the page's header alone.
        const BitmapInfo& info = page->m_EvictedInfo;
        const qint64 bytes = ImageBytes(info.width, info.height, info.bitsPerPixel);
        if (bytes <= 0)
            continue;
        if (!PageImageAccess::MakeRoom(bytes, keep))
            break;
        auto ahead = std::make_shared<PageReadAhead>();
        ahead->spot = SpotOf(*page);
        ahead->bytes = bytes;
        page->m_ReadAhead = ahead;
        PostReadAhead(ahead);
        ++running;
    }
}

void PAGEINFO::TakeReadAheads(bool wait)
{
    for (PAGEINFO* page : g_pages.get())
        page->TakeReadAhead(wait);
    if (!wait)
        return;
    // Those that were dropped end too, so that the pool has nothing left of them.
    for (const auto& ahead : g_readAheads.get()) {
        std::unique_lock lock(ahead->mutex);
        ahead->done.wait(lock, [&] { return ahead->finished; });
    }
    ReadAheadBytes();
}

bool PAGEINFO::TakeReadAhead(bool wait)
{
    const std::shared_ptr<PageReadAhead> ahead = m_ReadAhead;
    if (!ahead)
        return false;
    Decoded decoded;
    {
        std::unique_lock lock(ahead->mutex);
        if (!wait && !ahead->finished)
            return false;
        ahead->done.wait(lock, [&] { return ahead->finished; });
        decoded = std::move(ahead->result);
    }
    m_ReadAhead.reset();
    std::erase(g_readAheads.get(), ahead);
    // Every change of the page drops its read-ahead; the cache it was read from is checked
    // all the same, since only pixels of the cache the page stands for may become its image.
    // A failure is not reported here: the page decodes on demand, with its own report.
    if (decoded.rc != IMG_SUCCESS || !m_bEvicted || m_Bitmap.IsAllocated() || !SameSpot(ahead->spot, SpotOf(*this)))
        return false;
    m_Bitmap = LMyBitmap(std::move(decoded.pixels));
    m_bEvicted = false;
    m_nLastUse = ++g_useTick;
    return true;
}

void PAGEINFO::DropReadAhead()
{
    if (!m_ReadAhead)
        return;
    m_ReadAhead->cancelled = true;
    {
        std::lock_guard lock(m_ReadAhead->mutex);
        m_ReadAhead->result = {};
    }
    m_ReadAhead->dropped = true;
    m_ReadAhead.reset();
}

// ---------------------------------------------------------------------------------------
// Images of a document file

void PAGEINFO::ReadBitmapPNG(CArchive& ar, std::shared_ptr<const CPageBytesFile>& file)
{
    auto* device = qobject_cast<QFileDevice*>(ar.GetFile());
    if (!device || device->handle() < 0 || ar.BytesRemaining() < kCountSize + 8) {
        SerializeBitmapPNG(ar, true);
        return;
    }
    const qint64 at = device->pos();
    std::int32_t n = 0;
    ar >> n;
    const QByteArray head = device->peek(8);
    if (n < 8 || n > ar.BytesRemaining() ||
        codec::IdentifyFormat(reinterpret_cast<const uchar*>(head.constData()), head.size()) != IMG_FORMAT_PNG) {
        // Anything else (no image, another format, a short file) takes the reading that
        // decodes and checks it at once.
        if (!device->seek(at))
            throw CArchiveException(CArchiveException::badSchema);
        SerializeBitmapPNG(ar, true);
        return;
    }
    if (!file) {
        auto opened = std::make_shared<const CPageBytesFile>(device->handle());
        if (!opened->IsValid()) {
            device->seek(at);
            SerializeBitmapPNG(ar, true);
            return;
        }
        file = std::move(opened);
    }
    if (!device->seek(at + kCountSize + n))
        throw CArchiveException(CArchiveException::badSchema);
    DeleteCacheFile();
    m_Bitmap.Free();
    m_bEvicted = true;
    m_CacheFile = file;
    m_nCacheOffset = at + kCountSize;
    m_nCacheSize = std::int32_t(n + kCountSize);
}

void PAGEINFO::DecodeReadImages(const std::vector<PAGEINFO*>& pages)
{
    std::vector<PAGEINFO*> wanted;
    for (PAGEINFO* page : pages)
        if (page && page->m_bEvicted && page->m_CacheFile && !page->m_Bitmap.IsAllocated())
            wanted.push_back(page);
    if (wanted.empty())
        return;
    // A reading that ends here leaves the pages as a failed decoding always did: without an
    // image.
    auto forget = qScopeGuard([&wanted] {
        for (PAGEINFO* page : wanted) {
            page->ForgetCache();
            page->m_nCacheSize = 0;
        }
    });
    // Each page is checked by the chunks before its pixels: size, depth and resolution, and
    // that its bytes can inflate to the rows it claims. Decoding every page here would cost
    // the time and memory of all of them for a document of thousands of pages; they are
    // decoded when they are shown, and only the first page, shown at once, is decoded here.
    std::vector<BitmapInfo> infos(wanted.size());
    const int total = int(wanted.size());
    int percent = -1;
    for (size_t i = 0; i < wanted.size(); ++i) {
        const PAGEINFO* page = wanted[i];
        const qint64 size = page->m_nCacheSize - kCountSize;
        BitmapInfo header;
        int rc = IMG_ERROR_FILE_READ;
        for (qint64 head = std::min(kProbeBytes, size); rc == IMG_ERROR_FILE_READ; head = size) {
            const QByteArray bytes = page->m_CacheFile->Read(page->m_nCacheOffset, head);
            if (bytes.isEmpty())
                break;
            rc = codec::ProbePng(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), size, header);
            if (head == size)
                break;
        }
        if (rc != IMG_SUCCESS)
            throw CArchiveException(CArchiveException::badSchema);
        infos[i] = header;
        const int now = int(qint64(i + 1) * 50 / total);
        if (now != percent && !ShowPercent(percent = now))
            throw CArchiveException(CArchiveException::genericException);
    }
    PAGEINFO* first = wanted.front();
    const CacheSpot spot = SpotOf(*first);
    COrderedJobs<Decoded> jobs(CPagePool::Shared());
    jobs.Post([spot](const std::atomic<bool>& cancelled) { return DecodeSpot(spot, cancelled); });
    std::optional<Decoded> decoded = jobs.Next([&] { return ShowPercent(percent); });
    if (jobs.Cancelled() || (decoded && decoded->rc == IMG_ERROR_USER_ABORT))
        throw CArchiveException(CArchiveException::genericException);
    // Memory that runs out is no damage of the file: the page is decoded again when shown.
    const bool noMemory = decoded && decoded->rc == IMG_ERROR_NO_MEMORY;
    if (!noMemory && (!decoded || decoded->rc != IMG_SUCCESS || !SameInfo(InfoOf(decoded->pixels), infos.front())))
        throw CArchiveException(CArchiveException::badSchema);
    if (!ShowPercent(100))
        throw CArchiveException(CArchiveException::genericException);
    forget.dismiss();
    for (size_t i = 0; i < wanted.size(); ++i) {
        wanted[i]->m_EvictedInfo = infos[i];
        wanted[i]->m_nLastUse = ++g_useTick;
    }
    if (!noMemory && DecodedPageImageBytes() + PixelBytes(decoded->pixels.image) <= PageImageBudget()) {
        first->m_Bitmap = LMyBitmap(std::move(decoded->pixels));
        first->m_bEvicted = false;
    }
}
