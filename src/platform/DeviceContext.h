// The drawing device context: GDI's pens, brushes, fonts, text, raster operations and edge
// conventions over three back ends (a raster QImage, any QPainter such as a printer or PDF page, and a
// recorder for tests). Drawing code written against GDI keeps its exact pixels here.
#pragma once

#include "platform/Font.h"
#include "platform/FontMetrics.h"
#include "platform/Geometry.h"
#include "platform/WinTypes.h"

#include <QImage>
#include <QRegion>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QPainter;

// Pen styles. A styled pen (dash, dot...) wider than 1 draws solid, as on GDI.
enum : int {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6,
};

// Brush styles.
enum : int {
    BS_SOLID = 0,
    BS_NULL = 1,
    BS_HOLLOW = BS_NULL,
};

// Stock objects for GetStockObject / SelectStockObject.
enum : int {
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    HOLLOW_BRUSH = NULL_BRUSH,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
};

// Binary raster operations (SetROP2): how the pen and brush combine with the pixels.
enum : int {
    R2_BLACK = 1,
    R2_NOTMERGEPEN = 2,
    R2_MASKNOTPEN = 3,
    R2_NOTCOPYPEN = 4,
    R2_MASKPENNOT = 5,
    R2_NOT = 6,
    R2_XORPEN = 7,
    R2_NOTMASKPEN = 8,
    R2_MASKPEN = 9,
    R2_NOTXORPEN = 10,
    R2_NOP = 11,
    R2_MERGENOTPEN = 12,
    R2_COPYPEN = 13,
    R2_MERGEPENNOT = 14,
    R2_MERGEPEN = 15,
    R2_WHITE = 16,
};

// Ternary raster operations for PatBlt and the blits. Every one of the 256 codes works on
// the raster back end; bits 16-23 are the truth table over pattern, source and destination.
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD SRCERASE = 0x00440328;
inline constexpr DWORD NOTSRCCOPY = 0x00330008;
inline constexpr DWORD NOTSRCERASE = 0x001100A6;
inline constexpr DWORD MERGECOPY = 0x00C000CA;
inline constexpr DWORD MERGEPAINT = 0x00BB0226;
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD PATPAINT = 0x00FB0A09;
inline constexpr DWORD PATINVERT = 0x005A0049;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

// Background modes for styled pens and text.
enum : int {
    TRANSPARENT = 1,
    OPAQUE = 2,
};

// Stretch modes. Every mode stretches by nearest neighbour here; COLORONCOLOR is the one
// the program asks for.
enum : int {
    BLACKONWHITE = 1,
    WHITEONBLACK = 2,
    COLORONCOLOR = 3,
    HALFTONE = 4,
    STRETCH_ANDSCANS = BLACKONWHITE,
    STRETCH_ORSCANS = WHITEONBLACK,
    STRETCH_DELETESCANS = COLORONCOLOR,
    STRETCH_HALFTONE = HALFTONE,
};

// GetDeviceCaps indexes.
enum : int {
    HORZRES = 8,
    VERTRES = 10,
    BITSPIXEL = 12,
    LOGPIXELSX = 88,
    LOGPIXELSY = 90,
    PHYSICALWIDTH = 110,
    PHYSICALHEIGHT = 111,
    PHYSICALOFFSETX = 112,
    PHYSICALOFFSETY = 113,
};

// Region results of SelectClipRgn and IntersectClipRect.
enum : int {
    RGN_ERROR = 0,
    NULLREGION = 1,
    SIMPLEREGION = 2,
    COMPLEXREGION = 3,
};

// A pen as a value: selecting it copies it into the device context, so the caller's object
// may go out of scope while selected. A width of 0 or 1 is one device pixel whatever the
// mapping (a cosmetic pen); wider pens have round ends and joins and are centred on the line.
struct CPen {
    int style = PS_SOLID;
    int width = 0;
    COLORREF color = 0;

    CPen() = default;
    CPen(int penStyle, int penWidth, COLORREF penColor) : style(penStyle), width(penWidth), color(penColor) {}
    bool CreatePen(int penStyle, int penWidth, COLORREF penColor)
    {
        *this = CPen(penStyle, penWidth, penColor);
        return true;
    }
    bool IsNull() const { return style == PS_NULL; }
    friend bool operator==(const CPen&, const CPen&) = default;
};

// A brush as a value, like CPen. Default-constructed it is the white stock brush.
struct CBrush {
    int style = BS_SOLID;
    COLORREF color = RGB(255, 255, 255);

