// A view host for tests: converts coordinates as the form view does, with a scale, a page
// resolution and a scroll position that a test sets, and records what objects ask of the view.
#pragma once

#include "objects/ViewHost.h"

#include <QCursor>
#include <QList>

class FakeHost : public CViewHost {
public:
    FakeHost();

    // View scale: view = page × scale when positive, page ÷ |scale| otherwise.
    int scale = 1;
    // Page pixels per inch (the page image's resolution).
    CPoint resolution{100, 100};
    // Inches per text unit (the document's scale).
    double unitSize = 0.00001;
    int screenResolutionY = 96;
    CPoint scroll{0, 0};
    CRect client{0, 0, 800, 600};
    bool focus = false;

    // What the objects did.
    QList<CRect> invalidated;
    QList<QCursor> cursors;
    int modifiedCount = 0;
    int caretHides = 0;

    void InvalidateRect(const CRect& rect) override { invalidated.append(rect); }
    CRect GetClientRect() const override { return client; }
    void SetFocus() override { focus = true; }
    bool HasFocus() const override { return focus; }
    void SetCursor(const QCursor& cursor) override { cursors.append(cursor); }
    CPoint GetScrollPosition() const override { return scroll; }
    void SetModifiedFlag() override { ++modifiedCount; }
    const TranspViewCallbacks* GetCallbacks() const override { return &m_callbacks; }
    void HideCaret() override { ++caretHides; }

    // The conversions on their own, as the callbacks apply them.
    CPoint UnitToPage(CPoint p) const;
    CPoint PageToUnit(CPoint p) const;
    CPoint PageToView(CPoint p) const;
    CPoint ViewToPage(CPoint p) const;
    CPoint PageToClient(CPoint p) const;
    CPoint ClientToPage(CPoint p) const;
    CPoint ViewToClient(CPoint p) const;
    CRect UnitToPage(const CRect& r) const { return {UnitToPage(r.TopLeft()), UnitToPage(r.BottomRight())}; }
    CRect PageToUnit(const CRect& r) const { return {PageToUnit(r.TopLeft()), PageToUnit(r.BottomRight())}; }
    CRect PageToView(const CRect& r) const { return {PageToView(r.TopLeft()), PageToView(r.BottomRight())}; }
    CRect PageToClient(const CRect& r) const { return {PageToClient(r.TopLeft()), PageToClient(r.BottomRight())}; }
    CRect ClientToPage(const CRect& r) const { return {ClientToPage(r.TopLeft()), ClientToPage(r.BottomRight())}; }
    // Text units straight to client pixels, the way objects place themselves on the screen.
    CPoint UnitToClient(CPoint p) const { return PageToClient(UnitToPage(p)); }
    CRect UnitToClient(const CRect& r) const { return PageToClient(UnitToPage(r)); }
    CPoint ClientToUnit(CPoint p) const { return PageToUnit(ClientToPage(p)); }
    double GetFontScaleFactor() const;

    void ClearRecords();

private:
    TranspViewCallbacks m_callbacks;
};
