// libFuzzer target over type-27 collision chunks: the chunk built into the cell lists from a
// game heap of fuzzed size, then a few moving-group requests and updates. Under AddressSanitizer
// the bytes on either side of the chunk and past the heap's end are poisoned, so any read past
// the chunk or write past the heap traps; the lists the build lays out must lie in the heap.
//
// Input: byte 0 the heap size in 4 KB units (0 = 256), byte 1 the grid exponent (7 + its low
// three bits), bytes 2-9 two requests {group, frames, end mode, signed x step}, then the chunk.
#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <cstring>

#include "base/heap.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fuzz/fuzz_input.h"
#include "game/flow/heap.h"
#include "game/object/collision_group.h"
#include "game/object/collision_world.h"
#include "game/object/object_services.h"
#include "game/stage/area_state.h"

#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace {

constexpr uint32_t kHeapAt = 0x01000000;
constexpr uint32_t kHeapMax = 256 * 4096;
constexpr uint32_t kChunkAt = 0x01400000;  // the chunk ends here; it starts below
constexpr uint32_t kChunkMax = 0x00100000;
constexpr uint32_t kPoison = 0x10000;

void poison(uint32_t at, uint32_t size, bool on) {
  if (on)
    ASAN_POISON_MEMORY_REGION(emu::to_ptr(at), size);
  else
    ASAN_UNPOISON_MEMORY_REGION(emu::to_ptr(at), size);
}

void check_lists(const CollisionWorld* w, uint32_t heap_end) {
  auto inside = [&](emu::cptr<CollisionPolygon> first, uint64_t count) {
    if (count == 0) return;
    const uint64_t from = first.addr, to = from + count * sizeof(CollisionPolygon);
    if (from < kHeapAt || to > heap_end) __builtin_trap();
  };
  for (const CollisionCellLists& l : w->lists)
    for (uint32_t n = 0; n < kCollisionCells; ++n) inside(l.first[n], l.count[n]);
  for (const CollisionGroupList& g : w->group_lists) inside(g.first, g.count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 10 || size - 10 > kChunkMax) return 0;
  static bool first = true;
  if (first) {
    emu::mem_clear_all();
    first = false;
  }
  g_System = SystemObject{};
  g_AreaState = AreaState{};
  g_AreaState.grid_exp = uint8_t(7 + (data[1] & 7));
  g_AreaState.grid_size = uint16_t(1u << g_AreaState.grid_exp);

  const uint32_t heap_bytes = (data[0] ? data[0] : 256u) * 4096u;
  fuzz::zero_console(kHeapAt, kHeapAt + kHeapMax);
  heap_init(game_heap(), emu::to_ptr(kHeapAt), heap_bytes);

  const uint32_t chunk_bytes = uint32_t(size - 10);
  const uint32_t chunk = kChunkAt - chunk_bytes;
  std::memcpy(emu::to_ptr(chunk), data + 10, chunk_bytes);

  poison(kHeapAt + heap_bytes, kPoison, true);
  poison(chunk - kPoison, kPoison, true);
  poison(kChunkAt, kPoison, true);
  collision_world_reset();
  collision_data_load(chunk_bytes ? chunk : 0, chunk_bytes);
  const CollisionWorld* w = collision_world_get();
  check_lists(w, kHeapAt + heap_bytes);

  for (int i = 0; i < 2; ++i) {
    const uint8_t* r = data + 2 + 4 * i;
    CollisionGroupRequest q{};
    q.group = r[0];
    q.frames = r[1];
    q.end_mode = r[2];
    q.to.x = float(int8_t(r[3])) * 64.0f;
    collision_group_move(&q);
    for (int f = 0; f < 4; ++f) collision_groups_update();
  }
  check_lists(w, kHeapAt + heap_bytes);

  poison(kHeapAt + heap_bytes, kPoison, false);
  poison(chunk - kPoison, kPoison, false);
  poison(kChunkAt, kPoison, false);
  return 0;
}
