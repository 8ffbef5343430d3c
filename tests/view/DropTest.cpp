// Drops on a real view through Qt's drag events sent to its window, off-screen: the effect
// each drag gets by its data and keys, the three kinds of drop, and files from the desktop.
#include "ViewTestSupport.h"

#include "imaging/LBitmapBase.h"
#include "objects/TranspImage.h"
#include "objects/TranspRectangle.h"
#include "objects/TranspText.h"
#include "platform/Clipboard.h"
#include "platform/CommandUpdate.h"
#include "platform/DragDrop.h"
#include "platform/LanguageResources.h"
#include "platform/StringIds.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace viewtest;

namespace {

// Holds one page in a view and drives it with hand-made drag events. sendEvent delivers straight
// to the viewport and returns once the event is handled, so no event loop or real mouse drag is
// needed and the event can be read right after the call.
class Drops : public ::testing::Test {
protected:
    Drops() : f(CellImage(1200, 1200), 300)
    {
        // ObjectData files its blocks under this format, so it has to be set before a test body
        // runs.
        CTranspBaseClass::SetClipboardFormat(RegisterClipboardFormat("Corvid Applications Transparent Objects"));
    }

    QWidget* Viewport() { return f.view->viewport(); }
    const CTranspObjectList& Objects() const { return f.page->Objects(); }

    // Enter and move at the point; answers the action the view accepted (IgnoreAction when
    // it refused).
    Qt::DropAction DragOver(const QMimeData& data, QPoint at, Qt::KeyboardModifiers keys = {})
    {
        // Copy and move are both offered, which leaves the choice to the view; its answer is read
        // from the move event, and the result of the enter event is ignored.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(Viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(Viewport(), &move);
        return move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    }
    bool Drop(const QMimeData& data, QPoint at, Qt::KeyboardModifiers keys = {})
    {
        // The drag comes first because the view settles a drop by the drag over the same point.
        // Its answer is discarded here: the return value speaks for the drop event alone, so a
        // test that cares about the drag calls DragOver itself.
        DragOver(data, at, keys);
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(Viewport(), &drop);
        return drop.isAccepted();
    }
    static std::unique_ptr<QMimeData> Text(const QByteArray& text)
    {
        auto data = std::make_unique<QMimeData>();
        data->setText(QString::fromUtf8(text));
        return data;
    }
    std::unique_ptr<QMimeData> ObjectData(const CMemBlock& block)
    {
        auto data = std::make_unique<QMimeData>();
        // EXPECT does not stop the test, so after a failure the caller still gets a valid object,
        // only without the format.
        EXPECT_TRUE(SetMimeFormat(*data, CTranspBaseClass::GetClipboardFormat(), block));
        return data;
    }
    static CMemBlock Dib(int w, int h)
    {
        LBitmapBase bitmap;
        EXPECT_EQ(bitmap.SetImage(CellImage(w, h), 300, 300), IMG_SUCCESS);
        return bitmap.ConvertToDIB();
    }

    ViewFixture f;
};

} // namespace

