// Print jobs on QPrinter: the printer a job goes to, and the pages painted onto it by the page
// renderer. Preview and printing share the painting.
#pragma once

#include <QString>

#include <memory>

class CPageRenderer;
class QPrinter;

class CPrinterFactory {
public:
    virtual ~CPrinterFactory() = default;
    // A printer on the named queue, or on the selected one for an empty name; null when no
    // such queue exists.
    virtual std::unique_ptr<QPrinter> MakePrinter(const QString& queue);
};

// The installed factory, or one on the system's printers.
CPrinterFactory& PrinterFactory();
// Installs a factory (not owned); nullptr goes back to the system's.
void SetPrinterFactory(CPrinterFactory* factory);

// Paints the printer's page range (the whole document when none is set) for a print type and
// mode. False when the job cannot start on the printer.
bool PrintPages(QPrinter& printer, const CPageRenderer& renderer, int pageCount, int type, int printMode);
