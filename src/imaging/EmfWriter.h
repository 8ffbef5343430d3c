// Enhanced metafiles written from drawing: a device context whose figures, text and blits
// become the metafile's own drawing records, recorded for a 96 dpi reference device so that
// any metafile reader shows the drawing at its physical size.
#pragma once

#include "platform/DeviceContext.h"

#include <QString>

class LBitmapBase;

namespace emf {

class MetafileRecorder;

// Drawing on a device of the given resolution and size, kept as metafile records. The frame is
// what was drawn, within the device. Pens, brushes, fonts, colours, background mode and clip
// region go into the file as the drawing changes them.
class CMetafileDC : public CDC {
public:
    explicit CMetafileDC(const DcDeviceInfo& device);
    ~CMetafileDC() override;
    // Writes the records at `path`, replacing a file there only once the whole file is written.
    // IMG_SUCCESS, or the code of what failed (nothing left at the path then).
    int Save(const QString& path);

private:
    MetafileRecorder* m_recorder;
};

// Writes the bitmap as a metafile at `path`: one picture record covering the page. IMG_SUCCESS,
// or the code of what failed (nothing left at the path then).
int WriteBitmap(const QString& path, const LBitmapBase& page);

} // namespace emf
