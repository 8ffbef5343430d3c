// The text box's window side of editing: keys and typed characters handed to its editor with
// the modifiers held, positions from points, the text clipboard, the mouse and text
// drag-and-drop.
#include "objects/TranspText.h"

#include "platform/Clipboard.h"
#include "platform/Cursors.h"
#include "foundation/ErrorLog.h"
#include "platform/KeyInput.h"
#include "foundation/MyProcs.h"
#include "foundation/UtilFn.h"

#include <QMimeData>

#include <algorithm>

namespace {
// The cursor over the header, by which the box is moved.
constexpr unsigned kHeaderCursor = 192;

// GetKeyState reports a held key in the high bit, which makes the result negative. A toggled key
// sets just the low bit and does not count as held.
bool keyDown(int virtualKey) { return GetKeyState(virtualKey) < 0; }

// The text of a CF_TEXT block: its bytes up to the first NUL, never past the block.
CString blockText(const CMemBlock& block)
{
    const QByteArray& bytes = block.Bytes();
    const qsizetype nul = bytes.indexOf('\0');
    return nul < 0 ? bytes : bytes.left(nul);
}
}

// ---------------------------------------------------------------------------------------
// Keys and characters

class CTranspText::EditSink final : public TextEditSink {
public:
    // Passes the editor's requests for undo, the modified mark and copying on to the box. It holds
    // a reference and lives for one OnChar call, so the box outlives it.
    explicit EditSink(CTranspText& box) : m_box(box) {}
    void AddUndo() override { m_box.AddUndo(); }
    void ReplaceUndo() override { m_box.ReplaceUndo(); }
    void SetModified() override { m_box.SetModified(); }
    bool CopySelection() override { return m_box.CopySelection(); }

private:
    CTranspText& m_box;
};

// Non-zero flags mean a key, zero a typed character. The modifiers are read at this moment and
// handed over, so the editor need not query the keyboard.
void CTranspText::OnChar(unsigned ch, unsigned, unsigned flags)
{
    DEF_TRY
    CRect old;
    // Taken before the edit, because a deletion can shrink the box and the area it used to cover
    // has to be repainted too.
    GetRepaintRect(&old);
    EditSink sink(*this);
    bool refresh = false;
    if (flags != 0)
        refresh = m_edit.OnKey(ch, keyDown(VK_SHIFT), keyDown(VK_CONTROL), sink);
    else
        m_edit.OnTypedByte(ch, keyDown(VK_SHIFT), sink);
    if (refresh)
        RefreshView();
    else
        Repaint(&old);
    DEF_CATCH("CTranspText::OnChar")
}

// ---------------------------------------------------------------------------------------
// Positions from points

CPoint CTranspText::GetCaretPosFromPoint(CPoint point)
{
    DEF_TRY
    CRect r;
    GetTextRect(&r);
    const int n = m_edit.GetLineCount();
    if (n == 0)
        return CPoint(0, 0);
    // A point outside is pulled to the nearest edge, so a drag that leaves the box still selects.
    // The outer max turns an empty rectangle into 0 rather than -1.
    const int x = std::max(0, std::min(point.x - r.left, r.Width() - 1));
    const int y = std::max(0, std::min(point.y - r.top, r.Height() - 1));
    const bool horizontal = m_style.orientation == TEXT_HORIZONTAL;
    const int lineHeight = (horizontal ? r.Height() : r.Width()) / n;
    // An empty rectangle (no metrics, a failed measure) has no line to hit.
    if (lineHeight <= 0)
        return CPoint(0, 0);
    int along = y;
    int line = 0;
    int reach = r.Height();
    switch (m_style.orientation) {
    case TEXT_ROTATED_UP:
        // Text rotated up reads from the bottom edge, so the distance along the line is counted
        // from there and the lines follow one another from the left.
        along = r.Height() - y;
        line = x / lineHeight;
        break;
    case TEXT_ROTATED_DOWN:
        // Text rotated down has its first line at the right. With 3 lines of 20 pixels, x 5 gives
        // 3 - 0 - 1 = 2, the last line.
        line = n - x / lineHeight - 1;
        break;
    default:
        along = x;
        line = y / lineHeight;
        reach = r.Width();
        break;
    }
    line = std::clamp(line, 0, n - 1);
    return CPoint(ColumnAt(line, along, reach), line);
    DEF_CATCH("CTranspText::GetCaretPosFromPoint")
    return CPoint(0, 0);
}

