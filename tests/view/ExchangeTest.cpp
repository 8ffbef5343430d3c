// Objects, text and pictures through the clipboard of a real view, off-screen (the offscreen
// platform keeps a clipboard inside the process): the several-object block byte by byte, a
// paste keeping the layout, cut, text and bitmap paste, and hostile blocks refused whole.
#include "ViewTestSupport.h"

#include "imaging/LBitmapBase.h"
#include "objects/TranspImage.h"
#include "objects/TranspText.h"
#include "platform/Clipboard.h"
#include "platform/CommandUpdate.h"
#include "view/ObjectListBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <typeinfo>
#include <vector>

using namespace viewtest;

namespace {

// A failed read is reported with its offset but does not stop the test; v starts at 0 so the
// comparison in the caller still has a defined start value.
std::int32_t Int32At(const CMemBlock& block, std::size_t offset)
{
    std::int32_t v = 0;
    EXPECT_TRUE(block.ReadInt32(offset, v)) << offset;
    return v;
}

class Exchange : public ::testing::Test {
protected:
    Exchange() : f(CellImage(1200, 1200), 300)
    {
        // The two formats are static on CTranspBaseClass, so they are shared by all objects and
        // have to be registered before the first copy; the tests look the group block up through
        // GetClipboardFormat2.
        CTranspBaseClass::SetClipboardFormat(RegisterClipboardFormat("Corvid Applications Transparent Objects"));
        CTranspBaseClass::SetClipboardFormat2(RegisterClipboardFormat("Corvid Applications Transparent Objects Fmt 2"));
        f.relay.modeChanged = [this] { f.doc.ProgramModeChanged(); };
        // Each test starts from an empty clipboard.
        EXPECT_TRUE(OpenClipboard());
        EmptyClipboard();
        CloseClipboard();
    }

    const CTranspObjectList& Objects() const { return f.page->Objects(); }
    static CRect Align(CTranspBaseClass* object)
    {
        CRect r;
        object->GetAlignRect(&r);
        return r;
    }
    // The reference points are a pair of points carried in a CRect: TopLeft is the first and
    // BottomRight the second, so the rectangle need not be a normal one.
    static CRect Ref(CTranspBaseClass* object)
    {
        CRect r;
        object->GetPasteRefPoints(&r);
        return r;
    }
    // The bitmap is given 300 dpi, the same resolution as the fixture's page, and goes through a
    // DIB just as a pasted picture does.
    CTranspBaseClass* Picture(CPoint at, int w, int h)
    {
        LBitmapBase bitmap;
        EXPECT_EQ(bitmap.SetImage(CellImage(w, h), 300, 300), IMG_SUCCESS);
        return f.view->CreateDibObject(bitmap.ConvertToDIB(), &at, false);
    }
    // One object of every kind the view makes, in list order.
    std::vector<CTranspBaseClass*> OneOfEach()
    {
        const CRect box(40, 40, 100, 80), ellipse(120, 40, 180, 90);
        const CPoint a(30, 150), b(90, 190), centre(200, 200), mark(250, 60), text(60, 250);
        // A braced list is evaluated left to right, so the vector's order is also the order of
        // creation. The tests rely on the positions: 1 is the ellipse, 5 the text box and the last
        // one the picture. Adding a kind in the middle would shift them.
        return {
            f.view->CreateRectangle(&box, false),
            f.view->CreateEllipse(&ellipse, false),
            f.view->CreateLine(&a, &b, false),
            f.view->CreateCircle(&centre, 20, false),
            f.view->CreateCheckMark(&mark, false),
            f.view->CreateTextBox("pasted text", &text, false),
            Picture(CPoint(300, 150), 30, 20),
        };
    }
    // Opens and closes the clipboard around the one read and returns the block by value, so
    // callers can use it after the clipboard is closed.
    CMemBlock Clipboard(unsigned format)
    {
        EXPECT_TRUE(OpenClipboard());
        CMemBlock block = GetClipboardData(format);
        CloseClipboard();
        return block;
    }
    // Asks the way a menu would, through the update handler, which must also report that it
    // handled the command.
    bool PasteEnabled()
    {
        CCmdUI ui(ID_EDIT_PASTE);
        EXPECT_TRUE(f.view->OnUpdateCmdUI(ui));
        return ui.IsEnabled();
    }

    ViewFixture f;
};

} // namespace

