// The chain-weapon character's set-up and equipment: the parts it makes and attaches, what each
// weapon stores, the gravity a launch without a lock keeps, and its part of the action reset.
#include <gtest/gtest.h>

#include "class/c_model.h"
#include "class/c_motion.h"
#include "game/effect/fx12_spark_points.h"
#include "game/effect/joint_position.h"
#include "game/object/collision_sphere.h"
#include "game/player/player_services.h"
#include "pl01_world.h"

namespace {

using pl01test::Pl01World;

// The fixture has already started the player as type 1, so this test calls no set-up itself and
// reads what that start left behind.
TEST_F(Pl01World, TheSetUpMakesItsPartsAndStageObjectAndStoresItsValues) {
  EXPECT_EQ(count_children(4, 11), 1);
  EXPECT_EQ(count_children(4, 12), 1);
  EXPECT_EQ(count_children(4, 19), 1);
  // The blade is looked up with any key because it carries 255, while the weapon parts in the
  // tests below are found under key 0.
  PartObject* blade = part_find(player, 19, kPartKeyAny);
  ASSERT_NE(blade, nullptr);
  EXPECT_EQ(blade->part_key, 255);
  const GameObject* stage = obj_find(5, 205, 1);
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(stage->owner.get(), player);
  // A parent matrix on joint 0 means the blade hangs from a matrix outside its own model. The
  // angles and the translation row are its fixed placement relative to that matrix.
  const ModelJoint* j = model_joint(blade->model.get(), 0);
  EXPECT_NE(j->parent_matrix, 0u);
  EXPECT_EQ(j->angles[0], 984);
  EXPECT_EQ(j->angles[1], 48);
  EXPECT_EQ(j->angles[2], 1033);
  EXPECT_EQ(j->local.row[3], (Vec4{11.3f, -2, 4.5f, 1}));
  EXPECT_EQ(b->foot_phase, 4);
  // Entries 0 and 1 are the sizes that the end of a hold and a chain launch give the body sphere,
  // as the launch test below shows.
  EXPECT_EQ(b->coll_spheres[0], (Vec4{50, 195, 0, 1}));
  EXPECT_EQ(b->coll_spheres[1], (Vec4{50, 165, 0, 1}));
  EXPECT_EQ(b->coll_spheres[2], (Vec4{40, 165, 0, 1}));
  EXPECT_EQ(b->coll_spheres[4], (Vec4{0, 0, 20, 1}));
  // The first two values come back as the top and bottom of the floor probe, 170 and -200, once
  // the actor has a collision body.
  const float dims[5] = {170.0f, -200.0f, 50.0f, 150.0f, -50.0f};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(b->coll_dims[i], dims[i]) << i;
  EXPECT_EQ(player->hit_volume_count, 2);
  // The one sphere lies in the player's own storage, from the body vector.
  ASSERT_EQ(player->sphere_count, 1u);
  EXPECT_NE(player->spheres.addr, 0u);
  EXPECT_FLOAT_EQ(b->move_speed, 0.9f);
  EXPECT_FLOAT_EQ(b->lock_step_speed[0], 0.88f);
  EXPECT_FLOAT_EQ(b->lock_step_speed[1], 0.9f);
  EXPECT_FLOAT_EQ(b->lock_step_speed[3], 0.85f);
  // The address is compared, not the coordinates: the reference point is the translation row of
  // joint 12's world matrix itself, so it moves with the model and needs no update.
  EXPECT_EQ(b->ref_point.get(), &model_world_matrix(player->model.get(), 12)->row[3]);
  EXPECT_EQ(s->sway_offset, (Vec4{0, 20, 26, 1}));
  // In mode 0 the first sway step puts the point on its goal and then goes to mode 1, so the
  // set-up has to leave 0 here.
  EXPECT_EQ(s->sway_mode, 0);
}

// The bytes of joint list n, up to and with its end byte 128.
std::vector<uint8_t> joint_list(const GameObject* o, uint32_t n) {
  // The table holds 32-bit emulated addresses, one for each list, so an entry must go through
  // emu::to_ptr before it can be read.
  const uint32_t* lists = reinterpret_cast<const uint32_t*>(o->effect_data[1].get());
  const uint8_t* at = emu::to_ptr<uint8_t>(lists[n]);
  std::vector<uint8_t> out;
  do out.push_back(*at); while (*at++ != 128);
  return out;
}

TEST_F(Pl01World, TheSetUpGivesTheBodysJointPointsListsAndSparkSet) {
  EXPECT_EQ(player->effect_params[0], 30);
  EXPECT_EQ(player->effect_params[1], 12);
  EXPECT_EQ(player->effect_params[2], 12);
  EXPECT_EQ(player->effect_params[3], 10);
  EXPECT_EQ(player->effect_data[2].get(), nullptr) << "no joint offsets";
  // Each word has a size in its upper half and a joint reference in its lower half. With 0x8000
  // set the reference is one joint; without it, the two bytes are two joints. For example, 12 <<
  // 16 | 2 << 8 | 1 is 0x000c0201: size 12, between joints 2 and 1.
  const uint32_t* words = reinterpret_cast<const uint32_t*>(player->effect_data[0].get());
  ASSERT_NE(words, nullptr);
  struct Word {
    uint32_t index, value;
  } cases[] = {
      {0, 16u << 16 | 0x8000 | 0},  {1, 12u << 16 | 0x8000 | 1},  {3, 10u << 16 | 0x8000 | 3},
      {6, 12u << 16 | 0x8000 | 6},  {9, 16u << 16 | 0x8000 | 9},  {10, 16u << 16 | 0x8000 | 10},
      {20, 10u << 16 | 0x8000 | 20}, {21, 12u << 16 | 2 << 8 | 1}, {26, 10u << 16 | 15 << 8 | 14},
      {30, 10u << 16 | 20 << 8 | 19},
  };
  for (const Word& w : cases) EXPECT_EQ(words[w.index], w.value) << w.index;
  // A midpoint word is read as the midpoint of its two joints.
  Model* m = player->model.get();
  // The joints are put at (0, 10, 0) and (0, 20, 4), so the expected midpoint is (0, 15, 2). Both
  // y and z differ, so taking either joint alone would fail.
  model_world_matrix(m, 1)->row[3] = Vec4{0, 10, 0, 1};
  model_world_matrix(m, 2)->row[3] = Vec4{0, 20, 4, 1};
  Vec4 mid{};
  // The cast drops the size in the upper half and passes on the joint reference alone.
  joint_world_position(player, uint16_t(words[21]), &mid);
  EXPECT_EQ(mid, (Vec4{0, 15, 2, 1}));

  // The bytes run through 0 to 30 without 9, with the midpoint words from 21 up set between plain
  // joints. The closing 128 is part of the comparison because joint_list copies the end byte too.
  const std::vector<uint8_t> all = {0,  1,  21, 2,  22, 3,  4,  5,  23, 6,  24,
                                    7,  8,  10, 25, 28, 11, 12, 13, 14, 26, 15,
                                    27, 16, 17, 18, 29, 19, 30, 20, 128};
  // The value 64 stands between runs of joints in lists 2 and 3. It does not end a list:
  // joint_list reads on until 128, so a missing 128 would send it past the data.
  const std::vector<uint8_t> lists[8] = {
      all,
      all,
      {0,  64, 1,  5,  10, 25, 28, 64, 21, 23, 11, 13, 14, 17, 18, 64, 2,  6,  12,
       26, 29, 64, 22, 24, 15, 19, 64, 3,  7,  27, 30, 64, 4,  8,  16, 20, 128},
      {4,  8,  16, 20, 64, 3,  7,  27, 30, 64, 24, 26, 15, 19, 64, 2,  6,  26, 29,
       12, 64, 23, 25, 14, 18, 11, 64, 1,  5,  13, 25, 17, 28, 10, 64, 0,  128},
      {13, 14, 26, 15, 27, 16, 128},
      {17, 18, 29, 19, 30, 20, 128},
      {1, 23, 2, 24, 3, 4, 128},
      {5, 25, 6, 26, 7, 8, 128},
  };
  for (uint32_t n = 0; n < 8; ++n) EXPECT_EQ(joint_list(player, n), lists[n]) << n;
  // The length leaves out the end byte: list 0 has 31 bytes and counts 30, list 5 has 7 and counts
  // 6.
  EXPECT_EQ(model_joint_list_length(player, 0), 30u);
  EXPECT_EQ(model_joint_list_length(player, 5), 6u);

  // The spark set: none, the feet, the hips and chest, the feet again.
  const uint32_t* sparks = reinterpret_cast<const uint32_t*>(player->hit_effect.get());
  ASSERT_NE(sparks, nullptr);
  EXPECT_EQ(sparks[0], 0u);
  // Entry 3 holds the same address as entry 1, so the two share one set and a change to it shows
  // in both.
  EXPECT_EQ(sparks[3], sparks[1]);
  struct Set {
    uint32_t entry, count;
    uint8_t first, second;
    float radius;
  } sets[] = {{1, 2, 4, 8, 5.0f}, {2, 2, 0, 10, 30.0f}};
  for (const Set& k : sets) {
    SCOPED_TRACE(k.entry);
    const SparkPointSet* set = emu::to_ptr<SparkPointSet>(sparks[k.entry]);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->count, k.count);
    EXPECT_EQ(set->joints[0], k.first);
    EXPECT_EQ(set->joints[1], k.second);
    EXPECT_EQ(set->contact_radius, k.radius);
  }
}