TEST_F(Drops, TheEffectFollowsTheDataTheKeysAndWhatLiesUnderThePoint)
{
    const CRect box(200, 100, 300, 200);
    CTranspBaseClass* rect = f.view->CreateRectangle(&box, false);
    auto object = ObjectData(rect->GetObData());
    auto dib = std::make_unique<QMimeData>();
    ASSERT_TRUE(SetMimeFormat(*dib, CF_DIB, Dib(8, 8)));
    auto text = Text("dragged");
    // Within the numbers of the box above: 250 is midway between 200 and 300 and 150 midway
    // between 100 and 200, while (50, 50) lies to the left of and above it.
    const QPoint empty(50, 50), onRect(250, 150);
    const Qt::KeyboardModifiers none{}, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, both = ctrl | shift;
    // Each row is one drag with its expected answer. No key or Shift means move and Ctrl means
    // copy; Ctrl+Shift conventionally asks for a link, which the events do not offer, so it ends
    // as IgnoreAction. The point matters for text, which is refused over the rectangle, while
    // objects and bitmaps are taken there.
    const struct {
        const char* name;
        const QMimeData* data;
        QPoint at;
        Qt::KeyboardModifiers keys;
        Qt::DropAction action;
    } cases[] = {
        {"object", object.get(), empty, none, Qt::MoveAction},
        {"object, Ctrl", object.get(), empty, ctrl, Qt::CopyAction},
        {"object, Shift", object.get(), empty, shift, Qt::MoveAction},
        {"object, Ctrl+Shift", object.get(), empty, both, Qt::IgnoreAction},
        {"object over a rectangle", object.get(), onRect, ctrl, Qt::CopyAction},
        {"bitmap", dib.get(), empty, none, Qt::MoveAction},
        {"bitmap, Ctrl", dib.get(), onRect, ctrl, Qt::CopyAction},
        {"bitmap, Ctrl+Shift", dib.get(), empty, both, Qt::IgnoreAction},
        {"text on empty page", text.get(), empty, none, Qt::MoveAction},
        {"text on empty page, Ctrl", text.get(), empty, ctrl, Qt::CopyAction},
        {"text on empty page, Ctrl+Shift", text.get(), empty, both, Qt::IgnoreAction},
        {"text over a rectangle", text.get(), onRect, none, Qt::IgnoreAction},
    };
    for (const auto& c : cases) {
        // A text drag can make the rectangle active, so each row starts with no active object and
        // does not depend on the rows before it.
        f.view->DeactivateActiveObject();
        EXPECT_EQ(DragOver(*c.data, c.at, c.keys), c.action) << c.name;
    }
    // Text dragged over the rectangle made it the active object, though it refuses the text.
    DragOver(*text, onRect);
    EXPECT_TRUE(rect->IsFocused());
    // Moving on to bare page takes the focus away again; the drag does not have to end first.
    DragOver(*text, empty);
    EXPECT_FALSE(rect->IsFocused());
    // The same rules without events, with the key state as the objects get it.
    EXPECT_EQ(f.view->OnDragOver(text.get(), MK_CONTROL | MK_SHIFT, CPoint(50, 50)), DROPEFFECT_NONE);
    EXPECT_EQ(f.view->OnDragOver(text.get(), MK_CONTROL, CPoint(50, 50)), DROPEFFECT_COPY);
    EXPECT_EQ(f.view->OnDragEnter(object.get(), 0, CPoint(50, 50)), DROPEFFECT_MOVE);
    // Null data is a valid argument here and gives no effect.
    EXPECT_EQ(f.view->OnDragOver(nullptr, 0, CPoint(50, 50)), DROPEFFECT_NONE);
}

