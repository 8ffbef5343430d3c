// Enhanced metafiles rasterised into bitmaps: the header decides the size and resolution, and a
// small player draws the records of a page (shapes, text, bitmaps, transforms) with QPainter.
#pragma once

#include "imaging/BitmapData.h"

#include <QByteArray>

namespace emf {

// The bytes of a metafile file as a 24-bit bitmap of the frame's size at the resolution of the
// reference device it was recorded for, white where nothing is drawn. IMG_ERROR_FILE_FORMAT
// when bytes hold no metafile, the bitmap's code when it cannot be created, and
// IMG_ERROR_FILE_DAMAGED when a record breaks its frame or its own counts, or when the frame
// and the records together would paint more than the file's size allows. Records of kinds that
// a page does not hold are skipped.
int Rasterise(QByteArray bytes, BitmapData& out);

} // namespace emf
