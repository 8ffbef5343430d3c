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

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>

using namespace doctest;
using docfixture::DefaultOptions;
using docfixture::Header;
using docfixture::Le;

namespace {


QByteArray EmptyTable() { return Le({1, 0, 1}); }

QString Path(const char* name) { return testenv::Root() + "/" + name; }

bool Save(CKestraneDoc& doc, const QString& path) { return doc.OnSaveDocument(path.toUtf8()); }

QList<unsigned> BoxIds()
{
    QList<unsigned> ids;
    for (const MessageBoxRequest& box : testenv::Ui().Boxes())
        ids.append(box.helpId);
    return ids;
}

class TemplateShell final : public CDocumentShell {
public:
    TemplateShell() { SetDocumentShell(this); }
    ~TemplateShell() override { SetDocumentShell(nullptr); }
    QString path;
    int choice = 0;
    bool cancelChoice = false;
    int choiceShown = -1;
    QList<CString> added;
    int activePage = 0;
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
    void AddTemplate(const CString& p) override { added.append(p); }
    int GetActivePage(CKestraneDoc*) override { return activePage; }
};

// One object of every kind on a page with its field values, an erase list and two records.
void FillDocument(CKestraneDoc& doc)
{
    AddText(doc, 0, "hello");
    AddCheck(doc, 0, true);
    const CRect box(10, 20, 3000, 4000);
    auto place = [&](CTranspBaseClass* o) {
        doc.GetObjectsList(0)->append(o);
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
    doc.RecordsCreateNew(false);
}

// A shape whose writing breaks off after a few bytes.
class FailingRectangle final : public CTranspRectangle {
public:
    explicit FailingRectangle(const CRect* r) : CTranspRectangle(nullptr, r, 0, 1, 0) {}
    void Serialize(CArchive& ar) override
    {
        ar << std::int32_t(1234);
        throw CArchiveException(CArchiveException::genericException);
    }
};

struct Block {
    std::int32_t tag;
    std::int32_t length;
};

// The blocks of a version 8 document without images, walked by the table of tags.
QList<Block> WalkBlocks(const QByteArray& file)
{
    QList<Block> blocks;
    qsizetype at = 48 + 4 + 4 + 32 + 2720;
    auto int32 = [&](qsizetype p) { return qFromLittleEndian<std::int32_t>(file.constData() + p); };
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
        if (tag == 13) {
            // Page, version, fields F, records R: only tables of Integer, String and NULL here.
            at += 4;
            const std::int32_t f = int32(at + 4), r = int32(at + 8);
            at += 12;
            for (int i = 0; i < f + f * r; ++i) {
                const std::int32_t type = int32(at);
                at += 4;
                if (type == 7)
                    at += 4;
                else if (type == 8)
                    at += 4 + int32(at);
            }
        } else {
            at += length;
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
    QByteArray expected = Header(8, 1) + Le({0, 0}) + QByteArray(32, '\0') + DefaultOptions() + Le({13, 0, 0})
                          + EmptyTable() + Le({0});
    const QByteArray written = testenv::ReadFile(Path("empty.fdc"));
    EXPECT_EQ(written.size(), 2836);
    EXPECT_EQ(written, expected);

    ASSERT_TRUE(Save(doc, Path("empty.qvt")));
    expected = Header(8, 1) + Le({1}) + DefaultOptions() + Le({0});
    const QByteArray templ = testenv::ReadFile(Path("empty.qvt"));
    EXPECT_EQ(templ.size(), 2776);
    EXPECT_EQ(templ, expected);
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
    EXPECT_EQ(tags, (QList<std::int32_t>{1, 2, 3, 4, 5, 6, 10, 12, 13, 0}));
    EXPECT_EQ(WalkBlocks(file)[7].length, 20 + 8);

    CKestraneDoc back;
    ASSERT_TRUE(back.OnOpenDocument(Path("full.fdc").toUtf8()));
    ASSERT_EQ(back.GetObjectsList(0)->size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(back.GetObjectsList(0)->at(i)->GetObjectName(), doc.GetObjectsList(0)->at(i)->GetObjectName());
    EXPECT_EQ(back.GetErasedList(0)->Entries(), doc.GetErasedList(0)->Entries());
    EXPECT_EQ(back.GetRecordsCount(), 2);
    EXPECT_EQ(back.GetCurrentRecord(), 1);
    EXPECT_EQ(RecordValues(back, 0, 0), RecordValues(doc, 0, 0));
    for (int k = 0; k < NAME_KIND_COUNT; ++k)
        EXPECT_EQ(back.GetNameCounter(k), doc.GetNameCounter(k));
    // Written again, the file is the same byte for byte.
    ASSERT_TRUE(Save(back, Path("full2.fdc")));
    EXPECT_EQ(testenv::ReadFile(Path("full2.fdc")), file);
}

TEST(DocFile, PendingEmptyTextBoxIsLeftOutOfTheFileOnly)
{
    CKestraneDoc doc;
    AddText(doc, 0, "a");
    CTranspText* pending = AddText(doc, 0, "");
    AddCheck(doc, 0, true);
    doc.SetNewTextBox(pending);
    ASSERT_TRUE(Save(doc, Path("pending.fdc")));
    EXPECT_EQ(doc.GetObjectsList(0)->size(), 3);
    EXPECT_EQ(doc.GetPageInfo(0)->m_DBTable.GetFieldCount(), 3);
    EXPECT_EQ(doc.GetPageInfo(0)->m_DBTable.GetFieldName(1), pending->GetObjectName());

    CKestraneDoc back;
    ASSERT_TRUE(back.OnOpenDocument(Path("pending.fdc").toUtf8()));
    EXPECT_EQ(back.GetObjectsList(0)->size(), 2);
    EXPECT_EQ(back.GetPageInfo(0)->m_DBTable.GetFieldCount(), 2);
    EXPECT_EQ(ShownValues(back, 0), (QList<CString>{"a", "1"}));
}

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
    doc.GetObjectsList(0)->append(new FailingRectangle(&box));
    const bool saved1 = doc.DoSave(target.toUtf8());
    EXPECT_FALSE(saved1);
    EXPECT_EQ(testenv::ReadFile(target), old);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.GetPathName().isEmpty());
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
    EXPECT_TRUE(doc.SaveAsTemplate());
    EXPECT_FALSE(doc.IsTemplate());
    EXPECT_TRUE(shell.added.isEmpty());
    ASSERT_TRUE(doc.DoSave(Path("doc.fdc").toUtf8()));
    EXPECT_EQ(testenv::ReadFile(Path("doc.fdc")).mid(48, 4), Le({0}));

    // Save Fields writes a template whose text box is an empty form field.
    doc.SetModifiedFlag(true);
    shell.path = Path("fields.qvt");
    doc.OnFileSaveFields();
    EXPECT_FALSE(doc.IsSaveFieldsMode());
    EXPECT_FALSE(doc.IsTemplate());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(shell.added, QList<CString>{Path("fields.qvt").toUtf8()});
    EXPECT_TRUE(doc.GetPathName().endsWith("doc.fdc"));
    CKestraneDoc filled;
    ASSERT_TRUE(filled.OnOpenDocument(Path("fields.qvt").toUtf8()));
    auto* box = dynamic_cast<CTranspText*>(filled.GetObjectsList(0)->at(0));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsFieldObject());
    EXPECT_EQ(box->GetObjectName(), "Text0");
    EXPECT_EQ(filled.GetPageInfo(0)->m_DBTable.GetFieldCount(), 1);
}

TEST(DocFile, TemplateWithoutImagesLeavesTheBlockOutAndIsProposedAgain)
{
    TemplateShell shell;
    CKestraneDoc doc;
    const LMyBitmap picture = PatternBitmap(8, 6, 100);
    ASSERT_TRUE(doc.CreateFromBitmap(&picture, 0, 0));
    shell.path = Path("noimg.qvt");
    shell.choice = 1;
    ASSERT_TRUE(doc.SaveAsTemplate());
    EXPECT_EQ(shell.choiceShown, 0);
    EXPECT_EQ(testenv::ReadFile(Path("noimg.qvt")).size(), 2776);
    ASSERT_TRUE(Save(doc, Path("img.fdc")));
    EXPECT_EQ(testenv::ReadFile(Path("img.fdc")).mid(48 + 4 + 4 + 32 + 2720, 4), Le({8}));
    shell.cancelChoice = true;
    EXPECT_FALSE(doc.SaveAsTemplate());
    EXPECT_EQ(shell.choiceShown, 1);

    CKestraneDoc back;
    ASSERT_TRUE(back.OnOpenDocument(Path("img.fdc").toUtf8()));
    ASSERT_NE(back.GetBitmapPage(0), nullptr);
    EXPECT_TRUE(SameBitmap(*back.GetBitmapPage(0), *doc.GetBitmapPage(0)));
}

TEST(DocFile, ForeignAndDamagedFilesAreRefusedWithAMessage)
{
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
    EXPECT_FALSE(doc.OnOpenDocument(testenv::WriteFile("a.fdx", Header(8, 1)).toUtf8()));
}

TEST(DocFile, UnknownBlocksAreSkippedAndEveryTruncationIsRefused)
{
    const QByteArray start = Header(8, 1) + Le({0, 0}) + QByteArray(32, '\0') + DefaultOptions();
    CKestraneDoc skipped;
    EXPECT_TRUE(skipped.OnOpenDocument(
        testenv::WriteFile("skip.fdc", start + Le({7, 10}) + QByteArray(10, '\x7f') + Le({13, 0, 0}) + EmptyTable() + Le({0}))
            .toUtf8()));
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());

