/*
 * Gives page objects their common behaviour, built on a few operations that a derived class
 * supplies, such as its bounds, its drawing and its undo states. Positions are kept in text units
 * and turned into pixels through one program-wide unit size. Objects leave by two routes: data
 * blocks for the clipboard and dragging, and records for the archive, both of which carry the unit
 * size they were made with. Undo states stand in a list with the newest first, and m_undoPos marks
 * the present one; the first DrawScreen stores the starting state, so that the first edit can be
 * undone.
 */
#include "objects/TranspBaseClass.h"

#include "platform/Archive.h"
#include "platform/Clipboard.h"
#include "platform/DeviceContext.h"
#include "foundation/ErrorLog.h"
#include "foundation/MyProcs.h"
#include "platform/ProcessState.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {
// Inches per text unit, as UnitToDevicePt multiplies it by dots per inch.
ProcessGlobal<double> textunitSize(0.00001);
// 0 means that no format has been set; CopyToClipboard then does nothing.
ProcessGlobal<unsigned> clipboardFormat(0u);
ProcessGlobal<unsigned> clipboardFormat2(0u);

// A new kind of object has to be added here, or GetObDataKind answers 0 for its blocks.
bool knownKind(std::int32_t kind)
{
    switch (kind) {
    case OBDATA_RECTANGLE: case OBDATA_ELLIPSE: case OBDATA_LINE: case OBDATA_FREEHAND:
    case OBDATA_TEXT: case OBDATA_CHECKMARK: case OBDATA_IMAGE: case OBDATA_CIRCLE:
    case OBDATA_TEXTFIELD:
        return true;
    default:
        return false;
    }
}

double readDouble(const CMemBlock& b, std::size_t offset)
{
    double v = 0.0;
    // A failed read gives 0.0, which IsValidTextunitSize refuses, so a block too short for its
    // unit size does not pass as valid.
    return b.ReadDouble(offset, v) ? v : 0.0;
}
}

UndoState::~UndoState() = default;

CTranspBaseClass::CTranspBaseClass(CViewHost* view, int page)
    : m_view(view), m_page(page), m_objectName("Untitled")
{
}

CTranspBaseClass::~CTranspBaseClass() = default;

void CTranspBaseClass::Serialize(CArchive&) {}

// ---------------------------------------------------------------------------------------
// Program-wide state

double CTranspBaseClass::GetTextunitSize() { return textunitSize.get(); }

// The finite check is there for infinity, which would pass the comparison with 0.
bool CTranspBaseClass::IsValidTextunitSize(double size) { return std::isfinite(size) && size > 0.0; }

// Every conversion divides by the unit size or multiplies pixels by it, so a zero, negative
// or non-finite size from a damaged document must never become the program's unit.
void CTranspBaseClass::SetTextunitSize(double size)
{
    // A refused size leaves the former one in force.
    if (IsValidTextunitSize(size))
        textunitSize = size;
}

void CTranspBaseClass::SetClipboardFormat(unsigned id) { clipboardFormat = id; }
void CTranspBaseClass::SetClipboardFormat2(unsigned id) { clipboardFormat2 = id; }
// Returned by reference, so a caller can also set the format through it.
unsigned& CTranspBaseClass::GetClipboardFormat() { return clipboardFormat.get(); }
unsigned& CTranspBaseClass::GetClipboardFormat2() { return clipboardFormat2.get(); }

double CTranspBaseClass::GetFontScaleFactor() const
{
    // The view, its callbacks and the one function are tested in this order before the call; 0.0
    // tells the caller that there is no factor.
    if (!m_view || !m_view->GetCallbacks() || !m_view->GetCallbacks()->GetFontScaleFactor)
        return 0.0;
    return m_view->GetCallbacks()->GetFontScaleFactor(m_view);
}

// ---------------------------------------------------------------------------------------
// Blocks and records

std::int32_t CTranspBaseClass::GetInt32(const CMemBlock& b, std::size_t offset)
{
    // A field that cannot be read counts as 0, so callers need no error path of their own.
    std::int32_t v = 0;
    return b.ReadInt32(offset, v) ? v : 0;
}

