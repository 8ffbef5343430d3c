// Scanning from the File menu on SANE's test backend: a document per page at the scan's
// resolution, Esc and failures, and the main window's close guard around the acquisition.
#include "AppFixture.h"

#include "app/CommandIds.h"
#include "app/MultiTwain.h"
#include "document/KestraneDoc.h"
#include "imaging/LBitmapBase.h"
#include "platform/StringIds.h"
#include "support/SaneTestBackend.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <stdexcept>

namespace {

// Most tests here follow one order: StartProgram, Prepare to set the scanner up, AnswerSettings to
// line up the dialog's answer, and only then the command. The command runs the dialog and the scan
// before it returns, so the answer has to be in place first.
class AcquireTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        sanetest::Install();
    }

    // Opens test:0 with the backend's own options before the command runs.
    void Prepare(const sanetest::Options& options)
    {
        // A failed ASSERT in this void helper leaves only the helper; the calling test goes on.
        LMultiTwain& twain = Frame().Twain();
        ASSERT_EQ(twain.Scanner().Open(QStringLiteral("test:0")), 1);
        for (const auto& [name, value] : options)
            ASSERT_EQ(twain.Scanner().SetOption(name, value), 1) << name.toStdString();
    }

    // The settings dialog takes `source` (when given) and OK; `during` runs while it shows,
    // inside the acquisition.
    void AnswerSettings(const QString& source = {}, std::function<void()> during = {})
    {
        // Both captures are by value because the handler runs later, inside the acquisition, when
        // this function's parameters are gone.
        testenv::Ui().OnModal([source, during](const ModalRequest& request) {
            if (request.name != QLatin1String("ScanSettings"))
                return int(IDCANCEL);
            if (!source.isEmpty()) {
                // The combo box is found by its object name, which is the control id written as a
                // decimal number.
                auto* box = request.dialog->findChild<QComboBox*>(QString::number(CScanSettingsDialog::IDC_SOURCE));
                box->setCurrentText(source);
            }
            if (during)
                during();
            return int(IDOK);
        });
    }

    bool Enabled(unsigned id)
    {
        // The actions hold the state of their last update, so they are refreshed before the
        // question is asked.
        Frame().Router().UpdateAll();
        return Frame().Router().Find(id)->isEnabled();
    }

    QList<unsigned> BoxIds() const
    {
        QList<unsigned> ids;
        for (const auto& box : testenv::Ui().Boxes())
            ids << box.helpId;
        return ids;
    }

    QImage PageImage(CKestraneDoc* doc) { return doc->GetBitmapPage(0)->Image(); }

    // Starts the program; the documents it opens by itself are not the scanner's.
    void StartProgram()
    {
        Start();
        // The snapshot belongs between the start and the first scan: Scanned() subtracts it, so a
        // document opened later counts as scanned.
        m_atStart = Documents();
    }
    QList<CKestraneDoc*> Scanned() const
    {
        QList<CKestraneDoc*> docs;
        for (CKestraneDoc* doc : Documents())
            if (!m_atStart.contains(doc))
                docs.append(doc);
        return docs;
    }

private:
    QList<CKestraneDoc*> m_atStart;
};

TEST_F(AcquireTest, FlatbedPageBecomesOneDocumentAtTheScanResolution)
{
    StartProgram();
    const sanetest::Options options = {{"mode", "Color"}, {"test-picture", "Color pattern"}, {"resolution", "75"}};
    const QImage reference = sanetest::Reference(options);
    Prepare(options);
    AnswerSettings();
    Frame().OnFileAcquire();
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
    ASSERT_EQ(Scanned().size(), 1);
    CKestraneDoc* doc = Scanned().front();
    ASSERT_EQ(doc->GetPageCount(), 1);
    EXPECT_TRUE(sanetest::SamePixels(PageImage(doc), reference));
    EXPECT_EQ(doc->GetBitmapPage(0)->GetXResolution(), 75);
    EXPECT_EQ(doc->GetBitmapPage(0)->GetYResolution(), 75);
}

