// The block that carries several objects of a page with their placement: a count, then one
// record per object (its size, the object's paste reference rectangle, the object's own data
// block byte for byte). All integers are 32-bit little-endian.
#pragma once

#include "platform/Geometry.h"
#include "platform/MemBlock.h"

#include <vector>

struct ObjectListRecord {
    // Left and top place the group; right and bottom are the point the object is made at.
    CRect ref;
    CMemBlock obdata;
};

inline constexpr std::size_t OBJECT_LIST_RECORD_HEADER = 20;

// One block of the records in their order; a null block for no records or a block too large
// for its 32-bit sizes.
CMemBlock BuildObjectList(const std::vector<ObjectListRecord>& records);

// The records of a block from anywhere (the clipboard or a drop from another program): every
// count and size is checked against the bytes really there, and the first fault refuses the
// whole block (false, out left empty). Each record's object block is cut to the size its own
// header gives and has a known kind; the reference values lie in the objects' coordinate range.
bool ParseObjectList(const CMemBlock& block, std::vector<ObjectListRecord>* out);
