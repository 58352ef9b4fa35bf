// The hero's set-up and equipment set-up: the weapon part of every weapon, type 4's differences,
// and what the set-up leaves for the actions.
#include <gtest/gtest.h>

#include "class/c_asset.h"
#include "class/c_motion.h"
#include "game/object/motion_callbacks.h"
#include "game/object/hit_volume.h"
#include "game/flow/item_inventory.h"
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
    register_weapons();
  }
  // Every weapon's part has a model with a few joints under the weapon parts' asset key.
  static void register_weapons() {
    for (uint8_t w : {0, 1, 2, 3, 4, 5, 13, 14, 15, 57, 58})
      ASSERT_EQ(asset_register(switchtest::place(skeleton(4, 3)), 132, 4, w, 0, 0, 3), 1);
  }
  // A model of n parts with joints in a chain, each 5 above its parent.
  static fixture::Bytes skeleton(uint32_t parts, uint8_t joints) {
    fixture::ModelChunkSpec spec;
    spec.parts.assign(parts, fixture::ModelPartSpec{});
    for (uint8_t j = 0; j < joints; ++j)
      spec.joints.push_back({uint8_t(j == 0 ? 255 : j - 1), 2, 0.0f, j == 0 ? 0.0f : 5.0f, 0.0f});
    return fixture::model_chunk(spec);
  }
  static uint8_t pool_of(const GameObject* o) {
    return (reinterpret_cast<const ObjectNode*>(o) - 1)->pool;
  }
  // One frame of the controller playing a motion on track 0: its layer samples the motion, and
  // the callback its sample word names runs.
  void sample_once() {
    MotionControllerLayers* c = motion();
    fixture::MotionRecordSpec turn;
    turn.frames = 2;
    turn.channels.push_back(
        {kChannelRotation, 1,
         fixture::motion_curves({{0, 0.5f, 0, 0}}, {{0, 0, 0, 0}}, {{0, 0, 0, 0}})});
    const fixture::Bytes bank = fixture::motion_bank({fixture::motion_record(turn)});
    const uint32_t at = switchtest::place(bank);
    motion_bank_register(at, uint32_t(bank.size()));
    const MotionOps& ops = motion_ops(c);
    ASSERT_EQ(ops.start(c, at, 0, 0), 1u);
    ops.begin_frame(c);
    ops.keep(c, 0);
    Vec4 root{0, 0, 0, 1};
    ops.step(c, &root);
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

TEST_F(HeroSetupTest, TheControllersSampleCallbackPutsOnlyWeapon2sPartBackOnTheHand) {
  struct Case {
    const char* name;
    uint8_t then_equip;  // 255: nothing after weapon 2
    uint8_t current;     // the weapon current when the controller samples
    bool put_back;
  } cases[] = {
      {"weapon 2", 255, 2, true},
      {"another weapon equipped after it takes the word back", 3, 3, false},
      {"a word left over while another weapon is current", 255, 3, false},
  };
  // The hero again, now with the hand bone the weapon hangs from.
  switchtest::g_models[0] = skeleton(40, 38);
  start(0);
  register_weapons();  // the switch let go of their files
  MotionControllerLayers* c = motion();
  Model* own = model();
  ASSERT_NE(model_world_matrix(own, 17), nullptr);
  const uint32_t hand = emu::to_addr(model_world_matrix(own, 17));
  const uint32_t elsewhere = emu::to_addr(model_world_matrix(own, 5));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (auto& slot : player->children) slot = nullptr;
    b->weapon_kind = 2;
    pl00_equip_setup(player, 2, 0);
    EXPECT_EQ(c->callback[kMotionCallbackSampleWord], uint32_t(kMotionCallbackWeaponReattach));
    EXPECT_EQ(c->callback_user[kMotionCallbackSampleWord], emu::to_addr(player));
    if (k.then_equip != 255) {
      b->weapon_kind = k.then_equip;
      pl00_equip_setup(player, k.then_equip, 0);
      EXPECT_EQ(c->callback[kMotionCallbackSampleWord], uint32_t(kMotionCallbackNone));
    } else if (k.current != 2) {
      // As after a character switch: the current weapon's part is not the one weapon 2 made.
      PartObject* other = part_create(player, k.current, 0, 9, 3, 1, kCreateBuildModel);
      ASSERT_NE(other, nullptr);
      other->part_key = 0;
      b->weapon_kind = k.current;
    }
    PartObject* p = part_find(player, k.current, 0);
    ASSERT_NE(p, nullptr);
    // The part's joint 0 moved off the hand, and the controller's own remembered attachment
    // gone, so that only the callback can put it back.
    model_joint_attach(p->model.get(), 0, own, 5, 1.0f, 2.0f, 3.0f);
    c->flags &= ~kMotionBoneAttached;
    sample_once();
    const ModelJoint* j = model_joint(p->model.get(), 0);
    if (k.put_back) {
      EXPECT_EQ(j->parent_matrix, hand);
      EXPECT_EQ(j->angles[1], 4087);
      EXPECT_EQ(j->local.row[3], (Vec4{-7.8674f, -1.8601f, 19.9218f, 1}));
    } else {
      EXPECT_EQ(j->parent_matrix, elsewhere);
    }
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
  const float dims[5] = {170.0f, -200.0f, 50.0f, 150.0f, -50.0f};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(b->coll_dims[i], dims[i]) << i;
  EXPECT_EQ(player->sphere_count, 1u);
  // The body's joint points and spark set, with no joint offsets.
  EXPECT_EQ(player->effect_params[0], 30);
  EXPECT_EQ(player->effect_params[3], 10);
  EXPECT_NE(player->effect_data[0].get(), nullptr);
  EXPECT_NE(player->effect_data[1].get(), nullptr);
  EXPECT_EQ(player->effect_data[2].get(), nullptr);
  EXPECT_NE(player->hit_effect.get(), nullptr);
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
  EXPECT_EQ(b->special_weapon_step, owned);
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

// Type 4's special step counts item 247 as one more level; no other item does.
TEST_F(HeroSetupTest, Type4CountsTheThirdItemAsOneMoreSpecialStep) {
  struct Case {
    int32_t item;  // held by character 0; 0: none
    uint32_t added;
  } cases[] = {{0, 0}, {247, 1}, {248, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.item);
    start(4);
    for (int32_t w : {1, 2, 3})
      if (WeaponInfo* info = pl_weapon_info(0, w)) info->level = 0;
    if (k.item != 0) {
      item_count_set(k.item, 0, 1);
      ASSERT_NE(item_get(k.item, 0) & 0xff, 0);
    }
    hit_volume_detach_all(player);
    pl00_init(player);
    EXPECT_EQ(b->special_weapon_step, k.added);
    if (k.item != 0) item_count_set(k.item, 0, 0);
  }
}

// Weapon 13's blade table holds rows from 0 up (its specials): an ended action must leave the
// blade no row at all, so that a window the motion opens outside an action strikes with nothing.
TEST_F(HeroSetupTest, AnEndedActionLeavesWeapon13sBladeNoRowToStrikeWith) {
  constexpr uint32_t kAttackWindow = 0x80000000;
  b->weapon_kind = 13;
  pl00_equip_setup(player, 13, 0);
  PartObject* blade = part_find(player, 13, 0);
  ASSERT_NE(blade, nullptr);
  MotionController* c = player->motion_links.motion_current.get();
  ASSERT_NE(c, nullptr);
  const auto frame_with = [&](uint32_t keys) {
    c->prev_event = keys;
    part_dispatch(blade);
    uint32_t striking = 0;
    for (uint32_t i = 0; i < blade->hit_volume_count; ++i)
      striking |= uint32_t(blade->hit_volumes[i]->active) << i;
    return striking;
  };
  frame_with(0);  // the blade's first frame
  pl_actor(player)->action_code = 74;
  EXPECT_NE(frame_with(kAttackWindow), 0u) << "the window strikes with the action's row";
  frame_with(0);
  pl_action_end(player);
  EXPECT_EQ(frame_with(kAttackWindow), 0u);
}

}  // namespace
