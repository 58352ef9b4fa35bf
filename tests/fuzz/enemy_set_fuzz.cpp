// libFuzzer target over enemy-set chunks (resource types 38, 45, 46). The chunk ends where a
// poisoned band begins and another lies before it, so under AddressSanitizer any read outside
// it traps. It is registered as the resource manager hands it on, then the set's steps run on
// the copy: preload, spawn, a few respawn frames and the count of enemies left.
//
// Input: byte 0 the area's sub-group, byte 1 its event, byte 2 the area (bit 7: stage 0xb, low
// bits its low byte), then the chunk.
#include <cstdint>
#include <cstring>

#include "base/heap.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_poison.h"
#include "game/enemy/core/enemy_set.h"
#include "game/enemy/enemy_services.h"
#include "game/flow/heap.h"
#include "game/flow/progress.h"
#include "game/object/object_manager.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kHeapAt = 0x01000000;
constexpr uint32_t kHeapBytes = 0x00100000;
constexpr uint32_t kChunkAt = 0x01400000;  // the chunk ends here; it starts below
constexpr uint32_t kChunkMax = 0x00010000;
constexpr uint32_t kPoison = 0x1000;

uint32_t g_requests = 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size - 3 > kChunkMax) return 0;
  static bool first = true;
  if (first) {
    emu::mem_clear_all();
    progress_init();
    obj_manager_init();
    enemy_set_install();
    enemy_set_world_install(EnemySetWorld{[](uint8_t) { ++g_requests; }});
    first = false;
  }
  g_System = SystemObject{};
  g_AreaState = AreaState{};
  g_AreaState.emset = data[0];
  g_AreaState.event = data[1];
  g_AreaState.area = uint16_t((data[2] & 0x80 ? 0xb00 : 0x100) | (data[2] & 0x7f));
  fuzz::zero_console(kHeapAt, kHeapAt + kHeapBytes);
  heap_init(game_heap(), emu::to_ptr<uint8_t>(kHeapAt), kHeapBytes);

  const uint32_t chunk_bytes = uint32_t(size - 3);
  const uint32_t chunk = kChunkAt - chunk_bytes;
  std::memcpy(emu::to_ptr<uint8_t>(chunk), data + 3, chunk_bytes);
  fuzz::poison(chunk - kPoison, kPoison, true);
  fuzz::poison(kChunkAt, kPoison, true);

  enemy_set_reset();
  enemy_set_register(chunk_bytes ? chunk : 0, chunk_bytes);
  enemy_set_preload();
  enemy_set_spawn();
  for (int i = 0; i < 3; ++i) enemy_set_respawn_step();
  (void)enemy_set_count_left();
  obj_remove_marked_all();
  fuzz::poison(chunk - kPoison, kPoison, false);
  fuzz::poison(kChunkAt, kPoison, false);
  return 0;
}
