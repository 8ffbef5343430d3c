/*
 * Implements the device context as a layer over a back end. Setters change only the current
 * DcState; drawing calls check their arguments, convert logical coordinates to device pixels and
 * hand the back end that state with the geometry. Saving and restoring copies the whole state,
 * including clip, origins and pen position. Coordinates are widened to long long and clamped
 * during conversion, so that sums made later from them still fit an int. The back end is also
 * asked for the device's size whenever a clip or capability depends on it.
 */
#include "platform/DeviceContext.h"

#include "platform/DcShared.h"

#include <QGuiApplication>
#include <QPalette>

// The stock pens have width 0, so they are cosmetic. An unknown index gives a null object, and
// selecting that changes nothing.
CGdiObject GetStockObject(int index)
{
    switch (index) {
    case WHITE_BRUSH: return CBrush(RGB(255, 255, 255));
    case LTGRAY_BRUSH: return CBrush(RGB(192, 192, 192));
    case GRAY_BRUSH: return CBrush(RGB(128, 128, 128));
    case DKGRAY_BRUSH: return CBrush(RGB(64, 64, 64));
    case BLACK_BRUSH: return CBrush(RGB(0, 0, 0));
    case NULL_BRUSH: return CBrush::Hollow();
    case WHITE_PEN: return CPen(PS_SOLID, 0, RGB(255, 255, 255));
    case BLACK_PEN: return CPen(PS_SOLID, 0, RGB(0, 0, 0));
    case NULL_PEN: return CPen(PS_NULL, 0, RGB(0, 0, 0));
    default: return CGdiObject();
    }
}

COLORREF GetSysColor(int index)
{
    // The palette belongs to a GUI application. With a plain core application, or none at all, the
    // cast gives null and the fixed colours are used.
    const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    QColor color;
    switch (index) {
    case COLOR_HIGHLIGHT:
        color = gui ? QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight) : QColor(0, 120, 215);
        break;
    case COLOR_HIGHLIGHTTEXT:
        color = gui ? QGuiApplication::palette().color(QPalette::Active, QPalette::HighlightedText) : QColor(Qt::white);
        break;
    default: return 0;
    }
    return RGB(color.red(), color.green(), color.blue());
}

// Corners may come in any order. A rectangle without area still succeeds and gives an empty
// region, which as a clip hides everything rather than nothing.
bool CRgn::CreateRectRgn(int left, int top, int right, int bottom)
{
    CRect r(left, top, right, bottom);
    r.NormalizeRect();
    m_region = r.IsRectEmpty() ? QRegion() : QRegion(r.left, r.top, r.Width(), r.Height());
    return true;
}

std::vector<CPoint> DcRecord::Points() const
{
    std::vector<CPoint> points;
    // Stops before an unpaired last value. A StretchBlt record yields four points: two destination
    // corners, then two source corners.
    for (std::size_t i = 0; i + 1 < args.size(); i += 2)
        points.emplace_back(args[i], args[i + 1]);
    return points;
}

// Fewer than four arguments, as in a TextOut record, give an empty rectangle. A mirrored
// StretchBlt destination comes back with its sides still reversed.
CRect DcRecord::Rect() const
{
    return args.size() < 4 ? CRect() : CRect(args[0], args[1], args[2], args[3]);
}

DcBackend::~DcBackend() = default;

// Takes ownership of the back end, which must not be null because drawing calls and device queries
// use it without checking.
CDC::CDC(std::unique_ptr<DcBackend> backend) : m_backend(std::move(backend)) {}

CDC::~CDC() = default;

CPen CDC::SelectObject(const CPen& pen)
{
    CPen old = m_state.pen;
    m_state.pen = pen;
    return old;
}

CBrush CDC::SelectObject(const CBrush& brush)
{
    CBrush old = m_state.brush;
    m_state.brush = brush;
    return old;
}

CFont CDC::SelectObject(const CFont& font)
{
    // A null font is refused so that the current one stays selected for measuring and drawing
    // text.
    if (font.IsNull())
        return CFont();
    CFont old = m_state.font;
    m_state.font = font;
    return old;
}

// Unpacks the object and calls the overload for its kind; the pen, brush or font returned is
// wrapped again as a CGdiObject.
CGdiObject CDC::SelectObject(const CGdiObject& object)
{
    if (object.IsPen())
        return SelectObject(object.Pen());
    if (object.IsBrush())
        return SelectObject(object.Brush());
    // A null font falls through to the null object below. Passed on, it would come back as an
    // object that holds a null font, for which IsNull is false.
    if (object.IsFont() && !object.Font().IsNull())
        return SelectObject(object.Font());
    return CGdiObject();
}

