// The text box's editing: keys and typed characters, selection, the text clipboard, the mouse
// and text drag-and-drop.
#include "objects/TranspText.h"

#include "platform/Clipboard.h"
#include "platform/Cursors.h"
#include "foundation/ErrorLog.h"
#include "platform/KeyInput.h"
#include "foundation/MyProcs.h"
#include "platform/ProcessState.h"
#include "foundation/UtilFn.h"

#include <QMimeData>

#include <algorithm>
#include <cstdlib>

namespace {
// The cursor over the header, by which the box is moved.
constexpr unsigned kHeaderCursor = 192;

// The bytes of a UTF-8 character typed so far, held until its last byte arrives; shared by
// every text box, as keyboard input is.
ProcessGlobal<CString> pendingSequence{CString()};

// The length of the sequence a lead byte starts; 0 for a byte that starts none.
int sequenceLength(unsigned char b)
{
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    if (b >= 0xE0 && b <= 0xEF)
        return 3;
    if (b >= 0xF0 && b <= 0xF4)
        return 4;
    return 0;
}

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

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

void CTranspText::OnChar(unsigned ch, unsigned, unsigned flags)
{
    DEF_TRY
    CRect old;
    GetRepaintRect(&old);
    if (m_lines.isEmpty())
        m_lines.append(CString());
    if (m_lines.size() == 1 && m_lines[0].size() == 1 && m_lines[0][0] == kPlaceholderChar)
        m_lines[0].clear();
    ClampPositions();
    const bool shift = keyDown(VK_SHIFT);
    const bool ctrl = keyDown(VK_CONTROL);
    const bool hadSelection = IsSelection();
    if (shift)
        StartSelection(m_caret);
    bool refresh = false;
    if (flags != 0) {
        switch (ch) {
        case VK_END: case VK_HOME: case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
            refresh = !hadSelection && !shift;
            MoveCaretByKey(ch, ctrl);
            if (shift)
                MoveSelectionTo(m_caret);
            else
                ReleaseSelection();
            break;
        case VK_DELETE:
            if (!DeleteKey(shift))
                break;
            AddUndo();
            SetModified();
            break;
        default:
            break;
        }
    } else {
        switch (ch) {
        case 8:
            Backspace();
            ReleaseSelection();
            AddUndo();
            SetModified();
            break;
        case 13:
            if (IsSelection())
                ReplaceSelection(0);
            SplitLine();
            AddUndo();
            SetModified();
            break;
        default:
            InsertTyped(static_cast<char>(ch & 0xFF));
            // A blank ends a word: typing up to it is one undo step.
            if (ch == ' ')
                AddUndo();
            else
                ReplaceUndo();
            SetModified();
            break;
        }
    }
    SetPlaceholderIfEmpty();
    if (refresh)
        RefreshView();
    else
        Repaint(&old);
    DEF_CATCH("CTranspText::OnChar")
}

void CTranspText::MoveCaretByKey(unsigned key, bool ctrl)
{
    const int count = LineCharCount(m_caret.y);
    const int last = static_cast<int>(m_lines.size()) - 1;
    const CString& line = m_lines[m_caret.y];
    switch (key) {
    case VK_END:
        m_caret.x = count;
        break;
    case VK_HOME:
        m_caret.x = 0;
        break;
    case VK_LEFT:
        if (m_caret.x == 0) {
            if (m_caret.y > 0) {
                --m_caret.y;
                m_caret.x = LineCharCount(m_caret.y);
            }
        } else {
            m_caret.x = ctrl ? FindNextWord(line, m_caret.x, true) : m_caret.x - 1;
        }
        break;
    case VK_RIGHT:
        if (m_caret.x < count)
            m_caret.x = ctrl ? FindNextWord(line, m_caret.x, false) : m_caret.x + 1;
        else if (m_caret.y < last)
            m_caret = CPoint(0, m_caret.y + 1);
        break;
    case VK_UP:
        if (m_caret.y > 0)
            --m_caret.y;
        break;
    case VK_DOWN:
        if (m_caret.y < last)
            ++m_caret.y;
        break;
    default:
        break;
    }
}

bool CTranspText::DeleteKey(bool shift)
{
    if (IsSelection()) {
        // Shift+Delete cuts, and like Cut deletes nothing that did not reach the clipboard.
        if (shift && !CopySelection())
            return false;
        ReplaceSelection(0);
        return true;
    }
    CString& line = m_lines[m_caret.y];
    if (m_caret.x < LineCharCount(m_caret.y)) {
        DeleteChar(line, m_caret.x, 1);
    } else if (m_caret.y + 1 < m_lines.size()) {
        line += m_lines[m_caret.y + 1];
        m_lines.removeAt(m_caret.y + 1);
    }
    return true;
}

void CTranspText::Backspace()
{
    if (IsSelection()) {
        ReplaceSelection(0);
        return;
    }
    if (m_caret.x == 0) {
        if (m_caret.y > 0) {
            const int joinAt = LineCharCount(m_caret.y - 1);
            m_lines[m_caret.y - 1] += m_lines[m_caret.y];
            m_lines.removeAt(m_caret.y);
            m_caret = CPoint(joinAt, m_caret.y - 1);
        }
        return;
    }
    DeleteChar(m_lines[m_caret.y], m_caret.x - 1, 1);
    --m_caret.x;
}

void CTranspText::SplitLine()
{
    CString& line = m_lines[m_caret.y];
    const CString tail = ExtractMidChar(line, m_caret.x, LineCharCount(m_caret.y) - m_caret.x);
    line = ExtractLeftChar(line, m_caret.x);
    m_lines.insert(m_caret.y + 1, tail);
    m_caret = CPoint(0, m_caret.y + 1);
}

void CTranspText::InsertTyped(char ch)
{
    const auto byte = static_cast<unsigned char>(ch);
    CString& pending = pendingSequence.get();
    if (!pending.isEmpty()) {
        if (isContinuation(byte)) {
            pending.append(ch);
            if (pending.size() >= sequenceLength(static_cast<unsigned char>(pending[0]))) {
                const CString sequence = pending;
                pending.clear();
                InsertSequence(sequence);
            }
            return;
        }
        // The held bytes can no longer become a character.
        pending.clear();
    }
    if (sequenceLength(byte) > 0) {
        // The selection goes now, so the character lands where it was.
        ReplaceSelection(0);
        pending = CString(1, ch);
        return;
    }
    if (IsSelection())
        ReplaceSelection(ch);
    else
        InsertSequence(CString(1, ch));
}

void CTranspText::InsertSequence(const CString& bytes)
{
    CString& line = m_lines[m_caret.y];
    if (m_insertMode == 0 && m_caret.x < LineCharCount(m_caret.y))
        DeleteChar(line, m_caret.x, 1);
    if (bytes.size() == 1)
        InsertChar(line, m_caret.x, bytes[0], 0);
    else
        InsertChar(line, m_caret.x, bytes.constData());
    m_caret.x += GetCharCount(bytes.constData());
}

// ---------------------------------------------------------------------------------------
// Positions from points

CPoint CTranspText::GetCaretPosFromPoint(CPoint point)
{
    DEF_TRY
    CRect r;
    GetTextRect(&r);
    const int n = static_cast<int>(m_lines.size());
    if (n == 0)
        return CPoint(0, 0);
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
        along = r.Height() - y;
        line = x / lineHeight;
        break;
    case TEXT_ROTATED_DOWN:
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
    const CString& text = m_lines[line];
    const int w = GetStringSize(text.constData()).cx;
    if (m_style.alignment == TEXT_ALIGN_CENTER)
        along -= (reach - w) / 2;
    else if (m_style.alignment == TEXT_ALIGN_RIGHT)
        along += w - reach;
    const int count = LineCharCount(line);
    if (along >= w)
        return count;
    if (along < 0)
        return 0;
    int a = 0;
    for (int k = 0; k < count; ++k) {
        const int b = GetStringSize(ExtractLeftChar(text, k + 1).constData()).cx;
        if (a <= along && along < b)
            return (a + b) / 2 < along ? k + 1 : k;
        a = b;
    }
    return count;
}

// ---------------------------------------------------------------------------------------
// Selection

void CTranspText::StartSelection(CPoint pos)
{
    if (!IsSelection())
        m_anchor = m_end = pos;
}

void CTranspText::MoveSelectionTo(CPoint pos)
{
    if (m_end != pos)
        m_end = pos;
}

void CTranspText::ReleaseSelection() { m_anchor = m_end = CPoint(0, 0); }

CPoint CTranspText::DeleteText(CPoint start, CPoint end)
{
    DEF_TRY
    start = ClampedPosition(start);
    end = ClampedPosition(end);
    if (start == end || m_lines.isEmpty())
        return start;
    NormalizeCaretPositions(&start, &end);
    CString& first = m_lines[start.y];
    if (start.y == end.y) {
        DeleteChar(first, start.x, end.x - start.x);
        return start;
    }
    const CString& lastLine = m_lines[end.y];
    const CString rest = ExtractMidChar(lastLine, end.x, LineCharCount(end.y) - end.x);
    first = ExtractLeftChar(first, start.x) + rest;
    m_lines.remove(start.y + 1, end.y - start.y);
    return start;
    DEF_CATCH("CTranspText::DeleteText")
    return start;
}

void CTranspText::ReplaceSelection(char ch)
{
    DEF_TRY
    ClampPositions();
    if (!IsSelection())
        return;
    m_caret = DeleteText(m_anchor, m_end);
    if (ch != 0) {
        InsertChar(m_lines[m_caret.y], m_caret.x, ch, 0);
        ++m_caret.x;
    }
    ReleaseSelection();
    DEF_CATCH("CTranspText::ReplaceSelection")
}

void CTranspText::FindAndSelect(const char*, int first, int last)
{
    DEF_TRY
    ReleaseSelection();
    m_anchor = GetCaretPosFromCharIndex(first, true);
    m_end = GetCaretPosFromCharIndex(last, true);
    DEF_CATCH("CTranspText::FindAndSelect")
}

void CTranspText::SelectAll()
{
    DEF_TRY
    const int last = std::max(0, static_cast<int>(m_lines.size()) - 1);
    m_anchor = CPoint(0, 0);
    m_end = CPoint(LineCharCount(last), last);
    Repaint();
    DEF_CATCH("CTranspText::SelectAll")
}

bool CTranspText::PtInSelection(CPoint point)
{
    DEF_TRY
    ClampPositions();
    if (!IsSelection())
        return false;
    // A selection made backwards has its anchor after its end; it is the same span.
    CPoint s = m_anchor;
    CPoint e = m_end;
    NormalizeCaretPositions(&s, &e);
    const int at = GetCharIndexFromCaretPos(GetCaretPosFromPoint(point), false);
    return at >= GetCharIndexFromCaretPos(s, false) && at < GetCharIndexFromCaretPos(e, false);
    DEF_CATCH("CTranspText::PtInSelection")
    return false;
}

CString CTranspText::GetSelectedText()
{
    DEF_TRY
    ClampPositions();
    if (!IsSelection())
        return CString();
    CPoint s = m_anchor;
    CPoint e = m_end;
    NormalizeCaretPositions(&s, &e);
    if (s.y == e.y)
        return ExtractMidChar(m_lines[s.y], s.x, e.x - s.x);
    CString text = ExtractMidChar(m_lines[s.y], s.x, LineCharCount(s.y) - s.x) + "\r\n";
    for (int line = s.y + 1; line < e.y; ++line)
        text += m_lines[line] + "\r\n";
    return text + ExtractLeftChar(m_lines[e.y], e.x);
    DEF_CATCH("CTranspText::GetSelectedText")
    return CString();
}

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

bool CTranspText::CopySelection()
{
    DEF_TRY
    const CMemBlock block = GetSelectedTextGlobal();
    if (block.IsNull() || !OpenClipboard())
        return false;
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
    const CString text = blockText(GetClipboardData(CF_TEXT));
    CloseClipboard();
    CRect old;
    GetRepaintRect(&old);
    Paste(text.constData(), true);
    Repaint(&old);
    AddUndo();
    DEF_CATCH("CTranspText::PasteFromClipboard")
}

void CTranspText::Paste(const char* text, bool replaceSelection)
{
    DEF_TRY
    ClampPositions();
    if (replaceSelection)
        ReplaceSelection(0);
    // The placeholder is no text: a caret after it stands at the start.
    if (IsEmpty())
        m_caret = CPoint(0, 0);
    const int index = GetCharIndexFromCaretPos(m_caret, true);
    CString all = GetText();
    InsertChar(all, index, text);
    SetText(all.constData(), false);
    m_caret = GetCaretPosFromCharIndex(index + GetCharCount(text), true);
    SetModified();
    DEF_CATCH("CTranspText::Paste")
}

// ---------------------------------------------------------------------------------------
// Mouse

bool CTranspText::OnLButtonDown(unsigned flags, CPoint point)
{
    DEF_TRY
    m_tracking = true;
    CRect header;
    GetHeaderRect(&header);
    if (header.PtInRect(point)) {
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
            const CPoint anchor = m_anchor;
            const CPoint end = m_end;
            COleDataSource source;
            source.CacheGlobalData(CF_TEXT, block);
            m_dragSource = true;
            const DROPEFFECT effect = source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
            if (effect == DROPEFFECT_NONE) {
                // Released without dragging: a plain click in the selection.
                m_caret = GetCaretPosFromPoint(point);
                ReleaseSelection();
                Repaint();
            } else if (effect == DROPEFFECT_MOVE && m_dragSource) {
                // Moved out of this box: the text leaves it.
                CRect old;
                GetRepaintRect(&old);
                m_anchor = anchor;
                m_end = end;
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
    m_caret = GetCaretPosFromPoint(point);
    const bool hadSelection = IsSelection();
    ReleaseSelection();
    if (!m_focused || hadSelection)
        SetFocused(true);
    else
        RefreshView();
    StartSelection(m_caret);
    return true;
    DEF_CATCH("CTranspText::OnLButtonDown")
    return false;
}

bool CTranspText::OnMouseMove(unsigned flags, CPoint point)
{
    DEF_TRY
    if (!CTranspBaseClass::OnMouseMove(flags, point))
        return false;
    if (m_dragSource)
        return false;
    if (!m_tracking) {
        if (!m_view)
            return true;
        CRect header;
        GetHeaderRect(&header);
        CRect text;
        GetTextRect(&text);
        if (header.PtInRect(point))
            m_view->SetCursor(LoadCursor(kHeaderCursor));
        else if (PtInSelection(point))
            m_view->SetCursor(LoadStandardCursor(IDC_ARROW));
        else if (text.PtInRect(point))
            m_view->SetCursor(LoadStandardCursor(IDC_IBEAM));
        return true;
    }
    if (m_moving) {
        const CSize d = ClientDeltaToUnits(m_lastPoint, point);
        MoveBy(d.cx, d.cy);
        m_lastPoint = point;
        return true;
    }
    const CPoint caret = GetCaretPosFromPoint(point);
    if (caret != m_caret) {
        m_caret = caret;
        MoveSelectionTo(caret);
        Repaint();
    }
    return true;
    DEF_CATCH("CTranspText::OnMouseMove")
    return false;
}

void CTranspText::OnLButtonUp(unsigned, CPoint)
{
    DEF_TRY
    if (m_moving)
        AddUndo();
    m_moving = false;
    m_tracking = false;
    NormalizeCaretPositions(&m_anchor, &m_end);
    DEF_CATCH("CTranspText::OnLButtonUp")
}

void CTranspText::OnLButtonDblClk(unsigned, CPoint point)
{
    DEF_TRY
    const CPoint caret = GetCaretPosFromPoint(point);
    const CString line = GetLine(caret.y);
    const int end = FindNextWord(line, caret.x, false);
    const int start = FindNextWord(line, end, true);
    m_anchor = CPoint(start, caret.y);
    m_end = m_caret = CPoint(end, caret.y);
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
    DEF_TRY
    if (!data || !PtInBox(&point) || !HasMimeFormat(*data, CF_TEXT))
        return DROPEFFECT_NONE;
    DROPEFFECT effect = DROPEFFECT_MOVE;
    const bool ctrl = (keyState & MK_CONTROL) != 0;
    const bool shift = (keyState & MK_SHIFT) != 0;
    if (ctrl && shift)
        effect = DROPEFFECT_NONE;
    else if (ctrl)
        effect = DROPEFFECT_COPY;
    if (effect != DROPEFFECT_NONE) {
        // The caret shows where the text would land.
        m_caret = GetCaretPosFromPoint(point);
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
    m_caret = GetCaretPosFromPoint(point);
    if (m_dragSource && effect == DROPEFFECT_MOVE) {
        // Moved within this box: the drop index counts the text before its removal.
        ClampPositions();
        // A selection made backwards (Shift+Left) has its anchor after its end.
        const int s = std::min(GetCharIndexFromCaretPos(m_anchor, true), GetCharIndexFromCaretPos(m_end, true));
        const int e = std::max(GetCharIndexFromCaretPos(m_anchor, true), GetCharIndexFromCaretPos(m_end, true));
        int c = GetCharIndexFromCaretPos(m_caret, true);
        DeleteText(m_anchor, m_end);
        if (s < c && c <= e)
            c = s;
        else if (c > e)
            c -= e - s;
        m_caret = GetCaretPosFromCharIndex(c, true);
        m_dragSource = false;
    }
    ReleaseSelection();
    Paste(text.constData(), false);
    AddUndo();
    return true;
    DEF_CATCH("CTranspText::OnDrop")
    return false;
}
