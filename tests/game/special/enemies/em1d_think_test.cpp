// em1d's think phases with scripted draws: the summon, the three ranged moves of a rotation and
// the never-repeating ranged moves after it, and the transformed phase's opening dives.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/enemy/core/enemy_object.h"
#include "game/player/character_records.h"
#include "game/special/em1d.h"
#include "special_harness.h"

namespace {

constexpr uint32_t kSummon = 0x0405;
// The ranged moves R0, R1, R2 as the state words they store.
constexpr uint32_t kRanged[3] = {0x00000805, 0x000d0002, 0x000c0002};

class Em1dThink : public specialtest::SpecialWorld {
 protected:
  EnemyObject* make() {
    Make m{0x1d};
    m.area = 0x111;
    m.position = {11804, 10249, 11796, 1};
    EnemyObject* e = make_special(m);
    if (e != nullptr) run_frames(e, 1);
    return e;
  }
  static uint32_t word(const EnemyObject* e) { return state_word(e); }
  // The ranged move the state word is, or -1.
  static int ranged(const EnemyObject* e) {
    for (int k = 0; k < 3; ++k)
      if (state_word(e) == kRanged[k]) return k;
    return -1;
  }
  specialtest::RandomScript random;
};

TEST_F(Em1dThink, PhaseZeroSummonsWhenNoMinionIsLeft) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  Em1dWork* w = em1d_work(e);
  w->minion_count = 0;
  w->minion_reserve = 1;
  pl_block_of(player)->player_flags &= ~0x8000u;
  for (float d : {100.0f, 550.0f, 900.0f}) {
    e->target_distance = d;
    random.seed(uint32_t(d));
    em1d_think_phase0(e);
    EXPECT_EQ(word(e), kSummon) << d;
  }
  // With the player's flag set it fights on: a walk from afar.
  pl_block_of(player)->player_flags |= 0x8000u;
  e->target_distance = 900;
  em1d_think_phase0(e);
  EXPECT_EQ(word(e), 0x00050001u);
  // No reserve either: phase 1 begins with a walk.
  w->minion_reserve = 0;
  em1d_think_phase0(e);
  EXPECT_EQ(e->think_sub, 1);
  EXPECT_EQ(e->think_param, 0);
  EXPECT_EQ(word(e), 0x00050001u);
}

TEST_F(Em1dThink, PhaseOneOpensWithOneRotationOfTheRangedMoves) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  const int expected[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
  for (uint32_t first = 0; first < 3; ++first) {
    enemy_think_set(e, 1, 1);
    e->target_angle = uint16_t(e->angles.y & 0xfff);
    e->target_distance = 200;
    random.rand({first});
    std::vector<int> moves;
    for (int i = 0; i < 3; ++i) {
      em1d_think_phase1(e);
      moves.push_back(ranged(e));
    }
    EXPECT_EQ(moves, std::vector<int>(expected[first], expected[first] + 3)) << first;
    EXPECT_EQ(random.rand_draws(), 1u) << "one draw chooses the rotation";
    EXPECT_EQ(e->think_param, 12);
  }
}

TEST_F(Em1dThink, PhaseOneOutsideTheFacingDivesFirst) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  enemy_think_set(e, 1, 1);
  e->target_angle = uint16_t((e->angles.y + 2048) & 0xfff);
  em1d_think_phase1(e);
  EXPECT_EQ(word(e), 0x0105u);
  EXPECT_EQ(e->think_param, 1);
}

TEST_F(Em1dThink, AfterTheRotationARangedMoveNeverRepeats) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  e->think_param = 12;
  random.seed(7);
  em1d_choose_ranged(e);
  int last = ranged(e);
  ASSERT_GE(last, 0);
  EXPECT_EQ(e->think_param, 13 + last);
  std::set<int> seen{last};
  for (int i = 0; i < 40; ++i) {
    em1d_choose_ranged(e);
    const int now = ranged(e);
    ASSERT_GE(now, 0);
    EXPECT_NE(now, last) << i;
    EXPECT_EQ(e->think_param, 13 + now);
    seen.insert(now);
    last = now;
  }
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(Em1dThink, PhaseTwoOpensWithDiveSevenThenNine) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  enemy_think_set(e, 1, 2);
  random.seed(3);
  em1d_think(e);
  EXPECT_EQ(word(e), 0x0705u);
  em1d_think(e);
  EXPECT_EQ(word(e), 0x0905u);
  EXPECT_EQ(e->think_param, 2);
  EXPECT_EQ(random.rand_draws(), 0u);
}

}  // namespace
