#pragma once
// The full-screen sizes the options menu offers, in the program's read-only data. The resolution
// patcher finds the table in the program file by entries 1 to 6 and rewrites entry 0.
#include <cstdint>

struct ResolutionEntry {
  uint32_t width;
  uint32_t height;
};
static_assert(sizeof(ResolutionEntry) == 8);

inline constexpr uint32_t kResolutionCount = 7;
extern const ResolutionEntry ResolutionTable[kResolutionCount];
