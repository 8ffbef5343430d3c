// Device-context handles: a number that stands for a device context living elsewhere (a
// component's page canvas), as automation passes device contexts between processes. The
// owner registers the context and withdraws it before it goes away; a number names at most one
// context and is never reused while the process runs.
#pragma once

#include <cstdint>

class CDC;

std::int32_t RegisterDcHandle(CDC* dc);
void ReleaseDcHandle(std::int32_t handle);
// Null for a handle that names no context (never registered, or withdrawn).
CDC* DcFromHandle(std::int32_t handle);
