// The view's spelling command: the pass runs over the current page's fields in tab order.
#include "view/widget/KestraneView.h"

#include "document/KestraneDoc.h"
#include "foundation/ErrorLog.h"
#include "objects/TranspText.h"
#include "view/SpellingPass.h"

void CKestraneView::OnToolbarSpelling()
{
    DEF_TRY
    CKestraneDoc* doc = GetDocument();
    if (!doc)
        return;
    // The callback captures this copy by value, so the pass stays on one page even if
    // m_nCurrentPage changes while it runs.
    const int page = m_nCurrentPage;
    CFieldCycle fields(
        [doc, page] {
            QList<CTranspBaseClass*> list;
            // The page's field objects are used when there are any; otherwise each object on the
            // page is listed. With neither a field list nor page info the list stays empty.
            if (const QList<CTranspText*>* fieldObjects = doc->GetFieldObjectsList(page); fieldObjects && !fieldObjects->isEmpty()) {
                for (CTranspText* field : *fieldObjects)
                    list.append(field);
            } else if (const PAGEINFO* info = doc->GetPageInfo(page)) {
                for (CTranspBaseClass* object : info->Objects())
                    list.append(object);
            }
            return list;
        },
        &m_pActiveObject);
    RunSpellingCommand(fields);
    viewport()->update();
    DEF_CATCH("CKestraneView::OnToolbarSpelling")
}
