// The form view's objects on the current page: making each kind, the active object, deleting,
// the exchange with the main frame's bars, and the edit commands with the context menu.
#include "view/widget/KestraneView.h"

#include "document/KestraneDoc.h"
#include "foundation/ErrorLog.h"
#include "objects/TranspCheckMark.h"
#include "objects/TranspCircle.h"
#include "objects/TranspEllipse.h"
#include "objects/TranspFreehand.h"
#include "objects/TranspGraphClass.h"
#include "objects/TranspImage.h"
#include "objects/TranspLine.h"
#include "objects/TranspRectangle.h"
#include "objects/TranspText.h"
#include "imaging/LBitmapBase.h"
#include "platform/Clipboard.h"
#include "platform/CommandUpdate.h"
#include "platform/LanguageResources.h"
#include "platform/UiService.h"
#include "platform/widgets/PopupMenu.h"
#include "view/GridSnap.h"
#include "view/ViewRelay.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// FALSE only while an object's style goes to the bars, so that the bars' relay of that
// style back to the view does not restyle the selected text boxes.
bool g_textStyleRelay = true;

// A scope guard: the relay is off while the guard lives and on again at its end, also when an
// exception leaves the scope. The destructor sets the flag to true instead of restoring an earlier
// value, so two guards must not nest: the end of the inner one would turn the relay on while the
// outer still lives.
class TextStyleRelayOff {
public:
    TextStyleRelayOff() { g_textStyleRelay = false; }
    ~TextStyleRelayOff() { g_textStyleRelay = true; }
};

} // namespace

bool CKestraneView::IsTextStyleRelayOn() { return g_textStyleRelay; }

PAGEINFO* CKestraneView::CurrentPage() const
{
    CKestraneDoc* doc = GetDocument();
    return doc ? doc->GetPageInfo(m_nCurrentPage) : nullptr;
}

// Falls back to 0, which is black as a COLORREF, when the relay has no colour to give. The reset
// in the branch also drops a value that a failed call may have written.
COLORREF CKestraneView::CurrentLineColor() const
{
    COLORREF color = 0;
    if (!ViewRelay().GetLineColor(&color))
        color = 0;
    return color;
}

int CKestraneView::CurrentLineWidth() const
{
    int width = 0;
    if (!ViewRelay().GetLineWidth(&width))
        width = 0;
    return width;
}

// Takes the point by value and converts the copy in two steps, client to page and page to unit.
// The order matters, as the second step expects page coordinates.
CPoint CKestraneView::ClientToUnit(CPoint p) const
{
    ClientToPage(&p);
    PageToUnit(&p);
    return p;
}

// ---------------------------------------------------------------------------------------
// Creation

CTranspBaseClass* CKestraneView::PlaceObject(std::unique_ptr<CTranspBaseClass> object, bool activate, bool textBox,
                                             const TEXTSTYLE* style, bool updateBars)
{
    // The last step of creation for every kind: name the object, join it to the page, repaint,
    // then focus. Ownership passes to JoinPage, and the returned pointer does not own the object.
    // A missing document, page or object, such as the null from a failed load, ends here with
    // nullptr and nothing changed.
    CKestraneDoc* doc = GetDocument();
    PAGEINFO* page = CurrentPage();
    if (!doc || !page || !object)
        return nullptr;
    // A picture got its name before it loaded.
    if (!dynamic_cast<CTranspImage*>(object.get()))
        object->SetObjectName(doc->GetUniqueObjectName(object.get(), true).constData());
    const int pageIndex = m_nCurrentPage;
    CTranspBaseClass* placed = JoinPage(*page, std::move(object), [doc, pageIndex](CTranspBaseClass* joined) {
        doc->SetModifiedFlag(true);
        if (PAGEINFO::IsRecordObject(joined))
            doc->AddDBField(joined, pageIndex);
    });
    if (!placed)
        return nullptr;
    CRect repaint;
    placed->GetRepaintRect(&repaint);
    InvalidateRect(repaint);
    if (activate) {
        // The old active object goes first. DeactivateObject may remove it if it is the still
        // empty new text box, and it recognises that box through GetNewTextBox(), so this must run
        // before SetNewTextBox() below names the new one. It may also clear m_pActiveObject, hence
        // the assignment after it.
        DeactivateObject(m_pActiveObject);
        m_pActiveObject = placed;
        if (textBox && style)
            static_cast<CTranspText*>(placed)->SetTextStyle(style, true);
        placed->SetFocused(true);
        if (updateBars)
            SetToolbarsState(placed);
    } else {
        placed->SetFocused(false);
    }
    // The cast holds because CreateWith derives textBox from a dynamic_cast on the same object.
    // The box is registered even when it is not activated, so that a later DeactivateObject can
    // drop it if it is still empty.
    if (textBox)
        doc->SetNewTextBox(static_cast<CTranspText*>(placed));
    return placed;
}

