// The printer metrics through fake printers, and the printer choice kept between runs.
#include "app/AppFixture.h"
#include "app/Profile.h"

#include <gtest/gtest.h>

namespace {
// Puts the values in the order of the struct: resolution, page size in pixels, offset, then size
// in millimetres.
PrinterMetrics Metrics(std::int32_t dpiX, std::int32_t dpiY, std::int32_t w, std::int32_t h, std::int32_t ox,
                       std::int32_t oy, std::int32_t mmW, std::int32_t mmH)
{
    return PrinterMetrics{dpiX, dpiY, w, h, ox, oy, mmW, mmH};
}
}

class PrinterTest : public AppTest {};

// A zero in one value of a pair replaces both. With 0 x 300 dpi the resolution becomes 96 x 96 and
// the page 8.5 x 11 inches at that, 816 x 1056, while offset and millimetres stay. A zero page
// height alone gives 8.5 * 300 = 2550 by 11 * 200 = 2200. A zero width in millimetres gives 216 x
// 279.
TEST_F(PrinterTest, MetricsWithTheirZeroRepairs)
{
    struct Row {
        const char* name;
        std::optional<PrinterMetrics> reported;   // nothing: no printer at all
        PrinterMetrics expected;
    };
    const Row rows[] = {
        {"no printer", std::nullopt, Metrics(96, 96, 816, 1056, 0, 0, 216, 279)},
        {"600 dpi A4", Metrics(600, 600, 4961, 7016, 100, 120, 201, 284), Metrics(600, 600, 4961, 7016, 100, 120, 201, 284)},
        {"0 dpi", Metrics(0, 300, 0, 0, 5, 6, 210, 297), Metrics(96, 96, 816, 1056, 5, 6, 210, 297)},
        {"zero page size", Metrics(300, 200, 2480, 0, 0, 0, 210, 297), Metrics(300, 200, 2550, 2200, 0, 0, 210, 297)},
        {"zero millimetres", Metrics(300, 300, 2480, 3508, 0, 0, 0, 297), Metrics(300, 300, 2480, 3508, 0, 0, 216, 279)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The fake printers outlast each run, so the row before must not leave its queue behind
        // for the row without a printer.
        printers.queues.clear();
        printers.defaultQueue.clear();
        if (row.reported) {
            printers.defaultQueue = QStringLiteral("office");
            printers.queues[printers.defaultQueue] = *row.reported;
        }
        Start();
        EXPECT_EQ(app->GetPrinterMetrics(), row.expected);
        // The single getters must agree with the full metrics, repairs included.
        EXPECT_EQ(app->GetPrinterResolution(), CSize(row.expected.dpiX, row.expected.dpiY));
        EXPECT_EQ(app->GetPrinterPageSize(), CSize(row.expected.pageWidth, row.expected.pageHeight));
        EXPECT_EQ(app->GetPrinterOffset(), CPoint(row.expected.offsetX, row.expected.offsetY));
        EXPECT_EQ(app->GetPrinterSizeMM(), CSize(row.expected.widthMM, row.expected.heightMM));
        Stop();
    }
}

TEST_F(PrinterTest, TheChoiceIsKeptAndAQueueThatIsGoneGivesTheDefault)
{
    printers.defaultQueue = QStringLiteral("office");
    printers.queues[QStringLiteral("office")] = Metrics(300, 300, 2550, 3300, 0, 0, 216, 279);
    printers.queues[QStringLiteral("plotter")] = Metrics(600, 600, 5100, 6600, 10, 10, 216, 279);
    PrinterChoice plotter;
    plotter.queue = QStringLiteral("plotter");
    plotter.orientation = 1;
    plotter.pageSizeId = 3;
    // The answer the fake printer setup gives when OnFilePrintSetup asks.
    printers.setupAnswer = plotter;

    Start();
    app->OnFilePrintSetup();
    EXPECT_EQ(app->GetPrinterResolution(), CSize(600, 600));
    Stop();
    // Read after the program has stopped, so this is the stored choice and not the running
    // program's copy.
    ASSERT_TRUE(ReadPrinterChoice().has_value());
    EXPECT_EQ(*ReadPrinterChoice(), plotter);

    Start();
    EXPECT_EQ(app->GetPrinterChoice(), plotter);
    Stop();

    // The stored choice still names the plotter, but the queue no longer exists at the next start,
    // so the default queue and its 300 dpi apply.
    printers.queues.erase(QStringLiteral("plotter"));
    Start();
    EXPECT_EQ(app->GetPrinterChoice().queue, QStringLiteral("office"));
    EXPECT_EQ(app->GetPrinterResolution(), CSize(300, 300));
}

TEST_F(PrinterTest, StoredSizesAreCheckedBeforeTheRecordsAreRead)
{
    const QString printer = QStringLiteral("Printer");
    struct Row {
        int modeSize;
        int namesSize;
    };
    // The first three rows vary the mode size: negative, the largest int, and 27. The last two
    // vary the names size: zero and two billion.
    for (const Row row : {Row{-1, 8}, Row{0x7fffffff, 8}, Row{27, 8}, Row{28, 0}, Row{28, 2000000000}}) {
        PrinterChoice choice;
        choice.queue = QStringLiteral("office");
        // A complete choice is written first for each row, so the sizes set next are the only
        // thing changed and nothing is left from the row before.
        WritePrinterChoice(choice);
        Profile::WriteInt(printer, QStringLiteral("DEVMODESIZE"), row.modeSize);
        Profile::WriteInt(printer, QStringLiteral("DEVNAMESSIZE"), row.namesSize);
        EXPECT_FALSE(ReadPrinterChoice().has_value()) << row.modeSize << " " << row.namesSize;
    }
    // A names record without its terminating NUL is refused as well.
    PrinterChoice choice;
    choice.queue = QStringLiteral("office");
    WritePrinterChoice(choice);
    // Seven bytes is the length of "office" with its NUL, but here the seventh byte is an X.
    Profile::WriteProfileData(printer, QStringLiteral("DEVNAMES"), "officeXX", 7);
    EXPECT_FALSE(ReadPrinterChoice().has_value());
}
