// The new-document questions: which radio gives which request mode, the preset answer of the
// template question, and the page list over open documents with its result in row order.
#include "dialogs/NewDocDlg.h"
#include "dialogs/NewDocMultipageDlg.h"

#include "document/KestraneDoc.h"
#include "document/NewDocRequest.h"
#include "imaging/LMyBitmap.h"
#include "platform/LanguageResources.h"
#include "platform/StringIds.h"
#include "support/TestEnv.h"

#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Answers the next modal dialog by working its window; the answer is what the window says.
void OnNextDialog(const QString& name, const std::function<void(QDialog&)>& act)
{
    // The name and the action are captured by value because the handler runs later, inside
    // DoModal, when this function has returned and its reference parameters may be gone.
    testenv::Ui().OnModal([name, act](const ModalRequest& request) {
        EXPECT_EQ(request.name, name);
        auto* dialog = qobject_cast<QDialog*>(request.dialog);
        if (!dialog)
            return int(IDCANCEL);
        act(*dialog);
        // The action has to accept the window for an IDOK. A window that is rejected, or not
        // closed at all, reads as IDCANCEL, since a dialog's result starts as rejected.
        return dialog->result() == QDialog::Accepted ? int(IDOK) : int(IDCANCEL);
    });
}

// The first button of a group is named by the bare group id and later ones get a suffix: group 20
// gives "20" for index 0 and "20_2" for index 2. The result is null if no such button exists.
QRadioButton* Radio(QDialog& dialog, int group, int index)
{
    const QString name = QString::number(group) + (index == 0 ? QString() : QStringLiteral("_%1").arg(index));
    return dialog.findChild<QRadioButton*>(name);
}

