// The document file read and written on byte buffers: no file, no extension, no message box.
#include "DocFileFixture.h"
#include "DocTestSupport.h"

#include "document/DocFileFormat.h"
#include "document/KestraneDoc.h"
#include "platform/Archive.h"
#include "support/TestEnv.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <functional>

using namespace doctest;
using docfixture::DefaultOptions;
using docfixture::Header;
using docfixture::Le;

namespace {

QByteArray Write(CKestraneDoc& doc, docfile::Kind kind)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive archive(&buffer, CArchive::store);
    // The kind is an argument because a buffer has no file name to tell a document from a
    // template.
    doc.WriteDocFile(archive, kind);
    return bytes;
}

DocFileResult Read(CKestraneDoc& doc, const QByteArray& bytes, docfile::Kind kind, bool merge = false)
{
    // QBuffer wants an array it may change, so it gets a copy and the caller's bytes stay const.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CArchive archive(&buffer, CArchive::load);
    return doc.ReadDocFile(archive, DocFileSource{CString(), kind, merge});
}

// A page image, a text box, a check mark and two records.
void Fill(CKestraneDoc& doc)
{
    const LMyBitmap scan = PatternBitmap(16, 12, 200);
    // The offset 30, 40 is checked after reading back. An ASSERT here leaves only this function;
    // the calling test goes on.
    ASSERT_TRUE(doc.CreateFromBitmap(&scan, 30, 40));
    AddText(doc, 0, "first");
    AddCheck(doc, 0, true);
    doc.AddRecord();
    CDynTable& table = doc.GetPageInfo(0)->m_DBTable;
    // Fields are numbered in the order they were added, text 0 and check mark 1. Record 1 becomes
    // "second" and unchecked while record 0 keeps "first" and checked, so mixing up the records
    // would show.
    table.SetFieldValue(1, 0, CVariant("second"));
    table.SetFieldValue(1, 1, CVariant(0));
}

TEST(DocFileMemory, ReadsWhatTheWriterWroteWithoutFileOrBox)
{
    CKestraneDoc doc;
    Fill(doc);
    const QByteArray bytes = Write(doc, docfile::DOCUMENT_FILE);

    // The same bytes as a saved file.
    const QString path = testenv::Root() + "/saved.fdc";
    ASSERT_TRUE(doc.OnSaveDocument(path.toUtf8()));
    EXPECT_EQ(bytes, testenv::ReadFile(path));

    CKestraneDoc back;
    const DocFileResult result = Read(back, bytes, docfile::DOCUMENT_FILE);
    EXPECT_EQ(result.status, DocFileResult::Read);
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
    // Record 0 is the one shown, so record 1 needs its own comparison through the table.
    EXPECT_EQ(ShownValues(back, 0), (QList<CString>{"first", "1"}));
    EXPECT_EQ(RecordValues(back, 0, 1), RecordValues(doc, 0, 1));
    ASSERT_NE(back.GetCurrentBitmap(0), nullptr);
    EXPECT_TRUE(SameBitmap(*back.GetCurrentBitmap(0), *doc.GetCurrentBitmap(0)));
    EXPECT_EQ(back.GetPageInfo(0)->m_ImagePos, CPoint(30, 40));
    // And written again, byte for byte.
    EXPECT_EQ(Write(back, docfile::DOCUMENT_FILE), bytes);
}

TEST(DocFileMemory, ATemplateKindWritesATemplate)
{
    CKestraneDoc doc;
    Fill(doc);
    const QByteArray bytes = Write(doc, docfile::TEMPLATE_FILE);
    // The kind shapes the bytes only; the document written from does not turn into a template.
    EXPECT_FALSE(doc.IsTemplate());
    CKestraneDoc back;
    EXPECT_EQ(Read(back, bytes, docfile::TEMPLATE_FILE).status, DocFileResult::Read);
    // Of the two records that Fill made, a template brings back a single one, though both objects
    // are there.
    EXPECT_EQ(back.GetRecordsCount(), 1);
    EXPECT_EQ(back.GetObjectsList(0)->size(), 2);
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
}

struct Refusal {
    const char* name;
    // A function and not the bytes themselves: the table is built before main runs, and the
    // documents should only be made inside a running test.
    std::function<QByteArray()> bytes;
    docfile::Kind kind;
    bool merge;
    unsigned message;
};

// GoogleTest finds this by argument lookup; without it a failure would print the struct as raw
// bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

