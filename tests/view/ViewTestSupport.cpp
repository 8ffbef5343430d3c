/*
 * Builds known inputs for the view tests: an image whose pixels encode their coordinates, an erase
 * list loaded through an archive, and a live view on a one-page document. The fixture gives the
 * page its image before attaching the view, and sets the screen resolution before the initial
 * update. A refused image or a failed OnCreate throws, so no test runs on a half-built fixture.
 */
#include "ViewTestSupport.h"

#include "platform/Archive.h"

#include <QBuffer>
#include <QScrollBar>
#include <QtEndian>

namespace viewtest {

// Blue holds bits 8 to 11 of x in its high nibble and those of y in its low one: (300, 5) gives
// red 44, green 5, blue 0x10.
QRgb CellColor(int x, int y) { return qRgb(x & 0xFF, y & 0xFF, ((x >> 8) & 0xF) << 4 | ((y >> 8) & 0xF)); }

QImage CellImage(int width, int height, QImage::Format format)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, CellColor(x, y));
    return format == QImage::Format_RGB32 ? image : image.convertToFormat(format);
}

// The stream is a little-endian 32-bit count, then five 32-bit values per entry.
CEraseList EraseListOf(const std::vector<_ERASERECT>& entries)
{
    QByteArray bytes;
    auto put = [&](std::int32_t v) {
        char b[4];
        qToLittleEndian(v, b);
        bytes.append(b, 4);
    };
    put(std::int32_t(entries.size()));
    for (const _ERASERECT& e : entries) {
        put(e.rect.left);
        put(e.rect.top);
        put(e.rect.right);
        put(e.rect.bottom);
        put(e.flag);
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    CEraseList list;
    list.Serialize(ar, 0);
    return list;
}

ViewFixture::ViewFixture(const QImage& image, int dpi, CSize client)
{
    if (doc.GetPageCount() == 0)
        doc.AppendPage(new PAGEINFO(&doc));
    page = doc.GetPageInfo(0);
    if (!image.isNull() && page->Image().SetImage(image, dpi, dpi) != 1)
        throw std::runtime_error("the page image was refused");
    view = std::make_unique<CKestraneView>();
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->resize(client.cx, client.cy);
    // Shown (off-screen) so that the client area takes its size now.
    view->show();
    view->SetScreenResolution(CPoint(96, 96));
    if (!view->OnCreate(&doc))
        throw std::runtime_error("the view's context menu is missing");
    view->OnInitialUpdate();
    // Replaces whatever scale the initial update left, so tests start at 1.
    view->SetViewScale(1);
}

ViewFixture::~ViewFixture() { view.reset(); }

void ViewFixture::ScrollTo(CPoint position)
{
    view->horizontalScrollBar()->setValue(position.x);
    view->verticalScrollBar()->setValue(position.y);
}

} // namespace viewtest
