#include <gtest/gtest.h>

#include "class/c_system.h"
#include "enemy_harness.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"

namespace {

using enemytest::EnemyHarness;
using enemytest::g_seams;
using enemytest::KindSpec;
using enemytest::script_rand;

void nothing(GameObject*) {}
const KindSpec kStill{0x00, nothing, nothing, nothing};

bool listed(const GameObject* o) { return obj_list_find(uint32_t(obj_list_of(2)), o, nullptr); }

class EnemyDispose : public EnemyHarness {
 protected:
  void SetUp() override {
    EnemyHarness::SetUp();
    g_System.state_b = 0;
  }
  void TearDown() override {
    g_System.state_b = 0;
    EnemyHarness::TearDown();
  }
  // A dead enemy handed to routine 2, as a kind's death step leaves it.
  EnemyObject* body(uint8_t drop_index = 0) {
    EnemyObject* e = make_enemy(0x00, 0, &kStill);
    EXPECT_NE(e, nullptr);
    if (e == nullptr) return nullptr;
    frame();
    e->hp = -1;
    e->drop_index = drop_index;
    enemy_death_start(e);
    e->routine = kRoutineEnd;
    enemy_state_set(e, 0);
    return e;
  }
  // Frames until the enemy leaves the class list (at most `limit`); -1 when it stays.
  int32_t frames_to_free(EnemyObject* e, int32_t limit) {
    for (int32_t n = 1; n <= limit; ++n) {
      frame();
      if (!listed(e)) return n;
    }
    return -1;
  }
  // One dispose step by hand, and whether it reported done.
  static int32_t step(EnemyObject* e) { return enemy_dispose_step(e); }
};

TEST_F(EnemyDispose, CooperatingDissolveEndsInPhase8AndReportsDoneOnce) {
  EnemyObject* e = body(7);
  e->dispose.phase = 3;  // the copy was made and registered
  const int16_t length = fade_length(e);
  ASSERT_GT(length, 40);
  EXPECT_EQ(step(e), 0);
  EXPECT_EQ(e->dispose.phase, 4);
  EXPECT_EQ(dissolve_tries(e), 59) << "phase 4's count ran in the starting frame";
  e->dispose.phase = 5;  // the effect's first frame
  g_seams.feet_result = -1;
  int32_t frames = 0;
  while (e->dispose.phase == 5 && frames < 1000) {
    EXPECT_EQ(step(e), 0);
    ++frames;
  }
  EXPECT_EQ(e->dispose.phase, 6);
  EXPECT_GE(fade_count(e), length);
  EXPECT_TRUE(e->flags & kObjHidden);
  EXPECT_FALSE(e->flags & kObjCastsShadow);
  ASSERT_EQ(g_seams.indexed_drops.size(), 1u) << "made although the feet effect failed";
  EXPECT_EQ(e->drop_done, 1u);
  EXPECT_EQ(step(e), 0) << "phase 6 waits for the effect";
  e->dispose.phase = 7;  // the effect's last frame
  EXPECT_EQ(step(e), 0);
  EXPECT_EQ(e->dispose.phase, 8);
  EXPECT_FALSE(e->flags & kObjVisible);
  EXPECT_EQ(step(e), 1);
  EXPECT_EQ(g_seams.indexed_drops.size(), 1u);
  EXPECT_TRUE(g_seams.pickups.empty());
}

TEST_F(EnemyDispose, WithoutVertexCopyTheBodyFadesAfter60FramesAndIsFreed) {
  EnemyObject* e = body(3);
  ASSERT_EQ(e->model.get(), nullptr);
  frame(61);  // phase 0, then 60 failed tries
  EXPECT_EQ(e->dispose.phase, 9);
  EXPECT_FALSE(e->flags & kObjCastsShadow);
  // Alpha 128 down to 16 by 16 (the drop at 64), hidden, done, then routine 3's two frames.
  EXPECT_EQ(frames_to_free(e, 20), 7 + 1 + 1 + 2);
  EXPECT_EQ(g_seams.indexed_drops.size(), 1u);
}

TEST_F(EnemyDispose, DissolveThatNeverStartsStillEndsInTheFade) {
  EnemyObject* e = body(3);
  g_seams.dissolve_result = 0;
  e->dispose.phase = 3;
  frame(60);
  EXPECT_EQ(g_seams.dissolve_starts, 60u);
  EXPECT_EQ(e->dispose.phase, 9);
  EXPECT_GT(frames_to_free(e, 20), 0);
}

TEST_F(EnemyDispose, FadeDropsOnceAtAlpha64) {
  EnemyObject* e = body(3);
  e->dispose.phase = 9;
  const uint16_t alphas[] = {128, 112, 96, 80};
  for (uint16_t a : alphas) {
    EXPECT_EQ(fade_alpha(e), a);
    step(e);
  }
  EXPECT_TRUE(g_seams.indexed_drops.empty());
  step(e);
  EXPECT_EQ(g_seams.indexed_drops.size(), 1u);
  step(e);
  step(e);
  EXPECT_EQ(g_seams.indexed_drops.size(), 1u);
  EXPECT_EQ(fade_alpha(e), 16);
  EXPECT_EQ(step(e), 0);
  EXPECT_EQ(e->dispose.phase, 8);
}

class EnemyDrop : public EnemyDispose {
 protected:
  void SetUp() override {
    EnemyDispose::SetUp();
    rows5 = {objtest::test_row(5, 0xa3), objtest::end_row()};
    obj_descriptor_install(5, rows5.data());
    e = make_enemy(0x00, 0, &kStill);
    ASSERT_NE(e, nullptr);
    frame();
    e->hp = -1;
    e->hp_max = 300;
    e->last_hit = LastHitBlock{};
    // The player carries none of the items the drop weighs.
    for (int32_t c = 0; c < 3; ++c) {
      for (int32_t item = 352; item <= 361; ++item) item_count_set(item, c, 0);
      for (int32_t item : {250, 251, 252, 253, 254, 276}) item_count_set(item, c, 0);
    }
  }
  void TearDown() override {
    for (GameObject* p : pickups) obj_destroy(p);
    EnemyDispose::TearDown();
  }
  void lay_pickups(uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
      GameObject* p = obj_create(ObjectCreateParams{5, 0xa3, 1, 1, 0, 0, 0});
      ASSERT_NE(p, nullptr);
      pickups.push_back(p);
    }
  }
  EnemyObject* e = nullptr;
  std::vector<GameObject*> pickups;
};

