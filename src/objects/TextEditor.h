// The editing of a text box without its window: the lines, the caret, the selection, what
// keys and typed bytes do to them, and when an edit starts or grows an undo step. The text
// box and the text field keep one each; the view's keyboard and the spelling pass can drive
// it directly, and tests do.
#pragma once

#include "platform/Geometry.h"
#include "platform/WinTypes.h"

#include <QList>

// The placeholder an empty box holds as its only line. The byte never starts a UTF-8
// character, so no typed text can be mistaken for it except the byte itself.
inline constexpr char kPlaceholderChar = '\xB6';

// What an edit asks of the object that holds the text: the undo list and the modified mark
// are the object's (its moves and style changes share them), and so is the clipboard.
class TextEditSink {
public:
    virtual ~TextEditSink();
    // A new undo step with the text as it now is.
    virtual void AddUndo() = 0;
    // Typing within a word: the newest undo step takes the text as it now is.
    virtual void ReplaceUndo() = 0;
    virtual void SetModified() = 0;
    // Shift+Delete's cut: the selection onto the clipboard; false when it did not get there.
    virtual bool CopySelection() = 0;
};

// Positions in the text are (column, line) pairs held in a CPoint: x the column in characters
// within the line, y the line from 0. Text is UTF-8; columns count characters.
class TextEditor {
public:
    TextEditor() = default;

    // The lines as they stand; an empty box holds the one placeholder line.
    const QList<CString>& Lines() const { return m_lines; }
    int GetLineCount() const { return static_cast<int>(m_lines.size()); }
    CString GetLine(int line) const { return line >= 0 && line < m_lines.size() ? m_lines[line] : CString(); }
    // The lines joined by CR LF; "" for the placeholder.
    CString GetText() const;
    // Lines split at CR LF only; an empty text leaves the placeholder. The caret and the
    // selection stay where they are.
    void SetText(const char* text);
    // The placeholder line alone.
    void SetPlaceholder();
    bool IsEmpty() const;
    int LineCharCount(int line) const;

    CPoint GetCaretPos() const { return m_caret; }
    void SetCaretPos(CPoint pos) { m_caret = pos; }
    CPoint GetSelectionAnchor() const { return m_anchor; }
    CPoint GetSelectionEnd() const { return m_end; }
    void SetSelection(CPoint anchor, CPoint end)
    {
        m_anchor = anchor;
        m_end = end;
    }

    // Keeps the caret and the selection within the lines, so that positions left behind by a
    // shorter text never index past it.
    void ClampPositions();
    CPoint ClampedPosition(CPoint pos) const;
    // Flattened positions; with separators a line break counts as two characters.
    int GetCharIndexFromCaretPos(CPoint pos, bool separators) const;
    CPoint GetCaretPosFromCharIndex(int index, bool separators) const;
    // Orders two positions by line, then by column.
    static void NormalizeCaretPositions(CPoint* first, CPoint* second);

    bool IsSelection() const { return m_anchor != m_end; }
    void StartSelection(CPoint pos);
    void MoveSelectionTo(CPoint pos);
    void ReleaseSelection() { m_anchor = m_end = CPoint(0, 0); }
    // The anchor before the end, as a finished mouse selection keeps them.
    void NormalizeSelection() { NormalizeCaretPositions(&m_anchor, &m_end); }
    // The start of the span, where its text was.
    CPoint DeleteText(CPoint start, CPoint end);
    // The selection goes and, unless ch is 0, ch takes its place; the caret stands after it.
    void ReplaceSelection(char ch);
    // From the first to the last flattened index (line breaks count two).
    void SelectCharRange(int first, int last);
    void SelectAll();
    // The word at a position, the caret at its end.
    void SelectWordAt(CPoint pos);
    // The selected text with CR LF between its lines; "" without a selection.
    CString GetSelectedText();
    // Whether a flattened index (line breaks not counted) lies in the selection, whichever
    // way it was made.
    bool IndexInSelection(int index);
    // Inserts text at the caret, the selection first replaced when asked, and puts the caret
    // after it.
    void Paste(const char* text, bool replaceSelection);
    // The selection, dragged within this box, leaves its place before it is dropped at the
    // caret: the caret moves to where the drop position is once the text is gone.
    void RemoveSelectionForMove();

    // A key press (a virtual key) with the modifiers held; true when only the caret moved,
    // so that redrawing the caret is enough.
    bool OnKey(unsigned key, bool shift, bool ctrl, TextEditSink& sink);
    // One byte of typed text (the low byte of ch); 8 is Backspace and 13 Enter.
    void OnTypedByte(unsigned ch, bool shift, TextEditSink& sink);

private:
    // An emptied placeholder and positions within the lines, before a key or a typed byte.
    void BeginKeyEdit();
    void SetPlaceholderIfEmpty();
    void InsertTyped(char ch);
    void InsertSequence(const CString& bytes);
    void MoveCaretByKey(unsigned key, bool ctrl);
    // False when a Shift+Delete cut left the text as it was.
    bool DeleteKey(bool shift, TextEditSink& sink);
    void Backspace();
    void SplitLine();

    QList<CString> m_lines;
    CPoint m_caret;
    CPoint m_anchor;
    CPoint m_end;
    int m_insertMode = 1;
};
