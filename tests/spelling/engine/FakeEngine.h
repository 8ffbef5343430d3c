// The switches and records of the test suite's proofing engine, reached by the tests through
// the exported FakeEngine().
#pragma once

#include <cstdint>

struct FakeEngineState {
    // NUL-separated lists ending with an empty string.
    const char* words = "";
    // The suggestion rounds: rounds[0] answers "suggest", the next ones "more"; after the
    // last, "no more" (or, when endless, the last one again and again).
    const char* rounds[8] = {};
    int roundCount = 0;
    bool endless = false;
    std::uint16_t reportedCount = 0xFFFF; // 0xFFFF: the number of strings in the round
    // A non-zero code makes that call fail.
    std::uint16_t initError = 0, optionsError = 0, openMdrError = 0, openUdrError = 0;
    int failAtRound = -1; // the suggest round whose call fails
    // What the engine saw.
    int inits = 0, terminates = 0, mainOpens = 0, mainCloses = 0, userOpens = 0, userCloses = 0, checks = 0;
    std::uint32_t options = 0;
    std::uint16_t language = 0;
    char mainPath[260] = {};
    char userPath[260] = {};
    int round = 0;
};

extern "C" FakeEngineState* FakeEngine();
