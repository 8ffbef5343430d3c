// Scanning on SANE's test backend: pages match scanimage's for the same options, the feeder
// gives its ten pages, and cancels, failures and oversized frames end the transfer cleanly.
#include "imaging/ImageLimits.h"
#include "imaging/ImagingErrors.h"
#include "imaging/LBitmapBase.h"
#include "imaging/LTwain.h"
#include "imaging/SaneScanner.h"
#include "support/SaneTestBackend.h"

#include <gtest/gtest.h>

namespace {

using sanetest::Options;

// Runs scans on the simulated SANE device and checks what reaches the caller. SetUp installs the
// backend, Open connects the scanner and applies options, and Scan gathers pages and resolutions
// into the fixture's lists, which the tests then compare with a reference picture or an expected
// outcome. Those lists keep growing from scan to scan, so a test that scans repeatedly has to
// clear them before it counts or indexes. The last two tests go through LTwain instead, where a
// subclass answers the source dialog and receives each page in a shared bitmap.
class ScanTest : public ::testing::Test {
protected:
    void SetUp() override { sanetest::Install(); }

    // Opens test:0 and sets the options in order.
    void Open(const Options& options)
    {
        // A failed ASSERT here leaves only Open; the calling test carries on with whatever state
        // the scanner is in.
        ASSERT_EQ(scanner.Open(QStringLiteral("test:0")), IMG_SUCCESS);
        for (const auto& [name, value] : options)
            ASSERT_EQ(scanner.SetOption(name, value), IMG_SUCCESS) << name.toStdString() << "=" << value.toStdString();
    }

    // A percent handler that returns true asks for a cancel. The page handler works the other way
    // round and returns true to continue: with stopAfter 3 the third page is stored first, then 3
    // < 3 is false and the transfer stops. A negative stopAfter takes every page.
    ScanOutcome Scan(std::function<bool(int)> percent = {}, int stopAfter = -1)
    {
        return scanner.Scan(
            [&](const QImage& image, int dpi) {
                pages.append(image);
                dpis.append(dpi);
                return stopAfter < 0 || pages.size() < stopAfter;
            },
            std::move(percent));
    }

