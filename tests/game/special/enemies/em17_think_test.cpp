// em17's think: the appearance and the wait, the fighting decision, the special attacks, the
// probes it asks and the smash of the floor shards.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "em17_world.h"
#include "game/effect/joint_position.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/part/wpf_stones.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/special/em17.h"
#include "game/special/em17_internal.h"
#include "game/special/em17_layout.h"
#include "special_harness.h"

namespace {

using em17test::Em17;
using enemytest::g_seams;
using specialtest::FlagWatch;
using specialtest::RandomScript;

class Em17Think : public Em17 {
 protected:
  void SetUp() override {
    Em17::SetUp();
    part_models();
  }
  // em17 at (1000, 0, 2000), inside the background's grid, facing +z, the player `ahead` in
  // front of it as its target.
  EnemyObject* facing_player(float ahead, uint16_t area = 0x302) {
    EnemyObject* e = make(area, 0, Vec4{1000, 0, 2000, 1});
    if (e == nullptr) return nullptr;
    GameObject* pl = obj_player();
    pl->position = {e->position.x, e->position.y, e->position.z + ahead, 1};
    e->target = pl;
    e->target_distance = ahead;
    e->angles.y = 0;
    e->target_angle = uint16_t(obj_angle_to_point(e, pl->position.x, pl->position.z) & 0xfff);
    return e;
  }
  static uint32_t word16(const GameObject* e) { return state_word(e) & 0xffffff; }
  RandomScript random_;
};

TEST_F(Em17Think, SpawnModeTwoStandsInStateFourWithNothingRunning) {
  Make m{0x17};
  m.area = 0x302;
  m.spawn_mode = 2;
  m.position = {0, 0, 2000, 1};
  m.model = &spec_;
  EnemyObject* e = make_special(m);
  ASSERT_NE(e, nullptr);
  run_frames(e, 1);
  obj_player()->position = {0, 0, 2100, 1};  // well inside every window
  run_frames(e, 60);
  EXPECT_EQ(state_word(e), 0x0204u);
  EXPECT_EQ(e->think_mode, 0);
  EXPECT_EQ(e->busy, 0);
}

// Record A: with the appearance distance 400 of its placement, em17 waits with busy 1 until the
// player stands within 400 in front of it or within 300 anywhere, then waits 121 frames before it
// fights.
TEST_F(Em17Think, WakesInRecordAsWindowAndFightsAfterTheWait) {
  Make m{0x17};
  m.area = 0x302;
  m.spawn_mode = 0x40;
  m.position = {1000, 0, 2000, 1};
  m.model = &spec_;
  EnemyObject* e = make_special(m);
  ASSERT_NE(e, nullptr);
  GameObject* pl = obj_player();
  pl->position = {1000, 0, 2500, 1};
  run_frames(e, 20);
  EXPECT_EQ(e->state, 4);
  EXPECT_EQ(e->busy, 1);
  EXPECT_EQ(e->think_mode, 1);
  pl->position = {1000, 0, 1650, 1};
  run_frames(e, 10);
  EXPECT_EQ(e->state, 4) << "350 behind is outside the window";
  pl->position = {1000, 0, 1750, 1};
  uint32_t frames = 0;
  while (e->state != 0 && frames < 10) {
    run_frames(e, 1);
    ++frames;
  }
  ASSERT_EQ(word16(e), 0x020200u) << "the wait";
  EXPECT_EQ(e->busy, 1);
  run_frames(e, 119);
  EXPECT_EQ(e->think_sub, 0);
  run_frames(e, 1);
  EXPECT_EQ(e->think_sub, 1);
}

TEST_F(Em17Think, BothFrontPartsBrokenFarAheadAlwaysRushes) {
  EnemyObject* e = facing_player(800.0f);
  ASSERT_NE(e, nullptr);
  Em17Work& w = em17_layout(e)->work;
  w.part_hp[0] = w.part_hp[1] = -1;
  for (uint32_t seed = 1; seed <= 64; ++seed) {
    random_.seed(seed);
    enemy_state_set(e, 0);
    em17_think_fight(e);
    EXPECT_EQ(word16(e), 0x000002u) << seed;
  }
}

// Facing the player near, a special attack is considered for r 0-8; while both front parts are
// whole r 5 and 6 become the throw, and with more than four thrown shards lying no throw is
// chosen at all.
TEST_F(Em17Think, SpecialChoiceByDrawAndShardCount) {
  EnemyObject* e = facing_player(600.0f);
  ASSERT_NE(e, nullptr);
  Em17Work& w = em17_layout(e)->work;
  struct Case {
    uint8_t shards;
    uint32_t r;
    bool chosen;
    uint32_t word;
    uint8_t number;
  } const cases[] = {
      {0, 0, true, 0x070202, 0}, {0, 5, true, 0x070202, 0}, {0, 6, true, 0x070202, 0},
      {0, 7, true, 0x080302, 1}, {0, 8, true, 0x080302, 1}, {0, 9, false, 0, 0},
      {5, 0, true, 0x080302, 1}, {5, 4, true, 0x080302, 1}, {4, 4, true, 0x070202, 0},
  };
  for (const Case& c : cases) {
    w.shard_count = c.shards;
    enemy_state_set(e, 0);
    random_.rand({c.r});
    EXPECT_EQ(em17_think_special(e, 1), c.chosen) << int(c.shards) << " " << c.r;
    if (c.chosen) {
      EXPECT_EQ(word16(e), c.word) << int(c.shards) << " " << c.r;
      EXPECT_EQ(e->number, c.number) << int(c.shards) << " " << c.r;
    }
  }
}

TEST_F(Em17Think, ABlockedLandingPointTakesTheOtherDistance) {
  EnemyObject* e = facing_player(600.0f);
  ASSERT_NE(e, nullptr);
  run_frames(e, 1);
  e->angles.y = 0;
  EXPECT_FALSE(em17_throw_probe(e, 0));
  Vec4 at = joint_world_point(e, 15);
  at.z += 300.0f;
  at.y = e->position.y;
  ASSERT_NE(wpf5_spawn_at(e, Vec4{at.x - 150.0f, at.y, at.z - 50.0f, 1}, 0), nullptr);
  EXPECT_TRUE(em17_throw_probe(e, 0));
  EXPECT_FALSE(em17_throw_probe(e, 1));
  // Part 0 at 0 hit points aims no orb at the shard.
  em17_layout(e)->work.part_hp[0] = 0;
  enemy_state_set(e, 0);
  random_.rand({0});
  e->target_distance = 300.0f;
  ASSERT_TRUE(em17_think_special(e, 0));
  EXPECT_EQ(word16(e), 0x070202u);
  EXPECT_EQ(e->number, 1) << "mode 0 blocked: 500 ahead instead";
}

TEST_F(Em17Think, ArenaLandingPointsOutsideTheCircleAreBlocked) {
  EnemyObject* e = facing_player(600.0f, 0x70b);
  ASSERT_NE(e, nullptr);
  const Vec4 from = e->position, j15 = joint_world_point(e, 15);
  // Joint 15 at (2011, 2315): 300 ahead lies 600 from the centre, 500 ahead 800.
  e->position = {from.x + 2011.0f - j15.x, from.y, from.z + 2315.0f - j15.z, 1};
  run_frames(e, 1);
  e->angles.y = 0;
  ASSERT_NEAR(joint_world_point(e, 15).z, 2315.0f, 1.0f);
  EXPECT_TRUE(em17_throw_probe(e, 1));
  EXPECT_FALSE(em17_throw_probe(e, 0));
}

// Facing, no band choice and a non-zero draw: the side step, or a stand with the side swapped
// when a wall stands within 200 on that side.
TEST_F(Em17Think, SideStepTowardAWallStandsAndSwapsTheSide) {
  flat_floor(0.0f);
  EnemyObject* e = facing_player(300.0f);
  ASSERT_NE(e, nullptr);
  run_frames(e, 1);
  e->angles.y = 0;
  Em17Work& w = em17_layout(e)->work;
  w.grab_tried = 1;  // the near band's stomp is spent
  const auto decide = [&] {
    enemy_state_set(e, 2, 5);
    // r 9: no special; an even draw: no swipe; then 1: not the one stand in 16.
    random_.rand({9, 0, 1});
    em17_think_fight(e);
  };
  decide();
  EXPECT_EQ(word16(e), 0x010101u) << "no wall: the step to side 1";
  EXPECT_EQ(w.side, 0);

  const Vec4 j10 = joint_world_point(e, 10);
  // Side 1 lies along yaw - 1024: -x for em17 facing +z.
  wall_box(j10.x - 150.0f, j10.z - 100.0f, j10.x - 120.0f, j10.z + 100.0f);
  ASSERT_TRUE(em17_wall_probe(e, 1));
  EXPECT_FALSE(em17_wall_probe(e, 2));
  decide();
  EXPECT_EQ(state_word(e), 0u);
  EXPECT_EQ(w.side, 1);
  decide();
  EXPECT_EQ(word16(e), 0x020101u) << "side 2 is free";
}

TEST_F(Em17Think, ShardSmashMakesOneSetPerLyingShardWithinReach) {
  EnemyObject* e = facing_player(600.0f);
  ASSERT_NE(e, nullptr);
  run_frames(e, 1);
  const Vec4 j12 = joint_world_point(e, 12);
  GameObject* near = wpf5_spawn_at(e, Vec4{j12.x + 250.0f, e->position.y, j12.z, 1}, 0);
  GameObject* far = wpf5_spawn_at(e, Vec4{j12.x + 1000.0f, e->position.y, j12.z, 1}, 0);
  ASSERT_NE(near, nullptr);
  ASSERT_NE(far, nullptr);
  run_frames(e, 1);  // both stand up
  const uint8_t far_state = far->state;
  ASSERT_NE(near->state, 5);
  size_t sounds = 0;
  const auto smash_sounds = [&] {
    size_t n = 0;
    for (const auto& s : g_seams.sounds) n += s.id == 0x1e001702;
    return n;
  };
  sounds = smash_sounds();
  em17_shard_smash(e);
  EXPECT_EQ(near->state, 5);
  EXPECT_EQ(reinterpret_cast<StoneWork*>(near->extra_work.get())->timer0, 0);
  EXPECT_EQ(far->state, far_state);
  EXPECT_EQ(obj_count(4, 0xf5, 1), 9u) << "nine new shards around the smashed one";
  EXPECT_EQ(smash_sounds(), sounds + 1);
  // The smashed shard and the new ones are not smashed again: the pool does not fill.
  em17_shard_smash(e);
  run_frames(e, 1);
  em17_shard_smash(e);
  EXPECT_EQ(obj_count(4, 0xf5, 1), 9u);
  EXPECT_EQ(smash_sounds(), sounds + 1);
}

TEST_F(Em17Think, ShardFindLooksOnlyInFront) {
  EnemyObject* e = facing_player(600.0f);
  ASSERT_NE(e, nullptr);
  const Vec4 at = e->position;
  GameObject* behind = wpf5_spawn_at(e, Vec4{at.x, 0, at.z - 500, 1}, 0);
  ASSERT_NE(behind, nullptr);
  EXPECT_EQ(em17_shard_find(e), nullptr);
  GameObject* ahead = wpf5_spawn_at(e, Vec4{at.x + 200, 0, at.z + 600, 1}, 0);
  ASSERT_NE(ahead, nullptr);
  EXPECT_EQ(em17_shard_find(e), ahead);
}

TEST_F(Em17Think, TurnInPlaceIsImmuneAndTurnsByParameter) {
  struct Case {
    uint8_t param;
    int16_t yaw;
  } const cases[] = {{3, 3072}, {4, 1024}};
  for (const Case& c : cases) {
    EnemyObject* e = facing_player(600.0f);
    ASSERT_NE(e, nullptr);
    Em17Work& w = em17_layout(e)->work;
    ASSERT_TRUE(scripted(e, 20));
    enemy_state_set(e, 1, 2, c.param);
    e->busy = 1;
    uint32_t frames = 0;
    bool immune = false;
    e->busy = 1;
    while (e->step != 3 && frames < 400) {
      run_frames(e, 1);
      immune = immune || w.damage_immune;
      ++frames;
    }
    EXPECT_TRUE(immune);
    EXPECT_EQ(e->angles.y & 0xfff, c.yaw) << int(c.param);
    run_frames(e, 1);
    EXPECT_EQ(e->busy, 0);
    EXPECT_EQ(w.damage_immune, 0);
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

}  // namespace

namespace {

using em17test::Em17;

class Em17Moves : public Em17 {
 protected:
  void SetUp() override {
    Em17::SetUp();
    part_models();
  }
};

// The exit of think mode 7: the exit motion without blend, the prefetch, then flag 3077 and
// the exit mark set again.
TEST_F(Em17Moves, ExitSetsItsFlagAtTheMotionsEnd) {
  EnemyObject* e = make(0x302);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(scripted(e, 20));
  FlagWatch flags;
  e->busy = 0;
  enemy_think_set(e, 7);
  run_frames(e, 1);
  EXPECT_EQ(state_word(e) & 0xffffff, 0x010100u);
  EXPECT_EQ(e->flags & 0x200u, 0u);
  EXPECT_EQ(e->busy, 1);
  uint32_t frames = 0;
  while (!game_flag_test(3077) && frames < 100) {
    run_frames(e, 1);
    ++frames;
  }
  EXPECT_EQ(flags.set(), std::vector<uint32_t>{3077});
  EXPECT_EQ(e->flags & 0x200u, 0u);
  run_frames(e, 1);
  EXPECT_EQ(e->flags & 0x200u, 0x200u);
}

// The push run meets a wall: the recoil with damage immunity, then a half turn.
TEST_F(Em17Moves, PushRunIntoAWallRecoilsAndTurnsAbout) {
  flat_floor(0.0f);
  EnemyObject* e = make(0x302, 0, Vec4{1000, 0, 2000, 1});
  ASSERT_NE(e, nullptr);
  std::vector<enemytest::MotionScript> m;
  for (uint16_t n = 0; n < 256; ++n) m.push_back(enemytest::MotionScript{n, 40, {}, {}});
  m[0x51].root_step = Vec4{0, 0, 20, 0};  // the run carries em17 forward
  motion_ = std::make_unique<enemytest::FakeMotion>(std::move(m));
  ASSERT_TRUE(motion_->install(e));
  wall_box(600, 2500, 1400, 2600);
  e->angles.y = 0;
  Em17Work& w = em17_layout(e)->work;
  e->busy = 1;
  enemy_state_set(e, 1, 5);
  uint32_t frames = 0;
  while (e->step < 3 && frames < 200) {
    run_frames(e, 1);
    ++frames;
  }
  ASSERT_EQ(e->step, 3) << "the wall stopped the run";
  EXPECT_EQ(w.damage_immune, 1);
  const int16_t yaw = e->angles.y;
  while (e->step < 5 && frames < 400) {
    run_frames(e, 1);
    ++frames;
  }
  EXPECT_EQ((e->angles.y - yaw) & 0xfff, 2048);
  run_frames(e, 1);
  EXPECT_EQ(e->busy, 0);
  EXPECT_EQ(w.damage_immune, 0);
}

}  // namespace

namespace {

using em17test::Em17;

// The chain user's chain holds em17 while both marks are set: the main keeps em17's mark by the
// player's own hit state, and the fight answers with the counter-throw by the grab joint.
TEST_F(Em17, ChainHoldLastsWhileThePlayersChainHoldsAndIsAnswered) {
  EnemyObject* e = make(0x302, 0, Vec4{1000, 0, 2000, 1});
  ASSERT_NE(e, nullptr);
  GameObject* pl = obj_player();
  pl->kind = 1;
  pl->position = {1000, 0, 2300, 1};
  e->target = pl;
  Em17Work& w = em17_layout(e)->work;
  w.held_by_chain = 1;
  pl_block_of(pl)->hit_state = 0x10;
  run_frames(e, 1);
  EXPECT_EQ(e->hit_state & 0x20u, 0x20u);
  EXPECT_EQ(w.held_by_chain, 1);
  struct Case {
    uint8_t joint;
    uint32_t word;
  } const cases[] = {{0x20, 0x0a0702}, {0x24, 0x0a0702}, {0x26, 0x0a0702}, {0x25, 0x090402}};
  for (const Case& c : cases) {
    e->grab_joints[0] = c.joint;
    e->busy = 0;
    em17_think_fight(e);
    EXPECT_EQ(state_word(e) & 0xffffff, c.word) << int(c.joint);
    EXPECT_EQ(e->busy, 1);
  }
  pl_block_of(pl)->hit_state = 0;
  w.held_by_chain = 0;
  run_frames(e, 1);
  EXPECT_EQ(e->hit_state & 0x20u, 0u);
  e->hit_state |= 0x20;
  enemy_state_set(e, 0);
  em17_think_fight(e);
  EXPECT_FALSE(e->state == 2 && (e->sub_state == 4 || e->sub_state == 7))
      << "no counter-throw once the chain lets go";
  pl->kind = 0;
}

}  // namespace