// The block starts with a 4-byte count. Each record then has its size (4 bytes), its reference
// rectangle (four 4-byte values) and the object's own data. The test rebuilds this from the live
// objects and compares field by field.
TEST_F(Exchange, TheGroupBlockHoldsTheSelectionFromTheHeadInItsLayout)
{
    std::vector<CTranspBaseClass*> objects = OneOfEach();
    for (CTranspBaseClass* object : objects)
        ASSERT_NE(object, nullptr);
    // With an object still active, copy would act on that object and not on the selection.
    f.view->DeactivateActiveObject();
    // All but the ellipse.
    std::vector<CTranspBaseClass*> selected;
    for (CTranspBaseClass* object : objects)
        if (object != objects[1]) {
            object->SetSelected(true);
            selected.push_back(object);
        }
    EXPECT_TRUE(f.view->OnCmdMsg(ID_EDIT_COPY));
    const CMemBlock block = Clipboard(CTranspBaseClass::GetClipboardFormat2());
    ASSERT_FALSE(block.IsNull());

    // Starts at 4 for the count; each record adds its 20 header bytes and its object data.
    std::size_t expectedSize = 4;
    EXPECT_EQ(Int32At(block, 0), std::int32_t(selected.size()));
    std::size_t at = 4;
    for (CTranspBaseClass* object : selected) {
        const CMemBlock obdata = object->GetObData();
        const char* kind = typeid(*object).name();
        // The record's size includes its own 4 bytes and the 16 of the rectangle, hence the 20.
        // This is an ASSERT because a wrong size would put every later offset in the wrong place.
        ASSERT_EQ(Int32At(block, at), std::int32_t(obdata.Size() + 20)) << kind;
        const CRect ref = Ref(object);
        EXPECT_EQ(CRect(Int32At(block, at + 4), Int32At(block, at + 8), Int32At(block, at + 12), Int32At(block, at + 16)), ref)
            << kind;
        // Must come before the memcmp, which would otherwise read past the end of a block that is
        // too short.
        ASSERT_LE(at + 20 + obdata.Size(), block.Size());
        EXPECT_EQ(std::memcmp(block.Data() + at + 20, obdata.Data(), obdata.Size()), 0) << kind;
        at += 20 + obdata.Size();
        expectedSize += 20 + obdata.Size();
    }
    // Equality here shows that nothing follows the last record.
    EXPECT_EQ(block.Size(), expectedSize);
    // The text box's reference pair differs: header square top-left, then text bottom-left.
    const CRect textRef = Ref(objects[5]);
    EXPECT_NE(textRef.TopLeft(), textRef.BottomRight());
}

TEST_F(Exchange, PasteKeepsTheLayoutAndSelectsWhatItMade)
{
    for (CTranspBaseClass* object : OneOfEach())
        object->SetSelected(true);
    f.view->DeactivateActiveObject();
    const qsizetype n = Objects().size();
    std::vector<CRect> before;
    // The reference points are taken before the paste because Objects() refers to the live list,
    // which the paste extends.
    for (CTranspBaseClass* object : Objects())
        before.push_back(Ref(object));
    // Creating the objects may have marked the document, so the flag is cleared here and the later
    // check speaks for the paste alone.
    f.doc.SetModifiedFlag(false);
    f.view->OnCmdMsg(ID_EDIT_COPY);
    EXPECT_TRUE(PasteEnabled());
    // Starts from another mode, so that MODE_SELECT afterwards can be seen to come from the paste.
    f.relay.mode = MODE_TEXT;
    f.view->OnCmdMsg(ID_EDIT_PASTE);

    ASSERT_EQ(Objects().size(), 2 * n);
    EXPECT_EQ(f.relay.mode, MODE_SELECT);
    EXPECT_TRUE(f.doc.IsModified());
    // The count is n and not 2n: the copies are selected and the originals no longer are.
    EXPECT_EQ(f.view->GetSelObjectsCount(), int(n));
    // The group's reference top-left lands at the top-left of what the view shows.
    CPoint origin(0, 0);
    f.view->ClientToPage(&origin);
    f.view->PageToUnit(&origin);
    int minLeft = before[0].left, minTop = before[0].top;
    for (const CRect& r : before) {
        minLeft = std::min(minLeft, r.left);
        minTop = std::min(minTop, r.top);
    }
    // One shift for the whole group. Adding it to each original's reference point gives the place
    // expected for its copy, which is how the layout is kept.
    const CPoint delta(origin.x - minLeft, origin.y - minTop);
    // Copies are appended behind the originals in the same order, so the copy of object i is at n
    // + i.
    for (qsizetype i = 0; i < n; ++i) {
        CTranspBaseClass* copy = Objects().at(n + i);
        EXPECT_EQ(typeid(*copy), typeid(*Objects().at(i)));
        EXPECT_TRUE(copy->IsSelected());
        EXPECT_FALSE(copy->IsFocused());
        // Client pixels carry the point, so each copy lands within a page pixel of its place.
        const CRect r = Ref(copy);
        // One page pixel at 300 dpi is 10000 / 30, about 333.3 text units; 334 is that rounded up.
        EXPECT_NEAR(r.left, before[i].left + delta.x, 334) << i;
        EXPECT_NEAR(r.top, before[i].top + delta.y, 334) << i;
        EXPECT_EQ(Align(copy).Size(), Align(Objects().at(i)).Size()) << i;
    }
    EXPECT_EQ(dynamic_cast<CTranspText*>(Objects().at(n + 5))->GetText(), CString("pasted text"));
}

