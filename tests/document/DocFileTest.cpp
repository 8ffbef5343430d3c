// The document file: exact bytes of what is written, reading it back, damaged and foreign
// files, saves that fail, templates, Save Fields and merging.
#include "platform/Archive.h"
#include "DocFileFixture.h"
#include "document/DocFileFormat.h"
#include "DocTestSupport.h"
#include "document/KestraneDoc.h"
#include "platform/LanguageResources.h"
#include "support/TestEnv.h"
#include "objects/TranspCheckMark.h"
#include "objects/TranspCircle.h"
#include "objects/TranspEllipse.h"
#include "objects/TranspFreehand.h"
#include "objects/TranspLine.h"
#include "objects/TranspRectangle.h"
#include "objects/TranspText.h"
#include "objects/TranspTextField.h"
#include "document/MyDocTemplate.h"
#include "support/FakeHost.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace doctest;
using docfixture::DefaultOptions;
using docfixture::Header;
using docfixture::Le;

namespace {


// The part of a tag 13 block that follows the page number: version 1, no fields, one record. A
// page without fields still counts one record, so the last number is 1.
QByteArray EmptyTable() { return Le({1, 0, 1}); }

// Puts the file under the test environment's root, where testenv::ReadFile and testenv::WriteFile
// results are looked up by the tests as well.
QString Path(const char* name) { return testenv::Root() + "/" + name; }

// Calls OnSaveDocument directly, without going through DoSave. The extension picks the kind of
// file: the same document gives a document as .fdc and a template as .qvt.
bool Save(CKestraneDoc& doc, const QString& path) { return doc.OnSaveDocument(path.toUtf8()); }

// Help ids of the message boxes in the order they were shown. Boxes pile up until Clear() is
// called, so a test that expects an exact list clears them first.
QList<unsigned> BoxIds()
{
    QList<unsigned> ids;
    for (const MessageBoxRequest& box : testenv::Ui().Boxes())
        ids.append(box.helpId);
    return ids;
}

// Each role installed on its own, as an application whose parts play different roles would.
class TemplateShell final : public CDocViewLink, public CDocFrameLink, public CDocDialogs {
public:
    // The links are global and hold plain pointers to this object, so the shell has to be declared
    // before the code that asks for a role and must live until that code is done.
    TemplateShell()
    {
        SetDocViewLink(this);
        SetDocFrameLink(this);
        SetDocDialogs(this);
    }
    ~TemplateShell() override
    {
        // Takes the pointers back, since the next test would otherwise reach a destroyed shell.
        SetDocViewLink(nullptr);
        SetDocFrameLink(nullptr);
        SetDocDialogs(nullptr);
    }
    // Answer to the template file prompt; left empty, it stands for a cancelled prompt.
    QString path;
    int choice = 0;
    bool cancelChoice = false;
    // The value the dialog was opened with, which shows what the document proposes; -1 means the
    // dialog was never run.
    int choiceShown = -1;
    QList<CString> added;
    // The page a one-page file is merged onto.
    int activePage = 0;
    // The value goes both ways: it comes in as the proposal, which is noted before it is
    // overwritten with the answer. It is overwritten even when the result is a cancel, so a caller
    // that kept a cancelled answer would show it in the next proposal.
    bool RunWhatSaveDialog(int& value) override
    {
        choiceShown = value;
        value = choice;
        return !cancelChoice;
    }
    bool PromptSaveTemplateFile(SaveTemplateFileDialog& dialog) override
    {
        dialog.fileName = path.toUtf8();
        return !path.isEmpty();
    }
    // Collects the paths announced as new templates, so a test can see that a failed save
    // announces none.
    void AddTemplate(const CString& p) override { added.append(p); }
    int GetActivePage(CKestraneDoc*) override { return activePage; }
};

// One object of every kind on a page with its field values, an erase list and two records.
void FillDocument(CKestraneDoc& doc)
{
    AddText(doc, 0, "hello");
    AddCheck(doc, 0, true);
    const CRect box(10, 20, 3000, 4000);
    // The page takes ownership first, and the raw pointer stays usable because the page keeps the
    // object. The name is then drawn from the document's counters, which the file has to carry
    // too.
    auto place = [&](CTranspBaseClass* o) {
        doc.GetPageInfo(0)->AddObject(std::unique_ptr<CTranspBaseClass>(o));
        o->SetObjectName(doc.GetUniqueObjectName(o, true).constData());
    };
    place(new CTranspRectangle(nullptr, &box, RGB(1, 2, 3), 2, 0));
    place(new CTranspEllipse(nullptr, &box, RGB(4, 5, 6), 3, 0));
    place(new CTranspLine(nullptr, 1, 2, 300, 400, RGB(7, 8, 9), 1, 0));
    const CPoint points[] = {{1, 1}, {50, 80}, {90, 10}};
    place(new CTranspFreehand(nullptr, points, 3, RGB(9, 9, 9), 1, 0));
    place(new CTranspCircle(nullptr, 500, 600, 100, RGB(0, 0, 255), 1, 0));
    const CRect erased(1, 2, 30, 40);
    doc.GetErasedList(0)->AddErased(&erased);
    // Makes a second record and moves to it, so the document is saved while standing on record 1
    // and not on the default 0.
    doc.RecordsCreateNew(false);
}

// A shape whose writing breaks off after a few bytes.
class FailingRectangle final : public CTranspRectangle {
public:
    explicit FailingRectangle(const CRect* r) : CTranspRectangle(nullptr, r, 0, 1, 0) {}
    // Four bytes go out before the exception, so the failure comes with the file already begun and
    // not at its opening.
    void Serialize(CArchive& ar) override
    {
        ar << std::int32_t(1234);
        throw CArchiveException(CArchiveException::genericException);
    }
};

// One entry of the walk. The length is the number stored in the file; the end tag 0 has none there
// and gets 0 here.
struct Block {
    std::int32_t tag;
    std::int32_t length;
};

// The blocks of a version 8 document without images, walked by the table of tags.
QList<Block> WalkBlocks(const QByteArray& file)
{
    QList<Block> blocks;
    // Header 48, template flag 4, one more integer 4, 32 bytes, options 2720: the first tag stands
    // at 2808. A template has a shorter front part and cannot be walked from here.
    qsizetype at = 48 + 4 + 4 + 32 + 2720;
    auto int32 = [&](qsizetype p) { return qFromLittleEndian<std::int32_t>(file.constData() + p); };
    // Ends without the closing {0, 0} entry when the bytes run out, so a file lacking its end tag
    // gives a different list.
    while (at + 4 <= file.size()) {
        const std::int32_t tag = int32(at);
        at += 4;
        if (tag == 0) {
            blocks.append({0, 0});
            break;
        }
        const std::int32_t length = int32(at);
        at += 4;
        blocks.append({tag, length});
        // The length stored with this tag is no help in stepping over it: an empty table is
        // written with length 0 and still has 16 bytes behind it. The end is found by walking the
        // cells.
        if (tag == 13) {
            // Page, version, fields F, records R: only tables of Integer, String and NULL here.
            at += 4;
            const std::int32_t f = int32(at + 4), r = int32(at + 8);
            at += 12;
            // One name for each field, then one value for each field of each record. Two fields
            // and two records make 2 + 2 * 2 = 6 cells, each led by its type.
            for (int i = 0; i < f + f * r; ++i) {
                const std::int32_t type = int32(at);
                at += 4;
                // Type 7 is followed by a 4-byte integer and type 8 by a byte count with that many
                // bytes. Any other type is taken as NULL, with nothing after it.
                if (type == 7)
                    at += 4;
                else if (type == 8)
                    at += 4 + int32(at);
            }
        } else {
            at += length;
            // An object's stored length does not cover its name, which follows the block. Image
            // blocks (8) and erased areas (12) have no name.
            if (tag <= 10 && tag != 8) {
                // The name: count with its NUL, then the bytes.
                at += 4 + int32(at);
            }
        }
    }
    return blocks;
}

} // namespace