QByteArray Document()
{
    CKestraneDoc doc;
    Fill(doc);
    return Write(doc, docfile::DOCUMENT_FILE);
}

QByteArray TwoPages()
{
    CKestraneDoc doc;
    // A new document already has one page, so this makes two, against the single page of the
    // document it is merged into.
    doc.AppendPage(new PAGEINFO(&doc));
    return Write(doc, docfile::DOCUMENT_FILE);
}

// Each entry fails for one reason. The first is 63 bytes, longer than the 48-byte header, so it is
// refused for its content and not for being short. The value 1 after a header marks a template; a
// document has 0 there, which is why Document's bytes are refused when read as a template.
const Refusal kRefusals[] = {
    {"NotADocument", [] { return QByteArray("XSD") + QByteArray(60, '\0'); }, docfile::DOCUMENT_FILE, false,
     IDS_DOCFILE_NOT_A_DOCUMENT},
    {"ANewerVersion", [] { return Header(9, 1) + Le({1}) + DefaultOptions() + Le({0}); }, docfile::DOCUMENT_FILE,
     false, IDS_DOCFILE_BAD_VERSION},
    {"ADocumentAsATemplate", Document, docfile::TEMPLATE_FILE, false, IDS_DOCFILE_TEMPLATE_NOT_MARKED},
    {"ATemplateWithRecords",
     [] { return Header(8, 1) + Le({1}) + DefaultOptions() + Le({TAG_RECORD_TABLE, 0, 0, 1, 0, 1, 0}); },
     docfile::TEMPLATE_FILE, false, IDS_DOCFILE_TABLE_IN_TEMPLATE},
    {"AMergeOfTwoPagesIntoOne", TwoPages, docfile::DOCUMENT_FILE, true, IDS_DOCFILE_MERGE_PAGE_COUNT},
};

class DocFileMemoryRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(DocFileMemoryRefusals, AreAnsweredWithTheirTextAndShowNothing)
{
    const Refusal& r = GetParam();
    const QByteArray bytes = r.bytes();
    CKestraneDoc doc;
    doc.SetModifiedFlag(false);
    const DocFileResult result = Read(doc, bytes, r.kind, r.merge);
    EXPECT_EQ(result.status, DocFileResult::Refused);
    EXPECT_EQ(result.message, r.message);
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
    // A refused merge must also leave merge mode and bring in no objects.
    if (r.merge) {
        EXPECT_FALSE(doc.IsMergeMode());
        EXPECT_FALSE(doc.AreObjectsPresent());
    }
}

// The entry's name becomes part of the test's name, so it has to be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(DocFileMemory, DocFileMemoryRefusals, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& param) { return std::string(param.param.name); });

TEST(DocFileMemory, DamageIsTheArchivesExceptionAndShowsNothing)
{
    // Cut inside the end tag.
    const QByteArray whole = Document();
    // The end tag is the last 4 bytes, so half of it remains and everything before it is whole:
    // the failure comes only after all the objects have been read.
    const QByteArray cut = whole.left(whole.size() - 2);
    CKestraneDoc doc;
    EXPECT_THROW(Read(doc, cut, docfile::DOCUMENT_FILE), CArchiveException);
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());

    // Merged, the same damage leaves the document as it was.
    CKestraneDoc target;
    AddText(target, 0, "mine");
    // By now the merged objects have been read as well, so the checks below show that they were
    // taken out again and that merge mode ended despite the exception.
    EXPECT_THROW(Read(target, cut, docfile::DOCUMENT_FILE, true), CArchiveException);
    EXPECT_EQ(ShownValues(target, 0), QList<CString>{"mine"});
    EXPECT_FALSE(target.IsMergeMode());
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
}

TEST(DocFileMemory, AMergeFromBytesAddsTheObjects)
{
    CKestraneDoc target;
    AddText(target, 0, "mine");
    // The merged file's record is shown afterwards: the box's text must be in it.
    target.DoFieldsExchange(true);
    ASSERT_EQ(Read(target, Document(), docfile::DOCUMENT_FILE, true).status, DocFileResult::Read);
    // The merged objects come after those already there, and their values are from the merged
    // file's first record.
    EXPECT_EQ(ShownValues(target, 0), (QList<CString>{"mine", "first", "1"}));
    EXPECT_FALSE(target.IsMergeMode());
}

} // namespace
