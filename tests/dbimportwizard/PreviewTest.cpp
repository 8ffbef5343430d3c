// The table preview: its query, the rows its worker reads, Cancel part-way and the dialog
// going away while the worker still reads.
#include "OdbcFixture.h"
#include "ScriptedDbDialogs.h"

#include "dbimport/wizard/ControlIds.h"
#include "dbimport/wizard/ViewTableDlg.h"
#include "platform/LanguageResources.h"
#include "platform/UiService.h"
#include "support/TestEnv.h"

#include <QAbstractItemModel>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>

namespace {
// Must equal the limit written in FillMany's SQL. It is large so that a cancel can land while rows
// are still being read.
constexpr int kManyRows = 500000;

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override { FillFixtureTables(fixture); }
    void FillMany()
    {
        // The recursive query counts from 1, so row index k of the preview holds n = k + 1 and the
        // label "row " followed by that number.
        fixture.Exec("CREATE TABLE many AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 500000) "
                     "SELECT x AS n, 'row ' || x AS label FROM c;");
    }
    static int ShownRows(const CViewTableDlg& dialog) { return dialog.List()->model()->rowCount(); }

    // Built first and destroyed last, so the ini files and environment are in place before the
    // sheet exists. SetUp fills the tables after all three members are built.
    OdbcFixture fixture;
    ScriptedDbDialogs dialogs;
    CDBImport sheet;
};

TEST(PreviewQueryText, BinaryColumnsAreLeftOutAndNamesQuoted)
{
    // A closed database has no driver to ask about quoting, and the expected text then uses
    // brackets with "]" doubled: a]b becomes [a]]b]. Columns are quoted throughout, but a plain
    // table name such as people stays bare, while "my table" gets brackets.
    CDatabase closed;
    const std::vector<FIELDNAMEANDTYPE> columns = {{vtInteger, "id"}, {vtBinary, "picture"}, {vtString, "my col"}, {vtString, "a]b"}};
    EXPECT_EQ(PreviewQuery(columns, "people", &closed), CString("SELECT [id], [my col], [a]]b] FROM people"));
    EXPECT_EQ(PreviewQuery(columns, "my table", &closed), CString("SELECT [id], [my col], [a]]b] FROM [my table]"));
}

