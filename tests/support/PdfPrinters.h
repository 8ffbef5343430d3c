// Printers for tests that print to PDF files in the test's folder, one file per printer made,
// remembering the queue each was asked for; and what poppler reads back from such a file.
// Header-only, because the shared support library links the platform alone; test folders
// whose library links the view's widgets can include it.
#pragma once

#include "support/TestEnv.h"
#include "view/widget/PrintJob.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <memory>

class PdfPrinterFactory final : public CPrinterFactory {
public:
    PdfPrinterFactory() { SetPrinterFactory(this); }
    ~PdfPrinterFactory() override { SetPrinterFactory(nullptr); }
    PdfPrinterFactory(const PdfPrinterFactory&) = delete;
    PdfPrinterFactory& operator=(const PdfPrinterFactory&) = delete;

    // A queue of this name has gone away: no printer for it.
    QString vanished = QStringLiteral("vanished");

    std::unique_ptr<QPrinter> MakePrinter(const QString& queue) override
    {
        queues.append(queue);
        if (queue == vanished)
            return nullptr;
        return Make();
    }
    std::unique_ptr<QPrinter> Make()
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(testenv::Root() + QStringLiteral("/job%1.pdf").arg(files.size()));
        printer->setResolution(300);
        printer->setPageSize(QPageSize(QPageSize::Letter));
        printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        files.append(printer->outputFileName());
        return printer;
    }

    QStringList queues;
    QStringList files;
};

namespace pdftest {

// The page count pdfinfo reads; -1 when it cannot read the file.
inline int PageCount(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return -1;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Page `page` (from 1) as pdftoppm draws it at that resolution, without smoothing; a null
// image when it cannot.
inline QImage Rendered(const QString& pdf, int page = 1, int dpi = 300)
{
    const QString prefix = pdf + QStringLiteral("-page%1-%2").arg(page).arg(dpi);
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-aa"), QStringLiteral("no"),
             QStringLiteral("-aaVector"), QStringLiteral("no"), QStringLiteral("-f"), QString::number(page),
             QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf,
             prefix});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QImage();
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

} // namespace pdftest
