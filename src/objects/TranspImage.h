// A picture laid over a page (a logo, a signature, a stamp), stretched into its rectangle and
// painted so that its white parts let the page show through.
#pragma once

#include "imaging/LMyBitmap.h"
#include "objects/TranspGraphClass.h"

// The picture's undo state: the rectangle, and pixels only when a rotation put them there, so
// moves and resizes undo without copying the bitmap.
struct ImageUndoState : GraphUndoState {
    LMyBitmap bitmap;
};

class CTranspImage : public CTranspGraphClass {
public:
    // The record and the block hold the same fixed part before the packed DIB.
    static constexpr std::int32_t RECORD_SIZE = 48;
    static constexpr std::size_t OBDATA_FIXED_SIZE = 48;

    // An empty picture; one of the creators below fills it.
    CTranspImage(CViewHost* view, int page);

    // The first page of an image file, whatever its name says, at its natural size with the
    // top-left at (x, y). False, and the picture left empty, when it cannot be loaded.
    bool Create(const char* file, int x, int y);
    // A picture block (the clipboard's, a drop's or the shelf's) with the top-left at (x, y).
    bool Create(const CMemBlock& block, int x, int y);
    // A packed DIB (a pasted or dropped bitmap) at its natural size, top-left at (x, y).
    bool CreateDib(const CMemBlock& dib, int x, int y);

    void Serialize(CArchive& ar) override;
    void Draw(CDC* dc, bool printing, const CPoint* resolution) override;
    CMemBlock GetObData() override;
    // The picture block, and the bitmap as CF_DIB for other programs.
    void CopyToClipboard() override;
    void BeginDrag() override;
    std::unique_ptr<UndoState> GetUndoState() override;
    void SetUndoState(const UndoState* state) override;

    // False, and nothing taken, for a damaged block or one of another kind. A block with an
    // empty rectangle gives the picture its natural size.
    bool SetObData(const CMemBlock& block);
    // A new picture block with an empty rectangle around a copy of a packed DIB; null for a
    // null DIB or when memory runs out.
    static CMemBlock GetObjectHandle(const CMemBlock& dib);

    // Turns the picture by an angle in hundredths of a degree, clockwise, enlarging the bitmap
    // to hold all of it with white corners; the rectangle keeps its top-left and its text
    // units per pixel. Undo restores the unturned pixels.
    void Rotate(int angle);
    // Copies the picture into the caller's bitmap; false for a null one or a failed copy.
    bool GetBitmap(LBitmapBase* out) const;
    // Puts a copy of the present pixels into the undo state shown now.
    void AddBitmapToCurrentUndoItem();

    LMyBitmap* GetMyBitmap() { return &m_bitmap; }

private:
    // The rectangle for a bitmap at its natural size: its pixels taken as page pixels.
    void SetNaturalRect(int x, int y);
    // A new block with the fixed part written around a packed DIB; null if too large.
    static CMemBlock MakeObData(const CMemBlock& dib, const CRect& rect);

    LMyBitmap m_bitmap;
};
