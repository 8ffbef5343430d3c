// Enhanced metafiles written from a rendered page: one picture record that covers the page,
// recorded for a 96 dpi reference device, so that any metafile reader shows the page at its
// physical size.
#pragma once

#include <QString>

class LBitmapBase;

namespace emf {

// Writes the bitmap as a metafile at `path`, replacing a file there only once the whole file is
// written. IMG_SUCCESS, or the code of what failed (nothing left at the path then).
int WriteBitmap(const QString& path, const LBitmapBase& page);

} // namespace emf
