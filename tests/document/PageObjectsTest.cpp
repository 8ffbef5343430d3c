// A page's objects behind its methods: every way an object leaves a document keeps the object
// list, the field-object list, the record table and the pending new text box in step.
#include "DocTestSupport.h"

#include "document/KestraneDoc.h"
#include "objects/TranspCheckMark.h"
#include "objects/TranspCircle.h"
#include "objects/TranspText.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QMap>

#include <algorithm>
#include <functional>
#include <memory>

using namespace doctest;

namespace {

using Names = QList<CString>;

// Two pages: a text box, a circle, a check mark and a form field on page 0; a text box and
// the view's pending new text box, left empty, on page 1. Two records, the second holding
// "<name>!" in every field but the pending box's.
struct Form {
    CKestraneDoc doc;
    CTranspText* text = nullptr;
    CTranspBaseClass* circle = nullptr;
    CTranspCheckMark* mark = nullptr;
    CTranspText* field = nullptr;
    CTranspText* other = nullptr;
    CTranspText* pending = nullptr;
    QMap<CString, CString> values;

    Form()
    {
        doc.AppendPage(new PAGEINFO(&doc));
        doc.InitPageDBTable(doc.GetPageInfo(1));
        doc.AddRecord();
        text = AddText(doc, 0, "one");
        auto ring = std::make_unique<CTranspCircle>(nullptr, 50, 50, 10, 0, 1, 0);
        ring->SetObjectName("Circle0");
        circle = doc.GetPageInfo(0)->AddObject(std::move(ring));
        mark = AddCheck(doc, 0, true);
        field = AddFieldText(doc, 0);
        other = AddText(doc, 1, "two");
        pending = AddText(doc, 1, nullptr);
        doc.SetNewTextBox(pending);
        for (int p = 0; p < 2; ++p) {
            CDynTable& table = doc.GetPageInfo(p)->m_DBTable;
            for (int f = 0; f < table.GetFieldCount(); ++f) {
                const CString name = table.GetFieldName(f);
                if (name == pending->GetObjectName())
                    continue;
                values[name] = name + "!";
                table.SetFieldValue(1, f, CVariant(values[name].constData()));
            }
        }
    }

