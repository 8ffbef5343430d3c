/*
 * Keeps a mutex-guarded map from numbers to device contexts that it does not own.
 */
#include "platform/DcHandles.h"

#include "platform/ProcessState.h"

#include <QHash>
#include <QMutex>

namespace {
struct Table {
    QHash<std::int32_t, CDC*> contexts;
    // Starts away from 0 so that a zero handle never names anything.
    std::int32_t next = 0x1000;
};
ProcessGlobal<Table> table{{}};
QMutex lock;
}

std::int32_t RegisterDcHandle(CDC* dc)
{
    if (!dc)
        return 0;
    QMutexLocker guard(&lock);
    Table& t = table.get();
    // The counter is not wound back on release, so a stale handle does not find a newer context.
    const std::int32_t handle = t.next++;
    t.contexts.insert(handle, dc);
    return handle;
}

void ReleaseDcHandle(std::int32_t handle)
{
    QMutexLocker guard(&lock);
    table.get().contexts.remove(handle);
}

CDC* DcFromHandle(std::int32_t handle)
{
    QMutexLocker guard(&lock);
    return table.get().contexts.value(handle, nullptr);
}
