// Whether the input in hand got past its reader's first check (its header, magic, size or
// type). The replay driver clears it before each seed and counts the seeds that set it; a
// target none of whose seeds gets that far fails its test, so that no target can go on
// fuzzing nothing but its first check.
#pragma once

namespace fuzzreach {

inline bool& Flag()
{
    static bool reached = false;
    return reached;
}

inline void Reached() { Flag() = true; }

} // namespace fuzzreach
