// A user's session from start to close, the progress bar in the status bar, the start box
// and the private temporary folders.
#include "app/AppFixture.h"
#include "app/ChildFrame.h"
#include "app/Profile.h"
#include "document/KestraneDoc.h"
#include "platform/UserFolders.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLockFile>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QSettings>

#include <gtest/gtest.h>

class SessionTest : public AppTest {};

TEST_F(SessionTest, CancelledCloseKeepsTheWorkAndClosingTheWindowWritesTheSettings)
{
    StoreOptions([](OptionsBlock& o) { o.Set(OptionsBlock::ShowStartBox, 0); });
    Start();
    const QString temp = UserFolders::PrivateTempDir();
    ASSERT_TRUE(QFileInfo(temp).isDir());
    testenv::WriteFile(QStringLiteral("unused"), {});

    const QString firstPath = MakeDocument(QStringLiteral("one.fdc"));
    const QString secondPath = MakeDocument(QStringLiteral("two.fdc"));
    const QByteArray secondBytes = testenv::ReadFile(secondPath);
    app->OpenDocumentFile(firstPath);
    auto* second = dynamic_cast<CKestraneDoc*>(app->OpenDocumentFile(secondPath));
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(Documents().size(), 3) << "the start template and the two files";

    // Closing the changed document's window: Cancel at the save question keeps it all.
    second->SetModifiedFlag(true);
    testenv::Ui().Clear();
    testenv::Ui().QueueAnswer(IDCANCEL);
    CChildFrame* frame = nullptr;
    for (CChildFrame* f : Frame().ChildFrames())
        if (f->Document() == second)
            frame = f;
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->SubWindow()->close());
    ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
    EXPECT_EQ(testenv::Ui().Boxes()[0].style & MB_TYPEMASK, unsigned(MB_YESNOCANCEL));
    EXPECT_TRUE(Documents().contains(second));
    EXPECT_TRUE(second->IsModified());

    // An option changes; closing the main window asks again, and Cancel keeps it open with
    // the settings already written.
    Frame().SetSnapToGrid(true);
    testenv::Ui().QueueAnswer(IDCANCEL);
    EXPECT_FALSE(Frame().close());
    EXPECT_TRUE(Documents().contains(second));
    EXPECT_EQ(ReadSettingsRecord<OptionsBlock>(kOptionsValue).At(OptionsBlock::SnapToGrid), 1);

    // No: nothing is saved, every window closes.
    testenv::Ui().QueueAnswer(IDNO);
    EXPECT_TRUE(Frame().close());
    EXPECT_TRUE(Documents().isEmpty());
    EXPECT_EQ(testenv::ReadFile(secondPath), secondBytes);
    const WindowPlacement placement = ReadSettingsRecord<WindowPlacement>(kPlacementValue);
    EXPECT_EQ(placement.At(WindowPlacement::Length), 44);
    EXPECT_GT(placement.Normal().Width(), 0);
    EXPECT_EQ(Profile::GetInt(QStringLiteral("Settings"), QString::fromLatin1(kCharStepValue), -1), 20000);
    EXPECT_FALSE(Profile::Open()->value(QStringLiteral("Settings/BarState")).toByteArray().isEmpty());

    Stop();
    EXPECT_FALSE(QFileInfo::exists(temp));

    // The next run starts with what was written.
    Start();
    EXPECT_TRUE(Frame().GetSnapToGrid());
}

