// A whole wizard run driven off-screen, page by page, against the fixture data source.
#include "OdbcFixture.h"
#include "ScriptedDbDialogs.h"

#include "dbimport/wizard/ControlIds.h"
#include "dbimport/wizard/DBImportPages.h"
#include "platform/LanguageResources.h"
#include "platform/UiService.h"
#include "support/TestEnv.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {
// Each test starts with the data source already answered and four target fields on the sheet. The
// sheet's controls are then worked by id, and its state, its lists and the message boxes are read
// back. Target numbers in the tests are places in the InsertField order: Name 0, Id 1, When 2,
// Ratio 3.
class WizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tables are filled before any test can open the data source, and the name set in
        // dialogs is what ChooseDataSource hands back when the open button is clicked.
        FillFixtureTables(fixture);
        dialogs.dataSource = kFixtureDsn;
        sheet.InsertField("Name", vtString);
        sheet.InsertField("Id", vtInteger);
        sheet.InsertField("When", vtDateTime);
        sheet.InsertField("Ratio", vtDouble);
    }
    template <typename T> T* Find(int id) const
    {
        // A control is found by its object name, which is its id in decimal. EXPECT_NE records a
        // missing control but still returns the null pointer, so callers that use the result at
        // once need the control to exist.
        T* control = sheet.findChild<T*>(QString::number(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    void Click(int id) const { Find<QPushButton>(id)->click(); }
    void Select(int list, int row) const { SelectListItem(Find<QTableWidget>(list), row); }
    // Each item's texts, "first|second".
    QStringList Items(int id) const
    {
        QStringList items;
        const QTableWidget* list = Find<QTableWidget>(id);
        for (int r = 0; r < list->rowCount(); ++r) {
            QStringList texts;
            for (int c = 0; c < list->columnCount(); ++c)
                texts << list->item(r, c)->text();
            items << texts.join(QLatin1Char('|'));
        }
        return items;
    }

    // The order of these members matters. They are destroyed in reverse, so the sheet goes first,
    // while the scripted dialogs are still registered and the fixture still exists.
    OdbcFixture fixture;
    ScriptedDbDialogs dialogs;
    CDBImport sheet;
};

TEST_F(WizardTest, AWholeRunFromDataSourceToRecords)
{
    // The function runs inside RunModal, so it has to be set before DoModal. A failed ASSERT in it
    // leaves only this lambda, and PressFinish at its end is then not reached.
    dialogs.run = [&](QDialog&) {
        // Page 1: nothing open, no way on.
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_EQ(sheet.WizardButtons(), 0u);
        EXPECT_TRUE(Find<QLineEdit>(IDC_DATASOURCE_NAME)->isHidden());
        Click(IDC_OPEN_ODBC);
        // This must be an ASSERT, since the next line reads the first entry.
        ASSERT_FALSE(dialogs.offered.empty());
        EXPECT_EQ(dialogs.offered[0].name, CString(kFixtureDsn));
        ASSERT_TRUE(sheet.m_database.IsOpen());
        EXPECT_EQ(sheet.WizardButtons(), unsigned(PSWIZB_NEXT));
        EXPECT_FALSE(Find<QLineEdit>(IDC_DATASOURCE_NAME)->isHidden());
        EXPECT_FALSE(Find<QLabel>(IDC_DATASOURCE_LABEL)->isHidden());
        EXPECT_EQ(Find<QLineEdit>(IDC_DATASOURCE_NAME)->text(), fixture.DatabasePath());

        // Two presses lead from index 0 to index 2; the page between them is checked by its title
        // only.
        sheet.PressNext();
        EXPECT_EQ(sheet.windowTitle(), ResString(kStrSheetTitle2));
        sheet.PressNext();
        // Page 2: the tables in catalog order; a table shows its columns.
        ASSERT_EQ(sheet.GetActiveIndex(), 2);
        EXPECT_EQ(Items(IDC_TABLES), (QStringList{"kinds", "people", "my table", "odd]na;me"}));
        EXPECT_EQ(sheet.WizardButtons(), unsigned(PSWIZB_BACK));
        EXPECT_FALSE(Find<QPushButton>(IDC_PREVIEW)->isEnabled());
        EXPECT_EQ(Find<QLabel>(IDC_TABLE_STATUS)->text(), ResString(kStrNoTableStatus));
        // Row 1 is "people" in the list checked above. Choosing it fills the column list and the
        // status, and turns on both Next and the preview.
        Select(IDC_TABLES, 1);
        EXPECT_EQ(Items(IDC_COLUMNS), (QStringList{"id|INTEGER", "name|TEXT"}));
        EXPECT_EQ(Find<QLabel>(IDC_TABLE_STATUS)->text(), ResString(kStrTableStatus) + QStringLiteral("people"));
        EXPECT_EQ(sheet.WizardButtons(), unsigned(PSWIZB_BACK | PSWIZB_NEXT));
        EXPECT_TRUE(Find<QPushButton>(IDC_PREVIEW)->isEnabled());

        sheet.PressNext();
        sheet.PressNext();
        // Page 3: pairing.
        ASSERT_EQ(sheet.GetActiveIndex(), 4);
        EXPECT_EQ(Items(IDC_TARGETS), (QStringList{"Name|String", "Id|Integer", "When|Date/Time", "Ratio|Double"}));
        EXPECT_EQ(Items(IDC_SOURCE_COLUMNS), (QStringList{"id|Integer", "name|String"}));
        // The header text is a resource with a %s in it, which stands for the name of the chosen
        // table.
        EXPECT_EQ(Find<QTableWidget>(IDC_SOURCE_COLUMNS)->horizontalHeaderItem(0)->text(),
                  ResString(kStrColumnsOfHeader).replace(QStringLiteral("%s"), QStringLiteral("people")));
        EXPECT_EQ(sheet.WizardButtons(), unsigned(PSWIZB_BACK));
        EXPECT_FALSE(Find<QPushButton>(IDC_ADD_PAIR)->isEnabled());

        // Name is a string and id an integer, so the pair is refused with one message and neither
        // list loses its item.
        Select(IDC_TARGETS, 0);
        Select(IDC_SOURCE_COLUMNS, 0);
        Click(IDC_ADD_PAIR);
        ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
        EXPECT_EQ(testenv::Ui().Boxes()[0].helpId, kStrTypeMismatch);
        EXPECT_EQ(testenv::Ui().Boxes()[0].style, unsigned(MB_OK | MB_ICONSTOP));
        EXPECT_TRUE(Items(IDC_PAIRS).isEmpty());

        // Only the target is chosen again: the refused attempt left id selected among the source
        // columns.
        Select(IDC_TARGETS, 1);
        Click(IDC_ADD_PAIR);
        EXPECT_EQ(Items(IDC_PAIRS), (QStringList{"Id|id"}));
        EXPECT_EQ(Items(IDC_TARGETS), (QStringList{"Name|String", "When|Date/Time", "Ratio|Double"}));
        EXPECT_EQ(Items(IDC_SOURCE_COLUMNS), (QStringList{"name|String"}));
        // The item now at the removed one's place is selected.
        EXPECT_EQ(FirstSelectedItem(Find<QTableWidget>(IDC_TARGETS)), 1);
        EXPECT_EQ(FirstSelectedItem(Find<QTableWidget>(IDC_SOURCE_COLUMNS)), 0);
        EXPECT_EQ(sheet.WizardButtons(), unsigned(PSWIZB_BACK | PSWIZB_NEXT));

        // Rows count what is still in the list. With Id gone, row 0 is Name, and the source
        // selection has already moved on to name, so no column needs choosing.
        Select(IDC_TARGETS, 0);
        Click(IDC_ADD_PAIR);
        EXPECT_EQ(Items(IDC_PAIRS), (QStringList{"Id|id", "Name|name"}));

        // Deleting puts both back at their places.
        Select(IDC_PAIRS, 0);
        EXPECT_TRUE(Find<QPushButton>(IDC_DELETE_PAIR)->isEnabled());
        // Id returns to row 0, in front of When, and not to the end of the list. Name is still
        // paired, so nothing stands before it.
        Click(IDC_DELETE_PAIR);
        EXPECT_EQ(Items(IDC_TARGETS), (QStringList{"Id|Integer", "When|Date/Time", "Ratio|Double"}));
        EXPECT_EQ(Items(IDC_SOURCE_COLUMNS), (QStringList{"id|Integer"}));
        EXPECT_EQ(Items(IDC_PAIRS), (QStringList{"Name|name"}));
        // Pairing Id again puts it behind Name, so the pair list now has the order opposite to the
        // first round.
        Select(IDC_TARGETS, 0);
        Select(IDC_SOURCE_COLUMNS, 0);
        Click(IDC_ADD_PAIR);
        EXPECT_EQ(Items(IDC_PAIRS), (QStringList{"Name|name", "Id|id"}));

        sheet.PressNext();
        ASSERT_EQ(sheet.GetActiveIndex(), 5);
        EXPECT_EQ(sheet.WizardButtons(), unsigned(PSWIZB_BACK | PSWIZB_FINISH));
        EXPECT_TRUE(Find<QPushButton>(ID_WIZFINISH)->isEnabled());
        // Finishing sets the dialog's result, which RunModal reads as soon as this function
        // returns.
        sheet.PressFinish();
    };
    ASSERT_EQ(sheet.DoModal(), IDOK);
    ASSERT_TRUE(sheet.IsResultSetOpen());
    // Targets count in InsertField order and columns in table order, where id is 0 and name is 1.
    // So "Name|name" is stored as 0 and 1, and "Id|id" as 1 and 0.
    ASSERT_EQ(sheet.m_pairs.size(), 2u);
    EXPECT_EQ(sheet.m_pairs[0].target, 0);
    EXPECT_EQ(sheet.m_pairs[0].column, 1);
    EXPECT_EQ(sheet.m_pairs[1].target, 1);
    EXPECT_EQ(sheet.m_pairs[1].column, 0);
    EXPECT_EQ(sheet.GetImportedFieldCount(), 2);
    EXPECT_TRUE(sheet.FieldIsImported("Id"));
    EXPECT_FALSE(sheet.FieldIsImported("When"));
    EXPECT_TRUE(sheet.FieldIsImported(1));
    EXPECT_FALSE(sheet.FieldIsImported(3));
    // The array has room for one index although two fields are imported, so one is written and 1
    // returned. The 9 is no field's index, which shows that the element was really filled.
    int indexes[1] = {9};
    EXPECT_EQ(sheet.GetImportedFields(indexes, 1), 1);
    EXPECT_EQ(indexes[0], 0);

    std::vector<std::string> records;
    // Values are asked for by target: 0 gives the name and 1 the id, although id comes first in
    // the table. The first record therefore reads "Ann=1".
    for (bool more = sheet.MoveFirst(); more && !sheet.IsResultSetEOF(); more = sheet.MoveNext())
        records.push_back(sheet.GetStrFieldValue(0).toStdString() + "=" + sheet.GetVarFieldValue(1).GetString().toStdString());
    EXPECT_EQ(records, (std::vector<std::string>{"Ann=1", "Bo=2", "Cy=3"}));
}

TEST_F(WizardTest, PairsAreStoredSortedByTargetWhateverTheOrderOfAdding)
{
    ChooseFixtureTable(sheet, "kinds");
    // The table is chosen without walking through the pages, so the flag is set by hand before the
    // pairing page becomes active.
    sheet.m_bTableChanged = true;
    sheet.SetActivePage(4);
    // Ratio (3) with d, then Name (0) with s, then Id (1) with i.
    const std::vector<std::pair<int, int>> adds = {{3, 3}, {0, 1}, {0, 0}};
    // The numbers are rows of lists that shrink with each pair. After Ratio and Name are gone Id
    // stands in row 0, and with s gone i is still in row 0, hence the last entry {0, 0}.
    for (const auto& [target, column] : adds) {
        Select(IDC_TARGETS, target);
        Select(IDC_SOURCE_COLUMNS, column);
        Click(IDC_ADD_PAIR);
    }
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
    ASSERT_EQ(Items(IDC_PAIRS), (QStringList{"Ratio|d", "Name|s", "Id|i"}));
    // The list on the page keeps the order of adding; leaving the page is what stores the pairs,
    // sorted by target.
    sheet.PressNext();
    ASSERT_EQ(sheet.m_pairs.size(), 3u);
    std::vector<std::pair<int, int>> stored;
    for (const FIELDNUMBERSCOLLATION& p : sheet.m_pairs)
        stored.emplace_back(p.target, p.column);
    EXPECT_EQ(stored, (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {3, 3}}));
}

TEST_F(WizardTest, ADataSourceThatCannotBeOpenedLeavesNextDisabled)
{
    // This replaces the name from SetUp and must come before the click, because ChooseDataSource
    // copies it at that moment.
    dialogs.dataSource = "NoSuchSource";
    sheet.SetActivePage(0);
    Click(IDC_OPEN_ODBC);
    EXPECT_FALSE(sheet.m_database.IsOpen());
    EXPECT_EQ(sheet.WizardButtons(), 0u);
    EXPECT_TRUE(Find<QLineEdit>(IDC_DATASOURCE_NAME)->text().isEmpty());
    EXPECT_TRUE(Find<QLabel>(IDC_DATASOURCE_LABEL)->isHidden());
}

TEST_F(WizardTest, CancelGivesCancelAndNoResult)
{
    // With no function set, RunModal would report a rejection by itself. Clicking the button makes
    // the cancel go through the wizard's own control.
    dialogs.run = [&](QDialog&) { Click(IDC_CANCEL); };
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_FALSE(sheet.IsResultSetOpen());
}
}
