// The imaging library's bitmap: pixels over a QImage that keep the bits per pixel they were
// loaded or created with, their colour table and separate horizontal and vertical
// resolutions; files and memory blocks in and out; the image operations.
#pragma once

#include "imaging/BitmapData.h"
#include "imaging/ImageFileFormat.h"
#include "imaging/ImagingErrors.h"
#include "platform/MemBlock.h"
#include "platform/WinTypes.h"

#include <QImage>
#include <QString>

#include <functional>
#include <vector>

class StatusReporter;

// Rotate: enlarge the bitmap so that the whole rotated picture fits.
inline constexpr unsigned ROTATE_RESIZE = 1;
// Save: the bitmap becomes page k of a multi-page file that already holds pages 1 to k - 1.
inline constexpr unsigned SAVE_INSERT_PAGE = 3;

class LBitmapBase {
public:
    LBitmapBase() = default;
    explicit LBitmapBase(BitmapData data) : m_data(std::move(data)) {}
    // Copies carry the pixels only; each bitmap switches its own status callback.
    LBitmapBase(const LBitmapBase& other) : m_data(other.m_data) {}
    LBitmapBase& operator=(const LBitmapBase& other)
    {
        m_data = other.m_data;
        return *this;
    }
    LBitmapBase(LBitmapBase&& other) noexcept : m_data(std::move(other.m_data)) {}
    LBitmapBase& operator=(LBitmapBase&& other) noexcept
    {
        m_data = std::move(other.m_data);
        return *this;
    }
    virtual ~LBitmapBase() = default;

    bool IsAllocated() const { return !m_data.IsNull(); }
    int GetWidth() const { return IsAllocated() ? m_data.image.width() : 0; }
    int GetHeight() const { return IsAllocated() ? m_data.image.height() : 0; }
    int GetBitsPerPixel() const { return m_data.bitsPerPixel; }
    int GetXResolution() const { return m_data.xResolution; }
    int GetYResolution() const { return m_data.yResolution; }
    void SetXResolution(int dpi) { m_data.xResolution = dpi; }
    void SetYResolution(int dpi) { m_data.yResolution = dpi; }
    // The colour table of a 1-, 4- or 8-bit bitmap (2, 16 or 256 entries); empty otherwise.
    QList<QRgb> GetPalette() const;

    // The pixels as held (see BitmapData); for drawing, ToImage gives a 32-bit copy.
    const QImage& Image() const { return m_data.image; }
    const BitmapData& Data() const { return m_data; }
    QImage ToImage() const;
    // Takes over a QImage from elsewhere (a rendered page, a scan): bilevel, indexed and grey
    // images keep their depth, other images become 24 bits, or 32 with an alpha channel.
    int SetImage(const QImage& image, int xResolution, int yResolution);

    // bitsPerPixel 1, 4, 8 (grey tables), 24 or 32; the pixels are black.
    int Create(int width, int height, int bitsPerPixel);
    int Copy(const LBitmapBase& source);
    // Indexed bitmaps are filled with the table entry nearest the colour.
    int Fill(COLORREF color);
    void Free() { m_data = {}; }

    // The library calls StatusCallBack only while it is switched on for this bitmap.
    void EnableStatusCallBack(bool enable) { m_statusCallBack = enable; }
    bool IsStatusCallBackEnabled() const { return m_statusCallBack; }
    // Answers 1 to go on; any other value stops the running call, which returns it (-29 for the
    // user's abort) and leaves the bitmap as it was.
    virtual int StatusCallBack(int percent);

    // Loads page (1-based) of an image file, whatever its name says, keeping what it stores.
    int Load(const QString& path, int page = 1);
    int LoadMemory(const QByteArray& bytes, int page = 1);
    // format: an ImageFileFormat code; quality: the JPEG factor; flags SAVE_INSERT_PAGE with
    // page k appends to a TIFF of k - 1 pages. Without the flag the file is replaced.
    int Save(const QString& path, int format, int quality, int page = 1, unsigned flags = 0);
    int SaveMemory(QByteArray& out, int format, int quality);

    // Packed DIB: BITMAPINFOHEADER, colour table and bottom-up bits.
    int ConvertFromDIB(const void* dib, qint64 size);
    // A new block holding the packed DIB; a null block when there are no pixels.
    CMemBlock ConvertToDIB() const;

    // The operations work on a copy and change the bitmap only when they complete.
    int Flip();     // top to bottom
    int Reverse();  // left to right
    // angle in hundredths of a degree, positive clockwise; multiples of 90 degrees move pixels
    // exactly. flags ROTATE_RESIZE enlarges the bitmap; uncovered parts get fillColor.
    int Rotate(int angle, unsigned flags, COLORREF fillColor);
    int Trim(int left, int top, int width, int height);
    // Indexed bitmaps invert their colour table, so the indexes keep their meaning.
    int Invert();
    // change from -1000 to 1000, 0 leaving the bitmap as it is.
    int ChangeIntensity(int change);
    int ChangeContrast(int change);
    // Nearest-neighbour stretch to the new size, as a device stretches without smoothing.
    int Size(int width, int height);

protected:
    StatusReporter Reporter();
    void Adopt(BitmapData data) { m_data = std::move(data); }
    // Runs an operation that builds the new pixels apart from the old ones; they replace the
    // old ones only when it answers success, so an abort leaves the bitmap as it was.
    int Replace(const std::function<int(const BitmapData& source, StatusReporter& status, BitmapData& result)>& build);

private:
    int LoadPage(int page, const std::function<int(int first, StatusReporter& status, std::vector<BitmapData>& pages)>& read);

    BitmapData m_data;
    bool m_statusCallBack = false;
};

// The library's plain bitmap class; the document makes temporary working copies of it.
using LBitmap = LBitmapBase;

// Samples the source as a device's COLORONCOLOR stretch does: destination pixel d takes source
// pixel d * source size / destination size. Any QImage format; the result keeps it.
QImage StretchNearest(const QImage& source, int width, int height);
