// Save as PDF of a 20-page 300 dpi colour document as opened from its file, run by
// bench/pdf_export.py beside img2pdf on the same page PNGs. Not Google Benchmark: the script
// runs each side in its own process to take its time and peak memory.
//   pdf_export_bench prepare <folder> noisy|clean   writes form.fdc and the pages' PNGs
//   pdf_export_bench save <folder> <out.pdf>        opens form.fdc, saves it as PDF and
//                                                   prints the seconds the save took
#include "BenchResources.h"
#include "document/DocumentShell.h"
#include "document/KestraneDoc.h"
#include "imaging/LMyBitmap.h"
#include "pdfwriter/PdfWriterComponent.h"
#include "view/PageRenderer.h"
#include "view/ViewPages.h"
#include "view/ViewRelay.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <random>

namespace {

constexpr int kWidth = 2550, kHeight = 3300, kPages = 20, kDpi = 300;

// A letter page scanned in colour: tinted paper, rules and word-like strokes, and for the
// noisy kind the sensor noise of a scanner on every pixel.
QImage Page(int page, bool noisy)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    std::mt19937 random(9001u + unsigned(page));
    std::normal_distribution<float> noise(0.0f, 6.0f);
    for (int y = 0; y < kHeight; ++y) {
        uchar* row = image.scanLine(y);
        const bool rule = y % 110 == 0 && y > 200 && y < kHeight - 200;
        for (int x = 0; x < kWidth; ++x) {
            int r = 246, g = 244, b = 236;
            if (rule && x > 200 && x < kWidth - 200)
                r = 40, g = 60, b = 140;
            else if ((y % 110) > 60 && (y % 110) < 90 && (x / 9) % 11 < 7 && x > 260 && x < kWidth - 400 &&
                     ((x / 99 + y / 110 + page) % 5) != 0)
                r = g = b = 35;
            if (noisy) {
                const float n = noise(random);
                r += int(n), g += int(n * 0.9f), b += int(n * 1.1f);
            }
            row[3 * x] = uchar(std::clamp(r, 0, 255));
            row[3 * x + 1] = uchar(std::clamp(g, 0, 255));
            row[3 * x + 2] = uchar(std::clamp(b, 0, 255));
        }
    }
    return image;
}

class Relay final : public CViewRelay {
public:
    CSize GetPrinterResolution() override { return CSize(600, 600); }
    CSize GetPrinterPageSize() override { return CSize(5100, 6600); }
};

class RenderingLink final : public CDocViewLink {
public:
    explicit RenderingLink(CKestraneDoc& doc) : m_pages(&doc), m_renderer(m_pages) {}
    bool HasView(CKestraneDoc*) override { return true; }
    CSize GetPageSizeFromResolution(CKestraneDoc*, CPoint resolution) override
    {
        return m_renderer.GetPageSizeFromResolution(resolution, CPoint(600, 600));
    }
    void DrawPdfPage(CKestraneDoc*, CDC* dc, int page, CPDFDocumentDriver* driver) override
    {
        m_renderer.DrawPrint(dc, page, PRINTTYPE_PDF, PRINTMODE_ALL, driver);
    }

private:
    CViewPages m_pages;
    CPageRenderer m_renderer;
};

int Prepare(const QString& folder, bool noisy)
{
    CKestraneDoc doc;
    LMyBitmapList pages;
    for (int i = 0; i < kPages; ++i) {
        LMyBitmap bitmap;
        bitmap.SetImage(Page(i, noisy), kDpi, kDpi);
        pages.InsertItem(bitmap);
    }
    if (!doc.CreateFromBitmapList(&pages) || !doc.OnSaveDocument((folder + "/form.fdc").toUtf8()))
        return 1;
    // The very PNGs the document file holds, for img2pdf.
    CKestraneDoc opened;
    if (!opened.OnOpenDocument((folder + "/form.fdc").toUtf8()))
        return 1;
    for (int i = 0; i < opened.GetPageCount(); ++i) {
        QFile png(folder + QStringLiteral("/page%1.png").arg(i, 2, 10, QLatin1Char('0')));
        if (!png.open(QIODevice::WriteOnly) || png.write(opened.GetPageInfo(i)->ImagePng()) <= 0)
            return 1;
    }
    return 0;
}

int Save(const QString& folder, const QString& out)
{
    RegisterPdfWriterComponent();
    Relay relay;
    SetViewRelay(&relay);
    CKestraneDoc doc;
    if (!doc.OnOpenDocument((folder + "/form.fdc").toUtf8()))
        return 1;
    RenderingLink link(doc);
    SetDocViewLink(&link);
    QElapsedTimer timer;
    timer.start();
    const int rc = doc.SaveAsPDF(out.toUtf8(), -1, -1, false);
    std::printf("%.3f\n", timer.nsecsElapsed() / 1e9);
    SetDocViewLink(nullptr);
    SetViewRelay(nullptr);
    return rc == 1 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!LoadBenchLanguageResources(argv[0]) || argc < 4)
        return 2;
    const QString command = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    if (command == QLatin1String("prepare"))
        return Prepare(folder, QString::fromLocal8Bit(argv[3]) == QLatin1String("noisy"));
    if (command == QLatin1String("save"))
        return Save(folder, QString::fromLocal8Bit(argv[3]));
    return 2;
}
