// The readers and writers of each image format, used by the bitmap and list classes. Every
// reader checks each size and count against the bytes it has and the image limit before it
// allocates, and answers an IMG_ code instead of crashing on a damaged file.
#pragma once

#include "imaging/BitmapData.h"
#include "imaging/ImageFileFormat.h"
#include "imaging/StatusReporter.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>

#include <functional>
#include <memory>
#include <vector>

namespace codec {

// The format of a file by its first bytes; IMG_FORMAT_UNKNOWN when none matches.
ImageFileFormat IdentifyFormat(const uchar* data, qint64 size);

// Packed device-independent bitmaps: the info header, any bit masks, the colour table and the
// bits. DecodeDibParts takes the info part and the bits apart, as metafile records hold them.
int DecodeDib(const uchar* dib, qint64 size, BitmapData& out);
int DecodeDibParts(const uchar* info, qint64 infoSize, const uchar* bits, qint64 bitsSize, BitmapData& out);
int DecodeBmp(const uchar* data, qint64 size, BitmapData& out);
QByteArray EncodeDib(const BitmapData& bitmap);
QByteArray EncodeBmp(const BitmapData& bitmap);

int DecodePng(const uchar* data, qint64 size, StatusReporter& status, BitmapData& out);
// What a PNG's chunks before its image data say of it (the size and depth DecodePng would
// give, and its resolution), checked as DecodePng checks them, without inflating any pixel.
// `data` holds the first `available` of the PNG's `size` bytes; IMG_ERROR_FILE_READ when they
// end before the image data starts, so that the caller may try again with more.
int ProbePng(const uchar* data, qint64 available, qint64 size, BitmapInfo& out);
int EncodePng(const BitmapData& bitmap, StatusReporter& status, QByteArray& out);

// quality: the library's factor, 0 (best) to 255.
int DecodeJpeg(const uchar* data, qint64 size, StatusReporter& status, BitmapData& out);
int EncodeJpeg(const BitmapData& bitmap, int quality, StatusReporter& status, QByteArray& out);

int DecodePcx(const uchar* data, qint64 size, BitmapData& out);
int EncodePcx(const BitmapData& bitmap, QByteArray& out);

// Pages firstPage (0-based) onwards, count of them or all when count is -1. A read-only buffer
// is mapped; any other device (a file) is read strip by strip, never copied whole.
int DecodeTiff(QIODevice& device, int firstPage, int count, StatusReporter& status, std::vector<BitmapData>& out);
// Receives each page as soon as it is decoded (page 0-based, of pages); any answer other than
// IMG_SUCCESS stops the reading with that code.
using PageSink = std::function<int(int page, int pages, BitmapData&& bitmap)>;
// Every page in order into sink, one at a time: the list limit of DecodeTiff is the
// receiver's to keep.
int DecodeTiffEach(QIODevice& device, StatusReporter& status, const PageSink& sink);
// The number of pages, or a negative IMG_ code.
int CountTiffPages(QIODevice& device);
// Pages written one at a time into a new TIFF on a device that can be read back (libtiff
// reads its own directories while it links the next), so that no more than one page need be
// in memory at once. A big file is a BigTIFF, whose offsets pass the 4 GiB that the classic
// format's cannot.
class TiffPageWriter {
public:
    TiffPageWriter(QIODevice& device, bool packBits, bool big = false);
    ~TiffPageWriter();
    TiffPageWriter(const TiffPageWriter&) = delete;
    TiffPageWriter& operator=(const TiffPageWriter&) = delete;
    int Add(const BitmapData& page, StatusReporter& status);
    // Flushes and closes the file; an IMG_ code.
    int Finish();

private:
    struct Handle;
    std::unique_ptr<Handle> m_tif;
    bool m_packBits;
};

// Writes pages into device (a buffer: the writer reads its own directories back); with append
// the device already holds a TIFF and the pages go after its last one.
int EncodeTiff(QIODevice& device, bool append, const std::vector<const BitmapData*>& pages, bool packBits,
               StatusReporter& status);

} // namespace codec