TEST_F(Pl01World, EachChainWeaponMakesAndAttachesItsPartAndStoresItsTrailAndGauge) {
  // The order of the rows matters. Weapon 27 follows 23, so its zero angle and its missing kind 33
  // part show that what 23 set up does not carry over.
  struct Case {
    uint8_t weapon;
    int further_joint;  // -1: the second part instead
    uint8_t trail;      // 99: left as it was
    bool empties_gauge;
    Vec4 offset;
  } cases[] = {
      {16, 18, 0, true, {-9, -1.2f, 20, 0}},
      {17, 20, 3, false, {-8.8f, -1.4f, 8.9f, 0}},
      {18, 12, 9, false, {-8.3583f, -1.2702f, 13.689f, 0}},
      {21, 15, 6, false, {-8.29162f, -1.34602f, 22, 0}},
      {23, -1, 99, false, {-5.0857f, -3.0635f, 4.9649f, 0}},
      {27, 18, 27, true, {-9.1f, -2.2f, 18.7f, 0}},
  };
  MotionController* c = player->motion_links.motion.get();
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.weapon));
    // Parts from the row before would upset the look-up and the count of kind 33. The test for key
    // 0 spares the blade made by the set-up, whose key is 255.
    for (auto& slot : player->children)
      if (GameObject* o = slot.get(); o && o->class_id == 4 && static_cast<PartObject*>(o)->part_key == 0) {
        obj_destroy(o);
        slot = {};
      }
    obj_remove_marked_all();
    // These starting values make an untouched field recognisable: 77 is none of the trail kinds in
    // the table, and 500 tells a kept gauge from an emptied one. Weapon flags of 0x3 must become
    // 0x2, so bit 0 is cleared and bit 1 kept.
    b->act.trail_kind_default = 77;
    b->gauge = 500;
    b->weapon_flags = 0x3;
    pl01_equip_setup(player, k.weapon, 0);
    PartObject* p = part_find(player, k.weapon, 0);
    ASSERT_NE(p, nullptr);
    // Bank 1 of the player's motion controller is taken from the weapon part, so the bank in use
    // changes with the weapon.
    EXPECT_EQ(c->motion_bank[1], p->motion_banks[0]);
    EXPECT_EQ(b->weapon_flags, 0x2u);
    EXPECT_EQ(c->attached.get(), p->model.get());
    EXPECT_EQ(c->attach_bone, 16);
    EXPECT_FLOAT_EQ(c->attach_offset[0], k.offset.x);
    EXPECT_FLOAT_EQ(c->attach_offset[1], k.offset.y);
    EXPECT_FLOAT_EQ(c->attach_offset[2], k.offset.z);
    // Weapon 23 is the exception: it hangs no further joint, makes a second part of kind 33 and
    // turns the attached model by three angles.
    if (k.further_joint >= 0) {
      const ModelJoint* j = model_joint(p->model.get(), uint32_t(k.further_joint));
      EXPECT_NE(j->parent_matrix, 0u);
      EXPECT_EQ(j->local.row[3], (Vec4{-31.4879f, 2.1444f, 0.3473f, 1}));
      EXPECT_EQ(count_children(4, 33), 0);
      EXPECT_EQ(c->attach_angles[0], 0);
    } else {
      EXPECT_EQ(count_children(4, 33), 1);
      EXPECT_EQ(c->attach_angles[0], 965);
      EXPECT_EQ(c->attach_angles[1], 60);
      EXPECT_EQ(c->attach_angles[2], 3095);
    }
    // For weapon 23 the 99 in the table means that the 77 stored before the call must still be
    // there.
    EXPECT_EQ(b->act.trail_kind_default, k.trail == 99 ? 77 : k.trail);
    EXPECT_EQ(b->gauge, k.empties_gauge ? 0 : 500);
  }
}