int CDC::SaveDC()
{
    m_saved.push_back(m_state);
    return static_cast<int>(m_saved.size());
}

// The restored state is taken off the stack along with those saved after it. With three saved,
// RestoreDC(2) brings back the second and leaves only the first.
bool CDC::RestoreDC(int savedDc)
{
    const long long depth = static_cast<long long>(m_saved.size());
    // Turns either form into a zero-based index: with three saved, 2 gives 1 and -1 gives 2. The
    // long long arithmetic keeps extreme arguments from overflowing before the range check.
    const long long index = savedDc > 0 ? savedDc - 1LL : depth + savedDc;
    if (savedDc == 0 || index < 0 || index >= depth)
        return false;
    // The copy must come before the resize, which destroys the saved element.
    m_state = m_saved[static_cast<std::size_t>(index)];
    m_saved.resize(static_cast<std::size_t>(index));
    return true;
}

// An out-of-range mode changes nothing and answers 0, which is not itself a valid mode, so callers
// can tell refusal from an old value. SetBkMode and SetStretchBltMode follow the same rule.
int CDC::SetROP2(int mode)
{
    const int old = m_state.rop2;
    if (mode >= R2_BLACK && mode <= R2_WHITE)
        m_state.rop2 = mode;
    else
        return 0;
    return old;
}

int CDC::SetBkMode(int mode)
{
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    const int old = m_state.bkMode;
    m_state.bkMode = mode;
    return old;
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    const COLORREF old = m_state.bkColor;
    // Keeps only the three colour bytes; a flag in the top byte, as in 0x02FFFFFF, is dropped to
    // give 0x00FFFFFF.
    m_state.bkColor = color & 0x00FFFFFFu;
    return old;
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    const COLORREF old = m_state.textColor;
    m_state.textColor = color & 0x00FFFFFFu;
    return old;
}

int CDC::SetStretchBltMode(int mode)
{
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    const int old = m_state.stretchMode;
    m_state.stretchMode = mode;
    return old;
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    const CPoint old = m_state.viewportOrg;
    m_state.viewportOrg = CPoint(dc::ClampCoord(x), dc::ClampCoord(y));
    return old;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    const CPoint old = m_state.viewportOrg;
    // Widened before adding, because the offset can be any int. The result stops at the coordinate
    // limit instead of wrapping.
    m_state.viewportOrg = CPoint(dc::ClampCoord(static_cast<long long>(old.x) + dx),
                                 dc::ClampCoord(static_cast<long long>(old.y) + dy));
    return old;
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    const CPoint old = m_state.windowOrg;
    m_state.windowOrg = CPoint(dc::ClampCoord(x), dc::ClampCoord(y));
    return old;
}

// Only the origins take part, with no scaling: device is logical minus window origin plus viewport
// origin. With a window origin of 100 and a viewport origin of 10, x = 150 becomes 60.
CPoint CDC::LPtoDP(CPoint p) const
{
    const long long dx = static_cast<long long>(m_state.viewportOrg.x) - m_state.windowOrg.x;
    const long long dy = static_cast<long long>(m_state.viewportOrg.y) - m_state.windowOrg.y;
    return CPoint(dc::ClampCoord(p.x + dx), dc::ClampCoord(p.y + dy));
}

// Maps the corners without normalising them, since StretchBlt reads mirroring from their order.
// Callers that need ordered sides normalise the result themselves.
CRect CDC::LPtoDP(const CRect& r) const
{
    return CRect(LPtoDP(r.TopLeft()), LPtoDP(r.BottomRight()));
}

