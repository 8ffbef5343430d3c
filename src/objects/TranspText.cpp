// The text box's model: construction, style, lines and positions, geometry and undo.
#include "objects/TranspText.h"

#include "foundation/ErrorLog.h"
#include "platform/FontMetrics.h"
#include "foundation/MyProcs.h"
#include "objects/TranspTextLayout.h"
#include "foundation/UtilFn.h"

#include <algorithm>

namespace {
// Measured in place of an empty text, so an empty line still has the font's height.
const CString kPlaceholder(1, kPlaceholderChar);

// lfHeight for a size in points, kept within the 32-bit field whatever a stored size says.
std::int32_t fontHeightFor(std::int32_t size)
{
    // A size of 12 gives -120, in the tenths of a point that CreatePointFontIndirect takes. The
    // product is made in 64 bits because ten times a large size would overflow 32.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(-10LL * size, INT32_MIN, INT32_MAX));
}
}

// ---------------------------------------------------------------------------------------
// Construction

CTranspText::CTranspText(CViewHost* view, int page) : CTranspBaseClass(view, page) {}

CTranspText::CTranspText(CViewHost* view, int x, int y, const TEXTSTYLE* style, const char* text, int page,
                         bool setFontHeight)
    : CTranspBaseClass(view, page)
{
    DEF_TRY
    m_position = CPoint(x, y);
    if (style)
        m_style = *style;
    if (setFontHeight)
        m_style.lf.lfHeight = fontHeightFor(m_style.size);
    // Zero lets the font mapper choose the width that goes with the height.
    m_style.lf.lfWidth = 0;
    if (text)
        SetText(text, false);
    else
        m_edit.SetPlaceholder();
    DEF_CATCH("CTranspText::CTranspText 2")
}

CTranspText::CTranspText(CViewHost* view, const CMemBlock& block, int x, int y, int page)
    : CTranspBaseClass(view, page)
{
    DEF_TRY
    m_position = CPoint(x, y);
    if (!SetObData(block)) {
        SetObDataRefused(true);
        m_edit.SetPlaceholder();
    }
    DEF_CATCH("CTranspText::CTranspText 3")
}

CTranspText::~CTranspText() = default;

// ---------------------------------------------------------------------------------------
// Style

void CTranspText::SetTextStyle(const TEXTSTYLE* style, bool undoable)
{
    DEF_TRY
    if (!style)
        return;
    CRect old;
    // Measured before the style changes, because the box's extent depends on it.
    if (undoable)
        GetRepaintRect(&old);
    m_style = *style;
    // The fields that follow from size and orientation are worked out afresh, overriding whatever
    // the caller's LOGFONT holds in them.
    m_style.lf.lfHeight = fontHeightFor(m_style.size);
    m_style.lf.lfWidth = 0;
    m_style.lf.lfEscapement = m_style.lf.lfOrientation = EscapementForOrientation(m_style.orientation);
    // The undo state is taken after the change, so it records the new style. The modified mark
    // below is set even without undo, unlike in SetText.
    if (undoable) {
        Repaint(&old);
        AddUndo();
    }
    SetModified();
    DEF_CATCH("CTranspText::SetTextStyle")
}

void CTranspText::GetTextStyle(TEXTSTYLE* out) const
{
    if (out)
        *out = m_style;
}

// ---------------------------------------------------------------------------------------
// Lines and positions

bool CTranspText::IsEmpty() { return m_edit.IsEmpty(); }

CString CTranspText::GetText() const
{
    DEF_TRY
    return m_edit.GetText();
    DEF_CATCH("CTranspText::GetText")
    return CString();
}

// With undoable false the text changes without a repaint, an undo state or a modified mark, as the
// constructor and SetUndoState need.
void CTranspText::SetText(const char* text, bool undoable)
{
    DEF_TRY
    CRect old;
    if (undoable)
        GetRepaintRect(&old);
    m_edit.SetText(text);
    if (undoable) {
        Repaint(&old);
        AddUndo();
        SetModified();
    }
    DEF_CATCH("CTranspText::SetText")
}

int CTranspText::GetCharIndexFromCaretPos(CPoint pos, bool separators)
{
    DEF_TRY
    return m_edit.GetCharIndexFromCaretPos(pos, separators);
    DEF_CATCH("CTranspText::GetCharIndexFromCaretPos")
    return 0;
}

CPoint CTranspText::GetCaretPosFromCharIndex(int index, bool separators)
{
    DEF_TRY
    return m_edit.GetCaretPosFromCharIndex(index, separators);
    DEF_CATCH("CTranspText::GetCaretPosFromCharIndex")
    return CPoint(0, 0);
}

// ---------------------------------------------------------------------------------------
// Geometry

LOGFONT CTranspText::ScreenFont(bool rounded) const
{
    LOGFONT lf = m_style.lf;
    // At a scale of 1.06 a height of -110 becomes -116.6: -117 when rounded, -116 when truncated.
    const double scaled = lf.lfHeight * GetFontScaleFactor();
    lf.lfHeight = rounded ? Round(scaled) : TruncateToInt(scaled);
    return lf;
}

CSize CTranspText::StepOnScreen() const
{
    CPoint step(m_style.step, m_style.step);
    UnitToPagePt(&step);
    PageToViewPt(&step);
    return CSize(step.x, step.y);
}

