// em1d's frame made the program's way: its set-up by difficulty, the hit handler's damage floor,
// weakened fall, death, grab and flinches, the yaw flip of a reaction, the minion summons and the
// command counter em30 reads.
#include "game/special/em1d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "class/c_pause.h"
#include "em1d_world.h"
#include "game/enemy/core/enemy_object.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/record/game_record.h"
#include "special_harness.h"

namespace {

using enemytest::g_seams;

using em1dtest::Em1d;
using em1dtest::kMinion;

TEST_F(Em1d, InitByDifficulty) {
  struct Case {
    uint8_t difficulty;
    int32_t hp;
    uint8_t reserve;
  } cases[] = {{0, 80000, 2}, {1, 120000, 8}, {2, 150000, 12}, {3, 190000, 16}};
  for (const Case& c : cases) {
    EnemyObject* e = make(c.difficulty);
    ASSERT_NE(e, nullptr) << int(c.difficulty);
    const Em1dWork* w = em1d_work(e);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(e->hp, c.hp);
    EXPECT_EQ(e->hp_max, c.hp);
    EXPECT_EQ(w->minion_reserve, c.reserve);
    EXPECT_EQ(w->command_taken, kEm1dNoCommand);
    EXPECT_EQ(e->think_mode, 1);
    EXPECT_EQ(e->hit_volume_count, kEm1dVolumes);
    EXPECT_EQ(e->effect_params[0], 38);
    EXPECT_EQ(e->effect_params[1], 12);
    EXPECT_EQ(e->effect_params[2], 12);
    EXPECT_EQ(em1d_loop_sound(), 0x1306080fu);
    // The body parts in slots 2-4 are numbered 1-3 for their volumes.
    for (uint8_t slot = 2; slot <= 4; ++slot)
      if (GameObject* part = e->children[slot].get()) EXPECT_EQ(part->number, slot - 1);
  }
}

TEST_F(Em1d, JointPointsNameJointsPairsAndOffsets) {
  EXPECT_EQ(Em1dJointPoints[0], 28u << 16 | 0x8000u);
  EXPECT_EQ(Em1dJointPoints[20], 14u << 16 | 0x8000u | 20u);
  EXPECT_EQ(Em1dJointPoints[21], 18u << 16 | 2u << 8 | 1u) << "joints 1 and 2";
  EXPECT_EQ(Em1dJointPoints[25], 20u << 16 | 14u << 8 | 10u) << "joints 10 and 14";
  EXPECT_EQ(Em1dJointPoints[31], 10u << 16 | 0x40u << 8 | 12u) << "joint 12, offset 0";
  EXPECT_EQ(Em1dJointPoints[38], 15u << 16 | 0x47u << 8 | 20u) << "joint 20, offset 7";
}

// 42 % of hp_max in whole hundredths: 33600 at difficulty 0.
TEST_F(Em1d, WeakenedFallBelowFortyTwoPercent) {
  struct Case {
    int32_t hp_after;
    uint32_t state_word;
  } cases[] = {{33599, 0x1403}, {33600, 0}};
  for (const Case& c : cases) {
    EnemyObject* e = make();
    ASSERT_NE(e, nullptr);
    e->hp = 40000;
    e->state = 0;
    const int32_t reacted = hit(e, 40000 - c.hp_after);
    EXPECT_EQ(e->hp, c.hp_after);
    EXPECT_EQ(state_word(e) & 0xffff, c.state_word) << c.hp_after;
    EXPECT_EQ(reacted, c.state_word != 0);
  }
}

TEST_F(Em1d, OnlyTheFinisherCanKill) {
  struct Case {
    uint8_t weapon;
    uint32_t flags, attr;
    bool dies;
  } cases[] = {
      {0, 0x2, 0, false},
      {58, 0, 0, false},
      {58, 0x2, 0, true},
      {58, 0, 0x80000000, true},
  };
  for (const Case& c : cases) {
    EnemyObject* e = make();
    ASSERT_NE(e, nullptr);
    pl_block_of(player)->weapon_kind = c.weapon;
    e->hp = 10000;
    hit(e, 90000, c.flags, c.attr);
    if (c.dies) {
      EXPECT_LT(e->hp, 0);
      EXPECT_EQ(state_word(e) & 0xffff, 0x1503u);
    } else {
      EXPECT_EQ(e->hp, 0) << int(c.weapon) << " " << c.flags;
      EXPECT_NE(e->last_hit.attack_flags & 0x4, 0u) << "the floor at 0";
    }
  }
}

TEST_F(Em1d, GrabWindowTakesTheHitWithoutDamage) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  Em1dWork* w = em1d_work(e);
  w->em1d_flags |= kEm1dGrabWindow;
  e->target_angle = uint16_t((e->angles.y + 700) & 0xfff);
  const int32_t hp = e->hp;
  EXPECT_EQ(hit(e, 5000), 0);
  EXPECT_EQ(e->hp, hp);
  EXPECT_EQ(state_word(e) & 0xffff, 0x0005u);
  EXPECT_EQ(pl_interact_object(player), e);

