/*
 * Keeps text in a box of fixed size that clips and scrolls it, by joining a text part and a
 * graphic part that each hold their own view, page, focus and selection state. Calls that change
 * such state are therefore passed to both, while mouse events go to one: the graphic part for
 * sizing handles, the text part for the rest. The box in m_rect is the source of the geometry, and
 * m_position is derived from it before each drawing. On the screen a focused field is first laid
 * out without drawing its lines, to find the caret and adjust m_scroll, and then drawn at the
 * scrolled position.
 */
#include "objects/TranspTextField.h"

#include "platform/Archive.h"
#include "platform/Cursors.h"
#include "platform/DeviceContext.h"
#include "foundation/ErrorLog.h"
#include "foundation/UtilFn.h"

#include <algorithm>

namespace {
// Byte offsets in the archive record and in the object block, which are laid out differently. A
// rectangle is four 32-bit values, so the box at 16 ends where the font starts at 32, and the one
// at 108 ends where the text part starts at 124. Moving an offset makes data already stored
// unreadable.
constexpr std::size_t kBoxAt = 16;
constexpr std::size_t kFontAt = 32;
constexpr std::size_t kBlockBoxAt = 108;
constexpr std::size_t kBlockTextAt = 124;
// The header strip: its width, and its gap to the frame (a handle square and one more pixel).
constexpr int kHeaderWidth = 24;
constexpr int kHeaderGap = CTranspGraphClass::HANDLE_SIZE + 1;

void putRect(CMemBlock& b, std::size_t at, const CRect& r)
{
    const std::int32_t v[4] = {r.left, r.top, r.right, r.bottom};
    b.WriteRaw(at, v, sizeof v);
}

// Reads the values in the order putRect writes them. They are taken as stored, so both callers
// check them with IsValidCoordinates before they reach m_rect.
CRect getRect(const CMemBlock& b, std::size_t at)
{
    std::int32_t v[4] = {};
    b.ReadRaw(at, v, sizeof v);
    return CRect(v[0], v[1], v[2], v[3]);
}
}

CTranspTextField::CTranspTextField() : CTranspText(nullptr, 0), CTranspGraphClass(nullptr, 0) {}

CTranspTextField::CTranspTextField(CViewHost* view, int x, int y, const TEXTSTYLE* style, const char* text, int page,
                                   bool setFontHeight)
    : CTranspText(view, x, y, style, text, page, setFontHeight), CTranspGraphClass(view, page)
{
    DEF_TRY
    const int line = LineHeightInUnits();
    // A new field is three line heights wide and one high: at (100, 200) with a line of 40 it
    // spans 100 to 220 and 200 to 240.
    m_rect = CRect(x, y, x + 3 * line, y + line);
    DEF_CATCH("CTranspTextField::CTranspTextField 2")
}

CTranspTextField::CTranspTextField(CViewHost* view, const CMemBlock& block, int x, int y, int page)
    : CTranspText(view, page), CTranspGraphClass(view, page)
{
    DEF_TRY
    if (!SetObData(block) || !FitsAt(m_rect, x, y)) {
        // A block that is refused, or whose box does not fit at the target, leaves a field marked
        // as refused that shows the placeholder. FitsAt has to come second, since SetObData is
        // what fills m_rect.
        CTranspText::SetObDataRefused(true);
        m_edit.SetPlaceholder();
        return;
    }
    // Moves the box without changing its size: 10, 20, 110, 70 placed at (50, 50) shifts by 40 and
    // 30 and becomes 50, 50, 150, 100.
    m_rect.OffsetRect(x - m_rect.left, y - m_rect.top);
    DEF_CATCH("CTranspTextField::CTranspTextField 3")
}

// ---------------------------------------------------------------------------------------
// Record and block

