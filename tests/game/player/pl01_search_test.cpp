// The chain-weapon character's target searches: range and line of sight of the grapple search,
// the special lock's scores, the enemy-point search's blind front, and the requests they clear.
#include <gtest/gtest.h>

#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/player/pl01_search.h"
#include "game/player/player_lockon.h"
#include "pl01_world.h"

namespace {

// The tests place targets with one of these two bits: bit 31 for enemies sought by the special
// lock and the enemy-point search, bit 29 for points of the grapple search.
constexpr uint32_t kEnemyVolume = 0x80000000;
constexpr uint32_t kGrappleVolume = 0x20000000;

class Pl01Search : public pl01test::Pl01World {
 protected:
  // With the player at the origin, a target's coordinates are also its offset, so x = 599 alone
  // means a distance of 599. The heading is taken from the player's position, so the position has
  // to be set first.
  void SetUp() override {
    Pl01World::SetUp();
    player->position = Vec4{0, 0, 0, 1};
    b->ref_point = {};
    // Facing +z.
    player->angles.y = int16_t(obj_angle_to_point(player, 0, 100));
  }
  void clear_volumes() { hit_volume_pool()->active_count = 0; }
};

TEST_F(Pl01Search, TheGrappleSearchTakesOnlyAVisiblePointWithin600) {
  // The first two rows bracket the range and show that 600 itself is already too far. The third
  // repeats the distance that succeeded with the view blocked, so sight alone decides it.
  struct Case {
    float distance;
    bool hidden;
    bool found;
  } cases[] = {{599, false, true}, {600, false, false}, {599, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    // Targets from earlier rows would still be in the pool and could be found in place of this
    // row's.
    clear_volumes();
    s->grapple_candidate = {};
    GameObject* point = add_target(5, 0x1e, Vec4{c.distance, 0, 0, 1}, kGrappleVolume);
    ASSERT_NE(point, nullptr);
    pltest::g_collision.segment_result = c.hidden ? 1 : 0;
    // 0x20 asks for the search and 0x40 reports a find. Setting 0x40 beforehand shows that a
    // failed search also takes back an old success.
    b->player_flags |= 0x20 | 0x40;
    EXPECT_EQ(pl01_grapple_search(player), c.found ? 1 : 0);
    EXPECT_EQ(b->player_flags & 0x20u, 0u) << "the request is cleared either way";
    EXPECT_EQ((b->player_flags & 0x40u) != 0, c.found);
    EXPECT_EQ(pl01_grapple_candidate(player), c.found ? point : nullptr);
  }
}

// Distance and direction both favour the near enemy, 100 straight ahead against 700 to the side,
// so the far one can win by its priority alone.
TEST_F(Pl01Search, TheSpecialLockPrefersAFarEnemyOfPriorityThreeToANearOneOfPriorityOne) {
  GameObject* near = add_target(2, 5, Vec4{0, 0, 100, 1}, kEnemyVolume, 1);
  GameObject* far = add_target(2, 5, Vec4{700, 0, 0, 1}, kEnemyVolume, 3);
  ASSERT_NE(near, nullptr);
  ASSERT_NE(far, nullptr);
  b->lockon_flags |= 0x4000;
  EXPECT_EQ(pl01_special_lock(player), 1);
  EXPECT_EQ(b->lockon_flags & 0x4000u, 0u);
  EXPECT_EQ(b->lockon_target.get(), far);
}

TEST_F(Pl01Search, TheSpecialLockFindsNothingBeyond800OrWithOnlyLowPriorities) {
  // Each enemy fails for one reason: this one has the higher priority but stands 1 past the range,
  // the next is well within range but has priority 0.
  add_target(2, 5, Vec4{0, 0, 801, 1}, kEnemyVolume, 4);
  add_target(2, 5, Vec4{0, 0, 300, 1}, kEnemyVolume, 0);
  b->lockon_flags |= 0x4000;
  EXPECT_EQ(pl01_special_lock(player), 0);
  EXPECT_EQ(b->lockon_flags & 0x4000u, 0u);
  EXPECT_EQ(b->lockon_target.get(), nullptr);
}

TEST_F(Pl01Search, TheEnemyPointSearchSkipsTheFrontAndFindsAnEnemyBehind) {
  add_target(2, 5, Vec4{0, 0, 100, 1}, kEnemyVolume, 3);  // straight ahead
  // 0x400 is the request and 0x800 the result. With the result cleared first, a masked value of 0
  // means the request was used up and nothing was found.
  b->lockon_flags = (b->lockon_flags | 0x400) & ~0x800u;
  EXPECT_EQ(pl01_enemy_point_search(player), 0);
  EXPECT_EQ(b->lockon_flags & 0xc00u, 0u);

  // The enemy ahead stays in place, so the point stored below also shows which of the two was
  // chosen.
  add_target(2, 5, Vec4{0, 0, -300, 1}, kEnemyVolume, 3);  // behind
  b->lockon_flags |= 0x400;
  EXPECT_EQ(pl01_enemy_point_search(player), 1);
  EXPECT_EQ(b->lockon_flags & 0xc00u, 0x800u);
  EXPECT_EQ(s->enemy_point, (Vec4{0, 0, -300, 1}));
}

// Both searches have a target and a pending request, so whatever stays undone is due to the weapon
// or to the order of the searches.
TEST_F(Pl01Search, TheHooksRunForTypeOneOnlyWithoutWeapon23AndStopAtTheFirstSuccess) {
  add_target(5, 0x1e, Vec4{100, 0, 0, 1}, kGrappleVolume);
  add_target(2, 5, Vec4{0, 0, -300, 1}, kEnemyVolume, 3);
  b->weapon_kind = 23;
  b->player_flags |= 0x20;
  b->lockon_flags |= 0x400;
  EXPECT_EQ(pl01_lock_hooks(player), 0);
  EXPECT_EQ(b->player_flags & 0x20u, 0x20u) << "weapon 23 runs none of the searches";
  b->weapon_kind = 16;
  EXPECT_EQ(pl01_lock_hooks(player), 1);
  EXPECT_EQ(b->player_flags & 0x60u, 0x40u) << "the grapple search succeeded";
  EXPECT_EQ(b->lockon_flags & 0x400u, 0x400u) << "so the enemy-point search did not run";
  // The grapple request was used up by the call before, so this call gets as far as the
  // enemy-point search and turns 0x400 into 0x800.
  EXPECT_EQ(pl01_lock_hooks(player), 1);
  EXPECT_EQ(b->lockon_flags & 0xc00u, 0x800u);
}

}  // namespace
