// Save as PDF through the real PDF-writing component, read back with pdfinfo, pdftoppm and
// libqpdf: page count and size, image streams carried over from the pages' PNG, rendered
// pages against the page renderer's bitmaps, document information, and failures that leave
// no file behind and an old file untouched.
#include "ViewTestSupport.h"
#include "support/EmfRecords.h"
#include "support/TestEnv.h"

#include "document/DocumentShell.h"
#include "imaging/LBitmapList.h"
#include "imaging/LMyBitmap.h"
#include "objects/TextStyle.h"
#include "objects/TranspRectangle.h"
#include "objects/TranspText.h"
#include "pdfwriter/PDFDocumentDriver.h"
#include "pdfwriter/PdfWriterComponent.h"
#include "platform/DeviceContext.h"
#include "platform/LanguageResources.h"
#include "platform/UserFolders.h"
#include "view/PageRenderer.h"
#include "view/ViewPages.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtEndian>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <gtest/gtest.h>
#include <uemf.h>

#include <cstdlib>

namespace {

using namespace viewtest;

// The document's first view as Save as PDF and export reach it: the page renderer over the
// document's pages.
class RenderingLink final : public CDocViewLink {
public:
    // Registers itself for its lifetime, so that saving, export and mail find a view through the
    // global link. pages is built before renderer, which works on it.
    explicit RenderingLink(CKestraneDoc& doc) : pages(&doc), renderer(pages) { SetDocViewLink(this); }
    ~RenderingLink() override { SetDocViewLink(nullptr); }
    int GetActivePage(CKestraneDoc*) override { return activePage; }
    bool HasView(CKestraneDoc*) override { return true; }
    bool GetActivePageAsBitmap(CKestraneDoc*, LBitmapBase* bitmap) override
    {
        return renderer.GetPageAsBitmap(activePage, bitmap, Printer());
    }
    bool GetDocumentAsBitmapList(CKestraneDoc*, LBitmapList* list) override
    {
        return renderer.GetDocumentAsBitmapList(list, Printer());
    }
    bool GetAsEmf(CKestraneDoc*, const CString& path) override
    {
        return renderer.GetAsEmf(activePage, path, Printer());
    }
    CSize GetPageSizeFromResolution(CKestraneDoc*, CPoint resolution) override
    {
        return renderer.GetPageSizeFromResolution(resolution, Printer());
    }
    void DrawPdfPage(CKestraneDoc*, CDC* dc, int page, CPDFDocumentDriver* driver) override
    {
        renderer.DrawPrint(dc, page, PRINTTYPE_PDF, PRINTMODE_ALL, driver);
    }
    static CPoint Printer()
    {
        // Asked anew on each call: the fixture sets 600 x 600 in its constructor body, when the
        // link already exists.
        const CSize r = ViewRelay().GetPrinterResolution();
        return CPoint(r.cx, r.cy);
    }

    CViewPages pages;
    CPageRenderer renderer;
    int activePage = 0;
};

// The concatenated IDAT data of a PNG.
QByteArray IdatBytes(const QByteArray& png)
{
    QByteArray out;
    // Chunks follow the 8-byte signature: 4 bytes length, 4 bytes type, the data, 4 bytes
    // checksum. A 13-byte header chunk thus moves the position from 8 to 33. The loop ends when
    // fewer than the 12 bytes around the data are left.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        // An encoder may split the image over several IDAT chunks; joined in order they are one
        // zlib stream.
        if (png.mid(at + 4, 4) == "IDAT")
            out += png.mid(at + 8, length);
        at += 12 + qsizetype(length);
    }
    return out;
}

QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // A tool that does not start, runs longer than a minute or exits with an error yields text
    // that begins with "failed", which no check on the expected output matches.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The share of pixels of `a` whose colour differs by more than `tolerance` in a channel from
