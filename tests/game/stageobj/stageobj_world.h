#pragma once
// Room characters and stage objects in the manager's world, with the program's own descriptor
// rows and the classes' own dispatchers as the program's start-up installs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "../object/object_world.h"
#include "base/calc.h"
#include "class/c_asset.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "game/area_control/area_control.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/flow/trigger_records.h"
#include "game/sound/sound_manager.h"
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

// A sound request one step made.
struct SoundCall {
  uint32_t id;
  uint32_t key;  // the request's parameter: the object that keys it
  Vec4 position;
};
// An effect one step made (it is live at the end of the step).
struct EffectCall {
  uint32_t id, category;
  GameObject* owner;
  Vec4 position;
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
  std::vector<SoundCall> sounds;
  std::vector<EffectCall> effects;
};

using ::test::test_model;

// A zeroed, live player record of the test's own in console memory at the point, made the
// manager's player.
inline CharacterObject* console_player(const Vec4& at) {
  auto* p = emu::console_static<CharacterObject>(1);
  if (p == nullptr) return nullptr;
  std::memset(static_cast<void*>(p), 0, sizeof(CharacterObject));
  p->alive = 1;
  p->position = at;
  obj_player_set(p);
  return p;
}
// The model with a joint-type table (every joint type 1, as the model data gives them), so that
// a kind's joint modes can be seen.
inline Model* typed(Model* m) {
  auto* types = static_cast<uint8_t*>(emu::console_static_bytes(m->joint_count + 1u, 16));
  for (uint32_t j = 0; j < m->joint_count; ++j) types[j] = 1;
  m->types = emu::to_addr(types);
  return m;
}
inline uint8_t joint_mode(const Model* m, uint32_t j) { return emu::to_ptr<uint8_t>(m->types)[j]; }

// The running one-shot motion of the object reaches its end, as its data would make it.
inline void end_motion(GameObject* o) {
  MotionController* c = o->motion_links.motion_current.get();
  ASSERT_NE(c, nullptr);
  if (c->kind == 1) {
    if (MotionLayer* l = motion_track_layer(static_cast<MotionControllerLayers*>(c), 0))
      l->state = 1;
  } else {
    c->state = 1;
  }
}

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
    asset_new(5, kAssetAny, kAssetAny, 1);  // the pickups' own key
    *npc_manager() = NpcManager{};
    sound_manager().request_count = 0;
    // The triggers of the last world lived on its game heap.
    g_MapTriggers = TriggerList{};
    // The start-up's effect pool lived in the memory just cleared: no effect until effects_for.
    effect_pool_count_clear();
    effects_fail = false;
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
  // An effect pool (in main memory's resident space, which the world leaves unused) with data
  // for each key (bank low byte, entry high byte), so that effects of those ids can be made.
  static void effects_for(std::initializer_list<uint16_t> keys) {
    constexpr uint32_t kResident = 0x01000000;
    g_System.resident_top = kResident;
    effect_pool_build(256);
    const std::vector<uint8_t> blob = fixture::effect_blob({{fixture::EffectFrame{0, 4}}});
    for (uint16_t key : keys) {
      auto* p = static_cast<uint8_t*>(emu::console_static_bytes(blob.size(), 16));
      std::memcpy(p, blob.data(), blob.size());
      effect_register_data(emu::to_addr(p), uint8_t(key), uint8_t(key >> 8), uint32_t(blob.size()));
    }
  }
  // Steps the object n frames through its class's dispatcher; the records stop once it is
  // destroyed. While effects_fail is set no effect can be made.
  std::vector<FrameRecord> step(GameObject* o, int n) const {
    std::vector<FrameRecord> out;
    EffectManager& fx = g_EffectManager;
    for (int i = 0; i < n && obj_is_valid(o); ++i) {
      ProgressRecord before = progress();
      std::vector<EffectInstance*> live;
      for (EffectInstance* e = fx.active_head.get(); e; e = e->next.get()) live.push_back(e);
      const auto free_head = fx.free_head, free_tail = fx.free_tail;
      if (effects_fail) fx.free_head = fx.free_tail = nullptr;
      sound_manager().request_count = 0;
      obj_step(o);
      obj_remove_marked_all();
      if (effects_fail) {
        fx.free_head = free_head;
        fx.free_tail = free_tail;
      }
      FrameRecord f;
      const SoundManager& sm = sound_manager();
      for (uint32_t r = 0; r < sm.request_count; ++r)
        f.sounds.push_back({sm.requests[r].id, sm.requests[r].param, sm.requests[r].position});
      sound_manager().request_count = 0;
      for (EffectInstance* e = fx.active_head.get(); e; e = e->next.get())
        if (std::find(live.begin(), live.end(), e) == live.end())
          f.effects.push_back({e->id, e->category, e->owner.get(), e->position});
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

  // Frames as the game runs them: the frame count moves on and the draw pass poses the joints
  // the object poses (their world translation is the local one); with place_model it also
  // places the model's root at the object.
  std::vector<FrameRecord> run_posed(GameObject* o, int n, bool place_model = false) const {
    std::vector<FrameRecord> out;
    for (int i = 0; i < n && obj_is_valid(o); ++i) {
      ++g_System.frame_count;
      std::vector<FrameRecord> f = step(o, 1);
      out.insert(out.end(), f.begin(), f.end());
      if (!obj_is_valid(o)) break;
      Model* m = o->model.get();
      if (m == nullptr) continue;
      if (place_model) m->root.row[3] = Vec4{o->position.x, o->position.y, o->position.z, 1.0f};
      for (uint32_t j = 1; m->types != 0 && j < m->joint_count; ++j)
        if (emu::to_ptr<uint8_t>(m->types)[j] == 8)
          model_world_matrix(m, j)->row[3] = model_joint(m, j)->local.row[3];
    }
    return out;
  }

  std::vector<ObjectDescriptor> part_rows;
  bool effects_fail = false;
};

}  // namespace sotest
