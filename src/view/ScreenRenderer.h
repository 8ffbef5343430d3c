// The paint of the form view's window: the page image at the view scale, erased areas,
// paper, grid dots, objects, reference markers, the crop frame and the printer's margin tint,
// limited to the area being repainted.
#pragma once

#include "document/PageInfo.h"
#include "platform/Geometry.h"

#include <QImage>

#include <vector>

class CDC;
class CViewGeometry;
class LBitmapBase;

// The page image as the screen paint reads it: 32 bits per pixel. Bilevel, indexed, 24-bit
// and other images are converted once and the copy kept until the image changes.
class CScreenImageCache {
public:
    const QImage& Get(const QImage& image);
    void Clear() { m_copy = QImage(); m_key = 0; }

private:
    QImage m_copy;
    qint64 m_key = 0;
};

struct ScreenPaint {
    const CViewGeometry* geometry = nullptr;
    // Page pixels are the image's own (true) or screen pixels (false).
    bool formView = true;
    // Null when the page has no image.
    const LBitmapBase* bitmap = nullptr;
    // Text units.
    CPoint imagePos;
    // The image's own dots per inch (never 0), for the screen size outside form view.
    CPoint imageResolution{96, 96};
    const std::vector<_ERASERECT>* erased = nullptr;
    // The area under the restore brush that this paint shows un-erased; the paint moves it
    // into the previous preview and empties it.
    CRect* restorePreview = nullptr;
    CRect* previousRestorePreview = nullptr;
    bool snapToGrid = false;
    // Text units.
    CSize gridStep;
    const CTranspObjectList* objects = nullptr;
    // Page points of the markers at rest.
    std::vector<CPoint> markers;
    // Page pixels; empty for none.
    CRect cropRect;
    CScreenImageCache* imageCache = nullptr;
};

// The view rectangle a paint of a client rectangle covers: at an enlarging scale widened to
// whole enlarged pixels, so that partial repaints join; limited to the sheet.
CRect ScreenRepaintArea(const CViewGeometry& geometry, const CRect& paint);

// dc draws on a raster image; its logical pixels are view pixels (viewport origin at minus
// the scroll position, plus wherever the image sits in the client area). paint is the client
// rectangle to repaint.
void DrawScreen(CDC& dc, const CRect& paint, ScreenPaint& in);