    Names Objects(int page) const
    {
        Names names;
        for (CTranspBaseClass* object : *doc.GetObjectsList(page))
            names.append(object->GetObjectName());
        return names;
    }
};

// Field i of each page's table is its i-th text box or check mark with that object's values;
// the field-object list is the page's form fields in list order; every object knows its
// page; the pending box is null or an object of the document.
testing::AssertionResult Consistent(const Form& form)
{
    const CKestraneDoc& doc = form.doc;
    bool pendingHeld = doc.GetNewTextBox() == nullptr;
    for (int p = 0; p < doc.GetPageCount(); ++p) {
        const PAGEINFO* page = doc.GetPageInfo(p);
        const CDynTable& table = page->m_DBTable;
        QList<CTranspText*> fields;
        int f = 0;
        for (CTranspBaseClass* object : page->Objects()) {
            if (object->GetPage() != p)
                return testing::AssertionFailure() << object->GetObjectName().constData() << " thinks it is on page "
                                                   << object->GetPage() << ", not " << p;
            pendingHeld = pendingHeld || object == doc.GetNewTextBox();
            auto* text = dynamic_cast<CTranspText*>(object);
            if (text && text->IsFieldObject())
                fields.append(text);
            if (!PAGEINFO::IsRecordObject(object))
                continue;
            if (f >= table.GetFieldCount() || table.GetFieldName(f) != object->GetObjectName())
                return testing::AssertionFailure() << "page " << p << " field " << f << " is not "
                                                   << object->GetObjectName().constData();
            if (table.GetFieldValue(1, f).GetString() != form.values.value(object->GetObjectName()))
                return testing::AssertionFailure() << object->GetObjectName().constData() << " lost its value";
            ++f;
        }
        if (f != table.GetFieldCount())
            return testing::AssertionFailure() << "page " << p << " has " << table.GetFieldCount()
                                               << " fields for " << f << " text boxes and check marks";
        // Element by element: Qt's list comparison hands memcmp a null pointer for an empty list.
        const QList<CTranspText*>& kept = page->FieldObjects();
        if (kept.size() != fields.size() || !std::equal(kept.begin(), kept.end(), fields.begin()))
            return testing::AssertionFailure() << "page " << p << "'s field-object list is out of step";
    }
    if (!pendingHeld)
        return testing::AssertionFailure() << "the pending new text box is no object of the document";
    return testing::AssertionSuccess();
}

struct DeletionCase {
    const char* name;
    std::function<void(Form&)> act;
    QList<Names> pages;
    bool pendingKept;
};

void PrintTo(const DeletionCase& c, std::ostream* os) { *os << c.name; }

class ObjectDeletion : public ::testing::TestWithParam<DeletionCase> {};

TEST_P(ObjectDeletion, LeavesListsTableAndPendingBoxInStep)
{
    const DeletionCase& c = GetParam();
    Form form;
    ASSERT_TRUE(Consistent(form));
    CTranspText* pending = form.pending;
    c.act(form);
    QList<Names> pages;
    for (int p = 0; p < form.doc.GetPageCount(); ++p)
        pages.append(form.Objects(p));
    EXPECT_EQ(pages, c.pages);
    EXPECT_EQ(form.doc.GetNewTextBox(), c.pendingKept ? pending : nullptr);
    EXPECT_TRUE(Consistent(form));
}

const Names kPage0{"Text0", "Circle0", "CheckMark0", "Text1"};
const Names kPage1{"Text2", "Text3"};

const DeletionCase kDeletions[] = {
    {"TheDocumentDeletesACheckMark", [](Form& f) { EXPECT_TRUE(f.doc.RemoveObject(f.mark)); },
     {{"Text0", "Circle0", "Text1"}, kPage1}, true},
    {"TheDocumentDeletesATextBox", [](Form& f) { EXPECT_TRUE(f.doc.RemoveObject(f.text)); },
     {{"Circle0", "CheckMark0", "Text1"}, kPage1}, true},
    {"TheDocumentDeletesAShape", [](Form& f) { EXPECT_TRUE(f.doc.RemoveObject(f.circle)); },
     {{"Text0", "CheckMark0", "Text1"}, kPage1}, true},
    {"TheDocumentDeletesAFormField", [](Form& f) { EXPECT_TRUE(f.doc.RemoveObject(f.field)); },
     {{"Text0", "Circle0", "CheckMark0"}, kPage1}, true},
    {"TheDocumentDeletesThePendingBox", [](Form& f) { EXPECT_TRUE(f.doc.RemoveObject(f.pending)); },
     {kPage0, {"Text2"}}, false},
    {"AnObjectOfNoPageIsRefused",
     [](Form& f) {
         CTranspText stray(nullptr, 0);
         EXPECT_FALSE(f.doc.RemoveObject(&stray));
         EXPECT_FALSE(f.doc.GetPageInfo(0)->RemoveObject(f.other));
     },
     {kPage0, kPage1}, true},
    {"DeletingThePendingBoxsPage",
     [](Form& f) {
         EXPECT_TRUE(f.doc.DeletePage(1));
         f.doc.UpdateAllObjectsPageNumbers();
     },
     {kPage0}, false},
    {"DeletingAnotherPage",
     [](Form& f) {
         EXPECT_TRUE(f.doc.DeletePage(0));
         f.doc.UpdateAllObjectsPageNumbers();
     },
     {kPage1}, true},
    {"TheLoadRepairDropsTheEmptyPendingBox", [](Form& f) { f.doc.CorrectBug(); }, {kPage0, {"Text2"}}, false},
    {"AMergeRolledBackChangesNothing",
     [](Form& f) {
         // A file whose objects are read before its damage shows: the staging document that
         // held them goes, and nothing of this one.
         CKestraneDoc source;
         AddText(source, 0, "merged");
         AddCheck(source, 0, true);
         const QString path = testenv::Root() + "/source.fdc";
         ASSERT_TRUE(source.OnSaveDocument(path.toUtf8()));
         const QByteArray whole = testenv::ReadFile(path);
         const QString cut = testenv::WriteFile("cut.fdc", whole.left(whole.size() - 6));
         f.doc.MergeToDoc(cut.toUtf8());
         EXPECT_FALSE(testenv::Ui().Boxes().isEmpty());
     },
     {kPage0, kPage1}, true},
};

INSTANTIATE_TEST_SUITE_P(PageObjects, ObjectDeletion, ::testing::ValuesIn(kDeletions),
                         [](const ::testing::TestParamInfo<DeletionCase>& param) { return std::string(param.param.name); });

TEST(PageObjects, MovingAnObjectCarriesItsFieldAndValues)
{
    Form form;
    PAGEINFO* page = form.doc.GetPageInfo(0);
    // To the head, past two record objects.
    ASSERT_TRUE(page->MoveObject(2, 0));
    EXPECT_EQ(form.Objects(0), (Names{"CheckMark0", "Text0", "Circle0", "Text1"}));
    EXPECT_TRUE(Consistent(form));
    // To the tail, past the form field.
    ASSERT_TRUE(page->MoveObject(1, 3));
    EXPECT_EQ(form.Objects(0), (Names{"CheckMark0", "Circle0", "Text1", "Text0"}));
    EXPECT_TRUE(Consistent(form));
    // A shape moves alone.
    ASSERT_TRUE(page->MoveObject(1, 3));
    EXPECT_EQ(form.Objects(0), (Names{"CheckMark0", "Text1", "Text0", "Circle0"}));
    EXPECT_TRUE(Consistent(form));
    EXPECT_FALSE(page->MoveObject(0, 4));
    EXPECT_FALSE(page->MoveObject(-1, 0));
    EXPECT_TRUE(Consistent(form));
}

TEST(PageObjects, InsertTakeAndFind)
{
    Form form;
    PAGEINFO* page = form.doc.GetPageInfo(0);
    EXPECT_EQ(page->FindObject("CheckMark0"), form.mark);
    EXPECT_EQ(page->FindObject("Text2"), nullptr);

    // Taken out, the object is the caller's and its field stays for the caller to move.
    std::unique_ptr<CTranspBaseClass> taken = page->TakeObject(form.field);
    ASSERT_EQ(taken.get(), form.field);
    EXPECT_EQ(form.Objects(0), (Names{"Text0", "Circle0", "CheckMark0"}));
    EXPECT_TRUE(page->FieldObjects().isEmpty());
    EXPECT_EQ(page->m_DBTable.GetFieldCount(), 3);
    EXPECT_EQ(page->TakeObject(form.field), nullptr);

    // Put back before the check mark, with its field where it now belongs.
    page->m_DBTable.RemoveField(2);
    page->InsertObject(2, std::move(taken));
    page->m_DBTable.InsertField(1, form.field->GetObjectName().constData());
    page->m_DBTable.SetFieldValue(1, 1, CVariant(form.values["Text1"].constData()));
    EXPECT_EQ(form.Objects(0), (Names{"Text0", "Circle0", "Text1", "CheckMark0"}));
    EXPECT_EQ(page->FieldObjects(), QList<CTranspText*>{form.field});
    EXPECT_TRUE(Consistent(form));
}

TEST(PageObjects, MovePageRenumbersItsObjectsAndRewritesTheMovedImages)
{
    Form form;
    CKestraneDoc& doc = form.doc;
    doc.AppendPage(new PAGEINFO(&doc));
    doc.InitPageDBTable(doc.GetPageInfo(2));
    PAGEINFO* first = doc.GetPageInfo(0);
    PAGEINFO* second = doc.GetPageInfo(1);
    PAGEINFO* third = doc.GetPageInfo(2);
    for (int p = 0; p < 3; ++p)
        doc.GetPageInfo(p)->SetImageModified(false);
    doc.SetModifiedFlag(false);

    // Move right: page 0 goes after page 1.
    ASSERT_TRUE(doc.MovePage(0, 1));
    EXPECT_EQ(doc.GetPageInfo(0), second);
    EXPECT_EQ(doc.GetPageInfo(1), first);
    EXPECT_EQ(doc.GetPageInfo(2), third);
    EXPECT_TRUE(first->m_bImageModified);
    EXPECT_TRUE(second->m_bImageModified);
    EXPECT_FALSE(third->m_bImageModified);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(form.Objects(0), kPage1);
    EXPECT_EQ(form.Objects(1), kPage0);
    EXPECT_TRUE(Consistent(form));

    doc.SetModifiedFlag(false);
    EXPECT_FALSE(doc.MovePage(1, 3));
    EXPECT_FALSE(doc.MovePage(-1, 0));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetPageInfo(1), first);
}

} // namespace
