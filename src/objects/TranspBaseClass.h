// The base of every object laid over a page, with the program-wide object state: the size of a
// text unit, the clipboard format ids, and the common framing of object records and blocks.
#pragma once

#include "platform/DragDrop.h"
#include "platform/Geometry.h"
#include "platform/MemBlock.h"
#include "objects/ViewHost.h"
#include "platform/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class CArchive;
class CDC;
class CPDFDocumentDriver;
class QMimeData;

// The unit of all object geometry; its size in inches is CTranspBaseClass::GetTextunitSize().
using TEXTUNIT = std::int32_t;

// Kinds of object data blocks (5 is not used).
enum OBDATA_KIND : std::int32_t {
    OBDATA_RECTANGLE = 1,
    OBDATA_ELLIPSE = 2,
    OBDATA_LINE = 3,
    OBDATA_FREEHAND = 4,
    OBDATA_TEXT = 6,
    OBDATA_CHECKMARK = 7,
    OBDATA_IMAGE = 8,
    OBDATA_CIRCLE = 9,
    OBDATA_TEXTFIELD = 10,
};

// The type code the document writes before each object's record.
enum OBJTYPE : std::int32_t {
    OBJTYPE_TEXT = 1,
    OBJTYPE_CHECKMARK = 2,
    OBJTYPE_RECTANGLE = 3,
    OBJTYPE_ELLIPSE = 4,
    OBJTYPE_LINE = 5,
    OBJTYPE_FREEHAND = 6,
    OBJTYPE_IMAGE = 9,
    OBJTYPE_CIRCLE = 10,
};

// One recorded state of an object; each class keeps what its own undo restores.
struct UndoState {
    virtual ~UndoState();
};

class CTranspBaseClass {
public:
    // The block's common header: total size, kind, layout version, 0, the writer's unit size.
    static constexpr std::size_t OBDATA_HEADER_SIZE = 24;
    // The record's common head: N, version, unit size.
    static constexpr std::size_t OBJRECORD_HEAD_SIZE = 16;
    static constexpr int MAX_UNDO_STATES = 11;
    // Coordinates read from records and blocks lie within ±MAX_COORDINATE text units
    // (2684 inches at the usual unit size), so sums and differences of a few of them, as
    // moving and pasting form, never overflow. Larger ones come only from damaged data.
    static constexpr int MAX_COORDINATE = 1 << 28;
    static bool IsValidCoordinate(std::int64_t v) { return v >= -MAX_COORDINATE && v <= MAX_COORDINATE; }
    // Whether r, moved so that its top left corner comes to (x, y), still lies in that range. A
    // block may span the whole range; pasted elsewhere it would make a record no reader takes.
    static bool FitsAt(const CRect& r, int x, int y)
    {
        const std::int64_t dx = std::int64_t(x) - r.left;
        const std::int64_t dy = std::int64_t(y) - r.top;
        return IsValidCoordinate(r.left + dx) && IsValidCoordinate(r.right + dx) && IsValidCoordinate(r.top + dy)
            && IsValidCoordinate(r.bottom + dy);
    }

    CTranspBaseClass(CViewHost* view, int page);
    CTranspBaseClass(const CTranspBaseClass&) = delete;
    CTranspBaseClass& operator=(const CTranspBaseClass&) = delete;
    virtual ~CTranspBaseClass();

    // Writes or reads the object's record. A damaged record throws CArchiveException, and
    // the object is left as it was.
    virtual void Serialize(CArchive& ar);

