// The real data source chooser, answered by the test once it is shown.
#include "dbimport/wizard/DbImportUi.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {
// Runs `answer` on the modal dialog as soon as it is shown.
void AnswerWhenShown(const std::function<void(QDialog&)>& answer)
{
    // A zero-delay timer fires only when an event loop runs, so this has to be armed before the
    // blocking ChooseDataSource call, whose modal loop then delivers it.
    QTimer::singleShot(0, [answer] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) {
                answer(*dialog);
                return;
            }
        }
        // No visible dialog yet, so the timer is armed again with a copy of the answer; this
        // repeats on each pass of the event loop until a dialog is up.
        AnswerWhenShown(answer);
    });
}

TEST(DataSourceChooser, ListsTheSourcesAndTakesAHiddenPassword)
{
    const std::vector<DataSourceEntry> sources = {{"Alpha", "SQLite3"}, {"Beta", "SQLite3"}};
    QStringList listed;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    AnswerWhenShown([&](QDialog& dialog) {
        auto* list = dialog.findChild<QListWidget*>();
        auto* secret = dialog.findChild<QLineEdit*>();
        // Rejecting when a widget is missing ends the modal call, so the test fails at its
        // ASSERT_TRUE instead of hanging.
        if (!list || !secret) {
            dialog.reject();
            return;
        }
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        echo = secret->echoMode();
        // Row 1 is "Beta", so the expected name differs from the first row's.
        list->setCurrentRow(1);
        secret->setText(QStringLiteral("s3cret"));
        dialog.accept();
    });
    CString name, password;
    ASSERT_TRUE(DbDialogs().ChooseDataSource(sources, name, password));
    EXPECT_EQ(listed, (QStringList{"Alpha", "Beta"}));
    EXPECT_EQ(echo, QLineEdit::Password);
    EXPECT_EQ(name, CString("Beta"));
    EXPECT_EQ(password, CString("s3cret"));

    AnswerWhenShown([](QDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(DbDialogs().ChooseDataSource(sources, name, password));
}
}
