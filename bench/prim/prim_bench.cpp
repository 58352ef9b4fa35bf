// Building a frame of 5,000 mixed primitive records into the frame arena.
#include <benchmark/benchmark.h>

#include <cstring>

#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"

namespace {

void BM_BuildMixedFrame(benchmark::State& state) {
  emu::mem_clear_all();
  g_System = SystemObject{};
  if (!sys_static_blocks_init()) {
    state.SkipWithError("console memory full");
    return;
  }
  sys_arena_select();
  PrimList& list = g_PrimLists[kPrimListMain];
  prim_list_clear(&list);
  const uint32_t kinds[] = {4, 6, 8, 13, 19, 23};
  for (uint32_t i = 0; i < 5000; ++i) {
    auto* r = static_cast<uint32_t*>(sys_packet_alloc(64));
    std::memset(r, 0, 64);
    uint32_t kind = kinds[i % 6];
    // The kind index and the parity of i move together, since six is even: kinds 6, 13 and 23 get
    // 0x46, kinds 4, 8 and 19 get 6.
    r[1] = prim_control(kind, kind == 23 ? 4 : 5, 0x64, (i & 1) ? 0x46 : 6);
    // 5,000 is 4 * 1024 + 904, so positions 0 to 903 get five records and the rest four.
    prim_list_insert(&list, r, i % 1024);
  }
  // Rounded up to 16 bytes, so 0x1008 becomes 0x1010. Taken once, so each pass builds from the
  // same place.
  uint32_t start = (g_System.packet_cursor + 15) & ~15u;
  for (auto _ : state) {
    benchmark::DoNotOptimize(prim_list_build(start, g_System.packet_end, &list));
  }
}
BENCHMARK(BM_BuildMixedFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