void CTranspBaseClass::PutInt32(CMemBlock& b, std::size_t offset, std::int32_t value)
{
    b.WriteRaw(offset, &value, sizeof value);
}

void CTranspBaseClass::PutDouble(CMemBlock& b, std::size_t offset, double value)
{
    b.WriteRaw(offset, &value, sizeof value);
}

// The header has the total size at 0, the kind at 4, the version at 8 and the unit size at 16.
// GetObDataKind checks the stored total against the real size, so the two must agree.
CMemBlock CTranspBaseClass::NewObData(std::size_t size, std::int32_t kind, std::int32_t version)
{
    CMemBlock block(size);
    PutInt32(block, 0, static_cast<std::int32_t>(size));
    PutInt32(block, 4, kind);
    PutInt32(block, 8, version);
    // The unit size in force now goes with the block, because its coordinates can only be read
    // with it.
    PutDouble(block, 16, GetTextunitSize());
    return block;
}

int CTranspBaseClass::GetObDataKind(const CMemBlock& block)
{
    if (block.IsNull() || block.Size() < OBDATA_HEADER_SIZE)
        return 0;
    const std::int32_t total = GetInt32(block, 0);
    const std::int32_t kind = GetInt32(block, 4);
    // A negative total is caught before the cast, which would turn it into a huge unsigned number.
    // Wrong length, unknown kind and unusable unit size all end in the same answer, 0.
    if (total < 0 || static_cast<std::size_t>(total) != block.Size() || !knownKind(kind)
        || !IsValidTextunitSize(ObDataUnitSize(block)))
        return 0;
    return kind;
}

// minSize lets a caller make sure that the fields behind the header are there before it reads
// them.
bool CTranspBaseClass::CheckObData(const CMemBlock& block, std::int32_t kind, std::size_t minSize)
{
    return GetObDataKind(block) == kind && block.Size() >= minSize;
}

std::int32_t CTranspBaseClass::ObDataVersion(const CMemBlock& block) { return GetInt32(block, 8); }

double CTranspBaseClass::ObDataUnitSize(const CMemBlock& block) { return readDouble(block, 16); }

// A record's head differs from a data block's: it has no kind, the version is at 4 and the unit
// size at 8. The two sets of accessors must not be mixed.
CMemBlock CTranspBaseClass::NewRecord(std::int32_t n, std::int32_t version)
{
    CMemBlock record(static_cast<std::size_t>(n));
    PutInt32(record, 0, n);
    PutInt32(record, 4, version);
    PutDouble(record, 8, GetTextunitSize());
    return record;
}

void CTranspBaseClass::StoreRecord(CArchive& ar, const CMemBlock& record, std::int64_t extraLength)
{
    const auto n = static_cast<std::int32_t>(record.Size());
    // The first number counts all that follows it: for a 100-byte record with 20 extra bytes it is
    // 124, made up of 4 for n, 100 and 20. The caller has to write the extra bytes itself after
    // this call. LoadRecord begins at n, so the first number must have been read before it.
    ar << static_cast<std::int32_t>(n + 4 + extraLength) << n;
    ar.Write(record.Data(), n);
}

CMemBlock CTranspBaseClass::LoadRecord(CArchive& ar, std::size_t size)
{
    std::int32_t n = 0;
    ar >> n;
    // This also turns away negative lengths, before n is cast to an unsigned size below.
    if (n < static_cast<std::int32_t>(OBJRECORD_HEAD_SIZE))
        throw CArchiveException(CArchiveException::badSchema);
    ar.RequireBytes(n);
    CMemBlock record(size);
    // The block returned has size bytes whatever the archive holds: with a size of 100, a stored
    // length of 120 keeps 100 and skips 20, while a length of 60 fills only the first 60.
    const std::size_t kept = std::min<std::size_t>(static_cast<std::size_t>(n), size);
    if (ar.Read(record.Data(), static_cast<qint64>(kept)) != static_cast<qint64>(kept))
        throw CArchiveException(CArchiveException::endOfFile);
    // A longer record comes from a newer or foreign writer: its surplus is skipped so the
    // archive stays in step with the document's blocks.
    std::array<char, 4096> sink;
    for (qint64 left = n - static_cast<qint64>(kept); left > 0;) {
        const qint64 chunk = std::min<qint64>(left, static_cast<qint64>(sink.size()));
        if (ar.Read(sink.data(), chunk) != chunk)
            throw CArchiveException(CArchiveException::endOfFile);
        left -= chunk;
    }
    // Tested once the whole record has been consumed; an unusable unit size is refused in the same
    // way as a bad length.
    if (!IsValidTextunitSize(RecordUnitSize(record)))
        throw CArchiveException(CArchiveException::badSchema);
    return record;
}

