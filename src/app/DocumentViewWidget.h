// The widget a document window shows its document in: the form view.
#pragma once

#include "view/widget/KestraneView.h"

class CChildFrame;
class CKestraneDoc;

using DocumentViewWidget = CKestraneView;

// The view of a new document window, attached to its document; null when the view cannot be
// created (the resource file lacks its context menu).
DocumentViewWidget* CreateDocumentViewWidget(CKestraneDoc* doc, CChildFrame* frame);