TEST_F(Exchange, OneObjectOfEachKindCopiesAndPastesAtTheViewsTopLeft)
{
    std::vector<CTranspBaseClass*> objects = OneOfEach();
    for (CTranspBaseClass* original : objects) {
        const char* kind = typeid(*original).name();
        f.view->ActivateObject(original);
        ASSERT_TRUE(f.view->OnEditCopy()) << kind;
        f.view->DeactivateActiveObject();
        // An active text box copies its selected text, not itself: it travels in the group
        // block (the test above and below).
        if (dynamic_cast<CTranspText*>(original))
            continue;
        // Read again in each round, since the earlier rounds' copies stay in the list.
        const qsizetype n = Objects().size();
        f.view->OnEditPaste();
        ASSERT_EQ(Objects().size(), n + 1) << kind;
        CTranspBaseClass* copy = Objects().at(n);
        EXPECT_EQ(typeid(*copy), typeid(*original));
        // A single pasted object becomes the active one, while the copies of a group paste are
        // selected without focus.
        EXPECT_TRUE(copy->IsFocused()) << kind << " is the active object";
        EXPECT_EQ(Align(copy).Size(), Align(original).Size()) << kind;
        f.view->DeactivateActiveObject();
    }
    // The picture also went out as a bitmap other programs can read.
    f.view->ActivateObject(objects.back());
    f.view->OnEditCopy();
    LBitmapBase dib;
    // Both temporary blocks live until the end of the full expression, so the data pointer stays
    // valid during the conversion.
    ASSERT_EQ(dib.ConvertFromDIB(Clipboard(CF_DIB).Data(), qint64(Clipboard(CF_DIB).Size())), IMG_SUCCESS);
    EXPECT_EQ(dib.GetWidth(), 30);
    EXPECT_EQ(dib.GetHeight(), 20);
}

TEST_F(Exchange, TextGoesIntoTheActiveBoxAndABitmapBecomesAPicture)
{
    ASSERT_TRUE(OpenClipboard());
    EmptyClipboard();
    // Length 6 takes in the terminating zero after the five letters; CF_TEXT is zero-terminated
    // text.
    SetClipboardData(CF_TEXT, CMemBlock(QByteArray("hello", 6)));
    CloseClipboard();
    // Text alone pastes only into an active text box.
    EXPECT_FALSE(PasteEnabled());
    // The paste is called although the command is disabled, so the handler itself has to leave the
    // list empty.
    f.view->OnEditPaste();
    EXPECT_TRUE(Objects().isEmpty());
    const CPoint at(100, 100);
    auto* box = dynamic_cast<CTranspText*>(f.view->CreateTextBox("ab", &at, true));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(PasteEnabled());
    f.view->OnEditPaste();
    EXPECT_TRUE(box->GetText().contains("hello")) << box->GetText().constData();
    // Still one object: the text went into the box and did not become a box of its own.
    EXPECT_EQ(Objects().size(), 1);

    LBitmapBase bitmap;
    ASSERT_EQ(bitmap.SetImage(CellImage(24, 12), 300, 300), IMG_SUCCESS);
    ASSERT_TRUE(OpenClipboard());
    EmptyClipboard();
    SetClipboardData(CF_DIB, bitmap.ConvertToDIB());
    CloseClipboard();
    // Without an active text box, the bitmap has to become an object of its own, placed after the
    // box at index 1.
    f.view->DeactivateActiveObject();
    EXPECT_TRUE(PasteEnabled());
    f.doc.SetModifiedFlag(false);
    f.view->OnEditPaste();
    ASSERT_EQ(Objects().size(), 2);
    auto* picture = dynamic_cast<CTranspImage*>(Objects().at(1));
    ASSERT_NE(picture, nullptr);
    LBitmapBase pasted;
    ASSERT_TRUE(picture->GetBitmap(&pasted));
    EXPECT_EQ(pasted.GetWidth(), 24);
    EXPECT_EQ(pasted.GetHeight(), 12);
    EXPECT_TRUE(f.doc.IsModified());
}

