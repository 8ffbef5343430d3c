/*
 * Draws, stores, copies and toggles a check mark: a tick in a rectangle whose one piece of extra
 * state is m_checked. A press sets the shared clicked flag, a move clears it, and a release that
 * still finds it set flips the state, as a typed space does. Records and data blocks are checked
 * before any member changes, and reading either one also sets the program-wide unit size. Screen
 * drawing feeds rememberedWidth, from which the constructor taking a point sizes the next mark.
 */
#include "objects/TranspCheckMark.h"

#include "platform/Archive.h"
#include "platform/DeviceContext.h"
#include "foundation/ErrorLog.h"
#include "foundation/MyProcs.h"
#include "platform/ProcessState.h"

#include <algorithm>

namespace {
// The last field sits at offset 56; the bytes no field uses stay zero because NewRecord clears the
// buffer. The version below is stamped on data blocks as well as records.
constexpr std::int32_t kRecordSize = 64;
constexpr std::int32_t kRecordVersion = 2;
constexpr std::size_t kObDataSize = 56;
// Version 1 blocks end before the checked field.
constexpr std::size_t kObDataV1Size = 48;

// Inches; every screen draw of the focused check mark sets it, new ones take it.
ProcessGlobal<double> rememberedWidth(0.1);
// Set by a press on a check mark and cleared by any move: a press and release with no move
// between them is a click.
ProcessGlobal<bool> clicked(false);
}

CTranspCheckMark::CTranspCheckMark(CViewHost* view, int page) : CTranspGraphClass(view, page) {}

CTranspCheckMark::CTranspCheckMark(CViewHost* view, int x, int y, COLORREF color, int lineWidth, int page)
    : CTranspGraphClass(view, page)
{
    DEF_TRY
    m_color = color;
    m_lineWidth = lineWidth;
    // Square, whatever the height of the last focused check mark was.
    int w = std::clamp(Round(rememberedWidth.get() / GetTextunitSize()), -MAX_COORDINATE, MAX_COORDINATE);
    // The remembered width is in inches, so with a unit of 0.001 inch the initial 0.1 gives w =
    // 100. That is then converted to page pixels, because the minimum is a pixel count; a mark
    // that would be too small takes the minimum converted back to text units.
    CPoint pixels(w, w);
    UnitToPagePt(&pixels);
    if (pixels.x < MIN_PAGE_PIXELS) {
        CPoint minimum(MIN_PAGE_PIXELS, MIN_PAGE_PIXELS);
        PageToUnitPt(&minimum);
        w = minimum.x;
    }
    m_rect = CRect(x, y, x + w, y + w);
    DEF_CATCH("CTranspCheckMark::CTranspCheckMark 2")
}

CTranspCheckMark::CTranspCheckMark(CViewHost* view, CRect rect, COLORREF color, int lineWidth, int page)
    : CTranspGraphClass(view, page)
{
    m_rect = rect;
    m_color = color;
    m_lineWidth = lineWidth;
}

CTranspCheckMark::CTranspCheckMark(CViewHost* view, const CMemBlock& block, int x, int y, int page)
    : CTranspGraphClass(view, page)
{
    DEF_TRY
    if (!SetObData(block) || !FitsAt(m_rect, x, y)) {
        // A constructor has no result to return, so a refusal is left in this flag, which the
        // caller must test before keeping the object.
        SetObDataRefused(true);
        return;
    }
    m_rect.OffsetRect(x - m_rect.left, y - m_rect.top);
    DEF_CATCH("CTranspCheckMark::CTranspCheckMark 4")
}