struct NoDropCase {
  const char* name;
  uint32_t mode;
  uint16_t obj_flags, area;
  uint32_t kind_flags;
  uint8_t source;
  uint32_t pickups;
};

TEST_F(EnemyDrop, EveryNoDropCondition) {
  constexpr uint32_t kRule = 0x2000;
  const NoDropCase cases[] = {
      {"drops allowed", kRule, 0, 0x100, 0, 0, 3},
      {"mode 0x8000", kRule | 0x8000, 0, 0x100, 0, 0, 0},
      {"mode 0x1", kRule | 0x1, 0, 0x100, 0, 0, 0},
      {"event-held", kRule, kObjEventHeld, 0x100, 0, 0, 0},
      {"strong kind", kRule, 0, 0x100, 0x1, 0, 0},
      {"kind flag 0x400", kRule, 0, 0x100, 0x400, 0, 0},
      {"a companion's kill", kRule, 0, 0x100, 0, 1, 0},
      {"four pickups lie around", kRule, 0, 0x100, 0, 0, 4},
      {"area 0xc0d", kRule, 0, 0xc0d, 0, 0, 0},
      {"neither the rule nor game flag 287", 0, 0, 0x100, 0, 0, 0},
  };
  for (const NoDropCase& c : cases) {
    g_seams.pickups.clear();
    g_System.state_b = c.mode;
    e->flags = uint16_t((e->flags & ~kObjEventHeld) | c.obj_flags);
    g_AreaState.area = c.area;
    e->kind_flags = c.kind_flags;
    e->last_hit.owner_class = c.source;
    lay_pickups(c.pickups);
    script_rand({0, 0, 0, 0});
    enemy_drop_random_item(e);
    const bool allowed = c.name == cases[0].name;
    ASSERT_EQ(g_seams.pickups.size(), allowed ? 1u : 0u) << c.name;
    if (allowed) {
      // Difficulty-3 rows under the rule: key 4800 + 300 passes (5000, 2) on a draw of 0; entry
      // 0 of class 0's list.
      EXPECT_EQ(g_seams.pickups[0].item, 354) << c.name;
      EXPECT_EQ(g_seams.pickups[0].count, 1) << c.name;
    }
    for (GameObject* p : pickups) obj_destroy(p);
    pickups.clear();
    frame();
  }
}