TEST(DocFile, EmptyDocumentAndTemplateAreExactBytes)
{
    CKestraneDoc doc;
    ASSERT_TRUE(Save(doc, Path("empty.fdc")));
    // By size: 48 + 8 + 32 + 2720 for the front part, 12 for tag, length and page, 12 for the
    // empty table and 4 for the end tag, 2836 in all.
    QByteArray expected = Header(8, 1) + Le({0, 0}) + QByteArray(32, '\0') + DefaultOptions() + Le({13, 0, 0})
                          + EmptyTable() + Le({0});
    const QByteArray written = testenv::ReadFile(Path("empty.fdc"));
    EXPECT_EQ(written.size(), 2836);
    EXPECT_EQ(written, expected);

    ASSERT_TRUE(Save(doc, Path("empty.qvt")));
    // The flag is 1, and the second integer, the 32 bytes and the record table are absent: 48 + 4
    // + 2720 + 4 = 2776.
    expected = Header(8, 1) + Le({1}) + DefaultOptions() + Le({0});
    const QByteArray templ = testenv::ReadFile(Path("empty.qvt"));
    EXPECT_EQ(templ.size(), 2776);
    EXPECT_EQ(templ, expected);
    // Writing under .qvt makes a template of the file only; the document in memory stays a
    // document.
    EXPECT_FALSE(doc.IsTemplate());

    // The template opens as a document again and saves as one.
    CKestraneDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(Path("empty.qvt").toUtf8()));
    ASSERT_TRUE(Save(reopened, Path("again.fdc")));
    EXPECT_EQ(testenv::ReadFile(Path("again.fdc")), written);
}

