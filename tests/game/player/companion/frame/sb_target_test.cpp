// Companion targeting: the throttle, the aim and view limits, flying targets and the facing
// test, with enemies of the program's own class 2 in the manager's list.
#include <gtest/gtest.h>

#include <cmath>

#include "class/c_pause.h"
#include "companion_world.h"
#include "game/player/sb_target.h"

namespace {

using sbtest::CompanionWorld;

// Angles here have 4096 units to a full turn, so a radian is 4096 / (2 * pi) = 651.8986 units;
// 1024 is a quarter turn and 2048 a half.
constexpr float kUnitsPerAngle = 651.8986f;

class CompanionTarget : public CompanionWorld {
 protected:
  // A companion set up and in its main routine, kind 0, with the given engage range.
  SbWork* companion(float x, float z, float range) {
    SbWork* w = make_sb(0, x, 0, z);
    if (w == nullptr) return nullptr;
    step(w);
    w->sb.engage_range = range;
    w->sb.retarget_count = kSbRetargetFrames;  // the next update is a full one
    return w;
  }
  EnemyObject* enemy(uint8_t kind, float x, float y, float z, uint8_t variant = 0) {
    EnemyObject* e = make_enemy(kind, variant);
    if (e == nullptr) return nullptr;
    e->routine = kRoutineMain;
    e->position = Vec4{x, y, z, 1};
    return e;
  }
  // Yaw 0 looks along +z.
  static void face(GameObject* o, float x, float z) {
    // x goes first to atan2, so the angle is measured from +z. The mask wraps negative yaws into 0
    // to 4095: a point straight along -x gives about -1024, stored as about 3072.
    o->angles.y =
        int16_t(int32_t(std::atan2(x - o->position.x, z - o->position.z) * kUnitsPerAngle) & 0xfff);
  }
};

TEST_F(CompanionTarget, WithNoEnemyAFullUpdateRunsEveryNinthFrameAndFollowsThePlayer) {
  SbWork* w = make_sb(2, 300, 0, 0);
  ASSERT_NE(w, nullptr);
  step(w);
  std::vector<int> full;
  for (int f = 1; f <= 27; ++f) {
    // The player moves one unit a frame, so the distance matches 300 - f only on a frame that
    // measured it anew; a value left from an earlier frame differs by at least 1.
    player->position.x = float(f);
    sb_target_update(w);
    if (w->sb.player_dist == std::fabs(300.0f - float(f))) full.push_back(f);
  }
  EXPECT_EQ(full, (std::vector<int>{9, 18, 27}));
  EXPECT_EQ(w->target.get(), player);
  EXPECT_EQ(w->target_point.get(), &player->position);
  EXPECT_EQ(w->sb.routing, 0);
  EXPECT_EQ(w->sb.enemy.get(), nullptr);
}

TEST_F(CompanionTarget, AnEngagedCandidateIsAimedAtUpToFiveThousandAway) {
  struct Case {
    float distance;
    // The limit is exclusive: at 4999 the enemy is aimed at, at exactly 5000 no longer.
    bool aimed;
  } cases[] = {{4999.0f, true}, {5000.0f, false}};
  for (const Case& c : cases) {
    // With one enemy near the player the scan measures from the player: the enemy is 10 from
    // it and `distance` from the character.
    SbWork* w = companion(c.distance - 10.0f, 0, 500.0f);
    ASSERT_NE(w, nullptr);
    EnemyObject* e = enemy(1, -10.0f, 0, 0);
    ASSERT_NE(e, nullptr);
    w->sb.lone_enemy = 1;
    w->sb.engaged = 1;
    sb_target_update(w);
    // The candidate is kept as the enemy at both distances. Past the limit just the aim falls back
    // to the player, and the ready flag is cleared.
    EXPECT_EQ(w->sb.enemy.get(), e) << c.distance;
    EXPECT_EQ(w->target.get(), c.aimed ? static_cast<GameObject*>(e) : player) << c.distance;
    EXPECT_EQ(w->target_point.get(), c.aimed ? &e->position : &player->position);
    if (!c.aimed) EXPECT_EQ(w->sb.enemy_ready, 0);
    // Both classes are emptied so that the next case's scan meets a single enemy.
    destroy_class(2);
    destroy_class(kSbClass);
  }
}

TEST_F(CompanionTarget, NotEngagedAnEnemyInViewStaysReadyUpToAThousandAndIsNotKept) {
  struct Case {
    float distance;
    // This limit is inclusive, unlike the aim limit of 5000: exactly 1000 is still ready. The
    // engage range of 2000 is well above both distances, so it does not decide the result.
    uint8_t ready;
  } cases[] = {{1000.0f, 1}, {1001.0f, 0}};
  for (const Case& c : cases) {
    SbWork* w = companion(0, 0, 2000.0f);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(enemy(1, 0, 0, c.distance), nullptr);
    sb_target_update(w);
    EXPECT_EQ(w->sb.enemy_ready, c.ready) << c.distance;
    EXPECT_EQ(w->sb.enemy.get(), nullptr) << c.distance;
    EXPECT_EQ(w->target.get(), player);
    destroy_class(2);
    destroy_class(kSbClass);
  }
}

TEST_F(CompanionTarget, AFacedFlyingEnemyWinsOverANearerGroundEnemyAndIsReadyAtOnce) {
  SbWork* w = companion(0, 0, 2000.0f);
  ASSERT_NE(w, nullptr);
  w->sb.engaged = 0;
  EnemyObject* ground = enemy(1, 0, 0, 100.0f);
  // It is about 559 away (500 along z, 250 up) against the ground enemy's 100, so it can win by
  // being a faced flying target but not by distance.
  EnemyObject* flying = enemy(41, 0, 250.0f, 500.0f);
  ASSERT_TRUE(ground && flying);
  face(w, 0, 500.0f);
  sb_target_update(w);
  EXPECT_EQ(w->sb.enemy.get(), flying);
  EXPECT_EQ(w->target.get(), flying);
  EXPECT_EQ(w->sb.enemy_ready, 1);
  // Turned away it is no flying target: the nearer enemy is chosen.
  w->angles.y = 2048;
  w->sb.retarget_count = kSbRetargetFrames;
  // An enemy chosen while not engaged is not kept unless it is a flying target, so the ground
  // enemy would not show in sb.enemy without this.
  w->sb.engaged = 1;
  sb_target_update(w);
  EXPECT_EQ(w->sb.enemy.get(), ground);
}

TEST_F(CompanionTarget, TheScanSkipsWhatItMayNotChooseAndKeepsTheFirstOfEqualDistances) {
  SbWork* w = companion(0, 0, 2000.0f);
  ASSERT_NE(w, nullptr);
  w->sb.engaged = 1;
  // This one and the dying one are nearer than the two at 100, so either would win the scan if it
  // were not skipped.
  EnemyObject* never = enemy(38, 0, 0, 50.0f);
  EnemyObject* dying = enemy(1, 0, 0, 60.0f);
  dying->state = 4;
  EnemyObject* first = enemy(2, 100.0f, 0, 0);
  EnemyObject* second = enemy(3, -100.0f, 0, 0);
  ASSERT_TRUE(never && dying && first && second);
  sb_target_update(w);
  EXPECT_EQ(w->sb.enemy.get(), first);
  // With one enemy near the player there is no exclusion test, but kind 38 still stays out.
  w->sb.lone_enemy = 1;
  w->sb.retarget_count = kSbRetargetFrames;
  sb_target_update(w);
  EXPECT_EQ(w->sb.enemy.get(), first);
}

TEST_F(CompanionTarget, TheFacingTestComparesTheTwoYawsUnwrapped) {
  // The result is 2 when the plain difference of the yaws is 0 or above 2672, and 1 for the
  // differences tried from 1423 to 2672. It is not taken round the circle: 0 against 1423 and 0
  // against 2673 are both 1423 units apart on the circle, yet give 1 and 2.
  struct Case {
    int16_t own, other;
    uint8_t result;
  } cases[] = {{100, 4000, 2}, {1000, 3500, 1}, {0, 2048, 1}, {0, 0, 2},
               {0, 1423, 1},   {0, 2672, 1},    {0, 2673, 2}, {2673, 0, 2}};
  SbWork* w = companion(0, 0, 500.0f);
  EnemyObject* e = enemy(1, 0, 0, 0);
  ASSERT_TRUE(w && e);
  for (const Case& c : cases) {
    // The enemy is put 300 units straight ahead along the companion's own yaw, so the position
    // part of the test holds in each case and the result depends on the two yaws alone.
    const float a = float(c.own) / kUnitsPerAngle;
    e->position = Vec4{std::sin(a) * 300.0f, 0, std::cos(a) * 300.0f, 1};
    w->angles.y = c.own;
    e->angles.y = c.other;
    EXPECT_EQ(sb_facing_test(w, e), c.result) << c.own << " " << c.other;
  }
  // Not facing the other's position at all.
  w->angles.y = int16_t(w->angles.y + 1024);
  EXPECT_EQ(sb_facing_test(w, e), 0);
}

TEST_F(CompanionTarget, TheCountOfEnemiesNearThePlayerMakesALoneEnemyWhateverTheHp) {
  SbWork* w = companion(0, 0, 500.0f);
  ASSERT_NE(w, nullptr);
  // The count runs with this counter at 0, while sb_target_update does its full pass at
  // kSbRetargetFrames, the value companion() leaves here.
  w->sb.retarget_count = 0;
  ASSERT_NE(enemy(1, 100, 0, 0), nullptr);
  EnemyObject* flying = enemy(41, 900, 0, 0);  // near within 1000
  ASSERT_NE(flying, nullptr);
  ASSERT_NE(enemy(1, 600, 0, 0), nullptr);  // beyond the range
  ASSERT_NE(enemy(39, 10, 0, 0), nullptr);  // never counted
  struct Case {
    int32_t hp;
    // The index rises by 3 with each lower band of the player's hp: 50 and up gives 1, 30 to 49
    // gives 4, below 30 gives 7. These are the values for two near enemies.
    int32_t index;
  } cases[] = {{100, 1}, {50, 1}, {49, 4}, {30, 4}, {29, 7}};
  for (const Case& c : cases) {
    player->hp = c.hp;
    EXPECT_EQ(sb_enemy_count_near_player(w, 500.0f), c.index) << c.hp;
    EXPECT_EQ(w->sb.near_enemies, 2u);
    EXPECT_EQ(w->sb.lone_enemy, 0);
  }
  // State 4 takes the flying enemy out of the count. The hp is still 29 from the last case, so one
  // near enemy gives 6 where two gave 7.
  flying->state = 4;
  EXPECT_EQ(sb_enemy_count_near_player(w, 500.0f), 6);
  EXPECT_EQ(w->sb.near_enemies, 1u);
  EXPECT_EQ(w->sb.lone_enemy, 1);
  // Between full updates the count is left alone.
  w->sb.retarget_count = 3;
  // The flying enemy could be counted again, so a fresh count would give 2; the 1 checked below is
  // the old value.
  flying->state = 0;
  sb_enemy_count_near_player(w, 500.0f);
  EXPECT_EQ(w->sb.near_enemies, 1u);
}

TEST_F(CompanionTarget, AnSb03OfVariantOneIsEveryOtherCompanionsCandidate) {
  SbWork* w = companion(0, 0, 2000.0f);
  ASSERT_NE(w, nullptr);
  w->sb.engaged = 1;
  ASSERT_NE(enemy(1, 0, 0, 100.0f), nullptr);
  // At 3000 it is beyond both the ordinary enemy at 100 and the engage range of 2000, so neither
  // distance nor range explains its being chosen.
  SbWork* duelist = make_sb(3, 0, 0, 3000.0f);
  ASSERT_NE(duelist, nullptr);
  duelist->sub = 1;
  sb_target_update(w);
  EXPECT_EQ(w->sb.enemy.get(), duelist);
  EXPECT_EQ(w->target.get(), duelist);
}

TEST_F(CompanionTarget, TheSb03FollowChoiceTakesTheFirstAllyNotOfKindsThreeFourOrSix) {
  SbWork* w = make_sb(3, 0, 0, 0);
  // Kind 4 stands nearer than the ally, 50 against 300, and is made before it, so it would be
  // taken if its kind were not passed over.
  SbWork* small = make_sb(4, 50, 0, 0);
  SbWork* ally = make_sb(2, 0, 0, 300.0f);
  ASSERT_TRUE(w && small && ally);
  player->position = Vec4{0, 0, -400.0f, 1};
  sb_target_ally(w);
  EXPECT_EQ(w->sb.enemy.get(), player);
  EXPECT_EQ(w->sb.enemy_ready, 1);
  EXPECT_EQ(w->sb.ally.get(), ally);
  EXPECT_FLOAT_EQ(w->sb.ally_dist, 300.0f);
  EXPECT_EQ(w->target.get(), player);
  EXPECT_FLOAT_EQ(w->sb.player_dist, 400.0f);
  // The ally is found and measured without this flag too; the flag moves the aim from the player
  // to the ally.
  w->sb.follow_ally = 1;
  sb_target_ally(w);
  EXPECT_EQ(w->target.get(), ally);
  EXPECT_EQ(w->target_point.get(), &ally->position);
}

TEST_F(CompanionTarget, UnderTheSetCountRuleTheLastEnemyOfASetKeepsTheFirstCompanionsNotReady) {
  struct Case {
    bool rule;
    int enemies;
    uint8_t ready;
  } cases[] = {{false, 1, 1}, {true, 1, 0}, {true, 2, 1}};
  // The word outlives the test, so it is saved here and put back at the end for the tests that
  // follow.
  const uint32_t word_a = state_word_a();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rule " << c.rule << ", enemies " << c.enemies);
    // Bit 0x200 switches the rule. It is set or cleared outright, so a case does not depend on the
    // word's starting value.
    state_word_a() = c.rule ? word_a | 0x200 : word_a & ~0x200u;
    SbWork* w = companion(0, 0, 2000.0f);
    ASSERT_NE(w, nullptr);
    // The enemies stand at 500 and 600, inside the view limit of 1000. The nearest is at 500 in
    // every case, so the last two cases differ just in how many enemies are left.
    for (int i = 0; i < c.enemies; ++i) ASSERT_NE(enemy(1, 0, 0, 500.0f + 100.0f * i), nullptr);
    sb_target_update(w);
    EXPECT_EQ(w->sb.enemy_ready, c.ready);
    destroy_class(2);
    destroy_class(kSbClass);
  }
  state_word_a() = word_a;
}

}  // namespace
