// Kind sb00, the hero's computer-controlled form: the weapons it never fights with, the bow's
// shot at high enemies, the attack choice, the aim, the hit points it keeps and the ledge rule.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "enemy_harness.h"
#include "game/enemy/core/enemy_object.h"
#include "game/flow/progress.h"
#include "game/player/player_motion.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"
#include "game/player/sb00.h"
#include "game/player/sb_target.h"
#include "game/stage/area_state.h"
#include "hero_double_world.h"

namespace {

using sbtest::HeroDoubleWorld;

class Sb00Test : public HeroDoubleWorld {
 protected:
  void SetUp() override {
    HeroDoubleWorld::SetUp();
    weapon_models({0, 1, 2, 3, 4, 13, 14, 15, 57, 58});
  }
  // A placed sb00 with the weapon, past its init.
  SbWork* ready(uint8_t weapon, Vec4 at = Vec4{0, 0, 0, 1}) {
    SbWork* w = double_of(0, weapon);
    if (w == nullptr) return nullptr;
    w->position = at;
    step(w);
    return w;
  }
  static void aim(SbWork* w, GameObject* e) {
    w->sb.enemy = e;
    w->target = e;
    w->target_point = &e->position;
  }
};

TEST_F(Sb00Test, WithWeaponsOneTwoAndThreeItNeverFights) {
  for (uint8_t weapon : {13, 1, 2, 3}) {
    SCOPED_TRACE(int(weapon));
    SbWork* w = ready(weapon);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(enemy_at(0, 0, 150), nullptr);
    w->sb.retarget_count = kSbRetargetFrames;  // the targeting's full update this frame
    step(w);
    ASSERT_EQ(w->sb.enemy_ready, 1) << "an enemy ready within reach";
    if (weapon == 13) {
      EXPECT_EQ(w->sb.mode, 1) << "the fight starts";
    } else {
      EXPECT_EQ(w->sb.mode, 0);
      EXPECT_EQ(w->sb.sub_mode, 3);
      EXPECT_EQ(w->state, 0);
      EXPECT_EQ(w->sub_state, 0);
    }
    destroy_class(2);
    destroy_class(kSbClass);
  }
}

TEST_F(Sb00Test, AFacedEnemyHighAboveIsShotUnlessTheShotsWaitRunsOrItIsBehind) {
  SbWork* w = ready(13);
  ASSERT_NE(w, nullptr);
  EnemyObject* e = enemy_at(0, 300, 100);
  ASSERT_NE(e, nullptr);
  aim(w, e);
  ASSERT_TRUE(sb00_attack_pick(w));
  EXPECT_EQ(sb00_work(w)->attack_kind, 8);
  sb00_attack_start(w);
  EXPECT_EQ(pl_state_word(w), 0x202u);

  // While the wait after a shot runs the character goes back to the player.
  w->sb.no_air_timer = 10;
  w->sb.enemy_ready = 1;
  aim(w, e);
  EXPECT_FALSE(sb00_attack_pick(w));
  EXPECT_EQ(w->target.get(), static_cast<GameObject*>(player));
  EXPECT_EQ(w->sb.enemy_ready, 0);

  // Behind the character the same enemy gets no attack.
  w->sb.no_air_timer = 0;
  e->position = Vec4{0, 300, -100, 1};
  aim(w, e);
  enemytest::script_fast_random(0);  // column 0: kind 0, which the height then refuses
  EXPECT_FALSE(sb00_attack_pick(w));
  EXPECT_NE(sb00_work(w)->attack_kind, 8);
}

// The shot is for a faced enemy out of the strikes' reach: more than 150 above or below it, or
// more than 900 away across the ground.
TEST_F(Sb00Test, TheShotTakesAFacedEnemyPast150AboveOrBelowOr900Away) {
  SbWork* w = ready(13);
  ASSERT_NE(w, nullptr);
  struct Case {
    float y, z;
    bool shot;
  } cases[] = {{150, 100, false}, {151, 100, true}, {-150, 100, false}, {-151, 100, true},
               {0, 900, false},   {0, 901, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << " " << c.z);
    EnemyObject* e = enemy_at(0, c.y, c.z);
    ASSERT_NE(e, nullptr);
    aim(w, e);
    w->sb.no_air_timer = 0;
    enemytest::script_fast_random(0);
    sb00_attack_pick(w);
    EXPECT_EQ(sb00_work(w)->attack_kind == 8, c.shot);
    destroy_class(2);
  }
}

TEST_F(Sb00Test, TheShotRunsItsFourStepsAndKeepsFlyingEnemiesOutFor44Frames) {
  SbWork* w = ready(13);
  ASSERT_NE(w, nullptr);
  enemytest::FakeMotion motions({{4, 12, {}}, {5, 12, {}}, {6, 12, {}}, {1, 8, {}},
                                 {2, 8, {}}, {3, 8, {}}});
  ASSERT_TRUE(motions.install(w));
  Sb00Work* k = sb00_work(w);
  w->busy = 1;
  pl_state_word_set(w, 0x202);
  uint8_t drawn = 0, released = 0;
  for (int i = 0; i < 60 && w->busy != 0; ++i) {
    step(w);
    drawn |= k->bow.string_state == 1;
    released |= k->bow.string_state == 2;
    if (w->busy != 0) {
      EXPECT_EQ(k->show_extra, 1) << "the bow shows while it shoots";
    }
  }
  EXPECT_EQ(w->busy, 0);
  EXPECT_TRUE(drawn && released);
  EXPECT_EQ(k->bow.string_state, 0);
  EXPECT_EQ(k->show_extra, 0);
  EXPECT_EQ(w->sb.no_air_timer, 44);
}

TEST_F(Sb00Test, TheAttackChoiceGoesByTheEnemysRowTheRandomColumnAndTheReach) {
  SbWork* w = ready(14);
  ASSERT_NE(w, nullptr);
  EnemyObject* e = enemy_at(0, 0, 100);
  ASSERT_NE(e, nullptr);
  struct Case {
    uint32_t hit_state;  // 0 idle (row 0), 0x4 attacking (1), 0x40 (3), 0x2 down (4)
    uint8_t lone, column;
    float h;
    uint8_t kind_flag;
    uint8_t kind;
    bool attacks;
  };
  const Case cases[] = {
      {0x0, 0, 0, 100, 0, 0, true},     {0x0, 0, 6, 100, 0, 0xff, false},
      {0x0, 0, 21, 100, 0, 4, false},   {0x0, 0, 21, 100, 1, 4, true},
      {0x0, 0, 21, 230, 1, 4, false},   {0x0, 1, 5, 170, 0, 3, true},
      {0x0, 1, 5, 190, 0, 3, false},    {0x4, 0, 0, 100, 0, 5, false},
      {0x4, 1, 9, 100, 0, 6, false},    {0x40, 0, 0, 140, 0, 7, true},
      {0x40, 0, 0, 160, 0, 7, false},   {0x40, 1, 4, 100, 0, 0xff, false},
      {0x2, 1, 6, 200, 0, 2, true},     {0x2, 0, 23, 100, 0, 0xff, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.hit_state << std::dec << " lone "
                                      << int(c.lone) << " column " << int(c.column) << " h "
                                      << c.h);
    e->hit_state = c.hit_state;
    e->position = Vec4{0, 0, c.h, 1};
    w->sb.lone_enemy = c.lone;
    w->sb.kind_flag = c.kind_flag;
    aim(w, e);
    enemytest::script_fast_random(uint32_t(c.column) << 8);
    EXPECT_EQ(sb00_attack_pick(w), c.attacks);
    EXPECT_EQ(sb00_work(w)->attack_kind, c.kind);
  }
}

TEST_F(Sb00Test, TheComboOfEachWeaponAndOfTheOtherFightingWeapons) {
  struct Case {
    uint8_t weapon, kind;
    uint32_t word;
    uint8_t combo_left;
  };
  // 4, 57 and 58 take weapon 13's sequence and length.
  const Case cases[] = {{13, 0, 0x2, 2},     {14, 0, 0x10002, 1}, {15, 1, 0x20002, 2},
                        {13, 1, 0x2, 3},     {57, 0, 0x2, 2},     {58, 1, 0x2, 3},
                        {4, 0, 0x2, 2},      {15, 4, 0x502, 0},   {13, 8, 0x202, 0}};
  for (const Case& c : cases) {
    SbWork* w = ready(c.weapon);
    ASSERT_NE(w, nullptr);
    sb00_work(w)->attack_kind = c.kind;
    sb00_work(w)->combo_left = 0;
    sb00_attack_start(w);
    EXPECT_EQ(pl_state_word(w), c.word) << int(c.weapon) << " " << int(c.kind);
    EXPECT_EQ(sb00_work(w)->combo_left, c.combo_left) << int(c.weapon) << " " << int(c.kind);
    destroy_class(kSbClass);
  }
}

TEST_F(Sb00Test, TheAimsSideAndWeightFollowThePitch) {
  struct Case {
    float pitch;
    uint8_t side;
    float weight;
  };
  const Case cases[] = {{31.294f, 0, 0.5f},  {61.294f, 0, 1.0f},   {80.0f, 0, 1.0f},
                        {-43.7058f, 1, 1.0f}, {-70.0f, 1, 1.0f},   {1.294f, 1, 0.0f}};
  for (const Case& c : cases) {
    const Sb00Aim a = sb00_aim_of(c.pitch);
    EXPECT_EQ(a.side, c.side) << c.pitch;
    EXPECT_NEAR(a.weight, c.weight, 1e-4f) << c.pitch;
  }
  SbWork* w = ready(13);
  ASSERT_NE(w, nullptr);
  w->target = nullptr;
  const Sb00Aim none = sb00_aim_pitch(w);
  EXPECT_EQ(none.side, 0xff);
  EXPECT_EQ(none.weight, 0.0f);
}

TEST_F(Sb00Test, ATargetOnTheAimPointGivesALevelAimNotNaN) {
  SbWork* w = ready(13);
  ASSERT_NE(w, nullptr);
  EnemyObject* e = enemy_at(0, 0, 0);
  ASSERT_NE(e, nullptr);
  target_on_aim_point(w, e, 22);
  const Sb00Aim a = sb00_aim_pitch(w);
  EXPECT_FALSE(std::isnan(a.weight));
  EXPECT_EQ(a.side, 1);
  EXPECT_NEAR(a.weight, sb00_aim_of(0.0f).weight, 1e-6f);
}

TEST_F(Sb00Test, ItsHitPointsAre4736AtTheStartOfEveryFrame) {
  SbWork* w = ready(13);
  ASSERT_NE(w, nullptr);
  expect_hp_kept(w);
}

TEST_F(Sb00Test, InArea0x500ThePlayerOnTheLedgeSendsTheCharacterToItsTop) {
  struct Case {
    float player_y;
    float player_x;
    bool rule;
  };
  const Case cases[] = {{150.0f, 4623.0f, true}, {90.0f, 4623.0f, false}, {150.0f, 4900.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.player_y << " " << c.player_x);
    g_AreaState.area = 0x500;
    player->position = Vec4{c.player_x, c.player_y, 4245.0f, 1.0f};
    SbWork* w = ready(13, Vec4{4650.0f, 0.0f, 4250.0f, 1.0f});
    ASSERT_NE(w, nullptr);
    w->sb.retarget_count = kSbRetargetFrames;
    step(w);
    EXPECT_EQ(sb00_work(w)->ledge_rule, c.rule ? 1 : 0);
    const Vec4* t = w->target_point.get();
    ASSERT_NE(t, nullptr);
    if (c.rule) {
      EXPECT_FLOAT_EQ(t->x, 4738.0f);
      EXPECT_FLOAT_EQ(t->y, 399.0f);
      EXPECT_FLOAT_EQ(t->z, 4438.0f);
      EXPECT_EQ(w->state, 0) << "it stands while the rule holds";
    } else {
      EXPECT_FLOAT_EQ(t->x, c.player_x);
    }
    destroy_class(kSbClass);
  }
}

// Sub-mode 1 stays where it is and sub-mode 2 keeps to its home: an enemy ready starts the fight
// (mode 1 from staying, mode 2 from home), and away from home the character walks back first.
TEST_F(Sb00Test, StayingOrAtHomeAReadyEnemyStartsItsFightAndAwayFromHomeItWalksBack) {
  struct Case {
    const char* what;
    uint8_t sub_mode;
    float home_x;  // the character stands at 0
    bool enemy;
    uint8_t mode;
    uint32_t word;  // state, sub-state and step when no fight starts
  };
  const Case cases[] = {
      {"staying, an enemy ready", 1, 0, true, 1, 0},
      {"at home, an enemy ready", 2, 0, true, 2, 0},
      {"away from home", 2, 500, false, 0, 0x10101},
      {"away from home, an enemy ready", 2, 500, true, 0, 0x10101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SbWork* w = ready(13);
    ASSERT_NE(w, nullptr);
    if (c.enemy) ASSERT_NE(enemy_at(0, 0, 150), nullptr);
    w->number = w->sb.sub_mode = c.sub_mode;
    w->sb.home_point = Vec4{c.home_x, 0, 0, 1};
    w->sb.home_radius = 100.0f;
    w->sb.retarget_count = kSbRetargetFrames;  // the targeting's full update this frame
    step(w);
    ASSERT_EQ(w->sb.enemy_ready, c.enemy ? 1 : 0);
    EXPECT_EQ(w->sb.mode, c.mode);
    if (c.mode == 0) EXPECT_EQ(pl_state_word(w) & 0xffffff, c.word);
    destroy_class(2);
    destroy_class(kSbClass);
  }
}

// Placed in area 0x102 once flag 360 is set, it stands at the fixed point facing straight ahead;
// without the flag it keeps the way it faced.
TEST_F(Sb00Test, PlacedInTheFixedAreaWithItsFlagItFacesStraightAhead) {
  for (bool flag : {true, false}) {
    SCOPED_TRACE(flag);
    g_AreaState.area = 0x102;
    if (flag)
      game_flag_set(360);
    else
      game_flag_clear(360);
    SbWork* w = double_of(0, 13, 0, 127);  // not placed yet
    ASSERT_NE(w, nullptr);
    step(w);
    w->angles.x = 30, w->angles.y = 1000, w->angles.z = 20;
    w->number = 127;
    step(w);
    EXPECT_EQ(w->number, 16);
    EXPECT_EQ(w->angles.x, flag ? 0 : 30);
    EXPECT_EQ(w->angles.y, flag ? 0 : 1000);
    EXPECT_EQ(w->angles.z, flag ? 0 : 20);
    destroy_class(kSbClass);
  }
  game_flag_clear(360);
  g_AreaState.area = 0;
}

// The placement pose: the motion its placement word names (bank in the high byte), from the
// motion's first frame, holding the character still and busy.
TEST_F(Sb00Test, ThePlacementPosePlaysThePlacedMotionFromItsFirstFrame) {
  struct Start {
    uint32_t id, blend, frame;
  };
  static std::vector<Start> starts;
  starts.clear();
  SbWork* w = ready(13);
  ASSERT_NE(w, nullptr);
  sb00_work(w)->idle_motion = 0x1234;
  w->busy = 0;
  pl_state_word_set(w, 0x300);
  const PlMotionStartFn previous =
      pl_motion_start_swap([](GameObject*, uint32_t id, uint32_t blend, uint32_t frame, uint32_t) {
        starts.push_back({id, blend, frame});
        return 1u;
      });
  sb00_state_step(w);
  sb00_state_step(w);
  pl_motion_start_swap(previous);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].id, 0x1234u);
  EXPECT_EQ(starts[0].blend, 8u);
  EXPECT_EQ(starts[0].frame, 0u);
  EXPECT_EQ(w->busy, 1);
  EXPECT_EQ(sb_block(w)->collide_flags, 3u);
}