  // Outside 796 of the facing the hit lands.
  EnemyObject* f = make();
  em1d_work(f)->em1d_flags |= kEm1dGrabWindow;
  f->target_angle = uint16_t((f->angles.y + 900) & 0xfff);
  hit(f, 5000);
  EXPECT_EQ(f->hp, hp - 5000);
}

// Light flinches while the stun gauge runs over, the stagger at the limit (the count is raised
// before it is compared: at limit 3 two light flinches come first), the falls while down.
TEST_F(Em1d, FlinchesStaggerAndFalls) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  Em1dWork* w = em1d_work(e);
  const auto struck = [&](uint32_t flags) {
    e->stun = 700;
    e->state = 0;
    hit(e, 10, flags);
    return uint8_t(e->sub_state);
  };
  EXPECT_EQ(struck(0), 0);
  EXPECT_EQ(struck(0x100), 1) << "a strong one";
  EXPECT_EQ(struck(0), 2) << "the third is the stagger";
  EXPECT_EQ(w->flinch_count, 0);
  EXPECT_EQ(e->stun, 0);
  w->em1d_flags |= kEm1dDown;
  EXPECT_EQ(struck(0), 23);
  EXPECT_EQ(struck(0x100), 24);
  // No knock-down while the action says so: the hit is only heard.
  w->em1d_flags = kEm1dNoKnockdown;
  e->stun = 700;
  e->state = 0;
  EXPECT_EQ(hit(e, 10), 0);
  EXPECT_EQ(e->state, 0);
}

// A side hit's side becomes front (0) or back (1) by where the attacker stands.
TEST_F(Em1d, SideHitsFoldToFrontOrBack) {
  struct Case {
    uint8_t side;
    int32_t turn;  // of the yaw from facing the attacker
    uint8_t folded;
  } cases[] = {{2, 0, 0}, {3, 1000, 0}, {2, 2048, 1}, {3, 1100, 1}, {1, 0, 1}, {0, 2048, 0}};
  for (const Case& c : cases) {
    EnemyObject* e = make();
    ASSERT_NE(e, nullptr);
    player->position = Vec4{e->position.x + 300, e->position.y, e->position.z - 200, 1};
    e->angles.y =
        int16_t((obj_angle_to_point(e, player->position.x, player->position.z) + c.turn) & 0xfff);
    e->stun = 700;
    specialtest::SpecialHit h;
    h.attacker = player;
    h.damage = 10;
    h.side = c.side;
    receive(e, h);
    e->last_hit.param20 = uint32_t(-1);
    ASSERT_EQ(em1d_hit_handler(e), 1);
    EXPECT_EQ(e->last_hit.direction_class, c.folded) << int(c.side) << " " << c.turn;
  }
}

TEST_F(Em1d, DamageDoubledForAStrongKnockdown) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  e->last_hit.attack_flags = 0x100;
  e->stun = 700;
  EXPECT_EQ(em1d_damage_callback(e, 300), 600);
  e->stun = 600;
  EXPECT_EQ(em1d_damage_callback(e, 300), 300);
  e->stun = 700;
  e->last_hit.attack_flags = 0;
  EXPECT_EQ(em1d_damage_callback(e, 300), 300);
}

TEST_F(Em1d, AReactionDuringTheTurnSlashFlipsTheYaw) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  Em1dWork* w = em1d_work(e);
  e->angles.y = 0x300;
  w->em1d_flags |= kEm1dTurned;
  e->stun = 700;
  EXPECT_EQ(hit(e, 10), 1);
  EXPECT_EQ(e->angles.y, 0xb00);
  EXPECT_EQ(w->em1d_flags & kEm1dTurned, 0u);
}

