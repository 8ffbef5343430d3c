/*
 * Routes the progress of bitmaps and lists alike to one installed handler, and adds loading from
 * DIB blocks and metafiles. Both StatusCallBack overrides end in ShowProgress, whose code lets the
 * running call go on or stops it.
 */
#include "imaging/LMyBitmap.h"

#include "imaging/EmfPlayer.h"
#include "imaging/ImageFiles.h"
#include "imaging/ImageLimits.h"
#include "platform/ProcessState.h"

#include <QFile>

namespace {

ProcessGlobal<ImagingProgressHandler> g_progress(ImagingProgressHandler{});

int ShowProgress(int percent)
{
    try {
        const ImagingProgressHandler& handler = g_progress.get();
        // With no handler installed the work simply goes on.
        return handler && handler(percent) ? IMG_ERROR_USER_ABORT : IMG_SUCCESS;
    } catch (...) {
        // Not the success code, so a throwing handler also stops the running call.
        return IMG_FAILURE;
    }
}

} // namespace

void SetImagingProgressHandler(ImagingProgressHandler handler) { g_progress = std::move(handler); }

int LMyBitmap::StatusCallBack(int percent) { return ShowProgress(percent); }
int LMyBitmapList::StatusCallBack(int percent) { return ShowProgress(percent); }

int LMyBitmap::CopyFromHDib(const CMemBlock& dib)
{
    if (dib.IsNull())
        return IMG_ERROR_NO_BITMAP;
    try {
        return ConvertFromDIB(dib.Data(), qint64(dib.Size()));
    } catch (...) {
        return IMG_FAILURE;
    }
}

int LMyBitmap::LoadEMF(const QString& path)
{
    QFile file;
    if (imagefile::OpenRegularFile(file, path) != IMG_SUCCESS)
        return IMG_ERROR_FILE_FORMAT;
    // Tested before readAll, so an oversized file is not read into memory.
    if (file.size() > ImageByteLimit())
        return IMG_ERROR_IMAGE_TOO_LARGE;
    BitmapData data;
    if (const int rc = emf::Rasterise(file.readAll(), data); rc != IMG_SUCCESS)
        return rc;
    Adopt(std::move(data));
    return IMG_SUCCESS;
}