// The character boundary nearest to a distance along a line in a block `reach` long; a
// point exactly between two characters goes to the left one.
int CTranspText::ColumnAt(int line, int along, int reach)
{
    const CString& text = m_edit.Lines()[line];
    const int w = GetStringSize(text.constData()).cx;
    if (m_style.alignment == TEXT_ALIGN_CENTER)
        along -= (reach - w) / 2;
    else if (m_style.alignment == TEXT_ALIGN_RIGHT)
        along += w - reach;
    const int count = LineCharCount(line);
    // After the shift the point may lie beside a short line: past its end gives the last boundary,
    // before its start the first one.
    if (along >= w)
        return count;
    if (along < 0)
        return 0;
    int a = 0;
    for (int k = 0; k < count; ++k) {
        // The text up to each character is measured as a whole, rather than adding up single
        // widths, so the boundary follows the drawn string. For a character from 20 to 30 the
        // middle is 25: a distance of 25 stays at k and 26 goes to k + 1.
        const int b = GetStringSize(ExtractLeftChar(text, k + 1).constData()).cx;
        if (a <= along && along < b)
            return (a + b) / 2 < along ? k + 1 : k;
        a = b;
    }
    return count;
}

// ---------------------------------------------------------------------------------------
// Selection

CPoint CTranspText::DeleteText(CPoint start, CPoint end)
{
    DEF_TRY
    return m_edit.DeleteText(start, end);
    DEF_CATCH("CTranspText::DeleteText")
    return start;
}

// Changes the text and nothing else; repainting, the modified mark and the undo step are the
// caller's. Cutting and moving text out pass 0 to take the selection away.
void CTranspText::ReplaceSelection(char ch)
{
    DEF_TRY
    m_edit.ReplaceSelection(ch);
    DEF_CATCH("CTranspText::ReplaceSelection")
}

// Selects by character positions, not line and column, and asks for no repaint, unlike SelectAll.
void CTranspText::FindAndSelect(const char*, int first, int last)
{
    DEF_TRY
    m_edit.SelectCharRange(first, last);
    DEF_CATCH("CTranspText::FindAndSelect")
}

void CTranspText::SelectAll()
{
    DEF_TRY
    m_edit.SelectAll();
    Repaint();
    DEF_CATCH("CTranspText::SelectAll")
}

bool CTranspText::PtInSelection(CPoint point)
{
    DEF_TRY
    ClampPositions();
    if (!IsSelection())
        return false;
    // Compares character indexes rather than line and column pairs, so a selection over several
    // lines needs a single range test.
    return m_edit.IndexInSelection(GetCharIndexFromCaretPos(GetCaretPosFromPoint(point), false));
    DEF_CATCH("CTranspText::PtInSelection")
    return false;
}

CString CTranspText::GetSelectedText()
{
    DEF_TRY
    return m_edit.GetSelectedText();
    DEF_CATCH("CTranspText::GetSelectedText")
    return CString();
}

// A null block means that nothing was selected; callers test for it before they touch the
// clipboard or start a drag.
CMemBlock CTranspText::GetSelectedTextGlobal()
{
    DEF_TRY
    ClampPositions();
    if (!IsSelection())
        return CMemBlock();
    return GetGlobalText(GetSelectedText().constData());
    DEF_CATCH("CTranspText::GetSelectedTextGlobal")
    return CMemBlock();
}

bool CTranspText::CanCopy()
{
    ClampPositions();
    return IsSelection();
}

// ---------------------------------------------------------------------------------------
// Clipboard

void CTranspText::CopyToClipboard() { CopySelection(); }

// The text is gathered before the clipboard is opened, so a call without a selection leaves the
// clipboard's contents alone.
bool CTranspText::CopySelection()
{
    DEF_TRY
    const CMemBlock block = GetSelectedTextGlobal();
    if (block.IsNull() || !OpenClipboard())
        return false;
    // The clipboard is closed whether or not the data went in, and the result is true only if both
    // succeeded. CutToClipboard relies on this before it removes text.
    const bool put = EmptyClipboard() && SetClipboardData(CF_TEXT, block);
    return CloseClipboard() && put;
    DEF_CATCH("CTranspText::CopyToClipboard")
    return false;
}

void CTranspText::CutToClipboard()
{
    DEF_TRY
    ClampPositions();
    if (!IsSelection())
        return;
    // Text that did not reach the clipboard stays where it is.
    if (!CopySelection())
        return;
    CRect old;
    // Read while the selected text is still in place, so the repaint also covers what the box
    // gives up.
    GetRepaintRect(&old);
    ReplaceSelection(0);
    Repaint(&old);
    SetModified();
    AddUndo();
    DEF_CATCH("CTranspText::CutToClipboard")
}

