// em0a: life by area and difficulty, the thinks' draws, the armour and break gauge of the first
// form, the drop of area 0xC04 and the form change.
#include "game/special/em0a.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/enemy_tables.h"
#include "game/flow/progress.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "special_harness.h"

namespace {

using enemytest::g_seams;
using specialtest::FlagWatch;
using specialtest::RandomScript;
using specialtest::SpecialHit;

constexpr uint32_t kChangeFlag = 3075;

class Em0a : public specialtest::SpecialWorld {
 protected:
  void SetUp() override {
    SpecialWorld::SetUp();
    game_flag_clear(3073);
    game_flag_clear(kChangeFlag);
    spec_ = chain_spec(21);
  }
  EnemyObject* make(uint16_t area, uint8_t difficulty = 0) {
    Make m{0x0a};
    m.area = area;
    m.difficulty = difficulty;
    m.position = {0, 0, 2000, 1};
    m.model = &spec_;
    EnemyObject* e = make_special(m);
    if (e != nullptr) run_frames(e, 1);  // the class routine's init
    return e;
  }
  static Em0aWork& work(GameObject* e) {
    return reinterpret_cast<Em0aLayout*>(e->extra_work.get())->work;
  }
  static uint32_t word3(const GameObject* e) { return state_word(e) & 0xffffff; }
  static constexpr uint32_t w(uint8_t s, uint8_t sub, uint8_t p) {
    return uint32_t(s) | uint32_t(sub) << 8 | uint32_t(p) << 16;
  }
  fixture::ModelChunkSpec spec_;
};

TEST_F(Em0a, LifeAndBreakGaugeByAreaAndDifficulty) {
  struct Case {
    uint16_t area;
    uint8_t difficulty;
    int32_t hp;  // 0: the parameter record's draw stands
    int16_t gauge;
  } cases[] = {
      {0xc04, 3, 12000, 6000}, {0x309, 0, 4000, 1500}, {0xb81, 2, 8000, 3600},
      {0xba3, 1, 6500, 2400},  {0x209, 1, 0, 500},
  };
  for (const Case& c : cases) {
    EnemyObject* e = make(c.area, c.difficulty);
    ASSERT_NE(e, nullptr) << std::hex << c.area;
    EXPECT_EQ(work(e).break_gauge, c.gauge) << std::hex << c.area;
    EXPECT_EQ(e->hp, e->hp_max);
    if (c.hp != 0) {
      EXPECT_EQ(e->hp, c.hp) << std::hex << c.area;
    } else {
      const auto& row = EnemyParamTable[0x0a].hp[c.difficulty];
      EXPECT_NE(std::find(std::begin(row), std::end(row), e->hp), std::end(row)) << e->hp;
    }
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

TEST_F(Em0a, MiddleRangeDrawOfTheOtherAreasFollowsItsWeights) {
  EnemyObject* e = make(0xb81);
  ASSERT_NE(e, nullptr);
  std::map<uint32_t, int> counts;
  RandomScript r;
  for (uint32_t v = 0; v < 32; ++v) {
    work(e).situation = 0;
    work(e).range_band = 1;
    r.rand({v});
    em0a_think_normal(e);
    EXPECT_EQ(e->think_param, 2);
    ++counts[word3(e)];
  }
  const std::map<uint32_t, int> want = {{w(2, 0, 1), 3}, {w(2, 0, 5), 5}, {w(2, 2, 3), 6},
                                        {w(2, 2, 4), 5}, {w(2, 2, 5), 6}, {w(2, 2, 6), 3},
                                        {w(1, 0, 4), 4}};
  EXPECT_EQ(counts, want);
}

TEST_F(Em0a, BelowHalfLifeTheFirstFormRoarsAtEveryRange) {
  EnemyObject* e = make(0x309);
  ASSERT_NE(e, nullptr);
  for (uint32_t situation : {0u, 0x800u}) {
    for (uint8_t band = 0; band < 3; ++band) {
      work(e).situation = situation;
      work(e).range_band = band;
      e->hp = e->hp_max / 2 - 1;
      enemy_state_set(e, 0);
      em0a_think_first(e);
      EXPECT_EQ(word3(e), w(5, 3, 0)) << int(band) << " " << situation;
      e->hp = e->hp_max / 2;
      em0a_think_first(e);
      EXPECT_NE(word3(e), w(5, 3, 0)) << "at half it still fights";
    }
  }
}

// Light hits only push the enemy and count; the fourth, with the count above 2, lands on the
// armour although volume 0 carries no armour mark.
TEST_F(Em0a, ThreeLightHitsMakeTheNextArmoured) {
  EnemyObject* e = make(0x309);
  ASSERT_NE(e, nullptr);
  const int16_t gauge = work(e).break_gauge;
  for (int i = 0; i < 3; ++i) {
    receive(e, SpecialHit{player, 10, 0});
    EXPECT_EQ(em0a_hit(e), 1);
    EXPECT_EQ(e->state, 0) << "a light hit only pushes";
  }
  EXPECT_EQ(work(e).hit_count, 3);
  ASSERT_EQ(e->hit_volumes[0]->flags & 0x8u, 0u);
  const int32_t hp = e->hp;
  e->stun = 801;
  SpecialHit h{player, 40, 0};
  h.side = 2;
  receive(e, h);
  EXPECT_EQ(em0a_hit(e), -1);
  EXPECT_EQ(word3(e), w(2, 2, 2));
  EXPECT_EQ(e->stun, 0);
  EXPECT_EQ(e->hp, hp) << "the armour takes no life";
  EXPECT_EQ(work(e).break_gauge, gauge - 40);
  EXPECT_EQ(work(e).hit_count, 0);
}

TEST_F(Em0a, ArmouredHitsByStunAndSide) {
  struct Case {
    uint16_t stun;
    uint8_t side;
    uint32_t word;
  } cases[] = {
      {801, 0, w(2, 2, 0)},
      {801, 3, w(2, 2, 1)},
      {800, 2, w(3, 33, 2)},
      {0, 3, w(3, 33, 1)},
  };
  EnemyObject* e = make(0x309);
  ASSERT_NE(e, nullptr);
  for (const Case& c : cases) {
    work(e).hit_count = 3;
    e->stun = c.stun;
    SpecialHit h{player, 1, 0};
    h.side = c.side;
    receive(e, h);
    EXPECT_EQ(em0a_hit(e), -1);
    EXPECT_EQ(word3(e), c.word) << c.stun << " " << int(c.side);
  }
}

TEST_F(Em0a, ABrokenGaugeLeadsIntoTheChange) {
  EnemyObject* e = make(0x309);
  ASSERT_NE(e, nullptr);
  work(e).hit_count = 3;
  work(e).break_gauge = 0;
  receive(e, SpecialHit{player, 1, 0});
  EXPECT_EQ(em0a_hit(e), -1);
  EXPECT_EQ(word3(e), w(5, 2, 0));
  EXPECT_LT(work(e).break_gauge, 0);
}

TEST_F(Em0a, GrabAllowedByDifficultyAndForm) {
  for (uint8_t d : {0, 2}) {
    EnemyObject* e = make(0x309, d);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(em0a_grab_allowed(e), 1);
    e->number |= kEm0aSecondForm;
    EXPECT_EQ(em0a_grab_allowed(e), d == 0 ? 1 : 0);
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

}  // namespace