// Runs `make` inside the guarded block, so a constructor that throws is handled under the name
// passed in and the caller gets nullptr. The factory is called before this method returns, which
// is why the callers' lambdas may capture locals by reference.
CTranspBaseClass* CKestraneView::CreateWith(const char* name, const std::function<std::unique_ptr<CTranspBaseClass>()>& make,
                                            bool activate, const TEXTSTYLE* style, bool updateBars)
{
    DEF_TRY
    std::unique_ptr<CTranspBaseClass> object = make();
    const bool textBox = dynamic_cast<CTranspText*>(object.get()) != nullptr;
    return PlaceObject(std::move(object), activate, textBox, style, updateBars);
    DEF_CATCH(name)
    return nullptr;
}

namespace {

// A block the object refused makes no object.
template <typename T> std::unique_ptr<CTranspBaseClass> FromBlock(CViewHost* view, const CMemBlock& block, CPoint u,
                                                                  int page)
{
    // The constructor has no return value to report a bad block, so the object is asked
    // afterwards. A refused one is destroyed here by its unique_ptr, before PlaceObject could name
    // it or join it to the page.
    auto object = std::make_unique<T>(view, block, u.x, u.y, page);
    if (object->IsObDataRefused())
        return nullptr;
    return object;
}

} // namespace

// Takes the bars' current style for the new box and, with activate set, sends the box's style back
// to the bars through SetToolbarsState. That last argument is the one difference from the
// CreateTextBox overload that takes a string.
CTranspBaseClass* CKestraneView::CreateTextBoxDefault(const char* text, const CPoint* point, bool activate)
{
    if (!point)
        return nullptr;
    const TEXTSTYLE style = ViewRelay().GetTextStyle();
    const CPoint u = ClientToUnit(*point);
    return CreateWith("CKestraneView::CreateTextBoxDefault",
                      [&] { return std::make_unique<CTranspText>(this, u.x, u.y, &style, text, m_nCurrentPage, true); },
                      activate, &style, true);
}

CTranspBaseClass* CKestraneView::CreateTextBox(const char* text, const CPoint* point, bool activate)
{
    if (!point)
        return nullptr;
    const TEXTSTYLE style = ViewRelay().GetTextStyle();
    const CPoint u = ClientToUnit(*point);
    return CreateWith("CKestraneView::CreateTextBox",
                      [&] { return std::make_unique<CTranspText>(this, u.x, u.y, &style, text, m_nCurrentPage, true); },
                      activate, &style, false);
}

// The shared path of the creators that read a stored block. `kind` picks the class, and an unknown
// value gives a null object and so nullptr. No style is passed, so PlaceObject applies none over
// the block's own. A text box updates the bars once it is active, while the other kinds leave them
// alone.
CTranspBaseClass* CKestraneView::CreateFromBlock(const char* name, const CMemBlock& block, const CPoint* point,
                                                 bool activate, int kind)
{
    if (!point)
        return nullptr;
    const CPoint u = ClientToUnit(*point);
    return CreateWith(name, [&]() -> std::unique_ptr<CTranspBaseClass> {
        switch (kind) {
        case OBDATA_TEXT: return FromBlock<CTranspText>(this, block, u, m_nCurrentPage);
        case OBDATA_CHECKMARK: return FromBlock<CTranspCheckMark>(this, block, u, m_nCurrentPage);
        case OBDATA_RECTANGLE: return FromBlock<CTranspRectangle>(this, block, u, m_nCurrentPage);
        case OBDATA_ELLIPSE: return FromBlock<CTranspEllipse>(this, block, u, m_nCurrentPage);
        case OBDATA_CIRCLE: return FromBlock<CTranspCircle>(this, block, u, m_nCurrentPage);
        case OBDATA_LINE: return FromBlock<CTranspLine>(this, block, u, m_nCurrentPage);
        case OBDATA_FREEHAND: return FromBlock<CTranspFreehand>(this, block, u, m_nCurrentPage);
        default: return nullptr;
        }
    }, activate, nullptr, kind == OBDATA_TEXT);
}

