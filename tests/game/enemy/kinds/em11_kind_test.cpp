// em11 on the program's kind table: the haul's conversion at death by the hard hits, the escape
// that drops nothing, the kill of a snatching em11, the cling's drain on the player and its end
// when the em11 goes, the hold only for characters with motions, the loot limit by the
// placement byte, and its appearances.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "game/effect/effect_core.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/kinds/em11.h"
#include "game/enemy/kinds/em11_internal.h"
#include "game/enemy/kinds/em11_pending.h"
#include "game/part/part.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/record/game_record.h"
#include "kinds_fixture.h"

namespace {

using kindtest::KindWorld;
using kindtest::g_seams;
using kindtest::script_rand;

constexpr uint8_t kNoState = 9;  // a state without routines

class Em11Kind : public KindWorld {
 protected:
  void SetUp() override {
    KindWorld::SetUp();
    em11_player_fields(player) = Em11PlayerFields{};
  }
  EnemyObject* idle() {
    EnemyObject* e = spawn(kEm11Kind);
    if (e == nullptr) return nullptr;
    e->busy = 1;
    enemy_state_set(e, kNoState);
    return e;
  }
  static uint32_t sounds_of(uint32_t id) {
    uint32_t n = 0;
    for (const auto& s : g_seams.sounds) n += s.id == id && !s.stop;
    return n;
  }
  // Runs until the enemy leaves the routine main (or n frames).
  void until_ended(EnemyObject* e, uint32_t n = 200) {
    for (uint32_t i = 0; i < n && e->routine == kRoutineMain; ++i) run();
  }
};

struct DropCase {
  std::array<uint8_t, 6> before;
  uint8_t hit_mult;
  std::array<uint8_t, 6> after;
};

TEST_F(Em11Kind, TheHaulIsConvertedByTheHardHitsTaken) {
  const DropCase cases[] = {
      {{0, 0, 1, 0, 2, 0}, 0, {0, 0, 1, 0, 2, 0}}, {{0, 0, 1, 0, 2, 0}, 1, {0, 0, 1, 0, 2, 0}},
      {{0, 0, 1, 0, 2, 0}, 2, {0, 0, 1, 0, 2, 0}}, {{0, 0, 1, 0, 2, 0}, 3, {0, 0, 1, 0, 2, 0}},
      {{1, 1, 0, 0, 0, 0}, 0, {4, 0, 0, 0, 0, 0}}, {{1, 1, 0, 0, 0, 0}, 3, {7, 1, 0, 0, 0, 0}},
      {{0, 0, 0, 0, 1, 1}, 1, {0, 0, 0, 0, 12, 1}},
      // Saturated rather than wrapped: 100 x 3 is 255, not 44.
      {{100, 0, 0, 0, 0, 0}, 3, {7, 124, 0, 0, 0, 0}},
  };
  for (const DropCase& c : cases) {
    EnemyObject* e = idle();
    ASSERT_NE(e, nullptr);
    std::memcpy(e->drop_counts, c.before.data(), 6);
    em11_work(e)->hit_mult = c.hit_mult;
    em11_drop_convert(e);
    std::array<uint8_t, 6> got{};
    std::memcpy(got.data(), e->drop_counts, 6);
    EXPECT_EQ(got, c.after) << "hit_mult " << int(c.hit_mult) << " from " << int(c.before[0])
                            << "," << int(c.before[1]) << "," << int(c.before[4]);
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em11Kind, FourHardHitsLeaveTheMultiplierAtThreeAndAKillConvertsTheHaul) {
  EnemyObject* e = idle();
  ASSERT_NE(e, nullptr);
  e->hp = 100000;
  for (int i = 0; i < 4; ++i) {
    hit_from_player(e, 1, 0, 0x80000000);
    run();
  }
  EXPECT_EQ(em11_work(e)->hit_mult, 3);
  e->drop_counts[0] = 1;
  e->drop_counts[1] = 1;
  hit_from_player(e, 1000000, 0, 0x1000);
  run();
  EXPECT_EQ(e->drop_counts[0], 7);
  EXPECT_EQ(e->drop_counts[1], 1);
  until_ended(e);
  EXPECT_EQ(e->drop_done, 0u);
}

TEST_F(Em11Kind, AnEscapeEndsWithTheDropDoneAndNothingDropped) {
  EnemyObject* e = idle();
  ASSERT_NE(e, nullptr);
  e->drop_counts[0] = 5;
  enemy_state_set(e, 5, 0, 2);
  em11_work(e)->flags |= kEm11Escaping;
  e->turn_count = 118;
  run(2);
  EXPECT_NE(e->kind_flags & 0x400, 0u);
  until_ended(e);
  EXPECT_NE(e->routine, kRoutineMain);
  EXPECT_EQ(e->drop_done, 1u);
  EXPECT_NE(em11_work(e)->flags & kEm11Escaped, 0);
}

TEST_F(Em11Kind, AHitWhileSnatchingKillsAtOnceUnlessItKeepsTheEnemy) {
  for (uint32_t flags : {0u, 0x1000u}) {
    EnemyObject* e = idle();
    ASSERT_NE(e, nullptr);
    e->hp = 500;
    em11_work(e)->snatching = 1;
    hit_from_player(e, 0, 0, flags);
    EXPECT_EQ(em11_hit_step(e), 1);
    if (flags == 0) {
      EXPECT_EQ(e->hp, -1);
      EXPECT_EQ(e->sub_state, 32);
    } else {
      EXPECT_EQ(e->hp, 500);
    }
    EXPECT_EQ(em11_work(e)->snatching, 0);
    EXPECT_FALSE(em11_is_marked(e));
    enemy_remove(e);
    frame(2);
  }
}

class Em11Cling : public Em11Kind {
 protected:
  // A clinging em11: the player held in sub-state 2 with no pad activity.
  EnemyObject* clinging() {
    EnemyObject* e = idle();
    if (e == nullptr) return nullptr;
    CharacterBlock* b = pl_block_of(player);
    b->interact_object = emu::cptr<GameObject>(emu::to_addr(static_cast<GameObject*>(e)));
    b->input_analog_changed = 0;
    player->step = 2;
    return e;
  }
};

TEST_F(Em11Cling, AtDifficultyZeroTheDrainRunsSixTimesThenTheReleaseStarts) {
  game_record().difficulty = 0;
  EnemyObject* e = clinging();
  ASSERT_NE(e, nullptr);
  static_cast<ActorObject*>(player)->hp_max = 10000;
  static_cast<ActorObject*>(player)->hp = 10000;
  pl_block_of(player)->power = 0;
  g_seams.sounds.clear();
  std::vector<uint16_t> drained;
  uint32_t frames = 0;
  while (player->step == 2 && frames < 400) {
    const uint32_t before = sounds_of(0xc001102);
    em11_hold_cb(player);
    ++frames;
    if (sounds_of(0xc001102) != before) drained.push_back(em11_work(e)->tick_count);
  }
  EXPECT_EQ(drained, (std::vector<uint16_t>{32, 64, 96, 128, 160, 192}));
  EXPECT_EQ(frames, 201u);
  EXPECT_EQ(player->step, 6);
  EXPECT_EQ(e->drop_counts[0], 1) << "270 taken: one unit at 180";
  EXPECT_EQ(em11_work(e)->hp_taken, 90);
}

TEST_F(Em11Cling, WithAWeaponGaugeTheFirstDrainsTakeItThirtyFiveAtATime) {
  EnemyObject* e = clinging();
  ASSERT_NE(e, nullptr);
  CharacterBlock* b = pl_block_of(player);
  b->power = 1;
  b->gauge_max = 1000;
  b->gauge = 100;
  std::vector<uint16_t> taken;
  for (uint32_t n = 0; n < 3 * 32; ++n) {
    em11_drain_tick(e, player);
    if ((n + 1) % 32 == 0) taken.push_back(em11_work(e)->gauge_taken);
  }
  EXPECT_EQ(taken, (std::vector<uint16_t>{35, 70, 100}));
  EXPECT_EQ(e->drop_counts[2], 0);
}

TEST_F(Em11Cling, AnEm11RemovedWithoutDyingLetsThePlayerGo) {
  EnemyObject* e = clinging();
  ASSERT_NE(e, nullptr);
  em11_hold_cb(player);
  ASSERT_EQ(em11_player_fields(player).no_hit_frames, 2);
  em11_player_fields(player).body_flags = 0x2000;
  enemy_remove(e);
  frame(2);
  // The link still names the freed object.
  pl_block_of(player)->interact_object =
      emu::cptr<GameObject>(emu::to_addr(static_cast<GameObject*>(e)));
  EXPECT_EQ(em11_hold_cb(player), 1);
  EXPECT_EQ(pl_block_of(player)->interact_object.get(), nullptr);
  EXPECT_EQ(em11_player_fields(player).body_flags & 0x2000, 0u);
  EXPECT_EQ(em11_player_fields(player).no_hit_frames, 0) << "the hold's no-hit window ends with it";
}

// The landed snatch holds characters 0 and 1, whose motions the hold table has; the others
// are let be.
TEST_F(Em11Kind, ALandedSnatchHoldsOnlyTheCharactersWithHoldMotions) {
  for (uint8_t character : {0, 1, 2, 4}) {
    EnemyObject* e = idle();
    ASSERT_NE(e, nullptr);
    pl_block_of(player)->interact_object = {};
    player->kind = character;
    static_cast<ActorObject*>(player)->hp = 100;
    // The player faces the enemy.
    obj_set_yaw(player, obj_angle_to_point(player, e->position.x, e->position.z));
    PartObject* hand = part_create(e, 0x89, 0, 1, 0, 0, 0);
    ASSERT_NE(hand, nullptr);
    ASSERT_EQ(e->children[0].get(), hand);
    e->busy = 1;
    enemy_state_set(e, 2, 1, 1);
    hand->hits_dealt = 1;
    hand->struck = emu::cptr<GameObject>(emu::to_addr(player));
    hand->struck_volume_flags = 0;
    frame();
    const bool held = pl_block_of(player)->interact_object.get() == e;
    EXPECT_EQ(held, character < 2) << "character " << int(character);
    EXPECT_EQ(e->parameter, held ? 4 : 1) << "character " << int(character);
    pl_block_of(player)->interact_object = {};
    enemy_remove(e);
    frame(2);
  }
  player->kind = 0;
}

// A snatch that closes in without reaching the player gives up on its 120th frame.
TEST_F(Em11Kind, ASnatchThatNeverReachesThePlayerEndsOnItsHundredAndTwentiethFrame) {
  EnemyObject* e = idle();
  ASSERT_NE(e, nullptr);
  e->target = player;
  e->target_point = &player->position;
  e->sub_state = 1;
  e->parameter = 0;
  uint32_t frames = 0;
  while (frames < 300 && e->parameter != 2) {
    em11::snatch(e);
    ++frames;
  }
  EXPECT_EQ(frames, 120u);
  EXPECT_EQ(em11_work(e)->snatching, 0);
}

// The first hover coasts on with the speed it had and comes to rest before its 180-frame limit.
TEST_F(Em11Kind, TheFirstHoverCoastsToRestBeforeItsLimit) {
  EnemyObject* e = idle();
  ASSERT_NE(e, nullptr);
  e->target_point = &e->position;
  e->move_vel = Vec4{3.0f, 0.0f, 0.0f, 0.0f};
  e->sub_state = 0;
  e->parameter = 0;
  const float x0 = e->position.x;
  uint32_t frames = 0;
  while (frames < 300 && e->parameter != 2) {
    em11::state_hover(e);
    ++frames;
  }
  EXPECT_LT(frames, 180u);
  EXPECT_GT(e->position.x, x0 + 20.0f) << "it coasted on";
  EXPECT_EQ(e->move_vel.x, 0.0f);
}

TEST_F(Em11Kind, TheLootLimitOfAPlacementBytePastTheTableIsTheKindsOwnPick) {
  struct Case {
    uint8_t kind_bits, limit_index, loot;
    bool escapes;
  } cases[] = {
      {200, 0, 30, true},   // past the table: limit_index 0, limit 25
      {200, 6, 30, false},  // limit 33
      {4, 0, 30, false},    // entry 4 holds 39
      {4, 0, 40, true},
  };
  for (const Case& c : cases) {
    EnemyObject* e = idle();
    ASSERT_NE(e, nullptr);
    e->kind_bits = c.kind_bits;
    em11_work(e)->limit_index = c.limit_index;
    em11_work(e)->flags |= kEm11Ready;
    e->drop_counts[0] = c.loot;
    em11_think_loot(e);
    EXPECT_EQ(e->state == 5, c.escapes) << "kind_bits " << int(c.kind_bits) << " loot "
                                        << int(c.loot);
    enemy_remove(e);
    frame(2);
  }
}

// Each hover step starts by marking the em11 on the move, the think's sign that it is busy.
TEST_F(Em11Kind, EveryHoverStepStartsOnTheMove) {
  for (uint8_t step = 0; step < 3; ++step) {
    EnemyObject* e = idle();
    ASSERT_NE(e, nullptr);
    em11_work(e)->flags = kEm11Ready;
    e->sub_state = step;
    e->parameter = 0;
    em11::state_hover(e);
    EXPECT_NE(em11_work(e)->flags & kEm11Moving, 0) << "step " << int(step);
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em11Kind, TheAppearancesEndInTheirThinks) {
  struct Case {
    uint8_t spawn_mode, think_sub;
  } cases[] = {{0, 0}, {15, 3}};
  // The family-30 aura holders (a removed enemy's holder may still be waiting for its update).
  auto auras = [] {
    uint32_t n = 0;
    for (EffectInstance* f = g_EffectManager.active_head.get(); f; f = f->next.get())
      if (f->id == 0x001e0003u) ++n;
    return n;
  };
  area_effects({3});
  for (const Case& c : cases) {
    const uint32_t fx = auras();
    EnemyObject* e = spawn(kEm11Kind, c.spawn_mode);
    ASSERT_NE(e, nullptr);
    uint32_t n = 0;
    while (n < 600 && (e->state == 4 || e->think_sub == 2)) {
      run();
      ++n;
    }
    EXPECT_NE(e->state, 4);
    EXPECT_EQ(e->think_sub, c.think_sub);
    EXPECT_EQ(e->busy, 0);
    EXPECT_FLOAT_EQ(e->scale.x, 1.0f);
    EXPECT_EQ(auras(), fx + 1);
    EXPECT_NE(em11_work(e)->flags & kEm11Ready, 0);
    enemy_remove(e);
    frame(2);
  }
}

}  // namespace

namespace {

// Every hover and move step turns the em11 toward its target by the step's own rate a frame:
// the hovers slowly, the patrol a little faster, every other move at once.
TEST_F(Em11Kind, EachHoverAndMoveStepTurnsTowardTheTargetAtItsOwnRate) {
  struct Case {
    uint8_t state, sub;
    int32_t turn;
  } const cases[] = {{0, 0, 20},  {0, 1, 20},  {0, 2, 20}, {1, 0, 100}, {1, 1, 100}, {1, 2, 100},
                     {1, 3, 100}, {1, 4, 100}, {1, 5, 40}, {1, 6, 100}, {1, 7, 100}};
  for (const Case& c : cases) {
    EnemyObject* e = idle();
    ASSERT_NE(e, nullptr);
    // The target a quarter turn off its facing: no step closes that in one frame.
    player->position = e->position;
    player->position.x += 1000.0f;
    e->target = player;
    e->target_point = &player->position;
    e->sub_state = c.sub;
    e->parameter = 0;
    const int32_t before = e->angles.y;
    if (c.state == 0)
      em11::state_hover(e);
    else
      em11::state_move(e);
    const int32_t d = (e->angles.y - before) & 0xfff;
    EXPECT_EQ(std::min(d, 0x1000 - d), c.turn)
        << "state " << int(c.state) << " step " << int(c.sub);
    enemy_remove(e);
    frame(2);
  }
}

}  // namespace

namespace {

// The retreat flies away from the target no faster than 4.5 a frame on an axis: past it the
// speed is damped back.
TEST_F(Em11Kind, TheRetreatFliesAwayAtMostFourAndAHalfAFrame) {
  EnemyObject* e = idle();
  ASSERT_NE(e, nullptr);
  player->position = e->position;
  player->position.x += 1000.0f;
  e->target = player;
  e->target_point = &player->position;
  e->sub_state = 1;
  e->parameter = 0;
  const float x0 = e->position.x;
  float fastest = 0.0f;
  for (uint32_t n = 0; n < 150; ++n) {
    em11::state_move(e);
    fastest = std::max(fastest, std::fabs(e->move_vel.x));
  }
  EXPECT_LT(e->position.x, x0 - 300.0f) << "it flew away";
  EXPECT_LE(fastest, 4.5f);
  EXPECT_GT(fastest, 4.3f);
}

}  // namespace

namespace {

// At the end of a round of the patrol the next round's route is drawn: an odd draw takes the
// other route than an even one.
TEST_F(Em11Kind, ANewPatrolRoundTakesTheRouteOfItsDrawsLowBit) {
  std::vector<Vec4> next;
  for (const uint32_t draw : {0u, 1u, 2u, 3u}) {
    EnemyObject* e = idle();
    ASSERT_NE(e, nullptr);
    Em11Work* w = em11_work(e);
    w->patrol_index = 3;  // the round's last point, reached
    w->target_pt = e->position;
    e->sub_state = 5;
    e->parameter = 1;
    script_rand({draw});
    em11::state_move(e);
    ASSERT_EQ(w->patrol_index, 0);
    next.push_back(w->target_pt);
    enemy_remove(e);
    frame(2);
  }
  auto same = [](const Vec4& a, const Vec4& b) { return a.x == b.x && a.z == b.z; };
  EXPECT_TRUE(same(next[0], next[2]));
  EXPECT_TRUE(same(next[1], next[3]));
  EXPECT_FALSE(same(next[0], next[1])) << "the odd draw's route";
}

}  // namespace
