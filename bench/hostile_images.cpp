// Hostile PNG, BMP, packed DIB and JPEG files, and sound 300 dpi pages of the same formats,
// each loaded in a process of its own: once free, to measure its peak memory and CPU time, and
// once under an address-space limit of 256 MiB above what the program held before reading and
// a CPU limit of 5 s. A hostile file must be refused or loaded within both; a sound page must
// load with its size. Prints one table and exits non-zero when any row fails.
//   hostile_images            the table
//   hostile_images --seeds D  writes the small fixtures into D/<target>/ as fuzz seeds
#include "BenchPages.h"
#include "RasterFixtures.h"
#include "imaging/ImageCodecs.h"
#include "imaging/LBitmapBase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Starts itself again with --load for every case, so that a crash or an exhausted limit ends only
// the child. The child sends the loaded width through standard output and the codec's code as its
// exit status; RunChild gathers both with the kernel's usage figures. main first measures an empty
// file, then runs each case free and limited, and judges it on the free run's figures, with that
// baseline taken off the memory, and on both runs giving the same code. With --seeds nothing is
// loaded: the small fixtures are only written out.
constexpr qint64 kMemoryBudget = qint64(256) << 20;
constexpr int kCpuSeconds = 5;

struct Case {
    std::string name;
    // Called only when the case's turn comes, so the generated pages are not all held at once.
    std::function<QByteArray()> make;
    bool packedDib = false;
    int width = 0;  // a sound page: it must load at this width
};

std::vector<Case> Cases()
{
    using namespace fixtures;
    // Returns a maker rather than the bytes; it captures by value because it is called after Cases
    // has returned.
    auto page = [](std::function<LBitmapBase()> make, int format) {
        return [make, format] {
            QByteArray bytes;
            make().SaveMemory(bytes, format, 30);
            return bytes;
        };
    };
    auto progressive = [] {
        JpegOptions options;
        options.width = benchpages::kWidth, options.height = benchpages::kHeight;
        options.grey = false, options.progressive = true;
        return Jpeg(options);
    };
    const int w = benchpages::kWidth;
    return {
        {"png: 69 bytes claiming 16384 x 16384 colour", PngHugeClaim},
        {"bmp: 1 KB of RLE8 claiming 32768 x 32768", BmpRleHugeClaim},
        {"packed DIB: the same RLE8 from the clipboard", DibRleHugeClaim, true},
        {"jpeg: 1 KB claiming 30000 x 30000 grey", JpegHugeClaim},
        {"jpeg: 999 empty Huffman scans", [] { return JpegEmptyScans(false, 999, 1024); }},
        {"jpeg: 999 empty arithmetic scans, 2048 x 2048", [] { return JpegEmptyScans(true, 999, 2048); }},
        {"jpeg: 999 empty arithmetic scans, 8192 x 8192", [] { return JpegEmptyScans(true, 999, 8192); }},
        {"jpeg: cut short, then an end marker", JpegTruncatedThenEnd},
        {"sound: noisy colour page, png", page(benchpages::ColourPage, IMG_FORMAT_PNG), false, w},
        {"sound: clean grey form, png", page(benchpages::GreyFormPage, IMG_FORMAT_PNG), false, w},
        {"sound: bilevel page, png", page(benchpages::BilevelPage, IMG_FORMAT_PNG), false, w},
        {"sound: noisy colour page, jpeg", page(benchpages::ColourPage, IMG_FORMAT_JPEG), false, w},
        {"sound: colour page, progressive jpeg", progressive, false, w},
        {"sound: noisy colour page, bmp", page(benchpages::ColourPage, IMG_FORMAT_BMP), false, w},
        {"sound: bilevel page, bmp", page(benchpages::BilevelPage, IMG_FORMAT_BMP), false, w},
    };
}

qint64 VmSize()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoll(line.substr(7)) * 1024;
    return 0;
}

// The child: loads one file (or packed DIB) and exits with the code (offset to stay positive).
int LoadOne(const char* path, bool packedDib, bool limited)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return 255;
    // Read before the limit is set, so the file's own bytes count as already held and not against
    // the 256 MiB.
    const QByteArray bytes = file.readAll();
    if (limited) {
        const rlimit memory{rlim_t(VmSize() + kMemoryBudget), rlim_t(VmSize() + kMemoryBudget)};
        setrlimit(RLIMIT_AS, &memory);
    }
    int rc = 0;
    int width = 0;
    if (packedDib) {
        BitmapData out;
        rc = codec::DecodeDib(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), out);
        width = out.image.width();
    } else {
        LBitmapBase bitmap;
        rc = bitmap.LoadMemory(bytes);
        width = bitmap.GetWidth();
    }
    std::printf("%d\n", width);
    std::fflush(stdout);
    // An exit status is one byte from 0 to 255, so a code of -5 leaves as 95 and RunChild takes
    // the 100 off again. Codes outside -100 to 155 would not survive the trip.
    return rc + 100;
}

// The default value, with exited false, is also what RunChild answers when no pipe could be made;
// main then counts the case as failed.
struct Run {
    bool exited = false;
    int rc = 0;
    int width = 0;
    qint64 peakBytes = 0;
    double cpuSeconds = 0;
};

