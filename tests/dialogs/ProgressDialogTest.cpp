// The progress dialog with test workers: a worker that ends by itself, one that runs until
// Cancel, and none at all. The dialog runs for real in a nested event loop.
#include "dialogs/ProgressDialog.h"
#include "support/TestEnv.h"

#include <QPushButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// Shows the dialog for real; `during` runs once its event loop is going.
void RunShown(std::function<void(QDialog&)> during = {})
{
    testenv::Ui().OnModal([during](const ModalRequest& request) {
        auto* window = qobject_cast<QDialog*>(request.dialog);
        if (during)
            QTimer::singleShot(0, window, [window, during] { during(*window); });
        return request.run();
    });
}

void ClickCancel(QDialog& window)
{
    window.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
}

TEST(ProgressDialog, WorkerThatEndsClosesTheDialogAfterItsLastText)
{
    CImpExpProgressDlg dialog;
    dialog.SetCaption(QStringLiteral("Import"));
    std::atomic<bool> finished{false};
    dialog.SetWorker([&finished](CImpExpProgressDlg& d) {
        for (int i = 1; i <= 3 && !d.IsCancelled(); ++i) {
            d.SetText1(QStringLiteral("record %1").arg(i));
            std::this_thread::sleep_for(120ms);
        }
        finished = true;
        d.PostEnd();
    });
    QString caption;
    QString shown;
    RunShown([&](QDialog& window) {
        caption = window.windowTitle();
        auto* status = window.findChild<QLabel*>(QStringLiteral("1225"));
        // The status control shows the worker's text on the timer's ticks.
        auto* poll = new QTimer(&window);
        QObject::connect(poll, &QTimer::timeout, &window, [status, &shown] {
            if (!status->text().isEmpty())
                shown = status->text();
        });
        poll->start(20);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(finished);
    EXPECT_EQ(caption, QStringLiteral("Import"));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("record "))) << shown.toStdString();
    EXPECT_EQ(dialog.Text1(), QStringLiteral("record 3"));
}

TEST(ProgressDialog, CancelWaitsForTheWorkerToEnd)
{
    CImpExpProgressDlg dialog;
    std::atomic<bool> finished{false};
    std::atomic<int> rounds{0};
    dialog.SetWorker([&](CImpExpProgressDlg& d) {
        while (!d.IsCancelled()) {
            ++rounds;
            std::this_thread::sleep_for(5ms);
        }
        // Slow to stop: the dialog still waits.
        std::this_thread::sleep_for(100ms);
        finished = true;
    });
    bool endedBeforeClose = false;
    RunShown([&](QDialog& window) {
        QTimer::singleShot(60, &window, [&window, &finished, &endedBeforeClose] {
            ClickCancel(window);
            endedBeforeClose = finished;
        });
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(endedBeforeClose);
    EXPECT_GT(rounds.load(), 0);
    EXPECT_TRUE(dialog.IsCancelled());
}

TEST(ProgressDialog, WithoutWorkTheFirstCancelCloses)
{
    CImpExpProgressDlg dialog;
    dialog.SetCaption(QStringLiteral("Nothing"));
    bool visible = false;
    RunShown([&visible](QDialog& window) {
        visible = window.isVisible();
        ClickCancel(window);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(visible);
}

} // namespace