std::int32_t CTranspBaseClass::RecordVersion(const CMemBlock& record) { return GetInt32(record, 4); }

double CTranspBaseClass::RecordUnitSize(const CMemBlock& record) { return readDouble(record, 8); }

// ---------------------------------------------------------------------------------------
// The virtual operations' defaults

void CTranspBaseClass::DrawOnPDFPage(CDC* dc, CPDFDocumentDriver*, const int*)
{
    // Draws as for printing. No resolution is passed, so the unit conversion takes it from dc.
    DEF_TRY
    Draw(dc, true, nullptr);
    DEF_CATCH("CTranspBaseClass::DrawOnPDFPage")
}

void CTranspBaseClass::GetPasteRefPoints(CRect* out)
{
    DEF_TRY
    if (!out)
        return;
    CRect r;
    // The result is a rectangle without size at the top left corner, which gives a single
    // reference point.
    GetAlignRect(&r);
    *out = CRect(r.TopLeft(), r.TopLeft());
    DEF_CATCH("CTranspBaseClass::GetPasteRefPoints")
}

void CTranspBaseClass::GetRepaintRect(CRect* out)
{
    DEF_TRY
    GetBoundsRect(out);
    DEF_CATCH("CTranspBaseClass::GetRepaintRect")
}

void CTranspBaseClass::Draw(CDC*, bool, const CPoint*) {}

void CTranspBaseClass::Undo()
{
    DEF_TRY
    if (!IsUndo())
        return;
    // The area is taken before the state changes, so that Repaint covers both where the object was
    // and where it is afterwards.
    CRect r;
    GetRepaintRect(&r);
    // Older states have higher indexes, so undoing counts up and Redo counts down.
    ++m_undoPos;
    SetUndoState(m_undoList[static_cast<std::size_t>(m_undoPos)].get());
    Repaint(&r);
    // The object changed: a document saved before the undo must ask to be saved again.
    SetModified();
    DEF_CATCH("CTranspBaseClass::Undo")
}

void CTranspBaseClass::Redo()
{
    DEF_TRY
    if (!IsRedo())
        return;
    CRect r;
    GetRepaintRect(&r);
    --m_undoPos;
    SetUndoState(m_undoList[static_cast<std::size_t>(m_undoPos)].get());
    Repaint(&r);
    SetModified();
    DEF_CATCH("CTranspBaseClass::Redo")
}

// With three states and m_undoPos at 1, one step is possible each way; at 2 the oldest state is
// reached and only redo is left.
bool CTranspBaseClass::IsUndo()
{
    const int count = static_cast<int>(m_undoList.size());
    return m_undoPos < count - 1 && count > 1;
}

bool CTranspBaseClass::IsRedo()
{
    return m_undoPos > 0 && m_undoPos < static_cast<int>(m_undoList.size());
}

bool CTranspBaseClass::IsEmpty() { return false; }

bool CTranspBaseClass::OnLButtonDown(unsigned, CPoint)
{
    // OnMouseMove goes back to this position if the pointer leaves the window.
    DEF_TRY
    SavePosition();
    return true;
    DEF_CATCH("CTranspBaseClass::OnLButtonDown")
    return false;
}