    // The operations every object has, in their fixed order.
    virtual void DrawOnPDFPage(CDC* dc, CPDFDocumentDriver* driver, const int* dpi);
    virtual void GetAlignRect(CRect* out) = 0;
    virtual void GetPasteRefPoints(CRect* out);
    virtual void GetBoundsRect(CRect* out) = 0;
    virtual void GetRepaintRect(CRect* out);
    // printing: device pixels at `resolution` (or the device's own when NULL); otherwise view
    // pixels with the selection and focus marks.
    virtual void Draw(CDC* dc, bool printing, const CPoint* resolution);
    virtual void Undo();
    virtual void Redo();
    virtual bool IsUndo();
    virtual bool IsRedo();
    virtual bool IsEmpty();
    virtual bool OnLButtonDown(unsigned flags, CPoint point);
    virtual bool OnMouseMove(unsigned flags, CPoint point);
    virtual void OnLButtonUp(unsigned flags, CPoint point);
    virtual void OnLButtonDblClk(unsigned flags, CPoint point);
    virtual void OnChar(unsigned ch, unsigned repeat, unsigned flags);
    virtual DROPEFFECT OnDragOver(const QMimeData* data, unsigned keyState, CPoint point);
    virtual bool OnDrop(const QMimeData* data, DROPEFFECT effect, CPoint point);
    virtual void SetFocused(bool focused);
    virtual void SetSelected(bool selected);
    virtual void MoveBy(int dx, int dy) = 0;
    virtual void SetParentView(CViewHost* view);
    virtual bool PtInBox(CPoint* point);
    // A new block of the object, owned by the caller; null when memory runs out.
    virtual CMemBlock GetObData() = 0;
    virtual bool CanCopy();
    virtual void BeginDrag();
    virtual void CopyToClipboard();
    virtual void AddUndo();
    virtual void SetUndoState(const UndoState* state);
    virtual std::unique_ptr<UndoState> GetUndoState();
    virtual void SavePosition();
    virtual void RestorePosition();
    virtual CString GetObjectName();
    virtual void SetObjectName(const char* name);

    // The view's paint path: the first screen draw records the oldest undo state.
    void DrawScreen(CDC* dc, bool printing, const CPoint* resolution);
    // Invalidates the repaint area, with an extra client rectangle when given.
    void Repaint(const CRect* extra = nullptr);
    void MoveBy(CPoint* delta);
    void SetModified();
    void AlignLeftTo(int x);
    void AlignRightTo(int x);
    void AlignTopTo(int y);
    void AlignBottomTo(int y);

    // 7-pixel squares centred on a point, inverted with a grey pattern so a second draw
    // removes them.
    static void DrawSelectSquare(CDC* dc, int x, int y);
    static void DrawSelectSquare(CDC* dc, CPoint p) { DrawSelectSquare(dc, p.x, p.y); }
    static void DrawSelectFrame(CDC* dc, CRect rect, bool middles);
    // Where a frame's marks go: the corners of the normalised rectangle (right and bottom
    // pulled in by one), with middles also the middle of each edge.
    static std::vector<CPoint> FramePoints(CRect rect, bool middles);

    // Converted values are kept within ±MAX_PIXEL: an absurd unit size makes the
    // conversions saturate, and the handle and mark arithmetic on them must stay in range.
    static constexpr int MAX_PIXEL = 1 << 29;
    static void ClampPixels(CPoint* p);
    static void ClampPixels(CRect* r);

    // Text units to device pixels of a printer, PDF page or rendered page, at the given
    // resolution or the device's own.
    static void UnitToDevicePt(CDC* dc, CPoint* point, const CPoint* resolution);
    static void UnitToDeviceRc(CDC* dc, CRect* rect, const CPoint* resolution);

    int GetPage() const { return m_page; }
    void SetPage(int page) { m_page = page; }
    bool IsSelected() const { return m_selected; }
    bool IsFocused() const { return m_focused; }
    CViewHost* GetParentView() const { return m_view; }

    // The paste constructors of the object classes refuse a damaged or foreign block and
    // leave the object empty; the caller must then drop it.
    bool IsObDataRefused() const { return m_obDataRefused; }

    // Inches per text unit, program-wide. Only finite positive sizes are taken.
    static double GetTextunitSize();
    static void SetTextunitSize(double size);
    static bool IsValidTextunitSize(double size);

    // The registered clipboard formats: one object, and several objects.
    static void SetClipboardFormat(unsigned id);
    static void SetClipboardFormat2(unsigned id);
    static unsigned& GetClipboardFormat();
    static unsigned& GetClipboardFormat2();

    // The kind of a block whose common header is sound (at least the header, its total size
    // the real size, a known kind, a valid unit size); 0 otherwise.
    static int GetObDataKind(const CMemBlock& block);

