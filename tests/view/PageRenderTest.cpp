// Whole pages for the printer, the preview, a PDF page and a bitmap, checked on the recording
// device context and on rendered pixels.
#include "ViewTestSupport.h"
#include "support/RecordingPdfComponent.h"

#include "foundation/MyProcs.h"
#include "imaging/ImageFileFormat.h"
#include "imaging/LBitmapList.h"
#include "objects/TranspRectangle.h"
#include "pdfwriter/PDFDocumentDriver.h"
#include "view/PageRenderer.h"
#include "view/ViewPages.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using namespace viewtest;

constexpr COLORREF kRed = RGB(255, 0, 0);

// A document whose pages each have their own image size, so that a blit names its page.
// Units are 1/100000 inch: 10000 units are 60 pixels at 600 dpi.
class PrintFixture : public ::testing::Test {
protected:
    // A sheet of 8.5 x 11 inches at 600 dpi, 5100 x 6600 device pixels, and a horizontal print
    // offset of 10000 units, or 60 device pixels, that shows up in the objects' coordinates where
    // the offset applies.
    PrintFixture()
    {
        relay.printerResolution = CSize(600, 600);
        relay.printerPage = CSize(5100, 6600);
        doc.SetPrintOffset(CPoint(10000, 0));
    }

    PAGEINFO* AddPage(const QImage& image, int dpi)
    {
        // A new document starts with one empty page.
        PAGEINFO* page = m_added++ == 0 ? doc.GetPageInfo(0) : new PAGEINFO(&doc);
        // Page 0 belongs to the document already; appending it again would list it twice.
        if (page != doc.GetPageInfo(0))
            doc.AppendPage(page);
        // A null image leaves the page without one, for the tests of pages that blit nothing.
        if (!image.isNull()) {
            EXPECT_EQ(page->Image().SetImage(image, dpi, dpi), 1);
        }
        return page;
    }

    // A red outline at (1/10, 1/10) to (2/10, 2/10) inch.
    static void AddRectangle(PAGEINFO* page, int index)
    {
        // At 600 dpi this is the rectangle (60, 60, 120, 120) before any print offset.
        const CRect units(10000, 10000, 20000, 20000);
        page->AddObject(std::make_unique<CTranspRectangle>(nullptr, &units, kRed, 0, index));
    }

    // A printing device of 600 dpi. physicalOffset is the strip left of and above the printable
    // area, none by default.
    static DcDeviceInfo Printer(CPoint physicalOffset = CPoint())
    {
        DcDeviceInfo info;
        info.dpiX = info.dpiY = 600;
        info.physicalOffset = physicalOffset;
        info.printing = true;
        return info;
    }

    // pages points at doc and renderer works on pages, so this order builds them from the bottom
    // up and destroys them in reverse.
    TestRelay relay;
    CKestraneDoc doc;
    CViewPages pages{&doc};
    CPageRenderer renderer{pages};

private:
    int m_added = 0;
};

// One print call and what it must record: whether a StretchBlt and a Rectangle appear, how far the
// rectangle is shifted, and whether the blit is clipped.
struct ModeCase {
    const char* name;
    int type;
    int mode;
    bool image;
    bool objects;
    int objectShift;   // device pixels
    bool eraseClip;    // the image leaves out the erased area
};

// Objects printed alone take the 60 pixel offset; together with the image they stay where they
// are. The clip around erased areas is expected on the printer and not in the preview.
const ModeCase kModeCases[] = {
    {"printer objects alone, shifted", PRINTTYPE_PRINTER, PRINTMODE_OBJECTS, false, true, 60, false},
    {"printer image and objects", PRINTTYPE_PRINTER, PRINTMODE_ALL, true, true, 0, true},
    {"printer image alone", PRINTTYPE_PRINTER, PRINTMODE_IMAGE, true, false, 0, true},
    {"preview as image and objects", PRINTTYPE_PREVIEW, PRINTMODE_ALL, true, true, 0, false},
    {"preview of objects alone", PRINTTYPE_PREVIEW, PRINTMODE_OBJECTS, false, true, 60, false},
};

