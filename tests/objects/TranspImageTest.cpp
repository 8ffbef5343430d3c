// The picture object: creation from files, DIBs and blocks at the natural size, painting
// through onto the page, its record and block byte for byte with damaged forms refused,
// rotation with undo, and the clipboard and drag formats.
#include "support/FakeHost.h"
#include "ObjectTestSupport.h"
#include "support/TestEnv.h"

#include "platform/Clipboard.h"
#include "platform/DeviceContext.h"
#include "imaging/LBitmapList.h"
#include "objects/TranspImage.h"

#include <gtest/gtest.h>

#include <QMimeData>

#include <cstring>
#include <memory>
#include <vector>

namespace {
constexpr double kUnit = 0.00001;
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kCyan = qRgb(0, 255, 255);

// A 24-bit packed DIB written field by field: info header, then the rows bottom-up as BGR,
// each padded to 4 bytes. `rows` lists the picture's rows from the top.
QByteArray Dib24(const std::vector<std::vector<QRgb>>& rows)
{
    const int w = int(rows.front().size()), h = int(rows.size());
    const int stride = (w * 3 + 3) / 4 * 4;
    QByteArray bits;
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row;
        for (QRgb c : rows[size_t(y)])
            row.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        bits.append(row.leftJustified(stride, '\0'));
    }
    // Planes 1 and 24 bits per pixel share one int32; no compression, no resolution, no table.
    return Bytes().i32(40).i32(w).i32(h).i32(1 | (24 << 16)).i32(0).i32(int(bits.size())).zeros(16).bytes(bits);
}

// White, black / cyan, white: 56 bytes.
QByteArray QuadrantDib() { return Dib24({{kWhite, kBlack}, {kCyan, kWhite}}); }

// Three columns, two rows, every pixel its own colour, so each move of a rotation shows.
std::vector<std::vector<QRgb>> ThreeByTwo()
{
    return {{qRgb(1, 0, 0), qRgb(2, 0, 0), qRgb(3, 0, 0)}, {qRgb(4, 0, 0), qRgb(5, 0, 0), qRgb(6, 0, 0)}};
}

// A picture block with a chosen rectangle, as the clipboard or a drop would bring it.
QByteArray PictureBlock(const CRect& r, const QByteArray& dib, double unit = kUnit)
{
    return Bytes().i32(int(dib.size()) + 48).i32(OBDATA_IMAGE).i32(1).i32(0).f64(unit)
        .i32(r.left).i32(r.top).i32(r.right).i32(r.bottom).i32(int(dib.size())).bytes(dib).zeros(4);
}

QRgb Pixel(CTranspImage& picture, int x, int y) { return picture.GetMyBitmap()->ToImage().pixel(x, y); }

// At 200 page pixels per inch and the usual unit size, one pixel is 500 text units.
struct PictureTest : ::testing::Test {
    PictureTest() { host.resolution = CPoint(200, 200); }
    // A picture of the DIB placed in exactly that rectangle.
    std::unique_ptr<CTranspImage> Placed(const CRect& rect, const QByteArray& dib)
    {
        auto picture = std::make_unique<CTranspImage>(&host, 0);
        EXPECT_TRUE(picture->Create(CMemBlock(PictureBlock(rect, dib)), rect.left, rect.top));
        return picture;
    }
    FakeHost host;
};

// The picture whose bytes the record and block tests write by hand: the quadrant DIB placed
// with its top-left at (1000, 2000) on page 3.
struct PictureForms : PictureTest {
    std::unique_ptr<CTranspImage> Fixture()
    {
        auto picture = std::make_unique<CTranspImage>(&host, 3);
        EXPECT_TRUE(picture->CreateDib(CMemBlock(QuadrantDib()), 1000, 2000));
        return picture;
    }
    const QByteArray record = Bytes().i32(48 + 56 + 4).i32(48)
                                  .i32(48).i32(1).f64(kUnit).i32(1000).i32(2000).i32(2000).i32(3000).i32(3).zeros(12)
                                  .i32(56).bytes(QuadrantDib());
    const QByteArray block = PictureBlock(CRect(1000, 2000, 2000, 3000), QuadrantDib());
};
}

