/*
 * Writes an object's record into a memory buffer and reads one back; loading first takes the
 * leading four-byte length off the archive, so that Serialize starts just behind it.
 */
#include "ObjectTestSupport.h"

#include "objects/TranspBaseClass.h"

QByteArray StoreObject(CTranspBaseClass& object)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    object.Serialize(ar);
    return buffer.data();
}

qint64 LoadObject(CTranspBaseClass& object, const QByteArray& stored)
{
    QByteArray copy = stored;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    std::int32_t blockLength = 0;
    ar >> blockLength;
    object.Serialize(ar);
    return ar.BytesRemaining();
}
