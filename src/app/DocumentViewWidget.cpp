/*
 * Builds a document window's view, deleting it again if OnCreate fails and otherwise passing it to
 * the caller.
 */
#include "app/DocumentViewWidget.h"

#include "app/ChildFrame.h"

#include <memory>

DocumentViewWidget* CreateDocumentViewWidget(CKestraneDoc* doc, CChildFrame* frame)
{
    auto view = std::make_unique<CKestraneView>(frame);
    view->setObjectName(QStringLiteral("DocumentView"));
    if (!view->OnCreate(doc))
        return nullptr;
    return view.release();
}
