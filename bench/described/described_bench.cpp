// Described effects' frame, in microseconds: 200 flickering, colour-cycling sprites and 10
// sprays of 256 particles each (pool type 1, a burst of 16 every frame), through one update
// pass and one draw pass into a fresh frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "base/calc.h"
#include "base/heap.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_services.h"
#include "game/flow/heap.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"

namespace {

// Writes two effect descriptions into console memory, one for the sprites and one for the sprays,
// and spawns all instances from them. After an untimed warm-up, each timed iteration resets the
// packet arena and the primitive lists, then updates and draws all effects. The reset has to come
// first, or the output of earlier frames would pile up.
constexpr uint32_t kChunkBase = 0x100000;
constexpr uint32_t kHeapAt = 0x400000;
constexpr uint32_t kSprites = 200, kSprays = 10;

// Stores the low byte first, so 0x1108 becomes 08 then 11. The caller must keep at + 1 inside the
// block.
void put16(uint8_t* d, uint32_t at, uint16_t v) {
  d[at] = uint8_t(v);
  d[at + 1] = uint8_t(v >> 8);
}

void camera() {
  // The rows are weighted by x, y, z and w, and z ends up as the divisor: a point at x = 100, z =
  // 1000 lands at 2048 + 512 * 100 / 1000 = 2099.2.
  Vu0SetMatrixRows(CameraScreenMatrix, {512, 0, 0, 0}, {0, 512, 0, 0}, {2048, 2048, 0, 1},
                   {0, 0, 640000, 0});
  Vu0SetMatrixRows(CameraClipMatrix, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0});
  // As h squared is one half, each column of the plane matrix, such as (h, 0, -h), has length 1.
  const float h = std::sqrt(0.5f);
  Vu0SetMatrixRows(Vu0ClipPlaneMatrix, {h, -h, 0, 0}, {0, 0, h, -h}, {-h, -h, -h, -h},
                   {0, 0, 0, 0});
}

bool setup() {
  emu::mem_clear_all();
  g_System = SystemObject{};
  g_System.resident_top = 0x1000000;
  if (!sys_static_blocks_init()) return false;
  sys_arena_select();
  ot_clear_all();
  ot_begin_frame(0);
  prim_lists_init();
  g_EffectManager = EffectManager{};
  g_AreaState = AreaState{};
  g_AreaState.area = 0xB05;  // a 2,048-instance area
  effect_register_families();
  effect_area_start();
  heap_init(game_heap(), emu::to_ptr<uint8_t>(kHeapAt), 0x400000);
  camera();
  const auto blob = fixture::effect_blob({{{0, 250}, {0, 0}}});
  std::memcpy(emu::to_ptr<uint8_t>(kChunkBase), blob.data(), blob.size());
  effect_register_data(kChunkBase, 1, 0, uint32_t(blob.size()));
  // Two descriptions in an area block with one looping colour table.
  fixture::EffectDescriptionSpec sprite, spray;
  sprite.bank = spray.bank = 1;
  sprite.flags = 1;
  sprite.z = spray.z = 1000;
  spray.kind = 4;
  auto block = fixture::effect_description_block({sprite, spray}, 1);
  // The first description starts 16 bytes into the block and the second 112 bytes after it. The
  // spawn through d + 1 relies on the same spacing.
  uint8_t* s = block.data() + 16;
  put16(s, 36, 200);
  put16(s, 46, 0x1108);
  put16(s, 48, 60);
  put16(s, 52, 40);
  uint8_t* p = s + 112;
  p[56] = 1;
  p[57] = 3;  // 256 particles
  put16(p, 58, 16);
  put16(p, 60, 0x0fff);
  put16(p, 68, 8);
  put16(p, 70, 8);
  // The length is explicit because the literal begins with zero bytes, where a string copy would
  // stop.
  std::memcpy(p + 88, "\0\0\x80\x3f", 4);  // speed 1
  // Leaves 4,096 bytes for the frame data at kChunkBase; a longer blob would be overwritten by the
  // descriptions.
  const uint32_t at = kChunkBase + 0x1000;
  std::memcpy(emu::to_ptr<uint8_t>(at), block.data(), block.size());
  effect_register_descriptions(at, uint32_t(block.size()));
  // Points at the console copy, since the local block is gone once the set-up returns.
  const auto* d = emu::to_ptr<const EffectDescription>(at + 16);
  for (uint32_t i = 0; i < kSprites; ++i)
    if (!fx03_spawn_from_desc(d, 0)) return false;
  for (uint32_t i = 0; i < kSprays; ++i)
    if (!fx03_spawn_from_desc(d + 1, 0)) return false;
  // Warm up until the sprays' pools are full.
  for (int i = 0; i < 40; ++i) effect_update_all(0);
  return true;
}

void BM_DescribedSpritesAndSprays(benchmark::State& state) {
  if (!setup()) {
    state.SkipWithError("set-up");
    return;
  }
  for (auto _ : state) {
    sys_arena_select();
    for (PrimList& l : g_PrimLists) prim_list_clear(&l);
    effect_update_all(0);
    effect_draw_all();
  }
}
BENCHMARK(BM_DescribedSpritesAndSprays)->Unit(benchmark::kMicrosecond);

}  // namespace