void CTranspText::PasteFromClipboard()
{
    DEF_TRY
    if (!OpenClipboard())
        return;
    if (!IsClipboardFormatAvailable(CF_TEXT)) {
        CloseClipboard();
        return;
    }
    // The text is taken out and the clipboard closed before editing starts, so the clipboard is
    // not held open during the edit and repaint.
    const CString text = blockText(GetClipboardData(CF_TEXT));
    CloseClipboard();
    CRect old;
    GetRepaintRect(&old);
    Paste(text.constData(), true);
    Repaint(&old);
    AddUndo();
    DEF_CATCH("CTranspText::PasteFromClipboard")
}

// Marks the text modified but records no undo step and repaints nothing; both callers here add the
// undo step once their whole change is done. The clipboard replaces the selection, a drop does
// not.
void CTranspText::Paste(const char* text, bool replaceSelection)
{
    DEF_TRY
    m_edit.Paste(text, replaceSelection);
    SetModified();
    DEF_CATCH("CTranspText::Paste")
}

// ---------------------------------------------------------------------------------------
// Mouse

bool CTranspText::OnLButtonDown(unsigned flags, CPoint point)
{
    // A press on the header moves or drags the box, one in the selection drags its text, and any
    // other places the caret and starts a selection. True means that the moves to follow belong to
    // this press; false means it is finished, and tracking is already off.
    DEF_TRY
    m_tracking = true;
    CRect header;
    GetHeaderRect(&header);
    if (header.PtInRect(point)) {
        // With Ctrl the box is dragged out as a copy. BeginDrag returns after the drop, so there
        // is no movement left to track.
        if (flags & MK_CONTROL) {
            BeginDrag();
            m_tracking = false;
            return false;
        }
        CTranspBaseClass::OnLButtonDown(flags, point);
        m_lastPoint = point;
        m_moving = true;
        return true;
    }
    if (PtInSelection(point)) {
        const CMemBlock block = GetSelectedTextGlobal();
        if (!block.IsNull()) {
            // Kept because OnDragOver moves the caret while DoDragDrop runs; a move must
            // afterwards remove the text that was selected at the press.
            const CPoint anchor = m_edit.GetSelectionAnchor();
            const CPoint end = m_edit.GetSelectionEnd();
            COleDataSource source;
            source.CacheGlobalData(CF_TEXT, block);
            // Set before DoDragDrop, which does not return until the drag is over. OnDrop clears
            // it when the text lands in this same box, and the move case below then leaves the
            // text alone instead of removing it a second time.
            m_dragSource = true;
            const DROPEFFECT effect = source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
            if (effect == DROPEFFECT_NONE) {
                // Released without dragging: a plain click in the selection.
                m_edit.SetCaretPos(GetCaretPosFromPoint(point));
                ReleaseSelection();
                Repaint();
            } else if (effect == DROPEFFECT_MOVE && m_dragSource) {
                // Moved out of this box: the text leaves it.
                CRect old;
                GetRepaintRect(&old);
                m_edit.SetSelection(anchor, end);
                ReplaceSelection(0);
                Repaint(&old);
                AddUndo();
                SetModified();
            }
        }
        m_dragSource = false;
        m_tracking = false;
        return false;
    }
    m_edit.SetCaretPos(GetCaretPosFromPoint(point));
    // Read before the release, which would drop the selection this test depends on.
    const bool hadSelection = IsSelection();
    ReleaseSelection();
    if (!m_focused || hadSelection)
        SetFocused(true);
    else
        RefreshView();
    StartSelection(m_edit.GetCaretPos());
    return true;
    DEF_CATCH("CTranspText::OnLButtonDown")
    return false;
}

bool CTranspText::OnMouseMove(unsigned flags, CPoint point)
{
    DEF_TRY
    if (!CTranspBaseClass::OnMouseMove(flags, point))
        return false;
    // While text is being dragged, OnDragOver places the caret, so plain mouse moves must not
    // change the selection.
    if (m_dragSource)
        return false;
    if (!m_tracking) {
        if (!m_view)
            return true;
        CRect header;
        GetHeaderRect(&header);
        CRect text;
        GetTextRect(&text);
        // The order matters: selected text also lies inside the text rectangle, so it has to be
        // tested before that rectangle or the arrow would not appear.
        if (header.PtInRect(point))
            m_view->SetCursor(LoadCursor(kHeaderCursor));
        else if (PtInSelection(point))
            m_view->SetCursor(LoadStandardCursor(IDC_ARROW));
        else if (text.PtInRect(point))
            m_view->SetCursor(LoadStandardCursor(IDC_IBEAM));
        return true;
    }
    if (m_moving) {
        // Movement is relative to the previous point, which is why m_lastPoint advances with each
        // step: going from 10 to 14 to 15 moves by 4 and then by 1.
        const CSize d = ClientDeltaToUnits(m_lastPoint, point);
        MoveBy(d.cx, d.cy);
        m_lastPoint = point;
        return true;
    }
    const CPoint caret = GetCaretPosFromPoint(point);
    // Moves within the same character boundary change nothing and cause no repaint.
    if (caret != m_edit.GetCaretPos()) {
        m_edit.SetCaretPos(caret);
        MoveSelectionTo(caret);
        Repaint();
    }
    return true;
    DEF_CATCH("CTranspText::OnMouseMove")
    return false;
}

