/*
 * Converts points and rectangles between client, view and page pixels and text units, and works
 * out zoom steps from the same numbers. The scale links page and view, the scroll position links
 * view and client, and resolution with document scale links page and text units. The conversions
 * change their argument in place and read the public fields as they stand, so these must be set
 * first. Sheet and printable part are filled by SetPrinterSheet and then serve the fit, scroll and
 * margin methods.
 */
#include "view/ViewGeometry.h"

#include "foundation/MyProcs.h"

#include <algorithm>

// Scales 8..1 take indexes 0..7 and -2..-8 take 8..14; 0 and -1 share index 7 with 1, so
// IndexToScale never gives them back.
int ScaleToIndex(int scale)
{
    if (scale > 0)
        return 8 - scale;
    if (scale == 0 || scale == -1)
        return 7;
    return 6 - scale;
}

int IndexToScale(int index) { return index > 7 ? 6 - index : 8 - index; }

int NormalizeViewScale(int scale)
{
    if (scale == 0 || scale == -1)
        return 1;
    return std::clamp(scale, -8, 8);
}

namespace {

// The factor of a reducing scale; a scale that never reduces (0, -1) counts as 1, so no
// conversion multiplies by zero.
int Reduction(int scale) { return scale < -1 ? -scale : 1; }

// Reducing loses the remainder: at -4, page 7 becomes view 1, which converts back to page 4.
int PageToViewValue(int p, int scale) { return scale > 0 ? p * scale : p / Reduction(scale); }
int ViewToPageValue(int v, int scale) { return scale > 0 ? v / scale : v * Reduction(scale); }

// Converts the two corners, not the width and height, so rectangles that share an edge still share
// it after truncation.
template <typename Convert> void Corners(CRect* r, Convert convert)
{
    CPoint a = r->TopLeft();
    CPoint b = r->BottomRight();
    convert(&a);
    convert(&b);
    *r = CRect(a, b);
}

} // namespace

void CViewGeometry::ClientToPage(CPoint* p) const
{
    // Scroll is in view pixels, so it must be added before the scale is undone.
    ClientToView(p);
    ViewToPage(p);
}

void CViewGeometry::PageToClient(CPoint* p) const
{
    PageToView(p);
    ViewToClient(p);
}

void CViewGeometry::PageToView(CPoint* p) const
{
    p->x = PageToViewValue(p->x, scale);
    p->y = PageToViewValue(p->y, scale);
}

void CViewGeometry::ViewToPage(CPoint* p) const
{
    p->x = ViewToPageValue(p->x, scale);
    p->y = ViewToPageValue(p->y, scale);
}

void CViewGeometry::ViewToClient(CPoint* p) const
{
    p->x -= scroll.x;
    p->y -= scroll.y;
}

void CViewGeometry::ClientToView(CPoint* p) const
{
    p->x += scroll.x;
    p->y += scroll.y;
}

void CViewGeometry::UnitToPage(CPoint* p) const
{
    p->x = Round(currentResolution.x * (p->x * docScale));
    p->y = Round(currentResolution.y * (p->y * docScale));
}

void CViewGeometry::PageToUnit(CPoint* p) const
{
    // Each of these is a divisor below.
    if (currentResolution.x == 0 || currentResolution.y == 0 || docScale == 0.0)
        return;
    p->x = Round(p->x / double(currentResolution.x) / docScale);
    p->y = Round(p->y / double(currentResolution.y) / docScale);
}

void CViewGeometry::ClientToPage(CRect* r) const { Corners(r, [this](CPoint* p) { ClientToPage(p); }); }
void CViewGeometry::PageToClient(CRect* r) const { Corners(r, [this](CPoint* p) { PageToClient(p); }); }
void CViewGeometry::PageToView(CRect* r) const { Corners(r, [this](CPoint* p) { PageToView(p); }); }
void CViewGeometry::ViewToPage(CRect* r) const { Corners(r, [this](CPoint* p) { ViewToPage(p); }); }
void CViewGeometry::ViewToClient(CRect* r) const { Corners(r, [this](CPoint* p) { ViewToClient(p); }); }
void CViewGeometry::ClientToView(CRect* r) const { Corners(r, [this](CPoint* p) { ClientToView(p); }); }
void CViewGeometry::UnitToPage(CRect* r) const { Corners(r, [this](CPoint* p) { UnitToPage(p); }); }
void CViewGeometry::PageToUnit(CRect* r) const { Corners(r, [this](CPoint* p) { PageToUnit(p); }); }

double CViewGeometry::GetFontScaleFactor() const
{
    if (screenResolution.y == 0)
        return 0.0;
    const double r = double(currentResolution.y) / screenResolution.y;
    return scale > 0 ? r * scale : r / Reduction(scale);
}

CRect CViewGeometry::SheetViewRect() const
{
    CRect r = SheetPageRect();
    PageToView(&r);
    return r;
}