// The drops build on each other, so their order fixes the indexes used below: the source rectangle
// is object 0, its copy 1, the text 2 and the picture 3. A new drop in between would shift them.
TEST_F(Drops, ObjectsTextAndBitmapsLandAtTheDropPoint)
{
    const CRect box(0, 0, 60, 30);
    CTranspBaseClass* rect = f.view->CreateRectangle(&box, false);
    f.view->DeactivateActiveObject();
    // Cleared after the setup, so that the modified flag checked further down can only come from
    // the drop.
    f.doc.SetModifiedFlag(false);
    auto object = ObjectData(rect->GetObData());
    ASSERT_TRUE(Drop(*object, QPoint(150, 120), Qt::ControlModifier));
    ASSERT_EQ(Objects().size(), 2);
    CRect r;
    Objects().at(1)->GetAlignRect(&r);
    // The drop point is in client coordinates and the object's rectangle in units, so the expected
    // corner has to go through both conversions, client to page and then page to unit. Both change
    // the point in place.
    CPoint at(150, 120);
    f.view->ClientToPage(&at);
    f.view->PageToUnit(&at);
    EXPECT_EQ(r.TopLeft(), at);
    // The block must come back as the kind of object it was taken from, not just as some object at
    // the right place.
    EXPECT_NE(dynamic_cast<CTranspRectangle*>(Objects().at(1)), nullptr);
    EXPECT_TRUE(f.doc.IsModified());

    auto text = Text("dropped words");
    ASSERT_TRUE(Drop(*text, QPoint(60, 200)));
    ASSERT_EQ(Objects().size(), 3);
    auto* box2 = dynamic_cast<CTranspText*>(Objects().at(2));
    ASSERT_NE(box2, nullptr);
    EXPECT_EQ(box2->GetText(), CString("dropped words"));

    auto dib = std::make_unique<QMimeData>();
    ASSERT_TRUE(SetMimeFormat(*dib, CF_DIB, Dib(16, 10)));
    ASSERT_TRUE(Drop(*dib, QPoint(300, 40)));
    ASSERT_EQ(Objects().size(), 4);
    auto* picture = dynamic_cast<CTranspImage*>(Objects().at(3));
    ASSERT_NE(picture, nullptr);
    LBitmapBase pixels;
    ASSERT_TRUE(picture->GetBitmap(&pixels));
    EXPECT_EQ(pixels.GetWidth(), 16);

    // Refused: a text field's block, a bitmap that lies about its size, a drop that neither
    // copies nor moves.
    CMemBlock field = rect->GetObData();
    const std::int32_t textField = OBDATA_TEXTFIELD;
    // Replaces the 4 bytes at offset 4, where the block keeps its kind, and leaves the rest of the
    // rectangle's data as it was. The refusal that follows is therefore due to the kind alone.
    field.WriteRaw(4, &textField, 4);
    EXPECT_FALSE(Drop(*ObjectData(field), QPoint(150, 150)));
    CMemBlock liar = Dib(16, 10);
    const std::int32_t tall = 100000;
    // Offset 8 of a bitmap header is the height, after 4 bytes of header size and 4 of width. The
    // block now claims 100000 rows but still holds the pixels of 10.
    liar.WriteRaw(8, &tall, 4);
    auto badDib = std::make_unique<QMimeData>();
    ASSERT_TRUE(SetMimeFormat(*badDib, CF_DIB, liar));
    // Whether the event was accepted is not checked here; the count of 4 at the end shows that no
    // picture came of it.
    Drop(*badDib, QPoint(150, 150));
    // Called directly, because the drag events above offer only copy and move and could not bring
    // in an effect of none or link.
    EXPECT_FALSE(f.view->DropText(text.get(), DROPEFFECT_NONE, CPoint(60, 60)));
    EXPECT_FALSE(f.view->DropDIB(dib.get(), DROPEFFECT_LINK, CPoint(60, 60)));
    EXPECT_EQ(Objects().size(), 4);
}

TEST_F(Drops, AnImageDraggedFromAnotherProgramLandsAsAPicture)
{
    // Another program's drag carries the image alone, none of our own formats.
    QImage image = CellImage(21, 13, QImage::Format_ARGB32);
    // Fully transparent, but with black as its colour: if the alpha were simply dropped, this
    // pixel would land black instead of white.
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    QMimeData data;
    data.setImageData(image);
    EXPECT_EQ(DragOver(data, QPoint(80, 90), Qt::ControlModifier), Qt::CopyAction);
    ASSERT_TRUE(Drop(data, QPoint(80, 90), Qt::ControlModifier));
    ASSERT_EQ(Objects().size(), 1);
    auto* picture = dynamic_cast<CTranspImage*>(Objects().at(0));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->IsFocused());
    LBitmapBase pixels;
    ASSERT_TRUE(picture->GetBitmap(&pixels));
    const QImage landed = pixels.ToImage();
    ASSERT_EQ(landed.size(), QSize(21, 13));
    // The mask removes the top byte, the alpha, so that only red, green and blue are compared.
    EXPECT_EQ(landed.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu) << "a transparent pixel is paper";
    // The far corner of a 21 by 13 picture is (21 - 1, 13 - 1), so this covers the last column and
    // the last row; the next check takes a pixel from the inside.
    EXPECT_EQ(landed.pixel(20, 12) & 0xFFFFFF, CellColor(20, 12) & 0xFFFFFF);
    EXPECT_EQ(landed.pixel(7, 3) & 0xFFFFFF, CellColor(7, 3) & 0xFFFFFF);
}

namespace {

// Drags files as a desktop does, as a list of URLs with copy as the only action offered. Pictures
// are written below the test's root folder and disappear with it.
class FileDrops : public ::testing::Test {
protected:
    FileDrops() : f(CellImage(600, 600), 300) {}

