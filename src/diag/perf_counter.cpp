/*
 * Sums the ticks between each start and the stop after it in one global record, so timed stretches
 * must not nest.
 */
#include "diag/perf_counter.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#else
#include <chrono>
#endif

PerfCounterRecord g_PerfCounter;

namespace {
uint32_t read_tsc() {
#if defined(__x86_64__) || defined(__i386__)
  return uint32_t(__rdtsc());
#else
  return uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}
}  // namespace

void PerfCounterStart() {
  g_PerfCounter.start = read_tsc();
  ++g_PerfCounter.calls;
}

void PerfCounterStop() {
  g_PerfCounter.stop = read_tsc();
  // Unsigned subtraction survives one counter wrap: start 0xfffffff0 and stop 0x10 add 0x20.
  g_PerfCounter.total += g_PerfCounter.stop - g_PerfCounter.start;
}