TEST_F(Em1d, MinionsSpawnUpToFourFromTheReserve) {
  EnemyObject* e = make(1);
  ASSERT_NE(e, nullptr);
  Em1dWork* w = em1d_work(e);
  w->minion_reserve = 2;
  ASSERT_EQ(em1d_minions_spawn(e), 2u);
  EXPECT_EQ(minions(), 2u);
  EXPECT_EQ(w->minion_reserve, 0);
  std::vector<uint8_t> numbers;
  for (GameObject* o = obj_first(2); o != nullptr; o = obj_next())
    if (o->kind == kMinion) {
      numbers.push_back(enemy_of(o)->kind_bits);
      EXPECT_EQ(o->owner.get(), e);
      EXPECT_EQ(o->angles.y, e->angles.y);
    }
  EXPECT_EQ(numbers, (std::vector<uint8_t>{0, 1}));

  // One of them gone: the next summon takes the free number.
  for (GameObject* o = obj_first(2); o != nullptr; o = obj_next())
    if (o->kind == kMinion && enemy_of(o)->kind_bits == 0) obj_destroy(o);
  obj_remove_marked_all();
  w->minion_count = uint8_t(minions());
  w->minion_reserve = 2;
  EXPECT_EQ(em1d_minions_spawn(e), 3u);
  EXPECT_EQ(w->minion_reserve, 0);
  numbers.clear();
  for (GameObject* o = obj_first(2); o != nullptr; o = obj_next())
    if (o->kind == kMinion) numbers.push_back(enemy_of(o)->kind_bits);
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<uint8_t>{0, 1, 2}));

  // Four alive: nothing made, nothing spent.
  w->minion_count = 4;
  w->minion_reserve = 5;
  EXPECT_EQ(em1d_minions_spawn(e), 4u);
  EXPECT_EQ(w->minion_reserve, 5);
  EXPECT_EQ(minions(), 3u);
}

TEST_F(Em1d, AFailedCreationStillSpendsTheReserve) {
  EnemyObject* e = make(1, false);
  ASSERT_NE(e, nullptr);
  Em1dWork* w = em1d_work(e);
  w->minion_reserve = 3;
  EXPECT_EQ(em1d_minions_spawn(e), 0u);
  EXPECT_EQ(w->minion_reserve, 0);
  EXPECT_EQ(minions(), 0u);
}

TEST_F(Em1d, TheMainRecountsMinionsAndRunsTheCommandDown) {
  EnemyObject* e = make(1);
  ASSERT_NE(e, nullptr);
  Em1dWork* w = em1d_work(e);
  w->minion_reserve = 2;
  em1d_minions_spawn(e);
  em1d_command(e, 2, 5);
  EXPECT_EQ(w->command_taken, 0);
  run_frames(e, 1);
  EXPECT_EQ(w->minion_count, 2);
  EXPECT_EQ(w->command_timer, 1);
  run_frames(e, 2);
  EXPECT_EQ(w->command_timer, 0);
  EXPECT_EQ(w->minion_running, 2) << "both minions counted themselves after the recount";
  EXPECT_EQ(w->command_taken, 0x3) << "each took the command";
  em1d_command_end(e);
  EXPECT_EQ(w->command_taken, kEm1dNoCommand);
}

// The frame around the state steps: the camera preset once, the loop sound every frame, the
// step before each think, and states 2 and 3 standing still in the hit stop.
TEST_F(Em1d, FrameStepsAroundTheStates) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  Em1dWork* w = em1d_work(e);
  const auto loops = [] {
    size_t n = 0;
    for (const auto& s : g_seams.sounds) n += s.id == 0x1306080f && !s.stop;
    return n;
  };
  const size_t before = loops();
  run_frames(e, 3);
  EXPECT_EQ(loops() - before, 3u);
  EXPECT_NE(w->em1d_flags & kEm1dPreset, 0u);

  w->em1d_flags = 0xffff0000u | kEm1dSphereMoved | kEm1dWeakened;
  em1d_think_prepare(e);
  EXPECT_EQ(w->em1d_flags, kEm1dWeakened);

  // The walk and the grabbed step start; the attack and the reaction wait at their first step.
  for (uint8_t state : {1, 2, 3, 5}) {
    enemy_state_set(e, state, 0);
    e->busy = 1;
    e->hit_stop = 5;
    e->hits_taken = 0;
    run_frames(e, 1);
    EXPECT_EQ(state_word(e) == state, state == 2 || state == 3) << int(state);
  }
}

TEST_F(Em1d, NoCameraPresetDuringAScene) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  state_word_a() |= 0x40000000;
  run_frames(e, 2);
  EXPECT_EQ(em1d_work(e)->em1d_flags & kEm1dPreset, 0u);
  state_word_a() &= ~0x40000000u;
  run_frames(e, 1);
  EXPECT_NE(em1d_work(e)->em1d_flags & kEm1dPreset, 0u);
}

}  // namespace
