// Mail through a recording xdg-email first on PATH: the arguments it gets, what each exit
// status shows, a missing helper, and the windows while it runs. No mail program ever runs.
#include "dialogs/MyMapi.h"
#include "dialogs/SendMailDialog.h"
#include "mapi/Mapi.h"
#include "platform/StringIds.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Sends files through a shell script that takes the place of xdg-email, and reads the outcome from
// two sides: the argument file the script writes and the message boxes the test UI collects. SetUp
// makes the script's folder the whole of PATH, InstallHelper writes the script with a chosen exit
// code and delay, and Recorded and BoxIds read back what happened. SetUp installs no helper, so a
// test that needs one calls InstallHelper before it sends. The format dialog tests at the end use
// no helper; they work the list inside the modal hook and check its rows and the format that
// results.
class MailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = qgetenv("PATH");
        // Both tools are looked up while the original PATH is still in force. Once it is replaced
        // below, the script could not find them by bare name, so it gets their full paths.
        sleepTool = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        touchTool = QStandardPaths::findExecutable(QStringLiteral("touch"));
        binDir = testenv::Root() + QStringLiteral("/bin");
        QDir().mkpath(binDir);
        // The helper's folder alone: the system's own xdg-email must not be found.
        qputenv("PATH", QFile::encodeName(binDir));
        record = testenv::Root() + QStringLiteral("/argv.bin");
    }
    // The environment belongs to the whole process, so without this the reduced PATH would carry
    // over into the tests that run next.
    void TearDown() override { qputenv("PATH", m_path); }

    // An xdg-email that writes its arguments NUL-separated and exits with the code; after
    // `sleep` seconds it also leaves a mark, so a helper that was killed leaves none.
    void InstallHelper(int exitCode, int sleep = 0)
    {
        // The shell's printf repeats its format for each argument, so each one ends in a NUL, a
        // byte no argument can contain. With exitCode 0 and sleep 1 the script writes the record,
        // sleeps one second, touches the ".done" file and exits 0; with sleep 0 the middle two
        // lines are absent.
        const QString script = QStringLiteral("#!/bin/sh\nprintf '%s\\0' \"$@\" > '%1'\n%2exit %3\n")
                                   .arg(record,
                                        sleep ? QStringLiteral("%1 %2\n%3 '%4.done'\n").arg(sleepTool).arg(sleep).arg(touchTool, record) : QString())
                                   .arg(exitCode);
        const QString path = binDir + QStringLiteral("/xdg-email");
        QFile file(path);
        // A failed assertion here returns from this helper only; the calling test still runs on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(script.toUtf8());
        // The script must be closed before it is run: this flushes it, and Linux refuses to
        // execute a file that is still open for writing.
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QStringList Recorded() const
    {
        QByteArray bytes = testenv::ReadFile(record);
        // Splitting empty bytes would give one empty argument, so an empty record is answered with
        // an empty list first.
        if (bytes.isEmpty())
            return {};
        // The final NUL ends the last argument. Left in, it would make split add an empty entry:
        // "a", NUL, "b", NUL must become two arguments, not three.
        bytes.chop(1);
        QStringList args;
        for (const QByteArray& arg : bytes.split('\0'))
            args << QString::fromUtf8(arg);
        return args;
    }

    QList<unsigned> BoxIds() const
    {
        QList<unsigned> ids;
        for (const auto& box : testenv::Ui().Boxes())
            ids << box.helpId;
        return ids;
    }

    QString binDir;
    QString record;
    QString sleepTool;
    QString touchTool;

private:
    QByteArray m_path;
};

TEST_F(MailTest, EachPathIsOneArgumentInListOrder)
{
    InstallHelper(0);
    // The names hold a separator, a space, both kinds of quote and a shell variable. Any joining
    // or shell expansion on the way would change the count of six arguments or their text.
    const QStringList files = {testenv::WriteFile(QStringLiteral("a;b c.pdf"), "1"),
                               testenv::WriteFile(QStringLiteral("it's \"quoted\" $HOME.tif"), "2"),
                               testenv::WriteFile(QStringLiteral("plain.fdc"), "3")};
    SendFilesByMail(files);
    EXPECT_EQ(Recorded(), QStringList({"--attach", files[0], "--attach", files[1], "--attach", files[2]}));
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
    for (const QString& file : files)
        EXPECT_TRUE(QFileInfo::exists(file)) << "the mail program reads them later";
}

TEST_F(MailTest, EveryFailingExitSaysSo)
{
    const QString file = testenv::WriteFile(QStringLiteral("page.pdf"), "1");
    struct Case {
        int exit;
        unsigned long result;
    };
    // Only 2 and 5 have results of their own; 1, 3 and 4 share the general failure. The user sees
    // the same box for all five.
    const Case cases[] = {{0, SUCCESS_SUCCESS},
                          {1, MAPI_E_FAILURE},
                          {2, MAPI_E_ATTACHMENT_NOT_FOUND},
                          {3, MAPI_E_FAILURE},
                          {4, MAPI_E_FAILURE},
                          {5, MAPI_E_ATTACHMENT_OPEN_FAILURE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exit);
        EXPECT_EQ(mapi::ResultOfExit(c.exit), c.result);
        // Boxes add up until cleared; without this, exit 2 would also find the box left by exit 1.
        testenv::Ui().Clear();
        InstallHelper(c.exit);
        SendFilesByMail({file});
        EXPECT_EQ(Recorded(), QStringList({"--attach", file}));
        EXPECT_EQ(BoxIds(), c.exit == 0 ? QList<unsigned>() : QList<unsigned>{IDP_MAIL_SEND_FAILED});
    }
}

