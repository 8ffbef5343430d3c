// Everything the view reads from the document's pages goes through here, so that the view
// depends on the document's page model in one place: the objects, the page image with its
// origin and resolution, the erase list and the document's scale.
#pragma once

#include "document/PageInfo.h"
#include "platform/Geometry.h"

#include <vector>

class CKestraneDoc;
class LBitmapBase;

class CViewPages {
public:
    explicit CViewPages(CKestraneDoc* doc = nullptr) : m_doc(doc) {}
    void SetDocument(CKestraneDoc* doc) { m_doc = doc; }
    CKestraneDoc* Document() const { return m_doc; }

    // Every accessor answers its empty value without a document or for a page it lacks.
    int Count() const;
    // Also when the page has no image loaded.
    LBitmapBase* Bitmap(int page) const;
    bool HasImage(int page) const;
    // Text units.
    CPoint ImagePos(int page) const;
    void SetImagePos(int page, CPoint pos) const;
    // Pixels; (0, 0) without image.
    CPoint ImageSize(int page) const;
    // Never 0 with a document: a page without image has the document's screen resolution.
    CPoint Resolution(int page) const;
    // Inches per text unit.
    double Scale() const;
    const std::vector<_ERASERECT>* Erased(int page) const;
    const CTranspObjectList* Objects(int page) const;
    const QList<CTranspText*>* Fields(int page) const;

private:
    CKestraneDoc* m_doc;
};
