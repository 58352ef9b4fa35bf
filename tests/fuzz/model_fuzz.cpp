// libFuzzer target over model chunks: types 132 and 192 registered as the model of an object
// kind and built through obj_create, type 24 built into the next stage slot. An object's chunk
// ends where the main stack region does, so any read past its end faults; the object is built
// in the first slot of pool 1 with the rest of the pool poisoned, so a layout past the slot
// traps under AddressSanitizer, and its model must end inside what model_buffer_size counted. A
// stage chunk lies 1 MB before the end of main memory with its work buffer behind it, which must
// end inside main memory. Whatever is built is posed, morphed and drawn for both frame buffers.
//
// Input: byte 0 the type (bits 0-1: 0 type 132, 1 type 192, 2 or 3 type 24), then the chunk.
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/heap.h"
#include "class/c_asset.h"
#include "class/c_model.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "emu/memory/console_memory.h"
#include "game/flow/heap.h"
#include "game/object/game_object.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/object/object_pool.h"
#include "game/stage/area_state.h"
#include "game/stage/draw_lists.h"
#include "game/stage/stage_frame.h"
#include "game/stage/stage_model.h"
#include "game/stage/stage_services.h"
#include "game/stage/stage_slot.h"
#include "game/stage/view.h"
#include "sdk/vu0_math.h"

#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace {

constexpr uint32_t kRegionEnd = emu::kMainStackBase + emu::kMainStackSize;
constexpr uint32_t kMaxChunk = 0x10000;
constexpr uint32_t kStageRoom = 0x100000;
constexpr uint32_t kHeapBytes = 0x100000;
constexpr uint8_t kClass = 3, kKind = 0x13;  // a kind of the program's own class-3 table
constexpr uint32_t kPool = 1;

uint8_t g_slot_count = 0;
StageSlot* g_slots = nullptr;
StageSlotTable slots() { return {g_slots, &g_slot_count}; }

void* g_heap = nullptr;

// The console memory's blocks are carved once: carving them afresh (and emptying the whole
// address space for it) was nearly all of an input's time.
bool world_build() {
  emu::mem_clear_all();
  g_System = SystemObject{};
  if (!sys_static_blocks_init()) return false;
  g_heap = emu::console_static_bytes(kHeapBytes, 16);
  g_slots = emu::console_static<StageSlot>(kStageSlotCount);
  vram_init();
  return g_heap != nullptr && g_slots != nullptr;
}

// What an input may have changed: the heaps, the pools and lists, the slots, the stage's room
// and the region the object chunks are placed in.
void world_reset() {
  heap_init(g_System.system_heap.get(), emu::to_ptr<uint8_t>(g_SysBlocks.system_heap_buffer),
            kSystemHeapSize);
  heap_init(game_heap(), g_heap, kHeapBytes);
  std::memset(emu::to_ptr<uint8_t>(emu::kMainStackBase), 0, emu::kMainStackSize);
  std::memset(emu::to_ptr<uint8_t>(emu::kMainSize - kStageRoom - kMaxChunk - 16), 0,
              kStageRoom + kMaxChunk + 16);
  std::fill(g_slots, g_slots + kStageSlotCount, StageSlot{});
  hit_volume_pool_init();
  obj_manager_init();
  asset_init();
  sys_arena_select();
  ot_begin_frame(0);
  g_slot_count = 0;
  g_AreaState = AreaState{};
  stage_slots_set_source(slots);
  if (ViewObject* v = view_object())
    for (uint32_t b = 0; b < 2; ++b)
      for (uint32_t k = 0; k < 3; ++k)
        sys_dma_chain_init(draw_list(&v->draw_lists, k, b), kDrawListTags);
}

// Both frame buffers: select, pose, morph and draw.
void play(Model* m) {
  for (uint32_t b = 0; b < 2; ++b) {
    g_System.buffer_index = b;
    sys_arena_select();
    ot_begin_frame(b);
    model_select_frame_buffer(m);
    model_compute_world_matrices(m, Vec4{10, 20, 30, 1}, AngleVec{100, 200, 300});
    model_apply_morph(m, -1);
    model_show_group(m, 1);
    model_draw(m, nullptr);
  }
  model_reset_morphs(m);
  if (m->part_count != 0) (void)model_find_nearest_vertex(m, 0, Vec4{1, 2, 3, 1});
}

void object(uint32_t type, const uint8_t* data, size_t size) {
  if (size > emu::kMainStackSize) return;
  const uint32_t at = (kRegionEnd - uint32_t(size)) & ~3u;
  const uint32_t length = kRegionEnd - at;
  std::memcpy(emu::to_ptr<uint8_t>(at), data, size);
  if (!model_chunk_check(at, length)) return;
  if (asset_register(at, type, kClass, kKind, 0, 0, 0) != 1) return;
  // The object takes slot 0: past it the pool is poisoned.
  const ObjectPoolInfo& pool = obj_pool_info(kPool);
  const uint32_t rest = pool.base + pool.slot_size;
  const uint32_t rest_bytes = (pool.slots - 1) * pool.slot_size;
  const uint32_t need = model_buffer_size(at);
  ASAN_POISON_MEMORY_REGION(emu::to_ptr<uint8_t>(rest), rest_bytes);
  GameObject* o = obj_create(ObjectCreateParams{kClass, kKind, 0, 1, 0, kPool, kCreateBuildModel});
  ASAN_UNPOISON_MEMORY_REGION(emu::to_ptr<uint8_t>(rest), rest_bytes);
  // The layout ends with frame buffer 1's closing end tag: inside what the sizing counted.
  if (o != nullptr && o->model &&
      uint64_t(o->model->buffer[1].end_tag) + 16 > uint64_t(o->model.addr) + sizeof(Model) + need)
    __builtin_trap();
  if (o == nullptr) return;
  if (o->model) play(o->model.get());
  obj_destroy(o);
  obj_remove_marked_all();
}

void stage(const uint8_t* data, size_t size) {
  const uint32_t at = (emu::kMainSize - kStageRoom - uint32_t(size)) & ~15u;
  std::memcpy(emu::to_ptr<uint8_t>(at), data, size);
  const uint32_t end_of_data = at + uint32_t(size);
  if (!model_chunk_check(at, uint32_t(size))) return;
  const uint32_t end = scr_model_build(int32_t(scr_slot_next()), at, 0, end_of_data);
  if (end == 0) return;
  if (end > emu::kMainSize) __builtin_trap();
  StageModel* m = scr_slot_model(0);
  for (uint32_t b = 0; b < 2; ++b) {
    g_System.buffer_index = b;
    sys_arena_select();
    ot_begin_frame(b);
    sys_dma_chain_init(reinterpret_cast<DmaTag*>(stage_slot(0)->tags[b]), kStageSlotTags);
    scr_vertex_colour_blend(m, 0, 0.5f, b);
    scr_slot_draw(0);
  }
  scr_vertex_colour_blend(m, -1, 0.0f, 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  world_build();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size - 1 > kMaxChunk) return 0;
  if (g_heap == nullptr) __builtin_trap();  // the world was not built: nothing would be fuzzed
  const uint8_t selector = data[0] & 3;
  ++data;
  --size;
  world_reset();
  if (selector < 2)
    object(selector == 0 ? 132 : 192, data, size);
  else
    stage(data, size);
  stage_slots_set_source(nullptr);
  return 0;
}
