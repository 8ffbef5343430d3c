/*
 * Forwards each page request to the document and answers zero, null, false or a default when there
 * is none, so callers need no check of their own.
 */
#include "view/ViewPages.h"

#include "document/KestraneDoc.h"

int CViewPages::Count() const { return m_doc ? m_doc->GetPageCount() : 0; }

LBitmapBase* CViewPages::Bitmap(int page) const { return m_doc ? m_doc->GetBitmapPage(page) : nullptr; }

bool CViewPages::HasImage(int page) const { return m_doc && m_doc->IsImageAvailable(page); }

CPoint CViewPages::ImagePos(int page) const { return m_doc ? m_doc->GetPageImagePos(page) : CPoint(); }

void CViewPages::SetImagePos(int page, CPoint pos) const
{
    if (m_doc)
        m_doc->SetPageImagePos(page, &pos);
}

CPoint CViewPages::ImageSize(int page) const { return m_doc ? m_doc->GetPageSize(page) : CPoint(); }

// Gives (0, 0) without a document, so check before dividing by it.
CPoint CViewPages::Resolution(int page) const { return m_doc ? m_doc->GetPageResolution(page) : CPoint(); }

// The fallback equals the default docScale of CViewGeometry and is not zero, so PageToUnit can
// divide by it.
double CViewPages::Scale() const { return m_doc ? m_doc->GetScale() : 0.00001; }

const std::vector<_ERASERECT>* CViewPages::Erased(int page) const
{
    const CEraseList* list = m_doc ? m_doc->GetErasedList(page) : nullptr;
    // Points into the document's list without copying, so it must not outlive that list.
    return list ? &list->Entries() : nullptr;
}

const CTranspObjectList* CViewPages::Objects(int page) const { return m_doc ? m_doc->GetObjectsList(page) : nullptr; }

const QList<CTranspText*>* CViewPages::Fields(int page) const
{
    return m_doc ? m_doc->GetFieldObjectsList(page) : nullptr;
}
