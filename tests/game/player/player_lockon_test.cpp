// Lock-on: taking and dropping a lock, the button, the upkeep's priority rule, the search's
// range, line and score rules, and the facing toward the target.
#include <gtest/gtest.h>

#include <cmath>

#include "class/c_pause.h"
#include "game/enemy/core/enemy_tables.h"
#include "game/object/obj_angle_heading.h"
#include "game/player/player_lockon.h"
#include "player_world.h"

namespace {

constexpr uint32_t kMain = 0x80000000;
constexpr uint32_t kClose = 0x10000000;

class LockOnTest : public pltest::PlayerWorld {
 protected:
  // One search as the button asks for it this frame.
  void search_with_button() {
    b->player_flags |= kPlLockButtonHeld;
    b->lockon_flags = kLockSearch;
    pl_lockon_update(player);
  }
  GameObject* locked() { return b->lockon_target.get(); }
};

TEST_F(LockOnTest, SetTakesAGivenOrTheFirstLockableVolumeAndFailsWithoutChange) {
  GameObject* e = add_target(2, 5, Vec4{100, 0, 0, 1}, 0x0fffffff);
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(pl_lockon_set(player, e, -1)) << "no lock class in the word";
  EXPECT_FALSE(pl_lockon_set(player, e, 1)) << "past the count";
  EXPECT_FALSE(pl_lockon_set(player, nullptr, -1));
  EXPECT_EQ(b->lockon_flags, 0u);
  EXPECT_EQ(locked(), nullptr);

  e->hit_volumes[0].get()->flags = kMain;
  b->lockon_flags = 0x44;
  ASSERT_TRUE(pl_lockon_set(player, e, 0));
  EXPECT_EQ(b->lockon_flags, kLockOn);
  EXPECT_EQ(locked(), e);
  EXPECT_EQ(b->lock_volume.get(), e->hit_volumes[0].get());
  EXPECT_FLOAT_EQ(b->lock_dist, 100.0f);
  EXPECT_TRUE(pl_lockon_target_valid(player));

  GameObject* f = add_target(2, 5, Vec4{0, 0, 50, 1}, kMain);
  ASSERT_TRUE(pl_lockon_set(player, f, -1));
  EXPECT_EQ(b->lockon_previous.get(), e);
  EXPECT_EQ(pl_lockon_clear(player), f);
  EXPECT_EQ(b->lockon_previous.get(), f);
  EXPECT_EQ(b->lock_point.get(), nullptr);
  EXPECT_FALSE(pl_lockon_target_valid(player));
}

TEST_F(LockOnTest, ButtonReleaseKeepsTheLockOnlyForTheMotionOrTheKeepFlag) {
  GameObject* e = add_target(2, 5, Vec4{100, 0, 0, 1}, kMain);
  struct Case {
    uint32_t frame_flags, lock_flags;
    bool kept;
  } cases[] = {
      {0, 0, false}, {0x8000000, 0, true}, {0, kLockKeepOnRelease, true}, {0, kLockHeld, true}};
  for (const Case& k : cases) {
    ASSERT_TRUE(pl_lockon_set(player, e, 0));
    b->lockon_flags |= k.lock_flags;
    motion_frame_flags(k.frame_flags);
    b->player_flags |= kPlLockButtonHeld;
    pl_lockon_button(player, 0);
    EXPECT_EQ(b->player_flags & kPlLockButtonHeld, 0u);
    EXPECT_EQ(locked() == e, k.kept) << std::hex << k.frame_flags << " " << k.lock_flags;
  }
  pl_lockon_clear(player);
  pl_lockon_button(player, 0x200);
  EXPECT_EQ(b->lockon_flags, kLockSearch) << "holding the button asks for a search";
}

TEST_F(LockOnTest, NearestSearchRangeByTargetAndVolume) {
  struct Case {
    uint8_t cls;
    uint32_t attributes;
    float d;
    bool blocked;
    bool locks;
  } cases[] = {
      {5, kMain, 299, false, true},           {5, kMain, 301, false, false},
      {5, kMain | kClose, 269, false, true},  {5, kMain | kClose, 271, false, false},
      {2, kMain | kClose, 271, false, false}, {2, kMain, 4000, false, true},
      {2, kMain, 100, true, false},           {5, kMain, 100, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.cls) << " " << std::hex << k.attributes << std::dec
                                    << " d " << k.d << " blocked " << k.blocked);
    hit_volume_list_clear();
    pl_lockon_reset_all(player);
    GameObject* o = add_target(k.cls, 1, Vec4{k.d, 0, 0, 1}, k.attributes);
    ASSERT_NE(o, nullptr);
    pltest::g_collision.segment_result = k.blocked ? 1 : 0;
    search_with_button();
    EXPECT_EQ(locked() == o, k.locks);
    EXPECT_EQ(b->lockon_flags & kLockSearch, 0u);
  }
  // In area 0xa02 a stage object is in range at any distance.
  g_AreaState.area = 0xa02;
  hit_volume_list_clear();
  pl_lockon_reset_all(player);
  pltest::g_collision.segment_result = 0;
  GameObject* far = add_target(5, 1, Vec4{900, 0, 0, 1}, kMain);
  search_with_button();
  EXPECT_EQ(locked(), far);
}