    SaneScanner scanner;
    // Filled in step with dpis, so the same index in both lists means the same page.
    QList<QImage> pages;
    QList<int> dpis;
};

struct FrameCase {
    const char* name;
    Options options;
    QImage::Format format;   // what the page keeps
    // The resolution the device uses when a case sets none.
    int dpi = 50;
};

TEST_F(ScanTest, EveryFrameKindMatchesScanimage)
{
    const QString pattern = QStringLiteral("Color pattern");
    // Sixteen-bit samples are expected to come down to the 8-bit formats, and the three separate
    // colour passes to be merged into one RGB page.
    const QList<FrameCase> cases = {
        {"grey 1 bit", {{"mode", "Gray"}, {"depth", "1"}, {"test-picture", pattern}}, QImage::Format_Mono},
        {"grey 1 bit, 75 dpi", {{"mode", "Gray"}, {"depth", "1"}, {"test-picture", "Grid"}, {"resolution", "75"}}, QImage::Format_Mono, 75},
        {"grey 8 bits", {{"mode", "Gray"}, {"depth", "8"}, {"test-picture", pattern}}, QImage::Format_Grayscale8},
        {"grey 16 bits", {{"mode", "Gray"}, {"depth", "16"}, {"test-picture", pattern}}, QImage::Format_Grayscale8},
        {"colour 8 bits", {{"mode", "Color"}, {"depth", "8"}, {"test-picture", pattern}}, QImage::Format_RGB888},
        {"colour 16 bits", {{"mode", "Color"}, {"depth", "16"}, {"test-picture", pattern}}, QImage::Format_RGB888},
        {"three-pass", {{"mode", "Color"}, {"three-pass", "yes"}, {"three-pass-order", "GBR"}, {"test-picture", pattern}},
         QImage::Format_RGB888},
        {"hand scanner", {{"mode", "Gray"}, {"hand-scanner", "yes"}, {"test-picture", "Grid"}}, QImage::Format_Grayscale8},
        {"colour 100 dpi", {{"mode", "Color"}, {"resolution", "100"}, {"test-picture", pattern}}, QImage::Format_RGB888, 100},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage reference = sanetest::Reference(c.options);
        ASSERT_FALSE(reference.isNull());
        Options ours;
        // The reference takes yes for a switch while SetOption takes true, so exactly that word is
        // translated and other values pass unchanged.
        for (const auto& [name, value] : c.options)
            ours.append({name, value == QLatin1String("yes") ? QStringLiteral("true") : value});
        // The scanner is shared by the cases, so the device is closed and reopened to keep one
        // case's options out of the next.
        scanner.Close();
        Open(ours);
        pages.clear();
        dpis.clear();
        const ScanOutcome outcome = Scan();
        EXPECT_EQ(outcome.end, ScanOutcome::Finished);
        // Stops before pages[0] and dpis[0] are read from an empty list.
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(pages[0].format(), c.format);
        EXPECT_TRUE(sanetest::SamePixels(pages[0], reference));
        EXPECT_EQ(dpis[0], c.dpi);
    }
}

TEST_F(ScanTest, FeederGivesItsTenPagesThenEnds)
{
    Open({{"source", "Automatic Document Feeder"}, {"test-picture", "Grid"}});
    int percents = 0;
    // Returning false lets the scan go on, so the handler only counts its calls.
    const ScanOutcome outcome = Scan([&](int) { ++percents; return false; });
    EXPECT_EQ(outcome.end, ScanOutcome::Finished);
    EXPECT_EQ(outcome.pages, 10);
    EXPECT_EQ(pages.size(), 10);
    EXPECT_GT(percents, 0);
}

TEST_F(ScanTest, PageHandlerStopsTheFeeder)
{
    Open({{"source", "Automatic Document Feeder"}});
    // A stop asked for by the page handler ends as Cancelled, not Finished, and the pages already
    // handed over stay.
    const ScanOutcome outcome = Scan({}, 3);
    EXPECT_EQ(outcome.end, ScanOutcome::Cancelled);
    EXPECT_EQ(pages.size(), 3);
}

TEST_F(ScanTest, CancelDuringSlowReadDeliversNoPage)
{
    Open({{"read-limit", "true"}, {"read-limit-size", "16"}, {"read-delay", "true"},
          {"read-delay-duration", "20000"}});
    // Reads limited to 16 bytes with a delay make progress come in small steps, so the second call
    // falls while the page is still incomplete.
    int calls = 0;
    const ScanOutcome outcome = Scan([&](int) { return ++calls == 2; });
    EXPECT_EQ(outcome.end, ScanOutcome::Cancelled);
    EXPECT_TRUE(pages.isEmpty());
    // The device is usable again afterwards.
    ASSERT_EQ(scanner.SetOption(QStringLiteral("read-delay"), QStringLiteral("false")), IMG_SUCCESS);
    // The same open device scans again without a Close. The cancelled scan left the list empty, so
    // a count of 1 can only be this page.
    EXPECT_EQ(Scan().end, ScanOutcome::Finished);
    EXPECT_EQ(pages.size(), 1);
}

TEST_F(ScanTest, FailuresEndTheTransferWithTheirCode)
{
    struct Case {
        const char* status;
        ScanOutcome::End end;
    };
    for (const Case& c : {Case{"SANE_STATUS_IO_ERROR", ScanOutcome::Failed}, Case{"SANE_STATUS_JAMMED", ScanOutcome::Failed},
                          Case{"SANE_STATUS_NO_DOCS", ScanOutcome::Failed}, Case{"SANE_STATUS_CANCELLED", ScanOutcome::Cancelled}}) {
        SCOPED_TRACE(c.status);
        scanner.Close();
        Open({{"read-return-value", c.status}});
        pages.clear();
        const ScanOutcome outcome = Scan();
        EXPECT_EQ(outcome.end, c.end);
        EXPECT_TRUE(pages.isEmpty());
        // A failure has to carry a code that is neither success nor the user's abort, plus a text
        // for the message; a cancel needs neither.
        if (c.end == ScanOutcome::Failed) {
            EXPECT_NE(outcome.code, IMG_SUCCESS);
            EXPECT_NE(outcome.code, IMG_ERROR_USER_ABORT);
            EXPECT_FALSE(outcome.detail.isEmpty());
        }
    }
}

TEST_F(ScanTest, FrameBeyondTheSizeLimitStops)
{
    // 11 cm at 50 dpi is 216 pixels a line; the limit allows a few lines only.
    SetImageByteLimit(216 * 5);
    Open({{"hand-scanner", "true"}});
    // A hand scan does not say its length beforehand, so the limit of 1080 bytes has to take
    // effect while rows are arriving.
    const ScanOutcome handHeld = Scan();
    EXPECT_EQ(handHeld.end, ScanOutcome::Failed);
    EXPECT_EQ(handHeld.code, IMG_ERROR_IMAGE_TOO_LARGE);
    // 10 mm at 50 dpi is 19 lines of 19 bytes.
    SetImageByteLimit(19 * 18);
    scanner.Close();
    Open({{"hand-scanner", "false"}});
    // Here the size is known from the start: 19 x 19 is 361 bytes against a limit of 342, one line
    // too many.
    const ScanOutcome announced = Scan();
    EXPECT_EQ(announced.end, ScanOutcome::Failed);
    EXPECT_EQ(announced.code, IMG_ERROR_IMAGE_TOO_LARGE);
    // Nothing clears the list in between, so this covers both scans.
    EXPECT_TRUE(pages.isEmpty());
}

TEST_F(ScanTest, NoBackendMeansNoSource)
{
    sanetest::Install(false);
    LTwain twain;
    EXPECT_FALSE(twain.IsAvailable());
    EXPECT_EQ(twain.Acquire(LTWAIN_SHOW_USER_INTERFACE), IMG_ERROR_FILE_OPEN);
}

// The library class fills the current bitmap for each page and asks for the next one.
class CountingTwain final : public LTwain {
public:
    QList<QSize> sizes;
    QList<int> dpis;
    // Called once for each page. An unallocated bitmap is recorded as an invalid size, so a
    // missing page shows up as a mismatch, and the bitmap is freed before the next page fills it.
    int AcquireCallBack() override
    {
        sizes.append(GetBitmap()->IsAllocated() ? QSize(GetBitmap()->GetWidth(), GetBitmap()->GetHeight()) : QSize());
        dpis.append(GetBitmap()->GetXResolution());
        GetBitmap()->Free();
        return IMG_SUCCESS;
    }
    // Deliberately unlike the device's 50 dpi, so a page at 75 proves that the choice was applied.
    ScanSettings chosen{QStringLiteral("Automatic Document Feeder"), QStringLiteral("Color"), 75};
    // Stands in for the dialog: it checks what the device offers, then hands back the chosen
    // settings, with true for accepted.
    bool SourceInterface(const ScanChoices& choices, ScanSettings& settings) override
    {
        EXPECT_TRUE(choices.sources.contains(QStringLiteral("Flatbed")));
        EXPECT_TRUE(choices.modes.contains(QStringLiteral("Color")));
        EXPECT_EQ(choices.resolutionMax, 1200);
        EXPECT_EQ(choices.current.resolution, 50);
        settings = chosen;
        return true;
    }
};

TEST_F(ScanTest, LibraryClassHandsEachPageThroughTheBitmap)
{
    CountingTwain twain;
    LBitmapBase bitmap;
    twain.SetBitmap(&bitmap);
    twain.EnableCallBack(true);
    ASSERT_TRUE(twain.IsAvailable());
    EXPECT_EQ(twain.Acquire(LTWAIN_SHOW_USER_INTERFACE | LTWAIN_MODAL_USER_INTERFACE | LTWAIN_KEEP_OPEN), IMG_SUCCESS);
    // Guards the front() calls below, which need a non-empty list.
    ASSERT_EQ(twain.sizes.size(), 10);
    // 10 mm at 75 dpi.
    EXPECT_EQ(twain.sizes.front(), QSize(29, 29));
    EXPECT_EQ(twain.dpis.front(), 75);
    EXPECT_EQ(twain.CloseSession(), IMG_SUCCESS);
}
}  // namespace
