// A text box in a fixed frame that the user sizes like a rectangle; its text is clipped to
// the frame and scrolled to keep the caret in view.
#pragma once

#include "objects/TranspGraphClass.h"
#include "objects/TranspText.h"

struct CTextFieldUndoElement : UndoState {
    CString text;
    int caretColumn = 0;
    int caretLine = 0;
    CRect box;
    TEXTSTYLE style;
};

// The text part (first base) holds text, caret, selection and style; the graph part holds the
// frame in text units, its line colour and the handle being dragged. The object goes into a
// page's list through its text part.
class CTranspTextField : public CTranspText, public CTranspGraphClass {
public:
    // The length of the record in the document file; a text box's is shorter.
    static constexpr std::int32_t RECORD_SIZE = 144;

    CTranspTextField();
    // The frame's top-left at (x, y), one line high and three lines wide.
    CTranspTextField(CViewHost* view, int x, int y, const TEXTSTYLE* style, const char* text, int page,
                     bool setFontHeight);
    // Pasted from a kind-10 block with the frame's top-left at (x, y).
    CTranspTextField(CViewHost* view, const CMemBlock& block, int x, int y, int page);

    void Serialize(CArchive& ar) override;
    void DrawOnPDFPage(CDC* dc, CPDFDocumentDriver* driver, const int* dpi) override;
    void GetAlignRect(CRect* out) override;
    void GetPasteRefPoints(CRect* out) override;
    void GetBoundsRect(CRect* out) override;
    void GetRepaintRect(CRect* out) override;
    void Draw(CDC* dc, bool printing, const CPoint* resolution) override;
    void Undo() override { CTranspText::Undo(); }
    void Redo() override { CTranspText::Redo(); }
    bool IsUndo() override { return CTranspText::IsUndo(); }
    bool IsRedo() override { return CTranspText::IsRedo(); }
    bool IsEmpty() override { return CTranspText::IsEmpty(); }
    bool OnLButtonDown(unsigned flags, CPoint point) override;
    bool OnMouseMove(unsigned flags, CPoint point) override;
    void OnLButtonUp(unsigned flags, CPoint point) override;
    void OnLButtonDblClk(unsigned flags, CPoint point) override { CTranspText::OnLButtonDblClk(flags, point); }
    void OnChar(unsigned ch, unsigned repeat, unsigned flags) override { CTranspText::OnChar(ch, repeat, flags); }
    DROPEFFECT OnDragOver(const QMimeData* data, unsigned keyState, CPoint point) override
    {
        return CTranspText::OnDragOver(data, keyState, point);
    }
    bool OnDrop(const QMimeData* data, DROPEFFECT effect, CPoint point) override
    {
        return CTranspText::OnDrop(data, effect, point);
    }
    void SetFocused(bool focused) override;
    void SetSelected(bool selected) override;
    using CTranspText::MoveBy;
    void MoveBy(int dx, int dy) override { CTranspGraphClass::MoveBy(dx, dy); }
    void SetParentView(CViewHost* view) override;
    bool PtInBox(CPoint* point) override;
    CMemBlock GetObData() override;
    bool CanCopy() override { return CTranspText::CanCopy(); }
    void BeginDrag() override { CTranspText::BeginDrag(); }
    void CopyToClipboard() override { CTranspText::CopyToClipboard(); }
    // One undo list for the whole field: the text part's.
    void AddUndo() override { CTranspText::AddUndo(); }
    void SetUndoState(const UndoState* state) override;
    std::unique_ptr<UndoState> GetUndoState() override;
    CString GetObjectName() override { return CTranspText::GetObjectName(); }
    void SetObjectName(const char* name) override;

    void GetTextRect(CRect* out) override;
    void GetHeaderRect(CRect* out) override;
    CPoint GetCaretPosFromPoint(CPoint point) override;
    void RefreshView() override;

    // Sizing past the opposite edge turns the frame over and goes on with the opposite handle.
    void Resize(int dx, int dy) override;

    // The text clipped to the frame on a printer page, PDF page or bitmap.
    virtual void DrawPrint(CDC* dc, const CPoint* dpi);

    CRect GetBox() const { return m_rect; }
    CPoint GetScrollOffset() const { return m_scroll; }
    bool IsObDataRefused() const { return CTranspText::IsObDataRefused(); }
    bool SetObData(const CMemBlock& block);

private:
    void DrawOnScreen(CDC* dc);
    // Keeps the caret box c (text units, drawn unscrolled) inside the frame.
    void ScrollToCaret(const CRect& c);
    // The height of one line in text units, as the screen measures it.
    int LineHeightInUnits();
    // The text's position for drawing: one line below the frame's top-left.
    CPoint TextOrigin();

    CPoint m_scroll;
};