TEST_F(EnemyDrop, SecondPassDrawsTheClassItemWithItsCount) {
  game_flag_set(287);
  game_record().difficulty = 0;
  // First pass: chance 10 of 32 fails on 31; second: chance 9 passes on 0, class 0 without flag
  // 349 takes 250, five of them.
  script_rand({31, 0});
  enemy_drop_random_item(e);
  ASSERT_EQ(g_seams.pickups.size(), 1u);
  EXPECT_EQ(g_seams.pickups[0].item, 250);
  EXPECT_EQ(g_seams.pickups[0].count, 5);

  g_seams.pickups.clear();
  e->last_hit.owner_kind = 2;
  script_rand({31, 0});
  enemy_drop_random_item(e);
  ASSERT_EQ(g_seams.pickups.size(), 1u);
  EXPECT_EQ(g_seams.pickups[0].item, 276);
  EXPECT_EQ(g_seams.pickups[0].count, 4);
}

TEST_F(EnemyDrop, RichSecondPassDrawsFromTheDifficultysList) {
  game_flag_set(287);
  game_flag_set(349);
  // Difficulty 0 holds two 251s, two 252s and 250 after; the harder lists one 252 fewer.
  struct Case {
    uint8_t difficulty;
    uint32_t draw;
    uint16_t item;
    uint8_t count;
  };
  const Case cases[] = {{0, 1, 251, 4}, {0, 2, 252, 4}, {0, 3, 252, 4}, {0, 4, 250, 5},
                        {0, 15, 250, 5}, {1, 1, 251, 4}, {1, 2, 252, 4}, {1, 3, 250, 5}};
  for (const Case& c : cases) {
    g_seams.pickups.clear();
    game_record().difficulty = c.difficulty;
    // The first pass fails on 31, the second passes on 0, then the list entry.
    script_rand({31, 0, c.draw});
    enemy_drop_random_item(e);
    ASSERT_EQ(g_seams.pickups.size(), 1u) << int(c.difficulty) << "/" << c.draw;
    EXPECT_EQ(g_seams.pickups[0].item, c.item) << int(c.difficulty) << "/" << c.draw;
    EXPECT_EQ(g_seams.pickups[0].count, c.count) << int(c.difficulty) << "/" << c.draw;
  }
}

TEST_F(EnemyDrop, LargeStockSaturatesInsteadOfWrapping) {
  g_System.state_b = 0x2000;
  e->hp_max = 900;
  // 33 of item 361 weigh 264: kept as 255 the bonus is 0 and the key 900 has chance 0; wrapped to
  // 8 it would take the 1200 bonus and pass (2000, 1).
  item_count_set(361, 0, 33);
  ASSERT_EQ(item_count(0, 361), 33);
  script_rand({0, 0});
  enemy_drop_random_item(e);
  EXPECT_TRUE(g_seams.pickups.empty());
  item_count_set(361, 0, 3);  // 24: bonus 400, key 1300, still below (2000, 1)
  script_rand({0, 0});
  enemy_drop_random_item(e);
  EXPECT_TRUE(g_seams.pickups.empty());
  item_count_set(361, 0, 1);  // 8: bonus 1200, key 2100 passes (2000, 1)
  script_rand({0, 0});
  enemy_drop_random_item(e);
  EXPECT_EQ(g_seams.pickups.size(), 1u);
  item_count_set(361, 0, 0);
}

}  // namespace
