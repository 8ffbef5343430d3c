// The collection shelf: its file byte for byte, damaged and hostile files, the labels, the
// first show, collapsing, and objects, pictures and files dragged on and off it.
#include "app/AppFixture.h"
#include "app/ChildFrame.h"
#include "app/Profile.h"
#include "bars/CollectionBar.h"
#include "bars/FlatButton.h"
#include "bars/CollectionFile.h"
#include "bars/TemplatesBar.h"
#include "document/KestraneDoc.h"
#include "imaging/LMyBitmap.h"
#include "objects/TextStyle.h"
#include "objects/TranspCheckMark.h"
#include "objects/TranspCircle.h"
#include "objects/TranspEllipse.h"
#include "objects/TranspFreehand.h"
#include "objects/TranspImage.h"
#include "objects/TranspLine.h"
#include "objects/TranspRectangle.h"
#include "objects/TranspText.h"
#include "platform/Clipboard.h"
#include "platform/LanguageResources.h"
#include "platform/StringIds.h"
#include "platform/UserFolders.h"
#include "support/TestEnv.h"
#include "view/widget/KestraneView.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Copies the value as it lies in memory, so the bytes come out little-endian on a little-endian
// host.
QByteArray Int32(std::int32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); }

// The length 8 is given because the constructor would otherwise stop at the first NUL and lose it
// and the two padding bytes. With the version the header is 12 bytes.
const QByteArray kHeader = QByteArray("QVCOL\0\0\0", 8) + Int32(1);
// A block size of 0 closes the list, which brings an empty shelf to 16 bytes. It is built from the
// header above and must stay below it, since these constants are initialised in the order they
// stand.
const QByteArray kEmptyShelf = kHeader + Int32(0);

QByteArray EntryBytes(const QByteArray& block, const QByteArray& label)
{
    // The label's size counts its closing NUL, so "logo" is written as 5 followed by five bytes.
    // The block's size counts the block alone.
    return Int32(std::int32_t(block.size())) + block + Int32(std::int32_t(label.size() + 1)) + label + '\0';
}

CMemBlock RectangleBlock(int right = 2000)
{
    const CRect rect(100, 200, right, 1500);
    return CTranspRectangle(nullptr, &rect, RGB(0, 0, 255), 3, 0).GetObData();
}

CMemBlock TextBlock(const char* text)
{
    const TEXTSTYLE style = DefaultTextStyle();
    return CTranspText(nullptr, 1000, 2000, &style, text, 0, false).GetObData();
}

CMemBlock Dib()
{
    LMyBitmap bitmap;
    // Six pixels of three bytes are 18, padded to 20, so the rows carry padding that must survive
    // storing.
    EXPECT_EQ(bitmap.Create(6, 4, 24), IMG_SUCCESS);
    return bitmap.ConvertToDIB();
}

// One sound block of every kind the shelf keeps, in the kinds' order.
std::vector<CMemBlock> EveryKind()
{
    const CRect rect(100, 200, 2000, 1500);
    const CPoint points[] = {{0, 0}, {300, 500}, {900, 200}};
    // Tests pick blocks by position: 0 is the rectangle, 1 the ellipse, 4 the text and 6 the
    // picture. A new kind must go at the end or those indexes change meaning.
    std::vector<CMemBlock> blocks;
    blocks.push_back(RectangleBlock());
    blocks.push_back(CTranspEllipse(nullptr, &rect, RGB(255, 0, 0), 2, 0).GetObData());
    blocks.push_back(CTranspLine(nullptr, 0, 0, 800, 600, RGB(0, 0, 0), 1, 0).GetObData());
    blocks.push_back(CTranspFreehand(nullptr, points, 3, RGB(0, 128, 0), 2, 0).GetObData());
    blocks.push_back(TextBlock("Name and address"));
    blocks.push_back(CTranspCheckMark(nullptr, 500, 500, RGB(0, 0, 0), 2, 0).GetObData());
    blocks.push_back(CTranspImage::GetObjectHandle(Dib()));
    blocks.push_back(CTranspCircle(nullptr, 1000, 1000, 400, RGB(0, 0, 0), 1, 0).GetObData());
    return blocks;
}

} // namespace

// ---------------------------------------------------------------------------------------
// The file

TEST(CollectionFile, AnEmptyShelfIsSixteenBytesAndReadsBackEmpty)
{
    EXPECT_EQ(CollectionFile::Write({}).toHex(), kEmptyShelf.toHex());
    std::vector<ShelfEntry> entries;
    EXPECT_EQ(CollectionFile::Read(kEmptyShelf, &entries), CollectionFile::ReadResult::Complete);
    EXPECT_TRUE(entries.empty());
    // The two padding bytes after the NUL are not significant.
    QByteArray padded = kEmptyShelf;
    // Index 5, the NUL that ends the magic, is left alone; just the two bytes after it are
    // altered, and the file must still read as complete.
    padded[6] = 'x';
    padded[7] = '\x7f';
    EXPECT_EQ(CollectionFile::Read(padded, &entries), CollectionFile::ReadResult::Complete);
}

