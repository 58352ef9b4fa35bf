#pragma once
// Room characters and stage objects in the manager's world, with the program's own descriptor
// rows and the classes' own dispatchers as the program's start-up installs them.
#include <gtest/gtest.h>

#include <vector>

#include "../object/object_world.h"
#include "class/c_asset.h"
#include "game/flow/progress.h"
#include "game/stage/area_state.h"
#include "game/stageobj/room_characters.h"
#include "game/stageobj/stage_objects.h"
#include "program_startup.h"

namespace sotest {

class StageObjWorld : public objtest::ObjectWorld {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::program_startup().started);
    record_classes = false;
    ObjectWorld::SetUp();
    progress_init();
    g_AreaState = AreaState{};
    for (uint32_t t = 1; t <= kDescriptorShared; ++t) obj_descriptor_install(t, nullptr);
    // Model-less asset sets, so creation with a model succeeds without model data.
    asset_init();
    g_System.system_heap = game_heap();
    for (uint8_t c : {3, 4, 5, 6}) asset_new(c, kAssetAny, kAssetAny, 0);
    *npc_manager() = NpcManager{};
  }
  void TearDown() override {
    npc_tables_install(nullptr, nullptr, nullptr);
    asset_init();
    ObjectWorld::TearDown();
  }
  static NpcPlacement at(uint16_t kind, uint16_t sub, float x = 0.0f) {
    NpcPlacement p{};
    p.kind = kind;
    p.sub = sub;
    p.position = Vec4{x, 0.0f, 0.0f, 1.0f};
    return p;
  }
  static uint32_t count(uint8_t cls) { return obj_count(cls, kObjMatchAny, kObjMatchAny); }

  std::vector<ObjectDescriptor> part_rows;
};

}  // namespace sotest
