/*
 * Runs the dialog that asks whether to save with or without images in its real modal loop. Each
 * case of the table proposes a value, may click the other choice, and accepts or rejects; the test
 * then compares the result and the value kept. The work on the window is queued before DoModal
 * blocks and runs from the dialog's own event loop.
 */
#include "dialogs/WhatSaveDialog.h"

#include "platform/LanguageResources.h"
#include "platform/UiService.h"

#include <QApplication>
#include <QDialog>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the dialog, doing `act` on its window once it shows.
int RunWith(CWhatSaveDialog& dialog, const std::function<void(QDialog&)>& act)
{
    // It has to be queued first, because DoModal returns only after the window has been closed,
    // and `act` is what closes it.
    QTimer::singleShot(0, [act] {
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        act(*window);
    });
    return dialog.DoModal();
}

// The button for 0 is named by the id alone, the other one by the id with "_1".
QRadioButton* Choice(QDialog& window, int value)
{
    const QString name = QString::number(CWhatSaveDialog::IDC_CHOICE) + (value == 0 ? QString() : QStringLiteral("_1"));
    return window.findChild<QRadioButton*>(name);
}

struct Case {
    const char* name;
    int proposal;
    int clicked;     // -1: leaves the choice as shown
    bool ok;
    int result;
    int value;
};

const Case kCases[] = {
    {"KeepsTheProposalWithImages", CWhatSaveDialog::WITH_IMAGES, -1, true, IDOK, CWhatSaveDialog::WITH_IMAGES},
    {"KeepsTheProposalWithout", CWhatSaveDialog::WITHOUT_IMAGES, -1, true, IDOK, CWhatSaveDialog::WITHOUT_IMAGES},
    {"TakesTheOtherChoice", CWhatSaveDialog::WITH_IMAGES, CWhatSaveDialog::WITHOUT_IMAGES, true, IDOK,
     CWhatSaveDialog::WITHOUT_IMAGES},
    {"CancelKeepsTheValue", CWhatSaveDialog::WITHOUT_IMAGES, CWhatSaveDialog::WITH_IMAGES, false, IDCANCEL,
     CWhatSaveDialog::WITHOUT_IMAGES},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Failures then show the case's name instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class WhatSaveDialogCases : public ::testing::TestWithParam<Case> {};

TEST_P(WhatSaveDialogCases, ShowsTheProposalAndReturnsTheChoice)
{
    const Case& c = GetParam();
    CWhatSaveDialog dialog;
    dialog.m_nValue = c.proposal;
    // Stays false if the lambda never runs or stops at its ASSERT, so the check after the dialog
    // catches that too.
    bool shown = false;
    const int result = RunWith(dialog, [&](QDialog& window) {
        EXPECT_EQ(window.objectName(), QString::number(CWhatSaveDialog::IDD));
        QRadioButton* proposed = Choice(window, c.proposal);
        ASSERT_NE(proposed, nullptr);
        shown = proposed->isChecked();
        const unsigned text = c.proposal == 0 ? IDS_WHAT_SAVE_WITH_IMAGES : IDS_WHAT_SAVE_WITHOUT_IMAGES;
        EXPECT_FALSE(proposed->text().isEmpty());
        EXPECT_EQ(proposed->text(), ResString(text));
        if (c.clicked >= 0)
            Choice(window, c.clicked)->click();
        c.ok ? window.accept() : window.reject();
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(result, c.result);
    // With Cancel the value is still the proposal although the other button was clicked.
    EXPECT_EQ(dialog.m_nValue, c.value);
}

// GoogleTest accepts only letters, digits and underscores in these names, and each must be unique.
INSTANTIATE_TEST_SUITE_P(WhatSaveDialog, WhatSaveDialogCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

} // namespace
