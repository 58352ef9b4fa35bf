#pragma once
// Room characters and stage objects in the manager's world, with the program's own descriptor
// rows and the classes' own dispatchers as the program's start-up installs them.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "../object/object_world.h"
#include "base/calc.h"
#include "class/c_asset.h"
#include "class/c_model.h"
#include "game/area_control/area_control.h"
#include "game/flow/progress.h"
#include "game/stage/area_state.h"
#include "game/stageobj/room_characters.h"
#include "game/stageobj/stage_objects.h"
#include "program_startup.h"
#include "test_model.h"

namespace sotest {

// A stage object as an area's placement list gives it; keys default to "no flag".
struct KindCase {
  uint8_t cls = 5;
  uint8_t kind = 0;
  uint8_t variant = 0;
  uint8_t number = 0;
  std::array<uint16_t, 6> keys{640, 640, 640, 640, 640, 640};
  uint16_t flags = 0;  // object flags set on the placed object before its first step
  Vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
  int16_t yaw = 0;
};

// What one step left on the object.
struct FrameRecord {
  bool alive = false;
  uint8_t routine = 0, state = 0, sub_state = 0, parameter = 0, step = 0;
  Vec4 position{};
  AngleVec angles{};
  uint16_t flags = 0;
  bool has_trigger = false;
  std::vector<uint32_t> flags_set, flags_cleared;  // game flags the step changed
};

using ::test::test_model;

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

  // Places the case through the area's placement list; null when it was not made.
  static GameObject* place(const KindCase& c, Model* model = nullptr) {
    AreaObjectRecord list[2]{};
    AreaObjectRecord& r = list[0];
    r.cls = c.cls;
    r.kind = c.kind;
    r.sub = c.variant;
    r.number = c.number;
    r.create_flags = kCreateBuildModel;
    std::memcpy(r.keys, c.keys.data(), sizeof r.keys);
    r.yaw = c.yaw;
    r.x = c.position.x;
    r.y = c.position.y;
    r.z = c.position.z;
    list[1].end_mark = -1;
    area_spawn_objects(list);
    GameObject* o = obj_find_numbered(c.cls, c.kind, c.variant, c.number);
    if (o == nullptr) return nullptr;
    o->flags |= c.flags;
    if (model) o->model = model;
    return o;
  }
  // Steps the object n frames through its class's dispatcher; the records stop once it is
  // destroyed.
  static std::vector<FrameRecord> step(GameObject* o, int n) {
    std::vector<FrameRecord> out;
    for (int i = 0; i < n && obj_is_valid(o); ++i) {
      ProgressRecord before = progress();
      obj_step(o);
      obj_remove_marked_all();
      FrameRecord f;
      for (uint32_t b = 0; b < kGameFlagCount; ++b) {
        const uint32_t mask = 0x80000000u >> (b % 32);
        const bool was = before.game_flags[b / 32] & mask,
                   now = progress().game_flags[b / 32] & mask;
        if (now && !was) f.flags_set.push_back(b);
        if (was && !now) f.flags_cleared.push_back(b);
      }
      f.alive = obj_is_valid(o);
      if (f.alive) {
        f.routine = o->routine;
        f.state = o->state;
        f.sub_state = o->sub_state;
        f.parameter = o->parameter;
        f.step = o->step;
        f.position = o->position;
        f.angles = o->angles;
        f.flags = o->flags;
        f.has_trigger = static_cast<ActorObject*>(o)->interaction_point.addr != 0;
      }
      out.push_back(f);
    }
    return out;
  }

  std::vector<ObjectDescriptor> part_rows;
};

}  // namespace sotest