// Following, the character runs past 300 from the player, walks past 150 and stands within.
TEST_F(Sb00Test, FollowingItRunsPast300WalksPast150AndStandsCloser) {
  struct Case {
    float distance;
    uint32_t word;  // state, sub-state and step
  };
  const Case cases[] = {{301.0f, 0x10101}, {300.0f, 0x1}, {151.0f, 0x1}, {150.0f, 0x0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    SbWork* w = ready(13, Vec4{0, 0, c.distance, 1});
    ASSERT_NE(w, nullptr);
    w->angles.y = player->angles.y = 0;
    w->busy = 0;
    w->sb.retarget_count = kSbRetargetFrames;  // the targeting's full update this frame
    step(w);
    ASSERT_EQ(w->sb.mode, 0);
    ASSERT_FLOAT_EQ(w->sb.player_dist, c.distance);
    EXPECT_EQ(pl_state_word(w) & 0xffffff, c.word);
    destroy_class(kSbClass);
  }
}

// With the player behind it and facing the other way, the character turns round first, at any
// distance.
TEST_F(Sb00Test, FollowingAPlayerBehindItFacingTheOtherWayItTurnsRoundFirst) {
  for (float distance : {100.0f, 400.0f}) {
    SCOPED_TRACE(distance);
    SbWork* w = ready(13, Vec4{0, 0, distance, 1});
    ASSERT_NE(w, nullptr);
    w->angles.y = 0;
    player->angles.y = 2048;
    w->busy = 0;
    w->sb.retarget_count = kSbRetargetFrames;
    step(w);
    ASSERT_EQ(w->sb.mode, 0);
    EXPECT_EQ(pl_state_word(w) & 0xffffff, 0x20201u);
    player->angles.y = 0;
    destroy_class(kSbClass);
  }
}

// The counter against a character of class 1 or kind 3 that is not reeling (states 10 and 11):
// at once while the player is stunned near it, else by the draw once the wait has run out.
TEST_F(Sb00Test, TheCounterComesWhileThePlayerIsStunnedNearOrByTheDrawAfterTheWait) {
  struct Case {
    const char* what;
    uint8_t kind, state;
    bool stunned;
    float distance;
    uint16_t wait;
    uint32_t draw;
    bool counter;
    uint16_t wait_after;
  };
  const Case cases[] = {
      {"stunned player, near", 3, 0, true, 200.0f, 5, 1 << 8, true, 5},
      {"the target reels (10)", 3, 10, true, 200.0f, 5, 1 << 8, false, 5},
      {"the target reels (11)", 3, 11, true, 200.0f, 5, 1 << 8, false, 5},
      {"the target in state 9", 3, 9, true, 200.0f, 5, 1 << 8, true, 5},
      {"stunned player, 249 away", 3, 0, true, 249.0f, 5, 1 << 8, true, 5},
      {"stunned player, 250 away", 3, 0, true, 250.0f, 5, 1 << 8, false, 4},
      {"the wait runs", 3, 0, false, 200.0f, 1, 0, false, 0},
      {"the draw hits", 3, 0, false, 200.0f, 0, 0, true, 90},
      {"the draw misses", 3, 0, false, 200.0f, 0, 1 << 8, false, 0},
      {"an enemy of another kind", 1, 0, true, 200.0f, 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SbWork* w = ready(13);
    EnemyObject* e = make_enemy(c.kind);
    ASSERT_TRUE(w && e);
    e->state = c.state;
    w->target = e;
    w->target_distance = c.distance;
    player->state = c.stunned ? 19 : 0;
    sb00_work(w)->counter_wait = c.wait;
    enemytest::script_fast_random(c.draw);
    EXPECT_EQ(sb00_counter_check(w), c.counter);
    EXPECT_EQ(sb00_work(w)->counter_wait, c.wait_after);
    destroy_class(2);
    destroy_class(kSbClass);
  }
  player->state = 0;
}

// While it draws and while it looses the shot the character turns toward its goal, 36 a frame;
// putting the arrow to the string and aiming it do not turn it.
TEST_F(Sb00Test, TheShotTurnsTowardTheGoalWhileItDrawsAndLooses) {
  SbWork* w = ready(13);
  ASSERT_NE(w, nullptr);
  enemytest::FakeMotion motions(
      {{4, 12, {}}, {5, 12, {}}, {6, 12, {}}, {1, 8, {}}, {2, 8, {}}, {3, 8, {}}});
  ASSERT_TRUE(motions.install(w));
  EnemyObject* e = enemy_at(0, 0, -1000);  // behind it
  ASSERT_NE(e, nullptr);
  w->angles.y = 0;
  w->sb.targeting_off = 1;  // the target stays where the test puts it
  aim(w, e);
  w->busy = 1;
  pl_state_word_set(w, 0x202);
  int turning = 0;
  for (int i = 0; i < 60 && w->busy != 0; ++i) {
    const uint8_t at = w->parameter;  // the shot's step
    const int16_t yaw = w->angles.y;
    step(w);
    const int turned = std::abs((((w->angles.y - yaw) & 0xfff) + 2048) % 4096 - 2048);
    if (at == 1 || at >= 3) {
      EXPECT_EQ(turned, 36) << "step " << int(at);
      ++turning;
    } else {
      EXPECT_EQ(turned, 0) << "step " << int(at);
    }
  }
  EXPECT_EQ(w->busy, 0);
  EXPECT_GT(turning, 0);
}

// In the fight with no attack to make it closes in: running (either way by the draw) from
// farther than 350, at the fight run within it, and past 200 it stands ready; once no enemy
// is ready it is back to its sub-mode, standing.
TEST_F(Sb00Test, TheFightClosesInByTheDistanceAndEndsStandingWhenNoEnemyIsReady) {
  struct Case {
    uint8_t ready;
    float distance;
    uint32_t draw;
    uint32_t word;
  };
  const Case cases[] = {{1, 400.0f, 0x100, 0x10101}, {1, 400.0f, 0, 0x10103},
                        {1, 350.0f, 0x100, 0x10103}, {1, 201.0f, 0x100, 0x10103},
                        {1, 200.0f, 0x100, 0x3},     {0, 400.0f, 0x100, 0x0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.ready) << " " << c.distance << " " << c.draw);
    SbWork* w = ready(13);
    EnemyObject* e = enemy_at(0, 0, c.distance);
    ASSERT_TRUE(w && e);
    aim(w, e);
    w->number = 5;
    w->sb.mode = 1;
    w->sb.engaged = 1;
    w->sb.enemy_ready = c.ready;
    w->sb.place_weapon = 0;  // no attack to pick
    w->target_distance = c.distance;
    w->angles.y = e->angles.y = 0;
    pl_state_word_set(w, 0x20201);
    enemytest::script_fast_random(c.draw);
    sb00_mode_fight(w);
    EXPECT_EQ(pl_state_word(w), c.word);
    EXPECT_EQ(w->sb.mode, c.ready ? 1 : 0);
    EXPECT_EQ(w->sb.sub_mode, c.ready ? 0 : 5);
    destroy_class(2);
    destroy_class(kSbClass);
  }
}

}  // namespace