Run RunChild(const char* self, const QString& path, bool packedDib, bool limited)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        // Limits outlast exec, so this one holds for the free run too. At 5 s the kernel sends
        // SIGXCPU, and at the hard limit of 6 s it kills the process.
        const rlimit cpu{kCpuSeconds, kCpuSeconds + 1};
        setrlimit(RLIMIT_CPU, &cpu);
        const QByteArray local = path.toLocal8Bit();
        execl(self, self, "--load", local.constData(), packedDib ? "dib" : "file", limited ? "limited" : "free",
              static_cast<char*>(nullptr));
        // Reached only when exec fails. _exit leaves the stdio buffers copied from the parent
        // unwritten, so table rows are not printed twice.
        _exit(254);
    }
    // With the parent's write end closed, read returns 0 when a child dies without printing;
    // otherwise it would wait for ever.
    close(pipeFds[1]);
    char text[64] = {};
    const ssize_t got = read(pipeFds[0], text, sizeof text - 1);
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this child alone, where RUSAGE_CHILDREN would take in all the
    // earlier ones.
    wait4(pid, &status, 0, &usage);
    Run run;
    run.exited = WIFEXITED(status);
    // A death by signal must not look like a codec's answer: signal 11 becomes -1011, below the
    // -100 that an exit status can give.
    run.rc = run.exited ? WEXITSTATUS(status) - 100 : -1000 - (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    run.width = got > 0 ? std::atoi(text) : 0;
    run.peakBytes = qint64(usage.ru_maxrss) * 1024;
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return run;
}

int WriteSeeds(const QString& folder)
{
    using namespace fixtures;
    const std::vector<std::pair<const char*, QByteArray>> seeds = {
        {"png/trns_palette.png", PngPaletteWithTrns()},
        {"png/trns_grey.png", PngGreyWithTrns()},
        {"png/trns_rgb.png", PngRgbWithTrns()},
        {"png/interlaced_1x1.png", Png1x1Interlaced()},
        {"png/bad_last_idat_crc.png", PngBadLastIdatCrc()},
        {"png/huge_claim.png", PngHugeClaim()},
        {"bmp/bitfields_red_top.bmp", BmpFile(DibBitfieldsRedOnTop(), 52)},
        {"bmp/bitfields_565.bmp", Bmp565()},
        {"bmp/absurd_resolution.bmp", BmpAbsurdResolution()},
        {"bmp/rle8_overflow.bmp", BmpRleOverflow()},
        {"bmp/rle8_huge_claim.bmp", BmpRleHugeClaim()},
        {"jpeg/exif_resolution.jpg", JpegExifOnly(200, 150, 2)},
        {"jpeg/empty_scans_huffman.jpg", JpegEmptyScans(false, 40, 64)},
        {"jpeg/empty_scans_arithmetic.jpg", JpegEmptyScans(true, 40, 64)},
        {"jpeg/truncated_then_end.jpg", JpegTruncatedThenEnd()},
        {"jpeg/huge_claim.jpg", JpegHugeClaim()},
    };
    for (const auto& [name, bytes] : seeds) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Tested first, because every child comes through here. The five arguments are the program,
    // --load, the path, dib or file, and limited or free.
    if (argc > 1 && std::strcmp(argv[1], "--load") == 0)
        return argc == 5 ? LoadOne(argv[2], std::strcmp(argv[3], "dib") == 0, std::strcmp(argv[4], "limited") == 0)
                         : 2;
    if (argc == 3 && std::strcmp(argv[1], "--seeds") == 0)
        return WriteSeeds(QString::fromLocal8Bit(argv[2]));

    QTemporaryDir folder;
    const QString empty = folder.filePath(QStringLiteral("empty"));
    QFile(empty).open(QIODevice::WriteOnly);
    // The peak of the program with nothing to decode, taken off every case's peak below.
    const Run base = RunChild(argv[0], empty, false, false);
    std::printf("baseline (an empty file): peak %.0f MiB\n\n", double(base.peakBytes) / (1 << 20));
    std::printf("%-48s %9s %6s %10s %7s %s\n", "file", "bytes", "rc", "peak MiB", "cpu s", "");
    int failures = 0;
    for (const Case& c : Cases()) {
        const QString path = folder.filePath(QStringLiteral("case"));
        qint64 size = 0;
        {
            // The scope closes the file, and so flushes it, before the children open it; the same
            // name is overwritten for each case.
            const QByteArray bytes = c.make();
            size = bytes.size();
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
        }
        const Run free = RunChild(argv[0], path, c.packedDib, false);
        const Run limited = RunChild(argv[0], path, c.packedDib, true);
        const qint64 used = free.peakBytes - base.peakBytes;
        // A load that peaks at 300 MiB over a baseline of 20 used 280 and fails. Running out of
        // memory is no accepted refusal, and as both codes must agree, that holds for the limited
        // run too.
        bool ok = free.exited && limited.exited && free.rc == limited.rc && used <= kMemoryBudget &&
                  free.cpuSeconds <= kCpuSeconds && free.rc != IMG_ERROR_NO_MEMORY;
        if (c.width)
            ok = ok && free.rc == IMG_SUCCESS && free.width == c.width;
        failures += !ok;
        std::printf("%-48s %9lld %6d %10.1f %7.2f %s\n", c.name.c_str(), static_cast<long long>(size), free.rc,
                    double(used) / (1 << 20), free.cpuSeconds, ok ? "ok" : "FAILED");
    }
    std::printf("\n%d passed, %d failed\n", int(Cases().size()) - failures, failures);
    return failures ? 1 : 0;
}