// ---------------------------------------------------------------------------------------
// Creation

TEST_F(PictureTest, FromAFileTakesTheFirstPageAtItsNaturalSize)
{
    // Two pages under a name that says nothing of their format.
    LBitmap first, second;
    ASSERT_EQ(first.Create(300, 150, 1), IMG_SUCCESS);
    ASSERT_EQ(second.Create(10, 10, 24), IMG_SUCCESS);
    LBitmapList pages;
    pages.InsertItem(first);
    pages.InsertItem(second);
    const QString path = testenv::Root() + "/logo.dat";
    ASSERT_EQ(pages.Save(path, IMG_FORMAT_TIFF, 0), IMG_SUCCESS);

    CTranspImage picture(&host, 0);
    ASSERT_TRUE(picture.Create(path.toUtf8().constData(), 1000, 2000));
    EXPECT_EQ(picture.GetRect(), CRect(1000, 2000, 151000, 77000));
    EXPECT_EQ(picture.GetMyBitmap()->GetWidth(), 300);
    EXPECT_EQ(picture.GetMyBitmap()->GetBitsPerPixel(), 1);
}

TEST_F(PictureTest, AFileThatIsNoImageLeavesThePictureEmpty)
{
    const QString notAnImage = testenv::WriteFile("notes.png", "just some text");
    for (const QString& path : {notAnImage, testenv::Root() + "/missing.bmp"}) {
        CTranspImage picture(&host, 0);
        EXPECT_FALSE(picture.Create(path.toUtf8().constData(), 1000, 2000)) << path.toStdString();
        EXPECT_FALSE(picture.GetMyBitmap()->IsAllocated());
        EXPECT_EQ(picture.GetRect(), CRect());
    }
    CTranspImage picture(&host, 0);
    EXPECT_FALSE(picture.Create(static_cast<const char*>(nullptr), 0, 0));
}

TEST_F(PictureTest, FromADibAndFromAShelfBlockAtTheNaturalSize)
{
    const CMemBlock dib(QuadrantDib());
    CTranspImage pasted(&host, 0);
    ASSERT_TRUE(pasted.CreateDib(dib, 7000, 9000));
    EXPECT_EQ(pasted.GetRect(), CRect(7000, 9000, 8000, 10000));
    EXPECT_EQ(Pixel(pasted, 0, 1), kCyan);

    // The shelf's block: an empty rectangle and the DIB, in the present unit size.
    CTranspBaseClass::SetTextunitSize(0.00002);
    const CMemBlock handle = CTranspImage::GetObjectHandle(dib);
    EXPECT_EQ(BlockBytes(handle).toHex(), PictureBlock(CRect(), QuadrantDib(), 0.00002).toHex());

    // Pasted, it takes the bitmap's natural size in the view's units with its top-left at (x, y).
    CTranspImage fromShelf(&host, 0);
    ASSERT_TRUE(fromShelf.Create(handle, -3000, 4000));
    EXPECT_EQ(fromShelf.GetRect(), CRect(-3000, 4000, -2000, 5000));

    CTranspImage nothing(&host, 0);
    EXPECT_FALSE(nothing.CreateDib(CMemBlock(), 0, 0));
    EXPECT_FALSE(nothing.CreateDib(CMemBlock(QByteArray("BM not a dib")), 0, 0));
    EXPECT_FALSE(nothing.Create(CMemBlock(), 0, 0));
    EXPECT_TRUE(CTranspImage::GetObjectHandle(CMemBlock()).IsNull());
    EXPECT_FALSE(nothing.GetMyBitmap()->IsAllocated());

    LBitmap copy;
    EXPECT_FALSE(pasted.GetBitmap(nullptr));
    ASSERT_TRUE(pasted.GetBitmap(&copy));
    EXPECT_EQ(copy.Image(), pasted.GetMyBitmap()->Image());
    EXPECT_FALSE(nothing.GetBitmap(&copy));
}