    // The view's conversions applied with this object's view; without a view nothing changes.
    void UnitToPagePt(CPoint* p) const { convert(&TranspViewCallbacks::UnitToPagePt, p); }
    void UnitToPageRc(CRect* r) const { convert(&TranspViewCallbacks::UnitToPageRc, r); }
    void PageToUnitPt(CPoint* p) const { convert(&TranspViewCallbacks::PageToUnitPt, p); }
    void PageToUnitRc(CRect* r) const { convert(&TranspViewCallbacks::PageToUnitRc, r); }
    void PageToViewPt(CPoint* p) const { convert(&TranspViewCallbacks::PageToViewPt, p); }
    void PageToViewRc(CRect* r) const { convert(&TranspViewCallbacks::PageToViewRc, r); }
    void PageToClientPt(CPoint* p) const { convert(&TranspViewCallbacks::PageToClientPt, p); }
    void PageToClientRc(CRect* r) const { convert(&TranspViewCallbacks::PageToClientRc, r); }
    void ClientToPagePt(CPoint* p) const { convert(&TranspViewCallbacks::ClientToPagePt, p); }
    void ClientToPageRc(CRect* r) const { convert(&TranspViewCallbacks::ClientToPageRc, r); }
    void ViewToClientPt(CPoint* p) const { convert(&TranspViewCallbacks::ViewToClientPt, p); }
    void ViewToClientRc(CRect* r) const { convert(&TranspViewCallbacks::ViewToClientRc, r); }
    double GetFontScaleFactor() const;
    // Text units from client point `from` to client point `to`; each end is converted on its
    // own, as the view rounds them, so drags add up to where the pointer is.
    CSize ClientDeltaToUnits(CPoint from, CPoint to) const
    {
        ClientToPagePt(&from);
        PageToUnitPt(&from);
        ClientToPagePt(&to);
        PageToUnitPt(&to);
        return to - from;
    }

protected:
    // A zero-filled block of `size` bytes with the common header written.
    static CMemBlock NewObData(std::size_t size, std::int32_t kind, std::int32_t version);
    // Checks a block for one kind: a sound header of that kind and at least minSize bytes.
    static bool CheckObData(const CMemBlock& block, std::int32_t kind, std::size_t minSize);
    static std::int32_t ObDataVersion(const CMemBlock& block);
    static double ObDataUnitSize(const CMemBlock& block);

    // A zero-filled record of n bytes with its head (n, version, the current unit size).
    static CMemBlock NewRecord(std::int32_t n, std::int32_t version);
    // Writes the block length (N + 4 + extraLength), N and the record; the caller writes the
    // extra data after it.
    static void StoreRecord(CArchive& ar, const CMemBlock& record, std::int64_t extraLength = 0);
    // Reads N and the record into a zero-filled buffer of `size` bytes: a shorter record
    // leaves the rest zero, a longer one has its surplus skipped. A record too short for its
    // head, longer than the archive holds, or with an invalid unit size is a format error.
    static CMemBlock LoadRecord(CArchive& ar, std::size_t size);
    static std::int32_t RecordVersion(const CMemBlock& record);
    static double RecordUnitSize(const CMemBlock& record);

    // Field access in records and blocks whose size the caller has already checked.
    static std::int32_t GetInt32(const CMemBlock& b, std::size_t offset);
    static void PutInt32(CMemBlock& b, std::size_t offset, std::int32_t value);
    static void PutDouble(CMemBlock& b, std::size_t offset, double value);

    void SetObDataRefused(bool refused) { m_obDataRefused = refused; }

    // The bounds in text units, as saved for a drag.
    CRect BoundsInUnits();

    CViewHost* m_view;
    int m_page;
    bool m_focused = false;
    bool m_selected = false;
    bool m_tracking = false;
    CPoint m_lastPoint;
    bool m_dragSource = false;   // the text object's own drag
    bool m_positionSaved = false;
    CRect m_savedRect;
    // Newest first; m_undoPos is the index of the state shown.
    std::deque<std::unique_ptr<UndoState>> m_undoList;
    int m_undoPos = 0;
    CString m_objectName;
    bool m_firstDraw = true;

private:
    void AlignBy(CSize (*delta)(const CRect& align, int to), int to, const char* name);

    template <typename T> void convert(void (*TranspViewCallbacks::*entry)(CViewHost*, T*), T* value) const
    {
        if (!m_view || !value)
            return;
        const TranspViewCallbacks* table = m_view->GetCallbacks();
        if (table && table->*entry) {
            (table->*entry)(m_view, value);
            ClampPixels(value);
        }
    }

    bool m_obDataRefused = false;
};
