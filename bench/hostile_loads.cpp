// Loads each hostile and sound TIFF, PCX and metafile fixture, and each hostile and sound
// document, from its file in a child process (this program again) under a memory limit
// (256 MiB of address space beyond what the child holds before the load) and a CPU limit of
// 5 s, and prints what each load answered with its peak memory and CPU time. A load that
// ends refused because memory ran out is no answer of the reader's: a document fails when its
// peak comes within 32 MiB of the limit. Then loads a
// large multipage TIFF from its file and, as the reader did before, from a copy of the whole
// file in memory, and prints the peak memory of each. Exits non-zero when a fixture is not
// answered as expected within the limits.
#include "document/HostileDocuments.h"
#include "document/KestraneDoc.h"
#include "imaging/HostileImages.h"
#include "imaging/ImageFiles.h"
#include "imaging/ImagingErrors.h"
#include "imaging/LBitmapList.h"

#include "imaging/LMyBitmap.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

namespace {

constexpr long kMemoryLimit = 256L << 20;
constexpr int kCpuSeconds = 5;
// A document refused because its allocations failed at the limit was not answered by its reader.
constexpr long kMemoryMarginMiB = 32;

long StatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::strlen(field)));
    return -1;
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Outcome {
    bool finished = false;  // false: the child died (a signal, the CPU limit)
    int code = 0;
    double peakMiB = 0;     // resident memory at the peak, beyond what the child held before
    double cpu = 0;
    std::string death;
};

// The child: a fresh process (no thread pools or allocator state of the parent's) that loads
// one file the way the program loads its kind, under the limits, and prints what it measured.
int Child(const QString& kind, const QString& path, bool limit)
{
    // One allocator arena and small pool threads: their reservations of address space would
    // otherwise count against the limit without ever holding a byte.
    mallopt(M_ARENA_MAX, 1);
    QThreadPool::globalInstance()->setStackSize(1 << 20);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKb("VmRSS:");
    if (limit) {
        const rlim_t address = rlim_t(StatusKb("VmSize:")) * 1024 + kMemoryLimit;
        const rlimit as{address, address};
        const rlimit cpu{rlim_t(kCpuSeconds + 1), rlim_t(kCpuSeconds + 2)};
        setrlimit(RLIMIT_AS, &as);
        setrlimit(RLIMIT_CPU, &cpu);
    }
    const double start = CpuSeconds();
    int code = IMG_ERROR_FILE_OPEN;
    if (kind == QLatin1String("document")) {
        // The reader's answer: Read, Refused or Cancelled; -1 for damage.
        QFile file(path);
        code = -1;
        if (file.open(QIODevice::ReadOnly)) {
            CKestraneDoc doc;
            try {
                CArchive archive(&file, CArchive::load);
                code = doc.ReadDocFile(archive, DocFileSource{CString(), docfile::DOCUMENT_FILE, false}).status;
            } catch (const CArchiveException&) {
            }
        }
    } else if (kind == QLatin1String("metafile")) {
        LMyBitmap bitmap;
        code = bitmap.LoadEMF(path);
    } else if (kind == QLatin1String("image")) {
        LBitmapBase bitmap;
        code = bitmap.Load(path);
    } else {
        // Every page of a multipage file, from the file or from a copy of it in memory.
        QFile file(path);
        StatusReporter status;
        std::vector<BitmapData> pages;
        if (file.open(QIODevice::ReadOnly)) {
            if (kind == QLatin1String("pages")) {
                code = imagefile::LoadPages(file, 0, -1, status, pages);
            } else {
                QByteArray bytes = file.readAll();
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::ReadOnly);
                code = imagefile::LoadPages(buffer, 0, -1, status, pages);
            }
        }
    }
    std::printf("%d %ld %f\n", code, StatusKb("VmHWM:") - before, CpuSeconds() - start);
    return 0;
}

QString g_self;

Outcome InChild(const char* kind, const QString& path, bool limit)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_NUM_THREADS"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.start(g_self, {QStringLiteral("--child"), QString::fromLatin1(kind), path, limit ? QStringLiteral("1") : QStringLiteral("0")});
    Outcome out;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        out.death = "no answer in 120 s";
        return out;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        out.death = "died (" + std::to_string(process.exitCode()) + ")";
        return out;
    }
    const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 3) {
        out.death = "no answer";
        return out;
    }
    out.finished = true;
    out.code = fields[0].toInt();
    out.peakMiB = fields[1].toDouble() / 1024.0;
    out.cpu = fields[2].toDouble();
    return out;
}

// Pages of noisy colour at 300 dpi, LZW in strips of 16 rows, as a scanner's multipage file.
bool WriteMultipage(const QString& path, int pages)
{
    constexpr int kWidth = 2480, kHeight = 3508;
    TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
    if (!tif)
        return false;
    QByteArray row(kWidth * 3, '\0');
    quint32 seed = 12345;
    for (int p = 0; p < pages; ++p) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth * 3; ++x) {
                seed = seed * 1664525u + 1013904223u;
                row[x] = char(200 + (seed >> 27));
            }
            TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
        }
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    return true;
}