TEST(CollectionFile, EntriesOfEveryKindAreWrittenAndReadBackByteForByte)
{
    const std::vector<CMemBlock> blocks = EveryKind();
    std::vector<ShelfEntry> entries;
    QByteArray expected = kHeader;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        ASSERT_NE(CollectionFile::ShelfKind(blocks[i]), 0) << i;
        // The text entry gets a label with characters of two and three bytes: seven characters, 11
        // bytes in UTF-8, stored with size 12. A writer that counted characters would fail the
        // comparison.
        const QByteArray label = i == 4 ? QByteArray("Grüße €") : QByteArray::number(int(i) + 1) + " entry";
        entries.push_back({blocks[i], label});
        // The expected file is put together by hand beside the entries, so the writer is checked
        // against the layout itself and not merely against what the reader accepts.
        expected += EntryBytes(blocks[i].Bytes(), label);
    }
    expected += Int32(0);
    const QByteArray written = CollectionFile::Write(entries);
    EXPECT_EQ(written.toHex(), expected.toHex());

    std::vector<ShelfEntry> read;
    ASSERT_EQ(CollectionFile::Read(written, &read), CollectionFile::ReadResult::Complete);
    ASSERT_EQ(read.size(), entries.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].block.Bytes().toHex(), entries[i].block.Bytes().toHex()) << i;
        EXPECT_EQ(read[i].label, entries[i].label) << i;
    }
    // Writing what was read must give the same file again, so a shelf that is loaded and saved
    // unchanged does not drift.
    EXPECT_EQ(CollectionFile::Write(read).toHex(), written.toHex());
}

TEST(CollectionFile, DamagedAndHostileFilesKeepTheEntriesBeforeTheDamage)
{
    const QByteArray block = RectangleBlock().Bytes();
    const QByteArray good = EntryBytes(block, "1 Rectangle");
    // A block's first four bytes state its own size. Raised by 8 here, they contradict the size
    // written in front of the block in the file, and the entry is refused although its bytes are
    // all present.
    QByteArray otherSize = block;
    otherSize.replace(0, 4, Int32(std::int32_t(block.size() + 8)));
    struct Case {
        const char* name;
        QByteArray bytes;
        std::size_t kept;
    };
    // Most cases put one good entry before the damage, so exactly that one must be kept. The last
    // case is consistent, with all 5000 label bytes present, and is refused for its length alone;
    // as it is the first entry, nothing is kept.
    const Case cases[] = {
        {"wrong magic", QByteArray("QVCOX\0\0\0", 8) + Int32(1) + Int32(0), 0},
        {"version 2", QByteArray("QVCOL\0\0\0", 8) + Int32(2) + Int32(0), 0},
        {"shorter than the header", kHeader.left(10), 0},
        {"no closing 0", kHeader + good, 1},
        {"cut inside a block", kHeader + good + good.left(30), 1},
        {"cut inside a label", kHeader + good + good.left(good.size() - 3), 1},
        {"negative block size", kHeader + good + Int32(-24) + block, 1},
        {"block size past the end", kHeader + good + Int32(0x7fffffff) + block, 1},
        {"block shorter than its header", kHeader + good + Int32(8) + block.left(8) + Int32(1) + '\0' + Int32(0), 1},
        {"block's own size differs", kHeader + good + Int32(std::int32_t(block.size())) + otherSize + Int32(1) + '\0' + Int32(0), 1},
        {"negative label size", kHeader + good + Int32(std::int32_t(block.size())) + block + Int32(-1) + Int32(0), 1},
        {"label size past the end", kHeader + good + Int32(std::int32_t(block.size())) + block + Int32(1 << 30) + "x", 1},
        {"label beyond any sane length", kHeader + Int32(std::int32_t(block.size())) + block + Int32(5000) + QByteArray(5000, 'a') + Int32(0), 0},
    };
    for (const Case& c : cases) {
        std::vector<ShelfEntry> entries;
        EXPECT_EQ(CollectionFile::Read(c.bytes, &entries), CollectionFile::ReadResult::Damaged) << c.name;
        EXPECT_EQ(entries.size(), c.kept) << c.name;
        for (const ShelfEntry& e : entries)
            EXPECT_EQ(e.block.Bytes(), block) << c.name;
    }
}

TEST(CollectionFile, LabelsEndAtTheirNulAndOddKindsAreSkipped)
{
    const QByteArray block = RectangleBlock().Bytes();
    // Bytes 4 to 7 of a block hold its kind. Writing 10 there turns a valid text block into a kind
    // the shelf does not keep, with size and content still in order.
    QByteArray textField = TextBlock("field").Bytes();
    textField.replace(4, 4, Int32(10));
    // The first label is stored with size 8 but has a NUL after "ab". The rest is passed over and
    // not taken as the next entry, since reading goes on by the stored size.
    const QByteArray bytes = kHeader + Int32(std::int32_t(block.size())) + block + Int32(8) + QByteArray("ab\0cdefg", 8)
                             + EntryBytes(textField, "a field") + EntryBytes(block, "last") + Int32(0);
    std::vector<ShelfEntry> entries;
    // An entry of a kind the shelf does not keep is skipped and the file still counts as complete.
    // Treating it as damage would drop the entries after it and show the user an error.
    ASSERT_EQ(CollectionFile::Read(bytes, &entries), CollectionFile::ReadResult::Complete);
    ASSERT_EQ(entries.size(), 2u) << "the text field block is not the shelf's";
    EXPECT_EQ(entries[0].label, QByteArray("ab"));
    EXPECT_EQ(entries[1].label, QByteArray("last"));
}