// ---------------------------------------------------------------------------------------
// Drawing

TEST_F(PictureTest, PaintedWithAndSoWhiteShowsThePageThrough)
{
    const QRgb paper = qRgb(200, 100, 50);
    QImage page(60, 60, QImage::Format_RGB32);
    page.fill(paper);
    // At 100 dots per inch each source pixel becomes a 20 x 20 square of (10, 10, 50, 50).
    auto picture = Placed(CRect(10000, 10000, 50000, 50000), QuadrantDib());
    picture->SetSelected(true);
    {
        CImageDC dc(page, 100, 100, true);
        const CPoint resolution(100, 100);
        picture->Draw(&dc, true, &resolution);
    }
    struct Probe {
        const char* what;
        int x, y;
        QRgb expected;
    };
    const Probe probes[] = {
        {"white shows the page", 10, 10, paper},
        {"last pixel of the white square", 29, 29, paper},
        {"black stays black", 30, 10, kBlack},
        {"last pixel of the black square", 49, 29, kBlack},
        {"cyan takes the page's red away", 10, 30, qRgb(0, 100, 50)},
        {"white again", 49, 49, paper},
        {"left of the picture, where a selection mark would be", 9, 10, paper},
        {"below the picture", 40, 50, paper},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(page.pixel(p.x, p.y), p.expected) << p.what;
}

TEST_F(PictureTest, OnTheScreenStretchedNearestIntoTheViewRectangle)
{
    host.scale = 2;
    auto picture = Placed(CRect(10000, 20000, 30000, 60000), QuadrantDib());
    picture->SetSelected(true);
    CRecordingDC dc;
    picture->Draw(&dc, false, nullptr);
    const std::vector<DcRecord> blits = dc.Records("StretchBlt");
    ASSERT_EQ(blits.size(), 1u);
    // Page pixels (20, 40, 60, 120), twice that in the view; the whole bitmap is the source.
    EXPECT_EQ(blits[0].args, (std::vector<int>{40, 80, 120, 240, 0, 0, 2, 2}));
    EXPECT_EQ(blits[0].rop, SRCAND);
    EXPECT_EQ(blits[0].stretchMode, COLORONCOLOR);
    EXPECT_EQ(dc.GetStretchBltMode(), BLACKONWHITE);
    // The selection marks with middles, on the screen only.
    EXPECT_EQ(dc.Records("PatBlt").size(), 8u);
    dc.ClearRecords();
    const CPoint resolution(300, 300);
    picture->Draw(&dc, true, &resolution);
    EXPECT_EQ(dc.Records("StretchBlt").at(0).Rect(), CRect(30, 60, 90, 180));
    EXPECT_TRUE(dc.Records("PatBlt").empty());

    CTranspImage empty(&host, 0);
    dc.ClearRecords();
    empty.Draw(&dc, false, nullptr);
    EXPECT_TRUE(dc.Records("StretchBlt").empty());
}

// ---------------------------------------------------------------------------------------
// Record and block

TEST_F(PictureForms, RecordWrittenAsLaidOutAndReadBack)
{
    auto picture = Fixture();
    const QByteArray stored = StoreObject(*picture);
    EXPECT_EQ(stored.toHex(), record.toHex());
    // The block length falls 4 short of the bytes after it.
    std::int32_t blockLength = 0;
    std::memcpy(&blockLength, stored.constData(), 4);
    EXPECT_EQ(blockLength, stored.size() - 4 - 4);

    CTranspBaseClass::SetTextunitSize(0.5);
    CTranspImage loaded(&host, 0);
    EXPECT_EQ(LoadObject(loaded, record), 0);
    EXPECT_EQ(loaded.GetRect(), CRect(1000, 2000, 2000, 3000));
    EXPECT_EQ(loaded.GetPage(), 3);
    EXPECT_EQ(CTranspBaseClass::GetTextunitSize(), kUnit);
    EXPECT_EQ(loaded.GetMyBitmap()->Image(), picture->GetMyBitmap()->Image());

    // A document holding a picture that never got pixels stores none and reads back so.
    CTranspImage empty(&host, 1);
    const QByteArray emptyStored = StoreObject(empty);
    EXPECT_EQ(emptyStored.toHex(),
              QByteArray(Bytes().i32(52).i32(48).i32(48).i32(1).f64(kUnit).zeros(16).i32(1).zeros(12).i32(0)).toHex());
    CTranspImage emptyLoaded(&host, 0);
    EXPECT_EQ(LoadObject(emptyLoaded, emptyStored), 0);
    EXPECT_FALSE(emptyLoaded.GetMyBitmap()->IsAllocated());
}

TEST_F(PictureForms, DamagedRecordsAreRefusedAndChangeNothing)
{
    // Offsets in the stored form: 0 block length, 4 N, 8 the record, 56 D, 60 the DIB.
    const auto patched = [&](int offset, std::int32_t value) {
        QByteArray b = record;
        std::memcpy(b.data() + offset, &value, 4);
        return b;
    };
    QByteArray garbage = record;
    garbage.replace(60, 4, Bytes().i32(7).get());   // a header size no DIB has
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"negative D", patched(56, -1)},
        {"D past the end", patched(56, 57)},
        {"D far past the end", patched(56, 0x7FFFFFFF)},
        {"DIB cut short", record.left(record.size() - 10)},
        {"DIB that does not decode", garbage},
        {"no D at all", record.left(56)},
        {"record shorter than its head", patched(4, 8)},
        {"unit size 0", QByteArray(record).replace(16, 8, Bytes().f64(0.0).get())},
        {"coordinate out of range", patched(32, 1 << 30)},
    };
    for (const auto& c : cases) {
        auto picture = Fixture();
        picture->MoveBy(5, 5);
        EXPECT_THROW(LoadObject(*picture, c.bytes), CArchiveException) << c.what;
        EXPECT_EQ(picture->GetRect(), CRect(1005, 2005, 2005, 3005)) << c.what;
        EXPECT_EQ(picture->GetPage(), 3) << c.what;
        EXPECT_EQ(picture->GetMyBitmap()->GetWidth(), 2) << c.what;
    }
}