void CTranspTextField::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CMemBlock record = NewRecord(RECORD_SIZE, 1);
        putRect(record, kBoxAt, m_rect);
        StoreWithText(ar, record, kFontAt);
        return;
    }
    const CMemBlock record = LoadRecord(ar, RECORD_SIZE);
    const CRect box = getRect(record, kBoxAt);
    // The check comes before anything is taken over, and m_rect is set only after the text has
    // been read, so an exception up to that point leaves the field as it was.
    if (!IsValidCoordinates(box))
        throw CArchiveException(CArchiveException::badSchema);
    CString text;
    ReadString(ar, text);
    m_rect = box;
    TakeLoaded(record, kFontAt, text);
    // Both bases have a page of their own; the graphic part takes over the one the text part holds
    // after loading.
    CTranspGraphClass::m_page = CTranspText::m_page;
    // Set after TakeLoaded so that it overrides the loaded style: hit testing and scrolling here
    // work for horizontal lines alone.
    m_style.orientation = TEXT_HORIZONTAL;
}

// The text part starts at kBlockTextAt, which leaves room for the box to be written in front of
// it.
CMemBlock CTranspTextField::GetObData()
{
    DEF_TRY
    CMemBlock block = TextObData(OBDATA_TEXTFIELD, kBlockTextAt);
    putRect(block, kBlockBoxAt, m_rect);
    return block;
    DEF_CATCH("CTranspTextField::GetObData")
    return CMemBlock();
}

// Both checks come before the first change, so a false result from them means the field still has
// its old text and box.
bool CTranspTextField::SetObData(const CMemBlock& block)
{
    DEF_TRY
    if (!CheckObData(block, OBDATA_TEXTFIELD, kBlockTextAt))
        return false;
    const CRect box = getRect(block, kBlockBoxAt);
    if (!IsValidCoordinates(box))
        return false;
    TakeTextBlock(block, kBlockTextAt);
    m_rect = box;
    return true;
    DEF_CATCH("CTranspTextField::SetObData")
    return false;
}

// ---------------------------------------------------------------------------------------
// Geometry

int CTranspTextField::LineHeightInUnits()
{
    return CTranspText::ClientDeltaToUnits(CPoint(0, 0), CPoint(0, GetStringSize("").cy)).cy;
}

CPoint CTranspTextField::TextOrigin() { return CPoint(m_rect.left, m_rect.top + LineHeightInUnits()); }

void CTranspTextField::GetTextRect(CRect* out)
{
    DEF_TRY
    if (!out)
        return;
    // The rectangle is the box itself, not the extent of the text, so long text does not enlarge
    // it and inherited code that asks for it works within the frame.
    CRect r = m_rect;
    CTranspText::UnitToPageRc(&r);
    CTranspText::PageToClientRc(&r);
    *out = r;
    DEF_CATCH("CTranspTextField::GetTextRect")
}

void CTranspTextField::GetHeaderRect(CRect* out)
{
    DEF_TRY
    if (!out)
        return;
    CRect r;
    GetTextRect(&r);
    *out = CRect(r.left - kHeaderGap - kHeaderWidth, r.top - 1, r.left - kHeaderGap, r.bottom + 1);
    DEF_CATCH("CTranspTextField::GetHeaderRect")
}

void CTranspTextField::GetBoundsRect(CRect* out)
{
    DEF_TRY
    if (!out)
        return;
    GetTextRect(out);
    // Leaves room around the box for the sizing handles, which reach beyond its edges.
    out->InflateRect(HANDLE_SIZE, HANDLE_SIZE);
    DEF_CATCH("CTranspTextField::GetBoundsRect")
}

void CTranspTextField::GetRepaintRect(CRect* out)
{
    DEF_TRY
    if (!out)
        return;
    CRect bounds;
    CRect header;
    GetBoundsRect(&bounds);
    GetHeaderRect(&header);
    // The header stands apart from the frame, so both are joined before the margin is added;
    // otherwise moving the field could leave parts of the strip behind.
    out->UnionRect(bounds, header);
    out->InflateRect(HANDLE_SIZE / 2 + 1, HANDLE_SIZE / 2 + 1);
    DEF_CATCH("CTranspTextField::GetRepaintRect")
}

void CTranspTextField::GetAlignRect(CRect* out)
{
    if (out)
        *out = m_rect;
}

void CTranspTextField::GetPasteRefPoints(CRect* out) { CTranspGraphClass::GetPasteRefPoints(out); }

