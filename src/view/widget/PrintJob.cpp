/*
 * Turns a queue name into a QPrinter and paints a range of document pages onto it. A replaceable
 * factory makes the printer, falling back to a static one on the system's printers. The page loop
 * then runs one QPainter over the whole job, wrapping it in a new device context for each page and
 * leaving the drawing to the page renderer.
 */
#include "view/widget/PrintJob.h"

#include "platform/DeviceContext.h"
#include "platform/ProcessState.h"
#include "view/PageRenderer.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {
CPrinterFactory systemFactory;
ProcessGlobal<CPrinterFactory*> installed{nullptr};
}

std::unique_ptr<QPrinter> CPrinterFactory::MakePrinter(const QString& queue)
{
    if (queue.isEmpty())
        return std::make_unique<QPrinter>(QPrinter::HighResolution);
    const QPrinterInfo info = QPrinterInfo::printerInfo(queue);
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

CPrinterFactory& PrinterFactory() { return installed.get() ? *installed.get() : systemFactory; }
void SetPrinterFactory(CPrinterFactory* factory) { installed = factory; }

bool PrintPages(QPrinter& printer, const CPageRenderer& renderer, int pageCount, int type, int printMode)
{
    int first = 0;
    int last = pageCount - 1;
    // Qt counts pages from 1 and the renderer from 0. Pages 2 to 3 of 5 give first 1 and last 2;
    // an end beyond the document is cut to its last page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage() - 1;
        last = std::min(last, printer.toPage() - 1);
    }
    // An empty document or a range past its end counts as success, and no job is started.
    if (first > last)
        return true;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The painter starts at the printable area; the paper's corner lies the margin before it.
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const QRect printable = printer.pageRect(QPrinter::DevicePixel).toRect();
    DcDeviceInfo info;
    info.dpiX = printer.logicalDpiX();
    info.dpiY = printer.logicalDpiY();
    info.width = printable.width();
    info.height = printable.height();
    info.physicalWidth = paper.width();
    info.physicalHeight = paper.height();
    info.physicalOffset = CPoint(printable.left() - paper.left(), printable.top() - paper.top());
    info.printing = true;
    for (int page = first; page <= last; ++page) {
        // The painter already begins on a fresh sheet, so newPage comes only before the second and
        // later pages. A refusal ends the job with the earlier pages already painted.
        if (page > first && !printer.newPage()) {
            painter.end();
            return false;
        }
        CPainterDC dc(painter, info);
        renderer.DrawPrint(&dc, page, type, printMode, nullptr);
    }
    return painter.end();
}