void CTranspCheckMark::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CMemBlock record = NewRecord(kRecordSize, kRecordVersion);
        PutInt32(record, 16, m_rect.left);
        PutInt32(record, 20, m_rect.top);
        PutInt32(record, 24, m_rect.right);
        PutInt32(record, 28, m_rect.bottom);
        PutInt32(record, 32, static_cast<std::int32_t>(m_color));
        PutInt32(record, 36, m_lineWidth);
        PutInt32(record, 40, m_page);
        PutInt32(record, 56, m_checked ? 1 : 0);
        StoreRecord(ar, record);
        return;
    }
    // A record shorter than kRecordSize is padded with zeros, so a missing checked field would
    // read as unchecked; the version test at the end prevents that.
    const CMemBlock record = LoadRecord(ar, kRecordSize);
    const CRect rect(GetInt32(record, 16), GetInt32(record, 20), GetInt32(record, 24), GetInt32(record, 28));
    // Comes before the first assignment, so a throw leaves both the object and the unit size as
    // they were.
    if (!IsValidCoordinates(rect))
        throw CArchiveException(CArchiveException::badSchema);
    SetTextunitSize(RecordUnitSize(record));
    m_rect = rect;
    m_color = static_cast<COLORREF>(GetInt32(record, 32));
    m_lineWidth = GetInt32(record, 36);
    m_page = GetInt32(record, 40);
    // Version 1 had no checked field; such marks keep the constructor's checked state.
    if (RecordVersion(record) >= 2)
        m_checked = GetInt32(record, 56) != 0;
}

void CTranspCheckMark::Draw(CDC* dc, bool printing, const CPoint* resolution)
{
    DEF_TRY
    if (!dc)
        return;
    CRect r = ToDrawRect(dc, printing, resolution, m_rect);
    const int penWidth = DrawPenWidth(dc, printing, resolution);
    r.NormalizeRect();
    if (m_checked && r.Height() > 3 && r.Width() > 3) {
        CRect tick = r;
        tick.DeflateRect(3, 3);
        DrawCheckMark(dc, tick, penWidth, m_color);
    }
    // Paper and PDF output get the tick alone; an unchecked mark therefore prints nothing.
    if (printing)
        return;
    // The hollow brush keeps the frame from painting over the tick already drawn inside it.
    const CPen oldPen = dc->SelectObject(CPen(PS_DOT, 1, RGB(0, 0, 0)));
    const CGdiObject oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
    dc->Rectangle(r);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    DrawMarks(dc, FramePoints(r, false));
    if (!m_selected && m_focused)
        rememberedWidth = m_rect.Width() * GetTextunitSize();
    DEF_CATCH("CTranspCheckMark::Draw")
}

void CTranspCheckMark::DrawOnPDFPage(CDC* dc, CPDFDocumentDriver*, const int*)
{
    // Takes the printing path of Draw; the null resolution means the device's own is used.
    DEF_TRY
    Draw(dc, true, nullptr);
    DEF_CATCH("CTranspCheckMark::DrawOnPDFPage")
}

void CTranspCheckMark::DrawCheckMark(CDC* dc, CRect r, int penWidth, COLORREF color)
{
    DEF_TRY
    if (!dc)
        return;
    // The tick fills the largest square that fits, centred in r, and both strokes start at the low
    // point (x0 + t, y0). For r of 30 by 18, s = 18 and x0 = left + 6, with t = 6, u = 12 and k =
    // 3: the short stroke rises 6 while going 3 left, the long one rises 12 while going 12 right.
    // As t + u never exceeds s, the tick stays within the square's width.
    const int width = r.Width();
    const int height = r.Height();
    const int s = width < height ? width : height;
    const int x0 = r.left + (width - s) / 2;
    const int y0 = r.bottom - (height - s) / 2;
    const CPen oldPen = dc->SelectObject(CPen(PS_SOLID, penWidth, color));
    const CBrush oldBrush = dc->SelectObject(CBrush(color));
    const int t = s / 3;
    const int u = (2 * s) / 3;
    const int k = (3 * t) / 5;
    const CPoint shortStroke[4] = {{x0 + t, y0}, {x0 + t, y0 - 1}, {x0 + t - k, y0 - 1 - t}, {x0 + t - k, y0 - t}};
    const CPoint longStroke[4] = {{x0 + t, y0}, {x0 + t, y0 - 1}, {x0 + t + u, y0 - 1 - u}, {x0 + t + u, y0 - u}};
    dc->Polygon(shortStroke, 4);
    dc->Polygon(longStroke, 4);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    DEF_CATCH("CTranspCheckMark::DrawCheckMark")
}