    bool Drop(const QStringList& paths, QPoint at)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        data.setUrls(urls);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(f.view->viewport(), &enter);
        // A target that refuses the enter event gets no drop, so a refusal ends here and reads the
        // same to the caller as a refused drop.
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(f.view->viewport(), &drop);
        return drop.isAccepted();
    }
    QString Png(const QString& name, int w, int h)
    {
        const QString path = testenv::Root() + QLatin1Char('/') + name;
        EXPECT_TRUE(CellImage(w, h).save(path));
        return path;
    }

    ViewFixture f;
    // A reference into f, so it must stay declared after f: members are initialised in the order
    // of their declaration.
    QStringList& opened = f.relay.droppedFiles;
};

} // namespace

TEST_F(FileDrops, PicturesLandOtherFilesAreNamedAndEveryFileGoesOnToTheMainWindow)
{
    const QString png = Png(QStringLiteral("dropped.png"), 30, 20);
    ASSERT_TRUE(Drop({png}, QPoint(100, 80)));
    ASSERT_EQ(f.page->Objects().size(), 1);
    CRect r;
    f.page->Objects().at(0)->GetAlignRect(&r);
    CPoint at(100, 80);
    f.view->ClientToPage(&at);
    f.view->PageToUnit(&at);
    EXPECT_EQ(r.TopLeft(), at);
    // The picture has already been placed on the page, yet its path is still handed on.
    EXPECT_EQ(opened, QStringList{png});
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());

    // A text file is not opened as a picture; the message names it without its folder.
    const QString txt = testenv::WriteFile(QStringLiteral("notes %1.txt"), "rm -rf /\n");
    // Emptied so that the comparison below covers this drop alone.
    opened.clear();
    ASSERT_TRUE(Drop({txt}, QPoint(100, 80)));
    EXPECT_EQ(f.page->Objects().size(), 1);
    ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
    const QString message = testenv::Ui().Boxes().front().text;
    // The file name itself contains %1, which QString::arg would take for a place marker, so the
    // name has to come through the building of the message unchanged.
    EXPECT_TRUE(message.contains(QStringLiteral("notes %1.txt"))) << message.toStdString();
    EXPECT_FALSE(message.contains(testenv::Root())) << message.toStdString();
    EXPECT_EQ(opened, QStringList{txt});

    // Several files at once: each picture at the same point, the last one active; a document
    // file gets no message here; all go on.
    const QString second = Png(QStringLiteral("second.png"), 12, 12);
    // The extension comes from the language resources, so the test follows whatever they define.
    // The content is no real document, as only the message and the handing on are checked.
    const QString doc = testenv::WriteFile(QStringLiteral("form.") + ResString(IDS_DOCUMENT_EXT), "x");
    opened.clear();
    ASSERT_TRUE(Drop({png, doc, second}, QPoint(40, 40)));
    // The picture from the first drop and the two new ones make 3; the document adds no object.
    ASSERT_EQ(f.page->Objects().size(), 3);
    EXPECT_TRUE(f.page->Objects().at(2)->IsFocused());
    EXPECT_FALSE(f.page->Objects().at(1)->IsFocused());
    // Still the one box from the text file, so this drop showed none.
    EXPECT_EQ(testenv::Ui().Boxes().size(), 1);
    EXPECT_EQ(opened, (QStringList{png, doc, second}));
    // Written as a comparison so that it holds for any extension in the resources: if that is fdc,
    // the upper-case name with a folder in front must count as a document, and otherwise it must
    // not.
    EXPECT_TRUE(CKestraneView::IsDocumentFile("a/B.FDC") == (ResString(IDS_DOCUMENT_EXT) == QStringLiteral("fdc")));
    EXPECT_FALSE(CKestraneView::IsImageFileSupported("picture.gif"));
}

