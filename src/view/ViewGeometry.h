// The form view's geometry: the view scale, the scroll position and the client size, the
// page's resolutions and the printer sheet, with every conversion between client, view and
// page pixels and text units, and the arithmetic of the zoom steps. No widget: the view window
// keeps one of these and tests use it on its own.
#pragma once

#include "platform/Geometry.h"

#include <array>
#include <optional>

// The 15 zoom steps: index 0 is the largest zoom (8), index 7 is 1 and index 14 is -8.
inline constexpr int kScaleCount = 15;
using ScaleList = std::array<int, kScaleCount>;

int ScaleToIndex(int scale);
int IndexToScale(int index);
// -1 and 0 become 1; the rest is limited to -8..8.
int NormalizeViewScale(int scale);

// What the printer says about its sheet, in printer pixels and millimetres.
struct PrinterSheet {
    CSize resolution;
    CSize pageSize;
    CPoint offset;
    CSize sizeMM;
};

class CViewGeometry {
public:
    // View scale: 1..8 enlarge, -2..-8 reduce.
    int scale = 1;
    // View pixels of the client area's top-left corner.
    CPoint scroll;
    CSize client;
    // Dots per inch of the screen and of the page pixels (the page image's in form view).
    CPoint screenResolution{96, 96};
    CPoint currentResolution{96, 96};
    // Inches per text unit.
    double docScale = 0.00001;
    // The printer's sheet in page pixels.
    CSize printerResolution;
    CSize sheetSize;
    CPoint printableOffset;
    CSize printableSize;

    // Client = view - scroll; view = page at the view scale; divisions truncate toward zero.
    void ClientToPage(CPoint* p) const;
    void PageToClient(CPoint* p) const;
    void PageToView(CPoint* p) const;
    void ViewToPage(CPoint* p) const;
    void ViewToClient(CPoint* p) const;
    void ClientToView(CPoint* p) const;
    // Page pixels and text units at the current resolution and the document's scale. A zero
    // resolution or scale leaves the point as it is.
    void UnitToPage(CPoint* p) const;
    void PageToUnit(CPoint* p) const;
    void ClientToPage(CRect* r) const;
    void PageToClient(CRect* r) const;
    void PageToView(CRect* r) const;
    void ViewToPage(CRect* r) const;
    void ViewToClient(CRect* r) const;
    void ClientToView(CRect* r) const;
    void UnitToPage(CRect* r) const;
    void PageToUnit(CRect* r) const;

    // How much larger text drawn for the screen is than at the page's resolution; 0.0 without
    // a screen resolution.
    double GetFontScaleFactor() const;

    // The sheet and its printable part in page pixels, and the sheet at the view scale.
    CRect SheetPageRect() const { return CRect(CPoint(), sheetSize); }
    CRect PrintablePageRect() const { return CRect(printableOffset, printableSize); }
    CRect SheetViewRect() const;
    // Sheet size, printable offset and size at the current resolution. A printer without a
    // resolution changes nothing.
    void SetPrinterSheet(const PrinterSheet& printer);
    // False for a client point in the margin between the sheet's edge and its printable part.
    bool IsPrintableArea(CPoint client) const;

    // The zoom box's percentages: the physical size on the screen at each scale.
    ScaleList GetScaleList() const;
    // Scroll steps of the scale: line 5 × scale (5 when reducing), page the largest multiple
    // of the line step up to 100.
    int LineStep() const;
    int PageStep() const;
    // The scroll position that puts a page point in the middle of the client area.
    CPoint CenterScrollOn(CPoint page) const;
    // The scale that makes a page rectangle fill the client area; none when the rectangle is
    // empty or, at a reducing scale, when it is larger than the window.
    std::optional<int> ZoomRectScale(CRect page) const;
    // The largest zoom at which the sheet's width fits, one step larger (FitImage); the largest
    // zoom at which one side of the sheet fits (FitPage).
    int FitImageScale() const;
    int FitPageScale() const;
    // Largest scroll position at which the client still shows sheet.
    CPoint MaxScroll() const;
};

// The scale whose percentage in the new list is nearest to the one the old scale showed in
// the old list (a tie takes the smaller percentage), as the form-view switch keeps it.
int ScaleKeepingPercent(const ScaleList& oldList, int oldScale, const ScaleList& newList);
