/*
 * Edits UTF-8 text kept as a list of lines, with the caret and both selection ends stored as
 * column and line. OnKey and OnTypedByte first call BeginKeyEdit, which takes the placeholder away
 * and brings the positions within the lines; then the lines change, and last the placeholder
 * returns if nothing is left. The sink is told of an edit after the lines have changed, so an undo
 * step it takes holds the new text. Paste and the moving of a selection work on flattened indexes
 * instead, in which a line break counts as two characters, as it does in GetText.
 */
#include "objects/TextEditor.h"

#include "platform/KeyInput.h"
#include "platform/ProcessState.h"
#include "foundation/MyProcs.h"
#include "foundation/UtilFn.h"

#include <algorithm>
#include <utility>

namespace {
const CString kPlaceholder(1, kPlaceholderChar);

// The bytes of a UTF-8 character typed so far, held until its last byte arrives; shared by
// every text box, as keyboard input is.
ProcessGlobal<CString> pendingSequence{CString()};

// The length of the sequence a lead byte starts; 0 for a byte that starts none.
int sequenceLength(unsigned char b)
{
    // C0 and C1 could only start overlong forms, so two-byte leads begin at C2.
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    if (b >= 0xE0 && b <= 0xEF)
        return 3;
    // Unicode ends at U+10FFFF, whose lead byte is F4.
    if (b >= 0xF0 && b <= 0xF4)
        return 4;
    // ASCII and stray continuation bytes end here, and InsertTyped then puts them in as single
    // bytes.
    return 0;
}

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }
}

TextEditSink::~TextEditSink() = default;

// ---------------------------------------------------------------------------------------
// Lines and positions

bool TextEditor::IsEmpty() const
{
    // No lines, one empty line and the placeholder line all count as empty; two empty lines do
    // not, since they hold a line break.
    return m_lines.isEmpty() || (m_lines.size() == 1 && (m_lines[0].isEmpty() || m_lines[0] == kPlaceholder));
}

CString TextEditor::GetText() const
{
    const CString text = m_lines.join("\r\n");
    // The joined text is compared whole, so a placeholder byte inside longer text is kept.
    return text == kPlaceholder ? CString() : text;
}

void TextEditor::SetText(const char* text)
{
    m_lines.clear();
    // Only CR LF ends a line; a lone CR or LF stays inside its line, and a final CR LF
    // starts no further line.
    const CString all(text ? text : "");
    // "a", CR LF, CR LF, "b" is six bytes: from goes 0, 3, 5 and then 8, which gives the lines
    // "a", "" and "b".
    for (qsizetype from = 0; from < all.size();) {
        qsizetype at = all.indexOf("\r\n", from);
        if (at < 0)
            at = all.size();
        m_lines.append(all.mid(from, at - from));
        from = at + 2;
    }
    // Covers an empty input, which gives no line, and a lone CR LF, which gives one empty line.
    if (IsEmpty())
        SetPlaceholder();
}

void TextEditor::SetPlaceholder() { m_lines = {kPlaceholder}; }

void TextEditor::SetPlaceholderIfEmpty()
{
    // The caret goes in front of the placeholder, which is not text to stand behind.
    if (m_lines.size() == 1 && m_lines[0].isEmpty()) {
        m_lines[0] = kPlaceholder;
        m_caret = CPoint(0, 0);
    }
}

// A line that does not exist counts 0 characters, which lets ClampedPosition work on an empty
// list.
int TextEditor::LineCharCount(int line) const
{
    return line >= 0 && line < m_lines.size() ? GetCharCount(m_lines[line].constData()) : 0;
}

CPoint TextEditor::ClampedPosition(CPoint pos) const
{
    const int last = static_cast<int>(m_lines.size()) - 1;
    // The line is settled first because the column's limit depends on it: with the lines "abc" and
    // "d", (5, 7) becomes (1, 1). With no lines the result is (0, 0).
    pos.y = std::clamp(pos.y, 0, std::max(last, 0));
    pos.x = std::clamp(pos.x, 0, LineCharCount(pos.y));
    return pos;
}

