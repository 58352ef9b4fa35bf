// Kind sb05: the back-away that keeps its enemy at 300, the throws and their count, the close
// attack with the first kind-0x29 part, the pick-up and the flee from the player.
#include <gtest/gtest.h>

#include "enemy_harness.h"
#include "game/object/obj_angle_heading.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"
#include "game/player/sb05.h"
#include "game/player/sb_target.h"
#include "game/stage/area_state.h"
#include "hero_double_world.h"

namespace {

using sbtest::HeroDoubleWorld;

class Sb05Test : public HeroDoubleWorld {
 protected:
  // A placed sb05 past its init, with scripted motions for the rows.
  SbWork* ready() {
    SbCreateParams p{};
    p.kind = 5;
    p.weapon = 0xff;
    GameObject* o = sb_create(&p);
    if (o == nullptr) return nullptr;
    SbWork* w = sb_of(o);
    step(w);
    sb_block(w)->collide_flags = 3;  // standing where it is: the test world has no floor
    if (!motions.install(w)) return nullptr;
    return w;
  }
  EnemyObject* enemy_at(float x, float z) {
    EnemyObject* e = make_enemy(1);
    if (e == nullptr) return nullptr;
    e->routine = kRoutineMain;
    e->position = Vec4{x, 0.0f, z, 1.0f};
    return e;
  }
  // Frames until busy is 0, at most n.
  int frames_to_free(SbWork* w, int n) {
    for (int i = 1; i <= n; ++i) {
      step(w);
      if (w->busy == 0) return i;
    }
    return -1;
  }
  // A fight choice with the enemy at the distance straight ahead, faced.
  uint32_t fight_choice(SbWork* w, GameObject* e, float dist, uint32_t column) {
    e->position = Vec4{0.0f, 0.0f, dist, 1.0f};
    w->target = e;
    w->target_point = &e->position;
    w->target_distance = dist;
    w->sb.goal_angle = 0;
    w->angles.y = 0;
    w->sb.enemy_ready = 1;
    w->sb.routing = 0;
    w->sb.player_dist = 1000.0f;
    pl_state_word_set(w, 0x11);
    enemytest::script_fast_random(column << 8);
    sb05_sub_fight(w);
    return pl_state_word(w);
  }