TEST(DocFile, EveryObjectKindErasedAreasAndRecordsComeBackEqual)
{
    CKestraneDoc doc;
    FillDocument(doc);
    ASSERT_TRUE(Save(doc, Path("full.fdc")));
    const QByteArray file = testenv::ReadFile(Path("full.fdc"));
    QList<std::int32_t> tags;
    for (const Block& b : WalkBlocks(file))
        tags.append(b.tag);
    // Seven objects, then the erased areas (12), the record table (13) and the end tag. The order
    // is part of the format.
    EXPECT_EQ(tags, (QList<std::int32_t>{1, 2, 3, 4, 5, 6, 10, 12, 13, 0}));
    // Index 7 is the block with tag 12, which here holds a single erased rectangle.
    EXPECT_EQ(WalkBlocks(file)[7].length, 20 + 8);

    CKestraneDoc back;
    ASSERT_TRUE(back.OnOpenDocument(Path("full.fdc").toUtf8()));
    ASSERT_EQ(back.GetObjectsList(0)->size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(back.GetObjectsList(0)->at(i)->GetObjectName(), doc.GetObjectsList(0)->at(i)->GetObjectName());
    EXPECT_EQ(back.GetErasedList(0)->Entries(), doc.GetErasedList(0)->Entries());
    EXPECT_EQ(back.GetRecordsCount(), 2);
    // The record that was current when saving is current again after opening.
    EXPECT_EQ(back.GetCurrentRecord(), 1);
    EXPECT_EQ(RecordValues(back, 0, 0), RecordValues(doc, 0, 0));
    // The counters travel with the file, so names given after reopening go on where the saved
    // document stopped.
    for (int k = 0; k < NAME_KIND_COUNT; ++k)
        EXPECT_EQ(back.GetNameCounter(k), doc.GetNameCounter(k));
    // Written again, the file is the same byte for byte.
    ASSERT_TRUE(Save(back, Path("full2.fdc")));
    // This also covers what the checks above do not compare one by one, such as colours, line
    // widths and coordinates.
    EXPECT_EQ(testenv::ReadFile(Path("full2.fdc")), file);
}

TEST(DocFile, PendingEmptyTextBoxIsLeftOutOfTheFileOnly)
{
    CKestraneDoc doc;
    AddText(doc, 0, "a");
    CTranspText* pending = AddText(doc, 0, "");
    AddCheck(doc, 0, true);
    // Marks the box as still being typed in. Only a box that is both pending and empty is the
    // subject here; "a" stays in the file.
    doc.SetNewTextBox(pending);
    ASSERT_TRUE(Save(doc, Path("pending.fdc")));
    EXPECT_EQ(doc.GetObjectsList(0)->size(), 3);
    EXPECT_EQ(doc.GetPageInfo(0)->m_DBTable.GetFieldCount(), 3);
    // The box's field has to be at index 1 in memory after the save. Had it been taken out and
    // appended again, it would stand at 2 and no longer match the order of the objects.
    EXPECT_EQ(doc.GetPageInfo(0)->m_DBTable.GetFieldName(1), pending->GetObjectName());

    CKestraneDoc back;
    ASSERT_TRUE(back.OnOpenDocument(Path("pending.fdc").toUtf8()));
    EXPECT_EQ(back.GetObjectsList(0)->size(), 2);
    EXPECT_EQ(back.GetPageInfo(0)->m_DBTable.GetFieldCount(), 2);
    // The check mark's value moves from index 2 to 1 together with its object; a checked mark
    // shows as "1".
    EXPECT_EQ(ShownValues(back, 0), (QList<CString>{"a", "1"}));
}

// A failed DoSave has to leave three things alone: the bytes on disk, the modified flag and the
// path name. Both ways of failing are tried on one document, so their messages add up.
TEST(DocFile, FailedSavesKeepTheOldFilePathAndFlag)
{
    CKestraneDoc doc;
    AddText(doc, 0, "x");
    const QByteArray old("old contents");
    const QString target = testenv::WriteFile("kept.fdc", old);
    doc.SetModifiedFlag(true);

    // A wrong extension is refused before any file is touched.
    const QString other = testenv::WriteFile("notes.txt", old);
    EXPECT_FALSE(doc.DoSave(other.toUtf8()));
    EXPECT_EQ(testenv::ReadFile(other), old);

    // The writing fails part-way, as on a full disk.
    const CRect box(0, 0, 10, 10);
    // Added only now, so that the refusal above is due to the extension and not to this object. It
    // comes after the text, whose data is written before the failure.
    doc.GetPageInfo(0)->AddObject(std::unique_ptr<CTranspBaseClass>(new FailingRectangle(&box)));
    const bool saved1 = doc.DoSave(target.toUtf8());
    EXPECT_FALSE(saved1);
    // The old bytes survive although writing had begun, so the target must not be emptied or
    // overwritten before the new contents are complete.
    EXPECT_EQ(testenv::ReadFile(target), old);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.GetPathName().isEmpty());
    // One message for the refused extension and one for the broken writing.
    EXPECT_EQ(testenv::Ui().Boxes().size(), 2);
}

TEST(DocFile, TemplateSavesResetTheirFlagsAndKeepTheDocumentsPath)
{
    TemplateShell shell;
    CKestraneDoc doc;
    AddText(doc, 0, "value");
    doc.SetModifiedFlag(true);

    // The template cannot be written: the next ordinary save is still a document.
    shell.path = testenv::Root() + "/no/such/folder/t.qvt";
    EXPECT_FALSE(doc.SaveAsTemplate()) << "a template that was not written is no success";
    EXPECT_EQ(testenv::Ui().Boxes().size(), 1) << "the framework told why";
    EXPECT_FALSE(doc.IsTemplate());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(shell.added.isEmpty());
    ASSERT_TRUE(doc.DoSave(Path("doc.fdc").toUtf8()));
    // The four bytes after the 48-byte header are the template flag. A flag left over from the
    // failed template save would put 1 here.
    EXPECT_EQ(testenv::ReadFile(Path("doc.fdc")).mid(48, 4), Le({0}));

    // Save Fields writes a template whose text box is an empty form field.
    doc.SetModifiedFlag(true);
    shell.path = Path("fields.qvt");
    doc.OnFileSaveFields();
    EXPECT_FALSE(doc.IsSaveFieldsMode());
    EXPECT_FALSE(doc.IsTemplate());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(shell.added, QList<CString>{Path("fields.qvt").toUtf8()});
    // The path stays that of the last document save; otherwise the next Save would write over the
    // template.
    EXPECT_TRUE(doc.GetPathName().endsWith("doc.fdc"));
    CKestraneDoc filled;
    ASSERT_TRUE(filled.OnOpenDocument(Path("fields.qvt").toUtf8()));
    auto* box = dynamic_cast<CTranspText*>(filled.GetObjectsList(0)->at(0));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsFieldObject());
    EXPECT_EQ(box->GetObjectName(), "Text0");
    // A template holds no record table, so this field was built from the text box while opening.
    EXPECT_EQ(filled.GetPageInfo(0)->m_DBTable.GetFieldCount(), 1);
}