static int RegionKind(const QRegion& region)
{
    if (region.isEmpty())
        return NULLREGION;
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The region is already in device pixels, so the origins do not apply. A null pointer removes the
// clip, whereas an empty region stays in force and answers NULLREGION.
int CDC::SelectClipRgn(const CRgn* region)
{
    if (!region) {
        m_state.clip.reset();
        return SIMPLEREGION;
    }
    m_state.clip = region->Region();
    return RegionKind(*m_state.clip);
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom)
{
    CRect r = LPtoDP(CRect(left, top, right, bottom));
    r.NormalizeRect();
    const QRegion rect = r.IsRectEmpty() ? QRegion() : QRegion(r.left, r.top, r.Width(), r.Height());
    if (m_state.clip) {
        m_state.clip = m_state.clip->intersected(rect);
    } else {
        // No clip means the whole device, so the first rectangle is cut to the device's bounds. On
        // an 800 by 600 device, 700, 500, 900, 700 becomes 700, 500, 800, 600. Further calls can
        // only shrink the clip; SelectClipRgn or RestoreDC widens it again.
        const DcDeviceInfo info = m_backend->DeviceInfo();
        m_state.clip = rect.intersected(QRegion(0, 0, info.width, info.height));
    }
    return RegionKind(*m_state.clip);
}

// The rectangle pointer may be null when only the region kind is wanted. For a complex region the
// box also spans the gaps between its parts.
int CDC::GetClipBox(CRect* rect) const
{
    const DcDeviceInfo info = m_backend->DeviceInfo();
    const QRect box = m_state.clip ? m_state.clip->boundingRect() : QRect(0, 0, info.width, info.height);
    const int kind = m_state.clip ? RegionKind(*m_state.clip) : SIMPLEREGION;
    if (rect) {
        // The reverse of LPtoDP: with a window origin of 100 and a viewport origin of 10 the shift
        // is 90, so device 60 is logical 150. The right and bottom edges are built from width and
        // height because QRect's own right() is the last pixel inside.
        const int dx = m_state.windowOrg.x - m_state.viewportOrg.x;
        const int dy = m_state.windowOrg.y - m_state.viewportOrg.y;
        *rect = box.isEmpty() ? CRect()
                              : CRect(box.left() + dx, box.top() + dy, box.left() + box.width() + dx,
                                      box.top() + box.height() + dy);
    }
    return kind;
}

int CDC::GetDeviceCaps(int index) const
{
    const DcDeviceInfo info = m_backend->DeviceInfo();
    switch (index) {
    case HORZRES: return info.width;
    case VERTRES: return info.height;
    case BITSPIXEL: return info.bitsPerPixel;
    case LOGPIXELSX: return info.dpiX;
    case LOGPIXELSY: return info.dpiY;
    case PHYSICALWIDTH: return info.physicalWidth;
    case PHYSICALHEIGHT: return info.physicalHeight;
    case PHYSICALOFFSETX: return info.physicalOffset.x;
    case PHYSICALOFFSETY: return info.physicalOffset.y;
    default: return 0;
    }
}

bool CDC::IsPrinting() const
{
    return m_backend->DeviceInfo().printing;
}

// The position is kept in logical units, unconverted and unclamped, so an origin change before the
// next LineTo moves that line's start as well.
CPoint CDC::MoveTo(int x, int y)
{
    const CPoint old = m_state.position;
    m_state.position = CPoint(x, y);
    return old;
}

bool CDC::LineTo(int x, int y)
{
    // Both ends are converted with the present origins. The start has to be read before the
    // position is replaced on the next line.
    const std::vector<CPoint> points{LPtoDP(m_state.position), LPtoDP(CPoint(x, y))};
    m_state.position = CPoint(x, y);
    m_backend->Polyline(m_state, points);
    return true;
}

// Corners may be given in any order. A rectangle with no width or height never reaches the back
// end but still counts as success; Ellipse does the same.
bool CDC::Rectangle(int left, int top, int right, int bottom)
{
    CRect r = LPtoDP(CRect(left, top, right, bottom));
    r.NormalizeRect();
    if (!r.IsRectEmpty())
        m_backend->Rectangle(m_state, r);
    return true;
}

bool CDC::Ellipse(int left, int top, int right, int bottom)
{
    CRect r = LPtoDP(CRect(left, top, right, bottom));
    r.NormalizeRect();
    if (!r.IsRectEmpty())
        m_backend->Ellipse(m_state, r);
    return true;
}

// The count must not be negative, since it is cast to an unsigned size for the reservation.
// Polygon and Polyline check it before calling.
std::vector<CPoint> CDC::LPtoDP(const CPoint* points, int count) const
{
    std::vector<CPoint> device;
    device.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        device.push_back(LPtoDP(points[i]));
    return device;
}

bool CDC::Polygon(const CPoint* points, int count)
{
    if (!points || count < 2)
        return false;
    m_backend->Polygon(m_state, LPtoDP(points, count));
    return true;
}

bool CDC::Polyline(const CPoint* points, int count)
{
    if (!points || count < 2)
        return false;
    m_backend->Polyline(m_state, LPtoDP(points, count));
    return true;
}

void CDC::FillRect(const CRect& rect, const CBrush& brush)
{
    // Not normalised, unlike PatBlt, so a rectangle with reversed sides counts as empty and is not
    // filled.
    const CRect r = LPtoDP(rect);
    if (r.IsRectEmpty())
        return;
    // The brush goes into a copy of the state, which leaves the selected brush alone while the
    // clip still applies.
    DcState state = m_state;
    state.brush = brush;
    m_backend->PatBlt(state, r, PATCOPY);
}

void CDC::FillSolidRect(const CRect& rect, COLORREF color)
{
    SetBkColor(color);
    // Masked like the stored background colour, so that the brush and GetBkColor agree.
    FillRect(rect, CBrush(color & 0x00FFFFFFu));
}

bool CDC::PatBlt(int x, int y, int width, int height, DWORD rop)
{
    // There is no source image here, so codes whose result depends on one, such as SRCCOPY, are
    // refused.
    if (dc::Rop3UsesSource(rop))
        return false;
    // A negative extent is allowed: x = 10 with width -4 gives 10 to 6, which normalising turns
    // into 6 to 10.
    CRect r = LPtoDP(CRect(x, y, dc::ClampCoord(static_cast<long long>(x) + width),
                           dc::ClampCoord(static_cast<long long>(y) + height)));
    r.NormalizeRect();
    if (!r.IsRectEmpty())
        m_backend->PatBlt(m_state, r, rop);
    return true;
}

// Equal source and destination extents make this a stretch at a scale of one, so both calls share
// the same checks and back-end path.
bool CDC::BitBlt(int x, int y, int width, int height, const QImage& source, int xSrc, int ySrc, DWORD rop)
{
    return StretchBlt(x, y, width, height, source, xSrc, ySrc, width, height, rop);
}

bool CDC::StretchBlt(int x, int y, int width, int height, const QImage& source, int xSrc, int ySrc, int srcWidth,
                     int srcHeight, DWORD rop)
{
    // Left unnormalised on purpose: x = 50 with width -20 gives left 50 and right 30, and that
    // order tells the back end to mirror.
    const CRect dest = LPtoDP(CRect(x, y, dc::ClampCoord(static_cast<long long>(x) + width),
                                    dc::ClampCoord(static_cast<long long>(y) + height)));
    // The source is counted in the image's own pixels, so the origins are not applied to it.
    const CRect src(dc::ClampCoord(xSrc), dc::ClampCoord(ySrc),
                    dc::ClampCoord(static_cast<long long>(xSrc) + srcWidth),
                    dc::ClampCoord(static_cast<long long>(ySrc) + srcHeight));
    // Compares with zero instead of using IsRectEmpty, which would also reject mirrored
    // rectangles.
    if (dest.Width() == 0 || dest.Height() == 0)
        return true;
    // A missing or empty source fails only when the code reads it; BLACKNESS with a null image
    // still goes through.
    if (dc::Rop3UsesSource(rop) && (source.isNull() || src.Width() == 0 || src.Height() == 0))
        return false;
    m_backend->StretchBlt(m_state, dest, source, src, rop);
    return true;
}

int CDC::StretchDIBits(int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                       int srcHeight, const QImage& source, DWORD rop)
{
    if (!StretchBlt(xDest, yDest, destWidth, destHeight, source, xSrc, ySrc, srcWidth, srcHeight, rop))
        return 0;
    // Answers the number of source rows, so a mirrored height of -64 gives 64. A destination
    // without area also reports its rows, because StretchBlt counts that as success.
    return srcHeight < 0 ? -srcHeight : srcHeight;
}

bool CDC::GetTextMetrics(TEXTMETRIC* metrics) const
{
    if (!metrics)
        return false;
    *metrics = TextMetrics().GetTextMetrics(m_state.font.LogFont());
    return true;
}

bool CDC::GetTextExtentPoint32(const char* text, int count, CSize* size) const
{
    if (!size)
        return false;
    // The size is zeroed even on failure, so a caller that ignores the result does not read stale
    // values.
    if (!text || count < 0) {
        *size = CSize();
        return false;
    }
    *size = LayOutText(m_state.font.LogFont(), text, count).extent;
    return true;
}

CSize CDC::GetTextExtent(const char* text, int count) const
{
    CSize size;
    // The result can be ignored because the size is zero whenever the call fails.
    GetTextExtentPoint32(text, count, &size);
    return size;
}

bool CDC::TextOut(int x, int y, const char* text, int count)
{
    if (!text || count < 0)
        return false;
    // An empty string succeeds without reaching the back end, which is promised text that is never
    // empty. The count gives the length, so the text needs no terminating zero.
    if (count > 0)
        m_backend->TextOut(m_state, LPtoDP(CPoint(x, y)), CString(text, count));
    return true;
}
