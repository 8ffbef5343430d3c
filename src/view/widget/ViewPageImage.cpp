// The page image's commands: flip, mirror, invert, brightness, contrast, rotations, the
// one-level undo, straightening from the reference points, cropping, trimming, the image's
// origin and colour correction. The document does the work and keeps the undo image; the view
// supplies what it knows (current page, frames, points, origin) and repaints.
#include "view/widget/KestraneView.h"

#include "dialogs/ImageChangeDialog.h"
#include "dialogs/ImageResolution.h"
#include "document/KestraneDoc.h"
#include "foundation/ErrorLog.h"
#include "platform/CommandUpdate.h"
#include "platform/UiService.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kQuarterPi = 0.7853981633974483; // atan(1)

} // namespace

// The result says whether the id belongs to the page image's commands, not whether anything
// changed: a command without a document or an image still returns true.
bool CKestraneView::OnPageImageCmd(unsigned id)
{
    CKestraneDoc* doc = GetDocument();
    switch (id) {
    case ID_IMAGE_FLIP:
    case ID_IMAGE_REVERSE:
    case ID_IMAGE_INVERT:
        DEF_TRY
        if (doc) {
            const int page = m_nCurrentPage;
            if (id == ID_IMAGE_FLIP)
                doc->FlipImage(page);
            else if (id == ID_IMAGE_REVERSE)
                doc->ReverseImage(page);
            else
                doc->InvertImage(page);
        }
        viewport()->update();
        DEF_CATCH("CKestraneView::OnImageFlip")
        return true;
    case ID_IMAGE_BRIGHTNESS: ChangeImage(CImageChangeDialog::BRIGHTNESS); return true;
    case ID_IMAGE_CONTRAST: ChangeImage(CImageChangeDialog::CONTRAST); return true;
    case ID_IMAGE_ROTATE_90: RotatePage(90, false); return true;
    case ID_IMAGE_ROTATE_180: RotatePage(180, false); return true;
    case ID_IMAGE_ROTATE_270: RotatePage(270, false); return true;
    case ID_IMAGE_ROTATE_ANY_ANGLE: RotatePage(0, true); return true;
    case ID_IMAGE_RESOLUTION: OnImageResolution(); return true;
    case ID_IMAGE_RESIZE: OnImageResize(); return true;
    case ID_IMAGE_UNDO: DoImageUndo(); return true;
    case ID_IMAGE_TRIM: DoImageTrim(); return true;
    case ID_IMAGE_RESET_BASE_POINT: DoImageResetBasePoint(); return true;
    case ID_TOOLBAR_DO_IMAGE_TRANSFORMATION: OnToolbarDoImageTransformation(); return true;
    default: return false;
    }
}

bool CKestraneView::OnUpdatePageImageCmd(CCmdUI& ui)
{
    DEF_TRY
    CKestraneDoc* doc = GetDocument();
    switch (ui.m_nID) {
    case ID_IMAGE_FLIP:
    case ID_IMAGE_REVERSE:
    case ID_IMAGE_INVERT:
    case ID_IMAGE_BRIGHTNESS:
    case ID_IMAGE_CONTRAST:
    case ID_IMAGE_ROTATE_90:
    case ID_IMAGE_ROTATE_180:
    case ID_IMAGE_ROTATE_270:
    case ID_IMAGE_ROTATE_ANY_ANGLE:
    case ID_IMAGE_RESOLUTION:
    case ID_IMAGE_RESIZE: ui.Enable(IsPageImageAvailable()); return true;
    case ID_IMAGE_UNDO: ui.Enable(doc && doc->IsPageUndo(m_nCurrentPage)); return true;
    case ID_IMAGE_TRIM: {
        const CPoint origin = GetPageBitmapPos();
        // Trimming needs the image's corner both left of and above the page's corner, the same
        // test DoImageTrim makes: (-5, -3) enables it, (-5, 0) does not.
        ui.Enable(IsPageImageAvailable() && origin.x < 0 && origin.y < 0);
        return true;
    }
    case ID_IMAGE_RESET_BASE_POINT: ui.Enable(IsPageImageAvailable() && GetPageBitmapPos() != CPoint(0, 0)); return true;
    case ID_TOOLBAR_DO_IMAGE_TRANSFORMATION:
        // One button serves four modes. Cropping and the colour corrections need a frame,
        // straightening needs exactly two reference points. In another mode the button is off,
        // matching OnToolbarDoImageTransformation, which then does nothing.
        switch (ProgramMode()) {
        case MODE_CROP:
        case MODE_COLCORRECTIONA:
        case MODE_COLCORRECTIONB: ui.Enable(IsPageImageAvailable() && !m_CropTool.IsEmpty()); break;
        case MODE_REFPOINTS: ui.Enable(IsPageImageAvailable() && m_RefPoints.size() == 2); break;
        default: ui.Enable(false); break;
        }
        return true;
    default: return false;
    }
    DEF_CATCH("CKestraneView::OnUpdatePageImageCmd")
    ui.Enable(false);
    return true;
}

