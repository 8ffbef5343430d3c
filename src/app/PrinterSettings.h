// The selected printer: its metrics as the view, printing and the PDF export use them, the
// choice kept between runs under "Printer", and the provider that asks the print system
// (replaced by fakes in tests).
#pragma once

#include "platform/Geometry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

struct PrinterMetrics {
    std::int32_t dpiX = 96, dpiY = 96;
    std::int32_t pageWidth = 816, pageHeight = 1056;   // printer pixels
    std::int32_t offsetX = 0, offsetY = 0;             // printer pixels
    std::int32_t widthMM = 216, heightMM = 279;
    bool operator==(const PrinterMetrics&) const = default;

    // Zero resolutions, page sizes or millimetre sizes, which some drivers report, take the
    // values a printer of US Letter at that resolution would have.
    void RepairZeros();
};

// The chosen queue and page set-up. Stored as two records: "DEVNAMES" the queue name
// (UTF-8, NUL-terminated, at most kMaxNamesSize bytes) and "DEVMODE" seven words (version,
// page size id, orientation, resolution, copies, duplex, colour mode), each preceded by its
// size ("DEVNAMESSIZE", "DEVMODESIZE").
struct PrinterChoice {
    static constexpr int kModeVersion = 1;
    static constexpr int kModeSize = 28;
    static constexpr int kMaxNamesSize = 1024;
    QString queue;
    std::int32_t pageSizeId = -1;   // QPageSize::PageSizeId; -1 the queue's default
    std::int32_t orientation = 0;   // 0 portrait, 1 landscape
    std::int32_t resolution = 0;    // 0 the queue's default
    std::int32_t copies = 1;
    std::int32_t duplex = 0;
    std::int32_t colorMode = 1;
    bool operator==(const PrinterChoice&) const = default;

    QByteArray ModeBytes() const;
    QByteArray NamesBytes() const;
    // Nothing when the size read before it was not what the record can be.
    static std::optional<PrinterChoice> FromBytes(const QByteArray& mode, const QByteArray& names);
};

// Reads the stored choice; nothing when either record is missing or does not fit.
std::optional<PrinterChoice> ReadPrinterChoice();
void WritePrinterChoice(const PrinterChoice& choice);

class CPrinterProvider {
public:
    virtual ~CPrinterProvider() = default;
    // The system's default queue; "" when there is no printer.
    virtual QString DefaultQueue() = 0;
    virtual bool QueueExists(const QString& queue) = 0;
    // Every queue, in the print system's order.
    virtual QStringList Queues() { return {}; }
    // The metrics of the queue with the choice's page set-up; nothing when it gives none.
    virtual std::optional<PrinterMetrics> Metrics(const PrinterChoice& choice) = 0;
    // The page set-up dialog; false on Cancel.
    virtual bool PageSetup(PrinterChoice& choice) = 0;
};

// The provider over Qt's print support.
CPrinterProvider& SystemPrinterProvider();
