// An object taken from outside data must store a record that a fresh object of its class reads
// back: a record no reader takes would make the whole document unreadable.
#pragma once

#include "platform/Archive.h"
#include "objects/TranspBaseClass.h"

#include <QBuffer>

#include <cstdint>

namespace fuzzroundtrip {

// Stores `object` as the document does and reads the record into `reader`; false when the
// reader refuses it.
inline bool StoresAndReadsBack(CTranspBaseClass& object, CTranspBaseClass& reader)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    CArchive store(&out, CArchive::store);
    object.Serialize(store);
    QBuffer in;
    in.setData(out.data());
    in.open(QIODevice::ReadOnly);
    CArchive load(&in, CArchive::load);
    try {
        std::int32_t blockLength = 0;
        load >> blockLength;
        reader.Serialize(load);
    } catch (const CArchiveException&) {
        return false;
    }
    return true;
}

} // namespace fuzzroundtrip