// every pixel of `b` within `slack` pixels of the same place.
double DifferentShare(const QImage& a, const QImage& b, int tolerance, int slack)
{
    // Images of different size count as wholly different, which puts them above the limits used
    // here.
    if (a.size() != b.size())
        return 1.0;
    const auto close = [&](QRgb p, QRgb q) {
        return std::abs(qRed(p) - qRed(q)) <= tolerance && std::abs(qGreen(p) - qGreen(q)) <= tolerance &&
               std::abs(qBlue(p) - qBlue(q)) <= tolerance;
    };
    qint64 different = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // With slack 0 just the same place is compared, with slack 1 the 3 x 3 square around
            // it. Places outside b are skipped, and the search stops at the first match.
            bool found = false;
            for (int dy = -slack; dy <= slack && !found; ++dy)
                for (int dx = -slack; dx <= slack && !found; ++dx)
                    found = b.valid(x + dx, y + dy) && close(a.pixel(x, y), b.pixel(x + dx, y + dy));
            different += found ? 0 : 1;
        }
    return double(different) / (qint64(a.width()) * a.height());
}

class PdfExportFixture : public ::testing::Test {
protected:
    PdfExportFixture()
    {
        // A letter sheet: 850 x 1100 pixels at the pages' 100 dpi.
        relay.printerResolution = CSize(600, 600);
        relay.printerPage = CSize(5100, 6600);
        // Registered for every test, so a test may replace or remove the component without putting
        // it back.
        RegisterPdfWriterComponent();

        PAGEINFO* colour = doc.GetPageInfo(0);
        EXPECT_EQ(colour->Image().SetImage(CellImage(600, 400), 100, 100), 1);
        // 20 pixels to the right and 10 down at 100 dpi, which keeps the 600 x 400 image inside
        // the sheet.
        doc.SetPageImagePos(0, 20000, 10000);

        QImage grey(500, 700, QImage::Format_Grayscale8);
        for (int y = 0; y < grey.height(); ++y)
            for (int x = 0; x < grey.width(); ++x)
                grey.scanLine(y)[x] = uchar((x + y) / 5);
        auto* second = new PAGEINFO(&doc);
        doc.AppendPage(second);
        EXPECT_EQ(second->Image().SetImage(grey, 100, 100), 1);
        second->m_EraseList = EraseListOf({{CRect(50, 50, 150, 120), _ERASERECT::Erased}});
        // 1 to 3 inches across and 1 to 2 inches down, so 100 to 300 and 100 to 200 pixels at 100
        // dpi. The rectangle overlaps a corner of the erased area.
        const CRect units(100000, 100000, 300000, 200000);
        second->AddObject(std::make_unique<CTranspRectangle>(nullptr, &units, RGB(200, 0, 0), 3000, 1));

        // A checkerboard of 16 pixel squares, index 0 black and index 1 white, as the bilevel
        // page.
        QImage mono(800, 300, QImage::Format_Mono);
        mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        for (int y = 0; y < mono.height(); ++y)
            for (int x = 0; x < mono.width(); ++x)
                mono.setPixel(x, y, ((x / 16 + y / 16) % 2) ? 1 : 0);
        auto* third = new PAGEINFO(&doc);
        doc.AppendPage(third);
        EXPECT_EQ(third->Image().SetImage(mono, 100, 100), 1);
        // The page must have stayed at one bit, since the export test expects one bit per
        // component from it.
        EXPECT_EQ(third->Image().GetBitsPerPixel(), 1);

        DOCOPTIONS options = doc.GetDocOptions();
        // The title holds characters outside Latin-1 and the next two accented ones within it, to
        // be compared after their way through the PDF string encoding.
        options.SetInfoString(DOCOPTIONS::INFO_TITLE, "Přihláška – €");
        options.SetInfoString(DOCOPTIONS::INFO_B, "Größe");
        options.SetInfoString(DOCOPTIONS::INFO_C, "naïve");
        options.SetInfoString(DOCOPTIONS::INFO_CREATOR, "Quorvane");
        doc.SetDocOptions(options);
        folder = testenv::Root() + QStringLiteral("/out");
        QDir().mkpath(folder);
    }

    QString Path(const char* name) const { return folder + QLatin1Char('/') + QLatin1String(name); }

    TestRelay relay;
    CKestraneDoc doc;
    // link refers to doc and is declared after it, so it goes first and clears the view link while
    // the document still exists.
    RenderingLink link{doc};
    QString folder;
};

