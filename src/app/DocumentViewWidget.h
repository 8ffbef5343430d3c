// The widget a document window shows its document in. Until the form view is in the build,
// this is a TEMPORARY stand-in: it shows the current page's image scaled to fit, read-only.
// The form view replaces it in CreateDocumentViewWidget and the alias below, nowhere else.
#pragma once

#include "objects/TextStyle.h"

#include <QWidget>

class CChildFrame;
class CKestraneDoc;

// TEMPORARY: a read-only picture of the current page, standing in for the form view.
class CPagePreview final : public QWidget {
    Q_OBJECT
public:
    CPagePreview(CKestraneDoc* doc, QWidget* parent);

    // Ignores an index outside the document's pages.
    void SetActivePage(int index);
    int GetActivePage() const { return m_page; }
    bool IsPageImageAvailable() const;
    void SetClassCursor(const QCursor& cursor) { setCursor(cursor); }
    // Nothing to style in a picture; the form view takes the style for its active text box.
    void SetTextStyle(const TEXTSTYLE* /*style*/) {}
    // The document is going away.
    void Detach() { m_doc = nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CKestraneDoc* m_doc;
    int m_page = 0;
};

using DocumentViewWidget = CPagePreview;

DocumentViewWidget* CreateDocumentViewWidget(CKestraneDoc* doc, CChildFrame* frame);