CSize CTranspText::GetStringSize(const char* text)
{
    DEF_TRY
    const LOGFONT lf = ScreenFont(false);
    CFont font;
    font.CreatePointFontIndirect(&lf);
    const CString measured = text && *text ? CString(text) : kPlaceholder;
    const TextRun run = LayOutText(font.LogFont(), measured.constData(), measured.size());
    CSize size = run.extent;
    if (IsStepped()) {
        // Only the step's x component counts: a line is as long as its cells, whatever
        // the orientation it is drawn in.
        CPoint step(m_style.step, 0);
        UnitToPagePt(&step);
        PageToViewPt(&step);
        // Four characters at a step of 15 pixels are 60 wide, whatever their glyphs measure.
        size.cx = TextLayout::Times(step.x, GetCharCount(measured.constData()));
    }
    // Comes after the stepped width, which would otherwise count the placeholder as one cell.
    if (!text || !*text)
        size.cx = 0;
    return size;
    DEF_CATCH("CTranspText::GetStringSize")
    return CSize();
}

void CTranspText::GetTextRect(CRect* out)
{
    DEF_TRY
    if (!out)
        return;
    *out = CRect();
    int widest = 0;
    int h = 0;
    // The lines share one font, so the height of the last one measured serves for all of them.
    for (const CString& line : m_edit.Lines()) {
        const CSize size = GetStringSize(line.constData());
        widest = std::max(widest, size.cx);
        h = size.cy;
    }
    CPoint c = m_position;
    UnitToPagePt(&c);
    PageToClientPt(&c);
    const int n = m_edit.GetLineCount();
    *out = TextLayout::TextRect(c, widest, h, n, m_style.orientation);
    DEF_CATCH("CTranspText::GetTextRect")
}

void CTranspText::GetHeaderRect(CRect* out)
{
    DEF_TRY
    if (!out)
        return;
    CRect r;
    GetTextRect(&r);
    // A box not yet loaded has no lines, and the floor of 1 keeps the division below valid.
    const int n = std::max(1, m_edit.GetLineCount());
    // A line's thickness is a share of the height for horizontal text and of the width otherwise.
    // Three horizontal lines in 60 pixels give 20, so the strip runs from left - 20 to left - 2.
    const int lh = (m_style.orientation == TEXT_HORIZONTAL ? r.Height() : r.Width()) / n;
    *out = CRect(r.left - lh, r.top, r.left - 2, r.bottom);
    DEF_CATCH("CTranspText::GetHeaderRect")
}

void CTranspText::GetBoundsRect(CRect* out)
{
    DEF_TRY
    if (!out)
        return;
    CRect text;
    CRect header;
    GetTextRect(&text);
    GetHeaderRect(&header);
    out->UnionRect(text, header);
    DEF_CATCH("CTranspText::GetBoundsRect")
}

void CTranspText::GetRepaintRect(CRect* out)
{
    DEF_TRY
    if (!out)
        return;
    GetBoundsRect(out);
    CPoint d(4, 3);
    PageToViewPt(&d);
    out->InflateRect(d.x + 2, d.y + 2);
    DEF_CATCH("CTranspText::GetRepaintRect")
}

void CTranspText::GetAlignRect(CRect* out)
{
    DEF_TRY
    if (!out)
        return;
    CRect r;
    GetTextRect(&r);
    ClientToPageRc(&r);
    PageToUnitRc(&r);
    // The trip through whole pixels can round the left edge, so the stored position replaces it.
    r.left = m_position.x;
    *out = r;
    DEF_CATCH("CTranspText::GetAlignRect")
}

void CTranspText::GetPasteRefPoints(CRect* out)
{
    DEF_TRY
    if (!out)
        return;
    CRect text;
    CRect header;
    GetTextRect(&text);
    GetHeaderRect(&header);
    // Spans from the strip's left edge to the text's, so the 2-pixel gap between them is included.
    CRect r(header.left, header.top, text.left, text.bottom);
    ClientToPageRc(&r);
    PageToUnitRc(&r);
    *out = r;
    DEF_CATCH("CTranspText::GetPasteRefPoints")
}

void CTranspText::MoveBy(int dx, int dy)
{
    DEF_TRY
    CRect old;
    // The old area is taken before the move so that it is redrawn too. No undo state is added
    // here; that is left to the caller.
    GetRepaintRect(&old);
    m_position.Offset(dx, dy);
    Repaint(&old);
    if (dx != 0 || dy != 0)
        SetModified();
    DEF_CATCH("CTranspText::MoveBy")
}

// ---------------------------------------------------------------------------------------
// Undo

std::unique_ptr<UndoState> CTranspText::GetUndoState()
{
    DEF_TRY
    auto state = std::make_unique<CTextUndoElement>();
    state->text = GetText();
    const CPoint caret = m_edit.GetCaretPos();
    state->caretColumn = caret.x;
    state->caretLine = caret.y;
    state->x = m_position.x;
    state->y = m_position.y;
    state->style = m_style;
    return state;
    DEF_CATCH("CTranspText::GetUndoState")
    return nullptr;
}

void CTranspText::SetUndoState(const UndoState* state)
{
    DEF_TRY
    const auto* s = dynamic_cast<const CTextUndoElement*>(state);
    if (!s)
        return;
    // The text goes in first, because the caret position refers to its lines and columns. Passing
    // false keeps the restoring itself out of the undo list.
    SetText(s->text.constData(), false);
    m_edit.SetCaretPos(CPoint(s->caretColumn, s->caretLine));
    m_position = CPoint(s->x, s->y);
    // The style as it was stored, heights and turn included.
    m_style = s->style;
    DEF_CATCH("CTranspText::SetUndoState")
}

// The newest state is at the front, and m_undoPos 0 means it is the one shown. A single state is
// the start to go back to, so typing "a" adds a second and typing "b" overwrites that with "ab";
// one undo then removes both letters. When an older state is shown, a new one is added instead of
// overwriting the front.
void CTranspText::ReplaceUndo()
{
    DEF_TRY
    if (m_undoList.size() < 2 || m_undoPos != 0) {
        AddUndo();
        return;
    }
    m_undoList.front() = GetUndoState();
    DEF_CATCH("CTranspText::ReplaceUndo")
}
