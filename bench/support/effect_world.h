#pragma once
// What the effect benchmarks start from: console memory emptied, the system's static blocks and
// packet arena, a fresh effect manager with the families registered and an area started, and a
// game heap for the particle pools.
#include <cstdint>

#include "base/heap.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/effect/effect_services.h"
#include "game/flow/heap.h"
#include "game/stage/area_state.h"

namespace bench {

inline constexpr uint32_t kEffectHeapAt = 0x400000;
inline constexpr uint32_t kEffectHeapBytes = 0x200000;

// False when console memory cannot hold the static blocks.
inline bool effect_world(uint16_t area) {
  emu::mem_clear_all();
  g_System = SystemObject{};
  g_System.resident_top = 0x1000000;
  if (!sys_static_blocks_init()) return false;
  sys_arena_select();
  g_EffectManager = EffectManager{};
  effect_register_families();
  g_AreaState.area = area;
  effect_area_start();
  heap_init(game_heap(), emu::to_ptr<uint8_t>(kEffectHeapAt), kEffectHeapBytes);
  return true;
}

}  // namespace bench