CTranspBaseClass* CKestraneView::CreateTextBox(const CMemBlock& block, const CPoint* point, bool activate)
{
    return CreateFromBlock("CKestraneView::CreateTextBox", block, point, activate, OBDATA_TEXT);
}

CTranspBaseClass* CKestraneView::CreateCheckMark(const CMemBlock& block, const CPoint* point, bool activate)
{
    return CreateFromBlock("CKestraneView::CreateCheckMark", block, point, activate, OBDATA_CHECKMARK);
}

CTranspBaseClass* CKestraneView::CreateRectangle2(const CMemBlock& block, const CPoint* point, bool activate)
{
    return CreateFromBlock("CKestraneView::CreateRectangle2", block, point, activate, OBDATA_RECTANGLE);
}

CTranspBaseClass* CKestraneView::CreateEllipse2(const CMemBlock& block, const CPoint* point, bool activate)
{
    return CreateFromBlock("CKestraneView::CreateEllipse2", block, point, activate, OBDATA_ELLIPSE);
}

CTranspBaseClass* CKestraneView::CreateCircle2(const CMemBlock& block, const CPoint* point, bool activate)
{
    return CreateFromBlock("CKestraneView::CreateCircle2", block, point, activate, OBDATA_CIRCLE);
}

CTranspBaseClass* CKestraneView::CreateLine2(const CMemBlock& block, const CPoint* point, bool activate)
{
    return CreateFromBlock("CKestraneView::CreateLine2", block, point, activate, OBDATA_LINE);
}

CTranspBaseClass* CKestraneView::CreateFreehand2(const CMemBlock& block, const CPoint* point, bool activate)
{
    return CreateFromBlock("CKestraneView::CreateFreehand2", block, point, activate, OBDATA_FREEHAND);
}

CTranspBaseClass* CKestraneView::CreateCheckMark(const CPoint* point, bool activate)
{
    if (!point)
        return nullptr;
    const CPoint u = ClientToUnit(*point);
    return CreateWith("CKestraneView::CreateCheckMark", [&] {
        return std::make_unique<CTranspCheckMark>(this, u.x, u.y, CurrentLineColor(), CurrentLineWidth(),
                                                  m_nCurrentPage);
    }, activate);
}

CTranspBaseClass* CKestraneView::CreateBox(const char* name, const CRect* rect, bool activate, bool ellipse)
{
    if (!rect)
        return nullptr;
    CRect u = *rect;
    ClientToPage(&u);
    PageToUnit(&u);
    return CreateWith(name, [&]() -> std::unique_ptr<CTranspBaseClass> {
        if (ellipse)
            return std::make_unique<CTranspEllipse>(this, &u, CurrentLineColor(), CurrentLineWidth(), m_nCurrentPage);
        return std::make_unique<CTranspRectangle>(this, &u, CurrentLineColor(), CurrentLineWidth(), m_nCurrentPage);
    }, activate);
}

CTranspBaseClass* CKestraneView::CreateRectangle(const CRect* rect, bool activate)
{
    return CreateBox("CKestraneView::CreateRectangle", rect, activate, false);
}

CTranspBaseClass* CKestraneView::CreateEllipse(const CRect* rect, bool activate)
{
    return CreateBox("CKestraneView::CreateEllipse", rect, activate, true);
}

CTranspBaseClass* CKestraneView::CreateCircle(const CPoint* centre, int radius, bool activate)
{
    if (!centre)
        return nullptr;
    const CPoint c = ClientToUnit(*centre);
    // A length: the scale alone, without the scroll position that points carry.
    CPoint r(radius, radius);
    // Both members hold the radius because the conversion works on points. Only r.x is used
    // afterwards, so the horizontal scale sets the size of the circle.
    ViewToPage(&r);
    PageToUnit(&r);
    return CreateWith("CKestraneView::CreateCircle", [&] {
        return std::make_unique<CTranspCircle>(this, c.x, c.y, r.x, CurrentLineColor(), CurrentLineWidth(),
                                               m_nCurrentPage);
    }, activate);
}