bool CTranspTextField::PtInBox(CPoint* point)
{
    DEF_TRY
    if (!point)
        return false;
    CRect bounds;
    CRect header;
    GetBoundsRect(&bounds);
    GetHeaderRect(&header);
    CRect all;
    // The union also covers the gap between header and frame, so the pointer stays in the box
    // while it crosses from one to the other.
    all.UnionRect(bounds, header);
    return all.PtInRect(*point);
    DEF_CATCH("CTranspTextField::PtInBox")
    return false;
}

CPoint CTranspTextField::GetCaretPosFromPoint(CPoint point)
{
    DEF_TRY
    CRect r;
    GetTextRect(&r);
    const int n = m_edit.GetLineCount();
    // The height comes from the font, not from the rectangle divided by the lines as in the base,
    // because this box does not grow with its text.
    const int lineHeight = GetStringSize("").cy;
    if (n == 0 || lineHeight <= 0)
        return CPoint(0, 0);
    // The text is drawn moved by the scroll offset, so the point is moved back by it.
    CPoint scroll = m_scroll;
    CTranspText::UnitToPagePt(&scroll);
    CTranspText::PageToViewPt(&scroll);
    const int x = point.x - r.left - scroll.x;
    const int y = point.y - r.top - scroll.y;
    // Points above the text go to the first line and those below to the last: with 3 lines of 20
    // pixels, y 75 gives 3 and is brought down to 2.
    const int line = std::clamp(y / lineHeight, 0, n - 1);
    return CPoint(ColumnAt(line, x, r.Width()), line);
    DEF_CATCH("CTranspTextField::GetCaretPosFromPoint")
    return CPoint(0, 0);
}

void CTranspTextField::Resize(int dx, int dy)
{
    DEF_TRY
    CTranspGraphClass::Resize(dx, dy);
    // Dragging an edge past the opposite one makes a size negative. If the right edge of a box
    // from 10 to 50 ends at -10, the width is -20; the box becomes -10 to 10 and the hit code is
    // mirrored, so the drag goes on with the edge now under the pointer.
    const bool flippedH = m_rect.Width() < 0;
    const bool flippedV = m_rect.Height() < 0;
    if (flippedH || flippedV) {
        m_rect.NormalizeRect();
        m_hitCode = MirrorHitCode(m_hitCode, flippedH, flippedV);
    }
    DEF_CATCH("CTranspTextField::Resize")
}

// ---------------------------------------------------------------------------------------
// Both parts

void CTranspTextField::SetFocused(bool focused)
{
    // Each part keeps its own focus flag and the drawing reads both, so setting one alone would
    // leave them out of step.
    CTranspText::SetFocused(focused);
    CTranspGraphClass::SetFocused(focused);
}

void CTranspTextField::SetSelected(bool selected)
{
    CTranspText::SetSelected(selected);
    CTranspGraphClass::SetSelected(selected);
}

void CTranspTextField::SetParentView(CViewHost* view)
{
    CTranspText::SetParentView(view);
    CTranspGraphClass::SetParentView(view);
}

void CTranspTextField::SetObjectName(const char* name)
{
    CTranspText::SetObjectName(name);
    CTranspGraphClass::SetObjectName(name);
}

void CTranspTextField::RefreshView() { CTranspText::Repaint(); }

// Records text, caret, box and style together, so that undoing a resize and undoing an edit use
// the same kind of state. The scroll offset is left out, as drawing works it out again.
std::unique_ptr<UndoState> CTranspTextField::GetUndoState()
{
    DEF_TRY
    auto state = std::make_unique<CTextFieldUndoElement>();
    state->text = GetText();
    const CPoint caret = m_edit.GetCaretPos();
    state->caretColumn = caret.x;
    state->caretLine = caret.y;
    state->box = m_rect;
    state->style = m_style;
    return state;
    DEF_CATCH("CTranspTextField::GetUndoState")
    return nullptr;
}