void CKestraneView::ChangeImage(int kind)
{
    DEF_TRY
    CKestraneDoc* doc = GetDocument();
    LBitmapBase* image = doc ? doc->GetCurrentBitmap(m_nCurrentPage) : nullptr;
    if (!image)
        return;
    // The dialog only previews: the document applies the value, keeping the image for undo.
    CImageChangeDialog dialog(CImageChangeDialog::Kind(kind), image, this);
    if (dialog.DoModal() != IDOK)
        return;
    // A kind other than BRIGHTNESS is applied as contrast, so a new dialog kind needs its own
    // branch here. The repaint follows only when the document reports success.
    const bool done = kind == CImageChangeDialog::BRIGHTNESS ? doc->SetImageBrightness(m_nCurrentPage, dialog.m_nValue)
                                                             : doc->SetImageContrast(m_nCurrentPage, dialog.m_nValue);
    if (done)
        viewport()->update();
    DEF_CATCH("CKestraneView::ChangeImage")
}

void CKestraneView::RotatePage(int degrees, bool withDialog)
{
    DEF_TRY
    CKestraneDoc* doc = GetDocument();
    if (!doc)
        return;
    // The document takes hundredths of a degree: 90 becomes 9000. With the dialog this is just the
    // starting value, in the same unit, and the dialog's m_nValue replaces it on OK.
    int hundredths = degrees * 100;
    if (withDialog) {
        LBitmapBase* image = doc->GetCurrentBitmap(m_nCurrentPage);
        if (!image)
            return;
        CImageChangeDialog dialog(CImageChangeDialog::ROTATE, image, this);
        dialog.m_nValue = hundredths;
        if (dialog.DoModal() != IDOK)
            return;
        hundredths = dialog.m_nValue;
    }
    if (doc->RotatePageHundredths(m_nCurrentPage, hundredths))
        viewport()->update();
    DEF_CATCH("CKestraneView::RotatePage")
}

void CKestraneView::OnImageResolution()
{
    DEF_TRY
    CKestraneDoc* doc = GetDocument();
    if (!doc || !IsPageImageAvailable())
        return;
    CImageResolution dialog;
    // Only the horizontal resolution is offered, and the answer goes to both axes: a page of 200
    // by 100 confirmed with 300 becomes 300 by 300.
    dialog.SetResolution(doc->GetPageResolution(m_nCurrentPage).x);
    if (dialog.DoModal(this) != IDOK)
        return;
    const int dpi = dialog.GetResolution();
    if (dpi <= 0)
        return;
    const CPoint both(dpi, dpi);
    doc->SetPageResolution(m_nCurrentPage, &both);
    UpdatePrinterSettings();
    viewport()->update();
    DEF_CATCH("CKestraneView::OnImageResolution")
}

