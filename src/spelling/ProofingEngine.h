// The proofing-tools engine's calling interface: the blocks handed to it and its entry points.
// The fields keep the engine's order; sizes and alignment are this platform's own.
#pragma once

#include <cstdint>

extern "C" {

// Filled by the engine when the main dictionary opens; opaque to the caller.
struct SpellMainDic {
    std::uint8_t data[12];
};

struct SpellInputBlock {
    std::uint16_t wordLength;
    std::uint16_t mainDicCount;
    std::uint16_t userDicCount;
    std::uint16_t state;
    const char* word;
    SpellMainDic* mainDic;
    std::uint32_t* userDic;
};

struct SpellReturnBlock {
    std::uint8_t engine[4];
    std::uint16_t status;
    std::uint16_t reserved;
    std::uint16_t count;
    std::uint16_t suggestionSize;
    char* suggestions;
    std::uint8_t* ratings;
    std::uint16_t ratingSize;
};

using SpellInitFn = std::uint16_t (*)(std::uint32_t* id, const std::uint8_t* block);
using SpellOptionsFn = std::uint16_t (*)(std::uint32_t id, std::uint32_t options);
using SpellOpenMdrFn = std::uint16_t (*)(std::uint32_t id, const char* path, const char* exclusion,
                                         int createExclusion, int readOnly, std::uint16_t language,
                                         SpellMainDic* out);
using SpellOpenUdrFn = std::uint16_t (*)(std::uint32_t id, const char* path, int create, std::uint16_t type,
                                         std::uint32_t* handle, int* readOnly);
using SpellCheckFn = std::uint16_t (*)(std::uint32_t id, std::uint16_t command, SpellInputBlock* in,
                                       SpellReturnBlock* out);
using SpellCloseUdrFn = std::uint16_t (*)(std::uint32_t id, std::uint32_t handle, int force);
using SpellCloseMdrFn = std::uint16_t (*)(std::uint32_t id, SpellMainDic* dic);
using SpellTerminateFn = std::uint16_t (*)(std::uint32_t id, int force);
}

enum : std::uint16_t {
    SPELL_VERIFY = 1,
    SPELL_SUGGEST = 3,
    SPELL_SUGGEST_MORE = 4,
    SPELL_STATUS_CORRECT = 0,
    SPELL_STATUS_NO_MORE = 8,
    SPELL_UDR_TYPE = 0xFFFE,
};
