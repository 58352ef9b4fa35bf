#pragma once
// Time-stamp counter readings around timed work (low 32 bits).
#include <cstdint>

struct PerfCounterRecord {
  uint32_t start = 0;
  uint32_t stop = 0;
  uint32_t calls = 0;
  uint32_t total = 0;
};
extern PerfCounterRecord g_PerfCounter;
void PerfCounterStart();
void PerfCounterStop();