// The strict search puts an enemy of a kind with flag 0x1000 last (11000) when its centre is less
// than 20 or more than 150 above the player: a farther enemy at the player's height is locked.
TEST_F(LockOnTest, StrictSearchPutsHeightFilteredEnemiesOutOfReachLast) {
  constexpr uint8_t kFiltered = 0x0c, kPlain = 0x05;
  ASSERT_TRUE(KindFlagTable[kFiltered] & 0x1000);
  ASSERT_FALSE(KindFlagTable[kPlain] & 0x1000);
  struct Case {
    float rise;
    bool near_locked;
  } cases[] = {{200, false}, {10, false}, {100, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.rise);
    hit_volume_list_clear();
    pl_lockon_reset_all(player);
    pltest::g_collision.segment_result = 0;
    const Vec4& p = player->position;
    auto* near = static_cast<EnemyObject*>(
        add_target(2, kFiltered, Vec4{p.x + 100, p.y + k.rise, p.z, 1}, kMain));
    auto* far =
        static_cast<EnemyObject*>(add_target(2, kPlain, Vec4{p.x + 900, p.y, p.z, 1}, kMain));
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    near->kind_flags = KindFlagTable[kFiltered];
    far->kind_flags = KindFlagTable[kPlain];
    b->player_flags |= kPlLockButtonHeld;
    b->lockon_flags = kLockSearch | kLockNearestStrict;
    pl_lockon_update(player);
    EXPECT_EQ(locked(), k.near_locked ? static_cast<GameObject*>(near) : far);
  }
}

TEST_F(LockOnTest, TakingALockSetsItsFacingTimerAndPriority) {
  GameObject* e = add_target(2, 5, Vec4{0, 0, 120, 1}, kMain, 4);
  b->lockon_flags = kLockSearch | kLockMakeHeld;
  b->player_flags |= kPlLockButtonHeld;
  pl_lockon_update(player);
  ASSERT_EQ(locked(), e);
  EXPECT_EQ(b->lockon_flags, kLockOn | kLockHeld);
  EXPECT_EQ(b->face_step, 144);
  EXPECT_EQ(b->face_left, 2048);
  EXPECT_EQ(b->prev_target_timer, 5);
  EXPECT_EQ(b->lock_priority, 4);
  EXPECT_FLOAT_EQ(b->lock_dist, 120.0f);
}

TEST_F(LockOnTest, FacingModeTakesNothingThatScoresZeroOrLess) {
  // Straight ahead beyond 400, where nearness adds nothing: priority 1 takes 9000 off 2048.
  GameObject* e = add_target(2, 5, Vec4{0, 0, 500, 1}, kMain, 1);
  b->lockon_flags = kLockSearch;
  pl_lockon_update(player);
  EXPECT_EQ(locked(), nullptr);
  EXPECT_EQ(b->lockon_flags, 0u) << "no request left pending";
  e->target_class = 3;
  b->lockon_flags = kLockSearch;
  pl_lockon_update(player);
  EXPECT_EQ(locked(), e);
}