TEST_F(PictureForms, KindEightBlockWrittenAndTakenBack)
{
    auto picture = Fixture();
    EXPECT_EQ(BlockBytes(picture->GetObData()).toHex(), block.toHex());
    EXPECT_EQ(CTranspBaseClass::GetObDataKind(picture->GetObData()), OBDATA_IMAGE);

    CTranspBaseClass::SetTextunitSize(0.5);
    CTranspImage taken(&host, 0);
    ASSERT_TRUE(taken.SetObData(CMemBlock(block)));
    EXPECT_EQ(taken.GetRect(), CRect(1000, 2000, 2000, 3000));
    EXPECT_EQ(CTranspBaseClass::GetTextunitSize(), kUnit);
    EXPECT_EQ(taken.GetMyBitmap()->Image(), picture->GetMyBitmap()->Image());

    // Pasted elsewhere it keeps its size.
    CTranspImage pasted(&host, 0);
    ASSERT_TRUE(pasted.Create(CMemBlock(block), 40000, 50000));
    EXPECT_EQ(pasted.GetRect(), CRect(40000, 50000, 41000, 51000));

    CTranspImage empty(&host, 0);
    EXPECT_TRUE(empty.GetObData().IsNull());

    // A picture as wide as the coordinate range is taken only where its right edge stays in it,
    // as a record beyond the range is one no reader takes.
    const int far = CTranspBaseClass::MAX_COORDINATE;
    const QByteArray wide = PictureBlock(CRect(-far, 0, far, 1000), QuadrantDib());
    CTranspImage fits(&host, 0);
    ASSERT_TRUE(fits.Create(CMemBlock(wide), -far, 5000));
    CTranspImage readBack(&host, 0);
    EXPECT_EQ(LoadObject(readBack, StoreObject(fits)), 0);
    EXPECT_EQ(readBack.GetRect(), CRect(-far, 5000, far, 6000));
    CTranspImage tooFar(&host, 0);
    EXPECT_FALSE(tooFar.Create(CMemBlock(wide), 1000, 5000));
}

