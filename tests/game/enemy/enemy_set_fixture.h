#pragma once
// The enemy set in the harness's world: the start-up's services, the progress record carved
// anew, area 0x105 (event 0, sub-group 0) listed among the areas with defeat masks, and chunks
// copied into console memory before they are registered.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/heap.h"
#include "class/c_asset.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "enemy_harness.h"
#include "fixtures/enemy_set_builder.h"
#include "game/enemy/core/enemy_set.h"
#include "game/enemy/enemy_services.h"
#include "game/flow/progress.h"
#include "game/object/object_manager.h"
#include "game/stage/area_state.h"
#include "platform/os/message_box.h"

namespace settest {

using fixture::SetEntrySpec;
using fixture::SetGroupSpec;
using fixture::SetPointSpec;
using fixture::SetSpec;

inline constexpr uint16_t kArea = 0x105;

class EnemySetWorldTest : public enemytest::EnemyHarness {
 protected:
  void SetUp() override {
    EnemyHarness::SetUp();
    progress_init();
    // Every enemy kind has loaded (empty) data, as after the set's preload.
    ASSERT_TRUE(sys_static_blocks_init());
    heap_init(g_System.system_heap.get(), emu::to_ptr<uint8_t>(g_SysBlocks.system_heap_buffer),
              kSystemHeapSize);
    asset_init();
    ASSERT_NE(asset_new(2, kAssetAny, kAssetAny, 0), nullptr);
    g_AreaState = AreaState{};
    g_AreaState.area = kArea;
    data.defeat_areas = defeat_areas;
    data.defeat_area_count = 2;
    enemy_set_data_install(data);
    program_world = enemy_set_world();
    enemy_set_reset();
    os::reset_message_box_count();
  }
  void TearDown() override {
    enemy_set_world_install(program_world);
    enemy_set_data_install(EnemySetData{});
    g_AreaState = AreaState{};
    asset_init();
    EnemyHarness::TearDown();
  }

  // The bytes in console memory, 16-byte aligned; their address.
  static uint32_t in_console(const std::vector<uint8_t>& bytes) {
    void* at = emu::console_static_bytes(uint32_t(bytes.size()) + 16, 16);
    std::memcpy(at, bytes.data(), bytes.size());
    return emu::to_addr(at);
  }
  static void load(const std::vector<uint8_t>& chunk) {
    enemy_set_register(in_console(chunk), uint32_t(chunk.size()));
  }
  static void load(const SetSpec& set) { load(fixture::enemy_set_chunk({set})); }

  static uint32_t alive(uint8_t kind = kObjMatchAny) { return obj_count(2, kind, kObjMatchAny); }
  // Every enemy and part destroyed and freed.
  static void clear_all() {
    for (uint8_t cls : {2, 4}) {
      std::vector<GameObject*> all;
      for (ObjectNode* n = obj_manager()->head[obj_list_of(cls)].get(); n; n = n->next.get())
        all.push_back(n->object.get());
      for (GameObject* o : all) obj_destroy(o);
    }
    obj_remove_marked_all();
  }
  static std::vector<EnemyObject*> enemies() {
    std::vector<EnemyObject*> out;
    for (ObjectNode* n = obj_manager()->head[obj_list_of(2)].get(); n; n = n->next.get())
      if (!n->removed) out.push_back(enemy_of(n->object.get()));
    return out;
  }

  int16_t defeat_areas[2] = {0x104, int16_t(kArea)};
  EnemySetData data{};
  EnemySetWorld program_world{};
};

}  // namespace settest