    CKestraneDoc doc;
    FillDocument(doc);
    ASSERT_TRUE(Save(doc, Path("small.fdc")));
    const QByteArray file = testenv::ReadFile(Path("small.fdc"));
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
    for (int i = 0; i < 2; ++i)
        doc.AppendPage(new PAGEINFO(&doc));
    for (int i = 0; i < 3; ++i)
        doc.InitPageDBTable(doc.GetPageInfo(i));
    AddText(doc, 2, "mine");
    doc.SetModifiedFlag(false);
    shell.activePage = 2;

    // Damaged: cut before the end tag.
    const QByteArray whole = testenv::ReadFile(Path("one.qvt"));
    doc.MergeToDoc(testenv::WriteFile("cut.qvt", whole.left(whole.size() - 6)).toUtf8());
    EXPECT_EQ(doc.GetObjectsList(2)->size(), 1);
    EXPECT_EQ(doc.GetPageInfo(2)->m_DBTable.GetFieldCount(), 1);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(testenv::Ui().Boxes().isEmpty());

    // A two-page file into three pages.
    CKestraneDoc two;
    two.AppendPage(new PAGEINFO(&two));
    ASSERT_TRUE(Save(two, Path("two.fdc")));
    testenv::Ui().Clear();
    doc.MergeToDoc(Path("two.fdc").toUtf8());
    EXPECT_EQ(BoxIds(), QList<unsigned>{IDS_DOCFILE_MERGE_PAGE_COUNT});
    EXPECT_FALSE(doc.IsModified());

    // Whole: onto the current page, with a field per text box and check mark.
    doc.MergeToDoc(Path("one.qvt").toUtf8());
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
    for (int i = 1024; i < 1180; ++i)
        bytes[i] = char(i * 7);
    DOCOPTIONS options;
    ASSERT_TRUE(options.SetBytes(bytes));
    options.SetInfoString(DOCOPTIONS::INFO_B, QByteArray(300, 'b'));
    EXPECT_EQ(options.GetInfoString(DOCOPTIONS::INFO_B).size(), 254);
    doc.SetDocOptions(options);
    ASSERT_TRUE(Save(doc, Path("opts.fdc")));
    CKestraneDoc back;
    ASSERT_TRUE(back.OnOpenDocument(Path("opts.fdc").toUtf8()));
    EXPECT_EQ(back.GetDocOptions().Bytes(), options.Bytes());
    EXPECT_EQ(DocOptionsScramblingKey().size(), 20);
}