CTranspBaseClass* CKestraneView::CreateLine(const CPoint* from, const CPoint* to, bool activate)
{
    if (!from || !to)
        return nullptr;
    const CPoint a = ClientToUnit(*from);
    const CPoint b = ClientToUnit(*to);
    return CreateWith("CKestraneView::CreateLine", [&] {
        return std::make_unique<CTranspLine>(this, a.x, a.y, b.x, b.y, CurrentLineColor(), CurrentLineWidth(),
                                             m_nCurrentPage);
    }, activate);
}

// Freehand strokes and polygons both become a CTranspFreehand. The vector is taken by value, so
// the conversion in place leaves the tool's own points in client coordinates.
CTranspBaseClass* CKestraneView::CreateStroke(const char* name, std::vector<CPoint> points, bool activate)
{
    for (CPoint& p : points)
        p = ClientToUnit(p);
    return CreateWith(name, [&] {
        return std::make_unique<CTranspFreehand>(this, points.data(), int(points.size()), CurrentLineColor(),
                                                 CurrentLineWidth(), m_nCurrentPage);
    }, activate);
}

CTranspBaseClass* CKestraneView::CreateFreehand(bool activate)
{
    return CreateStroke("CKestraneView::CreateFreehand", m_FreehandTool.GetPoints(), activate);
}

CTranspBaseClass* CKestraneView::CreatePolygon(bool activate)
{
    return CreateStroke("CKestraneView::CreatePolygon", m_PolygonTool.GetPoints(), activate);
}

// The shared path of the picture creators, which differ in the `load` callback that fills the
// picture at the unit point. The name is set before `load` runs, so the callback works on a named
// picture, and PlaceObject leaves pictures out of its own naming. A failed load destroys the
// picture and yields nullptr, with the page untouched.
CTranspBaseClass* CKestraneView::CreatePicture(const char* name, const CPoint* point, bool activate,
                                               const std::function<bool(CTranspImage&, CPoint)>& load)
{
    if (!point)
        return nullptr;
    const CPoint u = ClientToUnit(*point);
    return CreateWith(name, [&]() -> std::unique_ptr<CTranspBaseClass> {
        auto picture = std::make_unique<CTranspImage>(this, m_nCurrentPage);
        if (CKestraneDoc* doc = GetDocument())
            picture->SetObjectName(doc->GetUniqueObjectName(picture.get(), true).constData());
        if (!load(*picture, u))
            return nullptr;
        return picture;
    }, activate);
}

CTranspBaseClass* CKestraneView::CreateImageObject(const char* path, const CPoint* point, bool activate)
{
    if (!path)
        return nullptr;
    return CreatePicture("CKestraneView::CreateImageObject", point, activate,
                         [path](CTranspImage& image, CPoint u) { return image.Create(path, u.x, u.y); });
}

CTranspBaseClass* CKestraneView::CreateImageObject2(const CMemBlock& block, const CPoint* point, bool activate)
{
    return CreatePicture("CKestraneView::CreateImageObject2", point, activate,
                         [&block](CTranspImage& image, CPoint u) { return image.Create(block, u.x, u.y); });
}

CTranspBaseClass* CKestraneView::CreateDibObject(const CMemBlock& dib, const CPoint* point, bool activate)
{
    return CreatePicture("CKestraneView::CreateDibObject", point, activate,
                         [&dib](CTranspImage& image, CPoint u) { return image.CreateDib(dib, u.x, u.y); });
}

// ---------------------------------------------------------------------------------------
// Activation

void CKestraneView::ActivateObject(CTranspBaseClass* object)
{
    DEF_TRY
    if (!object)
        return;
    // This does not take the focus from the object that was active before; a caller that switches
    // objects has to deactivate the old one itself. A null argument changes nothing, so it cannot
    // be used to clear the active object.
    m_pActiveObject = object;
    object->SetFocused(true);
    SetToolbarsState(object);
    DEF_CATCH("CKestraneView::ActivateObject")
}