void CKestraneView::OnImageResize()
{
    DEF_TRY
    CKestraneDoc* doc = GetDocument();
    if (!doc || !IsPageImageAvailable())
        return;
    const CPoint dpi = doc->GetPageResolution(m_nCurrentPage);
    const CPoint size = GetPageSize();
    const CRect sheet = m_geometry.SheetPageRect();
    const CRect printable = m_geometry.PrintablePageRect();
    CResizeDlg dialog;
    if (!dialog.SetImage(size.x, size.y, dpi.x, dpi.y, sheet.Width(), sheet.Height(), printable.Width(),
                         printable.Height()))
        return;
    if (dialog.DoModal(this) != IDOK)
        return;
    CPoint resolution;
    int fit = 0;
    dialog.GetNewResolution(&resolution.x, &resolution.y, &fit);
    if (resolution.x <= 0 || resolution.y <= 0)
        return;
    doc->SetPageResolution(m_nCurrentPage, &resolution);
    UpdatePrinterSettings();
    // This must come after SetPageResolution and UpdatePrinterSettings, because the printable
    // rectangle and PageToUnit have to answer for the resolution just set, not for the old one.
    if (fit) {
        // The printable corner in page pixels at the new resolution.
        CPoint corner = m_geometry.PrintablePageRect().TopLeft();
        PageToUnit(&corner);
        SetPageBitmapPos(&corner);
    }
    viewport()->update();
    DEF_CATCH("CKestraneView::OnImageResize")
}

void CKestraneView::DoImageUndo()
{
    DEF_TRY
    CKestraneDoc* doc = GetDocument();
    if (!doc || !doc->IsPageUndo(m_nCurrentPage))
        return;
    doc->UndoPage(m_nCurrentPage);
    viewport()->update();
    DEF_CATCH("CKestraneView::DoImageUndo")
}

// The angle is in radians. The swap puts the left point in p0, so the result lies between minus
// and plus a right angle. A line from (0, 0) to (100, -100) rises and gives the equivalent of +45
// degrees. Without exactly two points the result is 0.0.
double CKestraneView::GetRotationAngle() const
{
    if (m_RefPoints.size() != 2)
        return 0.0;
    // The point set second comes first and keeps that place on equal x.
    CPoint p0 = m_RefPoints[1]->GetPagePoint();
    CPoint p1 = m_RefPoints[0]->GetPagePoint();
    if (p1.x < p0.x)
        std::swap(p0, p1);
    // Page y grows downwards: a line rising to the right has a positive angle.
    return -std::atan2(double(p1.y - p0.y), double(p1.x - p0.x));
}

void CKestraneView::DoImageStraighten()
{
    DEF_TRY
    CKestraneDoc* doc = GetDocument();
    // Zero covers three cases: no pair of points, a level line and two equal points. The page is
    // then not rotated and the points stay.
    const double a = GetRotationAngle();
    if (!doc || a == 0.0)
        return;
    // Under 45 degrees the line becomes horizontal, from 45 on vertical.
    double rotation = a;
    // A line at 60 degrees gives 60 - 90 = -30, one at -60 gives +30, and one at 10 keeps 10, so
    // the turn is at most 45 degrees either way.
    if (a >= kQuarterPi)
        rotation = a - 2 * kQuarterPi;
    else if (a <= -kQuarterPi)
        rotation = a + 2 * kQuarterPi;
    // This call takes radians, unlike RotatePageHundredths. The points are deleted only after a
    // successful turn, since they mark places on the image as it was before.
    if (!doc->RotatePage(m_nCurrentPage, rotation))
        return;
    DeleteRefPoints(false);
    viewport()->update();
    DEF_CATCH("CKestraneView::DoImageStraighten")
}

void CKestraneView::DoImageResetBasePoint()
{
    DEF_TRY
    SetPageBitmapPos(0, 0);
    SetModifiedFlag();
    viewport()->update();
    DEF_CATCH("CKestraneView::DoImageResetBasePoint")
}

