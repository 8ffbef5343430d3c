// bench-deps: document
// A document built from a 20-page 300 dpi A4 TIFF (every page loaded, resolution checked and
// its PNG page cache written), beside libtiff decoding the same pages into memory, with the
// time and the peak memory of each. Bilevel pages are fax-compressed scans of forms; grey
// pages are uncompressed 8-bit scans.
#include "document/KestraneDoc.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Compares the program's own route from a TIFF to pages in memory with a bare decode of the same
// file. Both benchmarks fetch the path from Scan before their loop, so the files are written once
// and outside the timing. Each iteration resets the peak mark, loads everything in an inner scope
// and adds the peak read afterwards to a sum, which Report turns into an average. The argument
// picks the scan: 1 for bilevel, 0 for grey.
constexpr int kWidth = 2480, kHeight = 3508, kPages = 20;

struct Random {
    quint32 state = 2463534242u;
    int Next(int range)
    {
        // Xorshift: a zero state would stay zero for ever, so a seed must not be zero. A given
        // seed repeats the same sequence in every run.
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        return int(state % quint32(range));
    }
};

// One row of a form page: lines of word-like strokes on paper with specks of dirt; ink is
// `ink`, paper `paper`, one byte a pixel.
void PageRows(int page, std::vector<uchar>& pixels, uchar ink, uchar paper)
{
    pixels.assign(size_t(kWidth) * kHeight, paper);
    Random random{2463534242u + quint32(page) * 7919u};
    for (int i = 0; i < kWidth * kHeight / 50; ++i)
        pixels[size_t(random.Next(kHeight)) * kWidth + size_t(random.Next(kWidth))] = ink;
    for (int line = 300; line < kHeight - 300; line += 70)
        for (int x = 250; x < kWidth - 250;) {
            const int word = 40 + random.Next(160);
            // A word starts at 2229 at the latest and is at most 199 wide, so its final stroke
            // ends by 2427, inside the row.
            for (int i = 0; i < word && x + i + 3 < kWidth; i += 7)
                for (int y = line; y < line + 30; ++y)
                    std::memset(&pixels[size_t(y) * kWidth + size_t(x + i)], ink, 3);
            x += word + 30;
        }
}

QString WriteScan(QTemporaryDir& folder, bool bilevel)
{
    const QString path = folder.filePath(bilevel ? "bilevel.tif" : "grey.tif");
    TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
    std::vector<uchar> pixels;
    std::vector<uchar> packed(size_t(kWidth + 7) / 8);
    for (int page = 0; page < kPages; ++page) {
        PageRows(page, pixels, bilevel ? 1 : 30, bilevel ? 0 : 235);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bilevel ? 1 : 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        // Bilevel ink is 1 and paper 0, so zero must mean white; in the grey scan 30 is dark and
        // 235 light, so zero means black.
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, bilevel ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, bilevel ? COMPRESSION_CCITTFAX4 : COMPRESSION_NONE);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, 300.0f);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, 300.0f);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(page), uint16_t(kPages));
        // The default strip size is derived from the width and sample tags, so those must be set
        // first. A fax page goes into one strip of 3508 rows.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, bilevel ? kHeight : TIFFDefaultStripSize(tif, 0));
        for (int y = 0; y < kHeight; ++y) {
            uchar* row = &pixels[size_t(y) * kWidth];
            if (bilevel) {
                // The loop below only sets bits, so the last row's must be cleared. The leftmost
                // pixel is the high bit: x = 10 sets 0x20 in byte 1.
                std::fill(packed.begin(), packed.end(), 0);
                for (int x = 0; x < kWidth; ++x)
                    if (row[x])
                        packed[size_t(x) / 8] |= uchar(0x80 >> (x & 7));
                row = packed.data();
            }
            TIFFWriteScanline(tif, row, uint32_t(y), 0);
        }
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    return path;
}

const QString& Scan(bool bilevel)
{
    // Declared before the paths because the files are written into it; being static, it keeps them
    // until the program ends.
    static QTemporaryDir folder;
    static const QString paths[2] = {WriteScan(folder, false), WriteScan(folder, true)};
    return paths[bilevel ? 1 : 0];
}

// The process's peak resident size from now on starts at its present size.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double PeakMegabytes()
{
    // VmHWM is given in kB: 204800 reads as 200 MB. It covers the whole process, not only the
    // load.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void Report(benchmark::State& state, double peak)
{
    state.SetLabel(state.range(0) ? "bilevel G4" : "grey 8-bit");
    // The peak passed in is a sum over the iterations: 300, 310 and 320 arrive as 930 and are
    // shown as 310.
    state.counters["peak_MB"] = benchmark::Counter(peak, benchmark::Counter::kAvgIterations);
    state.counters["pages"] = kPages;
}

void DocumentFromTiff(benchmark::State& state)
{
    const QString& path = Scan(state.range(0));
    double peak = 0;
    for (auto _ : state) {
        ResetPeak();
        {
            CKestraneDoc doc;
            if (!doc.OpenImage(path.toUtf8()) || doc.GetPageCount() != kPages || !doc.GetPageInfo(kPages - 1)->HasCache())
                state.SkipWithError("the document was not built");
            benchmark::DoNotOptimize(doc.GetCurrentBitmap(0));
        }
        // The mark stays at its highest value after the document is freed, so it can be read
        // outside the scope.
        peak += PeakMegabytes();
    }
    Report(state, peak);
}

void LibtiffDecode(benchmark::State& state)
{
    const QString& path = Scan(state.range(0));
    double peak = 0;
    for (auto _ : state) {
        ResetPeak();
        {
            // Every page kept in memory, as the document keeps them.
            std::vector<std::vector<uchar>> pages;
            TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "r");
            do {
                const tmsize_t line = TIFFScanlineSize(tif);
                // Bilevel rows stay packed: 310 bytes each, against 2480 for grey.
                std::vector<uchar>& page = pages.emplace_back(size_t(line) * kHeight);
                for (int y = 0; y < kHeight; ++y)
                    TIFFReadScanline(tif, &page[size_t(y) * size_t(line)], uint32_t(y), 0);
            } while (TIFFReadDirectory(tif));
            TIFFClose(tif);
            if (pages.size() != size_t(kPages))
                state.SkipWithError("pages missing");
            benchmark::DoNotOptimize(pages.back().data());
        }
        peak += PeakMegabytes();
    }
    Report(state, peak);
}

BENCHMARK(DocumentFromTiff)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LibtiffDecode)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