// Returns the object if it was kept and nullptr if it was removed, so a caller must go by the
// result and not by its old pointer. Removal needs a box that is the document's new text box, is
// empty, is no field object and has no value in the records; one failed test keeps it. A kept
// object also stays in m_pActiveObject, as only the removal clears that.
CTranspBaseClass* CKestraneView::DeactivateObject(CTranspBaseClass* object)
{
    DEF_TRY
    if (!object)
        return nullptr;
    object->SetFocused(false);
    CKestraneDoc* doc = GetDocument();
    auto* text = dynamic_cast<CTranspText*>(object);
    if (!doc || !text || doc->GetNewTextBox() != text || !text->IsEmpty() || text->IsFieldObject())
        return object;
    if (!doc->AllValuesOfDBFieldIsNull(object))
        return object;
    // An empty new text box that no record fills goes away again, its field with it.
    PAGEINFO* page = doc->GetPageInfo(object->GetPage());
    if (!page || !page->Objects().contains(object))
        return object;
    CRect repaint;
    object->GetRepaintRect(&repaint);
    // A drag on the box ends with it: otherwise m_pCapturedObject would still point at the removed
    // object when the next mouse event arrives.
    if (m_pCapturedObject == object) {
        m_pCapturedObject = nullptr;
        m_bLButtonDown = false;
    }
    if (m_pActiveObject == object)
        m_pActiveObject = nullptr;
    page->RemoveObject(object);
    doc->SetNewTextBox(nullptr);
    InvalidateRect(repaint);
    return nullptr;
    DEF_CATCH("CKestraneView::DeactivateObject")
    return nullptr;
}

// Clears m_pActiveObject in both cases, while DeactivateObject does so only for a removed box. The
// result still tells whether the object survived; with no active object it is nullptr as well.
CTranspBaseClass* CKestraneView::DeactivateActiveObject()
{
    CTranspBaseClass* result = DeactivateObject(m_pActiveObject);
    m_pActiveObject = nullptr;
    return result;
}

// ---------------------------------------------------------------------------------------
// Deletion

CRect CKestraneView::DeleteObject1(qsizetype position)
{
    DEF_TRY
    PAGEINFO* page = CurrentPage();
    // The method returns the area to repaint instead of invalidating it, so that
    // DeleteSelectedObjects can join several areas into one. A position outside 0 to size - 1, or
    // no page, deletes nothing and gives an empty rectangle.
    if (!page || position < 0 || position >= page->Objects().size())
        return CRect();
    CTranspBaseClass* object = page->Objects().at(position);
    CRect repaint;
    object->GetRepaintRect(&repaint);
    // Nothing of the view may point at the object once it is gone.
    if (m_pActiveObject == object)
        m_pActiveObject = nullptr;
    if (m_pCapturedObject == object) {
        m_pCapturedObject = nullptr;
        m_bLButtonDown = false;
    }
    page->RemoveObject(object);
    SetModifiedFlag();
    return repaint;
    DEF_CATCH("CKestraneView::DeleteObject1")
    return CRect();
}

// Looks the object up on the current page at the moment of the call, which keeps the position
// right when earlier deletions have shifted the list. An object of another page is not found and
// gives an empty rectangle.
CRect CKestraneView::DeleteObject2(CTranspBaseClass* object)
{
    DEF_TRY
    PAGEINFO* page = CurrentPage();
    const qsizetype position = page && object ? page->Objects().indexOf(object) : -1;
    if (position < 0)
        return CRect();
    return DeleteObject1(position);
    DEF_CATCH("CKestraneView::DeleteObject2")
    return CRect();
}

void CKestraneView::RemoveObjectAt(qsizetype position) { InvalidateRect(DeleteObject1(position)); }