TEST(DocFile, TemplateWithoutImagesLeavesTheBlockOutAndIsProposedAgain)
{
    TemplateShell shell;
    CKestraneDoc doc;
    const LMyBitmap picture = PatternBitmap(8, 6, 100);
    ASSERT_TRUE(doc.CreateFromBitmap(&picture, 0, 0));
    shell.path = Path("noimg.qvt");
    // Choice 1 leaves the images out of the template.
    shell.choice = 1;
    ASSERT_TRUE(doc.SaveAsTemplate());
    EXPECT_EQ(shell.choiceShown, 0);
    // The same size as an empty document's template: no trace of the image block remains.
    EXPECT_EQ(testenv::ReadFile(Path("noimg.qvt")).size(), 2776);
    ASSERT_TRUE(Save(doc, Path("img.fdc")));
    // Offset 2808 is where the first block begins. The choice made for the template does not reach
    // an ordinary save, which still starts with the image block, tag 8.
    EXPECT_EQ(testenv::ReadFile(Path("img.fdc")).mid(48 + 4 + 4 + 32 + 2720, 4), Le({8}));
    shell.cancelChoice = true;
    EXPECT_FALSE(doc.SaveAsTemplate());
    // The last accepted choice is proposed the next time, where the first dialog had opened with
    // 0.
    EXPECT_EQ(shell.choiceShown, 1);

    CKestraneDoc back;
    ASSERT_TRUE(back.OnOpenDocument(Path("img.fdc").toUtf8()));
    ASSERT_NE(back.GetBitmapPage(0), nullptr);
    EXPECT_TRUE(SameBitmap(*back.GetBitmapPage(0), *doc.GetBitmapPage(0)));
}

TEST(DocFile, ForeignAndDamagedFilesAreRefusedWithAMessage)
{
    // The complete front part behind a document's header. The cases below either put damage before
    // it, cut it, or follow it with a bad block.
    const QByteArray docPart = Le({0, 0}) + QByteArray(32, '\0') + DefaultOptions();
    const QByteArray tail = Le({13, 0, 0}) + EmptyTable() + Le({0});
    struct Case {
        const char* name;
        const char* file;
        QByteArray bytes;
        unsigned box;   // 0: the framework's own message
    };
    QByteArray badMagic = Header(8, 1) + docPart + tail;
    badMagic[0] = 'X';
    // The order of checks shows in the two version 9 cases: that version is refused only after the
    // options are read, so left(100), which keeps 60 bytes of options, runs into the end of the
    // file first. Version 1 is refused from the header alone. In the record table, 2^28 * 2^28 =
    // 2^56 is 0 in 32 bits, so the counts must be checked without letting the product wrap.
    const Case cases[] = {
        {"bad magic", "a.fdc", badMagic, IDS_DOCFILE_NOT_A_DOCUMENT},
        {"version 9 after the options", "a.fdc", Header(9, 1) + docPart, IDS_DOCFILE_BAD_VERSION},
        {"version 9 cut inside the options", "a.fdc", Header(9, 1) + docPart.left(100), 0},
        {"version 1", "a.fdc", Header(1, 1), IDS_DOCFILE_BAD_VERSION},
        {"huge page count", "a.fdc", Header(8, 1 << 30) + docPart + tail, IDS_DOCFILE_BAD_VERSION},
        {"negative page count", "a.fdc", Header(8, -1) + docPart + tail, IDS_DOCFILE_BAD_VERSION},
        {"zero scale", "a.fdc", Header(8, 1, 0.0) + docPart + tail, IDS_DOCFILE_BAD_VERSION},
        {"document under the template extension", "a.qvt", Header(8, 1) + docPart + tail,
         IDS_DOCFILE_TEMPLATE_NOT_MARKED},
        {"records in a template", "a.qvt", Header(8, 1) + Le({1}) + DefaultOptions() + tail,
         IDS_DOCFILE_TABLE_IN_TEMPLATE},
        {"unknown tag past the end", "a.fdc", Header(8, 1) + docPart + Le({7, 1000, 0}), 0},
        {"object length past the end", "a.fdc", Header(8, 1) + docPart + Le({1, 1 << 30, 0}), 0},
        {"record table with a huge count", "a.fdc", Header(8, 1) + docPart + Le({13, 0, 0, 1, 1 << 28, 1 << 28}),
         IDS_DOCFILE_BAD_VERSION},
        {"image block with a huge header", "a.fdc", Header(8, 1) + docPart + Le({8, 0, 1 << 30}),
         IDS_DOCFILE_BAD_VERSION},
        {"image block for more pages", "a.fdc",
         Header(8, 1) + docPart + Le({8, 0, 20, 20, 2, 0, 0, 5, 0, 0, 0}) + tail, IDS_DOCFILE_BAD_VERSION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case needs an empty list, or the first box would be the one of the case before.
        testenv::Ui().Clear();
        CKestraneDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(testenv::WriteFile(c.file, c.bytes).toUtf8()));
        ASSERT_FALSE(testenv::Ui().Boxes().isEmpty());
        if (c.box) {
            EXPECT_EQ(BoxIds().first(), c.box);
        }
    }
    // A foreign extension is refused without reading.
    CKestraneDoc doc;
    // The content begins with a good header, so the extension alone decides.
    EXPECT_FALSE(doc.OnOpenDocument(testenv::WriteFile("a.fdx", Header(8, 1)).toUtf8()));
}

