/*
 * Draws whole pages to devices other than the screen, in two ways. DrawPrint scales the page to
 * the resolution of a printer, preview or PDF context, and hands a PDF's image to the driver
 * through a temporary file. DrawOnImagePage draws at the page's own resolution and serves both the
 * bitmap and the metafile export. Either way the order is image, white over the erased areas, then
 * objects, so objects stay visible on erased ground. The renderer keeps nothing but a reference to
 * the pages, which must outlive it.
 */
#include "view/PageRenderer.h"

#include "document/KestraneDoc.h"
#include "foundation/ErrorLog.h"
#include "foundation/MyProcs.h"
#include "imaging/EmfWriter.h"
#include "imaging/ImageLimits.h"
#include "imaging/ImagingErrors.h"
#include "imaging/LBitmapBase.h"
#include "imaging/LBitmapList.h"
#include "imaging/LMyBitmap.h"
#include "objects/EraseList.h"
#include "objects/TranspBaseClass.h"
#include "pdfwriter/PDFDocumentDriver.h"
#include "platform/DeviceContext.h"
#include "platform/UserFolders.h"
#include "view/ViewPages.h"
#include "view/ViewRelay.h"

#include <QTemporaryFile>

#include <cmath>

namespace {

QRect ToQRect(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

void FillRegionWhite(CDC* dc, const QRegion& region)
{
    // QRect's right and bottom are the last pixels inside, CRect's lie one beyond: a rectangle 10
    // wide at 0 has right() 9 and needs 10 here.
    for (const QRect& r : region)
        dc->FillRect(CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1), CBrush(RGB(255, 255, 255)));
}

// The objects are drawn from the end of the list to its start, as on the screen.
template <typename Draw> void ForEachObjectBackwards(const CTranspObjectList* objects, Draw draw)
{
    if (!objects)
        return;
    // The list's head is drawn last and so ends up on top; null entries are skipped.
    for (qsizetype i = objects->size() - 1; i >= 0; --i)
        if (CTranspBaseClass* object = objects->at(i))
            draw(object);
}

CString TempFolder()
{
    const CString folder = ViewRelay().GetTempDirPath();
    return folder.isEmpty() ? UserFolders::PrivateTempDir().toUtf8() : folder;
}

// Keeps the device context's state from one call to its end, on every path.
class SavedDc {
public:
    explicit SavedDc(CDC* dc) : m_dc(dc), m_depth(dc->SaveDC()) {}
    ~SavedDc()
    {
        // SaveDC answers 0 when it fails, and then there is no state to go back to.
        if (m_depth > 0)
            m_dc->RestoreDC(m_depth);
    }
    SavedDc(const SavedDc&) = delete;
    SavedDc& operator=(const SavedDc&) = delete;

private:
    CDC* m_dc;
    int m_depth;
};

} // namespace

QRegion ErasedRegion(const std::vector<_ERASERECT>& entries, double rx, double ry)
{
    QRegion region;
    for (const _ERASERECT& e : entries) {
        // The four sides are scaled, not the width and height, so rectangles that share a side
        // still share it after rounding. With rx = 2, sides 10 and 15 become 20 and 30.
        const CRect r(Round(e.rect.left * rx), Round(e.rect.top * ry), Round(e.rect.right * rx),
                      Round(e.rect.bottom * ry));
        if (r.IsRectEmpty())
            continue;
        // The order of the entries matters: an area restored and then erased again ends up erased,
        // the reverse order leaves it visible.
        if (e.flag == _ERASERECT::Restored)
            region -= ToQRect(r);
        else
            region += ToQRect(r);
    }
    return region;
}