bool CTranspBaseClass::OnMouseMove(unsigned, CPoint point)
{
    DEF_TRY
    if (!m_tracking || !m_view)
        return true;
    // Inside the window the base moves nothing; following the pointer is left to a derived class.
    if (m_view->GetClientRect().PtInRect(point))
        return true;
    // Leaving the window turns the move into a drag of a copy; the object itself goes back.
    RestorePosition();
    // The position is restored first because the drag runs until the drop is over, and the object
    // should be in its old place during that time.
    BeginDrag();
    m_tracking = false;
    return false;
    DEF_CATCH("CTranspBaseClass::OnMouseMove")
    return false;
}

void CTranspBaseClass::OnLButtonUp(unsigned, CPoint) {}
void CTranspBaseClass::OnLButtonDblClk(unsigned, CPoint) {}
void CTranspBaseClass::OnChar(unsigned, unsigned, unsigned) {}

DROPEFFECT CTranspBaseClass::OnDragOver(const QMimeData*, unsigned, CPoint) { return DROPEFFECT_NONE; }
bool CTranspBaseClass::OnDrop(const QMimeData*, DROPEFFECT, CPoint) { return false; }

void CTranspBaseClass::SetFocused(bool focused)
{
    // A call that changes nothing causes no repaint.
    DEF_TRY
    if (m_focused == focused)
        return;
    m_focused = focused;
    Repaint();
    DEF_CATCH("CTranspBaseClass::SetFocused")
}

void CTranspBaseClass::SetSelected(bool selected)
{
    DEF_TRY
    if (m_selected == selected)
        return;
    m_selected = selected;
    Repaint();
    DEF_CATCH("CTranspBaseClass::SetSelected")
}

void CTranspBaseClass::SetParentView(CViewHost* view) { m_view = view; }

bool CTranspBaseClass::PtInBox(CPoint* point)
{
    DEF_TRY
    if (!point)
        return false;
    CRect b;
    GetBoundsRect(&b);
    // PtInRect leaves out the right and bottom edges, so a point exactly on them misses the
    // object.
    return b.PtInRect(*point);
    DEF_CATCH("CTranspBaseClass::PtInBox")
    return false;
}

bool CTranspBaseClass::CanCopy() { return true; }

void CTranspBaseClass::AddUndo()
{
    DEF_TRY
    while (m_undoPos > 0 && !m_undoList.empty()) {
        // States that were undone are dropped before a new one is added: with five states and
        // m_undoPos at 2, the two newest go and the new one makes four. After this the present
        // state is at index 0 again.
        m_undoList.pop_front();
        --m_undoPos;
    }
    m_undoPos = 0;
    m_undoList.push_front(GetUndoState());
    // The oldest states are at the back and go first.
    while (m_undoList.size() > static_cast<std::size_t>(MAX_UNDO_STATES))
        m_undoList.pop_back();
    DEF_CATCH("CTranspBaseClass::AddUndo")
}

// An object with undo has to override this and GetUndoState together; by default the stored states
// are null and restoring them does nothing.
void CTranspBaseClass::SetUndoState(const UndoState*) {}

std::unique_ptr<UndoState> CTranspBaseClass::GetUndoState() { return nullptr; }

// Goes from client pixels to page pixels and then to units, the measure in which RestorePosition
// passes its offsets to MoveBy.
CRect CTranspBaseClass::BoundsInUnits()
{
    CRect r;
    GetBoundsRect(&r);
    ClientToPageRc(&r);
    PageToUnitRc(&r);
    return r;
}

void CTranspBaseClass::SavePosition()
{
    DEF_TRY
    m_positionSaved = true;
    m_savedRect = BoundsInUnits();
    DEF_CATCH("CTranspBaseClass::SavePosition")
}

void CTranspBaseClass::RestorePosition()
{
    DEF_TRY
    if (!m_positionSaved)
        return;
    // A saved position is good for one return; a second call without a new SavePosition does
    // nothing.
    m_positionSaved = false;
    const CRect present = BoundsInUnits();
    // Only the top left corner is brought back, not the size: saved at 500 and now at 800, the
    // object moves by -300.
    MoveBy(m_savedRect.left - present.left, m_savedRect.top - present.top);
    DEF_CATCH("CTranspBaseClass::RestorePosition")
}

