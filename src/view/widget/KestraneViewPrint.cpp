// The form view's printing, print preview and page rendering: the commands and the framework's
// print job on QPrinter, with the pages drawn by the page renderer.
#include "view/widget/KestraneView.h"

#include "document/KestraneDoc.h"
#include "foundation/ErrorLog.h"
#include "foundation/MyProcs.h"
#include "platform/LanguageResources.h"
#include "platform/Progress.h"
#include "platform/UiService.h"
#include "view/PageRenderer.h"
#include "view/ViewRelay.h"
#include "view/widget/PrintJob.h"

#include <QFile>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <cstdio>

namespace {

// The renderer takes resolutions as a CPoint, so the width goes into x and the height into y.
CPoint PrinterResolution()
{
    const CSize r = ViewRelay().GetPrinterResolution();
    return CPoint(r.cx, r.cy);
}

// Three decimals are kept, so 12.5 becomes "12.500". The options dialog edits this text, and
// OnFilePrint turns it back into a number afterwards.
CString FormatOffset(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return CString(text);
}

// The job could not start: a queue that went away, or a printer that refuses the job.
void ReportPrintFailure(const QPrinter* printer, const QString& queue)
{
    // The printer's own name wins and the queue is only the fallback. With a null printer and an
    // empty queue the message carries an empty name.
    const QString name = printer && !printer->printerName().isEmpty() ? printer->printerName() : queue;
    ErrorBox(ResString(IDS_PRINT_FAILED).replace(QLatin1String("%1"), name));
}

} // namespace

// The two branches make the same renderer call and differ only in who handles a failure: for
// PRINTTYPE_PDF an exception travels on to the caller, for the other types it is caught here.
void CKestraneView::DrawPrint(CDC* dc, int page, int type, CPDFDocumentDriver* driver)
{
    if (type == PRINTTYPE_PDF) {
        // A failure of the PDF writer ends the whole Save as PDF, which reports it.
        CPageRenderer(m_pages).DrawPrint(dc, page, type, m_nPrintMode, driver);
        return;
    }
    DEF_TRY
    CPageRenderer(m_pages).DrawPrint(dc, page, type, m_nPrintMode, driver);
    DEF_CATCH("CKestraneView::DrawPrint")
}

CSize CKestraneView::GetPageSizeFromResolution(const CPoint* resolution, const CPoint* printerResolution)
{
    // A null argument gives the same empty size as a caught failure, so a caller can't tell the
    // two apart by the result.
    DEF_TRY
    if (!resolution || !printerResolution)
        return CSize(0, 0);
    UpdatePrinterSettings();
    return CPageRenderer(m_pages).GetPageSizeFromResolution(*resolution, *printerResolution);
    DEF_CATCH("CKestraneView::GetPageSizeFromResolution")
    return CSize(0, 0);
}

void CKestraneView::DrawOnImagePage(CDC* dc, int page, const CPoint* printerResolution)
{
    // A null resolution draws nothing and reports nothing. Printer settings are not refreshed
    // here, unlike in the functions that return sizes or bitmaps.
    DEF_TRY
    if (printerResolution)
        CPageRenderer(m_pages).DrawOnImagePage(dc, page, *printerResolution);
    DEF_CATCH("CKestraneView::DrawOnImagePage")
}

bool CKestraneView::GetPageAsBitmap(int page, LBitmapBase* bitmap)
{
    DEF_TRY
    CWaitCursor wait;
    // The settings are refreshed before the resolution is fetched and the page is rendered. The
    // wait cursor lasts until the function returns, because it is a local object.
    UpdatePrinterSettings();
    return CPageRenderer(m_pages).GetPageAsBitmap(page, bitmap, PrinterResolution());
    DEF_CATCH("CKestraneView::GetPageAsBitmap")
    return false;
}

bool CKestraneView::GetDocumentAsBitmapList(LBitmapList* list)
{
    DEF_TRY
    CWaitCursor wait;
    UpdatePrinterSettings();
    return CPageRenderer(m_pages).GetDocumentAsBitmapList(list, PrinterResolution());
    DEF_CATCH("CKestraneView::GetDocumentAsBitmapList")
    return false;
}

// There is no page argument: the metafile shows m_nCurrentPage.
bool CKestraneView::GetAsEmf(const CString& path)
{
    DEF_TRY
    CWaitCursor wait;
    UpdatePrinterSettings();
    return CPageRenderer(m_pages).GetAsEmf(m_nCurrentPage, path, PrinterResolution());
    DEF_CATCH("CKestraneView::GetAsEmf")
    return false;
}