TEST(CollectionFile, OfferedBlocksAreCutToTheirOwnSizeOrRefused)
{
    const QByteArray block = RectangleBlock().Bytes();
    // The block states its own size, so 16 extra bytes behind it are cut off. The opposite case,
    // one byte too few, is refused below, because the missing part cannot be made up.
    EXPECT_EQ(CollectionFile::TakeOfferedBlock(CMemBlock(block + QByteArray(16, '\0'))).Bytes(), block)
        << "an allocation rounded up";
    EXPECT_TRUE(CollectionFile::TakeOfferedBlock(CMemBlock(block.left(block.size() - 1))).IsNull()) << "short";
    EXPECT_TRUE(CollectionFile::TakeOfferedBlock(CMemBlock(block.left(20))).IsNull()) << "shorter than a header";
    EXPECT_TRUE(CollectionFile::TakeOfferedBlock(CMemBlock()).IsNull());
    QByteArray unknown = block;
    // Size and content are unchanged, so the refusal rests on the kind alone.
    unknown.replace(4, 4, Int32(5));
    EXPECT_TRUE(CollectionFile::TakeOfferedBlock(CMemBlock(unknown)).IsNull()) << "kind 5";
}

TEST(CollectionFile, TextIsCutWhereACharacterBegins)
{
    struct Case {
        QByteArray text;
        QByteArray cut;
    };
    // The limit is 10 bytes, not characters. A character that would cross it is dropped whole: the
    // last text is three characters of four bytes, 12 in all, so the third crosses byte 10 and 8
    // bytes remain. One that ends exactly at byte 10 is kept.
    const Case cases[] = {
        {"abcdefghijkl", "abcdefghij"},
        {"abcdefghij", "abcdefghij"},
        {"short", "short"},
        {"abcdefghi\xc3\xa4x", "abcdefghi"},          // ä at bytes 9 and 10
        {"abcdefgh\xc3\xa4x", "abcdefgh\xc3\xa4"},     // ä ends at byte 10
        {"abcdefgh\xe2\x82\xac", "abcdefgh"},          // € at bytes 8 to 10
        {"\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80\xf0\x9f\x98\x80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CollectionFile::CutUtf8(c.text, 10).toHex(), c.cut.toHex()) << c.text.toStdString();
}

// ---------------------------------------------------------------------------------------
// The bar on its own

class ShelfBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = testenv::Root() + QStringLiteral("/shelf/qvshelf.dat");
        // The folder is made but not the file, so a missing file and a missing folder can be
        // tested separately.
        QDir().mkpath(testenv::Root() + QStringLiteral("/shelf"));
        // Object data is stored in MIME data and looked up there under this format, so it must be
        // registered before a test drags or drops an object.
        CTranspBaseClass::SetClipboardFormat(RegisterClipboardFormat("Corvid Applications Transparent Objects"));
    }
    std::unique_ptr<CCollectionBar> MakeBar(bool small = false)
    {
        // The bar has no parent, so the returned pointer owns it and resetting it ends the bar.
        // The tests use that moment to look at the file the bar wrote.
        auto bar = std::make_unique<CCollectionBar>(QStringLiteral("Collection"), small, nullptr);
        EXPECT_TRUE(bar->CreateBar(path));
        return bar;
    }
    QStringList Labels(const CCollectionBar& bar)
    {
        QStringList labels;
        // Reads the texts from the list widget and not from the stored entries, so these checks
        // cover what the user sees.
        for (int i = 0; i < bar.Count(); ++i)
            labels << bar.List()->item(i)->text();
        return labels;
    }
    QStringList BoxTexts()
    {
        // Leaves the recorded boxes in place, so a test that looks for boxes of a later step has
        // to clear the record first.
        QStringList texts;
        for (const MessageBoxRequest& box : testenv::Ui().Boxes())
            texts << box.text;
        return texts;
    }
    QString path;
};

