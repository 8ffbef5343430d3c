// The text box laid over a form page: lines of UTF-8 text in one style, with caret, selection,
// editing, its record and block, and its form field in a PDF. The editing itself is its
// TextEditor's; the box adds the window: drawing, the mouse, the clipboard and the undo list.
#pragma once

#include "objects/TextEditor.h"
#include "objects/TextStyle.h"
#include "objects/TranspBaseClass.h"

#include <QList>

#include <functional>
#include <vector>

// One line as laid out for one drawing, in the pixels of that drawing.
struct LINEINFO {
    int width = 0;
    int height = 0;
    int count = 0;   // characters
    int x = 0;
    int y = 0;
};

struct CTextUndoElement : UndoState {
    CString text;
    int caretColumn = 0;
    int caretLine = 0;
    TEXTUNIT x = 0;
    TEXTUNIT y = 0;
    TEXTSTYLE style;
};

// Positions in the text are (column, line) pairs held in a CPoint, as TextEditor's.
class CTranspText : public CTranspBaseClass {
public:
    // DrawOnView's flags.
    enum : unsigned {
        DRAW_LINES = 0x01,
        DRAW_CARET = 0x02,
    };

    // For loading: no lines until Serialize fills them.
    CTranspText(CViewHost* view, int page);
    // A new box with its first line's lower left corner at (x, y); with setFontHeight the
    // font's height is taken from the style's size. A null text gives an empty box.
    CTranspText(CViewHost* view, int x, int y, const TEXTSTYLE* style, const char* text, int page,
                bool setFontHeight);
    // Pasted from a block at (x, y). A refused block leaves an empty box (IsObDataRefused).
    CTranspText(CViewHost* view, const CMemBlock& block, int x, int y, int page);
    ~CTranspText() override;

    // Loading a damaged record throws CArchiveException and leaves the box as it was.
    void Serialize(CArchive& ar) override;
    void GetAlignRect(CRect* out) override;
    void GetPasteRefPoints(CRect* out) override;
    void GetBoundsRect(CRect* out) override;
    void GetRepaintRect(CRect* out) override;
    void Draw(CDC* dc, bool printing, const CPoint* resolution) override;
    bool IsEmpty() override;
    bool OnLButtonDown(unsigned flags, CPoint point) override;
    bool OnMouseMove(unsigned flags, CPoint point) override;
    void OnLButtonUp(unsigned flags, CPoint point) override;
    void OnLButtonDblClk(unsigned flags, CPoint point) override;
    // flags 0: ch is a byte of typed text; 1: ch is the virtual key of a key press.
    void OnChar(unsigned ch, unsigned repeat, unsigned flags) override;
    DROPEFFECT OnDragOver(const QMimeData* data, unsigned keyState, CPoint point) override;
    bool OnDrop(const QMimeData* data, DROPEFFECT effect, CPoint point) override;
    void SetFocused(bool focused) override;
    using CTranspBaseClass::MoveBy;
    void MoveBy(int dx, int dy) override;
    CMemBlock GetObData() override;
    bool CanCopy() override;
    void BeginDrag() override;
    void CopyToClipboard() override;
    void SetUndoState(const UndoState* state) override;
    std::unique_ptr<UndoState> GetUndoState() override;

    // The text box's own operations, in their fixed order.
    // A text form field for the box on the PDF's current page.
    virtual void CreateOnPDFPage(CPDFDocumentDriver* driver, bool withText);
    virtual void SetTextStyle(const TEXTSTYLE* style, bool undoable);
    // Lines split at CR LF only; the caret and the selection stay where they are.
    virtual void SetText(const char* text, bool undoable);
    virtual void PasteFromClipboard();
    virtual void GetTextRect(CRect* out);
    // The strip left of the text by which the box is moved.
    virtual void GetHeaderRect(CRect* out);
    virtual CPoint GetCaretPosFromPoint(CPoint point);
    // Redraws the box after a change that moved only the caret.
    virtual void RefreshView();

    // Style and geometry.
    void GetTextStyle(TEXTSTYLE* out) const;
    const TEXTSTYLE& TextStyle() const { return m_style; }
    bool IsStepped() const { return m_style.stepped != 0; }
    bool IsFieldObject() const { return m_fieldObject; }
    CPoint GetPosition() const { return m_position; }
    // View pixels of a line of text; an empty text measures the placeholder but is 0 wide.
    CSize GetStringSize(const char* text);

