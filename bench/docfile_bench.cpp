// bench-deps: document
// Saving and reopening a 10-page document of 300 dpi A4 grey scans with a text box and a
// picture on every page: the first save encodes every page's PNG, a later save copies the
// page caches; reopening decodes every page and writes its cache again. Then merging pages of
// many objects.
#include "BenchResources.h"
#include "document/KestraneDoc.h"
#include "imaging/LMyBitmap.h"
#include "objects/TextStyle.h"
#include "objects/TranspImage.h"
#include "objects/TranspRectangle.h"
#include "objects/TranspText.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kWidth = 2480, kHeight = 3508, kPages = 10;

// Paper with lines of word-like strokes, so the PNG encoder has a form's work to do.
LMyBitmap FormPage(int page)
{
    QImage image(kWidth, kHeight, QImage::Format_Grayscale8);
    image.fill(235);
    quint32 state = 2463534242u + quint32(page) * 7919u;
    for (int line = 300; line < kHeight - 300; line += 70)
        for (int x = 250; x < kWidth - 250;) {
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            const int word = 40 + int(state % 160);
            for (int y = line; y < line + 30; ++y) {
                uchar* row = image.scanLine(y);
                for (int i = 0; i < word && x + i + 3 < kWidth; i += 7)
                    row[x + i] = row[x + i + 1] = row[x + i + 2] = 30;
            }
            x += word + 30;
        }
    LMyBitmap bitmap;
    bitmap.SetImage(image, 300, 300);
    return bitmap;
}

std::unique_ptr<CKestraneDoc> FormDocument()
{
    auto doc = std::make_unique<CKestraneDoc>();
    LMyBitmapList pages;
    for (int i = 0; i < kPages; ++i)
        pages.InsertItem(FormPage(i));
    doc->CreateFromBitmapList(&pages);
    const TEXTSTYLE style = DefaultTextStyle();
    QImage logo(200, 100, QImage::Format_RGB888);
    logo.fill(Qt::darkBlue);
    LMyBitmap logoBitmap;
    logoBitmap.SetImage(logo, 300, 300);
    const CMemBlock dib = logoBitmap.ConvertToDIB();
    for (int i = 0; i < kPages; ++i) {
        auto* text = new CTranspText(nullptr, 100000, 200000, &style, "Name", i, true);
        text->SetObjectName(doc->GetUniqueObjectName(text, true).constData());
        doc->GetPageInfo(i)->AddObject(std::unique_ptr<CTranspBaseClass>(text));
        doc->AddDBField(text, i);
        auto* picture = new CTranspImage(nullptr, i);
        picture->CreateDib(dib, 300000, 300000);
        picture->SetObjectName(doc->GetUniqueObjectName(picture, true).constData());
        doc->GetPageInfo(i)->AddObject(std::unique_ptr<CTranspBaseClass>(picture));
    }
    return doc;
}

void BM_SaveFirst(benchmark::State& state)
{
    QTemporaryDir folder;
    const CString path = folder.filePath("form.fdc").toUtf8();
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = FormDocument();
        // Fresh pages have caches already; a page changed since has to be encoded again.
        for (int i = 0; i < kPages; ++i)
            doc->GetPageInfo(i)->DeleteCacheFile();
        state.ResumeTiming();
        if (!doc->OnSaveDocument(path))
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveFirst)->Unit(benchmark::kMillisecond);

void BM_SaveAgain(benchmark::State& state)
{
    QTemporaryDir folder;
    const CString path = folder.filePath("form.fdc").toUtf8();
    auto doc = FormDocument();
    doc->OnSaveDocument(path);
    for (auto _ : state)
        if (!doc->OnSaveDocument(path))
            state.SkipWithError("save failed");
}
BENCHMARK(BM_SaveAgain)->Unit(benchmark::kMillisecond);

void BM_Reopen(benchmark::State& state)
{
    QTemporaryDir folder;
    const CString path = folder.filePath("form.fdc").toUtf8();
    FormDocument()->OnSaveDocument(path);
    for (auto _ : state) {
        CKestraneDoc doc;
        if (!doc.OnOpenDocument(path))
            state.SkipWithError("open failed");
    }
}
BENCHMARK(BM_Reopen)->Unit(benchmark::kMillisecond);

// Merging a saved page of n rectangles into a document: the time per object must not grow with
// n (the objects move over all at once, not one by one from the front).
void BM_MergeObjects(benchmark::State& state)
{
    QTemporaryDir folder;
    const CString path = folder.filePath("objects.fdc").toUtf8();
    {
        CKestraneDoc source;
        for (int i = 0; i < state.range(0); ++i) {
            const CRect rect(1000 + i % 500, 1000, 20000, 20000 + i % 700);
            auto* box = new CTranspRectangle(nullptr, &rect, RGB(0, 0, 0), 1, 0);
            box->SetObjectName(source.GetUniqueObjectName(box, false).constData());
            source.GetPageInfo(0)->AddObject(std::unique_ptr<CTranspBaseClass>(box));
        }
        source.OnSaveDocument(path);
    }
    for (auto _ : state) {
        CKestraneDoc doc;
        doc.MergeToDoc(path);
        if (doc.GetPageInfo(0)->Objects().size() != state.range(0))
            state.SkipWithError("merge failed");
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MergeObjects)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

// The document and template extensions come from the language resource file, which the build
// puts in bin/ beside bench/.
int main(int argc, char** argv)
{
    return RunBenchmarksWithResources(argc, argv);
}