TEST_F(PdfExportFixture, ThreePagesCarryTheirPngDataAndRenderLikeThePageBitmaps)
{
    const QString path = Path("form.pdf");
    // -1, -1 takes the whole document; PageTwoAlone passes 1, 1, a first and last page counted
    // from 0.
    ASSERT_EQ(doc.SaveAsPDF(path.toUtf8(), -1, -1, false), 1);
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
    // Hidden files are listed too, so a temporary file left beside the result would show.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"form.pdf"});

    const QString info = RunTool("pdfinfo", {path});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3\\n"))) << info.toStdString();
    // 8.5 x 11 inches at 72 points to the inch.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+612 x 792 pts"))) << info.toStdString();

    QPDF pdf;
    pdf.processFile(QFile::encodeName(path).constData());
    const auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    ASSERT_EQ(pages.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto images = const_cast<QPDFPageObjectHelper&>(pages[size_t(i)]).getImages();
        ASSERT_EQ(images.size(), 1u);
        QPDFObjectHandle image = images.begin()->second;
        // The stream is taken undecoded, so equality with the IDAT bytes shows that the compressed
        // data was carried over and not unpacked and compressed again.
        const std::shared_ptr<Buffer> raw = image.getRawStreamData();
        const QByteArray idat = IdatBytes(doc.GetPageInfo(i)->ImagePng());
        ASSERT_FALSE(idat.isEmpty());
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(raw->getBuffer()), qsizetype(raw->getSize())), idat);
        // Colour and grey use 8 bits per component; the bilevel third page keeps 1.
        EXPECT_EQ(image.getDict().getKey("/BitsPerComponent").getIntValueAsInt(),
                  i == 2 ? 1 : 8);
    }
    QPDFObjectHandle docInfo = pdf.getTrailer().getKey("/Info");
    // getUTF8Value undoes the PDF string encoding, so these compare with the UTF-8 given in the
    // fixture. INFO_B ends up as the subject and INFO_C as the keywords.
    EXPECT_EQ(docInfo.getKey("/Title").getUTF8Value(), "Přihláška – €");
    EXPECT_EQ(docInfo.getKey("/Subject").getUTF8Value(), "Größe");
    EXPECT_EQ(docInfo.getKey("/Keywords").getUTF8Value(), "naïve");
    EXPECT_EQ(docInfo.getKey("/Creator").getUTF8Value(), "Quorvane");

    // Every page as pdftoppm draws it against the page renderer's bitmap of it. Poppler
    // draws the edges of a bilevel image half-tone and up to a pixel off even at 1:1, so there
    // only black for white, or a shift of more than a pixel, counts.
    const int slack[3] = {0, 0, 1};
    const int tolerance[3] = {40, 40, 130};
    // 100 dpi is the pages' own resolution, so a drawn pixel stands for one image pixel, and
    // smoothing is off so that edges stay hard enough to compare.
    RunTool("pdftoppm", {"-r", "100", "-aa", "no", "-aaVector", "no", "-png", path, folder + "/page"});
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QImage drawn(folder + QStringLiteral("/page-%1.png").arg(i + 1));
        ASSERT_FALSE(drawn.isNull());
        LBitmapBase expected;
        ASSERT_TRUE(link.renderer.GetPageAsBitmap(i, &expected, CPoint(600, 600)));
        // The limit is 0.3 percent of 850 x 1100 pixels, about 2800 of them.
        EXPECT_LT(DifferentShare(drawn.convertToFormat(QImage::Format_RGB32),
                                 expected.ToImage().convertToFormat(QImage::Format_RGB32), tolerance[i], slack[i]),
                  0.003);
    }
}

TEST_F(PdfExportFixture, PageTwoAlone)
{
    const QString path = Path("second.pdf");
    ASSERT_EQ(doc.SaveAsPDF(path.toUtf8(), 1, 1, false), 1);
    QPDF pdf;
    pdf.processFile(QFile::encodeName(path).constData());
    const auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    ASSERT_EQ(pages.size(), 1u);
    auto images = const_cast<QPDFPageObjectHelper&>(pages[0]).getImages();
    ASSERT_EQ(images.size(), 1u);
    // 500 columns is the width of the grey image, so this is the second page and not the first.
    EXPECT_EQ(images.begin()->second.getDict().getKey("/Width").getIntValueAsInt(), 500);
}