TEST(NewDocDlg, EachRadioGivesItsRequestMode)
{
    struct Case {
        int radio;
        int mode;
        unsigned text;
    };
    const Case cases[] = {{0, NEWDOC_EMPTY, IDS_NEW_DOC_EMPTY}, {1, NEWDOC_IMAGE, IDS_NEW_DOC_IMAGE}, {2, NEWDOC_TEMPLATE, IDS_NEW_DOC_TEMPLATE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        CNewDocDlg dialog;
        OnNextDialog(QStringLiteral("NewDoc"), [&](QDialog& d) {
            EXPECT_EQ(d.objectName(), QStringLiteral("156"));
            ASSERT_TRUE(Radio(d, CNewDocDlg::IDC_CHOICE, 0)->isChecked()) << "the first choice stands at the start";
            QRadioButton* radio = Radio(d, CNewDocDlg::IDC_CHOICE, c.radio);
            // A failed ASSERT leaves only this lambda. The window is then still unanswered, so
            // DoModal gives IDCANCEL and the IDOK check below fails as well.
            ASSERT_NE(radio, nullptr);
            EXPECT_EQ(radio->text(), ResString(c.text));
            radio->click();
            d.findChild<QPushButton*>(QString::number(IDOK))->click();
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.GetResult(), c.mode);
    }
    // The template radio is clicked before the cancel, so NEWDOC_EMPTY shows that a cancelled
    // choice does not reach the result.
    CNewDocDlg cancelled;
    OnNextDialog(QStringLiteral("NewDoc"), [](QDialog& d) {
        Radio(d, CNewDocDlg::IDC_CHOICE, 2)->click();
        d.reject();
    });
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(cancelled.GetResult(), NEWDOC_EMPTY);
}

TEST(NewDocTemplateDlg, ShowsThePresetAnswerAndGivesTheNewOne)
{
    CNewDocTemplateDlg dialog;
    // The preset must be set before DoModal, which builds the window from it.
    dialog.m_nChoice = 1;
    bool presetShown = false;
    OnNextDialog(QStringLiteral("NewDocTemplate"), [&](QDialog& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("293"));
        // The state is copied out here, while the window is being shown. The dialog is then
        // accepted without a click, so the result of 1 can come only from the preset.
        presetShown = Radio(d, CNewDocTemplateDlg::IDC_CHOICE, 1)->isChecked();
        d.accept();
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(presetShown);
    EXPECT_EQ(dialog.GetResult(), 1) << "apply to the active document";
    // The same object is run again with its choice still at 1, so the click on the first radio has
    // to replace an earlier answer.
    OnNextDialog(QStringLiteral("NewDocTemplate"), [](QDialog& d) {
        Radio(d, CNewDocTemplateDlg::IDC_CHOICE, 0)->click();
        d.accept();
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetResult(), 0) << "a new document from the template";
}

// Builds a document with one page per bitmap and hands ownership to the caller. Page widths grow
// by a pixel, so three pages are 8, 9 and 10 wide.
std::unique_ptr<CKestraneDoc> MakeDocument(const char* title, int pages)
{
    auto doc = std::make_unique<CKestraneDoc>();
    LMyBitmapList list;
    for (int i = 0; i < pages; ++i) {
        LMyBitmap bitmap;
        bitmap.Create(8 + i, 8, 24);
        list.InsertItem(bitmap);
    }
    // EXPECT is needed here because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(doc->CreateFromBitmapList(&list));
    doc->SetTitle(title);
    return doc;
}

// Three open documents with six pages between them. In the dialog, row 0 is "Single", rows 1 to 3
// are "Triple" and rows 4 and 5 are "Pair"; the tests count on this order.
class NewDocMultipageDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        docs.push_back(MakeDocument("Single", 1));
        docs.push_back(MakeDocument("Triple", 3));
        docs.push_back(MakeDocument("Pair", 2));
        for (const auto& doc : docs)
            list.append(doc.get());
    }
    // Both indexes start at zero, so Page(1, 0) is the first page of "Triple", shown in row 1.
    // Results are compared as pointers, so the dialog must return the documents' own page records.
    PAGEINFO* Page(int doc, int page) const { return docs[size_t(doc)]->GetPageInfo(page); }

    std::vector<std::unique_ptr<CKestraneDoc>> docs;
    QList<CDocument*> list;
};

TEST_F(NewDocMultipageDlgTest, ListsEveryPageAndGivesTheChosenInRowOrder)
{
    CNewDocMultipageDlg dialog;
    dialog.SetCaption(ResString(IDS_ADD_PAGES_CAPTION));
    dialog.SetDocuments(&list);
    QStringList shown;
    QString countBefore;
    QStringList counts;
    OnNextDialog(QStringLiteral("NewDocMultipage"), [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), ResString(IDS_ADD_PAGES_CAPTION));
        auto* pages = d.findChild<QTreeWidget*>(QStringLiteral("1154"));
        auto* count = d.findChild<QLabel*>(QStringLiteral("1153"));
        ASSERT_NE(pages, nullptr);
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(pages->headerItem()->text(0), ResString(IDS_MULTIPAGE_DOCUMENT_COLUMN));
        EXPECT_EQ(pages->headerItem()->text(1), ResString(IDS_MULTIPAGE_PAGE_COLUMN));
        EXPECT_EQ(pages->columnWidth(0), 258);
        EXPECT_EQ(pages->columnWidth(1), 100);
        for (int i = 0; i < pages->topLevelItemCount(); ++i) {
            shown << pages->topLevelItem(i)->text(0) + QLatin1Char('|') + pages->topLevelItem(i)->text(1);
            EXPECT_FALSE(pages->topLevelItem(i)->isSelected());
        }
        // Read before the first selection, so this is the text the window itself starts with.
        countBefore = count->text();
        // Clicked out of order: the last pair page, the first page, then the second triple page.
        for (int row : {5, 0, 2}) {
            pages->topLevelItem(row)->setSelected(true);
            // The label is read after each single selection, so it must be updated at once and not
            // only on OK.
            counts << count->text();
        }
        d.findChild<QPushButton*>(QString::number(IDOK))->click();
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // A document with a single page has an empty page column; the others number their pages from
    // 1.
    EXPECT_EQ(shown, QStringList({"Single|", "Triple|1", "Triple|2", "Triple|3", "Pair|1", "Pair|2"}));
    EXPECT_EQ(countBefore, QStringLiteral("0"));
    EXPECT_EQ(counts, QStringList({"1", "2", "3"}));
    // Rows 5, 0 and 2 were selected in that order, but the result follows the rows 0, 2, 5:
    // "Single", the second page of "Triple" and the second page of "Pair".
    EXPECT_EQ(dialog.GetResult(), QList<PAGEINFO*>({Page(0, 0), Page(1, 1), Page(2, 1)}));
}

TEST_F(NewDocMultipageDlgTest, NothingChosenOrCancelGivesAnEmptyResult)
{
    CNewDocMultipageDlg dialog;
    dialog.SetDocuments(&list);
    OnNextDialog(QStringLiteral("NewDocMultipage"), [](QDialog& d) { d.findChild<QPushButton*>(QString::number(IDOK))->click(); });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(dialog.GetResult().isEmpty());

    // A row is selected before the cancel, so the empty result shows that the selection is dropped
    // and not merely absent.
    OnNextDialog(QStringLiteral("NewDocMultipage"), [](QDialog& d) {
        d.findChild<QTreeWidget*>(QStringLiteral("1154"))->topLevelItem(1)->setSelected(true);
        d.reject();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(dialog.GetResult().isEmpty());
}

TEST_F(NewDocMultipageDlgTest, TheLogicAloneCountsOnlyRealChanges)
{
    CNewDocMultipageDlg dialog;
    dialog.SetDocuments(&list);
    // No window is run here. OnInitDialog fills the rows from the documents, so it has to come
    // before the SetRowSelected calls.
    ASSERT_TRUE(dialog.OnInitDialog());
    ASSERT_EQ(dialog.Rows().size(), 6u);
    EXPECT_TRUE(dialog.CountText().isEmpty()) << "the display keeps its first text until the selection changes";
    // Row 3 is not selected yet, so clearing it changes nothing and the count text must stay empty
    // instead of becoming "0".
    dialog.SetRowSelected(3, false);
    EXPECT_TRUE(dialog.CountText().isEmpty());
    dialog.SetRowSelected(3, true);
    dialog.SetRowSelected(1, true);
    // Rows 3 and 1 were selected, and taking 3 back leaves a count of 1.
    dialog.SetRowSelected(3, false);
    EXPECT_EQ(dialog.CountText(), QStringLiteral("1"));
    // Row 99 lies beyond the six rows and must be ignored: the result below still holds only row
    // 1, the first page of "Triple".
    dialog.SetRowSelected(99, true);
    dialog.OnOK();
    EXPECT_EQ(dialog.GetResult(), QList<PAGEINFO*>({Page(1, 0)}));
}

} // namespace
