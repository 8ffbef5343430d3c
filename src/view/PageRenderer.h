// One renderer of whole pages for every destination besides the screen: a printer page, the
// print preview, a page of a PDF being written, and a page rendered 1:1 into a bitmap or a
// metafile (image export, objects baked into new page images).
#pragma once

#include "platform/Geometry.h"
#include "platform/WinTypes.h"

#include <QRegion>

#include <vector>

class CDC;
class CPDFDocumentDriver;
class CViewPages;
class LBitmapBase;
class LBitmapList;
struct _ERASERECT;

// What a print contains.
enum PrintMode : int {
    PRINTMODE_OBJECTS = 0,     // the objects alone, shifted by the print offset
    PRINTMODE_ALL = 1,         // the page image and the objects, unshifted
    PRINTMODE_IMAGE = 2,       // the page image alone
};

// For what a page is drawn.
enum PrintType : int {
    PRINTTYPE_PRINTER = 0,
    PRINTTYPE_PREVIEW = 1,
    PRINTTYPE_PDF = 2,
};

// The erased area of an erase list in list order (erased rectangles added, restored ones
// taken away), each rectangle's sides scaled by (rx, ry) and rounded.
QRegion ErasedRegion(const std::vector<_ERASERECT>& entries, double rx = 1.0, double ry = 1.0);

class CPageRenderer {
public:
    explicit CPageRenderer(const CViewPages& pages) : m_pages(pages) {}

    // Draws page `page` onto a printer, preview or PDF page device context. For a PDF page
    // the image goes to the component as PNG and every object draws itself through the
    // driver; a failure of the component, or a page image that cannot reach it, is thrown.
    void DrawPrint(CDC* dc, int page, int type, int printMode, CPDFDocumentDriver* driver) const;
    // The printer's sheet at the given resolution; (0, 0) without a printer resolution.
    CSize GetPageSizeFromResolution(CPoint resolution, CPoint printerResolution) const;
    // The page 1:1 at its own resolution (one page pixel per device unit): white paper, the
    // image with its erased areas, the objects.
    void DrawOnImagePage(CDC* dc, int page, CPoint printerResolution) const;
    // A new 24-bit bitmap of the sheet at the page's resolution; false when it cannot be made.
    bool GetPageAsBitmap(int page, LBitmapBase* bitmap, CPoint printerResolution) const;
    // Every page in order; on the first failure false, the pages made so far left in the list.
    bool GetDocumentAsBitmapList(LBitmapList* list, CPoint printerResolution) const;
    // The page as an enhanced metafile file at `path`; false, with no file left, on failure.
    bool GetAsEmf(int page, const CString& path, CPoint printerResolution) const;

private:
    void PlaceImageOnPdf(CDC* dc, int page, CPDFDocumentDriver* driver) const;

    const CViewPages& m_pages;
};
