/*
 * Checks how data leaves a COleDataSource in a drag: the cached blocks travel as one QMimeData to
 * a DragSource, whose answered effect goes back to the caller. The first tests use a fake for the
 * user, reached through the global SetDragSource or passed as an argument. The later ones run
 * QtDragSource itself, first with no button held and then with mouse events posted by timers,
 * because waiting for a drag to start holds up the calling code.
 */
#include "platform/DragDrop.h"

#include "platform/Clipboard.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Stands in for the user: takes the data and answers a chosen effect.
class FakeDrag final : public DragSource {
public:
    explicit FakeDrag(DROPEFFECT answer) : m_answer(answer) {}
    DROPEFFECT DoDragDrop(std::unique_ptr<QMimeData> data, DROPEFFECT allowed) override
    {
        ++calls;
        lastAllowed = allowed;
        // Read before the move below, while data still points at the object. A null pointer gives
        // an empty list here.
        formats = data ? data->formats() : QStringList();
        received = std::move(data);
        return m_answer;
    }
    int calls = 0;
    DROPEFFECT lastAllowed = 0;
    QStringList formats;
    // Keeps the data alive after the drag, so its blocks can be read once DoDragDrop has returned.
    std::unique_ptr<QMimeData> received;

private:
    DROPEFFECT m_answer;
};

TEST(DragDropTest, DataSourceHandsItsFormatsToTheDragSource)
{
    const unsigned format = RegisterClipboardFormat("Corvid Applications Transparent Objects");
    FakeDrag user(DROPEFFECT_COPY);
    SetDragSource(&user);

    COleDataSource source;
    EXPECT_TRUE(source.CacheGlobalData(format, CMemBlock(QByteArray("block"))));
    EXPECT_TRUE(source.CacheGlobalData(CF_DIB, CMemBlock(QByteArray("dib"))));
    // An empty block is refused and does not disturb the block cached earlier under the same
    // format, which is read back below.
    EXPECT_FALSE(source.CacheGlobalData(format, CMemBlock()));
    EXPECT_EQ(source.DoDragDrop(DROPEFFECT_COPY), DROPEFFECT_COPY);
    ASSERT_EQ(user.calls, 1);
    EXPECT_EQ(user.lastAllowed, DROPEFFECT_COPY);
    ASSERT_TRUE(user.received);
    EXPECT_EQ(GetMimeFormat(*user.received, format).Bytes(), QByteArray("block"));
    EXPECT_EQ(GetMimeFormat(*user.received, CF_DIB).Bytes(), QByteArray("dib"));

    EXPECT_EQ(source.DoDragDrop(DROPEFFECT_COPY), DROPEFFECT_COPY);
    EXPECT_TRUE(user.formats.isEmpty()) << "the data went with the first drag";
}

TEST(DragDropTest, NoDragSourceMeansNoDrag)
{
    EXPECT_EQ(GetDragSource(), nullptr) << "every test starts without one";
    COleDataSource source;
    source.CacheGlobalData(CF_TEXT, CMemBlock(QByteArray("x")));
    EXPECT_EQ(source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE), DROPEFFECT_NONE);

    FakeDrag other(DROPEFFECT_MOVE);
    EXPECT_EQ(source.DoDragDrop(DROPEFFECT_MOVE, &other), DROPEFFECT_MOVE) << "a source given explicitly";
}

TEST(DragDropTest, RealDragNeedsTheButtonHeld)
{
    QObject owner;
    QtDragSource drag(&owner);
    auto data = std::make_unique<QMimeData>();
    data->setText(QStringLiteral("x"));
    EXPECT_EQ(drag.DoDragDrop(std::move(data), DROPEFFECT_COPY), DROPEFFECT_NONE)
        << "no button is down in a test, so no drag starts and nothing blocks";
}

// Sends one mouse event to an object as soon as the wait for the drag's start has begun.
void SendSoon(QObject* target, QEvent::Type type, QPoint global)
{
    // The timer fires once WaitForDragStart runs its event loop, so the event arrives during the
    // wait and not before it. Two calls in a row deliver in the order they were made.
    QTimer::singleShot(0, target, [target, type, global] {
        QMouseEvent event(type, QPointF(global), QPointF(global), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    });
}

TEST(DragDropTest, DragStartsAfterTheStartDistanceOrTimeButNotOnRelease)
{
    QStyleHints* hints = QGuiApplication::styleHints();
    const int savedTime = hints->startDragTime();
    const int distance = hints->startDragDistance();
    hints->setStartDragTime(60000);
    QObject target;

    // One pixel short: with a start distance of 10 the pointer goes to x 109, a move of 9, which
    // must not start the drag. The release sent next then ends the wait with false.
    SendSoon(&target, QEvent::MouseMove, QPoint(100 + distance - 1, 100));
    SendSoon(&target, QEvent::MouseButtonRelease, QPoint(100 + distance - 1, 100));
    EXPECT_FALSE(QtDragSource::WaitForDragStart(QPoint(100, 100))) << "released before the drag began";

    SendSoon(&target, QEvent::MouseMove, QPoint(100, 100 + distance));
    EXPECT_TRUE(QtDragSource::WaitForDragStart(QPoint(100, 100)));

    hints->setStartDragTime(1);
    EXPECT_TRUE(QtDragSource::WaitForDragStart(QPoint(100, 100))) << "held long enough without moving";
    // The style hints belong to the whole application, so the old time is put back for later
    // tests.
    hints->setStartDragTime(savedTime);
}

} // namespace
