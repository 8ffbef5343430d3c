// A check box laid over a printed box of the form: a dotted outline on the screen and a tick
// when checked; printing draws only the tick, so it lands in the form's own box.
#pragma once

#include "objects/TranspGraphClass.h"

struct CheckMarkUndoState : UndoState {
    bool checked = true;
};

class CTranspCheckMark : public CTranspGraphClass {
public:
    // A new check mark is never smaller than this many page pixels.
    static constexpr int MIN_PAGE_PIXELS = 20;

    CTranspCheckMark(CViewHost* view, int page);
    // The check-mark tool's: top-left at (x, y), as wide as the last focused check mark.
    CTranspCheckMark(CViewHost* view, int x, int y, COLORREF color, int lineWidth, int page);
    // A given box, for converted older documents.
    CTranspCheckMark(CViewHost* view, CRect rect, COLORREF color, int lineWidth, int page);
    // Pasted with the top-left at (x, y).
    CTranspCheckMark(CViewHost* view, const CMemBlock& block, int x, int y, int page);

    void Serialize(CArchive& ar) override;
    void Draw(CDC* dc, bool printing, const CPoint* resolution) override;
    void DrawOnPDFPage(CDC* dc, CPDFDocumentDriver* driver, const int* dpi) override;
    // Edges count as the body: a check mark is sized only by its corners.
    HITCODE GetCapture(CPoint* point) override;
    bool OnLButtonDown(unsigned flags, CPoint point) override;
    bool OnMouseMove(unsigned flags, CPoint point) override;
    void OnLButtonUp(unsigned flags, CPoint point) override;
    void OnChar(unsigned ch, unsigned repeat, unsigned flags) override;
    CMemBlock GetObData() override;
    std::unique_ptr<UndoState> GetUndoState() override;
    void SetUndoState(const UndoState* state) override;

    bool SetObData(const CMemBlock& block);
    bool GetCheck() const { return m_checked; }
    // For the record table's exchange; does not repaint.
    void SetCheck(bool checked) { m_checked = checked; }
    void InvertState();
    // The tick: two filled strokes fitted into the square centred at the bottom of r.
    static void DrawCheckMark(CDC* dc, CRect r, int penWidth, COLORREF color);

private:
    bool m_checked = true;
};