TEST_F(Pl01World, AWeaponOutsideTheTableCreatesNothingAndChangesNothing) {
  MotionController* c = player->motion_links.motion.get();
  // These are the kinds from 16 to 27 without a row in the table above. The fixture registers
  // models for them too, so a missing part comes from the equipment's own choice and not from a
  // missing file.
  for (int32_t weapon : {19, 20, 22, 24, 25, 26}) {
    SCOPED_TRACE(weapon);
    // Starting values that no equipment step would leave: one changed field is enough to show that
    // the call went past its table check.
    c->motion_bank[1] = 0x1234;
    b->act.trail_kind_default = 77;
    b->weapon_flags = 0x3;
    pl01_equip_setup(player, weapon, 0);
    EXPECT_EQ(part_find(player, uint32_t(weapon), 0), nullptr);
    EXPECT_EQ(c->motion_bank[1], 0x1234u);
    EXPECT_EQ(b->act.trail_kind_default, 77);
    EXPECT_EQ(b->weapon_flags, 0x3u);
  }
}

TEST_F(Pl01World, TheSetUpProbesTheFloorWithTheActorsBodyAndKeepsItsSphereInItsOwnStorage) {
  // The set-up that ran at the start is repeated below, now with a collision body on the actor for
  // it to fill in.
  give_body();
  CollisionBody* body = pl_actor(player)->body.get();
  // A type-1 player the game starts as such has no sphere storage from another type's set-up.
  player->spheres = {};
  player->sphere_count = 0;
  pl01_init(player);
  // The probe's top and bottom are the first two collision dimensions, 170 and -200.
  EXPECT_EQ(body->kind, kCollisionProbeVertical);
  EXPECT_EQ(body->top, 170.0f);
  EXPECT_EQ(body->bottom, -200.0f);
  EXPECT_EQ(body->owner, emu::to_addr(player));
  EXPECT_EQ(body->class_mask, 0x1f001100u) << "the shared collision masks";
  ASSERT_EQ(player->sphere_count, 1u);
  const uint32_t own = emu::to_addr(player);
  // The sphere's address must lie strictly inside the character object: above its start and below
  // its start plus its size. Such storage lives exactly as long as the player does.
  EXPECT_GT(player->spheres.addr, own);
  EXPECT_LT(player->spheres.addr, own + sizeof(CharacterObject));
}

