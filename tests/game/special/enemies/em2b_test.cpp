// em2b: its set-up, the guard and its break, life-costing hits and the arena's end, the think's
// draws, the follow-up and the counter, the window-strike test and the playback speed.
#include "game/special/em2b.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "class/c_motion.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/flow/progress.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/object/targeting.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "special_harness.h"

namespace {

using specialtest::FlagWatch;
using specialtest::RandomScript;
using specialtest::SpecialHit;

// Puts one em2b at a time into a chosen state word, volume flags and work fields, runs either a
// single handler or a few frames, and compares the state word and fields that come out. The
// fixture builds the enemy on a small joint chain and lets its init run, so a test overwrites only
// what its case needs. Hits go straight to the hit handler, while actions with timing run frame by
// frame on fake motions. The player, its flag words and the arena flag are shared by all cases, so
// tests that change the special mode put it back before the next case. Where a result depends on
// chance, the draws are scripted or seeded.
constexpr uint32_t kGuard = 0x8, kDeflect = 0x10;

// Fixture for one em2b and the player that fights it. Tests read the enemy through low_word and
// word, which leave the step out, and through work for the fields that only this kind has.
class Em2b : public specialtest::SpecialWorld {
 protected:
  // The arena flag is cleared here because it is a game flag and not part of the enemy: one left
  // set by an earlier test would look like this test's own result.
  void SetUp() override {
    SpecialWorld::SetUp();
    game_flag_clear(kEm2bArenaFlag);
    // The first field is 255 for joint 0 and the preceding index for the others, so joint 22 names
    // joint 21 and the model is one unbranched chain. All but joint 0 sit 5 units from the one
    // before.
    for (uint32_t j = 0; j < 23; ++j)
      spec_.joints.push_back({uint8_t(j == 0 ? 255 : j - 1), 2, j == 0 ? 0.0f : 5.0f, 0, 0});
    player_state(8);  // a player state of class 0
  }
  // Drops the special mode while the player still exists, before the base tears the world down.
  // This also covers a test that an ASSERT ended before its own special_mode(false).
  void TearDown() override {
    pl_block_of(player)->player_flags &= ~kPlSpecialMode;
    SpecialWorld::TearDown();
  }
  // Returns the enemy one frame after creation, or nullptr when creation fails, which is why
  // callers ASSERT on it. It starts at x 1000, so a placement such as 2057 or 1316.7 is told apart
  // from no placement.
  EnemyObject* make(uint16_t area, uint8_t difficulty = 0, uint8_t spawn_mode = 0) {
    Make m{kEm2bKind};
    m.area = area;
    m.difficulty = difficulty;
    m.spawn_mode = spawn_mode;
    m.position = {1000, 0, 1000, 1};
    m.model = &spec_;
    EnemyObject* e = make_special(m);
    if (e != nullptr) run_frames(e, 1);  // the class routine's init
    return e;
  }
  void player_state(uint8_t state) { player->state = state; }
  // The player (its target) that far away along x.
  void at_distance(EnemyObject* e, float distance) {
    // Taking over the whole position first makes y and z equal, so the distance is the x offset
    // alone.
    e->position = player->position;
    e->position.x += distance;
  }
  // Changes the one bit and keeps the player's other flags.
  void special_mode(bool on) {
    uint32_t& f = pl_block_of(player)->player_flags;
    f = on ? f | kPlSpecialMode : f & ~kPlSpecialMode;
  }
  static Em2bWork& work(GameObject* e) { return em2b_layout(e)->work; }
  static HitVolume* volume(GameObject* e, uint32_t i) { return e->hit_volumes[i].get(); }
  // Masks off the top byte of the state word, which holds the step, so a comparison doesn't depend
  // on how far the action has run.
  static uint32_t low_word(const GameObject* e) { return state_word(e) & 0xffffff; }
  // Packs state, sub-state and parameter from the low byte up: word(3, 33, 0) is 3 | 0x2100 =
  // 0x2103.
  static constexpr uint32_t word(uint32_t s, uint32_t sub, uint32_t p) {
    return s | sub << 8 | p << 16;
  }
  // A hit on volume 0 as the hit test leaves it, handled by em2b's hit handler alone.
  int32_t hit(EnemyObject* e, uint32_t flags, int32_t damage = 100, uint8_t side = 0,
              uint8_t id = 0) {
    // No think, action step or motion runs between the hit and the checks, so the state word read
    // afterwards is the one the handler stored. The return value is the handler's own.
    SpecialHit h{player, damage, 2, id, flags, 0, side, 0};
    receive(e, h);
    return em2b_hit_handler(e);
  }
  fixture::ModelChunkSpec spec_;
};

// The area picks the lives, 1 in 0x02c and 3 in the other two. Spawn mode 1 picks think mode 4
// with parameter 0 instead of mode 1 with parameter 3. The remaining values are the same in all
// three cases.
TEST_F(Em2b, SetUpByAreaSpawnModeAndDifficulty) {
  struct Case {
    uint16_t area;
    uint8_t spawn_mode;
    uint8_t lives, think_mode, think_param;
  } cases[] = {{0x02c, 0, 1, 1, 3}, {0x102, 0, 3, 1, 3}, {0x101, 1, 3, 4, 0}};
  for (const Case& c : cases) {
    EnemyObject* e = make(c.area, 0, c.spawn_mode);
    ASSERT_NE(e, nullptr) << std::hex << c.area;
    EXPECT_EQ(e->hit_volume_count, 2);
    EXPECT_EQ(e->sphere_count, 1);
    EXPECT_EQ(e->hp, 2000);
    EXPECT_EQ(e->hp_max, 2000);
    EXPECT_EQ(work(e).lives, c.lives) << std::hex << c.area;
    EXPECT_EQ(work(e).special_hits, 3);
    EXPECT_EQ(e->think_mode, c.think_mode);
    EXPECT_EQ(e->think_param, c.think_param);
    EXPECT_EQ(volume(e, 1)->flags & 0x80000000u, 0x80000000u);
    EXPECT_EQ(volume(e, 0)->rows, 2);
    EXPECT_FLOAT_EQ(volume(e, 0)->start_radius, 20.0f);
    EXPECT_FLOAT_EQ(volume(e, 0)->end_radius, 30.0f);
    EXPECT_EQ(e->effect_params[0], 30);
    EXPECT_NE(part_find(e, kEm2bWeapon, 0), nullptr);
    // The enemy goes before the next case makes its own, so only one em2b is in the world at a
    // time.
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

TEST_F(Em2b, TheInertFigureStandsWhereTheAreaWantsIt) {
  EnemyObject* e = make(0x101, 0, 1);
  ASSERT_NE(e, nullptr);
  // A second frame after the one in make, so the parameter of 1 and the position are also shown to
  // hold beyond the first.
  run_frames(e, 1);
  EXPECT_FLOAT_EQ(e->position.x, 2057.0f);
  EXPECT_EQ(e->state, 0);
  EXPECT_EQ(e->sub_state, 1);
  EXPECT_EQ(e->parameter, 1) << "mode 4 places it once";
  EXPECT_EQ(volume(e, 0)->active, 0);
  EXPECT_EQ(e->target_level, 0);
  EXPECT_EQ(e->coll_flags, 3u);
  EXPECT_EQ(e->hp, 2000) << "mode 4 keeps the hit points";
  GameObject* w = part_find(e, kEm2bWeapon, 0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->flags & 0x2, 0);
}

// Think mode 3, forced by the number 0x7f: the inert figure in area 0x101, the arena in 0x102 and
// 0x02C, nothing elsewhere; the placements leave the running step as it is.
TEST_F(Em2b, ThinkModeThreePlacesItByArea) {
  // Each case starts at x 1000 in state (2, 0, 3), so area 0x209, which places nothing, must show
  // exactly those values again. The arena cases return to think mode 1 with full hit points; area
  // 0x101 stays in mode 3 with 1.
  struct Case {
    uint16_t area;
    uint8_t number;
    float x;
    uint32_t word;
    int32_t hp;
    uint8_t think_mode;
  } cases[] = {
      {0x101, 0x7f, 2057.0f, word(0, 1, 0), 1, 3},
      {0x102, 0, 1316.7f, word(1, 0, 0), 2000, 1},
      {0x02c, 0x7f, 1316.7f, word(1, 0, 0), 2000, 1},
      {0x209, 0x7f, 1000.0f, word(2, 0, 3), 2000, 3},
  };
  for (const Case& c : cases) {
    EnemyObject* e = make(c.area);
    ASSERT_NE(e, nullptr);
    e->number = c.number;
    // A case with number 0x7f starts from think mode 1, so reaching mode 3 can only come from the
    // number. The case with number 0 gets mode 3 directly.
    e->think_mode = c.number == 0x7f ? 1 : 3;
    enemy_state_set(e, 2, 0, 3);
    // A step of 5 is a value no fresh state has, so a placement that restarted the step would
    // show.
    e->step = 5;
    e->busy = 1;
    // Called directly, so exactly one pass of the main runs, without the class routine around it.
    em2b_main(e);
    EXPECT_FLOAT_EQ(e->position.x, c.x) << std::hex << c.area;
    EXPECT_EQ(low_word(e), c.word) << std::hex << c.area;
    EXPECT_EQ(e->step, 5) << std::hex << c.area;
    EXPECT_EQ(e->hp, c.hp) << std::hex << c.area;
    EXPECT_EQ(e->think_mode, c.think_mode) << std::hex << c.area;
    // The number has gone from 0x7f to 4, so it no longer forces the mode; the stored think mode 3
    // remains.
    if (c.area == 0x101) {
      EXPECT_EQ(e->number, 4);
      EXPECT_EQ(e->sphere_count, 0);
    }
    // The exact comparison works because c.x is the same literal; it selects the two arena cases,
    // which also fix the facing.
    if (c.x == 1316.7f) EXPECT_EQ(e->angles.y, 0x230);
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

// Three blows in a row: one without a guard, one on a bare guard, and one on the guard that the
// second blow marked. A damage of 500 leaves the 2000 hit points alone in both of the first two.
TEST_F(Em2b, HitsOutsideTheGuardCostNoHitPointsAndTheFirstGuardMarksVolumeZero) {
  EnemyObject* e = make(0x209);
  ASSERT_NE(e, nullptr);
  enemy_state_set(e, 0);
  hit_volume_clear_flags(e, kGuard | kDeflect);
  // Side 1 comes back as the parameter of the plain reaction (3, 0, 1).
  EXPECT_EQ(hit(e, 0, 500, 1), 1);
  EXPECT_EQ(e->hp, 2000);
  EXPECT_EQ(low_word(e), word(3, 0, 1));
  EXPECT_EQ(work(e).lives, 3);

  enemy_state_set(e, 0);
  // Guard on and deflect off makes this a first guarded blow: it starts the 180-frame timer and
  // sets the deflect mark itself.
  volume(e, 0)->flags = (volume(e, 0)->flags & ~kDeflect) | kGuard;
  EXPECT_EQ(hit(e, 0, 500), 1);
  EXPECT_EQ(e->hp, 2000);
  EXPECT_EQ(work(e).lives, 3);
  EXPECT_EQ(low_word(e), word(3, 33, 0));
  EXPECT_EQ(work(e).guard_timer, 180);
  EXPECT_EQ(e->think_sub, 1);
  EXPECT_NE(volume(e, 0)->flags & kDeflect, 0u);
  EXPECT_EQ(em2b_layout(e)->untrackable, 1);

  // The next guarded blow meets the deflect mark.
  enemy_state_set(e, 0);
  // The previous blow may have drawn a guard break, since its draw isn't scripted. A break left
  // standing would turn this blow into sub-state 35 instead of the deflection, 34.
  work(e).guard_break = 0;
  EXPECT_EQ(hit(e, 0), 1);
  EXPECT_EQ(low_word(e), word(3, 34, 0));
  // The count is drawn, so only its range of 2 to 4 is fixed.
  EXPECT_GE(e->think_param, 2);
  EXPECT_LE(e->think_param, 4);
}

// Which reaction a guarded hit gets. With flag 0x1 the id decides: 7 and 55 give 36, and 55 does
// so even with a break pending, while 8 is guarded as usual. Flag 0x2 gets past the guard to 13. A
// pending break turns a plain hit into 35.
TEST_F(Em2b, GuardedHitsByAttackFlags) {
  struct Case {
    uint32_t flags;
    uint8_t id;
    uint8_t guard_break;
    uint32_t word;
    uint8_t think_sub;
  } cases[] = {
      {0x1, 7, 0, word(3, 36, 0), 0},    {0x1, 8, 0, word(3, 33, 0), 1},
      {0x1000, 0, 0, word(3, 33, 0), 1}, {0x0, 0, 1, word(3, 35, 0), 0},
      {0x1, 55, 1, word(3, 36, 0), 0},   {0x2, 0, 0, word(3, 13, 0), 0},
  };
  for (const Case& c : cases) {
    EnemyObject* e = make(0x209);
    ASSERT_NE(e, nullptr);
    enemy_state_set(e, 0);
    volume(e, 0)->flags |= kGuard;
    work(e).guard_break = c.guard_break;
    // A running timer, so that the break's reset to 0 can be seen.
    work(e).guard_timer = 50;
    EXPECT_EQ(hit(e, c.flags, 100, 0, c.id), 1);
    EXPECT_EQ(low_word(e), c.word) << std::hex << c.flags << " id " << std::dec << int(c.id);
    EXPECT_EQ(e->think_sub, c.think_sub) << std::hex << c.flags;
    EXPECT_EQ(e->hp, 2000);
    if (c.word == word(3, 35, 0)) {
      EXPECT_EQ(volume(e, 0)->flags & kDeflect, 0u) << "the break takes the deflect mark off";
      EXPECT_EQ(work(e).guard_timer, 0);
    }
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

// The weapon's strike of the frame: in the special mode, or off a deflect mark against a reeling
// player, em2b recoils and the hit it took in the same frame is left unhandled.
TEST_F(Em2b, ItsWeaponRecoilsOffThePlayerAndTheFramesHitIsDropped) {
  // struck_flags uses the same bits as kGuard and kDeflect. The clash sound needs either bit on
  // the struck volume; the recoil needs the special mode, or the deflect bit together with a
  // reeling player. Guard alone with a reeling player therefore clashes without a recoil.
  struct Case {
    bool special;
    uint32_t struck_flags;
    bool reeling;
    bool recoil;
    bool clash;
  } cases[] = {
      {true, 0, false, true, false},     {false, 0x10, true, true, true},
      {false, 0x10, false, false, true}, {false, 0x8, true, false, true},
      {false, 0x0, true, false, false},
  };
  for (const Case& c : cases) {
    EnemyObject* e = make(0x209);
    ASSERT_NE(e, nullptr);
    auto* w = part_find(e, kEm2bWeapon, 0);
    ASSERT_NE(w, nullptr);
    specialtest::PartsFake::strike(w, 1, Vec4{1, 2, 3, 1});
    w->struck_volume_flags = c.struck_flags;
    w->struck = player;
    special_mode(c.special);
    uint32_t& flags2 = pl_block_of(player)->player_flags2;
    // Bit 0x8 of the second flag word is what counts as reeling here. It is written in both
    // directions, so nothing carries over from the case before.
    flags2 = c.reeling ? flags2 | 0x8u : flags2 & ~0x8u;
    enemy_state_set(e, 0);
    // Without guard or deflect, a hit that does get handled ends in the plain reaction (3, 0, 0),
    // which can't be confused with the recoil's 32.
    hit_volume_clear_flags(e, kGuard | kDeflect);
    // Making the enemy ran a frame and earlier cases played sounds, so the list must be empty
    // before the hit for the clash check to mean anything.
    enemytest::g_seams.sounds.clear();
    // The handler returns 1 for the recoil and for the reaction alike, so the state word has to
    // tell them apart.
    EXPECT_EQ(hit(e, 0, 500), 1);
    if (c.recoil) {
      EXPECT_EQ(low_word(e), word(3, 32, 0)) << c.struck_flags;
      EXPECT_EQ(e->hits_taken, 1) << "the hit of the frame is not handled";
    } else {
      EXPECT_EQ(low_word(e), word(3, 0, 0)) << c.struck_flags;
    }
    bool clash = false;
    for (const auto& snd : enemytest::g_seams.sounds) clash |= snd.id == 0x2b02u;
    EXPECT_EQ(clash, c.clash) << c.struck_flags;
    special_mode(false);
    flags2 &= ~0x8u;
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

// Starts from the guard stance with think_sub and busy both at 1. The stance holds only in the
// first case, with the player in state 8 and time left; a player in state 0 or a timer of 0 ends
// it.
TEST_F(Em2b, TheGuardStanceEndsWhenThePlayerMovesOrTheTimerRunsOut) {
  EnemyObject* e = make(0x209);
  ASSERT_NE(e, nullptr);
  struct Case {
    uint8_t player;  // a state of class 0, then of class 4
    uint8_t timer;
    bool released;
  } cases[] = {{8, 100, false}, {0, 100, true}, {8, 0, true}};
  for (const Case& c : cases) {
    player_state(c.player);
    enemy_state_set(e, 3, 33, 4);
    e->think_sub = 1;
    e->busy = 1;
    work(e).guard_timer = c.timer;
    // The answer is 0 whether or not the stance ends; the release writes think_sub and busy
    // itself, so those two carry the result.
    EXPECT_EQ(em2b_guard_release(e), 0);
    EXPECT_EQ(e->think_sub, c.released ? 0 : 1) << int(c.player) << " " << int(c.timer);
    EXPECT_EQ(e->busy, c.released ? 0 : 1);
  }
  player_state(8);
}

// The front is a range on both sides of offset 0: 0xc4a is 0x1000 - 0x3b6, the mirror of the upper
// limit. 0x3b7 is one past it and 0x800 lies directly behind, and there the hit only sends em2b
// into the move (1, 0, 6).
TEST_F(Em2b, InAReactionAnUnguardedHitIsGuardedFromTheFrontOrOnlyMovesIt) {
  struct Case {
    uint16_t offset;
    uint32_t word;
  } cases[] = {{0x3b6, word(3, 33, 0)},
               {0xc4a, word(3, 33, 0)},
               {0x3b7, word(1, 0, 6)},
               {0x800, word(1, 0, 6)}};
  for (const Case& c : cases) {
    EnemyObject* e = make(0x209);
    ASSERT_NE(e, nullptr);
    // Being in state 3 already is what matters: from state 0 the same unguarded hit gives the
    // plain reaction (3, 0, side).
    enemy_state_set(e, 3, 2, 0);
    hit_volume_clear_flags(e, kGuard | kDeflect);
    // Written after make's frame, and only the handler runs next, so no sense pass replaces it.
    work(e).target_offset = c.offset;
    EXPECT_EQ(hit(e, 0, 500), 1);
    EXPECT_EQ(low_word(e), c.word) << std::hex << c.offset;
    EXPECT_EQ(e->hp, 2000);
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

// With the last life, the volume callback puts the guard back whenever it is missing, so only a
// hit with flag 0x2 can still take that life.
TEST_F(Em2b, WithOneLifeLeftEveryHitOnVolumeZeroWithoutTheLifeFlagIsGuarded) {
  EnemyObject* e = make(0x02c);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(work(e).lives, 1);
  for (uint32_t flags : {0x0u, 0x1u, 0x1000u, 0x40u}) {
    enemy_state_set(e, 0);
    e->busy = 1;
    hit_volume_clear_flags(e, kGuard | kDeflect);
    // The guard was just cleared, so the flag asserted next comes from this call.
    em2b_volume_callback(e);
    ASSERT_NE(volume(e, 0)->flags & kGuard, 0u);
    hit(e, flags, 300, 1);
    EXPECT_EQ(e->state, 3) << std::hex << flags;
    // An unguarded hit from state 0 would end in sub-state 0, so a different sub-state shows that
    // the guard took it.
    EXPECT_NE(e->sub_state, 0) << std::hex << flags << " is guarded";
    EXPECT_EQ(work(e).lives, 1);
  }
  enemy_state_set(e, 0);
  hit(e, 0x2);
  EXPECT_EQ(work(e).lives, 0);
  EXPECT_EQ(low_word(e), word(3, 13, 0)) << "its arena does not kill it";
}

// special_hits starts at 3 and each 0x2 hit uses one up while the lives stay at 3. Once it is 0,
// the next such hit takes all three lives at once, and outside the arena that leads to sub-state
// 37.
TEST_F(Em2b, InTheSpecialModeThreeLifeHitsAreFreeAndTheFourthTakesAllLives) {
  EnemyObject* e = make(0x209);
  ASSERT_NE(e, nullptr);
  special_mode(true);
  for (int i = 0; i < 3; ++i) {
    enemy_state_set(e, 0);
    hit(e, 0x2);
    EXPECT_EQ(work(e).lives, 3);
  }
  EXPECT_EQ(work(e).special_hits, 0);
  enemy_state_set(e, 0);
  hit(e, 0x2);
  EXPECT_EQ(work(e).lives, 0);
  EXPECT_EQ(low_word(e), word(3, 37, 0));
  special_mode(false);
}

// With no lives left, each callback counts as one frame: the first 40 set nothing and the 41st
// sets the flag. The enemy stays in reaction 13 meanwhile, not in the death, 37.
TEST_F(Em2b, NoLivesLeftInTheArenaSetsTheFlagAfterFortyFrames) {
  EnemyObject* e = make(0x102);
  ASSERT_NE(e, nullptr);
  work(e).lives = 1;
  enemy_state_set(e, 0);
  hit(e, 0x2);
  ASSERT_EQ(work(e).lives, 0);
  EXPECT_EQ(low_word(e), word(3, 13, 0));
  std::vector<uint32_t> set_in;
  for (uint32_t f = 1; f <= 43; ++f) {
    em2b_volume_callback(e);
    if (game_flag_test(kEm2bArenaFlag)) set_in.push_back(f);
    // Clearing it after each look shows that the callback sets the flag again on every frame from
    // the 41st, not just once.
    game_flag_clear(kEm2bArenaFlag);
  }
  EXPECT_EQ(set_in, (std::vector<uint32_t>{41, 42, 43}));
  EXPECT_EQ(volume(e, 0)->active, 0);
  EXPECT_EQ(volume(e, 1)->active, 0);
  EXPECT_EQ(e->target_level, 0);
}

TEST_F(Em2b, NoLivesLeftElsewhereEndsInDeath) {
  EnemyObject* e = make(0x209);
  ASSERT_NE(e, nullptr);
  // Six frames of motion, so the death finishes well within the 30-frame limit of the loop below.
  enemytest::FakeMotion motion({{0x8c, 6, {}}});
  ASSERT_TRUE(motion.install(e));
  work(e).lives = 1;
  enemy_state_set(e, 0);
  hit(e, 0x2);
  EXPECT_EQ(low_word(e), word(3, 37, 0));
  // Stops as soon as the enemy leaves the main routine; the limit keeps a death that never ends
  // from hanging the test.
  for (int f = 0; f < 30 && e->routine == kRoutineMain; ++f) run_frames(e, 1);
  EXPECT_EQ(e->routine, kRoutineEnd);
}

TEST_F(Em2b, TheGuardBreakDrawFollowsTheGuardLevel) {
  EnemyObject* e = make(0x209);
  ASSERT_NE(e, nullptr);
  RandomScript r;
  // Guards one hit for each draw from 0 to 31 and counts the breaks, so the result is an exact
  // share of 32: 4 is one in eight, 16 is half and 28 is seven in eight. All inputs are written
  // again for each draw, because every hit changes them.
  const auto breaks = [&](uint8_t hits_before, uint8_t level_before) {
    uint32_t n = 0;
    for (uint32_t v = 0; v < 32; ++v) {
      work(e).hits_taken = hits_before;
      work(e).guard_level = level_before;
      work(e).guard_break = 0;
      enemy_state_set(e, 0);
      // Taking the deflect mark off makes each hit a first guard; with the mark left by the
      // previous one it would be deflected instead.
      volume(e, 0)->flags = (volume(e, 0)->flags & ~kDeflect) | kGuard;
      // The guard reaction draws nothing before the break's draw.
      r.rand({v});
      hit(e, 0);
      n += work(e).guard_break;
    }
    return n;
  };
  EXPECT_EQ(breaks(19, 1), 16u) << "the 20th hit raises the level to 2";
  EXPECT_EQ(work(e).guard_level, 2);
  EXPECT_EQ(breaks(18, 1), 4u) << "the 19th hit leaves it at 1";
  // The 60th hit already breaks as often as the next call, which starts at level 4.
  EXPECT_EQ(breaks(59, 3), 28u);
  EXPECT_EQ(work(e).hits_taken, 60);
  EXPECT_EQ(breaks(60, 4), 28u);
  EXPECT_EQ(work(e).hits_taken, 60) << "the count stops at 60";
}

// Both limits belong to band 1: 200.0 and 500.0 are inside, 199.9 falls to band 0 and 500.1 to
// band 2.
TEST_F(Em2b, TheSensesBandTheDistanceAndSeeThePlayersQuadrant) {
  EnemyObject* e = make(0x209);
  ASSERT_NE(e, nullptr);
  e->angles.y = 0;
  struct Band {
    float distance;
    uint8_t band;
  } bands[] = {{199.9f, 0}, {200.0f, 1}, {500.0f, 1}, {500.1f, 2}};
  for (const Band& b : bands) {
    e->target_distance = b.distance;
    em2b_sense(e);
    EXPECT_EQ(work(e).dist_band, b.band) << b.distance;
  }
  GameObject* other = part_find(e, kEm2bWeapon, 0);
  ASSERT_NE(other, nullptr);
  // The weapon serves as a target that is not the player, placed at the same four points.
  for (GameObject* t : {static_cast<GameObject*>(player), other}) {
    std::vector<uint32_t> bits;
    for (Vec4 d :
         {Vec4{0, 0, 300, 0}, Vec4{0, 0, -300, 0}, Vec4{300, 0, 0, 0}, Vec4{-300, 0, 0, 0}}) {
      t->position = {e->position.x + d.x, e->position.y, e->position.z + d.z, 1};
      target_set(e, t);
      em2b_sense(e);
      bits.push_back(work(e).sense_flags);
    }
    // Sorting means the test requires four different answers for the four directions, one of them
    // 0, without fixing which direction gives which bit.
    std::sort(bits.begin(), bits.end());
    if (t == player)
      EXPECT_EQ(bits, (std::vector<uint32_t>{0, 0x800, 0x1000, 0x2000}));
    else
      EXPECT_EQ(bits, (std::vector<uint32_t>{0, 0, 0, 0})) << "only the player's quadrant counts";
  }
}

// Runs 300 seeded decisions for each band and marks every value seen. The final loop then fails
// both for a value outside the allowed set, such as 4 in band 0, and for an allowed one that never
// came up.
TEST_F(Em2b, ThinkParamAfterAnAttackLiesInItsBandsRange) {
  EnemyObject* e = make(0x209);
  ASSERT_NE(e, nullptr);
  struct Band {
    uint8_t band;
    std::vector<uint8_t> allowed;
  } bands[] = {{0, {2, 3, 5, 6, 7, 8}}, {1, {3, 4, 5, 6, 7}}, {2, {4, 5, 6, 7, 8, 9}}};
  RandomScript r;
  for (const Band& b : bands) {
    std::vector<bool> seen(10, false);
    r.seed(77 + b.band);
    for (int i = 0; i < 300; ++i) {
      work(e).dist_band = b.band;
      work(e).target_offset = 0;
      work(e).sense_flags = 0;
      // A count of 0 is what makes the decision an attack; with some left it picks a move instead.
      e->think_param = 0;
      enemy_state_set(e, 0);
      em2b_decide(e);
      ASSERT_EQ(e->state, 2) << int(b.band);
      // Also keeps the index below inside the ten slots of seen.
      ASSERT_LT(e->think_param, 10);
      seen[e->think_param] = true;
    }
    for (uint8_t p = 0; p < 10; ++p) {
      const bool ok = std::find(b.allowed.begin(), b.allowed.end(), p) != b.allowed.end();
      EXPECT_EQ(seen[p], ok) << "band " << int(b.band) << " value " << int(p);
    }
  }
}

// think_param counts the moves left before the next attack, so a move normally takes 5 to 4. If
// the player is idle (state 0), a move sets it to 0 and the next decision attacks at once, but a
// turn, as with the target at 0x800, still only takes one off.
TEST_F(Em2b, AnIdlePlayerClearsTheCountOfANonTurnMoveButNotOfATurn) {
  EnemyObject* e = make(0x209);
  ASSERT_NE(e, nullptr);
  struct Case {
    uint16_t offset;
    uint8_t player;
    uint8_t think_param;
  } cases[] = {{0, 0, 0}, {0, 8, 4}, {0x800, 0, 4}};
  for (const Case& c : cases) {
    player_state(c.player);
    work(e).dist_band = 0;
    work(e).target_offset = c.offset;
    work(e).sense_flags = 0;
    e->think_param = 5;
    enemy_state_set(e, 0);
    em2b_decide(e);
    EXPECT_EQ(e->state, 1);
    EXPECT_EQ(e->think_param, c.think_param) << std::hex << c.offset << " " << int(c.player);
  }
}

// Bit 0x2 stands for a wall on the left and 0x4 for one on the right. The first two cases differ
// only in the wall, which turns the chosen move 2 into 3.
TEST_F(Em2b, WallsTurnTheChosenMoveAway) {
  EnemyObject* e = make(0x209);
  ASSERT_NE(e, nullptr);
  struct Case {
    uint8_t last_param;
    uint32_t walls;
    uint32_t draw;
    uint32_t word;
  } cases[] = {
      {0, 0x2, 1, word(1, 0, 3)},  // chose 2 (wall left): 3
      {0, 0x0, 1, word(1, 0, 2)},
      {3, 0x4, 0, word(1, 0, 2)},  // chose 4 (wall right): 2
  };
  RandomScript r;
  for (const Case& c : cases) {
    work(e).dist_band = 1;
    work(e).target_offset = 0;
    work(e).sense_flags = c.walls;
    // Moves still left keep the decision away from an attack.
    e->think_param = 3;
    // The previous move's parameter takes part in the choice: after 0 a draw of 1 picks 2, after 3
    // a draw of 0 picks 4.
    enemy_state_set(e, 1, 0, c.last_param);
    r.rand({1, c.draw});  // not idle (1 % 5), then the move's draw
    em2b_decide(e);
    EXPECT_EQ(low_word(e), c.word) << int(c.last_param) << " walls " << c.walls;
  }
}

// Bit 4 of the draw alone picks the chain's parameter: 0 and 3 give 0 and 4 gives 1, so the two
// low bits of 3 don't count.
TEST_F(Em2b, TheOpenerHandsOverToAChainAtFrameSixteen) {
  for (uint32_t draw : {0u, 4u, 3u}) {
    EnemyObject* e = make(0x209);
    ASSERT_NE(e, nullptr);
    enemytest::FakeMotion motion({{0x27, 60, {}}});
    ASSERT_TRUE(motion.install(e));
    enemy_state_set(e, 2, 1, 0);
    e->busy = 1;
    RandomScript r;
    int frame = -1;
    for (int f = 0; f < 40 && e->sub_state == 1; ++f) {
      // The same value eight times over, so it doesn't matter how many draws the frame makes
      // before the one that picks the chain.
      r.rand({draw, draw, draw, draw, draw, draw, draw, draw});
      // Read before the frame runs, so after the loop it holds the motion frame from which the
      // handover started. That is why the check below accepts values slightly under 16.
      frame = act::motion_frame(e);
      run_frames(e, 1);
    }
    // The mask drops the parameter, which depends on the draw and is checked on its own.
    EXPECT_EQ(low_word(e) & 0xffff, word(2, 4, 0)) << draw;
    EXPECT_EQ(e->parameter, (draw & 4) ? 1 : 0) << draw;
    EXPECT_GE(frame, 14) << "not before frame 16";
    EXPECT_LE(frame, 16);
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

// 200 and 220 still count for their nearer choices, while 220.1 is already past the last one and
// gets motion 0x27.
TEST_F(Em2b, TheFollowUpChoosesByDistance) {
  struct Case {
    float distance;
    uint8_t motion;
  } cases[] = {{200.0f, 0x54}, {220.0f, 0x5e}, {220.1f, 0x27}};
  for (const Case& c : cases) {
    EnemyObject* e = make(0x209);
    ASSERT_NE(e, nullptr);
    enemytest::FakeMotion motion({{0x27, 60, {}}, {0x54, 60, {}}, {0x5e, 60, {}}});
    ASSERT_TRUE(motion.install(e));
    enemy_state_set(e, 2, 2, 0);
    e->busy = 1;
    e->coll_flags |= 3;
    for (int f = 0; f < 40 && e->step <= 1; ++f) {
      // Set again before each frame, so the choice is made at the case's distance even if the
      // previous frame moved the enemy.
      at_distance(e, c.distance);
      run_frames(e, 1);
    }
    EXPECT_EQ(e->step, 2);
    auto* layers = static_cast<MotionControllerLayers*>(act::controller(e));
    EXPECT_EQ(motion_track_layer(layers, 0)->motion, c.motion) << c.distance;
    EXPECT_EQ(e->hit_param, 0);
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

// The counter leaves reaction 34 for action 5. At distance 221 it takes parameter 4, and the guard
// timer ends with it although it started at 100.
TEST_F(Em2b, TheDeflectedReactionCountersFromFrameFifty) {
  EnemyObject* e = make(0x209);
  ASSERT_NE(e, nullptr);
  enemytest::FakeMotion motion({{0xcd, 80, {}}});
  ASSERT_TRUE(motion.install(e));
  enemy_state_set(e, 3, 34, 0);
  e->busy = 1;
  work(e).guard_timer = 100;
  e->coll_flags |= 3;
  RandomScript r;
  int frames = 0;
  // Ends when the reaction hands over; 80 is the motion's whole length, so a counter that never
  // comes still ends the loop.
  while (e->sub_state == 34 && frames < 80) {
    at_distance(e, 221.0f);
    r.rand({0, 0, 0, 0, 0, 0, 0, 0});  // a near target would counter with record 3
    run_frames(e, 1);
    ++frames;
  }
  EXPECT_GE(frames, 50);
  EXPECT_LE(frames, 52);
  EXPECT_EQ(low_word(e), word(2, 5, 4));
  EXPECT_EQ(e->busy, 1);
  EXPECT_EQ(work(e).guard_timer, 0);
}

// 255 is an open window and 254 a shut one. In the guard break (35) it opens at 300 but not at 100
// or 400, and difficulty 3 keeps it shut at 300 too.
TEST_F(Em2b, TheWindowOpensInTheGuardBreakAndTheSpecialModeExceptOnTheHardest) {
  struct Case {
    uint8_t difficulty;
    bool special;
    uint8_t sub_state;
    float distance;
    uint8_t want;
  } cases[] = {
      {0, false, 35, 300.0f, 255}, {0, false, 35, 100.0f, 254}, {0, false, 35, 400.0f, 254},
      {0, false, 33, 300.0f, 254}, {0, true, 0, 3000.0f, 254},  {3, false, 35, 300.0f, 254},
  };
  for (const Case& c : cases) {
    EnemyObject* e = make(0x209, c.difficulty);
    ASSERT_NE(e, nullptr);
    enemy_state_set(e, 3, c.sub_state, 0);
    e->position = player->position;
    // The real position is far away while target_distance holds the case's value. The default test
    // therefore stays shut, and an open answer can only come from em2b's own rule.
    e->position.x += 3000.0f;
    e->target_distance = c.distance;
    special_mode(c.special);
    EXPECT_EQ(enemy_strike_window_test(e), 254) << "the default stays shut here";
    EXPECT_EQ(enemy_strike_window(e), c.want)
        << int(c.difficulty) << " sub " << int(c.sub_state) << " at " << c.distance;
    special_mode(false);
    obj_destroy(e);
    obj_remove_marked_all();
  }
  // The special mode near the player.
  for (uint8_t d : {0, 3}) {
    EnemyObject* e = make(0x209, d);
    ASSERT_NE(e, nullptr);
    e->position = player->position;
    e->position.x += 100.0f;
    special_mode(true);
    // The state was not set here, so the special mode and the short distance open the window by
    // themselves.
    EXPECT_EQ(enemy_strike_window(e), d == 3 ? 254 : 255) << int(d);
    special_mode(false);
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

// Each frame starts from the speed the action started with and adds up the previous frame's
// event bits in their order.
TEST_F(Em2b, MotionEventsChangeThePlaybackSpeedOfTheRunningAction) {
  // From 0x100, bit 0x80 adds 0x80, and 0x20 on top takes 0x40 off again, which gives 0x140 for
  // 0xa0. The bits of 0x70 take off 0xe0 together; with 0x80 as well, 0xf0 ends at 0x60 below the
  // base.
  struct Case {
    uint32_t key;
    int32_t speed;
  } cases[] = {{0x80, 0x180}, {0xa0, 0x140}, {0x70, 0x100 - 0xe0}, {0xf0, 0x100 - 0x60}};
  for (const Case& c : cases) {
    EnemyObject* e = make(0x209);
    ASSERT_NE(e, nullptr);
    std::vector<uint32_t> keys(60, c.key);
    // The action starts without events, so its starting speed is stored before any bit changes it.
    keys[0] = keys[1] = 0;
    enemytest::FakeMotion motion({{0x54, 60, keys}});
    ASSERT_TRUE(motion.install(e));
    auto* layers = static_cast<MotionControllerLayers*>(act::controller(e));
    enemy_state_set(e, 2, 0, 0);
    e->busy = 0;
    e->think_mode = 2;
    e->think_sub = 2;  // thinks nothing
    // Several frames carry the same bits, so a speed built on the previous frame's result instead
    // of the stored base would have drifted from the expected value.
    run_frames(e, 8);
    EXPECT_EQ(work(e).base_speed, 0x100);
    EXPECT_EQ(motion_get_speed(layers, 0), c.speed) << std::hex << c.key;
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

}  // namespace