void TextEditor::ClampPositions()
{
    m_caret = ClampedPosition(m_caret);
    m_anchor = ClampedPosition(m_anchor);
    m_end = ClampedPosition(m_end);
}

// With the lines "abc" and "de", (1, 1) is 3 + 2 + 1 = 6 with separators and 4 without.
int TextEditor::GetCharIndexFromCaretPos(CPoint pos, bool separators) const
{
    pos = ClampedPosition(pos);
    int index = 0;
    for (int line = 0; line < pos.y; ++line)
        index += LineCharCount(line) + (separators ? 2 : 0);
    return index + pos.x;
}

// An index between CR and LF goes to the start of the next line: after "abc", index 4 becomes 4 -
// 5 = -1, which is raised to column 0. Without separators the end of a line and the start of the
// next share one index, and the end wins. An index past the text gives (0, 0).
CPoint TextEditor::GetCaretPosFromCharIndex(int index, bool separators) const
{
    for (int line = 0; line < m_lines.size(); ++line) {
        const int count = LineCharCount(line);
        if (index <= count)
            return CPoint(std::max(index, 0), line);
        index -= count + (separators ? 2 : 0);
    }
    return CPoint(0, 0);
}

void TextEditor::NormalizeCaretPositions(CPoint* first, CPoint* second)
{
    if (!first || !second)
        return;
    if (first->y > second->y || (first->y == second->y && first->x > second->x))
        std::swap(*first, *second);
}

// ---------------------------------------------------------------------------------------
// Selection

void TextEditor::StartSelection(CPoint pos)
{
    // A selection already there keeps its anchor, so further Shift+arrow presses extend it.
    if (!IsSelection())
        m_anchor = m_end = pos;
}

void TextEditor::MoveSelectionTo(CPoint pos)
{
    if (m_end != pos)
        m_end = pos;
}

CPoint TextEditor::DeleteText(CPoint start, CPoint end)
{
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
    // Deleting from (1, 0) to (2, 2) in "abc", "def", "ghi" joins "a" and "i" in the first line
    // and then removes the two lines after it.
    const CString rest = ExtractMidChar(lastLine, end.x, LineCharCount(end.y) - end.x);
    first = ExtractLeftChar(first, start.x) + rest;
    m_lines.remove(start.y + 1, end.y - start.y);
    return start;
}

void TextEditor::ReplaceSelection(char ch)
{
    ClampPositions();
    // Without a selection ch is not inserted either, so InsertTyped has to choose the path itself.
    if (!IsSelection())
        return;
    m_caret = DeleteText(m_anchor, m_end);
    if (ch != 0) {
        InsertChar(m_lines[m_caret.y], m_caret.x, ch, 0);
        ++m_caret.x;
    }
    // Both ends still refer to the text before the deletion and must not be used again.
    ReleaseSelection();
}

void TextEditor::SelectCharRange(int first, int last)
{
    m_anchor = GetCaretPosFromCharIndex(first, true);
    m_end = GetCaretPosFromCharIndex(last, true);
}

void TextEditor::SelectAll()
{
    const int last = std::max(0, static_cast<int>(m_lines.size()) - 1);
    m_anchor = CPoint(0, 0);
    m_end = CPoint(LineCharCount(last), last);
}

void TextEditor::SelectWordAt(CPoint pos)
{
    const CString line = GetLine(pos.y);
    const int end = FindNextWord(line, pos.x, false);
    // The start is searched backwards from the end just found, not from pos.
    const int start = FindNextWord(line, end, true);
    m_anchor = CPoint(start, pos.y);
    m_end = m_caret = CPoint(end, pos.y);
}

CString TextEditor::GetSelectedText()
{
    ClampPositions();
    if (!IsSelection())
        return CString();
    CPoint s = m_anchor;
    CPoint e = m_end;
    // Copies are put in order, so the stored anchor and end keep the direction in which the
    // selection was made.
    NormalizeCaretPositions(&s, &e);
    if (s.y == e.y)
        return ExtractMidChar(m_lines[s.y], s.x, e.x - s.x);
    CString text = ExtractMidChar(m_lines[s.y], s.x, LineCharCount(s.y) - s.x) + "\r\n";
    for (int line = s.y + 1; line < e.y; ++line)
        text += m_lines[line] + "\r\n";
    return text + ExtractLeftChar(m_lines[e.y], e.x);
}

