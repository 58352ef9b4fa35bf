// The weapon part's trails and glows: one carrier, one part with a small posed model and two
// pairs of trail points, started from the program's start-up.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "class/c_model.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx07_params.h"
#include "game/flow/heap.h"
#include "game/object/game_object.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "program_startup.h"

namespace {

constexpr uint32_t kJoints = 8;

struct Scene {
  uint8_t carrier[sizeof(CharacterObject)] alignas(16);
  uint8_t part[sizeof(PartObject)] alignas(16);
  Model body, weapon;
  Mat4 body_joints[24], weapon_joints[24];
  Vec4 points[4];
  uint8_t blob[2048];
};

Scene* g_scene = nullptr;
uint32_t g_generation = 0;
uint32_t g_resident_top = 0;

void pose(Model* m, Mat4* joints, uint16_t count) {
  std::memset(static_cast<void*>(m), 0, sizeof(Model));
  for (uint32_t j = 0; j < 24; ++j) {
    joints[j] = Mat4{};
    joints[j].row[0] = Vec4{1, 0, 0, 0};
    joints[j].row[1] = Vec4{0, 1, 0, 0};
    joints[j].row[2] = Vec4{0, 0, 1, 0};
    joints[j].row[3] = Vec4{0, 10.0f * float(j), 0, 1};
  }
  m->joint_count = count;
  m->world = emu::to_addr(joints);
}

class Fx07Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::program_startup().started);
    if (!g_resident_top) g_resident_top = g_System.resident_top;
    g_System.resident_top = g_resident_top;
    effect_pool_build(256);
    heap_init(game_heap(), static_cast<uint8_t*>(sys_resident_alloc(1u << 20)), 1u << 20);
    if (!g_scene || g_generation != emu::console_static_generation()) {
      g_scene = emu::console_static<Scene>(1);
      g_generation = emu::console_static_generation();
    }
    Scene* s = g_scene;
    std::vector<std::vector<fixture::EffectFrame>> lists(32, {{0, 2, false}, {0, 1, true}});
    const std::vector<uint8_t> blob = fixture::effect_blob(lists);
    ASSERT_LE(blob.size(), sizeof s->blob);
    std::memcpy(s->blob, blob.data(), blob.size());
    for (uint8_t bank : {0, 2, 3, 5, 7})
      effect_register_data(emu::to_addr(s->blob), bank, 0, uint32_t(blob.size()));
    // The banks of the last row of each table.
    effect_register_data(emu::to_addr(s->blob), 26, 3, uint32_t(blob.size()));
    effect_register_data(emu::to_addr(s->blob), 27, 0, uint32_t(blob.size()));
    pose(&s->body, s->body_joints, 24);
    pose(&s->weapon, s->weapon_joints, kJoints);
    s->points[0] = Vec4{0, 0, 0, 1};
    s->points[1] = Vec4{0, 0, 20, 0};
    s->points[2] = Vec4{1, 0, 0, 1};
    s->points[3] = Vec4{1, 0, 20, 0};
    carrier = new (s->carrier) CharacterObject();
    carrier->alive = 1;
    carrier->class_id = 2;
    carrier->flags = kObjActive | kObjVisible;
    carrier->model = &s->body;
    part = new (s->part) PartObject();
    part->alive = 1;
    part->class_id = 4;
    part->kind = 5;
    part->flags = kObjActive | kObjVisible;
    part->model = &s->weapon;
    part->owner = carrier;
    part->trail_points = s->points;
  }
  void TearDown() override { effect_kill_mask(0xffffffff); }

  static std::vector<EffectInstance*> of_kind(uint8_t kind) {
    std::vector<EffectInstance*> v;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (uint8_t(e->id >> 16) == 7 && uint8_t(e->id >> 24) == kind) v.push_back(e);
    return v;
  }
  static void update() {
    g_EffectManager.killed_categories = 0;
    effect_update_all(0);
  }

  CharacterObject* carrier = nullptr;
  PartObject* part = nullptr;
};

TEST_F(Fx07Test, RefusesWhatTheRowsAndObjectsDoNotAllow) {
  struct Case {
    const char* what;
    uint8_t owner_class;
    bool points;
    uint8_t trail_row, glow_row;
    int32_t trails, glows;
  };
  const Case cases[] = {
      {"carrier of class 4", 4, true, 0, 0, 0, 0},
      {"no trail points", 2, false, 0, 0, 0, 4},
      {"rows past the tables", 2, true, 46, 31, 0, 0},
      {"rows at the tables' ends", 2, true, 45, 30, 1, 4},
  };
  for (const Case& c : cases) {
    carrier->class_id = c.owner_class;
    part->trail_points = c.points ? g_scene->points : nullptr;
    EXPECT_EQ(fx07_spawn_part_trails(part, c.trail_row, 1, 0), c.trails) << c.what;
    EXPECT_EQ(fx07_spawn_part_glow(part, c.glow_row, 0), c.glows) << c.what;
    effect_kill_mask(0xffffffff);
  }
  EXPECT_EQ(fx07_spawn_part_trails(nullptr, 0, 1, 0), 0);
  EXPECT_EQ(fx07_spawn_part_trails(part, 0, 0, 0), 0);
}