// Passes every call to the real component, failing the call of one number instead.
class FailingAt final : public IDispatch {
public:
    explicit FailingAt(int failAt) : m_failAt(failAt) {}
    COleVariant Invoke(DISPID dispid, DispatchKind kind, const QList<COleVariant>& args) override
    {
        // Calls count from 0, and the failing one throws before the real component sees it. With
        // -1 nothing fails and calls ends as the total.
        if (calls++ == m_failAt)
            throw COleDispatchException(DISP_E_EXCEPTION, QStringLiteral("injected"));
        return m_real.Invoke(dispid, kind, args);
    }
    int calls = 0;

private:
    int m_failAt;
    CPdfWriterComponent m_real;
};

TEST_F(PdfExportFixture, AFailureAtAnyCallLeavesTheOldFileAndNothingElse)
{
    const QString path = Path("kept.pdf");
    const QByteArray old = "%PDF-1.4 the user's own file";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    int total = 0;
    {
        // A first run without a failure counts the calls one export makes. The factory hands out
        // this one object, so its counter can be read afterwards.
        auto counting = std::make_shared<FailingAt>(-1);
        RegisterDispatchFactory(kPDFDocumentProgID, [&] { return counting; });
        ASSERT_EQ(doc.SaveAsPDF(Path("count.pdf").toUtf8(), -1, -1, false), 1);
        total = counting->calls;
        // The folder listing in the loop expects kept.pdf alone.
        QFile::remove(Path("count.pdf"));
    }
    // Guards against a loop that runs too few times to prove anything.
    ASSERT_GT(total, 30);
    for (int k = 0; k < total; ++k) {
        SCOPED_TRACE(k);
        // Leaves one box, the one from this round, for the checks below.
        testenv::Ui().Clear();
        // A new object per round, so the counter starts at 0 again and the failure moves on by one
        // call, through to the last one.
        RegisterDispatchFactory(kPDFDocumentProgID, [k] { return std::make_shared<FailingAt>(k); });
        EXPECT_EQ(doc.SaveAsPDF(path.toUtf8(), -1, -1, false), -1);
        ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
        EXPECT_TRUE(testenv::Ui().Boxes()[0].text.contains(QLatin1String("kept.pdf")));
        // The last call is among those that fail, so the old file must stay untouched until the
        // component is done.
        EXPECT_EQ(testenv::ReadFile(path), old);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.pdf"});
    }
}

TEST_F(PdfExportFixture, WithoutTheComponentNothingIsWritten)
{
    // The next test's fixture registers the component again.
    UnregisterDispatchFactory(kPDFDocumentProgID);
    EXPECT_EQ(doc.SaveAsPDF(Path("none.pdf").toUtf8(), -1, -1, false), -1);
    ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
    EXPECT_EQ(testenv::Ui().Boxes()[0].helpId, unsigned(IDS_PDF_COMPONENT_MISSING));
    EXPECT_FALSE(QFile::exists(Path("none.pdf")));
}