    // Drawing. dpi overrides the device's resolution. frame draws the frame and header; the
    // caret box comes back in client pixels when asked for.
    void DrawText(CDC* dc, const CPoint* dpi);
    void DrawOnView(CDC* dc, bool frame, unsigned flags, CRect* caretBox);
    static void SteppedTextOut(CDC* dc, int x, int y, const CSize* step, const CString& text);
    static int DrawSteppedText(CDC* dc, int x, int y, const CString& text, int step);

    // The text, the caret and the selection, for the view's keyboard and the spelling pass.
    TextEditor& Editor() { return m_edit; }
    const TextEditor& Editor() const { return m_edit; }

    // Text and positions.
    CString GetText() const;
    int GetLineCount() const { return m_edit.GetLineCount(); }
    CString GetLine(int line) const { return m_edit.GetLine(line); }
    CPoint GetCaretPos() const { return m_edit.GetCaretPos(); }
    void SetCaretPos(CPoint pos) { m_edit.SetCaretPos(pos); }
    CPoint GetSelectionAnchor() const { return m_edit.GetSelectionAnchor(); }
    CPoint GetSelectionEnd() const { return m_edit.GetSelectionEnd(); }
    // Flattened positions; with separators a line break counts as two characters.
    int GetCharIndexFromCaretPos(CPoint pos, bool separators);
    CPoint GetCaretPosFromCharIndex(int index, bool separators);

    // Selection.
    bool IsSelection() const { return m_edit.IsSelection(); }
    void StartSelection(CPoint pos) { m_edit.StartSelection(pos); }
    void MoveSelectionTo(CPoint pos) { m_edit.MoveSelectionTo(pos); }
    void ReleaseSelection() { m_edit.ReleaseSelection(); }
    void UnselectText() { ReleaseSelection(); }
    CPoint DeleteText(CPoint start, CPoint end);
    void ReplaceSelection(char ch);
    void FindAndSelect(const char* word, int first, int last);
    void SelectAll();
    bool PtInSelection(CPoint point);
    CString GetSelectedText();
    CMemBlock GetSelectedTextGlobal();
    void CutToClipboard();
    void Paste(const char* text, bool replaceSelection);
    // Orders two positions by line, then by column.
    static void NormalizeCaretPositions(CPoint* first, CPoint* second)
    {
        TextEditor::NormalizeCaretPositions(first, second);
    }

    // Typing grows the newest undo state instead of adding one per character.
    void ReplaceUndo();

    // The block's style and text; false, with nothing taken, for a damaged block.
    bool SetObData(const CMemBlock& block);
    // The document's save-fields mode, handed over just before the box is written.
    void SetFieldSaveRequest(bool request) { m_fieldSaveRequest = request; }

protected:
    // What the line layout needs from the device it is done for.
    struct LayoutMetrics {
        int lineHeight = 0;
        int stepPixels = 0;
        std::function<int(const CString&)> measure;
    };
    // The lines placed for the position converted to the drawing's pixels; the block is as
    // long as its widest line unless `widest` says otherwise.
    std::vector<LINEINFO> LayOutLines(CPoint position, const LayoutMetrics& metrics, int widest = -1) const;
    // A distance along the reading direction as a pixel offset.
    CSize ReadingStep(int distance) const;
    void DrawPiece(CDC* dc, int x, int y, const CString& text, int stepPixels);

    void ClampPositions() { m_edit.ClampPositions(); }
    int LineCharCount(int line) const { return m_edit.LineCharCount(line); }
    // The selection onto the clipboard; false when nothing got there.
    bool CopySelection();
    int ColumnAt(int line, int along, int reach);
    // The screen font, scaled for the view; truncated when measuring, rounded when drawing.
    LOGFONT ScreenFont(bool rounded) const;
    CSize StepOnScreen() const;
    // What a text field's record and block share with the text box's, the style fields
    // starting at the LOGFONT's offset and the text at its own.
    void StoreStyleFields(CMemBlock& record, std::size_t fontAt) const;
    void LoadStyleFields(const CMemBlock& record, std::size_t fontAt);
    // Writes the record with the style fields and the text, by the field-object rules.
    void StoreWithText(CArchive& ar, CMemBlock& record, std::size_t fontAt);
    void TakeLoaded(const CMemBlock& record, std::size_t fontAt, const CString& text);
    void SettleFieldObject();
    CMemBlock TextObData(std::int32_t kind, std::size_t textAt);
    // The block's unit size, style and text.
    void TakeTextBlock(const CMemBlock& block, std::size_t textAt);

    bool m_fieldSaveRequest = false;
    CPoint m_position;
    TextEditor m_edit;
    TEXTSTYLE m_style;
    bool m_fieldObject = false;
    bool m_moving = false;

private:
    // The box's side of an edit: its undo list, its modified mark and the clipboard.
    class EditSink;
};