TEST_F(Pl01World, ALaunchWithoutALockKeepsTheGravityTheSetUpGave) {
  // Zeroing the gravity first means the -0.6 below has to come from the set-up that follows.
  // Clearing the lock then leaves the launch without a target, so it has to keep that value.
  s->gravity = 0.0f;
  pl01_init(player);
  pl_lockon_clear(player);
  pl01_chain_launch(player);
  EXPECT_FLOAT_EQ(s->gravity, -0.6f);
  EXPECT_EQ(b->collide_flags & 0x3u, 0x3u);
  EXPECT_EQ(b->chain_set, 1);
}

// The launch moves the body sphere to its chain-out size in one frame; the hold's end takes it
// back to the body's size over 16.
TEST_F(Pl01World, TheLaunchSizesTheSphereForTheChainAndTheHoldEndGivesTheBodysBack) {
  pl01_init(player);
  pl_lockon_clear(player);
  ASSERT_GE(player->sphere_count, 1u);
  // If both sizes were equal, the checks below would pass even when no resize took place.
  ASSERT_FALSE(b->coll_spheres[0] == b->coll_spheres[1]);
  // A reference, not a copy, so the checks after each call read the sphere's current target and
  // frame count.
  const CollisionSphere& sphere = player->spheres.get()[0];
  pl01_chain_launch(player);
  EXPECT_EQ(sphere.target_size, b->coll_spheres[1]);
  EXPECT_EQ(sphere.size_frames, 1);
  pl01_chain_hold_end(player, 0);
  EXPECT_EQ(sphere.target_size, b->coll_spheres[0]);
  EXPECT_EQ(sphere.size_frames, 16);
}