    CBrush() = default;
    explicit CBrush(COLORREF solidColor) : color(solidColor) {}
    bool CreateSolidBrush(COLORREF solidColor)
    {
        *this = CBrush(solidColor);
        return true;
    }
    static CBrush Hollow()
    {
        CBrush b;
        b.style = BS_NULL;
        b.color = 0;
        return b;
    }
    bool IsNull() const { return style == BS_NULL; }
    friend bool operator==(const CBrush&, const CBrush&) = default;
};

// A stock object or any selectable object: a pen, a brush or a font.
class CGdiObject {
public:
    CGdiObject() = default;
    CGdiObject(const CPen& pen) : m_object(pen) {}
    CGdiObject(const CBrush& brush) : m_object(brush) {}
    CGdiObject(const CFont& font) : m_object(font) {}

    bool IsPen() const { return std::holds_alternative<CPen>(m_object); }
    bool IsBrush() const { return std::holds_alternative<CBrush>(m_object); }
    bool IsFont() const { return std::holds_alternative<CFont>(m_object); }
    bool IsNull() const { return std::holds_alternative<std::monostate>(m_object); }
    // The pen, brush or font held; a default (for a font, null) one when it holds another kind.
    CPen Pen() const { return IsPen() ? std::get<CPen>(m_object) : CPen(); }
    CBrush Brush() const { return IsBrush() ? std::get<CBrush>(m_object) : CBrush(); }
    CFont Font() const { return IsFont() ? std::get<CFont>(m_object) : CFont(); }
    friend bool operator==(const CGdiObject&, const CGdiObject&) = default;

private:
    std::variant<std::monostate, CPen, CBrush, CFont> m_object;
};

// The stock object of that index; a null object for an unknown index.
CGdiObject GetStockObject(int index);

// System colours for GetSysColor: the selection's background and text.
enum : int {
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
};
// The desktop's colour from the application palette (without a GUI application, the usual
// blue and white); 0 for an index not listed above.
COLORREF GetSysColor(int index);

// A clipping region in device pixels (rectangles only for now; held as a QRegion so that
// combining regions can follow).
class CRgn {
public:
    CRgn() = default;
    bool CreateRectRgn(int left, int top, int right, int bottom);
    bool CreateRectRgnIndirect(const CRect& rect)
    {
        return CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom);
    }
    const QRegion& Region() const { return m_region; }
    void SetRegion(const QRegion& region) { m_region = region; }

private:
    QRegion m_region;
};

// What a device context draws with at one moment. SaveDC keeps a copy of it.
struct DcState {
    CPen pen = CPen(PS_SOLID, 0, RGB(0, 0, 0));
    CBrush brush;
    int rop2 = R2_COPYPEN;
    int bkMode = OPAQUE;
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF textColor = RGB(0, 0, 0);
    int stretchMode = BLACKONWHITE;
    CFont font = DefaultFont();
    CPoint position;
    CPoint viewportOrg;
    CPoint windowOrg;
    // Device pixels; none means the whole device.
    std::optional<QRegion> clip;
};

// The device itself as GetDeviceCaps sees it. Physical sizes and offsets matter for
// printers: the printable area starts physicalOffset pixels into the sheet.
struct DcDeviceInfo {
    int dpiX = 96;
    int dpiY = 96;
    int width = 0;
    int height = 0;
    int physicalWidth = 0;
    int physicalHeight = 0;
    CPoint physicalOffset;
    int bitsPerPixel = 32;
    bool printing = false;
};

// One drawing call as the recording back end keeps it. Geometry is in device pixels (after
// the viewport and window origins), exactly as the back end receives it:
//   Rectangle, Ellipse, PatBlt      args = left, top, right, bottom
//   Polygon, Polyline               args = x0, y0, x1, y1, ...   (LineTo is a two-point Polyline)
//   StretchBlt (also BitBlt)        args = destination l, t, r, b, then source l, t, r, b;
//                                   a mirrored side keeps its right before its left
//   TextOut                         args = x, y of the cell's top-left; text, font (as the
//                                   device holds it) and textColor are set, with bkMode/bkColor
struct DcRecord {
    QByteArray op;
    std::vector<int> args;
    // The binary raster operation for figures, the ternary one for PatBlt and the blits.
    DWORD rop = 0;
    CPen pen;
    CBrush brush;
    int bkMode = OPAQUE;
    COLORREF bkColor = 0;
    int stretchMode = BLACKONWHITE;
    QSize sourceSize;
    std::optional<QRegion> clip;
    CString text;
    LOGFONT font;
    COLORREF textColor = 0;

