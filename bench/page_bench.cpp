// bench-deps: document
// Page images at full speed, each beside the limit it is measured against, in one run:
// - build: a document from a multipage TIFF, against libtiff decoding the pages one after
//   another while the pool's threads encode them with the project's own PNG settings;
// - save: the document saved with its caches, against copying the saved file and syncing it,
//   each after a sync of the whole disk;
// - reopen: the saved document opened (its first page decoded), and opened with every page
//   shown once, against decoding all its page PNGs on the pool's threads;
// - peak memory of the build beside the raw pixel bytes of the pages;
// - a long colour document held under a memory budget: build, save, reopen, paging through
//   every page and saving again, with the decoded bytes checked against the budget.
// Corpora are generated: noisy colour (LZW), a clean grey form (LZW) and a bilevel form (G4).
// Usage: page_bench [--pages N] [--runs N] [--long-pages N] [--long-dpi N] [--budget-mb N]
//                   [--only 0|1|2 (colour, grey, bilevel)]
#include "BenchPages.h"
#include "BenchResources.h"
#include "document/DocumentShell.h"
#include "document/KestraneDoc.h"
#include "imaging/ImageCodecs.h"
#include "imaging/PagePool.h"
#include "platform/LanguageResources.h"
#include "platform/StringIds.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Options {
    int pages = 20;
    int runs = 3;
    int longPages = 200;
    int longDpi = 300;
    qint64 budgetMb = 64;
    int only = -1;  // one corpus: 0 colour, 1 grey, 2 bilevel
    qint64 heldKb = -1;  // the limit of page caches kept in memory; the program's default when negative
};

QString DocExt() { return QString::fromUtf8(LoadResString(IDS_DOCUMENT_EXT)); }

enum class Kind { Colour, Grey, Bilevel };
const char* Name(Kind kind) { return kind == Kind::Colour ? "noisy colour LZW" : kind == Kind::Grey ? "clean grey LZW" : "bilevel G4"; }

// Page k of a corpus: the generated page with k's seed, so that pages differ.
LBitmapBase MakePage(Kind kind, int k)
{
    LBitmapBase page = kind == Kind::Colour ? benchpages::ColourPage() : kind == Kind::Grey ? benchpages::GreyFormPage()
                                                                                             : benchpages::BilevelPage();
    QImage image = page.Image();
    // A mark per page keeps the pages apart without changing their character.
    for (int y = 10; y < 10 + 8 * (k % 20 + 1); ++y)
        std::memset(image.scanLine(y) + 8, 0, 16);
    return LBitmapBase(BitmapData{image, page.GetBitsPerPixel(), 300, 300});
}

LBitmapBase Scaled(const LBitmapBase& page, int dpi)
{
    if (dpi >= 300)
        return page;
    const QImage image = page.Image().scaled(page.GetWidth() * dpi / 300, page.GetHeight() * dpi / 300);
    return LBitmapBase(BitmapData{image, page.GetBitsPerPixel(), dpi, dpi});
}

qint64 WriteTiff(const QString& path, Kind kind, int pages, int dpi)
{
    // Pages beyond the classic format's 4 GiB (200 colour pages at 300 dpi) go into a BigTIFF,
    // as a scanner writes them.
    const qint64 pixels = qint64(pages) * (2480 * dpi / 300) * (3508 * dpi / 300) * (kind == Kind::Colour ? 3 : 1);
    TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), pixels > (qint64(3) << 30) ? "w8" : "w");
    qint64 raw = 0;
    for (int k = 0; k < pages; ++k) {
        const LBitmapBase page = Scaled(MakePage(kind, k), dpi);
        const QImage& image = page.Image();
        raw += image.sizeInBytes();
        const int bpp = page.GetBitsPerPixel();
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, image.width());
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, image.height());
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bpp == 24 ? 8 : bpp);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, bpp == 24 ? 3 : 1);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, bpp == 24 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, bpp == 1 ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(dpi));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(dpi));
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, bpp == 1 ? image.height() : TIFFDefaultStripSize(tif, 0));
        for (int y = 0; y < image.height(); ++y)
            TIFFWriteScanline(tif, const_cast<uchar*>(image.constScanLine(y)), uint32_t(y), 0);
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    return raw;
}

