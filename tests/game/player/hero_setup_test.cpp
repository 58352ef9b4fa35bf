// The hero's set-up and equipment set-up: the weapon part of every weapon, type 4's differences,
// and what the set-up leaves for the actions.
#include <gtest/gtest.h>

#include "class/c_asset.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "game/player/pl00_setup.h"
#include "hero_world.h"

namespace {

class HeroSetupTest : public herotest::HeroWorld {
 protected:
  void SetUp() override {
    HeroWorld::SetUp();
    // Every weapon's part has a model under the weapon parts' asset key.
    for (uint8_t w : {0, 1, 2, 3, 4, 5, 13, 14, 15, 57, 58})
      ASSERT_EQ(asset_register(switchtest::place(switchtest::parts_model(4)), 132, 4, w, 0, 0, 3),
                1);
  }
  static uint8_t pool_of(const GameObject* o) {
    return (reinterpret_cast<const ObjectNode*>(o) - 1)->pool;
  }
  uint32_t parts_of(uint8_t kind) const {
    uint32_t n = 0;
    for (const auto& c : player->children)
      if (const GameObject* o = c.get(); o && o->class_id == 4 && o->kind == kind) ++n;
    return n;
  }
};

TEST_F(HeroSetupTest, EquipmentMakesTheWeaponsPartsAndEmptiesTheGaugeOfSome) {
  struct Case {
    uint8_t weapon;
    bool made;
    bool gauge_emptied;
  } cases[] = {{0, true, true},   {1, true, false}, {2, true, false},
               {3, true, false},  {4, true, true},  {5, false, false},
               {13, true, false}, {57, true, true}, {58, true, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.weapon));
    for (auto& c : player->children) c = nullptr;
    b->gauge_max = 200;
    b->gauge = 120;
    b->weapon_kind = k.weapon;
    b->weapon_flags = 0x1;
    b->act.trail_kind_default = 9;
    const uint32_t bank = 0x1234;
    motion()->motion_bank[1] = bank;
    pl00_equip_setup(player, k.weapon, 0);
    EXPECT_EQ(b->act.trail_kind_default, 0);
    EXPECT_EQ(b->gauge, k.gauge_emptied ? 0 : 120);
    PartObject* p = part_find(player, k.weapon, 0);
    if (!k.made) {
      EXPECT_EQ(p, nullptr);
      EXPECT_EQ(motion()->motion_bank[1], bank) << "bank 1 is left as it was";
      EXPECT_EQ(b->weapon_flags, 0x1u);
      continue;
    }
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p->model.get(), nullptr);
    EXPECT_EQ(pool_of(p), 1);
    EXPECT_EQ(motion()->motion_bank[1], p->motion_banks[0]);
    EXPECT_EQ(b->weapon_flags, 0u);
    EXPECT_EQ(b->equip_weapon_byte, k.weapon);
    PartObject* second = part_find(player, k.weapon, 1);
    EXPECT_EQ(second != nullptr, k.weapon == 1);
    if (second) EXPECT_EQ(pool_of(second), 2);
    EXPECT_EQ(parts_of(k.weapon), k.weapon == 1 ? 2u : 1u);
  }
}

TEST_F(HeroSetupTest, Type0SetUpLeavesItsVolumesSpeedsAndSpheres) {
  ASSERT_EQ(player->hit_volume_count, 2u);
  EXPECT_EQ(player->hit_volumes[0]->start_radius, 20.0f);
  EXPECT_EQ(player->hit_volumes[1]->start_radius, 20.0f);
  EXPECT_EQ(player->hit_volumes[1]->flags, 0x80000000u);
  EXPECT_EQ(b->lock_step_speed[0], 0.88f);
  EXPECT_EQ(b->move_speed, 0.9f);
  EXPECT_EQ(b->foot_phase, 4);
  EXPECT_EQ(b->action_step_fn, kPl00ActionSlot);
  EXPECT_EQ(b->coll_spheres[2].x, 40.0f);
  EXPECT_EQ(player->sphere_count, 1u);
  EXPECT_EQ(parts_of(11), 1u);
  EXPECT_EQ(parts_of(12), 1u);
  EXPECT_EQ(part_find(player, 11, 255) != nullptr, true);
}

TEST_F(HeroSetupTest, Type4GetsLargerVolumesFasterStepsNoStageObjectAndFullGauges) {
  start(4);
  // The weapons of character 0 at levels 1, 2 and 0, and the third item held.
  struct Level {
    uint8_t weapon, level;
  } levels[] = {{1, 1}, {2, 2}, {3, 0}};
  for (const Level& l : levels)
    if (WeaponInfo* w = pl_weapon_info(0, l.weapon)) w->level = l.level;
  const uint32_t stage_objects = obj_count(5, 205, kObjMatchAny);
  hit_volume_detach_all(player);
  b->gauge_max = 300;
  b->gauge = 10;
  b->stock = 3;
  b->weapon_flags = 0;
  pl00_init(player);
  ASSERT_EQ(player->hit_volume_count, 2u);
  EXPECT_EQ(player->hit_volumes[0]->start_radius, 23.0f);
  EXPECT_EQ(player->hit_volumes[1]->start_radius, 24.0f);
  const float speeds[4] = {1.15f, 1.2f, 1.1f, 1.1f};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(b->lock_step_speed[i], speeds[i]) << i;
  EXPECT_EQ(b->move_speed, 1.2f);
  EXPECT_EQ(obj_count(5, 205, kObjMatchAny), stage_objects);
  EXPECT_EQ(b->stock, 0);
  EXPECT_EQ(b->gauge, 300);
  const uint32_t owned = (pl_weapon_info(0, 1) ? 1u : 0u) + (pl_weapon_info(0, 2) ? 2u : 0u);
  EXPECT_EQ(pl00_state().special_weapon_step, owned);
}

TEST_F(HeroSetupTest, GripResetTurnsTheGripJointOnlyForVariant0) {
  Model* m = model();
  ModelJoint* grip = model_joint(m, 31);
  ASSERT_NE(grip, nullptr);
  b->weapon_flags = 0x100;
  pl00_grip_reset(player);
  Mat4 turned{};
  calc_rot_matrix_z(turned, 3100);
  EXPECT_FLOAT_EQ(grip->local.row[0].x, turned.row[0].x);
  EXPECT_FLOAT_EQ(grip->local.row[0].y, turned.row[0].y);

  switchtest::g_variant = 1;
  b->weapon_flags = 0;
  pl00_grip_reset(player);
  EXPECT_FLOAT_EQ(grip->local.row[0].y, turned.row[0].y) << "another variant changes nothing";
}

}  // namespace