void CTranspText::OnLButtonUp(unsigned, CPoint)
{
    // A move of the box is recorded once, at the release, rather than at every mouse step.
    DEF_TRY
    if (m_moving)
        AddUndo();
    m_moving = false;
    m_tracking = false;
    m_edit.NormalizeSelection();
    DEF_CATCH("CTranspText::OnLButtonUp")
}

void CTranspText::OnLButtonDblClk(unsigned, CPoint point)
{
    DEF_TRY
    m_edit.SelectWordAt(GetCaretPosFromPoint(point));
    Repaint();
    DEF_CATCH("CTranspText::OnLButtonDblClk")
}

void CTranspText::SetFocused(bool focused)
{
    DEF_TRY
    const bool wasFocused = m_focused;
    m_focused = focused;
    if (focused) {
        Repaint();
        return;
    }
    if (m_view)
        m_view->HideCaret();
    if (IsSelection() || wasFocused) {
        ReleaseSelection();
        Repaint();
    }
    DEF_CATCH("CTranspText::SetFocused")
}

// ---------------------------------------------------------------------------------------
// Drag-and-drop

void CTranspText::BeginDrag()
{
    // Offers the box in its own format and as plain text, so a target can take whichever it knows.
    // A copy is the sole effect allowed, so the box stays where it is.
    DEF_TRY
    COleDataSource source;
    const CMemBlock object = GetObData();
    if (!object.IsNull() && GetClipboardFormat() != 0)
        source.CacheGlobalData(GetClipboardFormat(), object);
    const CMemBlock text = GetGlobalText(GetText().constData());
    if (!text.IsNull())
        source.CacheGlobalData(CF_TEXT, text);
    source.DoDragDrop(DROPEFFECT_COPY);
    DEF_CATCH("CTranspText::BeginDrag")
}

DROPEFFECT CTranspText::OnDragOver(const QMimeData* data, unsigned keyState, CPoint point)
{
    // A refused drag returns before the caret or focus is touched.
    DEF_TRY
    if (!data || !PtInBox(&point) || !HasMimeFormat(*data, CF_TEXT))
        return DROPEFFECT_NONE;
    const DROPEFFECT effect = DropEffectForKeys((keyState & MK_CONTROL) != 0, (keyState & MK_SHIFT) != 0);
    if (effect != DROPEFFECT_NONE) {
        // The caret shows where the text would land.
        m_edit.SetCaretPos(GetCaretPosFromPoint(point));
        SetFocused(true);
    }
    return effect;
    DEF_CATCH("CTranspText::OnDragOver")
    return DROPEFFECT_NONE;
}

bool CTranspText::OnDrop(const QMimeData* data, DROPEFFECT effect, CPoint point)
{
    DEF_TRY
    if (!data || (effect != DROPEFFECT_COPY && effect != DROPEFFECT_MOVE))
        return false;
    const CMemBlock block = GetMimeFormat(*data, CF_TEXT);
    if (block.IsNull())
        return false;
    const CString text = blockText(block);
    // The point is resolved while the text is still whole, because it refers to the layout on the
    // screen; removing the moved text first would shift the lines under it.
    m_edit.SetCaretPos(GetCaretPosFromPoint(point));
    if (m_dragSource && effect == DROPEFFECT_MOVE) {
        // Moved within this box: the text leaves its place before it lands.
        m_edit.RemoveSelectionForMove();
        // Tells OnLButtonDown, still waiting in DoDragDrop, that the text has already left its old
        // place.
        m_dragSource = false;
    }
    // The selection is released and Paste is told not to replace one, so the dropped text is added
    // at the caret. Removal and insertion then share a single undo step.
    ReleaseSelection();
    Paste(text.constData(), false);
    AddUndo();
    return true;
    DEF_CATCH("CTranspText::OnDrop")
    return false;
}
