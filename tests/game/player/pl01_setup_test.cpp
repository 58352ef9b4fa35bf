// The chain-weapon character's set-up and equipment: the parts it makes and attaches, what each
// weapon stores, the gravity a launch without a lock keeps, and its part of the action reset.
#include <gtest/gtest.h>

#include "class/c_model.h"
#include "class/c_motion.h"
#include "game/player/player_services.h"
#include "pl01_world.h"

namespace {

using pl01test::Pl01World;

// The stage object 205 cannot be made in this world, so the set-up stops after its parts (as it
// must without one of its objects): what it stored before that is checked here.
TEST_F(Pl01World, TheSetUpMakesItsPartsVolumesAndSpheres) {
  EXPECT_EQ(count_children(4, 11), 1);
  EXPECT_EQ(count_children(4, 12), 1);
  EXPECT_EQ(count_children(4, 19), 1);
  PartObject* blade = part_find(player, 19, kPartKeyAny);
  ASSERT_NE(blade, nullptr);
  EXPECT_EQ(blade->part_key, 255);
  EXPECT_EQ(b->foot_phase, 4);
  EXPECT_EQ(b->coll_spheres[0], (Vec4{50, 195, 0, 1}));
  EXPECT_EQ(b->coll_spheres[1], (Vec4{50, 165, 0, 1}));
  EXPECT_EQ(b->coll_spheres[2], (Vec4{40, 165, 0, 1}));
  EXPECT_EQ(b->coll_spheres[4], (Vec4{0, 0, 20, 1}));
  EXPECT_EQ(player->hit_volume_count, 2);
}

TEST_F(Pl01World, AWeaponOutsideTheTableCreatesNothingAndChangesNothing) {
  MotionController* c = player->motion_links.motion.get();
  for (int32_t weapon : {19, 20, 22, 24, 25, 26}) {
    SCOPED_TRACE(weapon);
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

TEST_F(Pl01World, ALaunchWithoutALockKeepsTheGravityTheSetUpGave) {
  s->gravity = 0.0f;
  pl01_init(player);
  pl_lockon_clear(player);
  pl01_chain_launch(player);
  EXPECT_FLOAT_EQ(s->gravity, -0.6f);
  EXPECT_EQ(b->collide_flags & 0x3u, 0x3u);
  EXPECT_EQ(b->chain_set, 1);
}

TEST_F(Pl01World, TheActionResetKeepsTheFaceBitOnlyWhileTheLockButtonIsHeld) {
  for (uint32_t held : {0u, 1u}) {
    b->player_flags = held | 0x4;
    pl_action_reset(player);
    EXPECT_EQ(b->player_flags & 0x4u, held ? 0x4u : 0u) << held;
  }
}

TEST_F(Pl01World, AReleaseHoldOnAnotherTypeOnlyWritesStateZero) {
  pl_object_init(player, 0, 0, pl_char_record(0)->weapon_kind, 0, 0);
  b = pl_block_of(player);
  player->state = 5;
  b->collide_flags = 0x3;
  b->hit_state = 0x2;
  pl_release_chain_hold(player);
  EXPECT_EQ(player->state, 0);
  EXPECT_EQ(b->collide_flags, 0x3u);
  EXPECT_EQ(b->hit_state, 0x2u);
}

TEST_F(Pl01World, TheSpecialPointIsGivenOnlyWithTheEnemyPointFound) {
  s->enemy_point = Vec4{1, 2, 3, 1};
  Vec4 out{9, 9, 9, 9};
  b->lockon_flags &= ~0x800u;
  EXPECT_EQ(pl01_special_point(player, &out), 0);
  EXPECT_EQ(out, (Vec4{9, 9, 9, 9}));
  b->lockon_flags |= 0x800;
  EXPECT_EQ(pl01_special_point(player, &out), 1);
  EXPECT_EQ(out, (Vec4{1, 2, 3, 1}));
}

}  // namespace
