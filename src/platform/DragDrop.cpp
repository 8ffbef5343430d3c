/*
 * Moves drags out of the program and answers drags that come over it, translating between
 * DROPEFFECT bits and Qt's drop actions. On the way out, COleDataSource gathers formats into a
 * QMimeData and passes its ownership to a DragSource; QtDragSource runs a nested event loop until
 * the press proves to be a drag, then executes a QDrag. On the way in, AnswerDropEvent settles
 * each event, with local files ahead of other data. The installed source is a shared raw pointer
 * that nothing here deletes.
 */
#include "platform/DragDrop.h"

#include "platform/Clipboard.h"
#include "platform/ProcessState.h"

#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyleHints>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace {

ProcessGlobal<DragSource*> g_dragSource{nullptr};

Qt::DropActions ToDropActions(DROPEFFECT effects)
{
    // Bits without a Qt counterpart, such as DROPEFFECT_SCROLL, drop out, so the result can be
    // empty even for a nonzero input; DoDragDrop refuses that case.
    Qt::DropActions actions;
    if (effects & DROPEFFECT_COPY)
        actions |= Qt::CopyAction;
    if (effects & DROPEFFECT_MOVE)
        actions |= Qt::MoveAction;
    if (effects & DROPEFFECT_LINK)
        actions |= Qt::LinkAction;
    return actions;
}

DROPEFFECT ToDropEffect(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction: return DROPEFFECT_COPY;
    case Qt::MoveAction:
    case Qt::TargetMoveAction: return DROPEFFECT_MOVE;
    case Qt::LinkAction: return DROPEFFECT_LINK;
    default: return DROPEFFECT_NONE;
    }
}

// Ends the wait for a drag's start on the first decisive mouse event anywhere in the program.
class DragStartFilter final : public QObject {
public:
    DragStartFilter(QPoint pressedAt, QEventLoop& loop) : m_pressedAt(pressedAt), m_loop(loop) {}
    bool start = false;

protected:
    // Only watches: the base call answers false, so the events still reach their receivers.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove) {
            // Global coordinates, since events for different objects carry different local ones.
            const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            // Sums both axes: with a start distance of 10, a move of 6 across and 4 down is
            // enough.
            if ((at - m_pressedAt).manhattanLength() >= QGuiApplication::styleHints()->startDragDistance())
                Finish(true);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            Finish(false);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Finish(bool startDrag)
    {
        start = startDrag;
        m_loop.quit();
    }
    QPoint m_pressedAt;
    QEventLoop& m_loop;
};

} // namespace

DragSource::~DragSource() = default;

QStringList DroppedLocalFiles(const QMimeData* data)
{
    QStringList paths;
    if (data && data->hasUrls())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                paths << url.toLocalFile();
    return paths;
}

void AnswerDropEvent(QDropEvent* event, const std::function<DROPEFFECT()>& chooseEffect)
{
    // One local file among the URLs is enough to take this branch.
    if (!DroppedLocalFiles(event->mimeData()).isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    const Qt::DropAction action = AllowedDropAction(chooseEffect(), event->possibleActions());
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

Qt::DropAction AllowedDropAction(DROPEFFECT effect, Qt::DropActions possible)
{
    // Compared for equality, not by bit: a link, or copy and move combined (3), chooses nothing.
    const Qt::DropAction chosen = effect == DROPEFFECT_COPY ? Qt::CopyAction
                                  : effect == DROPEFFECT_MOVE ? Qt::MoveAction
                                                              : Qt::IgnoreAction;
    if (chosen == Qt::IgnoreAction)
        return chosen;
    if (possible & chosen)
        return chosen;
    // Only copy or move gets here, so each is the other's fallback: a move offered by a copy-only
    // source becomes a copy.
    const Qt::DropAction other = chosen == Qt::CopyAction ? Qt::MoveAction : Qt::CopyAction;
    return (possible & other) ? other : Qt::IgnoreAction;
}

void SetDragSource(DragSource* source)
{
    g_dragSource = source;
}

DragSource* GetDragSource()
{
    return g_dragSource.get();
}

QtDragSource::QtDragSource(QObject* source) : m_source(source) {}

bool QtDragSource::WaitForDragStart(QPoint pressedAt)
{
    QEventLoop loop;
    DragStartFilter filter(pressedAt, loop);
    QTimer timer;
    timer.setSingleShot(true);
    // Holding the button still for the start time counts as a drag too, so the wait is bounded
    // even when no mouse event arrives.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        filter.start = true;
        loop.quit();
    });
    // On the application object the filter sees events for every object in its thread, whichever
    // window the mouse is over.
    QCoreApplication::instance()->installEventFilter(&filter);
    timer.start(QGuiApplication::styleHints()->startDragTime());
    loop.exec();
    QCoreApplication::instance()->removeEventFilter(&filter);
    return filter.start;
}

DROPEFFECT QtDragSource::DoDragDrop(std::unique_ptr<QMimeData> data, DROPEFFECT allowed)
{
    const Qt::DropActions actions = ToDropActions(allowed);
    // The button must still be down: after a release no second release would come to end the wait,
    // and the timer would start a drag nobody holds.
    if (!m_source || !data || !actions || !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return DROPEFFECT_NONE;
    // The cursor's position now stands for the press, so call this while handling the press
    // itself. Giving up here frees the data with its unique_ptr.
    if (!WaitForDragStart(QCursor::pos()))
        return DROPEFFECT_NONE;
    // The drag object belongs to its source and is deleted by Qt when the drag ends.
    auto* drag = new QDrag(m_source);
    // QDrag takes ownership of the mime data, hence release().
    drag->setMimeData(data.release());
    // The guard above ruled out an empty set, so when neither copy nor move is allowed, link must
    // be.
    const Qt::DropAction preferred = (actions & Qt::CopyAction) ? Qt::CopyAction
                                     : (actions & Qt::MoveAction) ? Qt::MoveAction
                                                                  : Qt::LinkAction;
    return ToDropEffect(drag->exec(actions, preferred));
}

COleDataSource::COleDataSource() : m_data(std::make_unique<QMimeData>()) {}

COleDataSource::~COleDataSource() = default;

bool COleDataSource::CacheGlobalData(unsigned format, const CMemBlock& block)
{
    return SetMimeFormat(*m_data, format, block);
}

DROPEFFECT COleDataSource::DoDragDrop(DROPEFFECT allowed, DragSource* source)
{
    if (!source)
        return DROPEFFECT_NONE;
    // A fresh, empty QMimeData takes the old one's place, so m_data is never null and
    // CacheGlobalData can go on filling it. Because the null check comes first, the data stays
    // when there is no source.
    std::unique_ptr<QMimeData> data = std::exchange(m_data, std::make_unique<QMimeData>());
    return source->DoDragDrop(std::move(data), allowed);
}