TEST(DocFile, UnknownBlocksAreSkippedAndEveryTruncationIsRefused)
{
    const QByteArray start = Header(8, 1) + Le({0, 0}) + QByteArray(32, '\0') + DefaultOptions();
    CKestraneDoc skipped;
    // Tag 7 has no meaning to the reader, which steps over it by its length of 10. The table after
    // it is found and no message appears.
    EXPECT_TRUE(skipped.OnOpenDocument(
        testenv::WriteFile("skip.fdc", start + Le({7, 10}) + QByteArray(10, '\x7f') + Le({13, 0, 0}) + EmptyTable() + Le({0}))
            .toUtf8()));
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());

    CKestraneDoc doc;
    FillDocument(doc);
    ASSERT_TRUE(Save(doc, Path("small.fdc")));
    const QByteArray file = testenv::ReadFile(Path("small.fdc"));
    // The first 2808 bytes have a fixed layout and are sampled every 97 bytes. From 2910, the
    // first step past 2900, each byte is tried, so a cut falls at every place within the later
    // blocks, including inside the end tag.
    for (qsizetype cut = 0; cut < file.size(); cut += (cut < 2900 ? 97 : 1)) {
        SCOPED_TRACE(cut);
        testenv::Ui().Clear();
        CKestraneDoc damaged;
        EXPECT_FALSE(damaged.OnOpenDocument(testenv::WriteFile("cut.fdc", file.left(cut)).toUtf8()));
        EXPECT_FALSE(testenv::Ui().Boxes().isEmpty());
    }
}

TEST(DocFile, MergesChangeTheDocumentOnlyWhenTheWholeFileWasRead)
{
    TemplateShell shell;
    CKestraneDoc source;
    AddText(source, 0, "t");
    AddCheck(source, 0, false);
    ASSERT_TRUE(Save(source, Path("one.qvt")));

    CKestraneDoc doc;
    // A new document already has one page; two more make three.
    for (int i = 0; i < 2; ++i)
        doc.AppendPage(new PAGEINFO(&doc));
    for (int i = 0; i < 3; ++i)
        doc.InitPageDBTable(doc.GetPageInfo(i));
    AddText(doc, 2, "mine");
    // Building the document may have set the flag, and the checks below need it to tell only of
    // the merge.
    doc.SetModifiedFlag(false);
    shell.activePage = 2;

    // Damaged: cut before the end tag.
    const QByteArray whole = testenv::ReadFile(Path("one.qvt"));
    // Takes off the 4-byte end tag and two bytes before it. The objects in front are still
    // readable, yet none of them may reach the document.
    doc.MergeToDoc(testenv::WriteFile("cut.qvt", whole.left(whole.size() - 6)).toUtf8());
    EXPECT_EQ(doc.GetObjectsList(2)->size(), 1);
    EXPECT_EQ(doc.GetPageInfo(2)->m_DBTable.GetFieldCount(), 1);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(testenv::Ui().Boxes().isEmpty());

    // A two-page file into three pages.
    CKestraneDoc two;
    // Two pages fit neither way of merging: a single page goes onto the current one, and an equal
    // number goes page by page.
    two.AppendPage(new PAGEINFO(&two));
    ASSERT_TRUE(Save(two, Path("two.fdc")));
    testenv::Ui().Clear();
    doc.MergeToDoc(Path("two.fdc").toUtf8());
    EXPECT_EQ(BoxIds(), QList<unsigned>{IDS_DOCFILE_MERGE_PAGE_COUNT});
    EXPECT_FALSE(doc.IsModified());

    // Whole: onto the current page, with a field per text box and check mark.
    doc.MergeToDoc(Path("one.qvt").toUtf8());
    // One object was there and two came in. The flag in the file does not matter: templates and
    // documents merge alike.
    EXPECT_EQ(doc.GetObjectsList(2)->size(), 3);
    EXPECT_EQ(doc.GetObjectsList(0)->size(), 0);
    EXPECT_EQ(doc.GetPageInfo(2)->m_DBTable.GetFieldCount(), 3);
    EXPECT_EQ(ShownValues(doc, 2), (QList<CString>{"mine", "t", "0"}));
    EXPECT_TRUE(doc.IsModified());
}

