#pragma once
// A world of objects for the manager's tests: console memory, a work heap, a packet arena, the
// hit-volume pool and test dispatchers that record which objects they stepped.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/heap.h"
#include "class/c_asset.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/flow/heap.h"
#include "game/object/hit_volume.h"
#include "game/object/object_class.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_manager.h"
#include "game/object/object_pool.h"

namespace objtest {

inline constexpr uint32_t kHeapBytes = 0x100000;
inline constexpr uint32_t kArenaBytes = 0x10000;

// Test kinds of the classes whose tables their owners install.
inline ObjectDescriptor test_row(uint8_t cls, uint8_t kind, uint8_t volumes = 0,
                                 uint32_t extra = 0) {
  return ObjectDescriptor{cls, kind, volumes, 0, 0, 0, 0, 0, 0, 0, obj_work_size(cls), extra};
}

// The row that ends a descriptor table.
inline ObjectDescriptor end_row() {
  ObjectDescriptor d{};
  d.cls = kDescriptorEnd;
  return d;
}

struct Recorder {
  std::vector<GameObject*> stepped;
  std::vector<GameObject*> released;
  std::function<void(GameObject*)> on_step;
};
inline Recorder* g_recorder = nullptr;

inline void record_step(GameObject* o) {
  g_recorder->stepped.push_back(o);
  if (g_recorder->on_step) g_recorder->on_step(o);
}
inline void record_release(GameObject* o) { g_recorder->released.push_back(o); }

class ObjectWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    emu::mem_clear_all();
    // The start-up's asset sets lived in the memory just cleared.
    asset_init();
    g_System = SystemObject{};
    game_heap();
    hit_volume_pool_init();
    obj_manager_init();
    heap_buffer = emu::console_static_bytes(kHeapBytes, 16);
    ASSERT_NE(heap_buffer, nullptr);
    heap_init(game_heap(), heap_buffer, kHeapBytes);
    void* arena = emu::console_static_bytes(kArenaBytes, 16);
    ASSERT_NE(arena, nullptr);
    g_System.packet_cursor = emu::to_addr(arena);
    g_System.packet_end = g_System.packet_cursor + kArenaBytes;
    g_recorder = &recorder;
    if (record_classes)
      for (uint8_t c = 1; c < 8; ++c) obj_class_ops_install(c, {record_step, record_release});
    rows4 = {test_row(4, 0x10, 2), test_row(4, 0x11), end_row()};
    rows5 = {test_row(5, 1), test_row(5, 2, 1), test_row(5, 3, 0, 50000), end_row()};
    rows6 = {test_row(6, 1), end_row()};
    obj_descriptor_install(4, rows4.data());
    obj_descriptor_install(5, rows5.data());
    obj_descriptor_install(6, rows6.data());
  }
  void TearDown() override {
    if (record_classes)
      for (uint8_t c = 1; c < 8; ++c) obj_class_ops_install(c, {});
    for (uint32_t t = 1; t <= kDescriptorShared; ++t) obj_descriptor_install(t, nullptr);
    g_recorder = nullptr;
  }

  GameObject* make(uint8_t cls, uint8_t kind, uint8_t sub = 0, uint32_t pool = 0) {
    return obj_create(ObjectCreateParams{cls, kind, sub, 1, 0, pool, 0});
  }
  uint32_t heap_free_bytes() const { return heap_largest_free(game_heap()); }
  uint32_t volumes_free() const { return hit_volume_pool()->free_count; }

  // The classes step through the recording dispatchers; a world that runs the classes' own
  // routines, as the program's start-up installs them, clears it before SetUp.
  bool record_classes = true;
  void* heap_buffer = nullptr;
  Recorder recorder;
  std::vector<ObjectDescriptor> rows4, rows5, rows6;
};

}  // namespace objtest
