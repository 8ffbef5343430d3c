/*
 * Packs page objects into one flat memory block and unpacks such a block again. Building makes two
 * passes, one that sums and limits the sizes and one that writes, so the block is allocated once
 * at its final size. Parsing walks the records by their stored sizes and collects them in a local
 * list, which reaches the caller after the last record has passed. Both directions go through the
 * same pair of integer helpers, so the byte order is fixed in one place.
 */
#include "view/ObjectListBlock.h"

#include "objects/TranspBaseClass.h"

#include <cstdint>
#include <limits>

namespace {

void PutInt32(CMemBlock& block, std::size_t offset, std::int32_t value)
{
    // The bytes are split by shifts, so the result doesn't depend on the machine's own byte order.
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    block.WriteRaw(offset, bytes, 4);
}

std::int32_t GetInt32(const CMemBlock& block, std::size_t offset)
{
    unsigned char b[4] = {};
    block.ReadRaw(offset, b, 4);
    // Each byte is widened to unsigned before its shift, since moving a high byte up by 24 could
    // overflow a signed int.
    return static_cast<std::int32_t>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16
                                     | std::uint32_t(b[3]) << 24);
}

} // namespace

CMemBlock BuildObjectList(const std::vector<ObjectListRecord>& records)
{
    if (records.empty())
        return {};
    std::size_t total = 4;
    for (const ObjectListRecord& r : records) {
        // One object without data refuses the whole list, so no record is dropped silently.
        if (r.obdata.IsNull())
            return {};
        total += OBJECT_LIST_RECORD_HEADER + r.obdata.Size();
        // Tested after each addition. As each record adds at least its 20-byte header, the limit
        // also keeps the record count and each record size within the 32-bit casts below.
        if (total > std::size_t(std::numeric_limits<std::int32_t>::max()))
            return {};
    }
    CMemBlock block(total);
    PutInt32(block, 0, std::int32_t(records.size()));
    std::size_t at = 4;
    for (const ObjectListRecord& r : records) {
        // The stored size includes the header: an object block of 100 bytes is written as 120,
        // which is also the distance to the next record.
        PutInt32(block, at, std::int32_t(OBJECT_LIST_RECORD_HEADER + r.obdata.Size()));
        PutInt32(block, at + 4, r.ref.left);
        PutInt32(block, at + 8, r.ref.top);
        PutInt32(block, at + 12, r.ref.right);
        PutInt32(block, at + 16, r.ref.bottom);
        block.WriteRaw(at + OBJECT_LIST_RECORD_HEADER, r.obdata.Data(), r.obdata.Size());
        at += OBJECT_LIST_RECORD_HEADER + r.obdata.Size();
    }
    return block;
}

bool ParseObjectList(const CMemBlock& block, std::vector<ObjectListRecord>* out)
{
    if (out)
        out->clear();
    if (block.IsNull() || block.Size() < 4)
        return false;
    const std::int32_t n = GetInt32(block, 0);
    constexpr std::size_t minRecord = OBJECT_LIST_RECORD_HEADER + CTranspBaseClass::OBDATA_HEADER_SIZE;
    // The count has to fit the bytes before anything is reserved for it.
    if (n < 1 || std::size_t(n) > (block.Size() - 4) / minRecord)
        return false;
    std::vector<ObjectListRecord> records;
    records.reserve(std::size_t(n));
    std::size_t at = 4;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::size_t left = block.Size() - at;
        const std::int32_t size = GetInt32(block, at);
        if (size < 0 || std::size_t(size) < minRecord || std::size_t(size) > left)
            return false;
        // The object block begins with its own size, which may be smaller than the room in its
        // record; the surplus bytes are not copied.
        const std::int32_t own = GetInt32(block, at + OBJECT_LIST_RECORD_HEADER);
        if (own < 0 || std::size_t(own) < CTranspBaseClass::OBDATA_HEADER_SIZE
            || std::size_t(own) > std::size_t(size) - OBJECT_LIST_RECORD_HEADER)
            return false;
        ObjectListRecord r;
        r.ref = CRect(GetInt32(block, at + 4), GetInt32(block, at + 8), GetInt32(block, at + 12), GetInt32(block, at + 16));
        for (const int v : {r.ref.left, r.ref.top, r.ref.right, r.ref.bottom})
            if (!CTranspBaseClass::IsValidCoordinate(v))
                return false;
        r.obdata = CMemBlock(std::size_t(own));
        block.ReadRaw(at + OBJECT_LIST_RECORD_HEADER, r.obdata.Data(), std::size_t(own));
        if (CTranspBaseClass::GetObDataKind(r.obdata) == 0)
            return false;
        records.push_back(std::move(r));
        // Advances by the record's size, not the object's, so surplus bytes are stepped over as
        // well.
        at += std::size_t(size);
    }
    // With a null out the block is merely checked.
    if (out)
        *out = std::move(records);
    return true;
}
