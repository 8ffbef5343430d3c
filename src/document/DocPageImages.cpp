// The document's page images: accessors, the one-level undo, the image operations, the
// choice of an image file format and saving the pages as an image file.
#include "document/KestraneDoc.h"

#include "imaging/ImageFiles.h"
#include "imaging/PagePool.h"

#include "document/DocumentShell.h"
#include "document/DocumentText.h"
#include "foundation/ErrorLog.h"
#include "document/ImagingProgress.h"
#include "platform/LanguageResources.h"
#include "foundation/MyProcs.h"
#include "platform/UiService.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

CString LowerExt(const CString& path) { return ExtractFileExt(path).toLower(); }

// The imaging library's text for a failure; the user's own abort is never reported.
void ReportImagingFailure(int rc, unsigned failureText)
{
    if (rc == IMG_ERROR_USER_ABORT)
        return;
    // An operation that has its own message passes its id; 0 asks for the library's text for the
    // code.
    if (failureText)
        ErrorBox(failureText);
    else
        ErrorBox(LBase::GetErrorString(rc));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Accessors

LBitmapBase* CKestraneDoc::GetBitmapPage(int page) const
{
    PAGEINFO* info = GetPageInfo(page);
    if (!info)
        return nullptr;
    // Asking for the same page again, as a repaint may do, keeps the direction; only a different
    // page sets it. After page 4, page 5 gives a step of 1 and page 3 a step of -1.
    if (page != m_nLastPageAsked)
        m_nPagingStep = page < m_nLastPageAsked ? -1 : 1;
    m_nLastPageAsked = page;
    PAGEINFO::TakeReadAheads();
    // While this page is decoded and shown the pool decodes the next ones the way the user
    // pages, and the one behind, so that paging on finds them ready.
    std::vector<PAGEINFO*> window{info};
    // With two threads, page 5 reached from page 4 gives the window 5, 6, 4, 7: the page itself,
    // the next one, the one behind, then further ahead. The results of GetPageInfo go in
    // unchecked, so the window can carry null entries.
    for (int k = 1; k <= CPagePool::Shared().Threads(); ++k) {
        window.push_back(GetPageInfo(page + k * m_nPagingStep));
        if (k == 1)
            window.push_back(GetPageInfo(page - m_nPagingStep));
    }
    PAGEINFO::ReadAhead(window, m_Pages);
    // The pointer leads into the page's own bitmap; the caller does not own it.
    return &info->Image();
}

// Stricter than GetBitmapPage: a page whose bitmap holds no pixels also comes back as null. As it
// goes through that method, it moves the paging direction and starts the read-ahead too.
LBitmapBase* CKestraneDoc::GetCurrentBitmap(int page) const
{
    LBitmapBase* image = GetBitmapPage(page);
    return image && image->IsAllocated() ? image : nullptr;
}

bool CKestraneDoc::IsImageAvailable(int page) const
{
    const PAGEINFO* info = GetPageInfo(page);
    return info && info->HasImage();
}

bool CKestraneDoc::IsImageAvailable() const
{
    // A document without pages has no image, since any_of over an empty list is false.
    return std::any_of(m_Pages.begin(), m_Pages.end(), [](const PAGEINFO* p) { return p->HasImage(); });
}

bool CKestraneDoc::IsImageModified() const
{
    return std::any_of(m_Pages.begin(), m_Pages.end(), [](const PAGEINFO* p) { return p->IsImageModified(); });
}

void CKestraneDoc::SetImageModified(bool modified)
{
    for (PAGEINFO* page : m_Pages)
        page->SetImageModified(modified);
}

// Size and resolution come without decoding the pixels, so that laying out and scrolling
// through a long document stays within the memory budget.
CPoint CKestraneDoc::GetPageSize(int page) const
{
    const PAGEINFO* info = GetPageInfo(page);
    // A missing page or image measures 0 by 0, which DoCropPage turns into an empty rectangle.
    if (!info || !info->HasImage())
        return CPoint();
    const BitmapInfo image = info->ImageInfo();
    return CPoint(image.width, image.height);
}

// A page without an image answers with the screen's resolution, and each axis falls back on its
// own: a stored 200 by 0 on a 96 dpi screen gives 200 by 96.
CPoint CKestraneDoc::GetPageResolution(int page) const
{
    const PAGEINFO* info = GetPageInfo(page);
    if (!info || !info->HasImage())
        return m_ScreenResolution;
    const BitmapInfo image = info->ImageInfo();
    // Page pixels and text units convert through this: it must never be 0.
    return {image.xResolution > 0 ? image.xResolution : m_ScreenResolution.x,
            image.yResolution > 0 ? image.yResolution : m_ScreenResolution.y};
}

void CKestraneDoc::SetPageResolution(int page, const CPoint* dpi)
{
    DEF_TRY
    PAGEINFO* info = GetPageInfo(page);
    // A value below 1 is refused here because GetPageResolution would take it for a missing one
    // and answer with the screen's.
    if (!info || !info->HasImage() || !dpi || dpi->x < 1 || dpi->y < 1)
        return;
    LMyBitmap& image = info->Image();
    if (!image.IsAllocated())
        return;
    // Only the resolution changes; the pixels stay as they are and no undo level is taken.
    image.SetXResolution(dpi->x);
    image.SetYResolution(dpi->y);
    info->SetImageModified(true);
    SetModifiedFlag(true);
    info->CacheImage();
    DEF_CATCH("CKestraneDoc::SetPageResolution")
}

CPoint CKestraneDoc::GetPageImagePos(int page) const
{
    const PAGEINFO* info = GetPageInfo(page);
    return info ? info->m_ImagePos : CPoint();
}

// Moves the position alone: neither the document's nor the image's modified flag is touched here.
void CKestraneDoc::SetPageImagePos(int page, int x, int y)
{
    if (PAGEINFO* info = GetPageInfo(page))
        info->m_ImagePos = CPoint(x, y);
}

void CKestraneDoc::SetPageImagePos(int page, const CPoint* pos)
{
    if (pos)
        SetPageImagePos(page, pos->x, pos->y);
}

// ---------------------------------------------------------------------------------------
// Undo

void CKestraneDoc::SavePageAsUndo(int page)
{
    // Takes the undo level by hand, without ChangePageImage, and overwrites the one that was
    // there. The position is kept with the bitmap because UndoPage puts both back.
    PAGEINFO* info = GetPageInfo(page);
    if (!info || !info->HasImage() || !info->Image().IsAllocated())
        return;
    info->m_UndoBitmap = info->Image();
    info->m_UndoImagePos = info->m_ImagePos;
}

void CKestraneDoc::UndoPage(int page)
{
    DEF_TRY
    PAGEINFO* info = GetPageInfo(page);
    if (!info || !info->m_UndoBitmap.IsAllocated())
        return;
    // The undo bitmap is moved, not copied, so there is one step back and no redo.
    info->Image() = std::move(info->m_UndoBitmap);
    // IsPageUndo goes by IsAllocated, so the bitmap is freed explicitly instead of relying on what
    // the move left in it.
    info->m_UndoBitmap.Free();
    info->m_ImagePos = info->m_UndoImagePos;
    info->CacheImage();
    DEF_CATCH("CKestraneDoc::UndoPage")
}

bool CKestraneDoc::IsPageUndo(int page) const
{
    const PAGEINFO* info = GetPageInfo(page);
    return info && info->m_UndoBitmap.IsAllocated();
}

// ---------------------------------------------------------------------------------------
// Operations

template <typename Change> bool CKestraneDoc::ChangePageImage(int page, unsigned failureText, Change change)
{
    // The common path of the image operations: `change` works on the page's live bitmap and
    // returns a library code, and only IMG_SUCCESS lets the undo level, the modified flags and the
    // cached image follow. A page without an image gives false with no message.
    PAGEINFO* info = GetPageInfo(page);
    if (!info || !info->HasImage())
        return false;
    LMyBitmap& image = info->Image();
    if (!image.IsAllocated())
        return false;
    // Created only once there is an image to work on, and held until the return so that it spans
    // the whole operation.
    CImagingProgress progress;
    // The operations build their result apart, so the image as it stands is the undo image
    // of a change that completes; a failed or cancelled one keeps the previous undo level.
    LMyBitmap before(image);
    image.EnableStatusCallBack(true);
    const int rc = change(image);
    // Switched off before the code is looked at, so a failed or cancelled operation does not leave
    // the callback on either.
    image.EnableStatusCallBack(false);
    if (rc != IMG_SUCCESS) {
        ReportImagingFailure(rc, failureText);
        return false;
    }
    info->m_UndoBitmap = std::move(before);
    // Recorded together with the bitmap, so that undo also takes back a move of the image the
    // caller makes after the operation.
    info->m_UndoImagePos = info->m_ImagePos;
    info->SetImageModified(true);
    SetModifiedFlag(true);
    info->CacheImage();
    return true;
}

bool CKestraneDoc::FlipImage(int page)
{
    DEF_TRY
    return ChangePageImage(page, 0, [](LMyBitmap& image) { return image.Flip(); });
    DEF_CATCH("CKestraneDoc::FlipImage")
    return false;
}

bool CKestraneDoc::ReverseImage(int page)
{
    DEF_TRY
    return ChangePageImage(page, 0, [](LMyBitmap& image) { return image.Reverse(); });
    DEF_CATCH("CKestraneDoc::ReverseImage")
    return false;
}

// The remainder keeps its sign: 450 degrees become 90 and go on as 9000, while -450 become -9000.
bool CKestraneDoc::RotatePage(int page, int degrees)
{
    // Whole turns change nothing, and the angle in hundredths must stay within an int.
    return RotatePageHundredths(page, (degrees % 360) * 100);
}

// The angle is in hundredths of a degree, so 36000 is a full turn. Direct callers can pass more
// than one turn, which is why the remainder is taken here as well.
bool CKestraneDoc::RotatePageHundredths(int page, int hundredths)
{
    DEF_TRY
    const int angle = hundredths % 36000;
    return ChangePageImage(page, 0, [angle](LMyBitmap& image) { return image.Rotate(angle, ROTATE_RESIZE, kWhite); });
    DEF_CATCH("CKestraneDoc::RotatePageHundredths")
    return false;
}

// The type of the argument picks the unit: RotatePage(0, 90) turns by degrees, but RotatePage(0,
// 90.0) lands here and means radians. NaN and infinity are turned away because they have no whole
// number of degrees to round to.
bool CKestraneDoc::RotatePage(int page, double radians)
{
    DEF_TRY
    if (!std::isfinite(radians))
        return false;
    // 4 * atan(1) is pi. The result is rounded to whole degrees for the other overload: 1.5708
    // gives 90, and 0.02, about 1.15 degrees, gives 1. Finer angles need RotatePageHundredths.
    return RotatePage(page, Round(radians / (4 * std::atan(1.0)) * 180));
    DEF_CATCH("CKestraneDoc::RotatePage")
    return false;
}

bool CKestraneDoc::DoCropPage(int page, const CRect* rect)
{
    DEF_TRY
    if (!rect || rect->IsRectEmpty())
        return false;
    // Without an image the size is 0 by 0, and ChangePageImage then returns false before Trim is
    // reached.
    const CPoint size = GetPageSize(page);
    CRect inside;
    // The selection may reach over the page's edge. On a page of 1000 by 800, the rectangle from
    // (900, 700) to (1200, 900) is cut to (1000, 800), so Trim gets 100 by 100 pixels.
    inside.IntersectRect(*rect, CRect(0, 0, size.x, size.y));
    return ChangePageImage(page, IDS_IMAGE_OPERATION_FAILED, [&inside](LMyBitmap& image) {
        return image.Trim(inside.left, inside.top, inside.Width(), inside.Height());
    });
    DEF_CATCH("CKestraneDoc::DoCropPage")
    return false;
}

bool CKestraneDoc::InvertImage(int page)
{
    DEF_TRY
    return ChangePageImage(page, 0, [](LMyBitmap& image) { return image.Invert(); });
    DEF_CATCH("CKestraneDoc::InvertImage")
    return false;
}

// The value is not checked against a range here; the code that ChangeIntensity returns decides
// whether it counts as a change. SetImageContrast works the same way.
bool CKestraneDoc::SetImageBrightness(int page, int value)
{
    DEF_TRY
    return ChangePageImage(page, 0, [value](LMyBitmap& image) { return image.ChangeIntensity(value); });
    DEF_CATCH("CKestraneDoc::SetImageBrightness")
    return false;
}

bool CKestraneDoc::SetImageContrast(int page, int value)
{
    DEF_TRY
    return ChangePageImage(page, 0, [value](LMyBitmap& image) { return image.ChangeContrast(value); });
    DEF_CATCH("CKestraneDoc::SetImageContrast")
    return false;
}

bool CKestraneDoc::DoColorCorrection(int page, const CRect* rect, bool regionA)
{
    // There is no DEF_TRY in this helper: an exception passes to the A and B entry points, which
    // carry the guard.
    if (!rect || rect->IsRectEmpty())
        return false;
    return ChangePageImage(page, IDS_IMAGE_OPERATION_FAILED, [&](LMyBitmap& image) {
        // Only the rectangle of the chosen region is filled in; the other keeps its default.
        ColCorrectionParams params;
        (regionA ? params.rectA : params.rectB) = *rect;
        // The correction writes into a bitmap of its own, so the page's image stays untouched
        // until the final Copy.
        LMyBitmap result;
        // A correction the library refused changes nothing and is reported, never taken
        // for a success.
        if (!ColorCorrection().CorrectBitmap(image, result, params, 0) || !result.IsAllocated())
            return IMG_FAILURE;
        // The code of Copy becomes the operation's code, so a copy that fails is reported and
        // leaves the undo level alone.
        return image.Copy(result);
    });
}

bool CKestraneDoc::DoColorCorrectionA(int page, const CRect* rect)
{
    DEF_TRY
    return DoColorCorrection(page, rect, true);
    DEF_CATCH("CKestraneDoc::DoColorCorrectionA")
    return false;
}

bool CKestraneDoc::DoColorCorrectionB(int page, const CRect* rect)
{
    DEF_TRY
    return DoColorCorrection(page, rect, false);
    DEF_CATCH("CKestraneDoc::DoColorCorrectionB")
    return false;
}

// ---------------------------------------------------------------------------------------
// Image files

bool CKestraneDoc::IsImageFormatSupported(const CString& path)
{
    const CString ext = LowerExt(path);
    // These are the extensions GetImageFormatParams has a branch for; a new format has to be added
    // in both places. "tiff" is accepted beside "tif", but "jpeg" is not.
    return ext == "bmp" || ext == "tif" || ext == "tiff" || ext == "pcx" || ext == "jpg" || ext == "png";
}

bool CKestraneDoc::GetImageFormatParams(const CString& path, int /*bitsPerPixel*/, int* format, int* quality)
{
    DEF_TRY
    if (!format || !quality)
        return false;
    *quality = 2;
    const CString ext = LowerExt(path);
    if (ext == "bmp") {
        *format = IMG_FORMAT_BMP;
    } else if (ext == "tif" || ext == "tiff") {
        // A negative answer means no choice was made and ends the save; 1 selects PackBits, and
        // other answers the plain TIFF format.
        const int choice = DocDialogs().AskTiffOptions();
        if (choice < 0)
            return false;
        *format = choice == 1 ? IMG_FORMAT_TIFF_PACKBITS : IMG_FORMAT_TIFF;
    } else if (ext == "pcx") {
        *format = IMG_FORMAT_PCX;
    } else if (ext == "jpg") {
        // Level 0 gives 22950 / 100 = 229, level 5 gives 102 and level 9 gives 0. Higher levels
        // are held at 9, as level 10 would already give -25.
        const int level = DocDialogs().AskJpegOptions();
        if (level < 0)
            return false;
        *format = IMG_FORMAT_JPEG;
        *quality = (22950 - 2550 * std::min(level, 9)) / 100;
    } else if (ext == "png") {
        *format = IMG_FORMAT_PNG;
    } else {
        // False also stands for an unknown extension, not just for a cancelled options dialog, and
        // no message is shown here for either.
        return false;
    }
    return true;
    DEF_CATCH("CKestraneDoc::GetImageFormatParams")
    return false;
}

bool CKestraneDoc::SaveImage(const CString& path, const CString& fileName)
{
    DEF_TRY
    CString target = path;
    // An empty path asks the user for the file. Save Image As relies on this, and so does Save
    // Image while the document has no source image path.
    if (target.isEmpty()) {
        const bool onePage = m_Pages.size() == 1;
        SaveImageFileDialog dialog;
        dialog.filter = onePage ? LoadResString(IDS_FILTER_ONE_PAGE) + LoadResString(IDS_FILTER_ONE_PAGE_MORE)
                                : LoadResString(IDS_FILTER_PAGES) + LoadResString(IDS_FILTER_PAGES_MORE);
        // Several pages default to TIFF, the format written page by page below.
        dialog.defaultExt = onePage ? "bmp" : "tif";
        dialog.fileName = fileName;
        dialog.title = LoadResString(IDS_SAVE_IMAGE_TITLE);
        if (!DocDialogs().PromptSaveImageFile(dialog) || dialog.fileName.isEmpty())
            return false;
        target = dialog.fileName;
    }
    const LBitmapBase* first = GetBitmapPage(0);
    int format = 0;
    int quality = 2;
    // Asked after the file name is settled, because its extension selects the format and the
    // options dialog. A false answer leaves the file and the document as they were.
    if (!GetImageFormatParams(target, first ? first->GetBitsPerPixel() : 0, &format, &quality))
        return false;

    // Every page is checked, and the whole file written apart, before anything replaces the
    // file: a failure half-way would otherwise leave the user's scan cut short.
    CImagingProgress progress;
    int rc = IMG_SUCCESS;
    if (format == IMG_FORMAT_TIFF || format == IMG_FORMAT_TIFF_PACKBITS) {
        // Page after page, each decoded when its turn comes, so that a long document is
        // written within the memory budget of its page images.
        StatusReporter status([](int percent) { return LMyBitmap().StatusCallBack(percent); });
        qint64 pixelBytes = 0;
        for (const PAGEINFO* page : std::as_const(m_Pages)) {
            const BitmapInfo info = page->ImageInfo();
            // Each row is rounded up to whole bytes and the sum is kept in 64 bits: 1700 pixels at
            // 1 bit make 213 bytes a row, so 2200 rows add 468600. ImageInfo supplies the numbers
            // without decoding the page.
            pixelBytes += (qint64(info.width) * info.bitsPerPixel + 7) / 8 * info.height;
        }
        rc = imagefile::SaveTiffPages(QString::fromUtf8(target), format == IMG_FORMAT_TIFF_PACKBITS, int(m_Pages.size()),
                                      [this](int i) -> const BitmapData* {
                                          // Taken straight from the page and not through
                                          // GetBitmapPage, so saving does not disturb the paging
                                          // direction or start read-aheads. A page without pixels
                                          // is handed on as null.
                                          LMyBitmap& image = m_Pages[i]->Image();
                                          return image.IsAllocated() ? &image.Data() : nullptr;
                                      },
                                      status, pixelBytes);
    } else {
        // The other formats go through a list that takes in every page first; when a page cannot
        // be added, the save ends before the target has been written.
        LMyBitmapList list;
        for (PAGEINFO* page : std::as_const(m_Pages)) {
            rc = list.InsertItem(page->Image());
            if (rc != IMG_SUCCESS) {
                ReportImagingFailure(rc, 0);
                return false;
            }
        }
        list.EnableStatusCallBack(true);
        rc = list.Save(QString::fromUtf8(target), format, quality);
        list.EnableStatusCallBack(false);
    }
    if (rc != IMG_SUCCESS) {
        ReportImagingFailure(rc, 0);
        return false;
    }
    // Reached only after the file was written: a failed save keeps the images marked as modified
    // and the old source path.
    SetImageModified(false);
    m_strSourceImagePath = target;
    // The written file is now the user's own choice, so the next Save Image may write to it
    // without asking.
    m_bSourcePathFromFile = false;
    UpdateTitle();
    DocFrameLink().DocumentTitleChanged(this);
    return true;
    DEF_CATCH("CKestraneDoc::SaveImage")
    return false;
}

// ---------------------------------------------------------------------------------------
// Commands

void CKestraneDoc::OnFileSaveImage()
{
    // A path that a document file named was never chosen by this user: the user picks the
    // file to write instead of that one being overwritten.
    if (m_bSourcePathFromFile)
        OnFileSaveImageAs();
    else
        SaveImage(m_strSourceImagePath, CString());
}

void CKestraneDoc::OnUpdateFileSaveImage(CCmdUI* ui) { ui->Enable(IsImageModified()); }

void CKestraneDoc::OnFileSaveImageAs()
{
    // SaveImage does not mark the document itself; it is marked here, and only when the file was
    // written under the chosen name.
    if (SaveImage(CString(), CString()))
        SetModifiedFlag(true);
}

void CKestraneDoc::OnUpdateFileSaveImageAs(CCmdUI* ui) { ui->Enable(IsImageAvailable()); }

void CKestraneDoc::OnFileRevertImage()
{
    DEF_TRY
    if (m_strSourceImagePath.isEmpty())
        return;
    const QString question = FormatDocumentText(IDS_REVERT_IMAGE_QUESTION, QString::fromUtf8(m_strSourceImagePath));
    // No and Cancel are treated alike: both keep the edited images.
    if (YesNoCancelBox(question) != IDYES)
        return;
    // The views are told only when the file could be opened again.
    if (OpenImage(m_strSourceImagePath))
        UpdateAllViews(nullptr, {DocChangeKind::PageImages});
    DEF_CATCH("CKestraneDoc::OnFileRevertImage")
}

void CKestraneDoc::OnUpdateFileRevertImage(CCmdUI* ui)
{
    // Needs both a file to go back to and a change to take back.
    ui->Enable(!m_strSourceImagePath.isEmpty() && IsImageModified());
}