void CPageRenderer::DrawPrint(CDC* dc, int page, int type, int printMode, CPDFDocumentDriver* driver) const
{
    if (!dc || page < 0 || page >= m_pages.Count())
        return;
    // Covers the origin shifts, stretch mode and clipping set below, also when a PDF failure is
    // thrown.
    SavedDc saved(dc);
    const CPoint dpi(dc->GetDeviceCaps(LOGPIXELSX), dc->GetDeviceCaps(LOGPIXELSY));
    const CPoint off(dc->GetDeviceCaps(PHYSICALOFFSETX), dc->GetDeviceCaps(PHYSICALOFFSETY));
    // A printer's origin is the corner of its printable area; this moves it to the corner of the
    // physical sheet.
    dc->OffsetViewportOrg(-off.x, -off.y);

    // A PDF ignores printMode: it gets the image, the objects and the print offset. Of the printed
    // modes, the objects alone are shifted, while PRINTMODE_ALL keeps them in place over the
    // image.
    const bool pdf = type == PRINTTYPE_PDF;
    const bool withImage = pdf || printMode == PRINTMODE_ALL || printMode == PRINTMODE_IMAGE;
    const bool withObjects = pdf || printMode == PRINTMODE_OBJECTS || printMode == PRINTMODE_ALL;
    const bool withOffset = pdf || printMode == PRINTMODE_OBJECTS;
    const double scale = m_pages.Scale();

    if (withImage && m_pages.HasImage(page)) {
        const LBitmapBase* bitmap = m_pages.Bitmap(page);
        // The page's resolution is the bitmap's, never 0.
        const CPoint res = m_pages.Resolution(page);
        // Device units per image pixel: an image of 200 dpi on a 600 dpi printer gives 3, so 1000
        // pixels cover 3000 units.
        const double rx = double(dpi.x) / res.x;
        const double ry = double(dpi.y) / res.y;
        const CPoint origin = m_pages.ImagePos(page);
        // Scale turns the stored position into inches, which the device's dpi turns into device
        // units.
        const CPoint p(Round(scale * origin.x * dpi.x), Round(scale * origin.y * dpi.y));
        const CSize size(Round(bitmap->GetWidth() * rx), Round(bitmap->GetHeight() * ry));
        const std::vector<_ERASERECT>* erasedList = m_pages.Erased(page);
        const std::vector<_ERASERECT> none;
        const std::vector<_ERASERECT>& entries = erasedList ? *erasedList : none;

        if (pdf) {
            PlaceImageOnPdf(dc, page, driver);
        } else {
            dc->SetStretchBltMode(COLORONCOLOR);
            const CRect dest(p.x, p.y, p.x + size.cx, p.y + size.cy);
            // Paper on a printer: ink saved under the erased areas.
            bool clipped = false;
            if (type == PRINTTYPE_PRINTER) {
                // A clip region is in device coordinates while the drawing calls take logical
                // ones, so the erased region is moved by where the logical origin lands.
                const CPoint toDevice = dc->LPtoDP(CPoint(0, 0));
                const QRegion erased = ErasedRegion(entries, rx, ry).translated(toDevice.x, toDevice.y);
                if (!erased.isEmpty()) {
                    CRgn clip;
                    clip.SetRegion(QRegion(ToQRect(dc->LPtoDP(dest))) - erased);
                    dc->SelectClipRgn(&clip);
                    clipped = true;
                }
            }
            dc->StretchBlt(dest.left, dest.top, size.cx, size.cy, bitmap->ToImage(), 0, 0, bitmap->GetWidth(),
                           bitmap->GetHeight(), SRCCOPY);
            // The clip has to go before the erased areas are filled and the objects drawn, or both
            // would be cut out there.
            if (clipped)
                dc->SelectClipRgn(nullptr);
        }
        const QRegion erased = ErasedRegion(entries, rx, ry);
        if (!erased.isEmpty())
            FillRegionWhite(dc, erased);
    }

    // The offset comes after the image and its erased areas, so it moves the objects alone.
    // Fractions are cut off, not rounded: 12.9 units shift by 12.
    if (withOffset) {
        const CPoint offset = m_pages.Document() ? m_pages.Document()->GetPrintOffset() : CPoint();
        dc->OffsetViewportOrg(int(std::trunc(scale * offset.x * dpi.x)), int(std::trunc(scale * offset.y * dpi.y)));
    }

    if (withObjects) {
        const CSize printer = ViewRelay().GetPrinterResolution();
        const int printerDpi[2] = {printer.cx, printer.cy};
        ForEachObjectBackwards(m_pages.Objects(page), [&](CTranspBaseClass* object) {
            if (pdf)
                object->DrawOnPDFPage(dc, driver, printerDpi);
            else
                object->Draw(dc, true, nullptr);
        });
    }
}