TEST_F(PictureForms, DamagedBlocksAreRefusedAndChangeNothing)
{
    const auto patched = [&](int offset, std::int32_t value) {
        QByteArray b = block;
        std::memcpy(b.data() + offset, &value, 4);
        return b;
    };
    const QByteArray noBits = Bytes().i32(48).i32(OBDATA_IMAGE).i32(1).i32(0).f64(kUnit).zeros(16).i32(0).zeros(4);
    QByteArray garbage = block;
    garbage.replace(44, 4, Bytes().i32(7).get());
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"another kind", patched(4, OBDATA_RECTANGLE)},
        {"total other than the size", patched(0, 103)},
        {"D short of the DIB", patched(40, 55)},
        {"D past the block", patched(40, 57)},
        {"D far past the block", patched(40, 0x7FFFFFFF)},
        {"negative D", patched(40, -56)},
        {"block cut short", Bytes().i32(40).i32(OBDATA_IMAGE).i32(1).i32(0).f64(kUnit).zeros(16)},
        {"no bits", noBits},
        {"DIB that does not decode", garbage},
        {"coordinate out of range", patched(32, -(1 << 30))},
        {"unit size 0", QByteArray(block).replace(16, 8, Bytes().f64(0.0).get())},
    };
    for (const auto& c : cases) {
        auto picture = Fixture();
        EXPECT_FALSE(picture->SetObData(CMemBlock(c.bytes))) << c.what;
        EXPECT_FALSE(picture->Create(CMemBlock(c.bytes), 0, 0)) << c.what;
        EXPECT_EQ(picture->GetRect(), CRect(1000, 2000, 2000, 3000)) << c.what;
        EXPECT_EQ(Pixel(*picture, 1, 0), kBlack) << c.what;
        EXPECT_EQ(CTranspBaseClass::GetTextunitSize(), kUnit) << c.what;
    }
}

// ---------------------------------------------------------------------------------------
// Rotation

TEST_F(PictureTest, QuarterTurnSwapsTheSizeAndUndoRestoresThePixels)
{
    auto picture = Placed(CRect(0, 0, 1500, 1000), Dib24(ThreeByTwo()));
    picture->AddUndo();   // the first screen draw's state
    const QImage before = picture->GetMyBitmap()->Image();

    picture->Rotate(9000);
    // Clockwise: the bottom-left pixel comes to the top-left, the top-left to the top-right.
    ASSERT_EQ(picture->GetMyBitmap()->GetWidth(), 2);
    ASSERT_EQ(picture->GetMyBitmap()->GetHeight(), 3);
    EXPECT_EQ(Pixel(*picture, 0, 0), qRgb(4, 0, 0));
    EXPECT_EQ(Pixel(*picture, 1, 0), qRgb(1, 0, 0));
    EXPECT_EQ(Pixel(*picture, 1, 2), qRgb(3, 0, 0));
    EXPECT_EQ(Pixel(*picture, 0, 2), qRgb(6, 0, 0));
    EXPECT_EQ(picture->GetRect(), CRect(0, 0, 1000, 1500));
    EXPECT_EQ(host.modifiedCount, 1);
    EXPECT_FALSE(host.invalidated.isEmpty());
    const QImage after = picture->GetMyBitmap()->Image();

    ASSERT_TRUE(picture->IsUndo());
    picture->Undo();
    EXPECT_EQ(picture->GetMyBitmap()->Image(), before);
    EXPECT_EQ(picture->GetRect(), CRect(0, 0, 1500, 1000));
    picture->Redo();
    EXPECT_EQ(picture->GetMyBitmap()->Image(), after);
    EXPECT_EQ(picture->GetRect(), CRect(0, 0, 1000, 1500));

    // A move after the turn undoes without touching the pixels.
    picture->MoveBy(100, 0);
    picture->AddUndo();
    picture->Undo();
    EXPECT_EQ(picture->GetRect(), CRect(0, 0, 1000, 1500));
    EXPECT_EQ(picture->GetMyBitmap()->Image(), after);
}