double Seconds(const std::function<bool()>& run, bool& ok)
{
    QElapsedTimer timer;
    timer.start();
    ok = run() && ok;
    return double(timer.nsecsElapsed()) / 1e9;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Peak resident bytes from now on, measured against the present size.
struct Peak {
    qint64 base = 0;
    Peak()
    {
        std::ofstream("/proc/self/clear_refs") << "5";
        base = Field("VmRSS:");
    }
    static qint64 Field(const char* name)
    {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind(name, 0) == 0)
                return std::stoll(line.substr(std::strlen(name))) * 1024;
        return 0;
    }
    qint64 Grown() const { return Field("VmHWM:") - base; }
};

// The limit of building: libtiff decodes page after page on this thread while the pool's
// threads encode them with the project's PNG settings.
bool LimitBuild(const QString& path)
{
    CPagePool& pool = CPagePool::Shared();
    COrderedJobs<int> jobs(pool);
    TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "r");
    if (!tif)
        return false;
    bool ok = true;
    do {
        uint32_t w = 0, h = 0;
        uint16_t bits = 0, samples = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
        TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
        const int bpp = bits * samples;
        BitmapData page;
        page.image = QImage(int(w), int(h), bpp == 24 ? QImage::Format_RGB888 : bpp == 8 ? QImage::Format_Indexed8 : QImage::Format_Mono);
        if (bpp <= 8)
            page.image.setColorTable(pix::GreyTable(bpp == 8 ? 256 : 2));
        page.bitsPerPixel = bpp;
        page.xResolution = page.yResolution = 300;
        const tmsize_t line = TIFFScanlineSize(tif);
        uint32_t rowsPerStrip = h;
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        std::vector<uchar> strip(size_t(TIFFStripSize(tif)));
        for (tstrip_t s = 0; s < TIFFNumberOfStrips(tif); ++s) {
            const tmsize_t got = TIFFReadEncodedStrip(tif, s, strip.data(), tmsize_t(strip.size()));
            ok = ok && got > 0;
            for (uint32_t r = 0; r < rowsPerStrip && s * rowsPerStrip + r < h && tmsize_t((r + 1) * line) <= got; ++r)
                std::memcpy(page.image.scanLine(int(s * rowsPerStrip + r)), strip.data() + r * line, size_t(line));
        }
        jobs.Post([page](const std::atomic<bool>&) {
            StatusReporter none;
            QByteArray png;
            return codec::EncodePng(page, none, png);
        });
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    while (jobs.Pending() > 0)
        ok = jobs.Next().value_or(-1) == IMG_SUCCESS && ok;
    return ok;
}

// Every page's PNG as the document file holds it.
std::vector<QByteArray> PagePngs(CKestraneDoc& doc)
{
    std::vector<QByteArray> pngs;
    for (int i = 0; i < doc.GetPageCount(); ++i) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        CArchive ar(&buffer, CArchive::store);
        doc.GetPageInfo(i)->SerializeBitmap(ar);
        pngs.push_back(bytes.mid(4));
    }
    return pngs;
}

bool LimitReopen(const std::vector<QByteArray>& pngs)
{
    COrderedJobs<int> jobs(CPagePool::Shared());
    for (const QByteArray& png : pngs)
        jobs.Post([&png](const std::atomic<bool>&) {
            StatusReporter none;
            BitmapData out;
            return codec::DecodePng(reinterpret_cast<const uchar*>(png.constData()), png.size(), none, out);
        });
    bool ok = true;
    while (jobs.Pending() > 0)
        ok = jobs.Next().value_or(-1) == IMG_SUCCESS && ok;
    return ok;
}

// What `cp` does on this system (coreutils 9 copies inside the kernel with copy_file_range
// where it can, by read and write where it cannot), then a sync of the copy. Like every save,
// each copy is a new file: a file that exists already would be truncated and its inode
// reused, which costs the disk less than making one, and only the runs after the first would
// measure that.
bool CopyAndSync(const QString& from, const QString& to)
{
    QFile::remove(to);
    const int in = ::open(from.toLocal8Bit().constData(), O_RDONLY);
    const int out = ::open(to.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    bool ok = in >= 0 && out >= 0;
    ssize_t copied = ok ? ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 62, 0) : -1;
    while (copied > 0)
        copied = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 62, 0);
    if (ok && copied < 0) {
        std::vector<char> buffer(size_t(1) << 17);
        for (ssize_t got; ok && (got = ::read(in, buffer.data(), buffer.size())) > 0;)
            ok = ::write(out, buffer.data(), size_t(got)) == got;
    }
    ok = ok && ::fsync(out) == 0;
    if (in >= 0)
        ::close(in);
    if (out >= 0)
        ::close(out);
    return ok;
}

