// What the program and the colour-correction library agree on beyond the request's own bytes.
//
// The request keeps its four-byte address slots, which cannot hold a pointer in a 64-bit
// process. Each slot carries a token instead: the index, from 1, of a buffer in the table that
// follows the request in the same allocation (at the offset the request's first word gives).
// Token 0 names no buffer. The table also says how many bits a source pixel has, which the
// request itself does not carry.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tintrel {

// The exported entry: (mode, request, argument) -> 0 on success.
inline constexpr const char* kEntryName = "tintrel_entry1";
using EntryFunction = int (*)(int mode, void* request, int argument);
// The file the program looks for in its own folder.
inline constexpr const char* kLibraryFileName = "libtintrel.so";

inline constexpr std::uint32_t kTableMagic = 0x544E5442; // "BTNT" read little-endian
inline constexpr std::uint32_t kMaxBuffers = 8;

struct Buffer {
    std::uint64_t address = 0;
    std::uint64_t size = 0;
};

struct TokenTable {
    std::uint32_t magic = kTableMagic;
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t count = 0;
    std::uint32_t reserved = 0;
    Buffer buffers[kMaxBuffers];
};

// The tokens the program hands out.
enum Token : std::uint32_t {
    NO_BUFFER = 0,
    SOURCE_PIXELS = 1,
    RESULT_PIXELS = 2,
    REGION_ENTRIES = 3,      // the 28-byte entries
    LIST_ENTRIES = 4,        // the 48-byte entries
};

inline constexpr std::size_t kRequestSizeWithRegions = 96; // modes 0 and 1
inline constexpr std::size_t kRequestSizeWithList = 48;    // modes 2 to 4
inline constexpr std::size_t kRegionEntrySize = 28;
inline constexpr std::size_t kListEntrySize = 48;

// The region kinds of a 28-byte entry.
enum RegionKind : std::int32_t { REGION_A = 0, REGION_B = 1, REGION_LIST = 3 };

// The library's answers other than 0.
enum Result : int {
    OK = 0,
    BAD_REQUEST = 1,          // sizes, tokens or buffers that do not fit together
    UNSUPPORTED_MODE = 2,     // modes 1 to 4, or a mode the request was not built for
    NO_COLOUR_PIXELS = 3,     // 8 bits or fewer per pixel, or a depth without three colour bytes
    NO_REFERENCE = 4,         // no region A or B, or one wholly outside the image
    NOT_PAPER = 5,            // a reference too dark or too saturated to be paper
};

} // namespace tintrel