void CKestraneView::DeleteActiveObject()
{
    DEF_TRY
    PAGEINFO* page = CurrentPage();
    if (!m_pActiveObject || !page)
        return;
    // The position is kept because it chooses the next active object after this one is gone. With
    // A, B, C on the page, deleting C at 2 activates B at 1; deleting A at 0 activates B, which is
    // then the first.
    const qsizetype position = page->Objects().indexOf(m_pActiveObject);
    if (position < 0)
        return;
    RemoveObjectAt(position);
    m_pActiveObject = nullptr;
    // The neighbour drawn just above the deleted one, or the new first object.
    const CTranspObjectList& list = page->Objects();
    if (position > 0)
        m_pActiveObject = list.at(position - 1);
    else if (!list.isEmpty())
        m_pActiveObject = list.first();
    if (m_pActiveObject)
        m_pActiveObject->SetFocused(true);
    else
        HideCaret();
    DEF_CATCH("CKestraneView::DeleteActiveObject")
}

void CKestraneView::DeleteSelectedObjects()
{
    DEF_TRY
    const CTranspObjectList* list = GetObjectsList();
    if (!list)
        return;
    // The selected objects are collected first, because deleting inside the loop would change the
    // list being walked.
    QList<CTranspBaseClass*> selected;
    for (CTranspBaseClass* object : *list)
        if (object->IsSelected())
            selected.append(object);
    if (selected.isEmpty())
        return;
    CRect all;
    for (CTranspBaseClass* object : selected) {
        const CRect r = DeleteObject2(object);
        if (!r.IsRectEmpty())
            all.UnionRect(CRect(all), r);
    }
    InvalidateRect(all);
    DEF_CATCH("CKestraneView::DeleteSelectedObjects")
}

// Lets go of the page: no captured, active or half drawn object remains afterwards, while the
// objects on the page stay. Unlike DeactivateActiveObject, this does not remove an empty new text
// box.
void CKestraneView::ReleasePageObjects()
{
    DEF_TRY
    m_pCapturedObject = nullptr;
    m_bLButtonDown = false;
    m_bGroupMove = false;
    if (m_pActiveObject) {
        CTranspBaseClass* active = m_pActiveObject;
        m_pActiveObject = nullptr;
        active->SetFocused(false);
        HideCaret();
    }
    CRect ignored;
    // MouseUp ends a band in progress; its rectangle is thrown away, so no object comes of it. The
    // polygon tool is not in this list because AbandonPolygon ends it through Stop().
    for (CDrawTool* band : {static_cast<CDrawTool*>(&m_RectTool), static_cast<CDrawTool*>(&m_EllipseTool),
                            static_cast<CDrawTool*>(&m_CircleTool), static_cast<CDrawTool*>(&m_LineTool),
                            static_cast<CDrawTool*>(&m_FreehandTool)})
        if (band->IsDrawing())
            band->MouseUp(&ignored);
    m_FreehandTool.RemovePoints();
    AbandonPolygon();
    ReleaseCapture();
    DEF_CATCH("CKestraneView::ReleasePageObjects")
}

void CKestraneView::AbandonPolygon()
{
    if (m_PolygonTool.IsStarted())
        m_PolygonTool.Stop();
    m_PolygonTool.RemovePoints();
}

// ---------------------------------------------------------------------------------------
// Bars

void CKestraneView::SetToolbarsState(CTranspBaseClass* object)
{
    DEF_TRY
    if (!object)
        return;
    if (auto* text = dynamic_cast<CTranspText*>(object)) {
        TEXTSTYLE style;
        text->GetTextStyle(&style);
        // Covers the call below and ends with this branch. Without it, the bars' relay would come
        // back through SetTextStyle and give this one box's style to the other selected text
        // boxes.
        TextStyleRelayOff off;
        ViewRelay().SetTextStyle(&style);
    } else if (auto* graph = dynamic_cast<CTranspGraphClass*>(object)) {
        // Colour and width are both read before either is sent, so an answer of the bars to the
        // first cannot alter what is sent second. No guard is needed for the selection here:
        // SetLineColor and SetLineWidth act on the active object alone.
        COLORREF color = 0;
        int width = 0;
        graph->GetColor(&color);
        graph->GetLineWidth(&width);
        ViewRelay().SetLineColor(color);
        ViewRelay().SetLineWidth(width);
    }
    DEF_CATCH("CKestraneView::SetToolbarsState")
}