constexpr int kSavePairs = 5;

void Corpus(Kind kind, const Options& options, QTemporaryDir& folder)
{
    const QString tiff = folder.filePath("corpus.tif");
    const QString saved = folder.filePath("corpus." + DocExt());
    const qint64 raw = WriteTiff(tiff, kind, options.pages, 300);
    bool ok = true;
    std::vector<double> build, limitBuild, save, limitSave, reopen, reopenAll, limitReopen;
    qint64 buildPeak = 0;
    for (int run = 0; run < options.runs; ++run) {
        limitBuild.push_back(Seconds([&] { return LimitBuild(tiff); }, ok));
        CKestraneDoc doc;
        {
            const Peak peak;
            build.push_back(Seconds([&] { return doc.OpenImage(tiff.toUtf8()) && doc.GetPageCount() == options.pages; }, ok));
            buildPeak = std::max(buildPeak, peak.Grown());
        }
        // A file system's first sync after other writes also writes out what they left dirty
        // (the corpus, the page caches of the build): each side starts from a clean disk, so
        // that each sync pays for its own file alone.
        // A sync's time on a shared disk varies from one to the next more than the two sides
        // differ: each run times several pairs, side by side.
        // Each pair runs the other way round from the one before, so that neither side always
        // follows the other's writes.
        for (int pair = 0; pair < kSavePairs; ++pair) {
            const auto saveOnce = [&] {
                ::sync();
                save.push_back(Seconds([&] { return doc.OnSaveDocument(saved.toUtf8()); }, ok));
            };
            const auto copyOnce = [&] {
                ::sync();
                limitSave.push_back(Seconds([&] { return CopyAndSync(saved, folder.filePath("copy.bin")); }, ok));
            };
            if (pair % 2 == 0) {
                saveOnce();
                copyOnce();
            } else {
                copyOnce();
                saveOnce();
            }
        }
        const std::vector<QByteArray> pngs = PagePngs(doc);
        limitReopen.push_back(Seconds([&] { return LimitReopen(pngs); }, ok));
        CKestraneDoc reopened;
        reopen.push_back(Seconds([&] { return reopened.OnOpenDocument(saved.toUtf8()); }, ok));
        // Opening decodes the first page only; every page shown once after it, as paging
        // through does (the pages ahead decoding on the pool while one is shown).
        CKestraneDoc paged;
        reopenAll.push_back(Seconds([&] {
            if (!paged.OnOpenDocument(saved.toUtf8()))
                return false;
            for (int i = 0; i < paged.GetPageCount(); ++i)
                if (!paged.GetCurrentBitmap(i))
                    return false;
            return true;
        }, ok));
    }
    const auto ratio = [](const std::vector<double>& a, const std::vector<double>& b) { return Median(a) / Median(b); };
    std::printf("%-18s build %6.2f s / limit %6.2f s = %4.2fx (goal <= 1.3)\n", Name(kind), Median(build), Median(limitBuild),
                ratio(build, limitBuild));
    std::printf("%-18s reopen %5.2f s / limit %6.2f s = %4.2fx (goal <= 1.3)\n", "", Median(reopen), Median(limitReopen),
                ratio(reopen, limitReopen));
    std::printf("%-18s reopen and show every page %5.2f s / limit %6.2f s = %4.2fx (goal <= 1.3)\n", "",
                Median(reopenAll), Median(limitReopen), ratio(reopenAll, limitReopen));
    std::printf("%-18s save %7.3f s / limit %6.3f s = %4.2fx (goal <= 1.1)\n", "", Median(save), Median(limitSave),
                ratio(save, limitSave));
    std::printf("%-18s build peak %6.0f MB / raw pixels %6.0f MB = %4.2fx (goal <= 1.2)%s\n", "", buildPeak / 1e6,
                raw / 1e6, double(buildPeak) / double(raw), ok ? "" : "  FAILED");
    std::fflush(stdout);
}

