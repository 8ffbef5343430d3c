// A 300 dpi A4 page (noisy colour scan and bilevel scan) loaded and PNG-encoded by the imaging
// layer, beside libtiff reading the same file and Qt's own PNG writer encoding the same pixels,
// so that the layer's cost over the raw libraries shows in the ratios.
#include "imaging/LBitmapBase.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <vector>

namespace {

constexpr int kWidth = 2480, kHeight = 3508;

struct Random {
    quint32 state = 2463534242u;
    int Next(int range)
    {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        return int(state % quint32(range));
    }
};

// Lines of word-like dark strokes, as on a form: the parts a scan keeps sharp.
template <typename Plot> void DrawText(Random& random, Plot plot)
{
    for (int line = 300; line < kHeight - 300; line += 70)
        for (int x = 250; x < kWidth - 250;) {
            const int word = 40 + random.Next(160);
            for (int i = 0; i < word; i += 7)
                for (int y = line; y < line + 30; ++y)
                    for (int w = 0; w < 3; ++w)
                        plot(x + i + w, y);
            x += word + 30;
        }
}

// Paper grain over a light gradient, with the text in near-black ink.
LBitmapBase ColourPage()
{
    LBitmapBase page;
    page.Create(kWidth, kHeight, 24);
    QImage image = page.Image();
    Random random;
    for (int y = 0; y < kHeight; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            const int base = 225 + x * 20 / kWidth;
            row[3 * x] = uchar(base + random.Next(24) - 12);
            row[3 * x + 1] = uchar(base + random.Next(24) - 12);
            row[3 * x + 2] = uchar(base - 10 + random.Next(24) - 12);
        }
    }
    DrawText(random, [&](int x, int y) {
        uchar* p = image.scanLine(y) + 3 * x;
        p[0] = uchar(20 + random.Next(30)), p[1] = uchar(20 + random.Next(30)), p[2] = uchar(40 + random.Next(30));
    });
    return LBitmapBase(BitmapData{image, 24, 300, 300});
}

// White paper with specks of dirt and the text in black.
LBitmapBase BilevelPage()
{
    LBitmapBase page;
    page.Create(kWidth, kHeight, 1);
    page.Fill(RGB(255, 255, 255));
    QImage image = page.Image();
    Random random;
    for (int i = 0; i < kWidth * kHeight / 50; ++i)
        image.setPixel(random.Next(kWidth), random.Next(kHeight), 0);
    DrawText(random, [&](int x, int y) { image.setPixel(x, y, 0); });
    return LBitmapBase(BitmapData{image, 1, 300, 300});
}

struct Page {
    LBitmapBase bitmap;
    QString tiff;  // the page as a scanner would leave it: uncompressed colour, CCITT G4 bilevel
    QByteArray png;
};

QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    return folder;
}

void WriteScan(const LBitmapBase& bitmap, const QString& path)
{
    TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
    const bool bilevel = bitmap.GetBitsPerPixel() == 1;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bilevel ? 1 : 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, bilevel ? 1 : 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, bilevel ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, bilevel ? COMPRESSION_CCITTFAX4 : COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    for (int y = 0; y < kHeight; ++y)
        TIFFWriteScanline(tif, const_cast<uchar*>(bitmap.Image().constScanLine(y)), uint32_t(y), 0);
    TIFFClose(tif);
}

const Page& Get(bool colour)
{
    static std::vector<Page> pages = [] {
        std::vector<Page> made;
        for (const bool c : {false, true}) {
            Page page{c ? ColourPage() : BilevelPage(), Folder().filePath(c ? "colour.tif" : "bilevel.tif"), {}};
            WriteScan(page.bitmap, page.tiff);
            page.bitmap.SaveMemory(page.png, IMG_FORMAT_PNG, 0);
            made.push_back(std::move(page));
        }
        return made;
    }();
    return pages[colour ? 1 : 0];
}

void Label(benchmark::State& state, bool colour)
{
    state.SetLabel(colour ? "colour" : "bilevel");
    state.SetBytesProcessed(state.iterations() * Get(colour).bitmap.Image().sizeInBytes());
}

void LoadTiff(benchmark::State& state)
{
    const Page& page = Get(state.range(0));
    for (auto _ : state) {
        LBitmapBase loaded;
        if (loaded.Load(page.tiff) != IMG_SUCCESS)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(loaded.Image().constBits());
    }
    Label(state, state.range(0));
}

void LibtiffRead(benchmark::State& state)
{
    const Page& page = Get(state.range(0));
    for (auto _ : state) {
        TIFF* tif = TIFFOpen(page.tiff.toLocal8Bit().constData(), "r");
        std::vector<uchar> pixels(size_t(TIFFScanlineSize64(tif)) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            TIFFReadScanline(tif, pixels.data() + size_t(TIFFScanlineSize64(tif)) * size_t(y), uint32_t(y), 0);
        TIFFClose(tif);
        benchmark::DoNotOptimize(pixels.data());
    }
    Label(state, state.range(0));
}

void EncodePng(benchmark::State& state)
{
    LBitmapBase bitmap = Get(state.range(0)).bitmap;
    QByteArray png;
    for (auto _ : state)
        if (bitmap.SaveMemory(png, IMG_FORMAT_PNG, 0) != IMG_SUCCESS)
            state.SkipWithError("encode failed");
    state.counters["png_MB"] = double(png.size()) / (1 << 20);
    Label(state, state.range(0));
}

void QtPngWriter(benchmark::State& state)
{
    const QImage& image = Get(state.range(0)).bitmap.Image();
    QByteArray png;
    for (auto _ : state) {
        png.clear();
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!QImageWriter(&buffer, "png").write(image))
            state.SkipWithError("Qt's writer failed");
    }
    state.counters["png_MB"] = double(png.size()) / (1 << 20);
    Label(state, state.range(0));
}

void DecodePng(benchmark::State& state)
{
    const Page& page = Get(state.range(0));
    for (auto _ : state) {
        LBitmapBase loaded;
        if (loaded.LoadMemory(page.png) != IMG_SUCCESS)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(loaded.Image().constBits());
    }
    Label(state, state.range(0));
}

BENCHMARK(LoadTiff)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LibtiffRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodePng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(QtPngWriter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodePng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