void CKestraneView::DoImageCrop()
{
    DEF_TRY
    CKestraneDoc* doc = GetDocument();
    if (!doc || m_CropTool.IsEmpty())
        return;
    const CPoint unitOrigin = GetPageBitmapPos();
    // A second copy is converted, as the unit values are needed again for the new origin.
    CPoint origin = unitOrigin;
    UnitToPage(&origin);
    CRect shifted = m_CropTool.GetRect();
    // Makes the frame relative to the image's corner. With the corner at page (10, 20), a frame
    // from (50, 60) to (150, 160) becomes (40, 40) to (140, 140).
    shifted.OffsetRect(-origin.x, -origin.y);
    const CRect inImage = PageToImagePixels(shifted);
    // The document keeps the part on the image: a frame past the image's left or top edge
    // starts the kept part at the edge, so the origin moves only as far as the kept part.
    CPoint move(std::max(shifted.left, 0), std::max(shifted.top, 0));
    // Worked out before DoCropPage changes the image. A frame that starts 40 page pixels right of
    // the image's corner moves the origin by that distance, so the kept part stays where it was on
    // the page; one that starts at -15 moves it by 0.
    PageToUnit(&move);
    if (!doc->DoCropPage(m_nCurrentPage, &inImage))
        return;
    m_CropTool.Kill();
    SetPageBitmapPos(unitOrigin.x + move.x, unitOrigin.y + move.y);
    viewport()->update();
    DEF_CATCH("CKestraneView::DoImageCrop")
}

void CKestraneView::DoImageTrim()
{
    DEF_TRY
    CKestraneDoc* doc = GetDocument();
    const CPoint unitOrigin = GetPageBitmapPos();
    if (!doc || unitOrigin.x >= 0 || unitOrigin.y >= 0)
        return;
    CPoint origin = unitOrigin;
    UnitToPage(&origin);
    origin = PageToImagePixels(origin);
    const CPoint size = GetPageSize();
    // The origin is negative here, so the rectangle starts inside the image. With an origin of
    // (-5, -3) in image pixels and a size of 100 by 80 it runs from (5, 3) to (105, 83).
    const CRect keep(-origin.x, -origin.y, -origin.x + size.x, -origin.y + size.y);
    if (!doc->DoCropPage(m_nCurrentPage, &keep))
        return;
    m_CropTool.Kill();
    // What lay left of and above the page is gone, so the image's new corner coincides with the
    // page's.
    SetPageBitmapPos(0, 0);
    viewport()->update();
    DEF_CATCH("CKestraneView::DoImageTrim")
}

void CKestraneView::DoImageColorCorrection(int kind)
{
    DEF_TRY
    CKestraneDoc* doc = GetDocument();
    if (!doc || m_CropTool.IsEmpty())
        return;
    CPoint origin = GetPageBitmapPos();
    UnitToPage(&origin);
    CRect shifted = m_CropTool.GetRect();
    // The same shift as in DoImageCrop, since the document takes the frame in the image's own
    // pixels. The origin is only read here and stays where it is.
    shifted.OffsetRect(-origin.x, -origin.y);
    const CRect inImage = PageToImagePixels(shifted);
    // Kind 0 is correction A and any other value B. If the document reports failure, the frame
    // stays on the page.
    const bool done = kind == 0 ? doc->DoColorCorrectionA(m_nCurrentPage, &inImage)
                                : doc->DoColorCorrectionB(m_nCurrentPage, &inImage);
    if (!done)
        return;
    m_CropTool.Kill();
    viewport()->update();
    DEF_CATCH("CKestraneView::DoImageColorCorrection")
}

void CKestraneView::OnToolbarDoImageTransformation()
{
    switch (ProgramMode()) {
    case MODE_CROP: DoImageCrop(); break;
    case MODE_REFPOINTS: DoImageStraighten(); break;
    case MODE_COLCORRECTIONA: DoImageColorCorrection(0); break;
    case MODE_COLCORRECTIONB: DoImageColorCorrection(1); break;
    default: break;
    }
}
