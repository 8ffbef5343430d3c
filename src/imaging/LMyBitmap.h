// The program's bitmap and bitmap list over the imaging library: their status callback shows
// progress in the main window and lets the user cancel with Esc.
#pragma once

#include "imaging/LBitmapBase.h"
#include "imaging/LBitmapList.h"

#include <functional>

// Installed by the main window: shows percent and answers true when the user asked to cancel.
using ImagingProgressHandler = std::function<bool(int percent)>;
void SetImagingProgressHandler(ImagingProgressHandler handler);

class LMyBitmap : public LBitmapBase {
public:
    using LBitmapBase::LBitmapBase;

    // -29 when the progress display reports a cancel request, 1 otherwise, 0 when it throws.
    int StatusCallBack(int percent) override;

    // From a packed DIB (the clipboard's and drag-and-drop's bitmap): -2 for a null block, the
    // decoder's code for a damaged one, 0 after an exception, 1 on success.
    int CopyFromHDib(const CMemBlock& dib);
    // Rasterises an enhanced metafile file into a 24-bit bitmap at the resolution of the
    // device it was recorded for: -9 when the file is no metafile, the bitmap's code when it
    // cannot be created, 1 on success.
    int LoadEMF(const QString& path);
};

class LMyBitmapList : public LBitmapList {
public:
    int StatusCallBack(int percent) override;
};