TEST_F(ShelfBar, TheFirstShowReadsTheFileAndTheEndWritesIt)
{
    const std::vector<CMemBlock> blocks = EveryKind();
    const QByteArray stored = kHeader + EntryBytes(blocks[0].Bytes(), "my box") + EntryBytes(blocks[6].Bytes(), "logo") + Int32(0);
    testenv::WriteFile(QStringLiteral("shelf/qvshelf.dat"), stored);
    auto bar = MakeBar();
    EXPECT_EQ(bar->Count(), 0) << "nothing is read before the bar shows";
    bar->show();
    ASSERT_EQ(Labels(*bar), QStringList({"my box", "logo"}));
    EXPECT_TRUE(bar->AddItem(blocks[1]));
    // Ending the bar writes the shelf. The expected file is the old one without its closing 0,
    // which is the last four bytes, then the new entry and a new closing 0, so the entries that
    // were read must come back unchanged.
    bar.reset();
    EXPECT_EQ(testenv::ReadFile(path).toHex(),
              (stored.chopped(4) + EntryBytes(blocks[1].Bytes(), "1 Ellipse") + Int32(0)).toHex());
    EXPECT_TRUE(BoxTexts().isEmpty());
}

TEST_F(ShelfBar, ABarNeverShownLeavesTheFileAlone)
{
    const QByteArray stored = kHeader + EntryBytes(RectangleBlock().Bytes(), "kept") + Int32(0);
    testenv::WriteFile(QStringLiteral("shelf/qvshelf.dat"), stored);
    auto bar = MakeBar();
    // This bar has not read the file, so it holds one entry of its own and knows nothing of the
    // stored one. Writing at the end would replace the user's shelf with that entry, which is why
    // the file must stay as it was.
    bar->AddItem(RectangleBlock());
    bar.reset();
    EXPECT_EQ(testenv::ReadFile(path), stored);

    // Add to Collection reads the file first when the bar has not shown yet.
    auto added = MakeBar();
    added->EnsureRead();
    added->AddItem(RectangleBlock());
    added->EnsureRead();
    // One entry from the file and one added make 2. Had the second EnsureRead read the file again,
    // there would be 3.
    EXPECT_EQ(added->Count(), 2) << "read once";
    added.reset();
    // The new label is "2 Rectangle" although the stored entry is called "kept": the number counts
    // blocks of the same kind, not labels. Once the file has been read the bar may write it, even
    // if it was never shown.
    EXPECT_EQ(testenv::ReadFile(path).toHex(), (stored.chopped(4) + EntryBytes(RectangleBlock().Bytes(), "2 Rectangle") + Int32(0)).toHex());
}

TEST_F(ShelfBar, AMissingFileIsNoErrorAndAnEmptyShelfWritesSixteenBytes)
{
    auto bar = MakeBar();
    bar->show();
    bar.reset();
    // No file existed before, so these 16 bytes come from the bar's end. A first run is therefore
    // silent but leaves a valid empty shelf.
    EXPECT_EQ(testenv::ReadFile(path).toHex(), kEmptyShelf.toHex());
    EXPECT_TRUE(BoxTexts().isEmpty());
}

TEST_F(ShelfBar, AnUnreadableFileIsReportedAndKeptAsTheBackup)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        int kept;
    };
    const QByteArray good = EntryBytes(RectangleBlock().Bytes(), "first");
    const Case cases[] = {
        {"version 2", QByteArray("QVCOL\0\0\0", 8) + Int32(2) + good + Int32(0), 0},
        {"cut inside the second entry", kHeader + good + good.left(40), 1},
    };
    for (const Case& c : cases) {
        testenv::Ui().Clear();
        // The backup of the previous case is removed so that the one found below must come from
        // this file.
        QFile::remove(path + QStringLiteral(".bak"));
        testenv::WriteFile(QStringLiteral("shelf/qvshelf.dat"), c.bytes);
        auto bar = MakeBar();
        bar->show();
        EXPECT_EQ(bar->Count(), c.kept) << c.name;
        EXPECT_EQ(BoxTexts(), QStringList({ResString(IDS_SHELF_READ_FAILED).replace(QStringLiteral("%1"), path)})) << c.name;
        bar.reset();
        // The backup holds the damaged file byte for byte, while the file itself is rewritten with
        // the entries that could be read. The user keeps the readable part on the shelf and can
        // still recover the rest.
        EXPECT_EQ(testenv::ReadFile(path + QStringLiteral(".bak")), c.bytes) << c.name;
        std::vector<ShelfEntry> now;
        EXPECT_EQ(CollectionFile::Read(testenv::ReadFile(path), &now), CollectionFile::ReadResult::Complete) << c.name;
        EXPECT_EQ(int(now.size()), c.kept) << c.name;
    }
}