CString CTranspBaseClass::GetObjectName() { return m_objectName; }

// A null name gives an empty one, not the "Untitled" of a new object.
void CTranspBaseClass::SetObjectName(const char* name) { m_objectName = name ? CString(name) : CString(); }

// ---------------------------------------------------------------------------------------
// Non-virtual operations

void CTranspBaseClass::DrawScreen(CDC* dc, bool printing, const CPoint* resolution)
{
    DEF_TRY
    if (m_firstDraw) {
        // IsUndo needs two states, so without this one the first edit would have nothing to go
        // back to. The flag is cleared first, so the state is added once only.
        m_firstDraw = false;
        AddUndo();
    }
    Draw(dc, printing, resolution);
    DEF_CATCH("CTranspBaseClass::DrawScreen")
}

void CTranspBaseClass::Repaint(const CRect* extra)
{
    DEF_TRY
    if (!m_view)
        return;
    CRect r;
    GetRepaintRect(&r);
    // extra is the area the object covered before a change, which would otherwise keep its old
    // image.
    if (extra)
        r.UnionRect(r, *extra);
    m_view->InvalidateRect(r);
    DEF_CATCH("CTranspBaseClass::Repaint")
}

void CTranspBaseClass::MoveBy(CPoint* delta)
{
    if (delta)
        MoveBy(delta->x, delta->y);
}

void CTranspBaseClass::SetModified()
{
    if (m_view)
        m_view->SetModifiedFlag();
}

void CTranspBaseClass::AlignBy(CSize (*delta)(const CRect& align, int to), int to, const char* name)
{
    DEF_TRY
    CRect r;
    // The offset comes from the align rectangle, which may differ from the bounds. With its left
    // edge at 120 and a target of 100, AlignLeftTo moves the object by -20.
    GetAlignRect(&r);
    const CSize d = delta(r, to);
    MoveBy(d.cx, d.cy);
    DEF_CATCH(name)
}

void CTranspBaseClass::AlignLeftTo(int x)
{
    // delta is a plain function pointer, so the lambda cannot capture x and receives it as its
    // second argument.
    AlignBy([](const CRect& r, int to) { return CSize(to - r.left, 0); }, x, "CTranspBaseClass::AlignLeftTo");
}

void CTranspBaseClass::AlignRightTo(int x)
{
    AlignBy([](const CRect& r, int to) { return CSize(to - r.right, 0); }, x, "CTranspBaseClass::AlignRightTo");
}

void CTranspBaseClass::AlignTopTo(int y)
{
    AlignBy([](const CRect& r, int to) { return CSize(0, to - r.top); }, y, "CTranspBaseClass::AlignTopTo");
}

void CTranspBaseClass::AlignBottomTo(int y)
{
    AlignBy([](const CRect& r, int to) { return CSize(0, to - r.bottom); }, y, "CTranspBaseClass::AlignBottomTo");
}

// ---------------------------------------------------------------------------------------
// Drawing helpers, drag and clipboard

void CTranspBaseClass::DrawSelectSquare(CDC* dc, int x, int y)
{
    DEF_TRY
    if (!dc)
        return;
    const CBrush old = dc->SelectObject(CBrush(RGB(128, 128, 128)));
    // PATINVERT combines the brush with the pixels by XOR, so drawing the same square again
    // removes it. The 7 by 7 square is centred on x and y.
    dc->PatBlt(x - 3, y - 3, 7, 7, PATINVERT);
    dc->SelectObject(old);
    DEF_CATCH("CTranspBaseClass::DrawSelectSquare")
}