void CTranspTextField::SetUndoState(const UndoState* state)
{
    DEF_TRY
    const auto* s = dynamic_cast<const CTextFieldUndoElement*>(state);
    if (!s)
        return;
    // The text goes back first, because the saved caret refers to a line and column in it.
    SetText(s->text.constData(), false);
    m_edit.SetCaretPos(CPoint(s->caretColumn, s->caretLine));
    m_rect = s->box;
    m_style = s->style;
    DEF_CATCH("CTranspTextField::SetUndoState")
}

// ---------------------------------------------------------------------------------------
// Mouse: the frame's edges and corners size it, the rest edits the text

namespace {
bool isSizingHandle(HITCODE code) { return code != HIT_NONE && code != HIT_BODY; }
}

bool CTranspTextField::OnLButtonDown(unsigned flags, CPoint point)
{
    // Handles are tested first, so a press on one sizes the field even where it also touches the
    // text part's area.
    DEF_TRY
    if (isSizingHandle(CTranspGraphClass::GetCapture(&point)))
        return CTranspGraphClass::OnLButtonDown(flags, point);
    return CTranspText::OnLButtonDown(flags, point);
    DEF_CATCH("CTranspTextField::OnLButtonDown")
    return false;
}

bool CTranspTextField::OnMouseMove(unsigned flags, CPoint point)
{
    // During a sizing drag the stored code decides, so the drag continues when the pointer slips
    // off the handle; otherwise the code under the pointer counts.
    DEF_TRY
    const HITCODE hit = m_hitCode != HIT_NONE ? m_hitCode : CTranspGraphClass::GetCapture(&point);
    if (isSizingHandle(hit))
        return CTranspGraphClass::OnMouseMove(flags, point);
    const bool keep = CTranspText::OnMouseMove(flags, point);
    CRect header;
    GetHeaderRect(&header);
    if (CTranspText::m_tracking && !header.PtInRect(point) && CTranspText::m_view)
        CTranspText::m_view->SetCursor(LoadStandardCursor(IDC_IBEAM));
    return keep;
    DEF_CATCH("CTranspTextField::OnMouseMove")
    return false;
}

void CTranspTextField::OnLButtonUp(unsigned flags, CPoint point)
{
    // The hit code still shows which part took the press, and that part has to receive the release
    // to end its drag.
    if (m_hitCode != HIT_NONE)
        CTranspGraphClass::OnLButtonUp(flags, point);
    else
        CTranspText::OnLButtonUp(flags, point);
}

// ---------------------------------------------------------------------------------------
// Drawing

void CTranspTextField::DrawOnPDFPage(CDC*, CPDFDocumentDriver* driver, const int*)
{
    CreateOnPDFPage(driver, true);
}

void CTranspTextField::Draw(CDC* dc, bool printing, const CPoint* resolution)
{
    DEF_TRY
    if (printing)
        DrawPrint(dc, resolution);
    else
        DrawOnScreen(dc);
    DEF_CATCH("CTranspTextField::Draw")
}

// Shifts the text just far enough to bring the caret box c, measured without scrolling, into the
// field. For a field from 0 to 100, a caret ending at 130 sets m_scroll.x to -30; if the caret
// then goes back to 20 it would appear at -10, so the offset becomes -20.
void CTranspTextField::ScrollToCaret(const CRect& c)
{
    const CRect& b = m_rect;
    if (b.right < m_scroll.x + c.right)
        m_scroll.x = b.right - c.right;
    else if (m_scroll.x + c.left < b.left)
        m_scroll.x = b.left - c.left;
    // The top edge has priority. The test on b.top in the second case stops a caret taller than
    // the field from being pushed up: in a field from 0 to 10, a caret from 0 to 20 stays at the
    // top instead of changing place at each drawing.
    if (m_scroll.y + c.top < b.top)
        m_scroll.y = b.top - c.top;
    else if (b.bottom < m_scroll.y + c.bottom && b.top < m_scroll.y + c.top)
        m_scroll.y = b.bottom - c.bottom;
}