TEST_F(ShelfBar, AFailedWriteIsReportedAndLeavesTheOldFile)
{
    path = testenv::Root() + QStringLiteral("/missing-folder/qvshelf.dat");
    auto bar = MakeBar();
    // Showing the bar is silent here, since a file that is not there is no error. The one box
    // expected below therefore belongs to the write.
    bar->show();
    bar->AddItem(RectangleBlock());
    EXPECT_FALSE(bar->StoreCollection());
    EXPECT_EQ(BoxTexts(), QStringList({ResString(IDS_SHELF_WRITE_FAILED).replace(QStringLiteral("%1"), path)}));

    // A folder in the file's place: nothing can be renamed over it, and it stays as it was.
    testenv::Ui().Clear();
    path = testenv::Root() + QStringLiteral("/shelf/qvshelf.dat");
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
    // The first bar lives on to the end of the test, so its own closing write cannot add a box to
    // the two counted here: one for reading the folder as a shelf and one for the failed write.
    auto second = MakeBar();
    second->show();
    second->AddItem(RectangleBlock());
    EXPECT_FALSE(second->StoreCollection());
    EXPECT_TRUE(QFileInfo(path + QStringLiteral("/inside")).isDir());
    EXPECT_EQ(BoxTexts().size(), 2) << "the folder cannot be read as a shelf either";
    // Files alone are listed, because the folder in the shelf's place is meant to be there. A
    // temporary file left by the failed rename would show up in this list.
    EXPECT_EQ(QDir(testenv::Root() + QStringLiteral("/shelf")).entryList(QDir::Files), QStringList())
        << "no temporary file is left behind";
}

TEST_F(ShelfBar, GeneratedLabelsCountTheKindAndCutTheText)
{
    auto bar = MakeBar();
    bar->show();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(bar->AddItem(RectangleBlock()));
    EXPECT_EQ(bar->List()->item(2)->text(), QStringLiteral("3 Rectangle"));
    bar->FreeAllListItems();
    bar->AddItem(RectangleBlock());
    bar->AddItem(RectangleBlock());
    // Of "1 Rectangle" and "2 Rectangle" the first is removed, leaving one. The next one added is
    // again the second of its kind, so the same label appears twice; labels do not identify
    // entries.
    bar->FreeListItem(0);
    bar->AddItem(RectangleBlock());
    EXPECT_EQ(Labels(*bar), QStringList({"2 Rectangle", "2 Rectangle"})) << "the count, not a serial number";
    bar->FreeAllListItems();

    const std::vector<CMemBlock> blocks = EveryKind();
    for (const CMemBlock& block : blocks)
        ASSERT_TRUE(bar->AddItem(block));
    // A text object is labelled with its own first 10 bytes, "Name and a", and the others with
    // their count and kind. The count is kept per kind, so all of them start at 1.
    EXPECT_EQ(Labels(*bar), QStringList({"1 Rectangle", "1 Ellipse", "1 Line", "1 Freehand", "Name and a", "1 Check mark",
                                         "1 Picture", "1 Circle"}));
    // The ß takes the tenth and eleventh byte, so the cut at 10 falls back to the nine bytes
    // before it.
    EXPECT_TRUE(bar->AddItem(TextBlock("Hauptstraße 12")));
    EXPECT_EQ(bar->Entry(bar->Count() - 1).label, QByteArray("Hauptstra")) << "ß must not be split";
    const QByteArray given = "mine";
    // A label handed in by the caller is used as it is, and neither the text nor the count
    // replaces it.
    EXPECT_TRUE(bar->AddItem(TextBlock("anything at all"), &given));
    EXPECT_EQ(bar->Entry(bar->Count() - 1).label, given);

    QByteArray textField = TextBlock("field").Bytes();
    textField.replace(4, 4, Int32(10));
    const int before = bar->Count();
    EXPECT_FALSE(bar->AddItem(CMemBlock(textField)));
    EXPECT_FALSE(bar->AddItem(CMemBlock(RectangleBlock().Bytes().left(30))));
    // Both refusals, the unknown kind and the block cut to 30 bytes, must leave the list as it was
    // and not add an empty row.
    EXPECT_EQ(bar->Count(), before);
}

TEST_F(ShelfBar, RenameDeleteAndTheMenu)
{
    auto bar = MakeBar();
    bar->show();
    bar->AddItem(RectangleBlock());
    bar->AddItem(TextBlock("Second"));
    // The caller owns the menu, so it is held in a pointer that deletes it. Its actions are found
    // by their command number, which serves as the object name.
    std::unique_ptr<QMenu> menu(bar->CreateContextMenu());
    ASSERT_NE(menu, nullptr);
    QAction* remove = menu->findChild<QAction*>(QStringLiteral("1095"));
    QAction* rename = menu->findChild<QAction*>(QStringLiteral("32920"));
    ASSERT_TRUE(remove && rename);
    // Adding entries selects none, and without a current row there is nothing to delete or rename.
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_FALSE(rename->isEnabled());

    bar->List()->setCurrentRow(0);
    // A new menu is made after a row is chosen, since the enabled state seen here belongs to the
    // menu as it was created.
    menu.reset(bar->CreateContextMenu());
    menu->findChild<QAction*>(QStringLiteral("32920"))->trigger();
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(bar->List()->isPersistentEditorOpen(bar->List()->item(0)) || editor);
    // Setting the item's text does what the finished edit would do. The entry must take it over as
    // UTF-8, because the file is written from the entries and not from the list.
    bar->List()->item(0)->setText(QStringLiteral("Kästchen"));
    EXPECT_EQ(bar->Entry(0).label, QByteArray("Kästchen"));

    bar->List()->setCurrentRow(1);
    menu.reset(bar->CreateContextMenu());
    EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("1095"))->isEnabled());
    menu->findChild<QAction*>(QStringLiteral("1095"))->trigger();
    EXPECT_EQ(Labels(*bar), QStringList({"Kästchen"}));

    bar->List()->setCurrentRow(0);
    // The key is handled in the list, so the list gets the focus and a current row first. It must
    // remove the entry just as the menu command does.
    bar->List()->setFocus();
    QTest::keyClick(bar->List(), Qt::Key_Delete);
    EXPECT_EQ(bar->Count(), 0);
}