void CKestraneView::SetTextStyle(const TEXTSTYLE* style)
{
    DEF_TRY
    const CTranspObjectList* list = GetObjectsList();
    if (!g_textStyleRelay || !style || !list)
        return;
    // Selected text boxes take the style first, then the active one, which need not be selected. A
    // box that is both gets the same style twice.
    for (CTranspBaseClass* object : list->ToList())
        if (auto* text = dynamic_cast<CTranspText*>(object); text && object->IsSelected())
            text->SetTextStyle(style, true);
    if (auto* text = dynamic_cast<CTranspText*>(m_pActiveObject))
        text->SetTextStyle(style, true);
    DEF_CATCH("CKestraneView::SetTextStyle")
}

// Unlike the text style, this reaches just the active object; selected ones keep their colour. The
// dynamic_cast covers both a null active object and one of another kind.
void CKestraneView::SetLineColor(COLORREF color)
{
    DEF_TRY
    if (auto* graph = dynamic_cast<CTranspGraphClass*>(m_pActiveObject))
        graph->SetColor(color);
    DEF_CATCH("CKestraneView::SetLineColor")
}

void CKestraneView::SetLineWidth(int width)
{
    DEF_TRY
    if (auto* graph = dynamic_cast<CTranspGraphClass*>(m_pActiveObject))
        graph->SetLineWidth(width);
    DEF_CATCH("CKestraneView::SetLineWidth")
}

// ---------------------------------------------------------------------------------------
// Edit commands

int CKestraneView::GetSelObjectsCount() const
{
    const CTranspObjectList* list = GetObjectsList();
    if (!list)
        return 0;
    int n = 0;
    for (CTranspBaseClass* object : *list)
        n += object->IsSelected() ? 1 : 0;
    return n;
}

bool CKestraneView::IsCopyAvailable()
{
    DEF_TRY
    if (m_pActiveObject)
        return m_pActiveObject->CanCopy();
    return GetSelObjectsCount() > 0;
    DEF_CATCH("CKestraneView::IsCopyAvailable")
    return false;
}

namespace {

// Several objects travel as one block of the group exchange, which this program does not
// offer yet; the user hears so instead of losing anything.
void GroupExchangeNotYetAvailable() { InformationBox(IDS_GROUP_EXCHANGE_NOT_AVAILABLE); }

// The object's block on the clipboard; false when any step failed.
bool PutObjectOnClipboard(CTranspBaseClass* object)
{
    // The tests and the block come before OpenClipboard, so an object that cannot be copied leaves
    // the clipboard's contents as they were. A format of 0 is turned down as unusable.
    const unsigned format = CTranspBaseClass::GetClipboardFormat();
    if (!object || !object->CanCopy() || format == 0)
        return false;
    const CMemBlock block = object->GetObData();
    if (block.IsNull() || !OpenClipboard())
        return false;
    const bool put = EmptyClipboard() && SetClipboardData(format, block);
    // CloseClipboard stands first in the condition so that it runs even when the data was not put;
    // the other order would leave the clipboard open after a failure.
    return CloseClipboard() && put;
}

} // namespace

// The result tells OnEditCut whether the object may leave the page. A text box copies itself and
// counts as copied; OnEditCut has its own path for text boxes and does not read that result.
bool CKestraneView::OnEditCopy()
{
    DEF_TRY
    if (m_pActiveObject) {
        if (auto* text = dynamic_cast<CTranspText*>(m_pActiveObject)) {
            text->CopyToClipboard();
            return true;
        }
        return PutObjectOnClipboard(m_pActiveObject);
    }
    // The result stays false for a selection, so a cut leaves the selected objects on the page.
    if (GetSelObjectsCount() > 0)
        GroupExchangeNotYetAvailable();
    return false;
    DEF_CATCH("CKestraneView::OnEditCopy")
    return false;
}

void CKestraneView::OnEditCut()
{
    DEF_TRY
    if (auto* text = dynamic_cast<CTranspText*>(m_pActiveObject)) {
        text->CutToClipboard();
    } else if (m_pActiveObject) {
        // Only what reached the clipboard may leave the page.
        if (OnEditCopy())
            DeleteActiveObject();
    } else if (GetSelObjectsCount() > 0) {
        if (OnEditCopy())
            DeleteSelectedObjects();
    }
    DEF_CATCH("CKestraneView::OnEditCut")
}

