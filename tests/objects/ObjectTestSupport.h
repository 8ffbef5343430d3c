// Helpers for the object tests: byte fixtures written field by field, records stored and
// loaded through an archive as the document does, and a drag source that stands in for the
// user's drag.
#pragma once

#include "platform/Archive.h"
#include "platform/DragDrop.h"
#include "platform/MemBlock.h"

#include <QBuffer>
#include <QByteArray>
#include <QMimeData>

#include <cstdint>
#include <cstring>
#include <memory>

class CTranspBaseClass;

// Little-endian fields appended in order.
class Bytes {
public:
    Bytes& i32(std::int32_t v) { return raw(&v, 4); }
    Bytes& f64(double v) { return raw(&v, 8); }
    Bytes& zeros(int n) { m_bytes.append(QByteArray(n, '\0')); return *this; }
    Bytes& bytes(const QByteArray& b) { m_bytes.append(b); return *this; }
    operator QByteArray() const { return m_bytes; }
    QByteArray get() const { return m_bytes; }

private:
    Bytes& raw(const void* p, int n) { m_bytes.append(static_cast<const char*>(p), n); return *this; }
    QByteArray m_bytes;
};

// What the object's Serialize writes.
QByteArray StoreObject(CTranspBaseClass& object);
// Feeds a stored record to the object's Serialize as the document does (the block length
// read first) and answers how many bytes were left unread.
qint64 LoadObject(CTranspBaseClass& object, const QByteArray& stored);

inline QByteArray BlockBytes(const CMemBlock& block) { return block.IsNull() ? QByteArray() : block.Bytes(); }

class RecordingDragSource final : public DragSource {
public:
    RecordingDragSource() { SetDragSource(this); }
    ~RecordingDragSource() override { SetDragSource(nullptr); }
    DROPEFFECT DoDragDrop(std::unique_ptr<QMimeData> data, DROPEFFECT allowed) override
    {
        ++drags;
        lastAllowed = allowed;
        lastData = std::move(data);
        return DROPEFFECT_COPY;
    }
    int drags = 0;
    DROPEFFECT lastAllowed = DROPEFFECT_NONE;
    std::unique_ptr<QMimeData> lastData;
};