TEST_F(MailTest, MissingHelperSaysSoAndIsLookedForAgain)
{
    const QString file = testenv::WriteFile(QStringLiteral("page.pdf"), "1");
    SendFilesByMail({file});
    EXPECT_EQ(BoxIds(), QList<unsigned>{IDP_MAIL_NO_PROGRAM});
    // Asking again while the helper is still absent must fail again. The send below then shows
    // that this failure is not kept once the helper appears.
    EXPECT_FALSE(MailState().Initialize());

    testenv::Ui().Clear();
    InstallHelper(0);
    SendFilesByMail({file});
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
    EXPECT_EQ(Recorded(), QStringList({"--attach", file}));
}

TEST_F(MailTest, EmptyListRunsNothing)
{
    // With a helper in place, a missing record means that it was not run, not that it could not be
    // found.
    InstallHelper(0);
    SendFilesByMail({});
    EXPECT_FALSE(QFileInfo::exists(record));
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
}

TEST_F(MailTest, WindowsAreOffWhileTheHelperRunsAndALingeringHelperIsLeftAlone)
{
    QWidget window;
    window.show();
    window.activateWindow();
    InstallHelper(0, 1);
    // The wait of 300 ms ends well before the helper's one second of sleep. The probe at 100 ms
    // falls inside the wait, the send returns at about 300 ms, and the helper finishes later.
    SetMailHelperWait(300);
    bool offDuringSend = false;
    // The timer can fire during the send only if the wait processes events; a wait that blocked
    // the thread would leave offDuringSend false.
    QTimer::singleShot(100, [&] { offDuringSend = !window.isEnabled(); });
    SendFilesByMail({testenv::WriteFile(QStringLiteral("page.pdf"), "1")});
    EXPECT_TRUE(offDuringSend);
    EXPECT_TRUE(window.isEnabled());
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty()) << "still running counts as handed over";
    EXPECT_EQ(mapi::RunningHelpers(), 1);
    // It ends by itself, unharmed.
    QElapsedTimer waited;
    waited.start();
    // The count is polled while events are processed, and the ten-second limit keeps a helper that
    // never ends from hanging the test.
    while (mapi::RunningHelpers() > 0 && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Plain event processing can leave deferred deletions pending, so they are delivered
    // explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(mapi::RunningHelpers(), 0);
    EXPECT_TRUE(QFileInfo::exists(record + QStringLiteral(".done")));
}

// The formats offered for what is sent, and the id behind the row chosen.
TEST(SendMailDialogTest, OffersTheFormatsThatFit)
{
    struct Case {
        const char* name;
        int whole;
        int pageOfMultipage;
        QStringList labels;
    };
    // "Document" is not offered for one page out of several, and the single-picture formats are
    // not offered for a whole document. The order of the labels is checked too.
    const Case cases[] = {
        {"one-page document", 0, 0, {"PDF", "Document", "TIFF", "Bitmap", "PCX", "JPEG", "PNG", "Enhanced Windows Metafile"}},
        {"page of three", 0, 1, {"PDF", "TIFF", "Bitmap", "PCX", "JPEG", "PNG", "Enhanced Windows Metafile"}},
        {"whole document", 1, 0, {"PDF", "Document", "TIFF"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSendMailDialog dialog;
        dialog.SetWholeDocument(c.whole);
        dialog.SetPageOfMultipage(c.pageOfMultipage);
        QStringList shown;
        testenv::Ui().OnModal([&](const ModalRequest& request) {
            EXPECT_EQ(request.name, QStringLiteral("256"));
            auto* list = request.dialog->findChild<QListWidget*>(QStringLiteral("1117"));
            for (int i = 0; i < list->count(); ++i)
                shown << list->item(i)->text();
            EXPECT_EQ(list->currentRow(), 0);
            return IDCANCEL;
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(shown, c.labels);
    }
}

// Row and format part company here: row 1 of this shorter list is TIFF, so the result must come
// from the id behind the row and not from the row's place in the full table.
TEST(SendMailDialogTest, TiffForAPageOfThreeIsIdTwo)
{
    CSendMailDialog dialog;
    dialog.SetPageOfMultipage(1);
    testenv::Ui().OnModal([](const ModalRequest& request) {
        auto* list = request.dialog->findChild<QListWidget*>(QStringLiteral("1117"));
        list->setCurrentRow(1);   // "TIFF", where the full table has "Document"
        static_cast<QDialog*>(request.dialog)->accept();
        return IDOK;
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetFormat(), MAIL_TIFF);
}
}  // namespace