    std::vector<CPoint> Points() const;
    // The first four arguments as a rectangle.
    CRect Rect() const;
};

// What a back end implements. Everything arrives in device pixels with the state to use;
// a rectangle of a figure is normalised and still excludes its right and bottom edges.
class DcBackend {
public:
    virtual ~DcBackend();
    virtual DcDeviceInfo DeviceInfo() const = 0;
    virtual void Rectangle(const DcState& state, const CRect& rect) = 0;
    virtual void Ellipse(const DcState& state, const CRect& rect) = 0;
    virtual void Polygon(const DcState& state, const std::vector<CPoint>& points) = 0;
    virtual void Polyline(const DcState& state, const std::vector<CPoint>& points) = 0;
    virtual void PatBlt(const DcState& state, const CRect& rect, DWORD rop) = 0;
    // The source is in its own pixels; a negative extent on either side mirrors.
    virtual void StretchBlt(const DcState& state, const CRect& dest, const QImage& source, const CRect& sourceRect,
                            DWORD rop) = 0;
    // Text in the state's font and text colour with the top-left of its first cell at `at`,
    // turned by the font's escapement about that point; never empty.
    virtual void TextOut(const DcState& state, CPoint at, const CString& text) = 0;
    // The image drawn on, for back ends that have one (memory device contexts).
    virtual QImage* Image() { return nullptr; }
};

// GDI's device context. All coordinates are logical; with no origins set they are device
// pixels. The conventions kept:
// - Rectangle and Ellipse cover left..right-1 and top..bottom-1 with a one-pixel pen; with
//   the null pen the filled area is one pixel smaller on the right and bottom.
// - LineTo leaves out the end pixel of a one-pixel line; Polygon closes itself and fills
//   in alternate mode.
// - Styled one-pixel pens fill their gaps with the background colour in OPAQUE mode.
// - SelectObject copies the object in and returns the one it replaces.
// - TextOut places the top-left of the first character cell at its point (GDI's default
//   TA_TOP | TA_LEFT) and turns the text about it by the font's escapement; in OPAQUE mode the
//   cells are first filled with the background colour. Raster operations do not apply to text.
// - Text extents are the sums of whole-pixel character advances (no kerning, no shaping), so
//   a string measured in pieces measures the same as whole; their height is tmHeight.
class CDC {
public:
    explicit CDC(std::unique_ptr<DcBackend> backend);
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Objects and state.
    CPen SelectObject(const CPen& pen);
    CBrush SelectObject(const CBrush& brush);
    // A null font selects nothing and answers a null font.
    CFont SelectObject(const CFont& font);
    // The old object of the same kind; a null object selects nothing and answers null.
    CGdiObject SelectObject(const CGdiObject& object);
    CGdiObject SelectStockObject(int index) { return SelectObject(GetStockObject(index)); }
    const CPen& GetCurrentPen() const { return m_state.pen; }
    const CBrush& GetCurrentBrush() const { return m_state.brush; }
    const CFont& GetCurrentFont() const { return m_state.font; }

    // SaveDC answers the new depth (1 for the first save), 0 on failure. RestoreDC takes a
    // depth from SaveDC or a negative count back from the newest (-1 the newest); states
    // saved after the restored one are dropped. False for a depth that is not saved.
    int SaveDC();
    bool RestoreDC(int savedDc);

