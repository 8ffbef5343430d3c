// The shelf file "qvshelf.dat" and the checks on the object blocks the shelf holds. The file:
// "QVCOL", a NUL and two padding bytes; the int32 version 1; entries of an int32 block size n,
// the n bytes of the object block, an int32 label size m and the m label bytes ending in a
// NUL; a closing int32 0. All integers are little-endian.
#pragma once

#include "platform/MemBlock.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <vector>

struct ShelfEntry {
    CMemBlock block;
    // The label's bytes as stored (UTF-8 when the program wrote them), without the NUL.
    QByteArray label;
};

namespace CollectionFile {
inline constexpr char kFileName[] = "qvshelf.dat";
inline constexpr std::int32_t kVersion = 1;
inline constexpr std::size_t kHeaderSize = 12;
// A label longer than this is damage, not a name anyone typed; longer ones are cut on writing.
inline constexpr std::size_t kMaxLabelBytes = 4096;
// A generated text label keeps at most this many bytes of the text.
inline constexpr int kTextLabelBytes = 10;

enum class ReadResult {
    Complete,
    // The header is wrong or an entry does not fit: the entries before it are in the list.
    Damaged,
};

// Reads the file's bytes into entries. A block of a kind the shelf does not keep is skipped.
ReadResult Read(const QByteArray& bytes, std::vector<ShelfEntry>* entries);
QByteArray Write(const std::vector<ShelfEntry>& entries);

// Whether the shelf keeps blocks of this kind (not text fields, not unknown kinds).
bool IsShelfKind(std::int32_t kind);
// The block's kind when it is a sound block of a kind the shelf keeps; 0 otherwise.
std::int32_t ShelfKind(const CMemBlock& block);
// A block offered by a drop or another program: cut to the size its own header gives when the
// data holds that much; a null block when it is short or not a kind the shelf keeps.
CMemBlock TakeOfferedBlock(const CMemBlock& data);
// At most `maxBytes` bytes of UTF-8 text, cut where a character begins.
QByteArray CutUtf8(const QByteArray& text, int maxBytes);
// The text a text object's block carries (NUL-terminated at byte 108), bounded by the block.
QByteArray TextOfBlock(const CMemBlock& block);
}