TEST_F(Exchange, HostileGroupBlocksAreRefusedWholeAndMakeNothing)
{
    const CRect box(40, 40, 100, 80);
    CTranspBaseClass* rect = f.view->CreateRectangle(&box, false);
    const CMemBlock obdata = rect->GetObData();
    const std::int32_t os = std::int32_t(obdata.Size());
    // A sound block of two records, then each field spoilt in turn.
    auto sound = [&] { return BuildObjectList({{CRect(0, 0, 0, 0), obdata}, {CRect(5000, 0, 5000, 0), obdata}}); };
    // Overwrites four bytes in a fresh copy of the sound block, so no case carries over damage
    // from another.
    auto spoilt = [&](std::size_t offset, std::int32_t value) {
        CMemBlock b = sound();
        b.WriteRaw(offset, &value, 4);
        return b;
    };
    auto cut = [&](std::size_t size) {
        return CMemBlock(sound().Bytes().left(qsizetype(size)));
    };
    // Offset of the second record: the count, the first record's 20 header bytes and its object
    // data.
    const std::size_t second = 4 + 20 + std::size_t(os);
    // Offsets within the list: 0 is the count, 4 the first record's size, 24 its object block's
    // own size and 28 that object's kind. From the second record's start, 12 is the right edge of
    // its reference. Several values miss by one: the last record has os + 20 bytes left, so a size
    // of os + 21 runs one byte past the end.
    const struct {
        const char* name;
        CMemBlock block;
    } cases[] = {
        {"empty", CMemBlock(QByteArray())},
        {"count only", cut(4)},
        {"count 0", spoilt(0, 0)},
        {"count negative", spoilt(0, -1)},
        {"count beyond the records", spoilt(0, 3)},
        {"count huge", spoilt(0, 0x7fffffff)},
        {"record smaller than its headers", spoilt(4, 20 + 23)},
        {"record negative", spoilt(4, -44)},
        {"record past the end", spoilt(second, os + 21)},
        {"object block larger than its record", spoilt(4 + 20, os + 1)},
        {"object block smaller than its header", spoilt(4 + 20, 23)},
        {"unknown kind", spoilt(4 + 24, 5)},
        {"kind out of range", spoilt(second + 24, 77)},
        {"reference beyond the coordinate range", spoilt(second + 12, 0x7fffff00)},
        {"truncated in the second record", cut(second + 30)},
    };
    f.view->DeactivateActiveObject();
    std::vector<ObjectListRecord> records;
    // Shows that the unspoilt block parses, so a refusal below is due to the changed bytes. It
    // also leaves two records in the vector, which the first refusal has to clear.
    ASSERT_TRUE(ParseObjectList(sound(), &records));
    ASSERT_EQ(records.size(), 2u);
    for (const auto& c : cases) {
        EXPECT_FALSE(ParseObjectList(c.block, &records)) << c.name;
        EXPECT_TRUE(records.empty()) << c.name;
        // PasteObjects returns the number of objects made. Damage in the second record must also
        // give 0, with the sound first record not pasted.
        EXPECT_EQ(f.view->PasteObjects(c.block, 0, 0), 0) << c.name;
        EXPECT_EQ(Objects().size(), 1) << c.name;
    }
    // A record may be longer than its object block (another writer's block sizes); the
    // object's own size governs and the reader steps by the record's.
    CMemBlock padded = BuildObjectList({{CRect(0, 0, 0, 0), CMemBlock(obdata.Bytes() + QByteArray(8, 'x'))}});
    const std::int32_t own = os;
    // The object's size field stays os while the record's size counts the eight extra bytes as
    // well: os + 8 + 20.
    padded.WriteRaw(4 + 20, &own, 4);
    EXPECT_EQ(f.view->PasteObjects(padded, 0, 0), 1);
    // A text field's block is known but not made here.
    CMemBlock field = obdata;
    const std::int32_t textField = OBDATA_TEXTFIELD;
    // The kind is at offset 4 of a bare object block, which is offset 28 in a list with this block
    // first.
    field.WriteRaw(4, &textField, 4);
    // Starts out non-null, so the check after the call shows that a refused paste resets the
    // pointer.
    CTranspBaseClass* made = rect;
    EXPECT_FALSE(f.view->PasteObject(field, 0, 0, &made));
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(f.view->PasteObjects(BuildObjectList({{CRect(), field}}), 0, 0), 0);
    // The first rectangle and the one from the padded block; the text field added nothing.
    EXPECT_EQ(Objects().size(), 2);
}