TEST_F(ShelfBar, TheToggleCollapsesTheBar)
{
    auto bar = MakeBar(true);
    bar->resize(200, 400);
    bar->show();
    EXPECT_TRUE(bar->GetSmall());
    EXPECT_FALSE(bar->List()->isVisible());
    // Folded, the bar keeps just a narrow strip for the toggle; after the click it must be wider
    // than the same 12 pixels.
    EXPECT_LE(bar->widget()->width(), 12);
    // The flat toggle shows the picture that opens the folded shelf, and the other one after.
    ASSERT_TRUE(bar->ToggleButton()->HasBitmap());
    EXPECT_EQ(bar->ToggleButton()->BitmapId(), 284u);
    const QImage shown = bar->ToggleButton()->grab().toImage();
    // Counts the pixels with a grey below 64 in what the button really paints. A picture that is
    // loaded but not drawn would pass the check of its number and fail this one.
    int dark = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            dark += qGray(shown.pixel(x, y)) < 64;
    EXPECT_GE(dark, 10) << "the arrow of the resource file's picture is drawn";
    QTest::mouseClick(bar->ToggleButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(bar->GetSmall());
    EXPECT_TRUE(bar->List()->isVisible());
    EXPECT_GT(bar->widget()->width(), 12);
    EXPECT_EQ(bar->ToggleButton()->BitmapId(), 283u);
    // A second click folds the bar again and brings picture 284 back, so size and picture change
    // together in both directions.
    QTest::mouseClick(bar->ToggleButton(), Qt::LeftButton);
    EXPECT_TRUE(bar->GetSmall());
    EXPECT_EQ(bar->ToggleButton()->BitmapId(), 284u);
}

// ---------------------------------------------------------------------------------------
// Drags

namespace {

// Takes the place of the system's drag, which would wait for a real pointer, and records what the
// shelf offers. It answers that a copy was made, so the shelf behaves as after a successful drop.
class RecordingDragSource final : public DragSource {
public:
    DROPEFFECT DoDragDrop(std::unique_ptr<QMimeData> data, DROPEFFECT allowed) override
    {
        this->allowed = allowed;
        // The block is taken out here because the MIME data belongs to this call and is destroyed
        // when it returns.
        block = GetMimeFormat(*data, CTranspBaseClass::GetClipboardFormat());
        ++drags;
        return DROPEFFECT_COPY;
    }
    DROPEFFECT allowed = 0;
    CMemBlock block;
    int drags = 0;
};

// Sends a whole drag over `target` at `at`: enter, move, and the drop when the move was
// accepted. Answers whether the drop was accepted.
bool Drop(QWidget* target, QPoint at, QMimeData& data, Qt::DropActions possible, Qt::KeyboardModifiers keys = {})
{
    // The steps keep the order of a real drag. If the move is not accepted the drop is not sent at
    // all, so false can mean a refusal at either step.
    QDragEnterEvent enter(at, possible, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, possible, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(target, &move);
    if (!move.isAccepted())
        return false;
    QDropEvent drop(at, possible, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

QPoint InList(const CCollectionBar& bar)
{
    // The events are sent to the bar itself, so the list's centre has to be converted to the bar's
    // coordinates.
    return bar.List()->mapTo(&bar, bar.List()->rect().center());
}

} // namespace

TEST_F(ShelfBar, DraggingOutCarriesACopyAndKeepsTheEntry)
{
    auto bar = MakeBar();
    bar->resize(200, 300);
    bar->show();
    bar->AddItem(RectangleBlock());
    RecordingDragSource source;
    // Must be set before the gesture, or the move would start a real drag.
    bar->SetDragSource(&source);
    // The user's gesture: press on the entry and move beyond the drag distance.
    QWidget* viewport = bar->List()->viewport();
    const QPoint on = bar->List()->visualItemRect(bar->List()->item(0)).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, on);
    // The event is built by hand to say that the left button is held while no button caused the
    // move. Without a held button the list would not take it for a drag.
    QMouseEvent move(QEvent::MouseMove, on + QPoint(40, 10), viewport->mapToGlobal(on + QPoint(40, 10)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    // The first move makes the list ready to drag, the next one starts it.
    QMouseEvent further(QEvent::MouseMove, on + QPoint(60, 10), viewport->mapToGlobal(on + QPoint(60, 10)), Qt::NoButton,
                        Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &further);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, on + QPoint(40, 10));
    ASSERT_EQ(source.drags, 1);
    // Offering a copy alone is what keeps the entry: a target cannot answer with a move that would
    // ask the shelf to remove it.
    EXPECT_EQ(source.allowed, DROPEFFECT_COPY);
    EXPECT_EQ(source.block.Bytes(), RectangleBlock().Bytes());
    EXPECT_EQ(bar->Count(), 1);
}

TEST_F(ShelfBar, DroppedObjectsAndPicturesComeOnTheShelf)
{
    auto bar = MakeBar();
    bar->resize(200, 300);
    bar->show();
    const unsigned format = CTranspBaseClass::GetClipboardFormat();

    // A plain drag from a copy-only source (the view, the shelf) copies.
    QMimeData object;
    // Eight zero bytes follow the block, as when memory was rounded up, and the entry must come
    // out without them.
    SetMimeFormat(object, format, CMemBlock(RectangleBlock().Bytes() + QByteArray(8, '\0')));
    EXPECT_TRUE(Drop(bar.get(), InList(*bar), object, Qt::CopyAction));
    ASSERT_EQ(bar->Count(), 1);
    EXPECT_EQ(bar->Entry(0).block.Bytes(), RectangleBlock().Bytes()) << "cut to the block's own size";

    // Ctrl and Shift together refuse; outside the list nothing is taken.
    EXPECT_FALSE(Drop(bar.get(), InList(*bar), object, Qt::CopyAction | Qt::MoveAction, Qt::ControlModifier | Qt::ShiftModifier));
    // The point lies outside the bar, and so outside the list, which alone takes drops.
    EXPECT_FALSE(Drop(bar.get(), QPoint(-5, -5), object, Qt::CopyAction));
    // Asked directly, the bar answers by the keys: copy with Ctrl, move without. The plain drop
    // above was still accepted from a source that allows no move, so the answer is fitted to what
    // the source permits.
    EXPECT_EQ(bar->OnDragOver(&object, MK_CONTROL, InList(*bar)), DROPEFFECT_COPY);
    EXPECT_EQ(bar->OnDragOver(&object, 0, InList(*bar)), DROPEFFECT_MOVE);

    // Short data under the object format is refused.
    QMimeData shortData;
    SetMimeFormat(shortData, format, CMemBlock(RectangleBlock().Bytes().left(40)));
    // Forty bytes are less than the block says it has, so the move or the drop must be refused and
    // the count stay at 1.
    EXPECT_FALSE(Drop(bar.get(), InList(*bar), shortData, Qt::CopyAction));
    EXPECT_EQ(bar->Count(), 1);

    QMimeData picture;
    // A plain bitmap is wrapped into a picture object before it is stored. It is the first of its
    // kind, hence the label "1 Picture" although it is the second entry.
    SetMimeFormat(picture, CF_DIB, Dib());
    EXPECT_TRUE(Drop(bar.get(), InList(*bar), picture, Qt::CopyAction));
    ASSERT_EQ(bar->Count(), 2);
    EXPECT_EQ(bar->List()->item(1)->text(), QStringLiteral("1 Picture"));

    QMimeData text;
    text.setText(QStringLiteral("plain text"));
    EXPECT_FALSE(Drop(bar.get(), InList(*bar), text, Qt::CopyAction));
    EXPECT_EQ(bar->Count(), 2);
}

TEST_F(ShelfBar, DroppedFilesAddThePicturesAndAllGoOnToTheMainWindow)
{
    auto bar = MakeBar();
    bar->resize(200, 300);
    bar->show();
    QSignalSpy passed(bar.get(), &CCollectionBar::FilesDropped);
    QImage stamp(40, 30, QImage::Format_RGB32);
    stamp.fill(Qt::red);
    const QString png = testenv::Root() + QStringLiteral("/stamp.png");
    ASSERT_TRUE(stamp.save(png));
    const QString text = testenv::WriteFile(QStringLiteral("notes.txt"), "not a picture");
    // Begins with the two letters of a bitmap file but holds no image, so a check of the name or
    // the first bytes would let it through and only loading it finds out.
    const QString broken = testenv::WriteFile(QStringLiteral("broken.bmp"), "BM not really");
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(png), QUrl::fromLocalFile(text), QUrl::fromLocalFile(broken)});
    EXPECT_TRUE(Drop(bar.get(), InList(*bar), files, Qt::CopyAction));
    ASSERT_EQ(bar->Count(), 1) << "only the picture that loads";
    EXPECT_EQ(CCollectionBar::GetItemType(bar->Entry(0).block), OBDATA_IMAGE);
    ASSERT_EQ(passed.count(), 1);
    // All three paths are passed on in the order they were dropped, including the picture already
    // taken on the shelf and the one that failed to load. The main window decides for itself what
    // to open.
    EXPECT_EQ(passed.at(0).at(0).toStringList(), QStringList({png, text, broken}));
    EXPECT_TRUE(BoxTexts().isEmpty()) << "a picture that does not load is skipped silently";
}

// ---------------------------------------------------------------------------------------
// In the running program

class ShelfInProgram : public AppTest {
protected:
    QString ShelfPath() const { return QDir(UserFolders::DataDir()).filePath(QStringLiteral("qvshelf.dat")); }
};

TEST_F(ShelfInProgram, AnObjectGoesOnTheShelfIsDraggedOntoAPageAndIsKeptForTheNextRun)
{
    StartWithoutTemplateOrStartBox();
    app->OpenDocumentFile(MakeDocument(QStringLiteral("form.fdc")));
    ProcessEvents();
    CCollectionBar* shelf = Frame().CollectionBar();
    ASSERT_NE(shelf, nullptr);
    ASSERT_EQ(shelf->ShelfPath(), ShelfPath()) << "in the user's data folder";

    // Add to Collection from the view.
    CKestraneView* view = Frame().ActiveChildFrame()->View();
    const CRect rect(10, 10, 400, 300);
    // Pasting makes the new object the active one, and the command below acts on the active
    // object, which is why that is asserted in between.
    view->PasteObject(RectangleBlock(), 100, 100, nullptr);
    ASSERT_NE(view->GetActiveObject(), nullptr);
    view->OnCmdMsg(ID_EDIT_ADD_TO_COLLECTION);
    ASSERT_EQ(shelf->Count(), 1);
    EXPECT_EQ(shelf->List()->item(0)->text(), QStringLiteral("1 Rectangle"));

    // Dragged onto the page without Ctrl: the shelf offers copies only, and a copy is made.
    RecordingDragSource source;
    shelf->SetDragSource(&source);
    // Starts the drag by row number without the mouse. The recorded block is then put into new
    // MIME data and dropped on the page, so both halves of the drag use the bytes the shelf really
    // offered.
    shelf->BeginDrag(0);
    ASSERT_FALSE(source.block.IsNull());
    QMimeData data;
    SetMimeFormat(data, CTranspBaseClass::GetClipboardFormat(), source.block);
    CKestraneDoc* doc = Frame().ActiveChildFrame()->Document();
    // Counted after the paste, so the page already holds that object and the drop must add exactly
    // one more.
    const int before = int(doc->GetPageInfo(0)->Objects().size());
    EXPECT_TRUE(Drop(view->viewport(), QPoint(120, 120), data, Qt::CopyAction));
    EXPECT_EQ(int(doc->GetPageInfo(0)->Objects().size()), before + 1);
    EXPECT_EQ(shelf->Count(), 1) << "the entry stays on the shelf";

    shelf->SetSmall(true);
    // The page was changed, and clearing the mark lets the program close without asking whether to
    // save.
    doc->SetModifiedFlag(false);
    // Stopping writes the shelf to its file and the folded state to the settings. Both are checked
    // on disk before the restart, so a failure there is told apart from one in reading them back.
    Stop();
    std::vector<ShelfEntry> stored;
    ASSERT_EQ(CollectionFile::Read(testenv::ReadFile(ShelfPath()), &stored), CollectionFile::ReadResult::Complete);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].label, QByteArray("1 Rectangle"));
    EXPECT_EQ(Profile::GetInt(QStringLiteral("Settings"), QStringLiteral("SmallShelf"), -1), 1);

    Start();
    ProcessEvents();
    EXPECT_EQ(Frame().CollectionBar()->Count(), 1) << "the shelf of the last run";
    EXPECT_TRUE(Frame().CollectionBar()->GetSmall());
}