void CTranspTextField::DrawOnScreen(CDC* dc)
{
    if (!dc)
        return;
    CViewHost* view = CTranspText::m_view;
    const bool focused = CTranspText::m_focused;
    const bool viewFocused = view && view->HasFocus();
    const int saved = dc->SaveDC();
    if (focused && viewFocused)
        view->HideCaret();
    CRect text;
    GetTextRect(&text);
    if (CTranspGraphClass::m_focused) {
        CRect header;
        GetHeaderRect(&header);
        CRect frame = text;
        frame.InflateRect(1, 1);
        // Both rectangles are in client coordinates, but the device context draws in view
        // coordinates, so they are converted by way of the page.
        for (CRect* r : {&header, &frame}) {
            CTranspText::ClientToPageRc(r);
            CTranspText::PageToViewRc(r);
        }
        dc->SelectObject(CPen(PS_DOT, 1, m_color));
        dc->SelectStockObject(NULL_BRUSH);
        dc->Rectangle(header);
        dc->Rectangle(frame);
    } else {
        // Without the focus the text goes back to its unscrolled place.
        m_scroll = CPoint();
    }
    CRgn clip;
    clip.CreateRectRgnIndirect(text);
    dc->SelectClipRgn(&clip);
    // Set afresh at each drawing, so the scroll offset added below does not build up from one
    // drawing to the next.
    m_position = TextOrigin();
    if (focused && viewFocused) {
        CRect caret;
        // With flags of 0 and no frame this pass draws no lines and places no caret; it reports
        // where the caret would be without scrolling. The box is then converted to units, in which
        // m_scroll and m_rect are kept.
        DrawOnView(dc, false, 0, &caret);
        CTranspText::ClientToPageRc(&caret);
        CTranspText::PageToUnitRc(&caret);
        ScrollToCaret(caret);
        m_position.Offset(m_scroll.x, m_scroll.y);
    }
    DrawOnView(dc, false, DRAW_LINES | DRAW_CARET, nullptr);
    if (focused && !CTranspText::m_selected && viewFocused && (!IsSelection() || CTranspText::m_dragSource)) {
        // Only the part of the caret inside the frame shows.
        CCaret& caret = view->Caret();
        CRect visible;
        // A caret lying wholly inside is left as it was, and one wholly outside has no
        // intersection and is not resized here.
        if (visible.IntersectRect(caret.Rect(), text) && visible != caret.Rect()) {
            caret.Create(visible.Width(), visible.Height());
            caret.SetPos(visible.TopLeft());
            caret.Show();
        }
    }
    // Also drops the clip region, which has to happen before the outer frame is drawn, since that
    // lies outside the text rectangle.
    dc->RestoreDC(saved);

    CRect frame = text;
    frame.InflateRect(HANDLE_SIZE / 2 + 2, HANDLE_SIZE / 2 + 2);
    CTranspText::ClientToPageRc(&frame);
    CTranspText::PageToViewRc(&frame);
    if (CTranspText::m_selected) {
        DrawSelectFrame(dc, frame, true);
    } else if (focused) {
        DrawFocusFrame(dc, frame, true);
    } else {
        const int outline = dc->SaveDC();
        dc->SelectObject(CPen(PS_DOT, 1, m_color));
        dc->SelectStockObject(NULL_BRUSH);
        dc->Rectangle(frame);
        dc->RestoreDC(outline);
    }
}

void CTranspTextField::DrawPrint(CDC* dc, const CPoint* dpi)
{
    DEF_TRY
    if (!dc)
        return;
    // Printing borrows m_position for the text and puts it back afterwards, so the value used by
    // the screen is unchanged.
    const CPoint position = m_position;
    m_position = TextOrigin();
    CRect box = m_rect;
    UnitToDeviceRc(dc, &box, dpi);
    // A clip region is taken in device coordinates and ignores the viewport origin, so the origin
    // is added by hand; without it the clip would miss the text on a shifted page.
    box.OffsetRect(dc->GetViewportOrg());
    const int saved = dc->SaveDC();
    CRgn clip;
    clip.CreateRectRgnIndirect(box);
    dc->SelectClipRgn(&clip);
    // Gets the same resolution as the box above, so text and clip are scaled alike in a preview.
    DrawText(dc, dpi);
    dc->RestoreDC(saved);
    m_position = position;
    DEF_CATCH("CTranspTextField::DrawPrint")
}
