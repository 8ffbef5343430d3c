// The view window as the form objects know it: a host that repaints, gives focus and cursor,
// marks the document modified, and hands out the table of the view's coordinate conversions.
// The objects sit below the view, so they reach it only through these two.
#pragma once

#include "platform/Caret.h"
#include "platform/Geometry.h"

class QCursor;
class CViewHost;

// Mouse-message key flags, with their Win32 values.
enum : unsigned {
    MK_LBUTTON = 0x0001,
    MK_RBUTTON = 0x0002,
    MK_SHIFT = 0x0004,
    MK_CONTROL = 0x0008,
    MK_MBUTTON = 0x0010,
    MK_ALT = 0x0020,
};

// The view's conversions between client, view and page pixels and text units, filled by the
// view. Entries 1 to 12 convert in place (a rectangle corner by corner); client coordinates
// include the view's scroll position, the others are pure scalings without an origin.
// The order of the entries is fixed.
struct TranspViewCallbacks {
    void (*UnitToPagePt)(CViewHost* view, CPoint* point);
    void (*UnitToPageRc)(CViewHost* view, CRect* rect);
    void (*PageToUnitPt)(CViewHost* view, CPoint* point);
    void (*PageToUnitRc)(CViewHost* view, CRect* rect);
    void (*PageToViewPt)(CViewHost* view, CPoint* point);
    void (*PageToViewRc)(CViewHost* view, CRect* rect);
    void (*PageToClientPt)(CViewHost* view, CPoint* point);
    void (*PageToClientRc)(CViewHost* view, CRect* rect);
    void (*ClientToPagePt)(CViewHost* view, CPoint* point);
    void (*ClientToPageRc)(CViewHost* view, CRect* rect);
    void (*ViewToClientPt)(CViewHost* view, CPoint* point);
    void (*ViewToClientRc)(CViewHost* view, CRect* rect);
    // How much larger text drawn for the screen is than at the page's own resolution.
    double (*GetFontScaleFactor)(CViewHost* view);
};

class CViewHost {
public:
    virtual ~CViewHost();

    // Marks an area in client pixels for repainting; the background is not erased first,
    // since the view paints every pixel itself.
    virtual void InvalidateRect(const CRect& rect) = 0;
    virtual CRect GetClientRect() const = 0;
    virtual void SetFocus() = 0;
    virtual bool HasFocus() const = 0;
    // The cursor stays until the next call: the window's own cursor no longer replaces it
    // on every mouse move.
    virtual void SetCursor(const QCursor& cursor) = 0;
    // View pixels of the client area's top-left corner.
    virtual CPoint GetScrollPosition() const = 0;
    // Marks the view's document modified.
    virtual void SetModifiedFlag() = 0;
    virtual const TranspViewCallbacks* GetCallbacks() const = 0;

    // The text caret belongs to the window; drawn marks would smear a visible one, so
    // objects hide it first.
    virtual void HideCaret() { m_caret.Hide(); }

    // The window's own caret, which the text box creates, moves, shows and hides; the window
    // draws it and blinks it.
    CCaret& Caret() { return m_caret; }
    const CCaret& Caret() const { return m_caret; }

private:
    CCaret m_caret;
};