// Sound 300 dpi A4 pages with a few lines on them, three of them, and a record table of three
// fields and fifty records on each page, as a saved document.
bool WriteSoundDocument(const QString& path)
{
    QImage page(2480, 3508, QImage::Format_RGB888);
    page.fill(Qt::white);
    for (int y = 300; y < 3300; y += 120)
        for (int x = 200; x < 2280; ++x)
            page.setPixel(x, y, qRgb(0, 0, 0));
    LMyBitmap bitmap;
    if (bitmap.SetImage(page, 300, 300) != IMG_SUCCESS)
        return false;
    CKestraneDoc doc;
    if (!doc.CreateFromBitmap(&bitmap, 0, 0) || !doc.AppendPageFromBitmap(&bitmap) || !doc.AppendPageFromBitmap(&bitmap))
        return false;
    for (int p = 0; p < 3; ++p) {
        CDynTable& table = doc.GetPageInfo(p)->m_DBTable;
        for (const char* field : {"Name", "Street", "Town"})
            table.AddField(field);
    }
    for (int r = 1; r < 50; ++r)
        doc.AddRecord();
    for (int p = 0; p < 3; ++p)
        for (int r = 0; r < 50; ++r)
            for (int f = 0; f < 3; ++f)
                doc.GetPageInfo(p)->m_DBTable.SetFieldValue(r, f, CVariant(QByteArray("value ") + QByteArray::number(r)));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    CArchive archive(&file, CArchive::store);
    doc.WriteDocFile(archive, docfile::DOCUMENT_FILE);
    return true;
}

// Writes the fixture to a file, loads it in a child under the limits and prints its row: ok
// when it got the expected answer within the CPU limit and `withinMemory` holds.
bool Run(const QTemporaryDir& folder, int run, const char* name, const QByteArray& bytes, const char* kind, int expected,
         const std::function<bool(const Outcome&)>& withinMemory)
{
    const QString path = folder.filePath(QStringLiteral("fixture-%1").arg(run));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    const Outcome out = InChild(kind, path, true);
    const bool ok = out.finished && out.code == expected && withinMemory(out) && out.cpu <= kCpuSeconds;
    if (out.finished)
        std::printf("%-64s %10lld %8d %8d %10.1f %8.2f  %s\n", name, static_cast<long long>(bytes.size()), expected, out.code,
                    out.peakMiB, out.cpu, ok ? "ok" : "FAILED");
    else
        std::printf("%-64s %10lld %8d %8s %10s %8s  FAILED (%s)\n", name, static_cast<long long>(bytes.size()), expected, "-",
                    "-", "-", out.death.c_str());
    std::fflush(stdout);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0)
        return Child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), std::strcmp(argv[4], "1") == 0);
    g_self = QCoreApplication::applicationFilePath();
    QTemporaryDir folder;
    if (!folder.isValid())
        return 2;
    std::printf("Hostile and sound files, each loaded in a child under %ld MiB more address space and %d s of CPU\n",
                kMemoryLimit >> 20, kCpuSeconds);
    std::printf("%-64s %10s %8s %8s %10s %8s  %s\n", "file", "bytes", "expected", "answer", "peak MiB", "CPU s", "verdict");
    int failures = 0, runs = 0;
    for (const hostile::Fixture& fixture : hostile::Fixtures(folder.path())) {
        const char* kind = fixture.format == hostile::Format::Metafile ? "metafile" : "image";
        const bool ok = Run(folder, ++runs, fixture.name, fixture.bytes, kind, fixture.expected, [&](const Outcome& out) {
            return out.code != IMG_ERROR_NO_MEMORY && out.peakMiB <= double(kMemoryLimit >> 20);
        });
        if (!ok)
            ++failures;
    }

    // Documents: the hostile ones, then a sound one.
    std::vector<hostiledoc::Fixture> documents = hostiledoc::Fixtures();
    {
        const QString sound = folder.filePath(QStringLiteral("sound.fdc"));
        if (!WriteSoundDocument(sound))
            return 2;
        QFile file(sound);
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        documents.push_back({"v8: sound, 3 pages of 300 dpi A4 and 50 records", file.readAll(), DocFileResult::Read, true});
    }
    for (const hostiledoc::Fixture& fixture : documents) {
        const bool ok = Run(folder, ++runs, fixture.name, fixture.bytes, "document", int(fixture.expected), [](const Outcome& out) {
            return out.peakMiB <= double((kMemoryLimit >> 20) - kMemoryMarginMiB);
        });
        if (!ok)
            ++failures;
    }

    constexpr int kPages = 8;
    const QString path = folder.filePath(QStringLiteral("multipage.tif"));
    if (!WriteMultipage(path, kPages))
        return 2;
    const double rawMiB = double(kPages) * 2480 * 3508 * 3 / (1 << 20);
    std::printf("\nA multipage TIFF of %d noisy colour pages at 300 dpi (%.1f MiB on disk, %.1f MiB of pixels), every page loaded\n",
                kPages, double(QFile(path).size()) / (1 << 20), rawMiB);
    const Outcome fromFile = InChild("pages", path, false);
    const Outcome fromCopy = InChild("copy", path, false);
    std::printf("%-64s %8s %10s %8s %14s\n", "read", "answer", "peak MiB", "CPU s", "peak / pixels");
    for (const auto& [name, out] : {std::pair{"from the file (now)", fromFile}, std::pair{"from a whole-file copy (before)", fromCopy}})
        std::printf("%-64s %8d %10.1f %8.2f %14.2f\n", name, out.code, out.peakMiB, out.cpu, out.peakMiB / rawMiB);
    ++runs;
    failures += fromFile.code == IMG_SUCCESS && fromCopy.code == IMG_SUCCESS ? 0 : 1;
    std::printf("\n%d passed, %d failed\n", runs - failures, failures);
    return failures == 0 ? 0 : 1;
}