TEST_F(PreviewTest, ATableIsReadWholeWithBinaryCellsShownAsText)
{
    ChooseFixtureTable(sheet, "kinds");
    CViewTableDlg dialog(&sheet);
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(dialog.windowTitle(), ResString(kStrPreviewTitle) + QStringLiteral("kinds"));
    // OnInitDialog only starts the reading. Rows are checked after the event loop has run until
    // loading ends.
    ASSERT_TRUE(WaitFor([&] { return !dialog.IsLoading(); }));
    ASSERT_EQ(ShownRows(dialog), 1);
    EXPECT_EQ(dialog.CellText(0, 0), QStringLiteral("42"));
    EXPECT_EQ(dialog.CellText(0, 1), QStringLiteral("short"));
    // Column 7 is the BLOB "b". It is left out of the query but keeps its place in the list, shown
    // as a fixed text, so the columns after it do not shift.
    EXPECT_EQ(dialog.CellText(0, 7), ResString(kStrBinaryCell));
    EXPECT_EQ(dialog.CellText(-1, 0), QString());
    EXPECT_EQ(dialog.List()->model()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("b"));
    // isHidden is asked because the dialog itself is never shown: isVisible would be false for
    // every child, hidden on purpose or not.
    EXPECT_TRUE(dialog.findChild<QPushButton*>(QString::number(IDC_CANCEL))->isHidden());
    EXPECT_EQ(dialog.size(), QSize(614, 460));
    // Loaded, Cancel closes.
    dialog.OnCancel();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(PreviewTest, HostileNamesAreQuotedInThePreviewToo)
{
    ChooseFixtureTable(sheet, "odd]na;me");
    CViewTableDlg dialog(&sheet);
    ASSERT_TRUE(dialog.OnInitDialog());
    ASSERT_TRUE(WaitFor([&] { return !dialog.IsLoading(); }));
    ASSERT_EQ(ShownRows(dialog), 1);
    EXPECT_EQ(dialog.CellText(0, 0), QStringLiteral("hostile"));
    EXPECT_EQ(dialog.CellText(0, 1), QStringLiteral("9"));
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
}

TEST_F(PreviewTest, CancelPartWayKeepsTheRowsReadAndCancelAgainCloses)
{
    FillMany();
    ChooseFixtureTable(sheet, "many");
    CViewTableDlg dialog(&sheet);
    ASSERT_TRUE(dialog.OnInitDialog());
    // Waits for the first rows, so the cancel comes after something was read and there is
    // something to keep.
    ASSERT_TRUE(WaitFor([&] { return dialog.RowCount() > 0; }));
    dialog.OnCancel();
    // No waiting here: loading must already be over when OnCancel returns, and so the row count
    // taken next can no longer change.
    EXPECT_FALSE(dialog.IsLoading());
    const int read = dialog.RowCount();
    EXPECT_GT(read, 0);
    EXPECT_LT(read, kManyRows);
    EXPECT_EQ(ShownRows(dialog), read);
    EXPECT_EQ(dialog.CellText(0, 1), QStringLiteral("row 1"));
    // The last row kept holds its own number: with 1200 rows read, index 1199 shows "1200". A gap
    // or a repeated block would shift it.
    EXPECT_EQ(dialog.CellText(read - 1, 0), QString::number(read));
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(dialog.findChild<QPushButton*>(QString::number(IDC_CANCEL))->isHidden());
    dialog.OnCancel();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(PreviewTest, TheDialogGoesAwayWhileTheWorkerReads)
{
    FillMany();
    ChooseFixtureTable(sheet, "many");
    {
        // Held by pointer so that it can be destroyed at a chosen moment, with the worker still
        // reading.
        auto dialog = std::make_unique<CViewTableDlg>(&sheet);
        ASSERT_TRUE(dialog->OnInitDialog());
        ASSERT_TRUE(WaitFor([&] { return dialog->RowCount() > 0; }));
        dialog.reset();
    }
    {
        // Ending the dialog by another path waits for the worker as well.
        CViewTableDlg dialog(&sheet);
        ASSERT_TRUE(dialog.OnInitDialog());
        dialog.done(QDialog::Rejected);
        EXPECT_TRUE(dialog.IsFinished());
        EXPECT_LT(dialog.RowCount(), kManyRows);
    }
    // The sheet's data source is still usable afterwards.
    CTables tables(&sheet.m_database);
    EXPECT_TRUE(tables.Open(nullptr, nullptr, nullptr, "TABLE", CRecordset::snapshot));
}

TEST_F(PreviewTest, ARefusedQueryEndsThePreviewWithTheDriversText)
{
    ChooseFixtureTable(sheet, "people");
    // The name changes after the columns were read, so a query can still be built and it is the
    // driver that refuses it.
    sheet.m_strTableName = "gone";
    int runs = 0;
    dialogs.run = [&](QDialog&) { ++runs; };
    CViewTableDlg dialog(&sheet);
    EXPECT_EQ(dialog.DoModal(), 0);
    // The scripted modal loop never ran: a failure while the dialog initialises ends DoModal with
    // 0 before anything is shown.
    EXPECT_EQ(runs, 0);
    ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
    const MessageBoxRequest& box = testenv::Ui().Boxes()[0];
    EXPECT_EQ(box.title, ResString(kStrCaption));
    EXPECT_EQ(box.style, unsigned(MB_OK | MB_ICONSTOP));
    EXPECT_TRUE(box.text.startsWith(ResString(kStrPreviewFailed) + QStringLiteral("\n") + ResString(kStrCaption) + QStringLiteral(":\n")));
    EXPECT_TRUE(box.text.contains(QStringLiteral("no such table: gone"))) << box.text.toStdString();
}

TEST_F(PreviewTest, ATableWithoutColumnsLoadsNothingAndCancelCloses)
{
    // No table was chosen, so the sheet has no columns and no reading is started.
    CViewTableDlg dialog(&sheet);
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_FALSE(dialog.IsLoading());
    dialog.OnCancel();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(PreviewTest, ThePreviewButtonOpensItForTheChosenTable)
{
    ChooseFixtureTable(sheet, "people");
    QString title;
    int rows = -1;
    // Stands in for the modal loop while click() is still running. The title and row count are
    // copied out because the preview may not be used after that. The cast holds because this
    // button opens a CViewTableDlg.
    dialogs.run = [&](QDialog& shown) {
        auto& preview = static_cast<CViewTableDlg&>(shown);
        title = preview.windowTitle();
        ASSERT_TRUE(WaitFor([&] { return !preview.IsLoading(); }));
        rows = preview.List()->model()->rowCount();
        preview.OnCancel();
    };
    sheet.findChild<QPushButton*>(QString::number(IDC_PREVIEW))->click();
    EXPECT_EQ(title, ResString(kStrPreviewTitle) + QStringLiteral("people"));
    EXPECT_EQ(rows, 3);
}
}