bool TextEditor::IndexInSelection(int index)
{
    ClampPositions();
    if (!IsSelection())
        return false;
    // A selection made backwards has its anchor after its end; it is the same span.
    CPoint s = m_anchor;
    CPoint e = m_end;
    NormalizeCaretPositions(&s, &e);
    // The span is half open: a selection from 2 to 5 holds 2, 3 and 4, and an index at its end
    // lies outside.
    return index >= GetCharIndexFromCaretPos(s, false) && index < GetCharIndexFromCaretPos(e, false);
}

void TextEditor::Paste(const char* text, bool replaceSelection)
{
    ClampPositions();
    if (replaceSelection)
        ReplaceSelection(0);
    // The placeholder is no text: a caret after it stands at the start.
    if (IsEmpty())
        m_caret = CPoint(0, 0);
    // The text goes in through the joined string, so that SetText splits any CR LF it brings. The
    // index counts separators because GetText contains them.
    const int index = GetCharIndexFromCaretPos(m_caret, true);
    CString all = GetText();
    InsertChar(all, index, text);
    SetText(all.constData());
    // Pasting "x", CR LF, "y" at index 3 of "abc" gives index 7, which is (1, 1) in the new lines.
    m_caret = GetCaretPosFromCharIndex(index + GetCharCount(text), true);
}

void TextEditor::RemoveSelectionForMove()
{
    // The drop index counts the text before its removal.
    ClampPositions();
    // A selection made backwards (Shift+Left) has its anchor after its end.
    const int s = std::min(GetCharIndexFromCaretPos(m_anchor, true), GetCharIndexFromCaretPos(m_end, true));
    const int e = std::max(GetCharIndexFromCaretPos(m_anchor, true), GetCharIndexFromCaretPos(m_end, true));
    int c = GetCharIndexFromCaretPos(m_caret, true);
    // The three indexes must be taken before this call, because the positions no longer fit the
    // text after it.
    DeleteText(m_anchor, m_end);
    // With 2 to 5 selected, a drop at 8 becomes 5, one at 4 becomes 2, and one at 1 stays.
    if (s < c && c <= e)
        c = s;
    else if (c > e)
        c -= e - s;
    m_caret = GetCaretPosFromCharIndex(c, true);
}

// ---------------------------------------------------------------------------------------
// Keys and typed bytes

void TextEditor::BeginKeyEdit()
{
    // From here on there is at least one line and the caret is on it; the key and typing methods
    // index m_lines with m_caret.y without checking.
    if (m_lines.isEmpty())
        m_lines.append(CString());
    if (m_lines.size() == 1 && m_lines[0].size() == 1 && m_lines[0][0] == kPlaceholderChar)
        m_lines[0].clear();
    // This follows the clearing above, so a caret behind the placeholder returns to column 0.
    ClampPositions();
}

bool TextEditor::OnKey(unsigned key, bool shift, bool ctrl, TextEditSink& sink)
{
    BeginKeyEdit();
    const bool hadSelection = IsSelection();
    // The anchor is set before the caret moves, so the selection starts where the caret was.
    if (shift)
        StartSelection(m_caret);
    bool caretOnly = false;
    switch (key) {
    case VK_END: case VK_HOME: case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
        // If a selection was shown or is being made, its highlight changes too and the caret alone
        // is not enough to redraw.
        caretOnly = !hadSelection && !shift;
        MoveCaretByKey(key, ctrl);
        if (shift)
            MoveSelectionTo(m_caret);
        else
            ReleaseSelection();
        break;
    case VK_DELETE:
        // A refused cut adds no undo step and no modified mark, but still reaches the placeholder
        // step below.
        if (!DeleteKey(shift, sink))
            break;
        sink.AddUndo();
        sink.SetModified();
        break;
    default:
        break;
    }
    // Needed after arrow keys as well, since BeginKeyEdit has emptied the placeholder line.
    SetPlaceholderIfEmpty();
    return caretOnly;
}

