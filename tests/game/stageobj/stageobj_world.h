#pragma once
// Room characters and stage objects in the manager's world: rows for the room-character kinds
// the tests create (with two hit volumes), the parts NpcPartList names, a few stage-object kinds
// and the pickup, and the classes' own dispatchers as the program's start-up installs them.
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
    using objtest::end_row;
    using objtest::test_row;
    progress_init();
    g_AreaState = AreaState{};
    for (uint8_t k = 0; k < 38; ++k) npc_rows.push_back(test_row(3, k, 2));
    npc_rows.push_back(end_row());
    obj_descriptor_install(3, npc_rows.data());
    part_rows = {test_row(4, 128, 1), test_row(4, 188), test_row(4, 192), test_row(4, 32),
                 end_row()};
    obj_descriptor_install(4, part_rows.data());
    stage_rows = {test_row(5, 1, 1), test_row(5, 0x58), end_row()};
    obj_descriptor_install(5, stage_rows.data());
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

  std::vector<ObjectDescriptor> npc_rows, part_rows, stage_rows;
};

}  // namespace sotest