TEST_F(FileDrops, InsertPictureStartsInTheRememberedFolderAndKeepsTheChosenOne)
{
    const QString png = Png(QStringLiteral("inserted.png"), 20, 10);
    f.relay.graphicDir = QStringLiteral("/somewhere/else/");
    // Queued before the command runs, because the dialog is answered inside that call and an empty
    // queue would cancel it.
    testenv::Ui().QueueFile(png);
    CCmdUI ui(ID_EDIT_INSERT_IMAGE);
    ASSERT_TRUE(f.view->OnUpdateCmdUI(ui));
    EXPECT_TRUE(ui.IsEnabled());
    EXPECT_TRUE(f.view->OnCmdMsg(ID_EDIT_INSERT_IMAGE));
    ASSERT_EQ(testenv::Ui().FileDialogs().size(), 1);
    // A reference into the recorder's list. Adding another dialog may move the entries, so it must
    // not be used after the second insert below.
    const FileDialogRequest& shown = testenv::Ui().FileDialogs().front();
    EXPECT_TRUE(shown.open);
    EXPECT_EQ(shown.initialDir, QStringLiteral("/somewhere/else/"));
    EXPECT_EQ(shown.defaultExt, QStringLiteral("bmp"));
    EXPECT_EQ(shown.filter, ResString(IDS_FILTER_ONE_PAGE) + ResString(IDS_FILTER_ONE_PAGE_MORE));
    // The folder of the chosen file replaces the old one, and it is kept with its closing slash.
    EXPECT_EQ(f.relay.graphicDir, testenv::Root() + QLatin1Char('/'));
    ASSERT_EQ(f.page->Objects().size(), 1);
    EXPECT_TRUE(f.page->Objects().at(0)->IsFocused());

    // A file that does not load: no picture and no message; cancelling changes nothing.
    testenv::Ui().QueueFile(testenv::WriteFile(QStringLiteral("sub/broken.png"), "not a png"));
    f.view->OnEditInsertImage();
    EXPECT_EQ(f.page->Objects().size(), 1);
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
    // The folder is remembered although the picture did not load: it depends on the choice in the
    // dialog, not on the result.
    EXPECT_EQ(f.relay.graphicDir, testenv::Root() + QStringLiteral("/sub/"));
}

// Zoomed out, the client area is wider and taller than the sheet: bare view beside and below it.
namespace {

// Enter, move and drop at one point: whether the move and the drop were accepted.
std::pair<bool, bool> DragAndDrop(ViewFixture& f, const QMimeData& data, QPoint at, Qt::KeyboardModifiers keys)
{
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(f.view->viewport(), &enter);
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(f.view->viewport(), &move);
    // Sent even when the move was refused, so that the view has to turn the drop down itself
    // instead of relying on never receiving it.
    QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(f.view->viewport(), &drop);
    return {move.isAccepted(), drop.isAccepted()};
}

} // namespace