// The active object goes before the selection: while one is active, selected objects stay. A
// second command then takes the neighbour that DeleteActiveObject made active.
void CKestraneView::OnEditDelete()
{
    if (m_pActiveObject)
        DeleteActiveObject();
    else
        DeleteSelectedObjects();
}

void CKestraneView::OnEditUndo()
{
    DEF_TRY
    if (!m_pActiveObject)
        return;
    // The undo may have changed the style, colour or width, so the bars are filled again from the
    // object.
    m_pActiveObject->Undo();
    SetToolbarsState(m_pActiveObject);
    DEF_CATCH("CKestraneView::OnEditUndo")
}

void CKestraneView::OnEditRedo()
{
    DEF_TRY
    if (!m_pActiveObject)
        return;
    m_pActiveObject->Redo();
    SetToolbarsState(m_pActiveObject);
    DEF_CATCH("CKestraneView::OnEditRedo")
}

void CKestraneView::OnEditAddToCollection()
{
    DEF_TRY
    if (!m_pActiveObject)
        return;
    CMemBlock block = m_pActiveObject->GetObData();
    if (!block.IsNull())
        ViewRelay().AddObjectToCollection(std::move(block));
    DEF_CATCH("CKestraneView::OnEditAddToCollection")
}

void CKestraneView::OnEditRotateImage()
{
    DEF_TRY
    auto* picture = dynamic_cast<CTranspImage*>(m_pActiveObject);
    if (!picture)
        return;
    LBitmapBase copy;
    if (!picture->GetBitmap(&copy))
        return;
    // The angle in degrees, turned into hundredths for the picture.
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("RotateImage"));
    dialog.setWindowTitle(ApplicationTitle());
    auto* layout = new QVBoxLayout(&dialog);
    auto* angle = new QDoubleSpinBox(&dialog);
    angle->setObjectName(QStringLiteral("Angle"));
    angle->setRange(-360.0, 360.0);
    angle->setDecimals(2);
    layout->addWidget(angle);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    const int result = Ui().DoModal({QStringLiteral("RotateImage"), &dialog, [&dialog] { return dialog.exec(); }});
    // Rounded, not cut off: 0.29 * 100.0 is slightly below 29 in a double, and a plain cast would
    // make 28 of it. With the box's range the result lies between -36000 and 36000.
    if (result == IDOK || result == QDialog::Accepted)
        picture->Rotate(int(std::lround(angle->value() * 100.0)));
    DEF_CATCH("CKestraneView::OnEditRotateImage")
}

// Here the selection comes before the active object, the reverse of delete and copy: the active
// object is snapped only when nothing is selected.
void CKestraneView::OnEditAlignToGrid()
{
    DEF_TRY
    if (GetSelObjectsCount() > 0)
        SnapGroupToGrid();
    else if (m_pActiveObject)
        SnapObjectToGrid(m_pActiveObject);
    DEF_CATCH("CKestraneView::OnEditAlignToGrid")
}

std::map<unsigned, bool> CKestraneView::ContextMenuStates()
{
    const bool activeOrSelected = m_pActiveObject || GetSelObjectsCount() > 0;
    const bool copy = IsCopyAvailable();
    return {
        {ID_EDIT_CUT, copy},
        {ID_EDIT_COPY, copy},
        // Pasting arrives with the exchange of objects.
        {ID_EDIT_PASTE, false},
        {ID_EDIT_DELETE, activeOrSelected},
        {ID_EDIT_ALIGN_TO_GRID, activeOrSelected},
        {ID_EDIT_ADD_TO_COLLECTION, m_pActiveObject != nullptr},
    };
}

void CKestraneView::OnContextMenu(const QPoint& globalPos)
{
    DEF_TRY
    if (ProgramMode() == MODE_ZOOMIN)
        return;
    const MenuItem* popup = m_pContextMenu.GetSubMenu(0);
    if (!popup)
        return;
    // Shown without a nested event loop: the menu lives until it closes.
    QMenu* menu = BuildPopupMenu(*popup, this, [this](unsigned id) { OnCmdMsg(id); }, ContextMenuStates());
    menu->setObjectName(QStringLiteral("ViewContextMenu"));
    // popup() returns at once, so the menu cannot live on the stack; Qt deletes it when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
    DEF_CATCH("CKestraneView::OnContextMenu")
}