// Runs two dialogs in turn, first the print options and then the printer dialog. The offset and
// mode from the first are stored before the second opens, so cancelling the printer dialog keeps
// them.
void CKestraneView::OnFilePrint()
{
    DEF_TRY
    CKestraneDoc* doc = GetDocument();
    if (!doc)
        return;
    CViewRelay& relay = ViewRelay();
    // The offset is kept in text units for the later comparison, while the dialog shows it in the
    // current unit.
    const CPoint offset = doc->GetPrintOffset();
    CString x = FormatOffset(relay.TextunitToCurrent(offset.x));
    CString y = FormatOffset(relay.TextunitToCurrent(offset.y));
    // The dialog works on a copy, so cancelling it leaves m_nPrintMode as it was.
    int mode = m_nPrintMode;
    if (!relay.RunPrintOptions(x, y, mode))
        return;
    // Both start at zero so that they have a defined value whatever StrToDouble does with the
    // text.
    double dx = 0;
    double dy = 0;
    StrToDouble(x, &dx);
    StrToDouble(y, &dy);
    const CPoint changed(relay.CurrentToTextunit(dx), relay.CurrentToTextunit(dy));
    // The offset belongs to the document, so a real change marks the document modified. Confirming
    // the dialog with the same offset does not.
    doc->SetPrintOffset(changed);
    if (changed != offset)
        doc->SetModifiedFlag(true);
    // A mode outside PRINTMODE_OBJECTS to PRINTMODE_IMAGE falls back to PRINTMODE_OBJECTS.
    m_nPrintMode = mode >= PRINTMODE_OBJECTS && mode <= PRINTMODE_IMAGE ? mode : PRINTMODE_OBJECTS;

    // An empty name asks for the selected printer. The system's factory always makes one for it,
    // but an installed factory may return null.
    std::unique_ptr<QPrinter> printer = PrinterFactory().MakePrinter(QString());
    if (!printer) {
        ReportPrintFailure(nullptr, QString());
        return;
    }
    QPrintDialog dialog(printer.get(), this);
    // Dialog pages count from 1. The upper limit is held at 1 or more so that an empty document
    // still gives a valid range; PrintPages then finds nothing to print and succeeds.
    dialog.setMinMax(1, std::max(1, GetPageCount()));
    ModalRequest request;
    request.name = QStringLiteral("PrintDialog");
    request.dialog = &dialog;
    // The callback refers to the local dialog and maps Qt's result to the IDOK or IDCANCEL that is
    // tested below.
    request.run = [&dialog] { return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL; };
    if (Ui().DoModal(request) != IDOK)
        return;
    UpdatePrinterSettings();
    if (!PrintPages(*printer, CPageRenderer(m_pages), GetPageCount(), PRINTTYPE_PRINTER, m_nPrintMode))
        ReportPrintFailure(printer.get(), QString());
    DEF_CATCH("CKestraneView::OnFilePrint")
}

void CKestraneView::OnFilePrintPreview()
{
    DEF_TRY
    m_nPrintMode = PRINTMODE_ALL;
    // Preview sets m_nPrintMode to PRINTMODE_ALL, and the member keeps that value after the dialog
    // closes.
    std::unique_ptr<QPrinter> printer = PrinterFactory().MakePrinter(QString());
    if (!printer) {
        ReportPrintFailure(nullptr, QString());
        return;
    }
    QPrintPreviewDialog dialog(printer.get(), this);
    // Qt emits this signal whenever the preview needs its pages again, for instance after a change
    // of paper or orientation. Settings and page count are therefore read on each request instead
    // of once up front.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) {
        UpdatePrinterSettings();
        PrintPages(*target, CPageRenderer(m_pages), GetPageCount(), PRINTTYPE_PREVIEW, m_nPrintMode);
    });
    ModalRequest request;
    request.name = QStringLiteral("PrintPreview");
    request.dialog = &dialog;
    request.run = [&dialog] { return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL; };
    // The result is not used, since nothing depends on how the preview was closed.
    Ui().DoModal(request);
    DEF_CATCH("CKestraneView::OnFilePrintPreview")
}

void CKestraneView::OnFilePrintDirect()
{
    DEF_TRY
    m_nPrintMode = PRINTMODE_ALL;
    // The job goes to this queue without any dialog. A name that matches no queue gives a null
    // printer and the failure message; an empty one means the selected printer.
    const QString queue = ViewRelay().GetPrintToPrinter();
    std::unique_ptr<QPrinter> printer = PrinterFactory().MakePrinter(queue);
    if (!printer) {
        ReportPrintFailure(nullptr, queue);
        return;
    }
    UpdatePrinterSettings();
    // The queue name is passed along too, so the message can still name the target when the
    // printer has no name of its own.
    if (!PrintPages(*printer, CPageRenderer(m_pages), GetPageCount(), PRINTTYPE_PRINTER, m_nPrintMode))
        ReportPrintFailure(printer.get(), queue);
    DEF_CATCH("CKestraneView::OnFilePrintDirect")
}