void CViewGeometry::SetPrinterSheet(const PrinterSheet& printer)
{
    if (printer.resolution.cx <= 0 || printer.resolution.cy <= 0)
        return;
    printerResolution = printer.resolution;
    // The results are page pixels at the current resolution, so a change of that resolution needs
    // another call. With 600 printer and 96 page dots per inch, a sheet 5100 wide becomes 816.
    const double rx = double(currentResolution.x) / printer.resolution.cx;
    const double ry = double(currentResolution.y) / printer.resolution.cy;
    sheetSize = CSize(Round(printer.pageSize.cx * rx), Round(printer.pageSize.cy * ry));
    printableOffset = CPoint(Round(printer.offset.x * rx), Round(printer.offset.y * ry));
    printableSize = CSize(Round(double(printer.sizeMM.cx * currentResolution.x) / 25.4),
                          Round(double(printer.sizeMM.cy * currentResolution.y) / 25.4));
}

bool CViewGeometry::IsPrintableArea(CPoint client) const
{
    ClientToView(&client);
    CRect printable = PrintablePageRect();
    PageToView(&printable);
    // A point off the sheet also gives true.
    return !(SheetViewRect().PtInRect(client) && !printable.PtInRect(client));
}

ScaleList CViewGeometry::GetScaleList() const
{
    const double ratio = screenResolution.x > 0 ? double(currentResolution.x) / screenResolution.x : 1.0;
    ScaleList list{};
    for (int i = 0; i < kScaleCount; ++i) {
        const int s = IndexToScale(i);
        // The list falls from index 0 on, which ScaleKeepingPercent relies on. At ratio 2, scale 1
        // shows 200 and scale -2 shows 100.
        list[size_t(i)] = s > 0 ? Round(ratio * s * 100) : Round(ratio / -s * 100);
    }
    return list;
}

int CViewGeometry::LineStep() const { return scale > 0 ? 5 * scale : 5; }

// At scale 3 the line step is 15 and the page step 90, both whole enlarged pixels.
int CViewGeometry::PageStep() const { return 100 / LineStep() * LineStep(); }

CPoint CViewGeometry::CenterScrollOn(CPoint page) const
{
    PageToView(&page);
    CPoint pos(std::max(0, page.x - client.cx / 2), std::max(0, page.y - client.cy / 2));
    // Rounds down to a whole enlarged pixel: at scale 3, 200 becomes 198. MaxScroll is not applied
    // here.
    if (scale > 0)
        pos = CPoint(pos.x / scale * scale, pos.y / scale * scale);
    return pos;
}

std::optional<int> CViewGeometry::ZoomRectScale(CRect page) const
{
    if (page.IsRectEmpty())
        return std::nullopt;
    page.NormalizeRect();
    // The client area in page pixels, to compare with the rectangle.
    const CSize window = scale > 0 ? CSize(client.cx / scale, client.cy / scale)
                                   : CSize(client.cx * Reduction(scale), client.cy * Reduction(scale));
    int f = std::min(window.cx / page.Width(), window.cy / page.Height());
    // A rectangle that just fits still zooms in by one factor.
    if (f == 1)
        f = 2;
    // Not limited here: the product can pass 8, or be 0 for a rectangle larger than the window;
    // NormalizeViewScale turns these into 8 and 1.
    if (scale > 0)
        return f * scale;
    // A rectangle larger than the window gives no factor to reduce by: the zoom stays.
    if (f == 0)
        return std::nullopt;
    const int reduction = Reduction(scale);
    // From -6, a factor of 2 gives -3 and a factor of 12 gives 2.
    return f < reduction ? scale / f : f / reduction;
}

int CViewGeometry::FitImageScale() const
{
    int s = -1;
    int w = sheetSize.cx;
    while (client.cx < w && s > -8) {
        --s;
        w = sheetSize.cx / -s;
    }
    // Sheet width 1000 in a client 300 wide stops at -4 (250) and returns -3 (333).
    return s == -1 ? 1 : s + 1;
}

int CViewGeometry::FitPageScale() const
{
    int s = -1;
    int w = sheetSize.cx;
    int h = sheetSize.cy;
    // Stops as soon as one side fits, or at -8 even if neither does.
    while (client.cx < w && client.cy < h && s > -8) {
        --s;
        w = sheetSize.cx / -s;
        h = sheetSize.cy / -s;
    }
    return s == -1 ? 1 : s;
}

CPoint CViewGeometry::MaxScroll() const
{
    const CRect sheet = SheetViewRect();
    return CPoint(std::max(0, sheet.Width() - client.cx), std::max(0, sheet.Height() - client.cy));
}

int ScaleKeepingPercent(const ScaleList& oldList, int oldScale, const ScaleList& newList)
{
    // The old scale must lie in -8..8, or the index leaves the list.
    const int p = oldList[size_t(ScaleToIndex(oldScale))];
    int result = oldScale;
    for (int i = 0; i + 1 < kScaleCount; ++i) {
        const int above = newList[size_t(i)];
        const int below = newList[size_t(i + 1)];
        if (above >= p && below < p) {
            // The strict comparison sends a tie to the smaller percentage: 150 between 200 and 100
            // takes 100.
            result = IndexToScale(above - p < p - below ? i : i + 1);
            break;
        }
    }
    // Percentages beyond either end of the new list take the end step.
    if (newList[kScaleCount - 1] >= p)
        result = IndexToScale(kScaleCount - 1);
    if (p >= newList[0])
        result = IndexToScale(0);
    return result;
}
