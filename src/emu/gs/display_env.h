#pragma once
#include <cstdint>

// The five GS display registers of a display environment. Nothing reads them back: there is no
// display hardware to program.
struct GsDisplayEnv {
  uint64_t pmode = 0;
  uint64_t smode2 = 0;
  uint64_t dispfb = 0;
  uint64_t display = 0;
  uint64_t bgcolor = 0;
};
static_assert(sizeof(GsDisplayEnv) == 40);