void TextEditor::OnTypedByte(unsigned ch, bool shift, TextEditSink& sink)
{
    BeginKeyEdit();
    if (shift)
        StartSelection(m_caret);
    switch (ch) {
    case 8:
        Backspace();
        ReleaseSelection();
        sink.AddUndo();
        sink.SetModified();
        break;
    case 13:
        if (IsSelection())
            ReplaceSelection(0);
        SplitLine();
        sink.AddUndo();
        sink.SetModified();
        break;
    default:
        // Typing "ab c" leaves a step with "ab" under one with "ab c": the blank opens the second
        // step and c then overwrites it.
        InsertTyped(static_cast<char>(ch & 0xFF));
        // A blank ends a word: typing up to it is one undo step.
        if (ch == ' ')
            sink.AddUndo();
        else
            sink.ReplaceUndo();
        sink.SetModified();
        break;
    }
    SetPlaceholderIfEmpty();
}

void TextEditor::MoveCaretByKey(unsigned key, bool ctrl)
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
        // At column 0 the caret goes to the end of the line above, with or without Ctrl.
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
        // The column is kept even if the new line is shorter; the next ClampPositions brings it
        // back within the line.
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

bool TextEditor::DeleteKey(bool shift, TextEditSink& sink)
{
    if (IsSelection()) {
        // Shift+Delete cuts, and like Cut deletes nothing that did not reach the clipboard.
        if (shift && !sink.CopySelection())
            return false;
        ReplaceSelection(0);
        return true;
    }
    CString& line = m_lines[m_caret.y];
    // At the end of a line the next line is joined to this one, and the caret stays where it is.
    if (m_caret.x < LineCharCount(m_caret.y)) {
        DeleteChar(line, m_caret.x, 1);
    } else if (m_caret.y + 1 < m_lines.size()) {
        line += m_lines[m_caret.y + 1];
        m_lines.removeAt(m_caret.y + 1);
    }
    return true;
}

void TextEditor::Backspace()
{
    if (IsSelection()) {
        ReplaceSelection(0);
        return;
    }
    if (m_caret.x == 0) {
        if (m_caret.y > 0) {
            // Taken before the join, which lengthens that line: "abc" and "de" joined put the
            // caret at (3, 0).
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

void TextEditor::SplitLine()
{
    CString& line = m_lines[m_caret.y];
    // The tail is copied before the line is cut. The reference to the line must not be used after
    // the insertion below, which may move the list's elements.
    const CString tail = ExtractMidChar(line, m_caret.x, LineCharCount(m_caret.y) - m_caret.x);
    line = ExtractLeftChar(line, m_caret.x);
    m_lines.insert(m_caret.y + 1, tail);
    m_caret = CPoint(0, m_caret.y + 1);
}

void TextEditor::InsertTyped(char ch)
{
    const auto byte = static_cast<unsigned char>(ch);
    CString& pending = pendingSequence.get();
    // Typing C3 A9 holds C3 on the first call; A9 brings the buffer to the two bytes its lead asks
    // for, and both go in as one character.
    if (!pending.isEmpty()) {
        if (isContinuation(byte)) {
            pending.append(ch);
            if (pending.size() >= sequenceLength(static_cast<unsigned char>(pending[0]))) {
                // pending refers to the shared buffer, so its bytes are copied before it is
                // cleared.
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

void TextEditor::InsertSequence(const CString& bytes)
{
    CString& line = m_lines[m_caret.y];
    // In mode 0 the new character overwrites the one at the caret, except at the end of a line,
    // where there is nothing to overwrite.
    if (m_insertMode == 0 && m_caret.x < LineCharCount(m_caret.y))
        DeleteChar(line, m_caret.x, 1);
    if (bytes.size() == 1)
        InsertChar(line, m_caret.x, bytes[0], 0);
    else
        InsertChar(line, m_caret.x, bytes.constData());
    m_caret.x += GetCharCount(bytes.constData());
}