TEST_F(Pl01World, TheActionResetKeepsTheFaceBitOnlyWhileTheLockButtonIsHeld) {
  // Bit 0 of the player flags is the held lock button and 0x4 the face bit. Flags of 0x5 keep 0x4
  // through the reset, flags of 0x4 alone lose it.
  for (uint32_t held : {0u, 1u}) {
    b->player_flags = held | 0x4;
    pl_action_reset(player);
    EXPECT_EQ(b->player_flags & 0x4u, held ? 0x4u : 0u) << held;
  }
}

TEST_F(Pl01World, AReleaseHoldOnAnotherTypeOnlyWritesStateZero) {
  // The player is set up again as type 0 with the weapon from that type's record, and the block is
  // fetched anew before its fields are used.
  pl_object_init(player, 0, 0, pl_char_record(0)->weapon_kind, 0, 0);
  b = pl_block_of(player);
  player->state = 5;
  // These are bits that the end of a hold clears for type 1, as the landing test below shows. Here
  // they must survive, so the type-1 steps did not run.
  b->collide_flags = 0x3;
  b->hit_state = 0x2;
  pl_release_chain_hold(player);
  EXPECT_EQ(player->state, 0);
  EXPECT_EQ(b->collide_flags, 0x3u);
  EXPECT_EQ(b->hit_state, 0x2u);
}

TEST_F(Pl01World, AHoldEndThatLandsPutsThePlayerOnTheLandingPointLevel) {
  for (int32_t land : {0, 1}) {
    SCOPED_TRACE(land);
    // The sounds of the pass before are dropped, so the last one in the list belongs to this pass.
    pltest::g_calls = {};
    player->position = Vec4{5, 6, 7, 1};
    player->angles.x = 300;
    // The landing point has w = 0 but the expected position has w = 1, so the landing must give a
    // proper point and not copy the fourth component along.
    s->land_point = Vec4{100, 20, -40, 0};
    // The extra 0x10 in both words shows that the hold's end clears its own bits and leaves the
    // others.
    b->collide_flags = 0x3 | 0x10;
    b->hit_state = 0x2 | 0x10;
    pl01_chain_hold_end(player, land);
    EXPECT_EQ(b->collide_flags, 0x10u);
    EXPECT_EQ(b->hit_state, 0x10u);
    EXPECT_EQ(player->position, land ? (Vec4{100, 20, -40, 1}) : (Vec4{5, 6, 7, 1}));
    EXPECT_EQ(player->angles.x, land ? 0 : 300);
    const bool sound = !pltest::g_calls.sounds.empty() && pltest::g_calls.sounds.back().id == 0x305080f;
    EXPECT_EQ(sound, land != 0);
  }
}

TEST_F(Pl01World, TheSpecialPointIsGivenOnlyWithTheEnemyPointFound) {
  s->enemy_point = Vec4{1, 2, 3, 1};
  // The nines show that a refused request leaves the caller's vector untouched, so a caller must
  // look at the result before using it.
  Vec4 out{9, 9, 9, 9};
  b->lockon_flags &= ~0x800u;
  EXPECT_EQ(pl01_special_point(player, &out), 0);
  EXPECT_EQ(out, (Vec4{9, 9, 9, 9}));
  b->lockon_flags |= 0x800;
  EXPECT_EQ(pl01_special_point(player, &out), 1);
  EXPECT_EQ(out, (Vec4{1, 2, 3, 1}));
}

}  // namespace