  enemytest::FakeMotion motions{{{48, 10, {}},
                                 {55, 10, {}},
                                 {49, 10, {}},
                                 {50, 10, {}},
                                 {54, 40, {}},
                                 {7, 40, {}},
                                 {0, 10, {}},
                                 {1, 10, {}},
                                 {2, 10, {}},
                                 {8, 40, {}},
                                 {6, 40, {}},
                                 {152, 10, {}}}};
};

TEST_F(Sb05Test, TheBackAwayLastsUntilAMotionEndAfterItsWaitOrEndsWhenNoEnemyIsReady) {
  struct Case {
    uint32_t wait_index;  // 60, 120, 180, 0 frames
    bool enemy;
    int at_least, at_most;
  };
  const Case cases[] = {{3, true, 9, 11}, {0, true, 61, 72}, {2, false, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.wait_index << " " << c.enemy);
    SbWork* w = ready();
    ASSERT_NE(w, nullptr);
    if (c.enemy) {
      ASSERT_NE(enemy_at(0, 250), nullptr);
    }
    w->sb.enemy_ready = c.enemy ? 1 : 0;
    w->sb.engaged = 1;  // as the fight sub-mode leaves it
    w->sb.retarget_count = c.enemy ? kSbRetargetFrames : 0;
    w->busy = 1;
    pl_state_word_set(w, 0x40401);
    enemytest::script_fast_random(c.wait_index << 8);
    const int n = frames_to_free(w, 300);
    EXPECT_GE(n, c.at_least);
    EXPECT_LE(n, c.at_most);
    destroy_class(2);
    destroy_class(kSbClass);
  }
}

TEST_F(Sb05Test, NearerThan300ItBacksAwayAndFartherItThrowsWhileItHasThrownFewerThanFive) {
  SbWork* w = ready();
  EnemyObject* e = enemy_at(0, 350);
  ASSERT_TRUE(w && e);
  Sb05Work* k = sb05_work(w);
  g_AreaState.area = 0x00f;
  struct Case {
    float dist;
    uint8_t thrown;
    uint32_t column;  // below 8: the chance holds
    uint32_t word;
  };
  const Case cases[] = {
      {250.0f, 0, 0, 0x40401}, {299.0f, 0, 3, 0x40401}, {350.0f, 0, 0, 0x60202},
      {350.0f, 4, 7, 0x60202}, {350.0f, 5, 0, 0x2},     {350.0f, 0, 8, 0x1},
  };
  for (const Case& c : cases) {
    k->thrown_count = c.thrown;
    EXPECT_EQ(fight_choice(w, e, c.dist, c.column), c.word) << c.dist << " " << int(c.thrown);
  }
  // Elsewhere the throw also wants the player's state: without it, and with no part at its
  // feet, the character only idles.
  g_AreaState.area = 0x300;
  k->thrown_count = 0;
  EXPECT_EQ(fight_choice(w, e, 350.0f, 0), 0x10000u);
}

TEST_F(Sb05Test, AHitOfTheFirstStrikePartTurnsTheCloseAttackIntoItsHoldAndItsEnd) {
  for (const bool hit : {true, false}) {
    SCOPED_TRACE(hit);
    SbWork* w = ready();
    ASSERT_NE(w, nullptr);
    PartObject* strike = part_find(w, kSb05StrikeKind, 0);
    ASSERT_NE(strike, nullptr);
    w->busy = 1;
    pl_state_word_set(w, 0x2);
    step(w, 2);
    EXPECT_EQ(pl_current_motion(w), 0u);
    if (hit) {
      strike->hits_dealt = 1;
    }
    step(w);
    if (hit) {
      EXPECT_EQ(pl_current_motion(w), 1u) << "the hold at once";
      strike->hits_dealt = 0;
      for (int i = 0; i < 20 && pl_current_motion(w) == 1u; ++i) step(w);
      EXPECT_EQ(pl_current_motion(w), 152u);
    } else {
      for (int i = 0; i < 20 && pl_current_motion(w) == 0u; ++i) step(w);
      EXPECT_EQ(pl_current_motion(w), 2u);
    }
    destroy_class(4);
    destroy_class(kSbClass);
  }
}

TEST_F(Sb05Test, AThrowCountsWithoutAPartAndAPickUpAtZeroLeavesZero) {
  SbWork* w = ready();
  ASSERT_NE(w, nullptr);
  Sb05Work* k = sb05_work(w);
  k->thrown_count = 4;
  w->busy = 1;
  pl_state_word_set(w, 0x60202);
  ASSERT_GT(frames_to_free(w, 60), 0);
  EXPECT_EQ(k->thrown_count, 5);

  GameObject* part = obj_create(ObjectCreateParams{4, kSb05ThrownKind, 0, 9, 2, 0, 0});
  ASSERT_NE(part, nullptr);
  part->routine = kRoutineMain;
  part->position = w->position;
  k->thrown_count = 0;
  ASSERT_TRUE(sb05_find_part(w));
  w->busy = 1;
  pl_state_word_set(w, 0x60601);
  ASSERT_GT(frames_to_free(w, 60), 0);
  EXPECT_EQ(k->thrown_count, 0) << "not 255";
  EXPECT_EQ(part->routine, kRoutineEnd);
}

TEST_F(Sb05Test, ThePlayerHoldingTheLockOnClosePutsItToFlightAlsoFromItsIdle) {
  SbWork* w = ready();
  ASSERT_NE(w, nullptr);
  CharacterBlock* pb = pl_block_of(player);
  struct Case {
    float player_z;
    int16_t player_yaw;
    bool lock;
    bool flees;
  };
  const Case cases[] = {
      {200.0f, 2048, true, true},    // in front, facing each other
      {200.0f, 2048, false, false},  // without the lock-on button
      {350.0f, 2048, true, false},   // too far
      {300.0f, 2048, true, false},   // the reach's bound is already too far
      {299.0f, 2048, true, true},    // and one nearer flees
      {-200.0f, 100, true, true},    // behind, facing the same way
      {200.0f, 100, true, false},    // in front, facing away
      {200.0f, 1423, true, true},    // the facing gap's bounds, 1423 to 2672, and one past
      {200.0f, 1422, true, false},
      {200.0f, 2672, true, true},
      {200.0f, 2673, true, false},
      {-200.0f, 511, true, true},    // behind: a gap under 512
      {-200.0f, 512, true, false},
  };
  w->angles.y = 0;
  for (const Case& c : cases) {
    player->position = Vec4{0.0f, 0.0f, c.player_z, 1.0f};
    player->angles.y = c.player_yaw;
    pb->player_flags = c.lock ? 0x1 : 0;
    w->sb.player_dist = std::abs(c.player_z);
    pl_state_word_set(w, 0x11);
    EXPECT_EQ(sb05_player_check(w), c.flees) << c.player_z << " " << c.player_yaw;
    EXPECT_EQ(pl_state_word(w), c.flees ? 0x70701u : 0x11u);
  }
  // The idle's second step asks too.
  player->position = Vec4{0.0f, 0.0f, 200.0f, 1.0f};
  player->angles.y = 2048;
  pb->player_flags = 0x1;
  w->sb.player_dist = 200.0f;
  pl_state_word_set(w, 0x1000000);
  sb05_state_step(w);
  EXPECT_EQ(pl_state_word(w), 0x70701u);
  pb->player_flags = 0;
}

TEST_F(Sb05Test, AnIdleOrAWalkGivesWayToTheFightWhenAReadyEnemyComesNearerThan200) {
  // The idle and walk rows may be cut short; the other rows run to their end.
  struct Case {
    float dist;
    uint8_t busy;  // 2: an idle or walk row, 1: any other
    bool ready;
    bool fights;
  };
  const Case cases[] = {
      {190.0f, 2, true, true},
      {200.0f, 2, true, false},
      {190.0f, 1, true, false},
      {190.0f, 2, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dist << " " << int(c.busy) << " " << c.ready);
    SbWork* w = ready();
    EnemyObject* e = enemy_at(0, c.dist);
    ASSERT_TRUE(w && e);
    w->position = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
    w->target = e;
    w->target_point = &e->position;
    w->sb.enemy_ready = c.ready ? 1 : 0;
    w->sb.sub_mode = 1;
    w->sb.retarget_count = 0;
    w->busy = c.busy;
    pl_state_word_set(w, 0x1000001);  // walking
    step(w);
    EXPECT_EQ(pl_state_word(w) & 0xffff, c.fights ? 0x0401u : 0x0001u) << std::hex
                                                                        << pl_state_word(w);
    destroy_class(2);
    destroy_class(kSbClass);
  }
}

// A character no placement record has placed (number 127) is put at the fixed point and idles
// there.
TEST_F(Sb05Test, AnUnplacedCharacterIdlesAtTheFixedPoint) {
  SbWork* w = ready();
  ASSERT_NE(w, nullptr);
  w->number = 127;
  w->busy = 0;
  pl_state_word_set(w, 0x10101);
  step(w);
  EXPECT_EQ(w->number, 16);
  EXPECT_EQ(w->sb.sub_mode, 16);
  EXPECT_EQ(w->position, (Vec4{4996.0f, 500.0f, 6196.8f, 1.0f}));
  EXPECT_EQ(pl_state_word(w) & 0xffff, 0u);
  EXPECT_EQ(pl_current_motion(w), 48u) << "the first idle row";
}

// The idle and walk rows leave the main free to choose again when an enemy comes near, the other
// rows hold it to their end: a row's start hands it the row's busy byte, so the main's next
// choice waits for the row.
TEST_F(Sb05Test, ARowStartedHoldsTheMainsNextChoiceUntilItEnds) {
  struct Case {
    uint32_t word;
    uint8_t busy;
  } cases[] = {{0x0, 2}, {0x1, 2}, {0x2, 1}, {0x60202, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.word);
    SbWork* w = ready();
    ASSERT_NE(w, nullptr);
    w->sb.targeting_off = 1;
    w->sb.sub_mode = 0;
    player->position = Vec4{0.0f, 0.0f, 1000.0f, 1.0f};  // far: following would run
    w->busy = 0;
    pl_state_word_set(w, c.word);
    sb05_state_step(w);
    EXPECT_EQ(w->busy, c.busy);
    step(w);
    EXPECT_EQ(pl_state_word(w) & 0xffffff, c.word) << "the row goes on";
    destroy_class(kSbClass);
  }
  player->position = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
}

// The throw and the send-off face their goal 24 a frame while they run up to their part's frame.
TEST_F(Sb05Test, TheThrowAndTheSendOffFaceTheirGoal24AFrame) {
  for (uint32_t word : {0x60202u, 0x70302u}) {
    SCOPED_TRACE(::testing::Message() << std::hex << word);
    SbWork* w = ready();
    ASSERT_NE(w, nullptr);
    w->angles.y = 0;
    w->sb.goal_angle = 1024;
    pl_state_word_set(w, word);
    for (int i = 0; i < 3; ++i) sb05_state_step(w);
    EXPECT_EQ(w->angles.y, 72);
    destroy_class(kSbClass);
  }
}

// The turn-around plays its motion to frame 34, then faces the other way once and is free.
TEST_F(Sb05Test, TheTurnAroundFacesTheOtherWayOnceAndFreesTheCharacter) {
  SbWork* w = ready();
  ASSERT_NE(w, nullptr);
  w->sb.targeting_off = 1;
  w->angles.y = 100;
  w->busy = 1;
  pl_state_word_set(w, 0x201);
  const int n = frames_to_free(w, 100);
  EXPECT_GT(n, 34);
  EXPECT_LT(n, 40);
  EXPECT_EQ(w->angles.y, 2148);
  step(w, 3);
  EXPECT_EQ(w->angles.y & 0xfff, 2148) << "turned once";
}

}  // namespace