// Export chooses the writer by the file's extension.
TEST_F(PdfExportFixture, ExportByExtension)
{
    // Page two has the grey image, an erased area and a rectangle, so the metafile has all three
    // to show.
    link.activePage = 1;
    struct Uncompressed final : CDocDialogs {
        int AskTiffOptions() override { return 0; }
    } dialogs;
    SetDocDialogs(&dialogs);

    // The current page as a metafile, read back at the sheet's size (on the metafile's 96 dpi
    // reference device) with the page's pixels.
    doc.ExportTo(Path("page.emf").toUtf8(), false);
    LBitmapBase expected;
    ASSERT_TRUE(link.renderer.GetPageAsBitmap(1, &expected, CPoint(600, 600)));
    LMyBitmap metafile;
    ASSERT_EQ(metafile.LoadEMF(Path("page.emf")), 1);
    EXPECT_EQ(metafile.GetWidth(), 816);  // 8.5 inches
    EXPECT_EQ(metafile.GetHeight(), 1056); // 11 inches
    // Shrinking 850 columns to 816 by nearest neighbour can pick a neighbouring pixel, so a slack
    // of 1 is allowed.
    EXPECT_LT(DifferentShare(metafile.ToImage().convertToFormat(QImage::Format_RGB32),
                             StretchNearest(expected.ToImage(), 816, 1056).convertToFormat(QImage::Format_RGB32), 8, 1),
              0.001);
    // The page image is the one picture; the sheet, the object and the erased area are drawing
    // records of their own.
    const emftest::Records records = emftest::ReadRecords(testenv::ReadFile(Path("page.emf")));
    EXPECT_EQ(records.Count(U_EMR_STRETCHDIBITS), 1);
    EXPECT_EQ(records.Count(U_EMR_RECTANGLE), 2);
    // An erased region may take more than one record, hence at least one.
    EXPECT_GE(records.Count(U_EMR_BITBLT), 1);

    // The whole document as a three-page TIFF, each page the sheet at its resolution.
    doc.ExportTo(Path("all.tif").toUtf8(), true);
    LBitmapList pages;
    ASSERT_EQ(pages.Load(Path("all.tif")), 1);
    // true exports all three pages, where false takes the active one.
    EXPECT_EQ(pages.GetItemsCount(), 3);

    // The current page alone as PDF and as PNG.
    doc.ExportTo(Path("page.pdf").toUtf8(), false);
    QPDF pdf;
    pdf.processFile(QFile::encodeName(Path("page.pdf")).constData());
    EXPECT_EQ(QPDFPageDocumentHelper(pdf).getAllPages().size(), 1u);
    doc.ExportTo(Path("page.png").toUtf8(), false);
    // The sheet at 100 dpi, and not the 500 x 700 of the image.
    EXPECT_EQ(QImage(Path("page.png")).size(), QSize(850, 1100));
    // No message so far, so the one box counted below belongs to the GIF.
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());

    // A format the export does not write.
    doc.ExportTo(Path("page.gif").toUtf8(), false);
    ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
    EXPECT_EQ(testenv::Ui().Boxes()[0].helpId, unsigned(IDS_EXPORT_UNKNOWN_FORMAT));
    EXPECT_FALSE(QFile::exists(Path("page.gif")));
    // dialogs is a local object, so the pointer is taken back before it goes.
    SetDocDialogs(nullptr);
}

TEST_F(PdfExportFixture, ExportCommandAsksPageOrDocumentThenTheFile)
{
    struct Shell final : CDocDialogs {
        int SelectDocOrPage(unsigned caption) override
        {
            captions.push_back(caption);
            return choice;
        }
        bool PromptExportFile(SaveImageFileDialog& dialog) override
        {
            // What the document proposed is kept before the target replaces it; an empty target
            // plays Cancel.
            proposed = dialog.fileName;
            filter = dialog.filter;
            dialog.fileName = target;
            return !target.isEmpty();
        }
        void RememberExportFolder(const CString& path) override { remembered = path; }
        std::vector<unsigned> captions;
        int choice = 0;
        CString proposed, filter, target, remembered;
    } shell;
    SetDocDialogs(&shell);
    // The file name in the title is left out of the proposal: "Form - a.tif" gives "Form".
    doc.SetTitle("Form - a.tif");
    shell.target = Path("whole.pdf").toUtf8();
    doc.OnFileExportTo();
    SetDocDialogs(nullptr);
    EXPECT_EQ(shell.captions, std::vector<unsigned>{IDS_EXPORT_CHOICE_CAPTION});
    EXPECT_EQ(shell.proposed, "Form");
    EXPECT_EQ(shell.filter, LoadResString(IDS_EXPORT_FILTER_DOCUMENT));
    EXPECT_EQ(shell.remembered, shell.target);
    QPDF pdf;
    pdf.processFile(QFile::encodeName(Path("whole.pdf")).constData());
    // Choice 0 means the whole document, so all three pages are there.
    EXPECT_EQ(QPDFPageDocumentHelper(pdf).getAllPages().size(), 3u);
}