void CPageRenderer::PlaceImageOnPdf(CDC* /*dc*/, int page, CPDFDocumentDriver* driver) const
{
    if (!driver)
        throw COleDispatchException(E_UNEXPECTED, QStringLiteral("no PDF writer for page %1").arg(page + 1));
    PAGEINFO* info = m_pages.Document()->GetPageInfo(page);
    // A missing page record gives an empty array, which the check below turns into an exception.
    const QByteArray png = info ? info->ImagePng() : QByteArray();
    // The file has a name of its own in this process's folder and goes when the page is done.
    QTemporaryFile file(QString::fromUtf8(TempFolder()) + QStringLiteral("/page-XXXXXX.png"));
    // The write is compared with the full length and flushed, because the driver reads the picture
    // from disk by name and would otherwise get a truncated one.
    if (png.isEmpty() || !file.open() || file.write(png) != png.size() || !file.flush())
        throw COleDispatchException(E_FAIL, QStringLiteral("the image of page %1 cannot be handed to the PDF writer")
                                                .arg(page + 1));
    // Closing releases the handle but keeps the file, which is removed when the QTemporaryFile
    // object is destroyed; that has to be after LoadImageFile.
    file.close();

    const LBitmapBase* bitmap = m_pages.Bitmap(page);
    // Height and width are read before SetProperty13 and written back right after it, so the order
    // of these calls matters. The value of Method52 is also taken first and handed to
    // SetProperty62 at the end.
    const std::int32_t h = driver->GetPageHeight();
    const std::int32_t w = driver->GetPageWidth();
    const std::int32_t kept = driver->Method52();
    driver->SetProperty13(true);
    driver->SetPageHeight(h);
    driver->SetPageWidth(w);
    const std::int32_t picture = driver->LoadImageFile(file.fileName().toUtf8(), 0);
    const std::int32_t ry = driver->GetResolution();
    const std::int32_t rx = driver->GetResolution();
    const CPoint res = m_pages.Resolution(page);
    const CPoint origin = m_pages.ImagePos(page);
    const double scale = m_pages.Scale();
    // The position is rounded to whole units but the size stays fractional: 1001 pixels at 200 dpi
    // with a driver resolution of 300 are 1501.5 wide.
    driver->DrawImage(picture, Round(scale * origin.x * rx), Round(scale * origin.y * ry),
                      double(bitmap->GetWidth()) * rx / res.x, double(bitmap->GetHeight()) * ry / res.y, 0.0);
    driver->SetProperty13(false);
    driver->SetProperty62(kept);
}

CSize CPageRenderer::GetPageSizeFromResolution(CPoint resolution, CPoint printerResolution) const
{
    // Both values are divisors below.
    if (printerResolution.x <= 0 || printerResolution.y <= 0)
        return CSize(0, 0);
    const CSize sheet = ViewRelay().GetPrinterPageSize();
    // The sheet keeps its physical size: 4800 printer pixels at 600 dpi are 8 inches, which at a
    // page resolution of 300 dpi make 2400.
    return CSize(Round(sheet.cx * (double(resolution.x) / printerResolution.x)),
                 Round(sheet.cy * (double(resolution.y) / printerResolution.y)));
}

