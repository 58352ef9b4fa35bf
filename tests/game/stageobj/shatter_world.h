#pragma once
// The breakables in the manager's world: a floor, models whose joints rest apart, and frames
// as the game runs them (the draw pass poses the joints the object poses).
#include <gtest/gtest.h>

#include <cstring>

#include "../object/collision_probe_world.h"
#include "game/object/hit_volume.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_services.h"
#include "game/stageobj/shatter.h"
#include "stageobj_world.h"

namespace shattertest {

using sotest::FrameRecord;
using sotest::KindCase;
using sotest::test_model;

constexpr float kFloorY = 20.0f;
constexpr Vec4 kAt{500.0f, kFloorY, 500.0f, 1.0f};

class Shatter : public sotest::StageObjWorld {
 protected:
  // A floor at y 20 over [0, 1024]^2 (a moving group's, when asked), loaded into the world.
  static void floor(uint32_t flags = 0x1) {
    fixture::CollisionChunkSpec spec;
    probetest::add_floor(spec, 0, 0, 1024, kFloorY, flags);
    spec.grid_exp = probetest::kGridExp;
    g_AreaState.grid_exp = probetest::kGridExp;
    g_AreaState.grid_size = uint16_t(1u << probetest::kGridExp);
    const fixture::Bytes bytes = fixture::collision_chunk(spec);
    void* at = emu::console_static_bytes(bytes.size(), 16);
    std::memcpy(at, bytes.data(), bytes.size());
    collision_world_reset();
    collision_data_load(emu::to_addr(at), uint32_t(bytes.size()));
  }
  // A model of `parts` parts and `joints` joints: joint j rests at (6 j - 30, 15 + 4 j, 10 - 3 j)
  // from the root, and its type byte is kept where the engine writes it.
  static Model* shell(uint32_t parts, uint32_t joints) {
    Model* m = test_model(parts, joints);
    auto* types = static_cast<uint8_t*>(emu::console_static_bytes(joints, 16));
    std::memset(types, 1, joints);
    m->types = emu::to_addr(types);
    for (uint32_t j = 1; j < joints; ++j)
      model_joint(m, j)->local.row[3] =
          Vec4{6.0f * j - 30.0f, 15.0f + 4.0f * j, 10.0f - 3.0f * j, 1.0f};
    return m;
  }
  static KindCase at_floor(uint8_t kind) {
    KindCase c;
    c.kind = kind;
    c.position = kAt;
    return c;
  }
  std::vector<FrameRecord> run(GameObject* o, int n) { return run_posed(o, n); }
  static void strike(GameObject* o, uint32_t attack_flags = 0) {
    o->hits_taken = 1;
    o->last_hit.attack_flags = attack_flags;
  }
  static uint16_t key(GameObject* o, int i) {
    return static_cast<ActorObject*>(o)->trigger_keys[i];
  }
  static int first_state(const std::vector<FrameRecord>& f, uint8_t state) {
    for (size_t i = 0; i < f.size(); ++i)
      if (f[i].alive && f[i].state == state) return int(i);
    return -1;
  }
  // Frames until the object's routine left 1 (it ends or is gone).
  static int end_frame(const std::vector<FrameRecord>& f) {
    for (size_t i = 0; i < f.size(); ++i)
      if (!f[i].alive || f[i].routine != kRoutineMain) return int(i);
    return -1;
  }
};

}  // namespace shattertest
