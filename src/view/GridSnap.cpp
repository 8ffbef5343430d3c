/*
 * Snaps unit coordinates to grid lines by integer division and adds new objects to a page as one
 * all-or-nothing step. The two snapping functions hold no state and differ in how they treat a y
 * that is already on a line. JoinPage hands the object to the page, lets the caller's callback
 * complete it, and compares the record table's field count with the count taken beforehand to
 * decide how a failure is undone.
 */
#include "view/GridSnap.h"

#include "document/KestraneDoc.h"
#include "document/PageInfo.h"
#include "objects/TranspText.h"

#include <stdexcept>

CPoint SnapPointUnits(CPoint unit, CSize step)
{
    if (step.cx > 0)
        unit.x = unit.x / step.cx * step.cx;
    // The added step applies even on a line: with a step of 10, y = 25 and y = 20 both give 30.
    if (step.cy > 0)
        unit.y = (unit.y / step.cy + 1) * step.cy;
    return unit;
}

CPoint SnapEdgesUnits(const CRect& align, CSize step)
{
    CPoint edges(align.left, align.bottom);
    if (step.cx > 0 && edges.x % step.cx != 0)
        edges.x = edges.x / step.cx * step.cx;
    // Unlike a drawn point, a y of 20 with step 10 stays, while 25 goes to 30.
    if (step.cy > 0 && edges.y % step.cy != 0)
        edges.y = (edges.y / step.cy + 1) * step.cy;
    return edges;
}

CTranspBaseClass* JoinPage(PAGEINFO& page, std::unique_ptr<CTranspBaseClass> object,
                           const std::function<void(CTranspBaseClass*)>& complete)
{
    // Must be read before AddObject, as success is judged as exactly one field more than this.
    const int fieldsBefore = page.m_DBTable.GetFieldCount();
    CTranspBaseClass* joined = page.AddObject(std::move(object));
    if (!joined)
        return nullptr;
    const bool recordObject = PAGEINFO::IsRecordObject(joined);
    try {
        if (complete)
            complete(joined);
        if (recordObject && page.m_DBTable.GetFieldCount() != fieldsBefore + 1)
            throw std::runtime_error("the object's record field was not made");
    } catch (...) {
        if (recordObject && page.m_DBTable.GetFieldCount() == fieldsBefore + 1) {
            // Its field was made: it leaves with the object.
            page.RemoveObject(joined);
        } else {
            // The document's pointer to its new text box is cleared before the object is
            // destroyed, or it would dangle.
            if (page.m_pDoc && static_cast<CTranspBaseClass*>(page.m_pDoc->GetNewTextBox()) == joined)
                page.m_pDoc->SetNewTextBox(nullptr);
            page.TakeObject(joined).reset();
        }
        throw;
    }
    return joined;
}