TEST_F(ShelfInProgram, TheMainWindowShowsTheShelfAndTheTemplatesBar)
{
    StartWithoutTemplateOrStartBox();
    app->OpenDocumentFile(MakeDocument(QStringLiteral("form.fdc")));
    Frame().resize(1200, 800);
    ProcessEvents();
    CCollectionBar* shelf = Frame().CollectionBar();
    // One entry of each kind fills the shelf, so the saved picture of the window shows all the
    // generated labels and pictures.
    for (const CMemBlock& block : EveryKind())
        shelf->AddItem(block);
    ProcessEvents();
    QToolBar* templates = Frame().TemplatesBar();
    ASSERT_TRUE(shelf->isVisible());
    ASSERT_TRUE(templates->isVisible());
    // A bar's geometry is given in the main window's coordinates, so it can be compared with the
    // window's own rectangle.
    EXPECT_TRUE(Frame().rect().contains(shelf->geometry())) << "the shelf lies inside the window";
    EXPECT_TRUE(Frame().rect().contains(templates->geometry()));
    // Halves are compared and not exact positions, so the check holds whatever the fonts and style
    // make of the bars' sizes.
    EXPECT_GT(shelf->x(), Frame().width() / 2) << "docked at the right edge";
    EXPECT_GT(templates->y(), Frame().height() / 2) << "docked at the bottom";
    QDir().mkpath(QStringLiteral(VESKTAL_ARTEFACT_DIR));
    EXPECT_TRUE(Frame().grab().save(QStringLiteral(VESKTAL_ARTEFACT_DIR "/shelf-and-templates.png")));
}
