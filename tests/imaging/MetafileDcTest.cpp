// Drawing on the metafile device context: each figure, blit and text becomes a drawing record
// of its own, and the file plays back with the drawing's pixels at the reference device's
// resolution.
#include "ImagingTestUtil.h"
#include "imaging/EmfWriter.h"
#include "imaging/ImagingErrors.h"
#include "imaging/LMyBitmap.h"
#include "support/EmfRecords.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>
#include <uemf.h>

namespace {

// Draws on a metafile device context, saves the drawing and checks it twice: by counting or
// parsing the records in the file, and by playing the file back into a bitmap and sampling its
// pixels. Coordinates shrink on playback from the device's resolution to 96 dpi, so expected
// positions are the drawn ones times 96 / dpi. Line and text pixels are judged by a darkness limit
// instead of an exact colour, because scaled edges may be blended with the background.
bool Dark(QRgb c) { return qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100; }

TEST(MetafileDc, FiguresTextAndPicturesBecomeRecordsThatPlayBack)
{
    // Two inches by one and a half at 300 dpi: 192 x 144 pixels on the 96 dpi reference.
    DcDeviceInfo device;
    device.dpiX = device.dpiY = 300;
    device.width = device.physicalWidth = 600;
    device.height = device.physicalHeight = 450;
    emf::CMetafileDC dc(device);

    // White brush and white pen together paint the whole page without a visible frame, giving the
    // later samples a known background.
    dc.SelectStockObject(WHITE_BRUSH);
    dc.SelectStockObject(WHITE_PEN);
    dc.Rectangle(0, 0, 600, 450);
    QImage picture(60, 45, QImage::Format_RGB32);
    picture.fill(qRgb(0, 0, 255));
    // Enlarges the picture five times; on playback it covers 96 x 72 pixels at the top left.
    dc.StretchBlt(0, 0, 300, 225, picture, 0, 0, 60, 45, SRCCOPY);
    // The top-left corner of the picture erased.
    CRgn erased;
    erased.CreateRectRgn(0, 0, 150, 75);
    dc.SelectClipRgn(&erased);
    // Asks for the whole picture area, but the clip region limits the white to 150 x 75 units, 48
    // x 24 pixels when played. The sample at (20, 10) lies inside it, the one at (70, 50) outside.
    dc.PatBlt(0, 0, 300, 225, WHITENESS);
    // Lifts the clipping, or the figures that follow would be cut to the erased corner. This is
    // the second of the two clip records counted below.
    dc.SelectClipRgn(nullptr);
    dc.SelectObject(CBrush(RGB(255, 0, 0)));
    dc.SelectStockObject(NULL_PEN);
    dc.Rectangle(300, 225, 600, 450);
    // Six units at 300 dpi are 1.92 pixels when played. The line at y = 30 then covers about 8.6
    // to 10.6, so row 10 is dark at x = 150.
    dc.SelectObject(CPen(PS_SOLID, 6, RGB(0, 0, 0)));
    const CPoint line[] = {{330, 30}, {570, 30}, {570, 150}};
    dc.Polyline(line, 3);
    LOGFONT lf;
    // Negative asks for the height of the characters rather than of the line cell: 90 units, or
    // 28.8 pixels when played.
    lf.lfHeight = -90;
    lf.SetFaceName("Liberation Sans");
    CFont font;
    font.CreateFontIndirect(&lf);
    dc.SelectObject(font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.TextOut(30, 300, CString("Form"));

    const QString path = testenv::Root() + QStringLiteral("/drawn.emf");
    ASSERT_EQ(dc.Save(path), IMG_SUCCESS);
    const emftest::Records records = emftest::ReadRecords(testenv::ReadFile(path));
    // The picture is the one bitmap record; everything else is drawn by records of its own.
    EXPECT_EQ(records.Count(U_EMR_HEADER), 1);
    EXPECT_EQ(records.Count(U_EMR_STRETCHDIBITS), 1);
    // The white page background and the red box.
    EXPECT_EQ(records.Count(U_EMR_RECTANGLE), 2);
    EXPECT_EQ(records.Count(U_EMR_POLYLINE), 1);
    EXPECT_EQ(records.Count(U_EMR_BITBLT), 1);
    EXPECT_EQ(records.Count(U_EMR_EXTSELECTCLIPRGN), 2);
    EXPECT_EQ(records.Count(U_EMR_EOF), 1);
    EXPECT_EQ(records.texts, QStringList{QStringLiteral("Form")});

    LMyBitmap played;
    ASSERT_EQ(played.LoadEMF(path), IMG_SUCCESS);
    ASSERT_EQ(played.GetWidth(), 192);
    ASSERT_EQ(played.GetHeight(), 144);
    const QImage image = played.ToImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image.pixel(70, 50) & 0xFFFFFF, 0x0000FFu) << "the picture";
    EXPECT_EQ(image.pixel(20, 10) & 0xFFFFFF, 0xFFFFFFu) << "the erased corner";
    EXPECT_EQ(image.pixel(150, 120) & 0xFFFFFF, 0xFF0000u) << "the red box";
    EXPECT_TRUE(Dark(image.pixel(150, 10))) << "the line";
    EXPECT_EQ(image.pixel(150, 30) & 0xFFFFFF, 0xFFFFFFu) << "beside the line";
    // Counts dark pixels over the area where the text should stand, starting at (9.6, 96), because
    // exact glyph pixels depend on the font rendering.
    int dark = 0;
    for (int y = 96; y < 130; ++y)
        for (int x = 10; x < 90; ++x)
            dark += Dark(image.pixel(x, y)) ? 1 : 0;
    EXPECT_GT(dark, 40) << "the text";
}

// The bit count of the first picture record's bitmap header.
int PictureBits(const QByteArray& bytes)
{
    // The fixed part of a picture record is 80 bytes, so the bound keeps the field at 48 readable.
    // Shorter records at the very end just finish the walk.
    for (qsizetype at = 0; at + 80 <= bytes.size();) {
        const char* r = bytes.constData() + at;
        const quint32 size = qFromLittleEndian<quint32>(r + 4);
        // A record holds at least its type and size, 8 bytes. A size of zero would also keep the
        // loop on the same spot for ever.
        if (size < 8)
            break;
        // The field at 48 holds the distance from the record's start to its bitmap header, and the
        // bit count lies 14 bytes into that header.
        if (qFromLittleEndian<quint32>(r) == U_EMR_STRETCHDIBITS)
            return qFromLittleEndian<quint16>(r + qFromLittleEndian<quint32>(r + 48) + 14);
        at += size;
    }
    // Zero matches none of the expected depths, so a file without a picture record fails the
    // comparison.
    return 0;
}

TEST(MetafileDc, APictureKeepsItsDepth)
{
    QImage mono(96, 48, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    QImage grey(96, 48, QImage::Format_Grayscale8);
    QImage colour(96, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 96; ++x) {
            // A chequerboard of 8-pixel squares: (0, 0) is black and (9, 3), one square to the
            // right, is white, so the sampled points see both colours.
            mono.setPixel(x, y, (x / 8 + y / 8) % 2);
            // The highest value is 95 * 2 + 47 = 237, so the ramp does not wrap around.
            grey.scanLine(y)[x] = uchar(x * 2 + y);
            colour.setPixel(x, y, qRgb(x * 2, y * 5, 128));
        }
    const struct {
        const char* name;
        QImage picture;
        int bits;
    } rows[] = {{"black and white", mono, 1}, {"grey", grey, 8}, {"colour", colour, 24}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // At 96 dpi one pixel of the device is one of the reference.
        DcDeviceInfo device;
        device.width = device.physicalWidth = 96;
        device.height = device.physicalHeight = 48;
        emf::CMetafileDC dc(device);
        // Source and target have the same size, so no scaling blends pixels and the played colours
        // can be compared exactly.
        dc.StretchBlt(0, 0, 96, 48, row.picture, 0, 0, 96, 48, SRCCOPY);
        const QString path = testenv::Root() + QStringLiteral("/picture.emf");
        ASSERT_EQ(dc.Save(path), IMG_SUCCESS);
        EXPECT_EQ(PictureBits(testenv::ReadFile(path)), row.bits);
        LMyBitmap played;
        ASSERT_EQ(played.LoadEMF(path), IMG_SUCCESS);
        const QImage expected = row.picture.convertToFormat(QImage::Format_RGB32);
        const QImage image = played.ToImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(image.size(), expected.size());
        for (const QPoint p : {QPoint(0, 0), QPoint(9, 3), QPoint(50, 20), QPoint(95, 47)})
            EXPECT_EQ(image.pixel(p), expected.pixel(p)) << p.x() << "," << p.y();
    }
}

TEST(MetafileDc, AFileThatCannotBeWrittenLeavesNothing)
{
    DcDeviceInfo device;
    device.width = device.height = 10;
    emf::CMetafileDC dc(device);
    dc.Rectangle(0, 0, 5, 5);
    // The folders are not created first, so the file cannot be opened for writing and Save has to
    // report that.
    const QString path = testenv::Root() + QStringLiteral("/missing/folder/x.emf");
    EXPECT_EQ(dc.Save(path), IMG_ERROR_FILE_WRITE);
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