void CPageRenderer::DrawOnImagePage(CDC* dc, int page, CPoint printerResolution) const
{
    if (!dc || page < 0 || page >= m_pages.Count())
        return;
    SavedDc saved(dc);
    const CPoint res = m_pages.Resolution(page);
    const CSize size = GetPageSizeFromResolution(res, printerResolution);
    // Brush and pen are both white, so the paper has no visible outline.
    dc->SelectStockObject(WHITE_BRUSH);
    dc->SelectStockObject(WHITE_PEN);
    dc->Rectangle(0, 0, size.cx, size.cy);

    if (m_pages.HasImage(page)) {
        const LBitmapBase* bitmap = m_pages.Bitmap(page);
        const double scale = m_pages.Scale();
        const CPoint origin = m_pages.ImagePos(page);
        CPoint o(Round(scale * origin.x * res.x), Round(scale * origin.y * res.y));
        int w = bitmap->GetWidth();
        int h = bitmap->GetHeight();
        CPoint src(0, 0);
        // The part of the image left of the sheet is cut from the source instead of drawn at a
        // negative position: with o.x = -30 and a width of 1000, 970 columns are drawn at 0,
        // starting from source column 30. The top edge is treated the same way.
        if (o.x < 0) {
            w += o.x;
            src.x = -o.x;
            o.x = 0;
        }
        if (o.y < 0) {
            h += o.y;
            src.y = -o.y;
            o.y = 0;
        }
        // An image that lies wholly beyond the left or top edge has nothing left after the cut.
        if (w > 0 && h > 0) {
            dc->SetStretchBltMode(COLORONCOLOR);
            // Source and destination have the same size, so pixels are copied without scaling.
            dc->StretchBlt(o.x, o.y, w, h, bitmap->ToImage(), src.x, src.y, w, h, SRCCOPY);
        }
        // Page and target share one resolution here, so the default factors of 1 apply.
        if (const std::vector<_ERASERECT>* entries = m_pages.Erased(page))
            FillRegionWhite(dc, ErasedRegion(*entries));
    }

    // The objects are given the page's resolution here, where DrawPrint passes null.
    ForEachObjectBackwards(m_pages.Objects(page), [&](CTranspBaseClass* object) { object->Draw(dc, true, &res); });
}

bool CPageRenderer::GetPageAsBitmap(int page, LBitmapBase* bitmap, CPoint printerResolution) const
{
    if (!bitmap || page < 0 || page >= m_pages.Count() || printerResolution.x <= 0 || printerResolution.y <= 0)
        return false;
    const CPoint res = m_pages.Resolution(page);
    const CSize size = GetPageSizeFromResolution(res, printerResolution);
    // A sheet beyond the imaging limit (absurd printer metrics) fails here rather than asking
    // for its pixels.
    if (CheckImageSize(size.cx, size.cy, 32) != IMG_SUCCESS)
        return false;
    QImage canvas(size.cx, size.cy, QImage::Format_RGB32);
    if (canvas.isNull())
        return false;
    {
        // The device context has a block of its own so that it is finished with the canvas before
        // the pixels are taken over below.
        CImageDC dc(canvas, res.x, res.y, true);
        DrawOnImagePage(&dc, page, printerResolution);
    }
    // The result is made in a local bitmap, so the caller's stays unchanged on failure.
    LBitmapBase made;
    if (made.SetImage(canvas, res.x, res.y) != IMG_SUCCESS)
        return false;
    *bitmap = std::move(made);
    return true;
}

bool CPageRenderer::GetDocumentAsBitmapList(LBitmapList* list, CPoint printerResolution) const
{
    if (!list)
        return false;
    // A document without pages succeeds and adds nothing to the list.
    for (int page = 0; page < m_pages.Count(); ++page) {
        LMyBitmap bitmap;
        if (!GetPageAsBitmap(page, &bitmap, printerResolution))
            return false;
        if (list->InsertItem(bitmap) != IMG_SUCCESS)
            return false;
    }
    return true;
}

bool CPageRenderer::GetAsEmf(int page, const CString& path, CPoint printerResolution) const
{
    if (page < 0 || page >= m_pages.Count() || printerResolution.x <= 0 || printerResolution.y <= 0)
        return false;
    // The page image goes in as a picture, the objects as drawing records that keep their
    // shapes and text for whatever reads the file.
    const CPoint res = m_pages.Resolution(page);
    const CSize size = GetPageSizeFromResolution(res, printerResolution);
    if (size.cx <= 0 || size.cy <= 0)
        return false;
    DcDeviceInfo device;
    // The metafile's device takes the page's resolution and the sheet's size in page pixels, so
    // the drawing code shared with the bitmap export needs no scaling of its own.
    device.dpiX = res.x;
    device.dpiY = res.y;
    device.width = device.physicalWidth = size.cx;
    device.height = device.physicalHeight = size.cy;
    device.printing = true;
    emf::CMetafileDC dc(device);
    DrawOnImagePage(&dc, page, printerResolution);
    // Drawing builds up the records in the context; the result of the call is that of saving them
    // to the path.
    return dc.Save(QString::fromUtf8(path)) == IMG_SUCCESS;
}