TEST(DocFile, OptionsAreKeptByteForByte)
{
    CKestraneDoc doc;
    QByteArray bytes = DefaultOptions();
    // Fills a stretch of the options with varying bytes: 1024 * 7 = 7168 leaves 0 in the low byte,
    // 1025 gives 7, and so on. Bytes that no accessor reads must survive the file as well.
    for (int i = 1024; i < 1180; ++i)
        bytes[i] = char(i * 7);
    DOCOPTIONS options;
    ASSERT_TRUE(options.SetBytes(bytes));
    options.SetInfoString(DOCOPTIONS::INFO_B, QByteArray(300, 'b'));
    // The room is 254 bytes, so 46 of the 300 are dropped.
    EXPECT_EQ(options.GetInfoString(DOCOPTIONS::INFO_B).size(), 254);
    // A string longer than the room is cut before the character that would not fit whole:
    // 253 bytes of 'x' and then "é" (two bytes) keep only the 253.
    DOCOPTIONS cut;
    cut.SetInfoString(DOCOPTIONS::INFO_TITLE, QByteArray(253, 'x') + "\xC3\xA9" + "tail");
    EXPECT_EQ(cut.GetInfoString(DOCOPTIONS::INFO_TITLE), QByteArray(253, 'x'));
    // 252 + 2 = 254 fits exactly, so the two-byte character stays and only the tail goes.
    cut.SetInfoString(DOCOPTIONS::INFO_TITLE, QByteArray(252, 'x') + "\xC3\xA9" + "tail");
    EXPECT_EQ(cut.GetInfoString(DOCOPTIONS::INFO_TITLE), QByteArray(252, 'x') + "\xC3\xA9");
    // Three-byte characters: 251 + 3 = 254 keeps the first, and the second has no room at all.
    cut.SetInfoString(DOCOPTIONS::INFO_TITLE, QByteArray(251, 'x') + "\xE2\x82\xAC\xE2\x82\xAC");
    EXPECT_EQ(cut.GetInfoString(DOCOPTIONS::INFO_TITLE), QByteArray(251, 'x') + "\xE2\x82\xAC");
    doc.SetDocOptions(options);
    ASSERT_TRUE(Save(doc, Path("opts.fdc")));
    CKestraneDoc back;
    ASSERT_TRUE(back.OnOpenDocument(Path("opts.fdc").toUtf8()));
    EXPECT_EQ(back.GetDocOptions().Bytes(), options.Bytes());
    EXPECT_EQ(DocOptionsScramblingKey().size(), 20);
}

TEST(DocFile, NewAndOpenedDocumentsAreProposedUnderTheDocumentType)
{
    FakeShell shell;
    CMyDocTemplate docTemplate(IDS_DOCFILE_TEMPLATE_STRINGS, [] { return std::make_unique<CKestraneDoc>(); });
    EXPECT_EQ(docTemplate.GetDocString(CDocTemplate::filterExt), "." + LoadResString(IDS_DOCUMENT_EXT));
    EXPECT_TRUE(docTemplate.GetDocString(CDocTemplate::filterName).contains("*.fdc"));
    QList<CString> proposals;
    CString answer;
    // Stands in for the file dialog: notes the proposed name, replaces it with the answer and
    // accepts. It holds references to the two locals above, so it is removed at the end of the
    // test.
    SetSaveFileNamePrompt([&](CDocument&, CString& name, bool) {
        proposals.append(name);
        name = answer;
        return true;
    });

    // An empty path asks for a new, untitled document.
    CDocument* made = docTemplate.OpenDocumentFile(CString());
    ASSERT_NE(made, nullptr);
    answer = Path("first.fdc").toUtf8();
    made->OnFileSave();
    // The document has a path by now, so Save As proposes that path, while the Save before it had
    // to ask with the title.
    made->OnFileSaveAs();
    EXPECT_EQ(proposals, (QList<CString>{"Form1.fdc", Path("first.fdc").toUtf8()}));
    // The version follows the four magic bytes.
    EXPECT_TRUE(docfixture::Le({8}) == testenv::ReadFile(Path("first.fdc")).mid(4, 4));
    EXPECT_EQ(testenv::ReadFile(Path("first.fdc")).mid(48, 4), Le({0})) << "written as a document";

    proposals.clear();
    CDocument* opened = docTemplate.OpenDocumentFile(Path("first.fdc").toUtf8());
    ASSERT_NE(opened, nullptr);
    answer = Path("second.fdc").toUtf8();
    opened->OnFileSaveAs();
    EXPECT_EQ(proposals, QList<CString>{Path("first.fdc").toUtf8()});
    EXPECT_EQ(opened->GetPathName(), Path("second.fdc").toUtf8());

    // Save As of a document never saved proposes its title under the document type too.
    proposals.clear();
    CDocument* another = docTemplate.OpenDocumentFile(CString());
    ASSERT_NE(another, nullptr);
    answer = Path("third.fdc").toUtf8();
    another->OnFileSaveAs();
    // The number goes up with new documents only; the one opened from a file in between did not
    // use one.
    EXPECT_EQ(proposals, QList<CString>{"Form2.fdc"});
    // The prompt refers to locals that end with this function.
    SetSaveFileNamePrompt({});
}

