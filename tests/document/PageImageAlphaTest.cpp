// A page image with transparency keeps it: alpha is not flattened at load, the page cache and
// the document file hold it, and drawing composites it over what lies below.
#include "DocTestSupport.h"

#include "platform/Archive.h"

#include <QBuffer>
#include <QPainter>

#include <gtest/gtest.h>

using namespace doctest;

namespace {

// A 32-bit page whose alpha runs from clear to opaque across, over colours that differ.
LMyBitmap TranslucentPage()
{
    QImage image(64, 32, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 4, y * 8, 200, x * 4));
    LMyBitmap bitmap;
    EXPECT_EQ(bitmap.SetImage(image, 300, 300), IMG_SUCCESS);
    return bitmap;
}

TEST(PageImageAlpha, CacheAndDocumentFileKeepIt)
{
    LMyBitmap original = TranslucentPage();
    ASSERT_EQ(original.GetBitsPerPixel(), 32);
    CKestraneDoc doc;
    doc.CreateFromBitmap(&original, 0, 0);
    PAGEINFO* page = doc.GetPageInfo(0);
    ASSERT_TRUE(page->HasCache());

    LBitmapBase cached;
    ASSERT_EQ(cached.LoadMemory(CacheContent(page).mid(4)), IMG_SUCCESS);
    EXPECT_EQ(cached.GetBitsPerPixel(), 32);
    EXPECT_TRUE(SameBitmap(cached, original));

    QByteArray stored = StoredImage(page);
    QBuffer buffer(&stored);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    PAGEINFO reread(nullptr);
    reread.SerializeBitmap(ar);
    EXPECT_EQ(reread.Image().GetBitsPerPixel(), 32);
    EXPECT_TRUE(SameBitmap(reread.Image(), original));
    EXPECT_EQ(qAlpha(reread.Image().ToImage().pixel(0, 5)), 0);
    EXPECT_EQ(qAlpha(reread.Image().ToImage().pixel(63, 5)), 252);

    // Drawn over white, a clear pixel leaves the white and a half-clear one mixes.
    QImage canvas(64, 32, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.drawImage(0, 0, reread.Image().ToImage());
    painter.end();
    EXPECT_EQ(canvas.pixel(0, 5), qRgb(255, 255, 255));
    EXPECT_NEAR(qRed(canvas.pixel(32, 5)), (128 * 128 + 255 * 127) / 255, 2);
}

} // namespace