TEST_F(AcquireTest, FeederMakesTenDocumentsOfOnePage)
{
    StartProgram();
    Prepare({{"test-picture", "Grid"}});
    // The feeder delivers ten pages and then runs out. Running out after pages were read is a
    // normal end, so no box appears, and the result is ten documents rather than one of ten pages.
    AnswerSettings(QStringLiteral("Automatic Document Feeder"));
    Frame().OnFileAcquire();
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
    ASSERT_EQ(Scanned().size(), 10);
    for (CKestraneDoc* doc : Scanned())
        EXPECT_EQ(doc->GetPageCount(), 1);
}

TEST_F(AcquireTest, EscDuringASlowReadStopsSilentlyAndDropsOtherKeys)
{
    StartProgram();
    // Reads of at most 8 bytes with a delay of 20000 microseconds stretch the transfer, so the 10
    // ms timer below gets to fire while it is still running.
    Prepare({{"read-limit", "true"}, {"read-limit-size", "8"}, {"read-delay", "true"},
             {"read-delay-duration", "20000"}});
    AnswerSettings();
    Frame().show();
    QLineEdit other;
    other.show();
    // Once the progress shows, a key for another window and Esc arrive.
    QTimer poll;
    poll.setInterval(10);
    // Both start as true, the failing value, so the expectations below can't pass unless the
    // timer's code has run.
    bool closed = true, exitOn = true;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!Frame().ProgressVisible())
            return;
        // Stopping first makes the rest run once, and an inactive timer is also how the test later
        // knows that the progress was seen.
        poll.stop();
        // In the middle of the transfer the window stays, and Exit is off.
        closed = Frame().close() || !Frame().isVisible();
        exitOn = Frame().Router().Find(ID_APP_EXIT)->isEnabled();
        // The keys are posted, not sent, so they wait in the queue until the acquisition handles
        // events. X is queued ahead of Esc, so it is met while the scan is still on and its
        // absence from the edit field shows that it was dropped.
        QCoreApplication::postEvent(&other, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
        QCoreApplication::postEvent(&Frame(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    poll.start();
    Frame().OnFileAcquire();
    EXPECT_FALSE(poll.isActive()) << "the progress never showed";
    EXPECT_FALSE(closed);
    EXPECT_FALSE(exitOn);
    EXPECT_TRUE(Scanned().isEmpty());
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
    EXPECT_TRUE(other.text().isEmpty());
    EXPECT_FALSE(Frame().ProgressVisible());
    EXPECT_TRUE(Enabled(ID_APP_EXIT));
}

TEST_F(AcquireTest, ReadErrorSaysSoAndKeepsEarlierDocuments)
{
    StartProgram();
    Prepare({});
    AnswerSettings();
    Frame().OnFileAcquire();
    ASSERT_EQ(Scanned().size(), 1);
    for (const char* status : {"SANE_STATUS_IO_ERROR", "SANE_STATUS_JAMMED"}) {
        SCOPED_TRACE(status);
        testenv::Ui().Clear();
        AnswerSettings();
        // The scanner opened by Prepare still takes options after a finished scan, so the failure
        // can be switched on between two acquisitions.
        ASSERT_EQ(Frame().Twain().Scanner().SetOption(QStringLiteral("read-return-value"), QString::fromLatin1(status)), 1);
        Frame().OnFileAcquire();
        EXPECT_EQ(BoxIds(), QList<unsigned>{IDS_IMAGE_OPERATION_FAILED});
        // The one document is from the good scan above; a failed scan neither adds one nor removes
        // it.
        EXPECT_EQ(Scanned().size(), 1);
        EXPECT_TRUE(Enabled(ID_APP_EXIT));
        EXPECT_TRUE(Enabled(ID_FILE_ACQUIRE));
    }
}

TEST_F(AcquireTest, EmptyFeederAtTheFirstPageSaysSo)
{
    StartProgram();
    Prepare({{"read-return-value", "SANE_STATUS_NO_DOCS"}});
    AnswerSettings();
    Frame().OnFileAcquire();
    // Having no paper before the first page is reported as a failure, unlike a feeder that empties
    // after delivering pages.
    EXPECT_EQ(BoxIds(), QList<unsigned>{IDS_IMAGE_OPERATION_FAILED});
    EXPECT_TRUE(Scanned().isEmpty());
}

TEST_F(AcquireTest, NoScannerSaysSoForBothCommands)
{
    // SetUp has already installed the backend with its default, so this second call has to come
    // before the program starts.
    sanetest::Install(false);
    StartProgram();
    for (unsigned id : {ID_FILE_SELECT_SOURCE, ID_FILE_ACQUIRE}) {
        SCOPED_TRACE(id);
        // Each round expects exactly one box, so those of the round before are cleared.
        testenv::Ui().Clear();
        Frame().Router().Find(id)->trigger();
        EXPECT_EQ(BoxIds(), QList<unsigned>{IDS_NO_SCANNER});
        EXPECT_TRUE(testenv::Ui().Modals().isEmpty());
    }
    EXPECT_TRUE(Scanned().isEmpty());
}

TEST_F(AcquireTest, CloseIsRefusedAndExitOffOnlyWhileScanning)
{
    StartProgram();
    Prepare({});
    // One way for an acquisition to end; the guard has to be lifted after each of them.
    struct Ending {
        const char* name;
        std::function<void()> prepare;   // how this acquisition ends
        int answer;
        bool throws = false;             // the settings dialog fails with an exception
    };
    const Ending endings[] = {
        {"normal end", [] {}, IDOK},
        {"cancelled settings", [] {}, IDCANCEL},
        {"error",
         [this] {
             // This option is not set back. The row after it is unaffected, because its dialog
             // throws before anything is read.
             Frame().Twain().Scanner().SetOption(QStringLiteral("read-return-value"), QStringLiteral("SANE_STATUS_IO_ERROR"));
         },
         IDOK},
        {"exception", [] {}, IDOK, true},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        ending.prepare();
        bool closed = true, exitOn = true, acquireOn = true;
        // The handler runs inside trigger() below, while the acquisition is on, so capturing the
        // loop's locals by reference is sound.
        testenv::Ui().OnModal([&](const ModalRequest&) {
            closed = Frame().close();
            exitOn = Enabled(ID_APP_EXIT);
            acquireOn = Enabled(ID_FILE_ACQUIRE);
            // The throw comes after the three samples, so this row checks the guard like the
            // others. The exception must be caught below trigger(), or the checks that follow
            // would not be reached.
            if (ending.throws)
                throw std::runtime_error("the dialog failed");
            return ending.answer;
        });
        Frame().Router().Find(ID_FILE_ACQUIRE)->trigger();
        EXPECT_FALSE(closed);
        EXPECT_FALSE(exitOn);
        EXPECT_FALSE(acquireOn);
        EXPECT_FALSE(Frame().IsAcquiring());
        EXPECT_TRUE(Enabled(ID_APP_EXIT));
        EXPECT_TRUE(Enabled(ID_FILE_ACQUIRE));
    }
    testenv::Ui().Clear();
    // Works again: the window closes, the scanned page not saved.
    for (int i = 0; i < 4; ++i)
        testenv::Ui().QueueAnswer(IDNO);
    EXPECT_TRUE(Frame().close());
}

TEST_F(AcquireTest, SelectSourceKeepsTheChoiceForTheNextRun)
{
    // The configuration is written before the start so that the program finds two devices, test:0
    // and test:1.
    sanetest::WriteTestConf("number_of_devices 2\n");
    StartProgram();
    QStringList listed;
    testenv::Ui().OnModal([&](const ModalRequest& request) {
        auto* list = request.dialog->findChild<QListWidget*>(QString::number(CSelectSourceDialog::IDC_SOURCES));
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        // Rows count from zero, so row 1 is the second device, test:1.
        list->setCurrentRow(1);
        return int(IDOK);
    });
    Frame().Router().Find(ID_FILE_SELECT_SOURCE)->trigger();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_TRUE(listed[1].contains(QStringLiteral("test:1")));
    EXPECT_EQ(Frame().Twain().GetSourceName(), QStringLiteral("test:1"));
    // Start() builds a new application object, so the name checked next has to come from what the
    // first run stored, not from memory.
    Stop();
    Start();
    EXPECT_EQ(Frame().Twain().GetSourceName(), QStringLiteral("test:1"));
}
}  // namespace
