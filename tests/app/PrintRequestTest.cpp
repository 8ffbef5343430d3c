// The command line's print requests: the opened file printed at once, with no print dialog, on
// the selected printer or on the one the request names.
#include "app/AppFixture.h"
#include "support/PdfPrinters.h"
#include "support/ScriptedUi.h"
#include "support/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Starts the program with print arguments and looks at what reached the printer: `jobs` records
// the name of each queue asked for and each PDF file written. Message boxes are collected
// separately in Boxes(), so a test can expect one although dialogs are forbidden.
class PrintRequest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Stored before Start so that the program finds them when it comes up. The template would
        // add a document to the count, and the start box would be a dialog.
        StoreOptions([](OptionsBlock& o) {
            o.Set(OptionsBlock::OpenTemplateAtStart, 0);
            o.Set(OptionsBlock::ShowStartBox, 0);
        });
        // A dialog fails the test, and Cancel lets the run go on instead of waiting for an answer.
        testenv::Ui().OnModal([](const ModalRequest& request) {
            ADD_FAILURE() << "a dialog was shown: " << request.name.toStdString();
            return int(IDCANCEL);
        });
    }
    PdfPrinterFactory jobs;
};

TEST_F(PrintRequest, TheFileIsPrintedOnTheNamedOrSelectedQueue)
{
    const QString path = MakeDocument(QStringLiteral("two.fdc"), 2);
    const struct {
        const char* name;
        QStringList arguments;
        // Empty stands for the selected printer. With a driver and port given as well, the queue
        // name alone is still what is asked for.
        QString queue;
    } rows[] = {
        {"print", {QStringLiteral("--print"), path}, QString()},
        {"print, old form", {QStringLiteral("/p"), path}, QString()},
        {"print to", {QStringLiteral("--print-to"), path, QStringLiteral("Office")}, QStringLiteral("Office")},
        {"print to with driver and port",
         {QStringLiteral("/pt"), path, QStringLiteral("Office 2"), QStringLiteral("driver"), QStringLiteral("port")},
         QStringLiteral("Office 2")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // `jobs` lives through all rows, so the previous row's entries must go before the counts
        // are checked.
        jobs.queues.clear();
        jobs.files.clear();
        Start(row.arguments);
        // One entry exactly: a request without a name is recorded as one empty string, not as an
        // empty list.
        EXPECT_EQ(jobs.queues, QStringList{row.queue});
        ASSERT_EQ(jobs.files.size(), 1);
        EXPECT_EQ(pdftest::PageCount(jobs.files[0]), 2);
        // The page image's black line across is on paper (grey: the printer's picture is
        // compressed).
        const QImage page = pdftest::Rendered(jobs.files[0], 1, 100);
        ASSERT_FALSE(page.isNull());
        bool black = false;
        // Both loops test `black`, so the search ends at the first pixel darker than grey 160.
        for (int y = 0; y < page.height() && !black; ++y)
            for (int x = 0; x < page.width() && !black; ++x)
                black = qGray(page.pixel(x, y)) < 160;
        EXPECT_TRUE(black);
        // The request is over: a later print asks for no named queue.
        EXPECT_TRUE(app->GetPrintToPrinter().isEmpty());
        EXPECT_EQ(Documents().size(), 1);
        EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
        Stop();
        QFile::remove(jobs.files[0]);
    }
}

TEST_F(PrintRequest, AQueueThatIsGoneSaysSoAndTheProgramRuns)
{
    const QString path = MakeDocument(QStringLiteral("one.fdc"), 1);
    Start({QStringLiteral("--print-to"), path, QStringLiteral("vanished")});
    // The queue was asked for by name and no other was tried in its place.
    EXPECT_EQ(jobs.queues, QStringList{QStringLiteral("vanished")});
    EXPECT_TRUE(jobs.files.isEmpty());
    ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
    EXPECT_TRUE(testenv::Ui().Boxes().front().text.contains(QLatin1String("vanished")));
    EXPECT_EQ(Documents().size(), 1);
}

TEST_F(PrintRequest, WithoutAPrintRequestNothingIsPrinted)
{
    Start({MakeDocument(QStringLiteral("open.fdc"), 1)});
    // No entry at all means that no printer was even asked for, not merely that no file was
    // written.
    EXPECT_TRUE(jobs.queues.isEmpty());
    EXPECT_EQ(Documents().size(), 1);
}

} // namespace