HITCODE CTranspCheckMark::GetCapture(CPoint* point)
{
    // Hits from HIT_LEFT to HIT_BOTTOM count as the body, matching Draw, which asks FramePoints
    // for corner marks without the edge middles.
    DEF_TRY
    const HITCODE code = CTranspGraphClass::GetCapture(point);
    return code >= HIT_LEFT && code <= HIT_BOTTOM ? HIT_BODY : code;
    DEF_CATCH("CTranspCheckMark::GetCapture")
    return HIT_NONE;
}

bool CTranspCheckMark::OnLButtonDown(unsigned flags, CPoint point)
{
    clicked = true;
    return CTranspGraphClass::OnLButtonDown(flags, point);
}

// The view passes hover moves too, so a press after a hover still counts as a click.
bool CTranspCheckMark::OnMouseMove(unsigned flags, CPoint point)
{
    clicked = false;
    return CTranspGraphClass::OnMouseMove(flags, point);
}

void CTranspCheckMark::OnLButtonUp(unsigned flags, CPoint point)
{
    // The flag is shared by all check marks, not kept per object. The state flips before the base
    // class handles the release.
    DEF_TRY
    if (clicked.get())
        InvertState();
    CTranspGraphClass::OnLButtonUp(flags, point);
    DEF_CATCH("CTranspCheckMark::OnLButtonUp")
}

void CTranspCheckMark::OnChar(unsigned ch, unsigned, unsigned)
{
    if (ch == ' ')
        InvertState();
}

void CTranspCheckMark::InvertState()
{
    DEF_TRY
    m_checked = !m_checked;
    SetModified();
    Repaint();
    DEF_CATCH("CTranspCheckMark::InvertState")
}

// The layout differs from the record's: here the line width precedes the colour, and the page is
// left out because the paste constructor is given one.
CMemBlock CTranspCheckMark::GetObData()
{
    DEF_TRY
    CMemBlock block = NewObData(kObDataSize, OBDATA_CHECKMARK, kRecordVersion);
    PutInt32(block, 24, m_rect.left);
    PutInt32(block, 28, m_rect.top);
    PutInt32(block, 32, m_rect.right);
    PutInt32(block, 36, m_rect.bottom);
    PutInt32(block, 40, m_lineWidth);
    PutInt32(block, 44, static_cast<std::int32_t>(m_color));
    PutInt32(block, 48, m_checked ? 1 : 0);
    return block;
    DEF_CATCH("CTranspCheckMark::GetObData")
    return CMemBlock();
}

bool CTranspCheckMark::SetObData(const CMemBlock& block)
{
    if (!CheckObData(block, OBDATA_CHECKMARK, kObDataV1Size))
        return false;
    // CheckObData only guarantees the 48 bytes of version 1. A later version must also hold the
    // checked field, so a version 2 block of 48 bytes is refused, while a version 1 block of that
    // size is taken and leaves m_checked alone.
    const bool hasChecked = ObDataVersion(block) > 1;
    if (hasChecked && block.Size() < kObDataSize)
        return false;
    const CRect rect(GetInt32(block, 24), GetInt32(block, 28), GetInt32(block, 32), GetInt32(block, 36));
    if (!IsValidCoordinates(rect))
        return false;
    SetTextunitSize(ObDataUnitSize(block));
    m_rect = rect;
    m_lineWidth = GetInt32(block, 40);
    m_color = static_cast<COLORREF>(GetInt32(block, 44));
    if (hasChecked)
        m_checked = GetInt32(block, 48) != 0;
    return true;
}

std::unique_ptr<UndoState> CTranspCheckMark::GetUndoState()
{
    DEF_TRY
    auto state = std::make_unique<CheckMarkUndoState>();
    // Only the checked state is recorded here, so restoring this state does not touch the
    // rectangle, colour or width.
    state->checked = m_checked;
    return state;
    DEF_CATCH("CTranspCheckMark::GetUndoState")
    return nullptr;
}

void CTranspCheckMark::SetUndoState(const UndoState* state)
{
    // The cast yields null for a null state or one of another class, and the mark then stays
    // unchanged.
    if (const auto* s = dynamic_cast<const CheckMarkUndoState*>(state))
        m_checked = s->checked;
}