void LongDocument(const Options& options, QTemporaryDir& folder)
{
    const QString tiff = folder.filePath("long.tif");
    const QString saved = folder.filePath("long." + DocExt());
    const qint64 budget = options.budgetMb << 20;
    WriteTiff(tiff, Kind::Colour, options.longPages, options.longDpi);
    SetPageImageBudget(budget);
    bool ok = true;
    qint64 largest = 0, worst = 0;
    const auto check = [&](CKestraneDoc& doc) {
        worst = std::max(worst, DecodedPageImageBytes());
        for (int i = 0; i < doc.GetPageCount(); ++i) {
            const BitmapInfo info = doc.GetPageInfo(i)->ImageInfo();
            largest = std::max<qint64>(largest, qint64(info.width) * 3 * info.height);
        }
    };
    const Peak peak;
    CKestraneDoc doc;
    const double build = Seconds([&] { return doc.OpenImage(tiff.toUtf8()); }, ok);
    check(doc);
    const double save = Seconds([&] { return doc.OnSaveDocument(saved.toUtf8()); }, ok);
    check(doc);
    CKestraneDoc reopened;
    const double reopen = Seconds([&] { return reopened.OnOpenDocument(saved.toUtf8()); }, ok);
    check(reopened);
    const double scroll = Seconds([&] {
        for (int i = 0; i < reopened.GetPageCount(); ++i) {
            if (!reopened.GetCurrentBitmap(i))
                return false;
            check(reopened);
        }
        return true;
    }, ok);
    const double saveAgain = Seconds([&] { return reopened.OnSaveDocument(saved.toUtf8()); }, ok);
    check(reopened);
    // Exporting every page to one TIFF (the LZW choice of the options dialog).
    struct TiffChoice final : CDocumentShell {
        int AskTiffOptions() override { return 0; }
    } shell;
    SetDocumentShell(&shell);
    const double exportTiff = Seconds([&] { return reopened.SaveImage(folder.filePath("export.tif").toUtf8(), CString()); }, ok);
    check(reopened);
    SetDocumentShell(nullptr);
    std::printf("long colour document: %d pages at %d dpi, budget %lld MB\n", options.longPages, options.longDpi,
                static_cast<long long>(options.budgetMb));
    std::printf("  build %.2f s, save %.2f s, reopen %.2f s, page through %.2f s, save again %.2f s, export %.2f s\n",
                build, save, reopen, scroll, saveAgain, exportTiff);
    std::printf("  most decoded page bytes %.0f MB <= budget + largest page %.0f MB: %s; process peak grew %.0f MB%s\n",
                worst / 1e6, (budget + largest) / 1e6, worst <= budget + largest ? "yes" : "NO", peak.Grown() / 1e6,
                ok ? "" : "  FAILED");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!LoadBenchLanguageResources(argv[0]))
        return 1;
    // Freed page buffers go back to the system at once, so that each phase's peak is its own
    // and not hidden by memory the allocator kept from the one before.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024);
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const long long value = std::atoll(argv[i + 1]);
        if (name == "--pages")
            options.pages = int(value);
        else if (name == "--runs")
            options.runs = int(value);
        else if (name == "--long-pages")
            options.longPages = int(value);
        else if (name == "--long-dpi")
            options.longDpi = int(value);
        else if (name == "--budget-mb")
            options.budgetMb = value;
        else if (name == "--only")
            options.only = int(value);
        else if (name == "--held-kb")
            options.heldKb = value;
    }
    std::printf("page pool: %d threads; %d pages of 300 dpi A4 per corpus, medians of %d runs (%d saves a run)\n",
                CPagePool::Shared().Threads(), options.pages, options.runs, kSavePairs);
    if (options.heldKb >= 0)
        SetHeldPageCacheLimit(options.heldKb << 10);
    QTemporaryDir folder;
    for (const Kind kind : {Kind::Colour, Kind::Grey, Kind::Bilevel})
        if (options.only < 0 || options.only == int(kind))
            Corpus(kind, options, folder);
    if (options.longPages > 0)
        LongDocument(options, folder);
    return 0;
}
