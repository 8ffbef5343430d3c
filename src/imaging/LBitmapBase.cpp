/*
 * Moves pixels between QImage, image files, memory blocks and packed DIBs, keeping them in m_data
 * together with their depth and resolutions. Loading, creating and DIB decoding build the new data
 * in a local value and assign it to m_data only after success, so a failing call leaves the old
 * bitmap in place. Error codes from the codecs and file functions are handed to the caller
 * unchanged. File and encoding calls get a StatusReporter made for that one call, through which
 * progress reaches StatusCallBack.
 */
#include "imaging/LBitmapBase.h"

#include "imaging/ImageCodecs.h"
#include "imaging/ImageFiles.h"
#include "imaging/ImageLimits.h"
#include "imaging/PixelHelpers.h"
#include "imaging/StatusReporter.h"

#include <QBuffer>

int LBitmapBase::StatusCallBack(int) { return IMG_SUCCESS; }

StatusReporter LBitmapBase::Reporter()
{
    if (!m_statusCallBack)
        return StatusReporter();
    // The lambda holds a bare this, so the reporter must not outlive the bitmap; the virtual call
    // reaches a derived class's override.
    return StatusReporter([this](int percent) { return StatusCallBack(percent); });
}

QList<QRgb> LBitmapBase::GetPalette() const
{
    const int count = pix::PaletteSize(m_data.bitsPerPixel);
    // Cuts the table to the depth's entry count, so a 4-bit bitmap yields at most 16 colours even
    // if its image carries a longer table.
    return IsAllocated() ? m_data.image.colorTable().mid(0, count) : QList<QRgb>();
}

QImage LBitmapBase::ToImage() const
{
    if (!IsAllocated())
        return {};
    return m_data.image.convertToFormat(m_data.bitsPerPixel == 32 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

int LBitmapBase::SetImage(const QImage& image, int xResolution, int yResolution)
{
    if (image.isNull())
        return IMG_ERROR_NO_BITMAP;
    int bpp = 24;
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        bpp = 1;
        break;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
        bpp = 8;
        break;
    default:
        // Formats such as 16-bit grey land here too and become 24-bit colour.
        bpp = image.hasAlphaChannel() ? 32 : 24;
        break;
    }
    // Checked before the conversion, so an oversized image is refused before memory is spent on a
    // second copy.
    if (const int rc = CheckImageSize(image.width(), image.height(), bpp); rc != IMG_SUCCESS)
        return rc;
    // Grayscale8 carries no colour table, so it is matched against an explicit grey one.
    QImage converted = image.format() == QImage::Format_Grayscale8
                           ? image.convertToFormat(QImage::Format_Indexed8, pix::GreyTable(256))
                           : image.convertToFormat(FormatForBpp(bpp));
    if (converted.isNull())
        return IMG_ERROR_NO_MEMORY;
    if (bpp == 1 && converted.colorCount() != 2)
        converted.setColorTable(pix::GreyTable(2));
    // Pads the table so that every possible index byte has an entry: with 16 colours, entries 16
    // to 255 become opaque black and the first 16 stay as they were.
    if (bpp == 8 && converted.colorCount() < 256) {
        QList<QRgb> table = converted.colorTable();
        table.resize(256, qRgb(0, 0, 0));
        converted.setColorTable(table);
    }
    m_data = {std::move(converted), bpp, xResolution, yResolution};
    return IMG_SUCCESS;
}

int LBitmapBase::Create(int width, int height, int bitsPerPixel)
{
    BitmapData data;
    if (const int rc = AllocateImage(width, height, bitsPerPixel, data.image); rc != IMG_SUCCESS)
        return rc;
    if (bitsPerPixel <= 8)
        data.image.setColorTable(pix::GreyTable(pix::PaletteSize(bitsPerPixel)));
    data.bitsPerPixel = bitsPerPixel;
    // The resolutions keep BitmapData's defaults; a caller needing others sets them after Create.
    m_data = std::move(data);
    return IMG_SUCCESS;
}

int LBitmapBase::Copy(const LBitmapBase& source)
{
    if (!source.IsAllocated())
        return IMG_ERROR_NO_BITMAP;
    if (&source != this)
        m_data = source.m_data;
    return IMG_SUCCESS;
}

int LBitmapBase::Fill(COLORREF color)
{
    if (!IsAllocated())
        return IMG_ERROR_NO_BITMAP;
    // COLORREF has red in its low byte and QRgb has blue there, so the channels are moved one by
    // one: 0x000000FF becomes 0xFFFF0000, both red.
    const QRgb rgb = qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
    const int bpp = m_data.bitsPerPixel;
    // The uint overload of fill writes a raw index, while the QColor one below writes a colour.
    if (bpp <= 8)
        m_data.image.fill(uint(pix::NearestIndex(m_data.image.colorTable(), pix::PaletteSize(bpp), rgb)));
    else
        m_data.image.fill(QColor(rgb));
    return IMG_SUCCESS;
}

int LBitmapBase::LoadPage(int page, const std::function<int(int, StatusReporter&, std::vector<BitmapData>&)>& read)
{
    if (page < 1)
        return IMG_ERROR_INVALID_PARAMETER;
    std::vector<BitmapData> pages;
    StatusReporter status = Reporter();
    // Pages count from 1 here and from 0 in the readers: page 3 asks for first = 2. A reader that
    // answers success must have delivered at least one page, because front() needs one.
    if (const int rc = read(page - 1, status, pages); rc != IMG_SUCCESS)
        return rc;
    m_data = std::move(pages.front());
    return IMG_SUCCESS;
}

int LBitmapBase::Load(const QString& path, int page)
{
    return LoadPage(page, [&](int first, StatusReporter& status, std::vector<BitmapData>& pages) {
        return imagefile::LoadFile(path, first, 1, status, pages);
    });
}

int LBitmapBase::LoadMemory(const QByteArray& bytes, int page)
{
    return LoadPage(page, [&](int first, StatusReporter& status, std::vector<BitmapData>& pages) {
        // QBuffer wants a pointer to a non-const array, which the const parameter cannot give.
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        return imagefile::LoadPages(buffer, first, 1, status, pages);
    });
}

int LBitmapBase::Save(const QString& path, int format, int quality, int page, unsigned flags)
{
    if (!IsAllocated())
        return IMG_ERROR_NO_BITMAP;
    if (page < 1)
        return IMG_ERROR_INVALID_PARAMETER;
    StatusReporter status = Reporter();
    // The flag is compared as a whole value, not as bits; without it page is passed as 0, whatever
    // the caller gave.
    return imagefile::SaveFile(path, format, quality, {&m_data}, flags == SAVE_INSERT_PAGE ? page : 0, status);
}

int LBitmapBase::SaveMemory(QByteArray& out, int format, int quality)
{
    StatusReporter status = Reporter();
    return imagefile::Encode(m_data, format, quality, status, out);
}

int LBitmapBase::ConvertFromDIB(const void* dib, qint64 size)
{
    BitmapData data;
    if (const int rc = codec::DecodeDib(static_cast<const uchar*>(dib), size, data); rc != IMG_SUCCESS)
        return rc;
    m_data = std::move(data);
    return IMG_SUCCESS;
}

CMemBlock LBitmapBase::ConvertToDIB() const
{
    if (!IsAllocated())
        return {};
    return CMemBlock(codec::EncodeDib(m_data));
}
