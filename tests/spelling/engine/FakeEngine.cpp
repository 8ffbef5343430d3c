// A proofing engine for the tests: a word list, scripted suggestion rounds and switches that
// make its calls fail.
#include "FakeEngine.h"

#include "spelling/ProofingEngine.h"

#include <algorithm>
#include <cstring>

namespace {
// The one state behind the calls below; the tests change it through the pointer that FakeEngine()
// returns.
FakeEngineState g_state;
constexpr std::uint32_t kSpellerId = 77;

// The word needs no closing NUL, since its length is compared first: "hell" with length 4 does not
// match "hello", whose length is 5.
bool InList(const char* list, const char* word, std::uint16_t length)
{
    for (const char* p = list; *p; p += std::strlen(p) + 1)
        if (std::strlen(p) == length && std::memcmp(p, word, length) == 0)
            return true;
    return false;
}

// Copies a NUL-separated list into the caller's buffer, as much as fits.
std::uint16_t Fill(const char* list, SpellReturnBlock* out)
{
    std::uint16_t count = 0;
    std::size_t at = 0;
    for (const char* p = list; *p; p += std::strlen(p) + 1) {
        const std::size_t n = std::strlen(p) + 1;
        // The extra byte is kept for the empty string that closes the list. With a size of 12,
        // "world" and "word" take 6 + 5 bytes and the closing NUL goes at 11; with a size of 11,
        // only "world" fits.
        if (at + n + 1 > out->suggestionSize)
            break;
        std::memcpy(out->suggestions + at, p, n);
        at += n;
        ++count;
    }
    out->suggestions[at] = '\0';
    return count;
}

void Copy(char (&to)[260], const char* from)
{
    // At most 259 bytes are copied, so the last byte keeps the zero it was initialised with and
    // the text stays terminated. A null path is recorded as an empty one.
    std::strncpy(to, from ? from : "", sizeof to - 1);
}
}

extern "C" {
__attribute__((visibility("default"))) FakeEngineState* FakeEngine() { return &g_state; }

__attribute__((visibility("default"))) std::uint16_t SpellVer() { return 0; }
__attribute__((visibility("default"))) std::uint16_t SpellVerifyMdr() { return 0; }
#ifndef FAKE_ENGINE_INCOMPLETE
__attribute__((visibility("default"))) std::uint16_t SpellAddChangeUdr() { return 0; }
#endif

__attribute__((visibility("default"))) std::uint16_t SpellInit(std::uint32_t* id, const std::uint8_t* block)
{
    ++g_state.inits;
    // The first 11 bytes of the block must be zero; otherwise the call fails without writing an
    // id, though it has already been counted.
    for (int i = 0; i < 11; ++i)
        if (block[i] != 0)
            return 1;
    *id = kSpellerId;
    return g_state.initError;
}

__attribute__((visibility("default"))) std::uint16_t SpellOptions(std::uint32_t id, std::uint32_t options)
{
    g_state.options = options;
    return id == kSpellerId ? g_state.optionsError : 1;
}

__attribute__((visibility("default"))) std::uint16_t SpellOpenMdr(std::uint32_t id, const char* path, const char*,
                                                                   int, int readOnly, std::uint16_t language,
                                                                   SpellMainDic* out)
{
    ++g_state.mainOpens;
    Copy(g_state.mainPath, path);
    g_state.language = language;
    // Marks the block as opened; SpellCheck looks for this byte and refuses a dictionary that did
    // not come from here.
    std::memset(out->data, 0x5A, sizeof out->data);
    // Opening the main dictionary for writing fails, whatever the switches say.
    return id == kSpellerId && readOnly ? g_state.openMdrError : 1;
}

__attribute__((visibility("default"))) std::uint16_t SpellOpenUdr(std::uint32_t id, const char* path, int,
                                                                   std::uint16_t type, std::uint32_t* handle,
                                                                   int* readOnly)
{
    ++g_state.userOpens;
    Copy(g_state.userPath, path);
    *handle = 9;
    *readOnly = 0;
    return id == kSpellerId && type == SPELL_UDR_TYPE ? g_state.openUdrError : 1;
}

__attribute__((visibility("default"))) std::uint16_t SpellCheck(std::uint32_t id, std::uint16_t command,
                                                                 SpellInputBlock* in, SpellReturnBlock* out)
{
    ++g_state.checks;
    if (id != kSpellerId || in->mainDicCount != 1 || !in->mainDic || in->mainDic->data[0] != 0x5A)
        return 2;
    if (command == SPELL_VERIFY) {
        out->status = InList(g_state.words, in->word, in->wordLength) ? SPELL_STATUS_CORRECT : 3;
        return 0;
    }
    if (command == SPELL_SUGGEST)
        g_state.round = 0;
    else if (command != SPELL_SUGGEST_MORE)
        return 4;
    // The counter moves on even when the call then fails or has nothing to give, so it equals the
    // number of calls since the last SPELL_SUGGEST, that one included.
    const int round = g_state.round++;
    if (round == g_state.failAtRound)
        return 5;
    const int last = g_state.roundCount - 1;
    // With no rounds, last is -1 and the answer is "no more" at once, even when endless is set.
    if (round > last && !(g_state.endless && last >= 0)) {
        out->suggestions[0] = '\0';
        out->count = 0;
        out->status = SPELL_STATUS_NO_MORE;
        return 0;
    }
    const std::uint16_t filled = Fill(g_state.rounds[std::min(round, last)], out);
    // A scripted count leaves the buffer as filled, so count and contents can disagree.
    out->count = g_state.reportedCount == 0xFFFF ? filled : g_state.reportedCount;
    out->status = 0;
    return 0;
}

__attribute__((visibility("default"))) std::uint16_t SpellCloseUdr(std::uint32_t, std::uint32_t, int)
{
    ++g_state.userCloses;
    return 0;
}

__attribute__((visibility("default"))) std::uint16_t SpellCloseMdr(std::uint32_t, SpellMainDic*)
{
    ++g_state.mainCloses;
    return 0;
}

__attribute__((visibility("default"))) std::uint16_t SpellTerminate(std::uint32_t, int)
{
    ++g_state.terminates;
    return 0;
}
}