    int SetROP2(int mode);
    int GetROP2() const { return m_state.rop2; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_state.bkMode; }
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_state.bkColor; }
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_state.textColor; }
    int SetStretchBltMode(int mode);
    int GetStretchBltMode() const { return m_state.stretchMode; }

    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(CPoint p) { return SetViewportOrg(p.x, p.y); }
    CPoint OffsetViewportOrg(int dx, int dy);
    CPoint GetViewportOrg() const { return m_state.viewportOrg; }
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(CPoint p) { return SetWindowOrg(p.x, p.y); }
    CPoint GetWindowOrg() const { return m_state.windowOrg; }

    // Clipping: SelectClipRgn takes a region in device pixels (a copy; nullptr removes the
    // clipping); IntersectClipRect a rectangle in logical ones. Both answer the region kind.
    int SelectClipRgn(const CRgn* region);
    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(const CRect& rect) { return IntersectClipRect(rect.left, rect.top, rect.right, rect.bottom); }
    // The clipping area's bounds in logical pixels (the whole device when not clipped).
    int GetClipBox(CRect* rect) const;

    int GetDeviceCaps(int index) const;
    bool IsPrinting() const;

    // Figures.
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(CPoint p) { return MoveTo(p.x, p.y); }
    bool LineTo(int x, int y);
    bool LineTo(CPoint p) { return LineTo(p.x, p.y); }
    CPoint GetCurrentPosition() const { return m_state.position; }
    bool Rectangle(int left, int top, int right, int bottom);
    bool Rectangle(const CRect& rect) { return Rectangle(rect.left, rect.top, rect.right, rect.bottom); }
    bool Ellipse(int left, int top, int right, int bottom);
    bool Ellipse(const CRect& rect) { return Ellipse(rect.left, rect.top, rect.right, rect.bottom); }
    // Fewer than two points draw nothing and answer false.
    bool Polygon(const CPoint* points, int count);
    bool Polyline(const CPoint* points, int count);

    // Fills with the brush and PATCOPY, whatever the selected brush and ROP2.
    void FillRect(const CRect& rect, const CBrush& brush);
    // Fills with a colour; as MFC's does, this leaves the background colour set to it.
    void FillSolidRect(const CRect& rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
    {
        FillSolidRect(CRect(x, y, x + cx, y + cy), color);
    }

    // Raster operations with the selected brush as the pattern.
    bool PatBlt(int x, int y, int width, int height, DWORD rop);
    // Blits from an image (any format; converted as needed). Stretching is nearest-neighbour.
    bool BitBlt(int x, int y, int width, int height, const QImage& source, int xSrc, int ySrc, DWORD rop);
    bool StretchBlt(int x, int y, int width, int height, const QImage& source, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, DWORD rop);
    // GDI's argument order; the source rectangle is counted from the image's top row.
    int StretchDIBits(int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                      int srcHeight, const QImage& source, DWORD rop);

    // Text. The extents and metrics come from the metrics provider for the selected font; a
    // negative count or a null text answers false (a zero extent) and draws nothing.
    bool GetTextMetrics(TEXTMETRIC* metrics) const;
    CSize GetTextExtent(const char* text, int count) const;
    CSize GetTextExtent(const CString& text) const
    {
        return GetTextExtent(text.constData(), static_cast<int>(text.size()));
    }
    bool GetTextExtentPoint32(const char* text, int count, CSize* size) const;
    bool TextOut(int x, int y, const char* text, int count);
    bool TextOut(int x, int y, const CString& text)
    {
        return TextOut(x, y, text.constData(), static_cast<int>(text.size()));
    }

    // The image a memory device context draws into; nullptr for other devices.
    QImage* GetImage() { return m_backend->Image(); }
    DcBackend& Backend() { return *m_backend; }

    // Logical to device pixels with the present origins.
    CPoint LPtoDP(CPoint p) const;
    CRect LPtoDP(const CRect& r) const;
    std::vector<CPoint> LPtoDP(const CPoint* points, int count) const;

private:
    std::unique_ptr<DcBackend> m_backend;
    DcState m_state;
    std::vector<DcState> m_saved;
};

// A device context on a QImage (Format_RGB32; another format is converted in place). Every
// raster operation is bit-exact here. The resolution is the image's own when it has one,
// else 96 dots per inch.
class CImageDC : public CDC {
public:
    explicit CImageDC(QImage& image, bool printing = false);
    CImageDC(QImage& image, int dpiX, int dpiY, bool printing = false);
};

// A device context on a painter that the caller began on a printer, a PDF page or another
// paint device. Figures and SRCCOPY blits are as on the raster back end; raster operations
// that read the destination cannot be done on such devices and are dropped (binary ROPs
// other than R2_COPYPEN, PATINVERT, DSTINVERT), except SRCAND, which is approximated by
// multiplying, as a printer driver would. BLACKNESS, WHITENESS and PATCOPY fill.
class CPainterDC : public CDC {
public:
    CPainterDC(QPainter& painter, const DcDeviceInfo& device);
};

// A device context that draws nothing and records every drawing call, for tests.
class CRecordingDC : public CDC {
public:
    explicit CRecordingDC(const DcDeviceInfo& device = DcDeviceInfo());
    const std::vector<DcRecord>& Records() const;
    // Only the records of one operation, in order.
    std::vector<DcRecord> Records(const QByteArray& op) const;
    void ClearRecords();
    void SetDeviceInfo(const DcDeviceInfo& device);

private:
    class DcRecorder* m_recorder;
};
