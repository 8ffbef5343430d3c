// Starting a drag-and-drop. The drag itself runs behind DragSource, so that tests stand in
// for the user's hand and the view supplies the real one on its window.
#pragma once

#include "platform/MemBlock.h"
#include "platform/WinTypes.h"

#include <QPoint>
#include <QStringList>
#include <Qt>

#include <cstdint>
#include <functional>
#include <memory>

class QDropEvent;
class QMimeData;
class QObject;


inline constexpr DROPEFFECT DROPEFFECT_NONE = 0;
inline constexpr DROPEFFECT DROPEFFECT_COPY = 1;
inline constexpr DROPEFFECT DROPEFFECT_MOVE = 2;
inline constexpr DROPEFFECT DROPEFFECT_LINK = 4;
inline constexpr DROPEFFECT DROPEFFECT_SCROLL = 0x80000000;

// The effect the keys held ask of a drop: Ctrl copies, nothing or Shift moves, Ctrl and Shift
// together drop nothing.
inline DROPEFFECT DropEffectForKeys(bool ctrl, bool shift)
{
    return ctrl && shift ? DROPEFFECT_NONE : ctrl ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

// The action a drop takes for the effect its target chose, given the actions the source
// allows: the chosen one when allowed, else the other of copy and move (a copy-only source
// dropped without Ctrl still copies), else none.
Qt::DropAction AllowedDropAction(DROPEFFECT effect, Qt::DropActions possible);

// The local files a drop carries (none for other data).
QStringList DroppedLocalFiles(const QMimeData* data);

// Answers a drag entering, moving or dropping on a target: files are taken as copies;
// other data with the effect the target chooses for the event (asked only then), filtered
// by AllowedDropAction. The event ends accepted with its action, or ignored.
void AnswerDropEvent(QDropEvent* event, const std::function<DROPEFFECT()>& chooseEffect);

class DragSource {
public:
    virtual ~DragSource();
    // Runs a drag of the data until it is dropped or given up and answers the effect the
    // drop target chose, DROPEFFECT_NONE when there was no drop.
    virtual DROPEFFECT DoDragDrop(std::unique_ptr<QMimeData> data, DROPEFFECT allowed) = 0;
};

// The drag source that data sources use when given none; nullptr until the view installs
// one (and then no drag can start: DoDragDrop answers DROPEFFECT_NONE).
void SetDragSource(DragSource* source);
DragSource* GetDragSource();

// The real drag on a QDrag from the source object (the view's window). It first waits, as
// the user expects of a drag started by a press, until the mouse has moved the start
// distance or the start time has passed; releasing the button before that answers
// DROPEFFECT_NONE without any drag.
class QtDragSource final : public DragSource {
public:
    explicit QtDragSource(QObject* source);
    DROPEFFECT DoDragDrop(std::unique_ptr<QMimeData> data, DROPEFFECT allowed) override;

    // Waits for the start of a drag pressed at the global position; true when it should start.
    static bool WaitForDragStart(QPoint pressedAt);

private:
    QObject* m_source;
};

// The data of a drag, built format by format like the clipboard's.
class COleDataSource {
public:
    COleDataSource();
    ~COleDataSource();
    COleDataSource(const COleDataSource&) = delete;
    COleDataSource& operator=(const COleDataSource&) = delete;

    // The data source keeps a copy of the block. False for a null block or unknown format.
    bool CacheGlobalData(unsigned format, const CMemBlock& block);
    // Hands the data to the drag source (the installed one when none is given); the data is
    // gone afterwards.
    DROPEFFECT DoDragDrop(DROPEFFECT allowed, DragSource* source = GetDragSource());

private:
    std::unique_ptr<QMimeData> m_data;
};
