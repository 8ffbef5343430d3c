// Image files and memory blocks by content: choosing the codec for what a file holds, and
// writing through a temporary file that replaces the target only when it is complete.
#pragma once

#include "imaging/BitmapData.h"
#include "imaging/ImageCodecs.h"
#include "imaging/StatusReporter.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

#include <functional>
#include <vector>

namespace imagefile {

// Opens a regular file for reading, and nothing else: a path may come from outside (a
// document names its image), and opening a FIFO would wait for a writer and a device would
// read without end. IMG_SUCCESS, IMG_ERROR_FILE_NOT_FOUND or IMG_ERROR_FILE_OPEN.
int OpenRegularFile(QFile& file, const QString& path);

// Pages firstPage (0-based) onwards, count of them or all of them when count is -1.
int LoadPages(QIODevice& device, int firstPage, int count, StatusReporter& status, std::vector<BitmapData>& out);
int LoadFile(const QString& path, int firstPage, int count, StatusReporter& status, std::vector<BitmapData>& out);
// Every page of the file, each handed to sink as soon as it is decoded, so that the caller can
// work on one page while the next is read.
int LoadFileEach(const QString& path, StatusReporter& status, const codec::PageSink& sink);

// One page in a format of ImageFileFormat; quality is the JPEG factor.
int Encode(const BitmapData& bitmap, int format, int quality, StatusReporter& status, QByteArray& out);

// insertPage 0 replaces the file with the pages. insertPage k >= 1 makes the pages pages k, k+1...
// of the file, which must then hold k - 1 pages already (none: no file); only TIFF holds more
// than one page.
int SaveFile(const QString& path, int format, int quality, const std::vector<const BitmapData*>& pages, int insertPage,
             StatusReporter& status);

// A multi-page TIFF of count pages, page(i) asked for each in turn and let go before the
// next, written beside path and renamed over it only when complete. page may answer null
// (the page has no pixels): the writing then fails with IMG_ERROR_NO_BITMAP. pixelBytes, the
// pages' pixels together, chooses a BigTIFF where a classic TIFF could not hold them; other
// files stay classic, which every reader knows.
int SaveTiffPages(const QString& path, bool packBits, int count, const std::function<const BitmapData*(int)>& page,
                  StatusReporter& status, qint64 pixelBytes = 0);

} // namespace imagefile
