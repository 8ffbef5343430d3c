/*
 * Turns shelf entries into the bytes of the shelf file and back, and checks object blocks before
 * they are kept. Write and Read mirror each other field by field, so a change to one needs the
 * same change in the other. ShelfKind is the common gate: Read drops the blocks it rejects, and
 * TakeOfferedBlock answers a null block for them. Nothing here opens a file or keeps state between
 * calls; the position in the data travels through TakeInt32 by reference.
 */
#include "bars/CollectionFile.h"

#include "objects/TranspBaseClass.h"

#include <cstring>
#include <limits>

namespace CollectionFile {

namespace {

// sizeof counts the closing NUL, so six bytes are written and compared, and a longer word that
// starts with the same letters does not match.
constexpr char kMagic[] = "QVCOL";
constexpr qsizetype kMagicField = 8;
constexpr qsizetype kTextAt = 108;

// Reads the int32 at `at` and moves past it; false when fewer than four bytes remain.
bool TakeInt32(const QByteArray& bytes, qsizetype& at, std::int32_t& out)
{
    if (at < 0 || bytes.size() - at < 4)
        return false;
    // Copied rather than read through a pointer, because labels of any length leave the integers
    // after them unaligned.
    std::memcpy(&out, bytes.constData() + at, 4);
    at += 4;
    return true;
}

void PutInt32(QByteArray& bytes, std::int32_t value)
{
    bytes.append(reinterpret_cast<const char*>(&value), 4);
}

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

} // namespace

bool IsShelfKind(std::int32_t kind)
{
    switch (kind) {
    case OBDATA_RECTANGLE:
    case OBDATA_ELLIPSE:
    case OBDATA_LINE:
    case OBDATA_FREEHAND:
    case OBDATA_TEXT:
    case OBDATA_CHECKMARK:
    case OBDATA_IMAGE:
    case OBDATA_CIRCLE: return true;
    default: return false;
    }
}

std::int32_t ShelfKind(const CMemBlock& block)
{
    const std::int32_t kind = CTranspBaseClass::GetObDataKind(block);
    return IsShelfKind(kind) ? kind : 0;
}

CMemBlock TakeOfferedBlock(const CMemBlock& data)
{
    std::int32_t own = 0;
    // The size tests come before the result is used: a 120-byte block in 128 bytes of data is cut
    // to 120, while one that claims 140 gives a null block.
    if (data.IsNull() || data.Size() < CTranspBaseClass::OBDATA_HEADER_SIZE || !data.ReadInt32(0, own)
        || own < static_cast<std::int32_t>(CTranspBaseClass::OBDATA_HEADER_SIZE)
        || static_cast<std::size_t>(own) > data.Size())
        return CMemBlock();
    // Blocks from elsewhere may be longer than their content (allocations round up).
    CMemBlock block(data.Bytes().left(own));
    return ShelfKind(block) != 0 ? block : CMemBlock();
}

QByteArray CutUtf8(const QByteArray& text, int maxBytes)
{
    if (maxBytes <= 0)
        return QByteArray();
    if (text.size() <= maxBytes)
        return text;
    qsizetype end = maxBytes;
    // The byte at `end` is the first one left out: while it continues a character, that
    // character would be split, so it goes too.
    while (end > 0 && IsUtf8Continuation(text.at(end)))
        --end;
    return text.left(end);
}

QByteArray TextOfBlock(const CMemBlock& block)
{
    // mid() past the end gives an empty array, so a block shorter than this offset yields an empty
    // text.
    const QByteArray tail = block.Bytes().mid(kTextAt);
    const qsizetype nul = tail.indexOf('\0');
    return nul < 0 ? tail : tail.left(nul);
}

// Appends to `entries` without clearing it, and ignores whatever follows the closing 0.
ReadResult Read(const QByteArray& bytes, std::vector<ShelfEntry>* entries)
{
    qsizetype at = 0;
    std::int32_t version = 0;
    if (bytes.size() < static_cast<qsizetype>(kHeaderSize) || std::strncmp(bytes.constData(), kMagic, sizeof kMagic) != 0)
        return ReadResult::Damaged;
    at = kMagicField;
    if (!TakeInt32(bytes, at, version) || version != kVersion)
        return ReadResult::Damaged;
    for (;;) {
        std::int32_t n = 0;
        if (!TakeInt32(bytes, at, n))
            return ReadResult::Damaged;
        if (n == 0)
            return ReadResult::Complete;
        // The block must hold its common header, fit in what is left and say its own size is n.
        if (n < static_cast<std::int32_t>(CTranspBaseClass::OBDATA_HEADER_SIZE) || n > bytes.size() - at)
            return ReadResult::Damaged;
        CMemBlock block(bytes.mid(at, n));
        at += n;
        std::int32_t own = 0;
        if (!block.ReadInt32(0, own) || own != n)
            return ReadResult::Damaged;
        std::int32_t m = 0;
        // m counts the NUL that Write adds, but 0 is accepted too and gives an empty label.
        if (!TakeInt32(bytes, at, m) || m < 0 || static_cast<std::size_t>(m) > kMaxLabelBytes || m > bytes.size() - at)
            return ReadResult::Damaged;
        QByteArray label = bytes.mid(at, m);
        at += m;
        if (const qsizetype nul = label.indexOf('\0'); nul >= 0)
            label.truncate(nul);
        // Tested only after the label is consumed, so that `at` stands at the next entry when a
        // block is skipped.
        if (ShelfKind(block) != 0)
            entries->push_back({std::move(block), std::move(label)});
    }
}

QByteArray Write(const std::vector<ShelfEntry>& entries)
{
    QByteArray out(kMagicField, '\0');
    std::memcpy(out.data(), kMagic, sizeof kMagic);
    PutInt32(out, kVersion);
    for (const ShelfEntry& entry : entries) {
        // An empty block must not be written: its size of 0 would read back as the end of the
        // list.
        if (entry.block.Size() == 0 || entry.block.Size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            continue;
        PutInt32(out, static_cast<std::int32_t>(entry.block.Size()));
        out.append(entry.block.Bytes());
        QByteArray label = entry.label;
        if (const qsizetype nul = label.indexOf('\0'); nul >= 0)
            label.truncate(nul);
        // 4095 bytes of text and the NUL make 4096, the largest m that Read accepts.
        label = CutUtf8(label, static_cast<int>(kMaxLabelBytes) - 1);
        PutInt32(out, static_cast<std::int32_t>(label.size() + 1));
        out.append(label);
        out.append('\0');
    }
    PutInt32(out, 0);
    return out;
}

} // namespace CollectionFile
