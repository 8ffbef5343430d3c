// The back end on a painter that the caller began: a printer, a PDF page, any paint device.
#include "platform/DcShared.h"

#include <QPainter>

namespace {

using namespace dc;

// A colour the raster operation gives whatever lies beneath; none when it reads the device.
std::optional<COLORREF> Rop2Color(int rop2, COLORREF color)
{
    // R2_NOP has no colour to paint. An operation that gets past this test ignores the
    // destination, so the 0 passed for it below cannot affect the result.
    if (Rop2UsesDest(rop2) || rop2 == R2_NOP)
        return std::nullopt;
    const std::uint32_t bits = Rop2(rop2, PixelBits(color), 0);
    // The bits are unpacked as 0xRRGGBB, while a COLORREF keeps red in its low byte: 0xFF8000
    // becomes RGB(255, 128, 0), stored as 0x0080FF.
    return RGB((bits >> 16) & 0xFF, (bits >> 8) & 0xFF, bits & 0xFF);
}

// Draws without reading back what is beneath, so operations that depend on it are skipped, except
// SRCAND, which is approximated. The painter is held by reference: it must outlive this object and
// be active during each drawing call.
class PainterBackend final : public FigureBackend {
public:
    PainterBackend(QPainter& painter, const DcDeviceInfo& device) : m_painter(painter), m_device(device) {}

    DcDeviceInfo DeviceInfo() const override { return m_device; }
    void PatBlt(const DcState& s, const CRect& r, DWORD rop) override;
    void StretchBlt(const DcState& s, const CRect& dest, const QImage& source, const CRect& sourceRect,
                    DWORD rop) override;
    void TextOut(const DcState& s, CPoint at, const CString& text) override
    {
        DrawTextRun(m_painter, s, at, text);
    }

private:
    // Saves the painter and applies the clip of the call; restores on leaving.
    struct Scope {
        Scope(QPainter& p, const DcState& s) : painter(p)
        {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            // Replaces whatever clip the caller's painter had; the restore in the destructor
            // brings that one back.
            if (s.clip)
                painter.setClipRegion(*s.clip);
        }
        ~Scope() { painter.restore(); }
        QPainter& painter;
    };
    void DrawFigure(const DcState& s, const FigureSpec& figure) override;

    QPainter& m_painter;
    DcDeviceInfo m_device;
};

void PainterBackend::DrawFigure(const DcState& s, const FigureSpec& figure)
{
    // Pen and brush are resolved separately, so a null pen still allows a fill and a null brush an
    // outline. A polyline has no inside and gets no brush.
    const std::optional<COLORREF> penColor = s.pen.IsNull() ? std::nullopt : Rop2Color(s.rop2, s.pen.color);
    const std::optional<COLORREF> brushColor =
        figure.kind == Figure::Polyline || s.brush.IsNull() ? std::nullopt : Rop2Color(s.rop2, s.brush.color);
    if (!penColor && !brushColor)
        return;
    // The fill comes first so that the outline lies on top of it.
    Scope scope(m_painter, s);
    if (brushColor)
        m_painter.fillPath(FillPath(figure, s.pen.IsNull()), ToQColor(*brushColor));
    if (penColor) {
        const QPainterPath outline = OutlinePath(figure, s.pen);
        // In OPAQUE mode the gaps of a styled pen show the background colour, so that stroke is
        // laid down before the pen's own.
        if (s.bkMode == OPAQUE && !StylePattern(s.pen).empty()) {
            if (const std::optional<COLORREF> gap = Rop2Color(s.rop2, s.bkColor))
                m_painter.strokePath(outline, StrokePen(s.pen, *gap, false));
        }
        m_painter.strokePath(outline, StrokePen(s.pen, *penColor, true));
    }
}

void PainterBackend::PatBlt(const DcState& s, const CRect& r, DWORD rop)
{
    // A null brush only stops operations that use the pattern; BLACKNESS, for one, still fills.
    if (Rop3UsesDest(rop) || (Rop3UsesPattern(rop) && s.brush.IsNull()))
        return;
    const std::uint32_t bits = Rop3(rop, PixelBits(s.brush.color), 0, 0);
    Scope scope(m_painter, s);
    m_painter.fillRect(QRect(r.left, r.top, r.Width(), r.Height()),
                       QColor((bits >> 16) & 0xFF, (bits >> 8) & 0xFF, bits & 0xFF));
}

void PainterBackend::StretchBlt(const DcState& s, const CRect& dest, const QImage& source, const CRect& sourceRect,
                                DWORD rop)
{
    if (!Rop3UsesSource(rop)) {
        // Without a source the mirroring has no meaning, and PatBlt takes width and height as they
        // are, so a negative extent is turned round first.
        CRect d = dest;
        d.NormalizeRect();
        PatBlt(s, d, rop);
        return;
    }
    // Bits 16 to 23 identify the ternary operation, so the rest of the code is ignored: SRCCOPY,
    // 0x00CC0020, compares as 0xCC.
    const bool copy = ((rop >> 16) & 0xFF) == ((SRCCOPY >> 16) & 0xFF);
    const bool andDest = ((rop >> 16) & 0xFF) == ((SRCAND >> 16) & 0xFF);
    if (!copy && !andDest)
        return;
    CRect d = dest;
    d.NormalizeRect();
    CRect sr = sourceRect;
    sr.NormalizeRect();
    // An axis is flipped when exactly one of its two extents is negative: widths of -100 and 50
    // mirror the image, -100 and -50 cancel out.
    const QImage part = source.copy(QRect(sr.left, sr.top, sr.Width(), sr.Height()))
                            .mirrored((dest.Width() < 0) != (sourceRect.Width() < 0),
                                      (dest.Height() < 0) != (sourceRect.Height() < 0));
    Scope scope(m_painter, s);
    // Printers cannot read back the page; multiplying gives SRCAND's result on white paper
    // and its darkening elsewhere.
    if (andDest)
        m_painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    m_painter.drawImage(QRect(d.left, d.top, d.Width(), d.Height()), part);
}

} // namespace

CPainterDC::CPainterDC(QPainter& painter, const DcDeviceInfo& device)
    : CDC(std::make_unique<PainterBackend>(painter, device))
{
}