TEST_F(LockOnTest, UpkeepDropsATargetWhosePriorityFellUnlessItStaysAboveTwo) {
  struct Case {
    uint8_t taken, now;
    bool kept;
  } cases[] = {{3, 2, false}, {4, 3, true}, {2, 1, false}, {3, 3, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.taken) << " -> " << int(k.now));
    hit_volume_list_clear();
    pl_lockon_reset_all(player);
    GameObject* e = add_target(2, 5, Vec4{0, 0, 100, 1}, kMain, k.taken);
    b->player_flags &= ~kPlLockButtonHeld;
    b->lockon_flags = kLockSearch;
    pl_lockon_update(player);  // the facing search takes it
    ASSERT_EQ(locked(), e);
    e->target_class = k.now;
    if (k.kept) {
      pl_lockon_update(player);
      EXPECT_EQ(locked(), e);
      EXPECT_EQ(b->lock_priority, k.taken);
      EXPECT_EQ(b->lockon_flags, kLockOn);
    } else {
      // The button's search that frame takes the same target again at its new priority.
      b->player_flags |= kPlLockButtonHeld;
      pl_lockon_update(player);
      EXPECT_EQ(b->lockon_previous.get(), e);
      if (k.now >= 1) {
        EXPECT_EQ(locked(), e);
        EXPECT_EQ(b->lock_priority, k.now);
      }
    }
  }
}

TEST_F(LockOnTest, PreviousTargetIsForgottenFiveFramesAfterTheLock) {
  GameObject* e = add_target(2, 5, Vec4{0, 0, 100, 1}, kMain);
  b->lockon_flags = kLockSearch;
  pl_lockon_update(player);
  ASSERT_EQ(locked(), e);
  pl_lockon_clear(player);
  for (int i = 0; i < 4; ++i) {
    pl_lockon_update(player);
    EXPECT_EQ(b->lockon_previous.get(), e) << i;
  }
  pl_lockon_update(player);
  EXPECT_EQ(b->lockon_previous.get(), nullptr);
}

TEST_F(LockOnTest, RightStickFlickSwitchesToTheTargetInItsDirection) {
  GameObject* ahead = add_target(2, 5, Vec4{0, 0, 100, 1}, kMain);
  GameObject* right = add_target(2, 5, Vec4{150, 0, 0, 1}, kMain);
  ASSERT_TRUE(pl_lockon_set(player, ahead, 0));
  b->player_flags |= kPlLockButtonHeld;
  b->stick_goal_r.flick = 1;
  b->stick_goal_r.goal_angle = 1024;  // toward +x
  pl_lockon_update(player);
  EXPECT_EQ(locked(), right);
  EXPECT_EQ(b->lockon_previous.get(), ahead);
  EXPECT_EQ(b->lockon_flags & kLockSwitch, 0u);
}

TEST_F(LockOnTest, FacingUpdateTurnsTowardTheLockedPoint) {
  GameObject* e = add_target(2, 5, Vec4{100, 0, 0, 1}, kMain);  // at yaw 1024 (or 1023)
  ASSERT_TRUE(pl_lockon_set(player, e, 0));
  player->angles.y = 0;
  b->face_step = 144;
  pl_lockon_face(player);
  pl_lockon_face_update(player);
  EXPECT_EQ(player->angles.y, 144) << "eased by half the turn, at most 144";
  EXPECT_EQ(b->face_step, 144);
  EXPECT_NE(b->face_left, 0);
  EXPECT_EQ(b->lockon_flags & kLockFace, 0u);
  player->angles.y = 1000;
  b->face_step = 144;
  pl_lockon_face(player);
  pl_lockon_face_update(player);
  EXPECT_EQ(player->angles.y, obj_angle_to_point(player, 100, 0)) << "within one step: faces it";
  EXPECT_EQ(b->face_left, 0);
}

