/*
 * Ties the page tabs, the document's view and the document's notifications together in one window.
 * Page changes from the tabs run through SetActivePage, which tells the view, mirrors the index in
 * the tab bar and schedules a command update. Document changes come in through OnUpdate, which
 * adjusts the tabs and repaints the view. A null m_doc means the window has let go of its
 * document, and m_closing lets a close already under way pass without a second save question.
 */
#include "app/ChildFrame.h"

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "document/KestraneDoc.h"
#include "foundation/ErrorLog.h"
#include "platform/LanguageResources.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include <algorithm>

CPagesBar::CPagesBar(CChildFrame* frame) : QTabBar(frame), m_frame(frame)
{
    setObjectName(QStringLiteral("1145"));
    setExpanding(false);
    setShape(QTabBar::RoundedNorth);
    // A click on the tab that is already current sends no currentChanged, so clicks are handled
    // separately. The index is -1 when the click hits no tab.
    connect(this, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0)
            m_frame->SetActivePage(index);
    });
    // Keys and the wheel change the tab without a click.
    connect(this, &QTabBar::currentChanged, this, [this](int) { ActivateSelPage(); });
}

void CPagesBar::ActivateSelPage()
{
    if (currentIndex() >= 0)
        m_frame->SetActivePage(currentIndex());
}

void CPagesBar::UpdatePageCount(int count)
{
    // Inserting the first tab or removing the current one moves QTabBar's selection; blocked
    // signals keep that from switching the view's page.
    const QSignalBlocker quiet(this);
    while (this->count() > count)
        removeTab(this->count() - 1);
    const QByteArray format = LoadResString(IDS_PAGE_TAB);
    while (this->count() < count)
        addTab(QString::fromUtf8(format).replace(QLatin1String("%d"), QString::number(this->count() + 1)));
}

void CPagesBar::ActivatePage(int index)
{
    if (index < 0 || index >= count())
        return;
    {
        // With signals on, currentChanged would call SetActivePage as well as the explicit call
        // below. That call is still needed when the tab is already current.
        const QSignalBlocker quiet(this);
        setCurrentIndex(index);
    }
    m_frame->SetActivePage(index);
}

CChildFrame::CChildFrame(CKestraneDoc* doc, CMainFrame& mainFrame)
    : m_doc(doc), m_mainFrame(mainFrame), m_pagesBar(new CPagesBar(this)), m_view(nullptr)
{
    setObjectName(QStringLiteral("ChildFrame"));
    m_view = CreateDocumentViewWidget(doc, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pagesBar);
    if (m_view)
        layout->addWidget(m_view, 1);
    m_pagesBar->hide();
    if (m_doc)
        m_doc->AddView(this);
    UpdateTitle();
}

CChildFrame::~CChildFrame()
{
    // m_doc is null here if closeEvent or OnDocumentClosing has already detached the window, so it
    // is not removed twice.
    if (m_doc)
        m_doc->RemoveView(this);
}

QMdiSubWindow* CChildFrame::SubWindow() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }

void CChildFrame::UpdatePagesBar(int pageCount)
{
    // The old tabs stay in the hidden bar; their number is corrected when the document next has
    // two or more pages.
    if (pageCount < 2) {
        m_pagesBar->hide();
        return;
    }
    m_pagesBar->UpdatePageCount(pageCount);
    m_pagesBar->show();
}

void CChildFrame::SetActivePage(int index)
{
    if (m_view)
        m_view->SetActivePage(index);
    // The view gets the index first, whatever the tabs hold. The tab follows only if it exists and
    // differs, with signals blocked because currentChanged would lead back here.
    if (index >= 0 && index < m_pagesBar->count() && m_pagesBar->currentIndex() != index) {
        const QSignalBlocker quiet(m_pagesBar);
        m_pagesBar->setCurrentIndex(index);
    }
    m_mainFrame.Router().ScheduleUpdate();
}

int CChildFrame::GetActivePage() const { return m_view ? m_view->GetActivePage() : 0; }

bool CChildFrame::IsPageImageAvailable() const { return m_view && m_view->IsPageImageAvailable(); }

void CChildFrame::SetViewCursor(const QCursor& cursor)
{
    if (m_view)
        m_view->SetClassCursor(cursor);
}

void CChildFrame::SetViewTextStyle(const TEXTSTYLE& style, bool focusView)
{
    if (!m_view)
        return;
    m_view->SetTextStyle(&style);
    if (focusView)
        m_view->setFocus();
}

void CChildFrame::OnInitialUpdate()
{
    // Without a view the flag stays unset.
    if (m_initialUpdateDone || !m_view)
        return;
    m_initialUpdateDone = true;
    m_view->OnInitialUpdate();
}

void CChildFrame::OnActivateView(bool activate)
{
    if (m_view && m_doc)
        m_view->OnActivateView(activate);
}

void CChildFrame::UpdateTitle()
{
    const QString title = m_doc ? m_doc->GetTitle() : QString();
    setWindowTitle(title);
    if (QMdiSubWindow* sub = SubWindow())
        sub->setWindowTitle(title);
}

void CChildFrame::OnUpdate(CDocumentListener*, const DocChange&)
{
    if (!m_doc)
        return;
    UpdatePagesBar(m_doc->GetPageCount());
    if (m_view)
        m_view->update();
}

void CChildFrame::OnTitleChanged(CDocument* doc)
{
    // The documents bar and the main window's title follow as well.
    if (doc)
        m_mainFrame.DocumentTitleChanged(doc);
    else
        UpdateTitle();
}

void CChildFrame::OnDocumentClosing(CDocument*)
{
    // The view lets go of the document itself: it is a listener of its own.
    m_doc = nullptr;
    // The flag is set before close() so that closeEvent accepts at once. If closeEvent itself
    // started the closing, the flag is already set and no second close is issued.
    if (!m_closing) {
        m_closing = true;
        if (QMdiSubWindow* sub = SubWindow())
            sub->close();
        else
            close();
    }
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    DEF_TRY
    if (m_closing || !m_doc) {
        event->accept();
        return;
    }
    // Another window still shows the document: only this one goes. Views are listeners too,
    // so windows are counted as frames.
    const auto& listeners = m_doc->GetViews();
    const auto frames = std::count_if(listeners.cbegin(), listeners.cend(),
                                      [](CDocumentListener* l) { return dynamic_cast<CChildFrame*>(l) != nullptr; });
    if (frames > 1) {
        // The document stays open in the other window, so there is no save question. Clearing
        // m_doc keeps the destructor from removing the view again.
        m_doc->RemoveView(this);
        m_doc = nullptr;
        event->accept();
        return;
    }
    if (!m_doc->SaveModified()) {
        event->ignore();
        return;
    }
    // Must be set before OnCloseDocument: a closing notification arriving during that call would
    // otherwise close this window from inside its own close event. That notification also clears
    // m_doc, hence the local copy.
    m_closing = true;
    CKestraneDoc* doc = m_doc;
    doc->OnCloseDocument();
    event->accept();
    return;
    DEF_CATCH("CChildFrame::closeEvent")
    event->ignore();
}

// False passes the command on to the next target in the router's chain.
bool CChildFrame::OnCmdMsg(unsigned) { return false; }


bool CChildFrame::OnUpdateCmdUI(CCmdUI&) { return false; }