TEST_F(PrintFixture, PrintModeAndTypeChooseImageObjectsAndOffset)
{
    PAGEINFO* page = AddPage(CellImage(100, 80), 300);
    // Erase rectangles count image pixels: 10 to 20 at 300 dpi become 20 to 40 on the device.
    page->m_EraseList = EraseListOf({{CRect(10, 10, 20, 20), _ERASERECT::Erased}});
    AddRectangle(page, 0);
    for (const ModeCase& c : kModeCases) {
        SCOPED_TRACE(c.name);
        CRecordingDC dc(Printer());
        renderer.DrawPrint(&dc, 0, c.type, c.mode, nullptr);

        const auto blits = dc.Records("StretchBlt");
        ASSERT_EQ(blits.size(), c.image ? 1u : 0u);
        const auto fills = dc.Records("PatBlt");
        if (c.image) {
            // 100 x 80 pixels at 300 dpi are 200 x 160 at 600.
            EXPECT_EQ(blits[0].args, (std::vector<int>{0, 0, 200, 160, 0, 0, 100, 80}));
            EXPECT_EQ(blits[0].stretchMode, COLORONCOLOR);
            ASSERT_EQ(blits[0].clip.has_value(), c.eraseClip);
            if (c.eraseClip) {
                // (25, 25) lies inside the erased square (20, 20, 40, 40), (45, 25) just right of
                // it.
                EXPECT_FALSE(blits[0].clip->contains(QPoint(25, 25)));
                EXPECT_TRUE(blits[0].clip->contains(QPoint(45, 25)));
            }
            // The area is painted white in the preview and on the printer alike, whether the blit
            // was clipped or not.
            ASSERT_EQ(fills.size(), 1u);
            EXPECT_EQ(fills[0].Rect(), CRect(20, 20, 40, 40));
            EXPECT_EQ(fills[0].brush.color, RGB(255, 255, 255));
        } else {
            // Without the image there is nothing to erase, so no white patch may cover the paper.
            EXPECT_TRUE(fills.empty());
        }

        const auto outlines = dc.Records("Rectangle");
        ASSERT_EQ(outlines.size(), c.objects ? 1u : 0u);
        if (c.objects) {
            EXPECT_EQ(outlines[0].Rect(), CRect(60 + c.objectShift, 60, 120 + c.objectShift, 120));
        }
        // The device context comes back as it was given.
        EXPECT_EQ(dc.GetViewportOrg(), CPoint(0, 0));
    }
}

TEST_F(PrintFixture, PhysicalOffsetPutsLogicalOriginAtThePaperCorner)
{
    AddPage(CellImage(100, 80), 300);
    CRecordingDC dc(Printer(CPoint(50, 40)));
    renderer.DrawPrint(&dc, 0, PRINTTYPE_PRINTER, PRINTMODE_ALL, nullptr);
    const auto blits = dc.Records("StretchBlt");
    ASSERT_EQ(blits.size(), 1u);
    // The origin moves by (-50, -40), so the 200 x 160 blit ends at 150 and 120.
    EXPECT_EQ(blits[0].Rect(), CRect(-50, -40, 150, 120));
}

TEST_F(PrintFixture, EraseListStartingWithARestoreLeavesThatAreaPrinted)
{
    PAGEINFO* page = AddPage(CellImage(100, 80), 300);
    // Entries apply in order: a later restore cuts a piece out of an earlier erasure, here 70 to
    // 80 out of 60 to 80 on the device.
    page->m_EraseList = EraseListOf({{CRect(0, 0, 10, 10), _ERASERECT::Restored},
                                     {CRect(30, 30, 40, 40), _ERASERECT::Erased},
                                     {CRect(35, 35, 40, 40), _ERASERECT::Restored}});
    CRecordingDC dc(Printer());
    renderer.DrawPrint(&dc, 0, PRINTTYPE_PRINTER, PRINTMODE_IMAGE, nullptr);
    const auto blits = dc.Records("StretchBlt");
    ASSERT_EQ(blits.size(), 1u);
    ASSERT_TRUE(blits[0].clip.has_value());
    EXPECT_TRUE(blits[0].clip->contains(QPoint(5, 5)));    // restored before anything was erased
    EXPECT_FALSE(blits[0].clip->contains(QPoint(65, 65))); // erased
    EXPECT_TRUE(blits[0].clip->contains(QPoint(75, 75)));  // restored again
    // The L-shaped rest can be filled in several rectangles, so their union is compared and not
    // their number.
    QRegion filled;
    for (const DcRecord& r : dc.Records("PatBlt"))
        filled += QRect(r.Rect().left, r.Rect().top, r.Rect().Width(), r.Rect().Height());
    EXPECT_EQ(filled, QRegion(60, 60, 20, 20) - QRegion(70, 70, 10, 10));
}

