// A document window: the pages bar above the document's view, inside a sub-window of the
// main window's MDI area. Closing the last window of a document closes the document, after
// the question whether to save it.
#pragma once

#include "app/DocumentViewWidget.h"
#include "objects/TextStyle.h"
#include "platform/CommandUpdate.h"
#include "platform/FrameworkDocument.h"

#include <QTabBar>
#include <QWidget>

class CKestraneDoc;
class CMainFrame;
class QMdiSubWindow;

// One tab per page of the document; hidden below two pages.
class CPagesBar final : public QTabBar {
    Q_OBJECT
public:
    explicit CPagesBar(CChildFrame* frame);
    // Tabs "Page 1" ... "Page n".
    void UpdatePageCount(int count);
    // Selects the tab and makes the page current in the view.
    void ActivatePage(int index);
    // Makes the selected tab's page current in the view.
    void ActivateSelPage();

private:
    CChildFrame* m_frame;
};

class CChildFrame final : public QWidget, public CDocumentListener, public CCmdTarget {
    Q_OBJECT
public:
    CChildFrame(CKestraneDoc* doc, CMainFrame& mainFrame);
    ~CChildFrame() override;

    CKestraneDoc* Document() const { return m_doc; }
    QMdiSubWindow* SubWindow() const;
    DocumentViewWidget* View() const { return m_view; }
    CPagesBar* PagesBar() const { return m_pagesBar; }

    void UpdatePagesBar(int pageCount);
    // The one way a page becomes current from outside the view.
    void SetActivePage(int index);
    int GetActivePage() const;
    bool IsPageImageAvailable() const;
    void SetViewCursor(const QCursor& cursor);
    void SetViewTextStyle(const TEXTSTYLE& style, bool focusView);
    void UpdateTitle();
    // Once, when the window first shows: the view fits the page to its size.
    void OnInitialUpdate();
    // The window became (or stopped being) the active document window.
    void OnActivateView(bool activate);

    // CDocumentListener
    void OnUpdate(CDocumentListener* sender, const DocChange& change) override;
    void OnTitleChanged(CDocument* doc) override;
    void OnDocumentClosing(CDocument* doc) override;

    bool OnCmdMsg(unsigned id) override;
    bool OnUpdateCmdUI(CCmdUI& ui) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CKestraneDoc* m_doc;
    CMainFrame& m_mainFrame;
    CPagesBar* m_pagesBar;
    DocumentViewWidget* m_view;
    bool m_closing = false;
    bool m_initialUpdateDone = false;
};