TEST_F(Fx07Test, TrailMembersTakeTheirColourAndFieldsFromRowAndPart) {
  part->kind = 2;
  ASSERT_EQ(fx07_spawn_part_trails(part, 0, 2, 0x83), 2);
  std::vector<EffectInstance*> made = of_kind(0);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0]->colour, 0x38404028u);  // the weapon colour, not the row's
  EXPECT_EQ(part->effect_flag, 0);
  EXPECT_EQ(part->trail_mask, 1);
  EXPECT_EQ(made[0]->category, 0x840000u);
  const fx07::Params& p = fx07::params(made[1]);
  EXPECT_EQ(p.joint, 3);
  EXPECT_EQ(p.mode, 1);
  EXPECT_EQ(p.point, 2);
  EXPECT_EQ(p.member, 1);
  EXPECT_EQ(p.alpha_max, 0x38);
  EXPECT_EQ(p.fade_in, 0x38 >> 2);
  EXPECT_EQ(p.fade_out, 0x38 >> 2);
  EXPECT_EQ(p.alpha_shift, -1);
  effect_kill_mask(0xffffffff);

  part->kind = 5;
  ASSERT_EQ(fx07_spawn_part_trails(part, 0, 1, 0), 1);
  EXPECT_EQ(of_kind(0).at(0)->colour, 0x38383838u);
  // A kind-1 row marks the window as its own and keeps the row colour.
  part->kind = 2;
  ASSERT_EQ(fx07_spawn_part_trails(part, 1, 1, 0), 1);
  EXPECT_EQ(part->effect_flag, 2);
  EXPECT_EQ(of_kind(1).at(0)->colour, 0x607f7f7fu);
}

TEST_F(Fx07Test, GlowTypesMakeTheirCountsAlongTheJointChain) {
  struct Case {
    uint8_t row, type;
    int32_t made;
  };
  for (const Case& c : {Case{0, 0, 4}, Case{6, 1, 3}, Case{21, 2, 3}, Case{9, 3, 4}}) {
    EXPECT_EQ(fx07_spawn_part_glow(part, c.row, 5), c.made) << "type " << int(c.type);
    effect_kill_mask(0xffffffff);
  }
  // Type 0 from the row's top joint 17 in steps of 2, each on the next frame list.
  ASSERT_EQ(fx07_spawn_part_glow(part, 0, 5), 4);
  std::vector<EffectInstance*> made = of_kind(0);
  ASSERT_EQ(made.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(fx07::params(made[i]).joint, 17 - 2 * i);
    EXPECT_EQ(fx07::params(made[i]).member, 5);
    EXPECT_EQ(fx07::params(made[i]).mode, 2);
  }
}

TEST_F(Fx07Test, TheHerosFirstGlowRowAddsThePairAndTheHandGlow) {
  carrier->class_id = 0;
  carrier->kind = 0;
  pl_block_of(carrier)->weapon_type = 1;
  EXPECT_EQ(fx07_spawn_part_glow(part, 0, 0), 6);
  std::vector<EffectInstance*> hand = of_kind(3);
  ASSERT_EQ(hand.size(), 1u);
  EXPECT_EQ(hand[0]->colour, 0x402320u);
  EXPECT_EQ(fx07::params(hand[0]).joint, 16);
  EXPECT_EQ(fx07::params(hand[0]).colour_save, 0x402633u);
}

TEST_F(Fx07Test, AnInstanceOnAJointTheModelLacksEndsOnItsFirstUpdate) {
  part->effect_flag = 1;
  // Glow row 3 starts at joint 9 of an 8-joint model; row 6's chain 4, 3 stays inside it, and
  // a trail on joint 20 does not.
  ASSERT_EQ(fx07_spawn_part_glow(part, 3, 0), 4);
  ASSERT_EQ(fx07_spawn_part_trails(part, 0, 1, 20), 1);
  ASSERT_EQ(fx07_spawn_part_trails(part, 0, 1, 2), 1);
  update();
  std::vector<EffectInstance*> left = of_kind(0);
  // Joints 9 and 7 of the glow: 9 dies; 7 - 2 = 5 and below stay; the trail on 20 dies.
  std::vector<int> joints;
  for (EffectInstance* e : left) joints.push_back(fx07::params(e).joint);
  EXPECT_EQ(joints, (std::vector<int>{7, 5, 3, 2}));
}

TEST_F(Fx07Test, AClosedWindowHidesTheTrailAndOpeningItShowsItAgain) {
  part->effect_flag = 0;
  ASSERT_EQ(fx07_spawn_part_trails(part, 0, 1, 0), 1);
  EffectInstance* e = of_kind(0).at(0);
  update();
  EXPECT_EQ(e->state[0], 3);
  EXPECT_FALSE(e->flags & kEffectVisible);
  part->effect_flag = 1;
  update();
  EXPECT_EQ(e->state[0], 1);
  EXPECT_TRUE(e->flags & kEffectVisible);
  EXPECT_EQ(e->colour >> 24, 0x38u >> 2);
  // Base on the joint's point, tip on its scaled direction.
  EXPECT_FLOAT_EQ(e->position.y, 0.0f);
  EXPECT_FLOAT_EQ(e->prev_position.z, 20.0f);
  update();
  update();
  update();
  EXPECT_EQ(e->state[0], 2);
  EXPECT_EQ(e->colour >> 24, 0x38u);
}

}  // namespace