namespace {

// Three pages, each with an image of its own, for merging files into.
struct ThreePages {
    CKestraneDoc doc;
    ThreePages()
    {
        LMyBitmapList list;
        for (int i = 0; i < 3; ++i)
            list.InsertItem(PatternBitmap(10, 10, 100, i));
        doc.CreateFromBitmapList(&list);
        // Cleared so that a set flag later on comes from the merge.
        doc.SetModifiedFlag(false);
    }
    // Objects per page, in page order, which shows at once where a merge put them.
    QList<int> Counts() const
    {
        QList<int> counts;
        for (int p = 0; p < doc.GetPageCount(); ++p)
            counts.append(int(doc.GetObjectsList(p)->size()));
        return counts;
    }
};

} // namespace

TEST(DocFile, MergeOntoTheCurrentPageTakesEveryObjectAndTheErasedAreas)
{
    TemplateShell shell;
    // A one-page file whose records name pages it does not have, as a page taken out of a
    // longer document carries them.
    CKestraneDoc source;
    AddText(source, 0, "p0");
    // Changes only the page number the object carries; it stays in the list of page 0 and is saved
    // from there.
    AddCheck(source, 0, true)->SetPage(1);
    AddText(source, 0, "p2")->SetPage(2);
    const CRect erased(1, 2, 30, 40);
    source.GetErasedList(0)->AddErased(&erased);
    ASSERT_TRUE(Save(source, Path("one.fdc")));

    ThreePages target;
    shell.activePage = 1;
    target.doc.MergeToDoc(Path("one.fdc").toUtf8());
    // All three land on page 1. Merging a one-page file disregards the stored page numbers, while
    // opening a file drops an object whose page is missing.
    EXPECT_EQ(target.Counts(), (QList<int>{0, 3, 0}));
    EXPECT_EQ(ShownValues(target.doc, 1), (QList<CString>{"p0", "1", "p2"}));
    EXPECT_EQ(target.doc.GetPageInfo(1)->m_DBTable.GetFieldCount(), 3);
    for (CTranspBaseClass* object : *target.doc.GetObjectsList(1))
        EXPECT_EQ(object->GetPage(), 1);
    EXPECT_EQ(target.doc.GetErasedList(1)->Entries(), source.GetErasedList(0)->Entries());
    EXPECT_TRUE(target.doc.GetErasedList(0)->IsEmpty());
    EXPECT_TRUE(target.doc.IsModified());
}

TEST(DocFile, PageByPageMergeKeepsTheImagesTheFileDoesNotHave)
{
    TemplateShell shell;
    CKestraneDoc source;
    const LMyBitmap scan = PatternBitmap(12, 8, 100, 7);
    // Only page 0 of the source has an image; the two pages added next have none.
    ASSERT_TRUE(source.CreateFromBitmap(&scan, 40, 50));
    source.AppendPage(new PAGEINFO(&source));
    source.InitPageDBTable(source.GetPageInfo(1));
    source.AppendPage(new PAGEINFO(&source));
    source.InitPageDBTable(source.GetPageInfo(2));
    AddText(source, 2, "on two");
    ASSERT_TRUE(Save(source, Path("three.fdc")));

    ThreePages target;
    // A position unlike the source's, so that a reset or copied value would show on page 1.
    target.doc.GetPageInfo(1)->m_ImagePos = CPoint(300, 400);
    LMyBitmap before1, before2;
    // Copies taken before the merge, since the document's own bitmaps may be replaced by it.
    before1.Copy(*target.doc.GetCurrentBitmap(1));
    before2.Copy(*target.doc.GetCurrentBitmap(2));
    target.doc.MergeToDoc(Path("three.fdc").toUtf8());
    EXPECT_EQ(target.Counts(), (QList<int>{0, 0, 1}));
    EXPECT_TRUE(SameBitmap(*target.doc.GetCurrentBitmap(0), scan));
    // The position comes with the image: page 0 takes both from the file, page 1 below keeps both.
    EXPECT_EQ(target.doc.GetPageInfo(0)->m_ImagePos, CPoint(40, 50));
    ASSERT_NE(target.doc.GetCurrentBitmap(1), nullptr);
    EXPECT_TRUE(SameBitmap(*target.doc.GetCurrentBitmap(1), before1));
    EXPECT_EQ(target.doc.GetPageInfo(1)->m_ImagePos, CPoint(300, 400));
    ASSERT_NE(target.doc.GetCurrentBitmap(2), nullptr);
    EXPECT_TRUE(SameBitmap(*target.doc.GetCurrentBitmap(2), before2));
}

namespace {
// A view of the document that is also the objects' host.
class HostView final : public FakeHost, public CDocumentListener {
public:
    // Registers itself with the document and takes itself off in the destructor, so the document
    // must be declared before the view.
    explicit HostView(CDocument& doc) : m_doc(doc) { doc.AddView(this); }
    ~HostView() override { m_doc.RemoveView(this); }
    void OnUpdate(CDocumentListener*, const DocChange&) override {}

private:
    CDocument& m_doc;
};
} // namespace

TEST(DocFile, MergedObjectsGetTheViewAndTheDocumentsUnitSize)
{
    TemplateShell shell;
    CKestraneDoc source;
    AddText(source, 0, "t");
    // The records carry the unit size of the moment they were written.
    CTranspBaseClass::SetTextunitSize(0.00002);
    ASSERT_TRUE(Save(source, Path("units.qvt")));
    CTranspBaseClass::SetTextunitSize(0.00001);

    CKestraneDoc doc;
    HostView view(doc);
    doc.MergeToDoc(Path("units.qvt").toUtf8());
    ASSERT_EQ(doc.GetObjectsList(0)->size(), 1);
    EXPECT_EQ(doc.GetObjectsList(0)->at(0)->GetParentView(), &view);
    // Reading the records must not leave the file's 0.00002 in force for objects already in the
    // document.
    EXPECT_EQ(CTranspBaseClass::GetTextunitSize(), doc.GetScale());
}

