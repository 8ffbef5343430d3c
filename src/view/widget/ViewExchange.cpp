// Objects, text and pictures through the clipboard: the active object alone, or the
// selection as one block that keeps its layout.
#include "view/widget/KestraneView.h"

#include "foundation/ErrorLog.h"
#include "objects/TranspBaseClass.h"
#include "objects/TranspImage.h"
#include "objects/TranspText.h"
#include "platform/Clipboard.h"
#include "view/ObjectListBlock.h"
#include "view/ViewRelay.h"

#include <algorithm>
#include <vector>

// Copies all of the selection or nothing: if one selected object yields no data, the function
// returns before the clipboard is opened and its old content survives.
bool CKestraneView::CopySelection()
{
    DEF_TRY
    const unsigned format = CTranspBaseClass::GetClipboardFormat2();
    const CTranspObjectList* list = GetObjectsList();
    if (!list || format == 0)
        return false;
    std::vector<ObjectListRecord> records;
    for (CTranspBaseClass* object : *list) {
        if (!object->IsSelected())
            continue;
        ObjectListRecord r;
        // The reference points travel with each object's data, because PasteObjects needs them to
        // restore the layout.
        object->GetPasteRefPoints(&r.ref);
        r.obdata = object->GetObData();
        if (r.obdata.IsNull())
            return false;
        records.push_back(std::move(r));
    }
    // The block is complete before the clipboard is opened and emptied, so a failed build costs
    // the user nothing.
    const CMemBlock block = BuildObjectList(records);
    if (block.IsNull() || !OpenClipboard())
        return false;
    const bool put = EmptyClipboard() && SetClipboardData(format, block);
    // CloseClipboard stands first in the condition so that it runs even when storing the block
    // failed.
    return CloseClipboard() && put;
    DEF_CATCH("CKestraneView::CopySelection")
    return false;
}

// Tests the same formats as OnEditPaste, so the two must be changed together. Plain text counts
// only while a text object is active.
bool CKestraneView::IsPasteAvailable()
{
    DEF_TRY
    if (dynamic_cast<CTranspText*>(m_pActiveObject) && IsClipboardFormatAvailable(CF_TEXT))
        return true;
    // A format number of 0 is skipped here, as it is in CopySelection and ClipboardBlock.
    for (const unsigned format : {CTranspBaseClass::GetClipboardFormat(), CTranspBaseClass::GetClipboardFormat2()})
        if (format != 0 && IsClipboardFormatAvailable(format))
            return true;
    return IsClipboardFormatAvailable(CF_DIB);
    DEF_CATCH("CKestraneView::IsPasteAvailable")
    return false;
}

namespace {

// The clipboard's block of a format, read in a session of its own.
CMemBlock ClipboardBlock(unsigned format)
{
    // The tests come before opening, so each early return leaves no clipboard session to close.
    // The caller gets a null block then.
    if (format == 0 || !IsClipboardFormatAvailable(format) || !OpenClipboard())
        return {};
    CMemBlock block = GetClipboardData(format);
    CloseClipboard();
    return block;
}

} // namespace

// The order decides when several formats are present: text into an active text object, then a
// single object, then a list of objects, then a bitmap. Only one of them is pasted.
void CKestraneView::OnEditPaste()
{
    DEF_TRY
    if (auto* text = dynamic_cast<CTranspText*>(m_pActiveObject); text && IsClipboardFormatAvailable(CF_TEXT)) {
        text->PasteFromClipboard();
        return;
    }
    // New objects are placed from the top left of the client area, not from the mouse position.
    const CPoint origin(0, 0);
    if (IsClipboardFormatAvailable(CTranspBaseClass::GetClipboardFormat())) {
        PasteObject(ClipboardBlock(CTranspBaseClass::GetClipboardFormat()), origin.x, origin.y, nullptr);
    } else if (IsClipboardFormatAvailable(CTranspBaseClass::GetClipboardFormat2())) {
        PasteObjects(ClipboardBlock(CTranspBaseClass::GetClipboardFormat2()), origin.x, origin.y);
    } else if (IsClipboardFormatAvailable(CF_DIB)) {
        const CMemBlock dib = ClipboardBlock(CF_DIB);
        if (!dib.IsNull())
            CreateDibObject(dib, &origin, true);
    }
    DEF_CATCH("CKestraneView::OnEditPaste")
}