TEST_F(PrintFixture, EachPrintedPageHasItsOwnImage)
{
    AddPage(CellImage(100, 80), 300);
    AddPage(QImage(), 300);
    AddPage(CellImage(30, 20), 150);
    // The factor is 600 over the image's dpi: 2 for the first page and 4 for the third, so 30 x 20
    // gives 120 x 80.
    const struct {
        int page;
        std::vector<int> blit; // empty: none
    } cases[] = {
        {0, {0, 0, 200, 160, 0, 0, 100, 80}},
        {1, {}},
        {2, {0, 0, 120, 80, 0, 0, 30, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        CRecordingDC dc(Printer());
        renderer.DrawPrint(&dc, c.page, PRINTTYPE_PRINTER, PRINTMODE_ALL, nullptr);
        const auto blits = dc.Records("StretchBlt");
        ASSERT_EQ(blits.size(), c.blit.empty() ? 0u : 1u);
        if (!c.blit.empty()) {
            EXPECT_EQ(blits[0].args, c.blit);
        }
    }
}

// Keeps what the component received: the page image file's bytes at the moment it was handed
// over, and whether the file was still there after the page.
class ImageCatchingComponent final : public IDispatch {
public:
    COleVariant Invoke(DISPID dispid, DispatchKind kind, const QList<COleVariant>& args) override
    {
        // Call 45 carries the file's path as its first argument. The file is read during the call,
        // because it is gone once the page is done; the call then goes on to log, which records
        // and answers it.
        if (dispid == 45 && kind == DispatchKind::Method) {
            path = args.value(0).bstrVal();
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                bytes = file.readAll();
        }
        return log.Invoke(dispid, kind, args);
    }
    RecordingPdfComponent log;
    QString path;
    QByteArray bytes;
};

TEST_F(PrintFixture, PdfPageHasImageObjectsAndOffsetAndHandsThePngOver)
{
    PAGEINFO* page = AddPage(CellImage(100, 80), 300);
    page->m_EraseList = EraseListOf({{CRect(10, 10, 20, 20), _ERASERECT::Erased}});
    doc.SetPageImagePos(0, 5000, 0); // 1/20 inch: 30 canvas pixels at 600
    AddRectangle(page, 0);
    auto component = std::make_shared<ImageCatchingComponent>();
    // The answers can be recognised later: the -7 from 52 must come back in the last call, and the
    // 3 from 45 must be the first argument of 124.
    component->log.Answer(36, DispatchKind::PropertyGet, COleVariant::I4(600));
    component->log.Answer(57, DispatchKind::PropertyGet, COleVariant::I4(6600));
    component->log.Answer(63, DispatchKind::PropertyGet, COleVariant::I4(5100));
    component->log.Answer(52, DispatchKind::Method, COleVariant::I4(-7));
    component->log.Answer(45, DispatchKind::Method, COleVariant::I4(3));
    CPDFDocumentDriver driver;
    driver.AttachDispatch(component);

    CRecordingDC dc(Printer());
    renderer.DrawPrint(&dc, 0, PRINTTYPE_PDF, PRINTMODE_IMAGE, &driver);

    const auto Get = DispatchKind::PropertyGet;
    const auto Put = DispatchKind::PropertyPut;
    const auto Method = DispatchKind::Method;
    // The page size read at the start is written back unchanged after 13 is set to true, and 13
    // goes back to false near the end. In 124 the position 30, 0 comes from the 5000 units, and
    // 200 x 160 is the image at 600 dpi.
    const QList<DispatchCall> expected = {
        {57, Get, {}},
        {63, Get, {}},
        {52, Method, {}},
        {13, Put, {COleVariant::Bool(true)}},
        {57, Put, {COleVariant::I4(6600)}},
        {63, Put, {COleVariant::I4(5100)}},
        {45, Method, {COleVariant::Bstr(component->path), COleVariant::I4(0)}},
        {36, Get, {}},
        {36, Get, {}},
        {124, Method,
         {COleVariant::I4(3), COleVariant::R8(30), COleVariant::R8(0), COleVariant::R8(200), COleVariant::R8(160),
          COleVariant::R8(0)}},
        {13, Put, {COleVariant::Bool(false)}},
        {62, Put, {COleVariant::I4(-7)}},
    };
    EXPECT_EQ(component->log.Calls(), expected);
    // The page image went over as PNG in a file of its own, gone after the page.
    EXPECT_EQ(component->bytes, page->ImagePng());
    EXPECT_TRUE(component->bytes.startsWith("\x89PNG"));
    EXPECT_NE(QFileInfo(component->path).fileName(), QStringLiteral("bgnd_img.bmp"));
    EXPECT_FALSE(QFile::exists(component->path));
    // The image is the component's; the erased area is painted over it and the objects are
    // drawn shifted by the print offset, whatever the print mode.
    EXPECT_TRUE(dc.Records("StretchBlt").empty());
    ASSERT_EQ(dc.Records("PatBlt").size(), 1u);
    // The erased square keeps its place on the page; the image's 30 pixel position does not move
    // it.
    EXPECT_EQ(dc.Records("PatBlt")[0].Rect(), CRect(20, 20, 40, 40));
    ASSERT_EQ(dc.Records("Rectangle").size(), 1u);
    // 60 plus the 60 pixels of the print offset.
    EXPECT_EQ(dc.Records("Rectangle")[0].Rect(), CRect(120, 60, 180, 120));
}

TEST_F(PrintFixture, PdfPageWhoseImageCannotReachTheComponentFails)
{
    AddPage(CellImage(100, 80), 300);
    auto component = std::make_shared<RecordingPdfComponent>();
    // Call 45 is made to fail, the one that takes the image file.
    component->QueueFailure(45, DispatchKind::Method);
    CPDFDocumentDriver driver;
    driver.AttachDispatch(component);
    CRecordingDC dc(Printer());
    EXPECT_THROW(renderer.DrawPrint(&dc, 0, PRINTTYPE_PDF, PRINTMODE_ALL, &driver), COleDispatchException);
    // A null driver ends in the same exception type, so a caller has one kind of failure to catch.
    EXPECT_THROW(renderer.DrawPrint(&dc, 0, PRINTTYPE_PDF, PRINTMODE_ALL, nullptr), COleDispatchException);
    EXPECT_EQ(dc.GetViewportOrg(), CPoint(0, 0));
}

TEST_F(PrintFixture, PageAsBitmapIsTheSheetAtThePageResolution)
{
    // The image starts 100 columns and 50 rows left of and above the paper.
    AddPage(CellImage(400, 300), 300);
    doc.SetPageImagePos(0, -33333, -16667);
    PAGEINFO* page = doc.GetPageInfo(0);
    page->m_EraseList = EraseListOf({{CRect(10, 10, 20, 20), _ERASERECT::Erased}});
    AddRectangle(page, 0);

    LBitmapBase bitmap;
    ASSERT_TRUE(renderer.GetPageAsBitmap(0, &bitmap, CPoint(600, 600)));
    // 5100 x 6600 printer pixels at 600 dpi, halved for the page's 300 dpi. The size is that of
    // the sheet, so the image's own 400 x 300 does not matter.
    EXPECT_EQ(bitmap.GetWidth(), 2550);
    EXPECT_EQ(bitmap.GetHeight(), 3300);
    EXPECT_EQ(bitmap.GetBitsPerPixel(), 24);
    EXPECT_EQ(bitmap.GetXResolution(), 300);
    const QImage pixels = bitmap.ToImage();
    EXPECT_EQ(pixels.pixel(0, 0), CellColor(100, 50) | 0xFF000000u);
    // 100 columns and 50 rows are cut off, so the image ends at column 299 and row 249.
    EXPECT_EQ(pixels.pixel(299, 249), CellColor(399, 299) | 0xFF000000u);
    EXPECT_EQ(pixels.pixel(300, 100), qRgb(255, 255, 255)); // paper beyond the image
    EXPECT_EQ(pixels.pixel(15, 15), qRgb(255, 255, 255));   // erased, in page pixels
    // The left edge at 10000 units is column 30; the print offset, another 30 columns, is not
    // applied to the bitmap.
    EXPECT_EQ(pixels.pixel(30, 40), qRgb(255, 0, 0));       // the outline at 300 dpi
}

TEST_F(PrintFixture, DocumentAsBitmapListHasEveryPageAtItsResolution)
{
    AddPage(CellImage(40, 30), 300);
    AddPage(QImage(), 300);
    AddPage(CellImage(40, 30), 150);
    LBitmapList list;
    ASSERT_TRUE(renderer.GetDocumentAsBitmapList(&list, CPoint(600, 600)));
    ASSERT_EQ(list.GetItemsCount(), 3);
    // The empty page has no fixed size here; the loop checks it against its own resolution.
    const CPoint sizes[] = {{2550, 3300}, {0, 0}, {1275, 1650}};
    for (int i = 0; i < 3; ++i) {
        LBitmapBase item;
        ASSERT_EQ(list.GetItem(i, item), 1);
        const CPoint res = doc.GetPageResolution(i);
        EXPECT_EQ(item.GetWidth(), Round(5100.0 * res.x / 600)) << i;
        if (sizes[i].x) {
            EXPECT_EQ(item.GetWidth(), sizes[i].x) << i;
        }
    }
    LBitmapBase none;
    // A null target, an index one past the last page and a zero resolution are refused with false,
    // and the bitmap stays unallocated.
    EXPECT_FALSE(renderer.GetPageAsBitmap(0, nullptr, CPoint(600, 600)));
    EXPECT_FALSE(renderer.GetPageAsBitmap(3, &none, CPoint(600, 600)));
    EXPECT_FALSE(renderer.GetPageAsBitmap(0, &none, CPoint(0, 0)));
    EXPECT_FALSE(none.IsAllocated());
}

} // namespace