// Save as PDF from the command: the rotated-text warning when the options ask for it, the
// file proposed from the document's name, and the name kept for the next time.
TEST_F(PdfExportFixture, SaveAsPdfCommandWarnsOfRotatedTextAndKeepsTheName)
{
    struct Frame final : CDocFrameLink {
        // Offset 56 carries the warning switch; other offsets read as 0, which is what must be
        // written back for 52 later.
        std::int32_t GetPdfOption(int offset) override { return offset == 56 ? warn : 0; }
        // Writes are kept in order and do not change warn, so a read after them still gives the
        // test's value.
        void SetPdfOption(int offset, std::int32_t value) override { set.push_back({offset, value}); }
        std::int32_t warn = 1;
        std::vector<std::pair<int, std::int32_t>> set;
    } frame;
    struct Dialogs final : CDocDialogs {
        bool PromptSavePdfFile(SaveImageFileDialog& dialog) override
        {
            proposals.push_back(dialog.fileName);
            dialog.fileName = answer;
            return !answer.isEmpty();
        }
        std::vector<CString> proposals;
        CString answer;
    } dialogs;
    SetDocFrameLink(&frame);
    SetDocDialogs(&dialogs);
    TEXTSTYLE style = DefaultTextStyle();
    // Rotated text on the third page is what the warning looks for.
    style.orientation = TEXT_ROTATED_UP;
    doc.GetPageInfo(2)->AddObject(std::make_unique<CTranspText>(nullptr, 100000, 100000, &style, "Up", 2, true));
    doc.SetTitle("Application");

    // Cancel in the warning writes nothing and asks for no file.
    testenv::Ui().QueueAnswer(IDCANCEL);
    EXPECT_EQ(doc.OnSaveAsPDF(), 0);
    ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
    EXPECT_EQ(testenv::Ui().Boxes()[0].style, unsigned(MB_OKCANCEL | MB_ICONEXCLAMATION));
    EXPECT_TRUE(dialogs.proposals.empty());

    // OK goes on to the file; the options words are set aside for the pages and put back.
    testenv::Ui().QueueAnswer(IDOK);
    dialogs.answer = Path("app.pdf").toUtf8();
    EXPECT_EQ(doc.OnSaveAsPDF(), 1);
    ASSERT_EQ(dialogs.proposals.size(), 1u);
    EXPECT_EQ(dialogs.proposals[0], "Application.pdf");
    EXPECT_EQ(doc.GetLastPdfName(), dialogs.answer);
    EXPECT_TRUE(QFile::exists(Path("app.pdf")));
    // Both words are set to 0, then get the values read before: 0 for 52 and 1 for 56. The
    // cancelled first run wrote nothing, as the list holds the second run alone.
    const std::vector<std::pair<int, std::int32_t>> aside = {{52, 0}, {56, 0}, {52, 0}, {56, 1}};
    EXPECT_EQ(frame.set, aside);

    // Without the warning switched on nothing is asked; the last name is proposed.
    frame.warn = 0;
    testenv::Ui().Clear();
    // An empty answer cancels the file prompt, so the call returns 0 after the proposal has been
    // recorded.
    dialogs.answer.clear();
    EXPECT_EQ(doc.OnSaveAsPDF(), 0);
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
    // The whole path of the last export, where the first proposal came from the title.
    EXPECT_EQ(dialogs.proposals.back(), Path("app.pdf").toUtf8());
    SetDocDialogs(nullptr);
    SetDocFrameLink(nullptr);
}

// Mail through a scripted transport: one attachment per format, made in the private
// temporary folder and still there after the send.
class ScriptedMail final : public CDocMail {
public:
    // Registers itself while it lives; an ASSERT that leaves the test early still takes it back.
    ScriptedMail() { SetDocMail(this); }
    ~ScriptedMail() override { SetDocMail(nullptr); }
    int RunSendMailDialog(bool whole, bool pageOfMultipage) override
    {
        asked.push_back({whole, pageOfMultipage});
        // -1 plays Cancel in the dialog; the other values used are the formats.
        return format;
    }
    bool SendFilesByMail(const QStringList& paths) override
    {
        sent.push_back(paths);
        return true;
    }
    bool RunSendFaxDialog(QString& printer) override
    {
        printer = QStringLiteral("FaxLine");
        return true;
    }
    void PrintDirect(CKestraneDoc*, const QString& printer) override { faxedTo = printer; }

    int format = -1;
    std::vector<std::pair<bool, bool>> asked;
    std::vector<QStringList> sent;
    QString faxedTo;
};

