/*
 * Turns a stored printer choice into page measurements and keeps that choice in the profile as two
 * binary records. Metrics and PageSetup both put the choice on a temporary QPrinter through
 * ApplyChoice, so the numbers and the dialog start from the same set-up. Writing goes from
 * ModeBytes and NamesBytes to the profile; reading checks the stored sizes, fetches the bytes and
 * hands them to FromBytes. RepairZeros is a separate step that Metrics does not run itself.
 */
#include "app/PrinterSettings.h"

#include "app/Profile.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QtEndian>

#include <cmath>

namespace {
// Halves go towards positive infinity: 2.5 gives floor(3.0) = 3, and -2.5 gives floor(-2.0) = -2,
// where std::round would give -3.
std::int32_t RoundHalfUp(double x) { return std::int32_t(std::floor(x + 0.5)); }

const QString kPrinter = QString::fromLatin1(Profile::kPrinterSection);

void ApplyChoice(QPrinter& printer, const PrinterChoice& choice)
{
    // The range test comes before the cast to the enum, so -1 or a stray stored number leaves the
    // printer's own page size in place.
    if (choice.pageSizeId >= 0 && choice.pageSizeId <= int(QPageSize::LastPageSize))
        printer.setPageSize(QPageSize(QPageSize::PageSizeId(choice.pageSizeId)));
    printer.setPageOrientation(choice.orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    // With 0 the printer keeps the resolution it was constructed with.
    if (choice.resolution > 0)
        printer.setResolution(choice.resolution);
    // A stored count of 0 or less still prints one copy.
    printer.setCopyCount(std::max(1, int(choice.copies)));
    printer.setDuplex(choice.duplex ? QPrinter::DuplexAuto : QPrinter::DuplexNone);
    printer.setColorMode(choice.colorMode ? QPrinter::Color : QPrinter::GrayScale);
}

// Holds no state: each call asks Qt again, so queues added or removed while the program runs are
// noticed.
class QtPrinterProvider final : public CPrinterProvider {
public:
    QString DefaultQueue() override
    {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        return info.isNull() ? QString() : info.printerName();
    }
    QStringList Queues() override { return QPrinterInfo::availablePrinterNames(); }
    bool QueueExists(const QString& queue) override
    {
        return !queue.isEmpty() && QPrinterInfo::availablePrinterNames().contains(queue);
    }
    std::optional<PrinterMetrics> Metrics(const PrinterChoice& choice) override
    {
        const QPrinterInfo info = QPrinterInfo::printerInfo(choice.queue);
        if (info.isNull())
            return std::nullopt;
        QPrinter printer(info, QPrinter::HighResolution);
        ApplyChoice(printer, choice);
        const int dpi = printer.resolution();
        const QPageLayout layout = printer.pageLayout();
        // Both rectangles are in pixels at the same resolution, and the printable one is placed
        // relative to the sheet. At 600 dpi a portrait Letter sheet is 8.5 * 600 = 5100 wide, and
        // a quarter-inch left margin gives an offsetX of 150.
        const QRect full = layout.fullRectPixels(dpi);
        const QRect paint = layout.paintRectPixels(dpi);
        // The millimetre sizes describe the printable area, while pageWidth and pageHeight
        // describe the whole sheet.
        const QRectF mm = layout.paintRect(QPageLayout::Millimeter);
        PrinterMetrics m;
        m.dpiX = m.dpiY = dpi;
        m.pageWidth = full.width();
        m.pageHeight = full.height();
        m.offsetX = paint.left();
        m.offsetY = paint.top();
        m.widthMM = RoundHalfUp(mm.width());
        m.heightMM = RoundHalfUp(mm.height());
        return m;
    }
    bool PageSetup(PrinterChoice& choice) override
    {
        const QPrinterInfo info = QPrinterInfo::printerInfo(choice.queue);
        QPrinter printer(info, QPrinter::HighResolution);
        ApplyChoice(printer, choice);
        QPageSetupDialog dialog(&printer);
        // The dialog edits only the temporary printer, so Cancel leaves the caller's choice
        // untouched.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // Queue, page size and orientation are copied back; resolution, copies, duplex and colour
        // mode keep the values they came with.
        choice.queue = printer.printerName();
        choice.pageSizeId = int(printer.pageLayout().pageSize().id());
        choice.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
        return true;
    }
};
}

void PrinterMetrics::RepairZeros()
{
    // The resolution comes first because the page size below is computed from it. One zero
    // replaces both values, so the pair stays consistent.
    if (dpiX == 0 || dpiY == 0)
        dpiX = dpiY = 96;
    if (pageWidth == 0 || pageHeight == 0) {
        // At 600 dpi this gives 5100 by 6600; at the fallback of 96 it gives 816 by 1056, the
        // defaults of the struct.
        pageWidth = RoundHalfUp(dpiX * 8.5);
        pageHeight = RoundHalfUp(dpiY * 11.0);
    }
    if (widthMM == 0 || heightMM == 0) {
        widthMM = 216;
        heightMM = 279;
    }
}

QByteArray PrinterChoice::ModeBytes() const
{
    QByteArray bytes(kModeSize, '\0');
    // The order must match the indexes in FromBytes: word i lies at byte 4 * i, so the last of the
    // seven fills bytes 24 to 27.
    const std::int32_t words[] = {kModeVersion, pageSizeId, orientation, resolution, copies, duplex, colorMode};
    for (int i = 0; i < 7; ++i)
        qToLittleEndian<std::int32_t>(words[i], bytes.data() + 4 * i);
    return bytes;
}

// The name is cut to 1023 bytes to leave room for the terminator. An empty queue still gives one
// byte, which FromBytes accepts.
QByteArray PrinterChoice::NamesBytes() const { return queue.toUtf8().left(kMaxNamesSize - 1) + '\0'; }

std::optional<PrinterChoice> PrinterChoice::FromBytes(const QByteArray& mode, const QByteArray& names)
{
    if (mode.size() != kModeSize || names.isEmpty() || names.size() > kMaxNamesSize || !names.endsWith('\0'))
        return std::nullopt;
    std::int32_t words[7];
    for (int i = 0; i < 7; ++i)
        words[i] = qFromLittleEndian<std::int32_t>(mode.constData() + 4 * i);
    if (words[0] != kModeVersion)
        return std::nullopt;
    PrinterChoice choice;
    // Reading stops at the first NUL, which the endsWith test above guarantees to exist.
    choice.queue = QString::fromUtf8(names.constData());
    choice.pageSizeId = words[1];
    choice.orientation = words[2];
    choice.resolution = words[3];
    choice.copies = words[4];
    choice.duplex = words[5];
    choice.colorMode = words[6];
    return choice;
}

std::optional<PrinterChoice> ReadPrinterChoice()
{
    // The sizes are checked before a buffer of that size is made.
    const int modeSize = Profile::GetInt(kPrinter, QStringLiteral("DEVMODESIZE"), -1);
    // The default of -1 makes a missing size entry fail the test below.
    const int namesSize = Profile::GetInt(kPrinter, QStringLiteral("DEVNAMESSIZE"), -1);
    if (modeSize != PrinterChoice::kModeSize || namesSize <= 0 || namesSize > PrinterChoice::kMaxNamesSize)
        return std::nullopt;
    QByteArray mode(modeSize, '\0');
    QByteArray names(namesSize, '\0');
    if (!Profile::GetProfileData(kPrinter, QStringLiteral("DEVMODE"), mode.data(), std::size_t(modeSize))
        || !Profile::GetProfileData(kPrinter, QStringLiteral("DEVNAMES"), names.data(), std::size_t(namesSize)))
        return std::nullopt;
    return PrinterChoice::FromBytes(mode, names);
}

void WritePrinterChoice(const PrinterChoice& choice)
{
    const QByteArray mode = choice.ModeBytes();
    const QByteArray names = choice.NamesBytes();
    // Each size is taken from the array stored after it, because reading rejects a record whose
    // length differs from its size entry.
    Profile::WriteInt(kPrinter, QStringLiteral("DEVMODESIZE"), int(mode.size()));
    Profile::WriteProfileData(kPrinter, QStringLiteral("DEVMODE"), mode.constData(), std::size_t(mode.size()));
    Profile::WriteInt(kPrinter, QStringLiteral("DEVNAMESSIZE"), int(names.size()));
    Profile::WriteProfileData(kPrinter, QStringLiteral("DEVNAMES"), names.constData(), std::size_t(names.size()));
}

CPrinterProvider& SystemPrinterProvider()
{
    // Built on the first call and kept until the program ends; callers borrow it and must not
    // delete it.
    static QtPrinterProvider provider;
    return provider;
}