std::vector<CPoint> CTranspBaseClass::FramePoints(CRect rect, bool middles)
{
    // Without this a rectangle drawn backwards would have its right - 1 and bottom - 1 points on
    // the wrong side of the edge.
    rect.NormalizeRect();
    // Corners run clockwise from the top left, and the middles follow as top, right, bottom, left.
    // For 10 to 50 across and 20 to 40 down, the corners are (10, 20), (49, 20), (49, 39) and (10,
    // 39), and the first middle is (30, 20).
    std::vector<CPoint> points{{rect.left, rect.top}, {rect.right - 1, rect.top},
                               {rect.right - 1, rect.bottom - 1}, {rect.left, rect.bottom - 1}};
    if (middles) {
        const int cx = (rect.left + rect.right) / 2;
        const int cy = (rect.top + rect.bottom) / 2;
        points.insert(points.end(), {{cx, rect.top}, {rect.right - 1, cy}, {cx, rect.bottom - 1}, {rect.left, cy}});
    }
    return points;
}

void CTranspBaseClass::DrawSelectFrame(CDC* dc, CRect rect, bool middles)
{
    for (const CPoint& p : FramePoints(rect, middles))
        DrawSelectSquare(dc, p);
}

namespace {
CPoint deviceResolution(CDC* dc, const CPoint* resolution)
{
    // A resolution given by the caller goes before the device's own. With neither, the result is 0
    // and every position converts to 0.
    if (resolution)
        return *resolution;
    return dc ? CPoint(dc->GetDeviceCaps(LOGPIXELSX), dc->GetDeviceCaps(LOGPIXELSY)) : CPoint();
}
}

namespace {
int clampPixel(int v) { return std::clamp(v, -CTranspBaseClass::MAX_PIXEL, CTranspBaseClass::MAX_PIXEL); }
}

void CTranspBaseClass::ClampPixels(CPoint* p)
{
    p->x = clampPixel(p->x);
    p->y = clampPixel(p->y);
}

void CTranspBaseClass::ClampPixels(CRect* r)
{
    r->left = clampPixel(r->left);
    r->top = clampPixel(r->top);
    r->right = clampPixel(r->right);
    r->bottom = clampPixel(r->bottom);
}

void CTranspBaseClass::UnitToDevicePt(CDC* dc, CPoint* point, const CPoint* resolution)
{
    if (!point)
        return;
    const CPoint res = deviceResolution(dc, resolution);
    // At the starting unit size and 300 dots per inch, 20000 units become 20000 * 0.00001 * 300 =
    // 60 pixels.
    const double unit = GetTextunitSize();
    *point = CPoint(Round(point->x * unit * res.x), Round(point->y * unit * res.y));
    ClampPixels(point);
}

void CTranspBaseClass::UnitToDeviceRc(CDC* dc, CRect* rect, const CPoint* resolution)
{
    if (!rect)
        return;
    // Corners are rounded one by one, not the width, so rectangles that share an edge in units
    // also share it in pixels.
    CPoint tl = rect->TopLeft();
    CPoint br = rect->BottomRight();
    UnitToDevicePt(dc, &tl, resolution);
    UnitToDevicePt(dc, &br, resolution);
    *rect = CRect(tl, br);
}

void CTranspBaseClass::BeginDrag()
{
    DEF_TRY
    const CMemBlock block = GetObData();
    // An object that supplies no data cannot be dragged.
    if (block.IsNull())
        return;
    COleDataSource source;
    // Without the registered format the drag would carry nothing a drop could use.
    if (!source.CacheGlobalData(GetClipboardFormat(), block))
        return;
    // Only copying is offered, so a drop never asks for the source object to be removed.
    source.DoDragDrop(DROPEFFECT_COPY);
    DEF_CATCH("CTranspBaseClass::BeginDrag")
}

void CTranspBaseClass::CopyToClipboard()
{
    DEF_TRY
    if (!CanCopy() || GetClipboardFormat() == 0)
        return;
    // The block is made before the clipboard is emptied, so an object without data leaves the
    // earlier contents alone.
    const CMemBlock block = GetObData();
    // A null block returns before the clipboard is opened, so neither way out here needs
    // CloseClipboard.
    if (block.IsNull() || !OpenClipboard())
        return;
    EmptyClipboard();
    SetClipboardData(GetClipboardFormat(), block);
    CloseClipboard();
    DEF_CATCH("CTranspBaseClass::CopyToClipboard")
}