TEST_F(SessionTest, ProgressShowsCancelsOnEscOnceAndSwallowsOtherInput)
{
    StoreOptions([](OptionsBlock& o) { o.Set(OptionsBlock::ShowStartBox, 0); });
    Start();
    QLineEdit edit;
    edit.show();
    auto press = [&edit](int key, const QString& text = QString()) {
        QApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    };

    EXPECT_FALSE(Frame().DoProgress(10, true));
    EXPECT_TRUE(Frame().ProgressVisible());
    press(Qt::Key_A, QStringLiteral("a"));
    press(Qt::Key_Escape);
    press(Qt::Key_B, QStringLiteral("b"));
    EXPECT_TRUE(Frame().DoProgress(20, true));
    EXPECT_FALSE(Frame().ProgressVisible());
    EXPECT_TRUE(edit.text().isEmpty()) << "keys pressed during the operation are dropped";

    // The cancel is given once; the next call starts afresh.
    EXPECT_FALSE(Frame().DoProgress(30, true));
    EXPECT_FALSE(Frame().DoProgress(40, true));
    // Without cancelling allowed Esc is dropped too.
    press(Qt::Key_Escape);
    EXPECT_FALSE(Frame().DoProgress(50, false));
    EXPECT_TRUE(Frame().ProgressVisible());
    EXPECT_EQ(Frame().ProgressBar()->value(), 50);

    EXPECT_FALSE(Frame().DoProgress(100, true));
    EXPECT_FALSE(Frame().ProgressVisible());

    // Input works again once the bar is gone.
    press(Qt::Key_C, QStringLiteral("c"));
    QApplication::processEvents();
    EXPECT_EQ(edit.text(), QStringLiteral("c"));
}

TEST_F(SessionTest, TheStartBoxShowsOnceAndUntickingWithEscStoresZero)
{
    int shown = 0;
    bool tickedWhenShown = false;
    testenv::Ui().OnModal([&](const ModalRequest& request) {
        if (request.name != QLatin1String("StartBox"))
            return int(IDCANCEL);
        ++shown;
        auto* dialog = qobject_cast<QDialog*>(request.dialog);
        auto* check = dialog->findChild<QCheckBox*>(QStringLiteral("1031"));
        tickedWhenShown = check->isChecked();
        check->setChecked(false);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(dialog, &esc);
        return dialog->result() == QDialog::Accepted ? int(IDOK) : int(IDCANCEL);
    });
    Start();
    EXPECT_EQ(shown, 0) << "not before the event loop runs";
    ProcessEvents();
    ProcessEvents();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(tickedWhenShown);
    EXPECT_FALSE(Frame().GetShowStartBox());
    ASSERT_TRUE(Frame().close());
    Stop();
    EXPECT_EQ(ReadSettingsRecord<OptionsBlock>(kOptionsValue).At(OptionsBlock::ShowStartBox), 0);

    Start();
    ProcessEvents();
    EXPECT_EQ(shown, 1) << "the next start shows nothing";
}

TEST_F(SessionTest, StartUpRemovesOnlyTheFoldersOfEndedRuns)
{
    const QDir temp(QDir::tempPath());
    auto makeRun = [&temp](const QString& name, bool withLock) {
        temp.mkpath(name);
        QFile cache(temp.filePath(name + QStringLiteral("/page0.bmp")));
        EXPECT_TRUE(cache.open(QIODevice::WriteOnly));
        if (withLock) {
            QFile lock(temp.filePath(name + QLatin1Char('/') + QLatin1String(UserFolders::kPrivateTempLockName)));
            EXPECT_TRUE(lock.open(QIODevice::WriteOnly));
            // A lock of a process that no longer exists.
            lock.write("999999\nvesktal\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        }
        return temp.filePath(name);
    };
    const QString crashed = makeRun(QStringLiteral("vesktal-crashed"), true);
    const QString unknown = makeRun(QStringLiteral("vesktal-nolock"), false);
    const QString running = makeRun(QStringLiteral("vesktal-running"), false);
    QLockFile live(running + QLatin1Char('/') + QLatin1String(UserFolders::kPrivateTempLockName));
    ASSERT_TRUE(live.tryLock(0));
    const QString other = makeRun(QStringLiteral("other-program"), true);

    StoreOptions([](OptionsBlock& o) { o.Set(OptionsBlock::ShowStartBox, 0); });
    Start();
    EXPECT_FALSE(QFileInfo::exists(crashed));
    EXPECT_TRUE(QFileInfo::exists(unknown + QStringLiteral("/page0.bmp")));
    EXPECT_TRUE(QFileInfo::exists(running + QStringLiteral("/page0.bmp")));
    EXPECT_TRUE(QFileInfo::exists(other + QStringLiteral("/page0.bmp")));
    const QString own = UserFolders::PrivateTempDir();
    EXPECT_TRUE(QFileInfo(own).isDir());
    EXPECT_TRUE(QFileInfo::exists(own + QLatin1Char('/') + QLatin1String(UserFolders::kPrivateTempLockName)));
}