// A running attack (hit kind 82) searches ahead: the front score takes the target straight
// ahead that the facing score, all for nearness, would pass over.
TEST_F(LockOnTest, ARunningAttackSearchesTheFrontNotTheFacing) {
  // 300 angle units off the yaw (z ahead) at 100; straight ahead at 250.
  const float side = 100.0f * std::sin(300.0f * 3.14159265f / 2048.0f);
  const float ahead = 100.0f * std::cos(300.0f * 3.14159265f / 2048.0f);
  GameObject* aside = add_target(2, 5, Vec4{side, 0, ahead, 1}, kMain, 3);
  GameObject* front = add_target(2, 5, Vec4{0, 0, 250, 1}, kMain, 3);
  struct Case {
    uint8_t action_code;
    GameObject* expected;
  };
  for (const Case& c : {Case{0, aside}, Case{82, front}, Case{6, aside}}) {
    SCOPED_TRACE(int(c.action_code));
    pl_lockon_clear(player);
    pl_actor(player)->action_code = c.action_code;
    b->lockon_flags = kLockSearch;
    pl_lockon_update(player);
    EXPECT_EQ(locked(), c.expected);
  }
}

// The search around the facing scores the stage's objects by how near the facing and how near
// they are, and by their priority: the best of them is taken wherever it comes in the list.
TEST_F(LockOnTest, TheSearchAroundTakesTheObjectNearestTheFacingAndThePlayer) {
  constexpr uint32_t kAround = 0x40000000;
  player->position = Vec4{0, 0, 0, 1};
  b->ref_point = {};
  player->angles.y = int16_t(obj_angle_to_point(player, 0, 100));  // facing +z
  struct Case {
    const char* name;
    Vec4 best, other;
    uint8_t best_priority, other_priority;
  } cases[] = {
      {"ahead and near before aside and far", {0, 0, 150, 1}, {450, 0, 0, 1}, 3, 3},
      {"near before far, both ahead", {0, 0, 150, 1}, {0, 0, 450, 1}, 3, 3},
      {"the higher priority at the same place", {0, 0, 150, 1}, {0, 0, 150, 1}, 4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hit_volume_pool()->active_count = 0;
    GameObject* best = add_target(5, 1, c.best, kAround, c.best_priority);
    GameObject* other = add_target(5, 1, c.other, kAround, c.other_priority);
    ASSERT_NE(best, nullptr);
    ASSERT_NE(other, nullptr);
    best->flags |= 0x4;
    other->flags |= 0x4;
    b->lockon_flags = kLockAround | kLockSearch;
    pl_lockon_search(player);
    EXPECT_EQ(locked(), best);
  }
}

// The facing search adds 3000 to a priority-4 target at any distance: a priority-3 target straight
// ahead beats it only with a nearness worth more than that, a tie keeps the one listed first.
TEST_F(LockOnTest, FacingSearchWeighsPriorityFourAgainstNearnessWorth3000) {
  struct Case {
    const char* what;
    float near_z;  // nearness (400 - z) x 30, truncated
    bool near_taken;
  } cases[] = {
      {"nearness 3001", 299.95f, true},
      {"nearness 3000", 300.0f, false},
      {"nearness 2998", 300.05f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* far = add_target(2, 5, Vec4{0, 0, 500, 1}, kMain, 4);
    GameObject* near = add_target(2, 5, Vec4{0, 0, c.near_z, 1}, kMain, 3);
    b->lockon_flags = kLockSearch;
    pl_lockon_update(player);
    EXPECT_EQ(locked(), c.near_taken ? near : far);
    pl_lockon_clear(player);
    for (GameObject* o : {far, near}) o->hit_volumes[0]->flags = 0;  // out of later searches
  }
}

// The stage-object search takes only volumes marked for it: a nearer object whose volume lacks
// the mark is passed over for one that has it.
TEST_F(LockOnTest, TheStageObjectSearchTakesOnlyVolumesMarkedForIt) {
  constexpr uint32_t kStage = 0x20000000;
  player->position = Vec4{0, 0, 0, 1};
  b->ref_point = {};
  player->angles.y = int16_t(obj_angle_to_point(player, 0, 100));  // facing +z
  hit_volume_pool()->active_count = 0;
  GameObject* unmarked = add_target(5, 1, Vec4{0, 0, 150, 1}, kMain | 0x40000000);
  GameObject* marked = add_target(5, 1, Vec4{0, 0, 250, 1}, kStage);
  ASSERT_NE(unmarked, nullptr);
  ASSERT_NE(marked, nullptr);
  unmarked->flags |= 0x4;
  marked->flags |= 0x4;
  b->lockon_flags = kLockClass2 | kLockSearch;
  pl_lockon_search(player);
  EXPECT_EQ(locked(), marked);
}

}  // namespace