// Makes one object from its data block, with x and y in client coordinates. Drops, single pastes
// and each entry of a list come through here.
bool CKestraneView::PasteObject(const CMemBlock& block, int x, int y, CTranspBaseClass** result)
{
    // Cleared first so that the caller finds a defined pointer after an early return or a failure.
    if (result)
        *result = nullptr;
    DEF_TRY
    if (block.IsNull())
        return false;
    const CPoint point(x, y);
    CTranspBaseClass* made = nullptr;
    // The kind stored in the block selects the matching creation function.
    switch (CTranspBaseClass::GetObDataKind(block)) {
    case OBDATA_RECTANGLE: made = CreateRectangle2(block, &point, true); break;
    case OBDATA_ELLIPSE: made = CreateEllipse2(block, &point, true); break;
    case OBDATA_LINE: made = CreateLine2(block, &point, true); break;
    case OBDATA_FREEHAND: made = CreateFreehand2(block, &point, true); break;
    case OBDATA_TEXT: made = CreateTextBox(block, &point, true); break;
    case OBDATA_CHECKMARK: made = CreateCheckMark(block, &point, true); break;
    case OBDATA_IMAGE: made = CreateImageObject2(block, &point, true); break;
    case OBDATA_CIRCLE: made = CreateCircle2(block, &point, true); break;
    // A text field's block, and anything not an object block, is not made here.
    default: return false;
    }
    if (result)
        *result = made;
    // True says that the kind was known, while the object itself may still be null. PasteObjects
    // therefore checks both.
    return true;
    DEF_CATCH("CKestraneView::PasteObject")
    return false;
}

// Pastes a list so that its upper left reference point lands at the given client point and the
// distances between objects stay the same. Returns the number of objects made.
int CKestraneView::PasteObjects(const CMemBlock& block, int x, int y)
{
    DEF_TRY
    std::vector<ObjectListRecord> records;
    // A block from another program is taken whole or not at all.
    if (!ParseObjectList(block, &records))
        return 0;
    // The smallest left and the smallest top may come from different objects; together they form
    // the corner of the whole group.
    int minLeft = records.front().ref.left, minTop = records.front().ref.top;
    for (const ObjectListRecord& r : records) {
        minLeft = std::min(minLeft, r.ref.left);
        minTop = std::min(minTop, r.ref.top);
    }
    const CPoint at = ClientToUnit(CPoint(x, y));
    // One shift serves all the objects. With lefts of 100 and 250 and a target of 40 the shift is
    // -60, so they move to 40 and 190, still 150 apart.
    const CPoint delta(at.x - minLeft, at.y - minTop);
    std::vector<CTranspBaseClass*> made;
    for (const ObjectListRecord& r : records) {
        // The shift is measured on left and top but applied to right and bottom, the second
        // reference point, which is the position handed to PasteObject. It is converted from units
        // through page to client coordinates first.
        CPoint p(r.ref.right + delta.x, r.ref.bottom + delta.y);
        UnitToPage(&p);
        PageToClient(&p);
        CTranspBaseClass* object = nullptr;
        // An object that can't be made is left out and the others are still pasted.
        if (PasteObject(r.obdata, p.x, p.y, &object) && object)
            made.push_back(object);
    }
    if (!made.empty()) {
        // The old selection is cleared and the mode switched before the new objects are selected.
        // The list is asked about each pointer first, because an object that has left it must not
        // be touched.
        DeselectObjects();
        ViewRelay().SetProgramMode(MODE_SELECT, true);
        // The mode change let go of the active object; an empty new text box may have left.
        if (const CTranspObjectList* list = GetObjectsList())
            for (CTranspBaseClass* object : made)
                if (list->contains(object))
                    object->SetSelected(true);
    }
    viewport()->update();
    // The count covers the objects created, including one that the mode change may have removed
    // since.
    return int(made.size());
    DEF_CATCH("CKestraneView::PasteObjects")
    return 0;
}