TEST_F(PdfExportFixture, MailAttachesEachFormatAndKeepsTheFiles)
{
    struct Choice final : CDocDialogs {
        // 0 stands for the whole document and 1 for the active page, as the page counts in the
        // table show.
        int SelectDocOrPage(unsigned) override { return choice; }
        int AskTiffOptions() override { return 0; }
        int choice = 0;
    } dialogs;
    SetDocDialogs(&dialogs);
    ScriptedMail mail;
    // pages is compared for PDF and TIFF; the other formats are checked by file name and size.
    const struct {
        int format;
        int choice;
        const char* ext;
        int pages; // in the attachment, -1 when not checked
    } cases[] = {
        {CDocMail::PDF, 0, "pdf", 3},  {CDocMail::PDF, 1, "pdf", 1}, {CDocMail::TIFF, 0, "tif", 3},
        {CDocMail::PNG, 1, "png", 1},  {CDocMail::BITMAP, 1, "bmp", 1}, {CDocMail::EMF, 1, "emf", -1},
        {CDocMail::DOCUMENT, 0, "fdc", -1},
    };
    // With unsaved changes and no path yet, the Document format has to write a copy.
    doc.SetModifiedFlag(true);
    const QString temp = UserFolders::PrivateTempDir();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        dialogs.choice = c.choice;
        mail.format = c.format;
        const size_t before = mail.sent.size();
        doc.OnFileSendByMail();
        ASSERT_EQ(mail.sent.size(), before + 1);
        const QStringList files = mail.sent.back();
        ASSERT_EQ(files.size(), 1);
        EXPECT_TRUE(files[0].startsWith(temp + QStringLiteral("/qv")));
        EXPECT_TRUE(files[0].endsWith(QLatin1Char('.') + QLatin1String(c.ext)));
        EXPECT_GT(QFileInfo(files[0]).size(), 0);
        if (c.format == CDocMail::PDF) {
            QPDF pdf;
            pdf.processFile(QFile::encodeName(files[0]).constData());
            EXPECT_EQ(int(QPDFPageDocumentHelper(pdf).getAllPages().size()), c.pages);
        } else if (c.format == CDocMail::TIFF) {
            LBitmapList list;
            ASSERT_EQ(list.Load(files[0]), 1);
            EXPECT_EQ(list.GetItemsCount(), c.pages);
        }
    }
    // The last case asks for the whole document, the second for one page of several.
    EXPECT_EQ(mail.asked.back(), std::make_pair(true, false));
    EXPECT_EQ(mail.asked[1], std::make_pair(false, true));
    // The copy for the Document format left the document as it was.
    EXPECT_TRUE(doc.IsModified());
    // Writing the copy did not give the document its name.
    EXPECT_TRUE(doc.GetPathName().isEmpty());
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());

    // A page that cannot be rendered sends nothing; Cancel in the mail dialog sends nothing.
    SetDocViewLink(nullptr);
    // Without the view link there is nothing to render the PNG from.
    mail.format = CDocMail::PNG;
    doc.OnFileSendByMail();
    mail.format = -1;
    doc.OnFileSendByMail();
    SetDocViewLink(&link);
    EXPECT_EQ(mail.sent.size(), std::size(cases));
    SetDocDialogs(nullptr);
}

TEST_F(PdfExportFixture, MailOfASavedDocumentAttachesItsFileAndNoEmptySourcePath)
{
    ScriptedMail mail;
    mail.format = CDocMail::DOCUMENT;
    struct Choice final : CDocDialogs {
        int SelectDocOrPage(unsigned) override { return 0; }
    } dialogs;
    SetDocDialogs(&dialogs);
    const CString path = Path("saved.fdc").toUtf8();
    // A saved, unmodified document is sent as its own file, so no temporary copy is made.
    ASSERT_TRUE(doc.DoSave(path, true));
    ASSERT_FALSE(doc.IsModified());
    // An empty source path must not appear as a second, empty attachment.
    doc.SetSourceImagePath(CString());
    doc.OnFileSendByMail();
    ASSERT_EQ(mail.sent.size(), 1u);
    EXPECT_EQ(mail.sent[0], QStringList{QString::fromUtf8(path)});

    doc.OnFileSendByFax();
    // The printer chosen in the fax dialog goes on to PrintDirect.
    EXPECT_EQ(mail.faxedTo, QStringLiteral("FaxLine"));
    SetDocDialogs(nullptr);
}

} // namespace