TEST_F(PictureTest, TurnsEnlargeWithWhiteAndKeepTheUnitsPerPixel)
{
    const std::vector<std::vector<QRgb>> black(10, std::vector<QRgb>(10, kBlack));
    struct Turn {
        int angle;
        int size;
        QRgb corner;
    } turns[] = {
        {18000, 10, kBlack},
        {-9000, 10, kBlack},
        {4500, 15, kWhite},   // the diagonal of 10 pixels needs 15
    };
    for (const Turn& t : turns) {
        // 600 text units per pixel across, 500 down.
        auto picture = Placed(CRect(1000, 2000, 7000, 7000), Dib24(black));
        picture->Rotate(t.angle);
        EXPECT_EQ(picture->GetMyBitmap()->GetWidth(), t.size) << t.angle;
        EXPECT_EQ(picture->GetRect(), CRect(1000, 2000, 1000 + 600 * t.size, 2000 + 500 * t.size)) << t.angle;
        EXPECT_EQ(Pixel(*picture, 0, 0), t.corner) << t.angle;
    }
}

TEST_F(PictureTest, TurningWithoutPixelsOrScaleIsHarmless)
{
    CTranspImage empty(&host, 0);
    empty.AddUndo();
    empty.Rotate(9000);
    EXPECT_EQ(empty.GetRect(), CRect());
    EXPECT_FALSE(empty.GetMyBitmap()->IsAllocated());
    EXPECT_FALSE(empty.IsUndo());
    EXPECT_EQ(host.modifiedCount, 0);

    // Squeezed below one text unit per pixel, the whole units would be none: the picture
    // keeps its own scale instead of vanishing.
    const std::vector<std::vector<QRgb>> black(30, std::vector<QRgb>(30, kBlack));
    auto squeezed = Placed(CRect(0, 0, 20, 20), Dib24(black));
    squeezed->Rotate(9000);
    EXPECT_EQ(squeezed->GetRect(), CRect(0, 0, 20, 20));
}

// ---------------------------------------------------------------------------------------
// Clipboard and drag

TEST_F(PictureForms, CopiedAndDraggedAsBlockAndAsDib)
{
    const unsigned format = RegisterClipboardFormat("Corvid Applications Transparent Objects");
    CTranspBaseClass::SetClipboardFormat(format);
    auto picture = Fixture();

    // A clipboard held by someone else: nothing happens.
    ASSERT_TRUE(OpenClipboard());
    picture->CopyToClipboard();
    CloseClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));

    picture->CopyToClipboard();
    ASSERT_TRUE(OpenClipboard());
    const CMemBlock copied = GetClipboardData(format);
    const CMemBlock dib = GetClipboardData(CF_DIB);
    CloseClipboard();
    EXPECT_EQ(BlockBytes(copied).toHex(), block.toHex());
    EXPECT_EQ(BlockBytes(dib).toHex(), QuadrantDib().toHex());

    RecordingDragSource drag;
    picture->BeginDrag();
    ASSERT_EQ(drag.drags, 1);
    EXPECT_EQ(drag.lastAllowed, DROPEFFECT_COPY);
    EXPECT_EQ(GetMimeFormat(*drag.lastData, format).Bytes(), block);
    EXPECT_EQ(GetMimeFormat(*drag.lastData, CF_DIB).Bytes(), QuadrantDib());

    CTranspImage empty(&host, 0);
    empty.BeginDrag();
    EXPECT_EQ(drag.drags, 1);
}