TEST(DocFile, TextFieldsComeBackAsTextFieldsWithEveryFieldsValues)
{
    // Text boxes, a text field and a check mark, with values in two records.
    CKestraneDoc doc;
    AddText(doc, 0, "first");
    const TEXTSTYLE style = DefaultTextStyle();
    auto* field = new CTranspTextField(nullptr, 2000, 3000, &style, "in the field", 0, true);
    field->SetTextStyle(&style, false);
    doc.GetPageInfo(0)->AddObject(std::unique_ptr<CTranspBaseClass>(static_cast<CTranspText*>(field)));
    // The name comes before AddDBField because a field goes by the name of its object.
    field->SetObjectName(doc.GetUniqueObjectName(static_cast<CTranspText*>(field), true).constData());
    doc.AddDBField(static_cast<CTranspText*>(field), 0);
    AddCheck(doc, 0, true);
    AddText(doc, 0, "last");
    doc.RecordsCreateNew(false);
    // Back on record 0, so the objects keep showing the first values while row 1 is filled
    // directly in the table.
    doc.OnDBMoveOnFirstRecord();
    CDynTable& table = doc.GetPageInfo(0)->m_DBTable;
    ASSERT_EQ(table.GetFieldCount(), 4);
    // Values of the second record in field order; index 2 belongs to the check mark.
    const QList<CString> second{"one", "two", "0", "four"};
    for (int f : {0, 1, 3})
        table.SetFieldValue(1, f, CVariant(second[f].constData()));
    // A check mark's value is an integer, not a string, and shows as "0".
    table.SetFieldValue(1, 2, CVariant(0));
    ASSERT_TRUE(Save(doc, Path("fields.fdc")));

    CKestraneDoc back;
    ASSERT_TRUE(back.OnOpenDocument(Path("fields.fdc").toUtf8()));
    ASSERT_EQ(back.GetObjectsList(0)->size(), 4);
    // A plain text box would pass the checks on values; only the cast tells the two kinds apart.
    auto* backField = dynamic_cast<CTranspTextField*>(back.GetObjectsList(0)->at(1));
    ASSERT_NE(backField, nullptr) << "the text field comes back as one";
    EXPECT_EQ(backField->GetBox(), field->GetBox());
    EXPECT_EQ(back.GetObjectsList(0)->at(1)->GetPage(), 0);
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(RecordValues(back, 0, r), RecordValues(doc, 0, r)) << "record " << r;
    EXPECT_EQ(ShownValues(back, 0), (QList<CString>{"first", "in the field", "1", "last"}));
    back.OnDBMoveOnNextRecord();
    EXPECT_EQ(ShownValues(back, 0), second);
    // The current record is saved too, so the document has to stand on record 0 again for the two
    // files to be equal.
    back.OnDBMoveOnFirstRecord();
    ASSERT_TRUE(Save(back, Path("fields2.fdc")));
    EXPECT_EQ(testenv::ReadFile(Path("fields2.fdc")), testenv::ReadFile(Path("fields.fdc")));
}

TEST(DocFile, AnObjectOnAPageTheFileLacksIsDroppedWithItsOwnFieldOnly)
{
    CKestraneDoc stray;
    AddText(stray, 0, "a");
    // The middle object gets page 5 in a file of one page, so its field lies between two that must
    // stay.
    AddCheck(stray, 0, true)->SetPage(5);
    AddText(stray, 0, "c");
    stray.RecordsCreateNew(false);
    stray.OnDBMoveOnFirstRecord();
    CDynTable& strayTable = stray.GetPageInfo(0)->m_DBTable;
    strayTable.SetFieldValue(1, 0, CVariant("a/1"));
    strayTable.SetFieldValue(1, 1, CVariant(1));
    strayTable.SetFieldValue(1, 2, CVariant("c/1"));
    ASSERT_TRUE(Save(stray, Path("stray.fdc")));
    CKestraneDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(Path("stray.fdc").toUtf8()));
    ASSERT_EQ(reopened.GetObjectsList(0)->size(), 2);
    const CDynTable& kept = reopened.GetPageInfo(0)->m_DBTable;
    ASSERT_EQ(kept.GetFieldCount(), 2);
    // Fields and objects have to match by position. Had the field of the dropped object stayed,
    // index 1 would name the check mark and "c" would show its value.
    EXPECT_EQ(kept.GetFieldName(0), reopened.GetObjectsList(0)->at(0)->GetObjectName());
    EXPECT_EQ(kept.GetFieldName(1), reopened.GetObjectsList(0)->at(1)->GetObjectName());
    EXPECT_EQ(ShownValues(reopened, 0), (QList<CString>{"a", "c"}));
    // The value is removed from every record, not only the current one: row 1 goes from "a/1", 1,
    // "c/1" to "a/1", "c/1".
    EXPECT_EQ(RecordValues(reopened, 0, 1), (QList<CString>{"a/1", "c/1"}));
}
