// A 300 dpi A4 page (noisy colour scan, bilevel scan, clean grey form) loaded and PNG-encoded by
// the imaging layer, beside libtiff reading the same file, Qt's own PNG writer and zlib level 6
// with adaptive filters encoding the same pixels, so that the layer's cost over the raw
// libraries and its PNG sizes against the usual settings show in the ratios.
#include "BenchPages.h"
#include "imaging/LBitmapBase.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <spng.h>
#include <tiffio.h>

#include <cstdlib>

#include <vector>

namespace {

using benchpages::kHeight;
using benchpages::kWidth;
using benchpages::BilevelPage;
using benchpages::ColourPage;
using benchpages::GreyFormPage;

// The values are the benchmark arguments 0 to 2 and index both kNames and the pages kept by Get,
// so the three must stay in the same order.
enum Kind { kBilevel, kColour, kGreyForm };

// Get fills this as an aggregate, so the order of the fields matters: bitmap, path, then an empty
// PNG that is encoded afterwards.
struct Page {
    LBitmapBase bitmap;
    QString tiff;  // the page as a scanner would leave it: uncompressed colour, CCITT G4 bilevel
    QByteArray png;
};

QTemporaryDir& Folder()
{
    // Created on first use and deleted with its files when the program ends, so the TIFFs outlast
    // every benchmark that reads them.
    static QTemporaryDir folder;
    return folder;
}

void WriteScan(const LBitmapBase& bitmap, const QString& path)
{
    TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
    const int bpp = bitmap.GetBitsPerPixel();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
    // Bits are given per sample: a 24-bit page is 3 samples of 8 bits, a grey page 1 of 8, a
    // bilevel page 1 of 1.
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bpp == 1 ? 1 : 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, bpp == 24 ? 3 : 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, bpp == 24 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    // The grey form is the remaining case, at 8 bits, and gets LZW.
    TIFFSetField(tif, TIFFTAG_COMPRESSION,
                 bpp == 1 ? COMPRESSION_CCITTFAX4 : bpp == 8 ? COMPRESSION_LZW : COMPRESSION_NONE);
    // libtiff works out the default from the size and sample tags, so this has to follow them.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    for (int y = 0; y < kHeight; ++y)
        TIFFWriteScanline(tif, const_cast<uchar*>(bitmap.Image().constScanLine(y)), uint32_t(y), 0);
    TIFFClose(tif);
}

const char* const kNames[] = {"bilevel", "colour", "grey form"};

// The benchmarks call this ahead of their loops, which keeps the making of the pages out of the
// measured time.
const Page& Get(int kind)
{
    // Runs once, on the first call, and makes all three pages even when a filter selects a single
    // benchmark. The vector does not change afterwards, so references into it stay valid.
    static std::vector<Page> pages = [] {
        std::vector<Page> made;
        for (const int k : {kBilevel, kColour, kGreyForm}) {
            Page page{k == kColour ? ColourPage() : k == kBilevel ? BilevelPage() : GreyFormPage(),
                      Folder().filePath(QString::fromLatin1(kNames[k]) + QStringLiteral(".tif")), {}};
            WriteScan(page.bitmap, page.tiff);
            // The same call that EncodePng times, so DecodePng reads the layer's own output.
            page.bitmap.SaveMemory(page.png, IMG_FORMAT_PNG, 0);
            made.push_back(std::move(page));
        }
        return made;
    }();
    return pages[size_t(kind)];
}

// Called after the loop, when the iteration count is final. The rate counts uncompressed image
// bytes, row padding included, for files and PNGs alike, so the speeds of one kind can be
// compared.
void Label(benchmark::State& state, int kind)
{
    state.SetLabel(kNames[kind]);
    state.SetBytesProcessed(state.iterations() * Get(kind).bitmap.Image().sizeInBytes());
}

void LoadTiff(benchmark::State& state)
{
    const Page& page = Get(int(state.range(0)));
    for (auto _ : state) {
        // A new object in each pass, so allocating and releasing the pixels is part of the time.
        LBitmapBase loaded;
        if (loaded.Load(page.tiff) != IMG_SUCCESS)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(loaded.Image().constBits());
    }
    Label(state, int(state.range(0)));
}

void LibtiffRead(benchmark::State& state)
{
    const Page& page = Get(int(state.range(0)));
    for (auto _ : state) {
        TIFF* tif = TIFFOpen(page.tiff.toLocal8Bit().constData(), "r");
        // Rows are packed at libtiff's scanline size, without the padding a QImage row may have.
        std::vector<uchar> pixels(size_t(TIFFScanlineSize64(tif)) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            TIFFReadScanline(tif, pixels.data() + size_t(TIFFScanlineSize64(tif)) * size_t(y), uint32_t(y), 0);
        TIFFClose(tif);
        benchmark::DoNotOptimize(pixels.data());
    }
    Label(state, int(state.range(0)));
}

void EncodePng(benchmark::State& state)
{
    // A copy of the shared page, taken before timing starts.
    LBitmapBase bitmap = Get(int(state.range(0))).bitmap;
    QByteArray png;
    for (auto _ : state)
        if (bitmap.SaveMemory(png, IMG_FORMAT_PNG, 0) != IMG_SUCCESS)
            state.SkipWithError("encode failed");
    state.counters["png_MB"] = double(png.size()) / (1 << 20);
    Label(state, int(state.range(0)));
}

void QtPngWriter(benchmark::State& state)
{
    const QImage& image = Get(int(state.range(0))).bitmap.Image();
    QByteArray png;
    for (auto _ : state) {
        // Each pass grows the array from nothing, and the size read after the loop belongs to a
        // single encode.
        png.clear();
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!QImageWriter(&buffer, "png").write(image))
            state.SkipWithError("Qt's writer failed");
    }
    state.counters["png_MB"] = double(png.size()) / (1 << 20);
    Label(state, int(state.range(0)));
}

// The yardstick for page sizes: zlib level 6 with libspng's adaptive filter choice, the usual
// settings of PNG writers.
void PngLevel6Adaptive(benchmark::State& state)
{
    const LBitmapBase& bitmap = Get(int(state.range(0))).bitmap;
    const QImage& image = bitmap.Image();
    const int bpp = bitmap.GetBitsPerPixel();
    size_t length = 0;
    for (auto _ : state) {
        spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
        spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
        spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, 6);
        spng_set_option(ctx, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_ALL);
        // The depth is per channel, so 24 bits per pixel becomes depth 8 with truecolour. The
        // closing zeros are the standard compression and filter methods and no interlacing.
        spng_ihdr ihdr{uint32_t(image.width()), uint32_t(image.height()), uint8_t(bpp == 1 ? 1 : 8),
                       uint8_t(bpp == 24 ? SPNG_COLOR_TYPE_TRUECOLOR : SPNG_COLOR_TYPE_GRAYSCALE), 0, 0, 0};
        spng_set_ihdr(ctx, &ihdr);
        // No pixels are passed here: the rows follow one by one, and the finalize flag ends the
        // PNG after the last.
        spng_encode_image(ctx, nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
        // The length is the packed row rounded up to whole bytes: 10 pixels at 1 bit give (10 + 7)
        // / 8 = 2.
        for (int y = 0; y < image.height(); ++y)
            spng_encode_row(ctx, image.constScanLine(y), size_t((image.width() * bpp + 7) / 8));
        int error = 0;
        // The buffer now belongs to the caller, hence the free below.
        void* png = spng_get_png_buffer(ctx, &length, &error);
        if (!png || error)
            state.SkipWithError("libspng failed");
        std::free(png);
        spng_ctx_free(ctx);
    }
    state.counters["png_MB"] = double(length) / (1 << 20);
    Label(state, int(state.range(0)));
}

void DecodePng(benchmark::State& state)
{
    const Page& page = Get(int(state.range(0)));
    for (auto _ : state) {
        LBitmapBase loaded;
        if (loaded.LoadMemory(page.png) != IMG_SUCCESS)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(loaded.Image().constBits());
    }
    Label(state, int(state.range(0)));
}

// Both ends of the range are included, so each benchmark runs for kinds 0, 1 and 2.
BENCHMARK(LoadTiff)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(LibtiffRead)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodePng)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(PngLevel6Adaptive)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(QtPngWriter)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodePng)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
