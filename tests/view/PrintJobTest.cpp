// Print jobs of the form view on PDF printers, rendered with pdftoppm and checked by pixel:
// the three print modes, the preview, and direct printing to a named queue.
#include "ViewTestSupport.h"
#include "support/PdfPrinters.h"
#include "support/TestEnv.h"

#include "objects/TranspRectangle.h"
#include "view/PageRenderer.h"
#include "view/widget/PrintJob.h"

#include <QDir>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using namespace viewtest;

// The first page of a PDF as pdftoppm draws it at 300 dpi, without smoothing.
QImage Rendered(const QString& pdf) { return pdftest::Rendered(pdf); }

// The page image's pixel (x, y) is printed there; poppler draws an image up to two pixels
// larger than its place, so the pixel may come from up to two places before.
bool ImageAt(const QImage& page, int x, int y)
{
    for (int dy = -2; dy <= 0; ++dy)
        for (int dx = -2; dx <= 0; ++dx)
            if (page.pixel(x, y) == (CellColor(x + dx, y + dy) | 0xFF000000u))
                return true;
    return false;
}

bool Red(QRgb c) { return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80; }

class PrintJobFixture : public ::testing::Test {
protected:
    PrintJobFixture() : f(CellImage(300, 200), 300)
    {
        f.relay.printerResolution = CSize(300, 300);
        f.relay.printerPage = CSize(2550, 3300);
        // A red outline from 30 to 60 pixels at 300 dpi; a print offset of 30 pixels.
        const CRect units(10000, 10000, 20000, 20000);
        f.page->AddObject(std::make_unique<CTranspRectangle>(nullptr, &units, RGB(255, 0, 0), 0, 0));
        f.doc.SetPrintOffset(CPoint(10000, 0));
        testenv::Ui().OnModal([](const ModalRequest& request) {
            return request.name == QLatin1String("PrintDialog") ? IDOK : IDCANCEL;
        });
    }

    ViewFixture f;
    PdfPrinterFactory printers;
};

TEST_F(PrintJobFixture, PrintModesOnPaper)
{
    const struct {
        int mode;
        bool image;
        int outlineX; // -1: no outline
    } cases[] = {{PRINTMODE_OBJECTS, false, 60}, {PRINTMODE_ALL, true, 30}, {PRINTMODE_IMAGE, true, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        f.relay.printOption = c.mode;
        const qsizetype before = printers.files.size();
        f.view->OnFilePrint();
        ASSERT_EQ(printers.files.size(), before + 1);
        EXPECT_EQ(f.view->GetPrintMode(), c.mode);
        const QImage page = Rendered(printers.files.back());
        ASSERT_EQ(page.size(), QSize(2550, 3300));
        // Image pixels where neither the outline nor the paper's edge is.
        EXPECT_EQ(ImageAt(page, 100, 150), c.image);
        EXPECT_EQ(page.pixel(250, 150) == qRgb(255, 255, 255), !c.image);
        if (c.outlineX >= 0) {
            EXPECT_TRUE(Red(page.pixel(c.outlineX, 45)));
            EXPECT_FALSE(Red(page.pixel(c.outlineX == 30 ? 60 : 30, 45)));
        } else {
            EXPECT_FALSE(Red(page.pixel(30, 45)));
            EXPECT_FALSE(Red(page.pixel(60, 45)));
        }
    }
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
}

TEST_F(PrintJobFixture, CancelInTheOptionsPrintsNothing)
{
    f.relay.printOption = -1;
    f.view->OnFilePrint();
    EXPECT_TRUE(printers.files.isEmpty());
}

TEST_F(PrintJobFixture, PreviewShowsWhatModeOnePrints)
{
    f.relay.printOption = PRINTMODE_ALL;
    f.view->OnFilePrint();
    ASSERT_EQ(printers.files.size(), 1);
    const QImage printed = Rendered(printers.files[0]);

    f.view->SetPrintMode(PRINTMODE_OBJECTS);
    std::unique_ptr<QPrinter> previewPage;
    testenv::Ui().OnModal([&](const ModalRequest& request) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(request.dialog);
        if (request.name != QLatin1String("PrintPreview") || !preview)
            return IDCANCEL;
        previewPage = printers.Make();
        emit preview->paintRequested(previewPage.get());
        return IDCANCEL;
    });
    f.view->OnFilePrintPreview();
    ASSERT_TRUE(previewPage);
    EXPECT_EQ(f.view->GetPrintMode(), PRINTMODE_ALL);
    const QImage previewed = Rendered(printers.files.back());
    ASSERT_FALSE(previewed.isNull());
    EXPECT_EQ(previewed, printed);
}

TEST_F(PrintJobFixture, DirectPrintingGoesToTheNamedQueueWithoutADialog)
{
    f.relay.printTo = QStringLiteral("FaxLine");
    testenv::Ui().OnModal([](const ModalRequest& request) {
        ADD_FAILURE() << "a dialog was shown: " << request.name.toStdString();
        return IDCANCEL;
    });
    f.view->OnFilePrintDirect();
    EXPECT_EQ(printers.queues, QStringList{"FaxLine"});
    ASSERT_EQ(printers.files.size(), 1);
    const QImage page = Rendered(printers.files[0]);
    EXPECT_TRUE(ImageAt(page, 100, 150));
    EXPECT_TRUE(Red(page.pixel(30, 45)));
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
}

TEST_F(PrintJobFixture, AVanishedQueueSaysSo)
{
    f.relay.printTo = QStringLiteral("vanished");
    f.view->OnFilePrintDirect();
    EXPECT_TRUE(printers.files.isEmpty());
    ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
    EXPECT_TRUE(testenv::Ui().Boxes()[0].text.contains(QLatin1String("vanished")));
}

} // namespace