TEST(OffSheetDrops, DataIsRefusedBesideTheSheetFilesLandWhereTheyAreDropped)
{
    ViewFixture f(CellImage(600, 600), 300, CSize(1200, 1300));
    f.view->SetViewScale(-4);
    CTranspBaseClass::SetClipboardFormat(RegisterClipboardFormat("Corvid Applications Transparent Objects"));
    const CRect sheet = f.view->GetSheetRect();
    // These limits keep the points below inside the 1200 by 1300 view: right is at most 1099, so
    // right + 20 is at most 1119, and bottom is at most 1199, so bottom + 20 is at most 1219.
    ASSERT_LT(sheet.right, 1100);
    ASSERT_LT(sheet.bottom, 1200);
    // A CRect does not include its right and bottom edges, so corner is the first point diagonally
    // off the sheet, the tightest case of the three.
    const QPoint beside(sheet.right + 20, 100), below(100, sheet.bottom + 20), corner(sheet.right, sheet.bottom);
    const QPoint onSheet(sheet.right - 20, 100);

    const CRect box(40, 40, 100, 80);
    CTranspBaseClass* rect = f.view->CreateRectangle(&box, false);
    auto object = std::make_unique<QMimeData>();
    ASSERT_TRUE(SetMimeFormat(*object, CTranspBaseClass::GetClipboardFormat(), rect->GetObData()));
    auto text = std::make_unique<QMimeData>();
    text->setText(QStringLiteral("dropped words"));
    LBitmapBase bitmap;
    ASSERT_EQ(bitmap.SetImage(CellImage(16, 10), 300, 300), IMG_SUCCESS);
    auto dib = std::make_unique<QMimeData>();
    ASSERT_TRUE(SetMimeFormat(*dib, CF_DIB, bitmap.ConvertToDIB()));
    const struct {
        const char* name;
        const QMimeData* data;
    } kinds[] = {{"object", object.get()}, {"text", text.get()}, {"bitmap", dib.get()}};

    // A drop is answered by the drag over its point: off the sheet no key makes it land, and
    // the page and its active object stay as they were.
    f.view->ActivateObject(rect);
    // Cleared after the rectangle was made, so that a set flag in the loop can only come from a
    // drop that should have been refused.
    f.doc.SetModifiedFlag(false);
    // Three kinds of data at three points with two key states make 18 drags, each sent as events
    // and also asked of OnDragOver directly.
    for (const auto& k : kinds) {
        for (const QPoint at : {beside, below, corner}) {
            for (const Qt::KeyboardModifiers keys : {Qt::KeyboardModifiers{}, Qt::KeyboardModifiers{Qt::ControlModifier}}) {
                const auto [moved, dropped] = DragAndDrop(f, *k.data, at, keys);
                EXPECT_FALSE(moved) << k.name << " at " << at.x() << "," << at.y();
                EXPECT_FALSE(dropped) << k.name << " at " << at.x() << "," << at.y();
                EXPECT_EQ(f.view->OnDragOver(k.data, keys & Qt::ControlModifier ? MK_CONTROL : 0u, CPoint(at.x(), at.y())),
                          DROPEFFECT_NONE)
                    << k.name;
            }
        }
        EXPECT_EQ(f.page->Objects().size(), 1) << k.name;
        // A text drag over bare page takes the focus from the active object; off the sheet, a drag
        // must leave it alone.
        EXPECT_TRUE(rect->IsFocused()) << k.name;
        EXPECT_FALSE(f.doc.IsModified()) << k.name;
    }
    // The same data a little to the left, on the sheet, lands (each on bare page).
    int row = 0;
    for (const auto& k : kinds) {
        const qsizetype n = f.page->Objects().size();
        // The drops go to heights 100, 300 and 500. The object lands first and is a rectangle, and
        // text is refused over a rectangle, so each drop needs a place of its own.
        const QPoint at = onSheet + QPoint(0, 200 * row++);
        EXPECT_TRUE(DragAndDrop(f, *k.data, at, Qt::ControlModifier).second) << k.name;
        EXPECT_EQ(f.page->Objects().size(), n + 1) << k.name;
    }

    // Files from the desktop are not data of a drag: a picture lands at the drop point even
    // beside the sheet, and at the view's top-left when the point lies outside the window.
    const QString png = testenv::Root() + QStringLiteral("/beside.png");
    ASSERT_TRUE(CellImage(12, 8).save(png));
    auto dropFile = [&](QPoint at) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(png)});
        return DragAndDrop(f, data, at, {}).second;
    };
    // Takes the point by value, so the conversions work on a copy and the table entry stays in
    // client coordinates.
    auto unitsOf = [&](CPoint client) {
        f.view->ClientToPage(&client);
        f.view->PageToUnit(&client);
        return client;
    };
    // The last member is the expected point in client coordinates. The first two rows land exactly
    // where they are dropped; (1250, 1400) is past both 1200 and 1300, so that picture goes to
    // client point (0, 0).
    const struct {
        const char* name;
        QPoint at;
        CPoint lands;
    } files[] = {
        {"beside the sheet", beside, CPoint(beside.x(), beside.y())},
        {"below the sheet", below, CPoint(below.x(), below.y())},
        {"outside the window", QPoint(1250, 1400), CPoint(0, 0)},
    };
    for (const auto& c : files) {
        f.relay.droppedFiles.clear();
        // The count before the drop is also the index of the new object, since objects are added
        // at the end.
        const qsizetype n = f.page->Objects().size();
        ASSERT_TRUE(dropFile(c.at)) << c.name;
        ASSERT_EQ(f.page->Objects().size(), n + 1) << c.name;
        CRect r;
        f.page->Objects().at(n)->GetAlignRect(&r);
        EXPECT_EQ(r.TopLeft(), unitsOf(c.lands)) << c.name;
        EXPECT_EQ(f.relay.droppedFiles, QStringList{png}) << c.name;
    }
    // Covers the whole test: neither the refused data nor the pictures beside the sheet may bring
    // up a message.
    EXPECT_TRUE(testenv::Ui().Boxes().isEmpty());
}
