// Image files and memory blocks by content: choosing the codec for what a file holds, and
// writing through a temporary file that replaces the target only when it is complete.
#pragma once

#include "imaging/BitmapData.h"
#include "imaging/StatusReporter.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

#include <vector>

namespace imagefile {

// Opens a regular file for reading, and nothing else: a path may come from outside (a
// document names its image), and opening a FIFO would wait for a writer and a device would
// read without end. IMG_SUCCESS, IMG_ERROR_FILE_NOT_FOUND or IMG_ERROR_FILE_OPEN.
int OpenRegularFile(QFile& file, const QString& path);

// Pages firstPage (0-based) onwards, count of them or all of them when count is -1.
int LoadPages(QIODevice& device, int firstPage, int count, StatusReporter& status, std::vector<BitmapData>& out);
int LoadFile(const QString& path, int firstPage, int count, StatusReporter& status, std::vector<BitmapData>& out);

// One page in a format of ImageFileFormat; quality is the JPEG factor.
int Encode(const BitmapData& bitmap, int format, int quality, StatusReporter& status, QByteArray& out);

// insertPage 0 replaces the file with the pages. insertPage k >= 1 makes the pages pages k, k+1...
// of the file, which must then hold k - 1 pages already (none: no file); only TIFF holds more
// than one page.
int SaveFile(const QString& path, int format, int quality, const std::vector<const BitmapData*>& pages, int insertPage,
             StatusReporter& status);

} // namespace imagefile
