// em06: the stun limit by form and difficulty, the hits it shrugs off, the charge's frame budget,
// the break-in that needs its game flag, the grab's struggle and its hold step, and the rows of
// the held motions.
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/kinds/em06.h"
#include "game/flow/progress.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "kinds_fixture.h"

namespace kindtest {
namespace {

using enemytest::script_rand;

constexpr uint16_t kChargeLength = 1000;
constexpr float kChargeStep = 6.0f;  // 54 in 9 frames: more than the charge's 50
constexpr uint32_t kFlagBreakIn = 289;
constexpr uint8_t kAfterUse = 19;

std::vector<MotionScript> em06_motions() {
  std::vector<MotionScript> m = every_motion(kMotionFrames);
  m[0x58].length = kChargeLength;
  m[0x58].root_step = Vec4{0.0f, 0.0f, kChargeStep, 0.0f};
  // The grab reaches from frame 10 to 40; the squeeze runs past its frame 55.
  m[0x54].keys.assign(kMotionFrames, 0);
  for (uint32_t f = 10; f < 40; ++f) m[0x54].keys[f] = 0x10;
  m[0x56].length = 90;
  return m;
}

class Em06 : public KindWorld {
 protected:
  void SetUp() override {
    KindWorld::SetUp();
    motion = FakeMotion{em06_motions()};
  }
  void TearDown() override {
    game_flag_clear(kFlagBreakIn);
    pl_block_of(player)->input_pressed = 0;
    KindWorld::TearDown();
  }
  // Out of its appearance, its target the player `ahead`.
  EnemyObject* standing(uint8_t kind, float ahead) {
    EnemyObject* e = spawn(kind, 0, ahead);
    if (e == nullptr) return nullptr;
    e->target = player;
    e->target_point = &player->position;
    enemy_think_set(e, 1);
    e->busy = 1;
    e->no_hit_frames = 0;
    return e;
  }
  void act(EnemyObject* e, uint8_t sub, uint8_t param = 0) {
    e->busy = 1;
    enemy_state_set(e, 2, sub, param);
  }
};

struct StunCase {
  uint8_t kind, difficulty;
  uint16_t stun;
  int32_t fires;
};

TEST_F(Em06, TheStunCheckFiresPastThreeFifthsOfTheLimit) {
  const StunCase cases[] = {{kEm06Kind, 0, 240, 0},       {kEm06Kind, 0, 241, 1},
                            {kEm06KindStrong, 2, 936, 0}, {kEm06KindStrong, 2, 937, 1},
                            {kEm06Kind, 3, 720, 0},       {kEm06Kind, 3, 721, 1}};
  for (const StunCase& c : cases) {
    EnemyObject* e = standing(c.kind, 1000.0f);
    ASSERT_NE(e, nullptr);
    game_record().difficulty = c.difficulty;
    e->stun = c.stun;
    EXPECT_EQ(em06_stun_check(e), c.fires) << int(c.kind) << " at " << c.stun;
    enemy_remove(e);
    frame(2);
  }
}

// A plain hit leaves the running action alone until the stun it has built passes the limit.
TEST_F(Em06, APlainHitKeepsTheActionUntilTheStunLimitBreaks) {
  for (bool over : {false, true}) {
    EnemyObject* e = standing(kEm06Kind, 1000.0f);
    ASSERT_NE(e, nullptr);
    game_record().difficulty = 0;
    act(e, 4);
    e->step = 1;
    const uint32_t word = uint32_t(e->state) | uint32_t(e->sub_state) << 8 | 1u << 24;
    hit_from_player(e, 1, 0);
    e->stun = uint16_t(em06_stun_limit(e) + (over ? 1 : 0));
    EXPECT_EQ(em06_hit_step(e), 1);
    if (!over) {
      EXPECT_EQ(uint32_t(e->state) | uint32_t(e->sub_state) << 8 | uint32_t(e->step) << 24,
                word);
      EXPECT_EQ(e->routine, kRoutineMain);
      EXPECT_EQ(e->hit_stop, 5);
    } else {
      EXPECT_EQ(e->state, 3);
      EXPECT_EQ(e->stun, 0);
    }
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em06, AHeavyReactionTakesOverAtOnce) {
  EnemyObject* e = standing(kEm06Kind, 1000.0f);
  ASSERT_NE(e, nullptr);
  act(e, 4);
  hit_from_player(e, 1, 9);
  e->stun = 0;
  em06_hit_step(e);
  EXPECT_EQ(e->state, 3);
  EXPECT_EQ(e->sub_state, 9);
}

// Steady, with no wall ahead and the target straight ahead, only the frame budget ends it.
TEST_F(Em06, TheChargeEndsByItselfAfterSixHundredFrames) {
  EnemyObject* e = standing(kEm06Kind, 5000.0f);
  ASSERT_NE(e, nullptr);
  act(e, 2);
  uint32_t n = 0;
  for (; n < 400 && e->parameter < 3; ++n) run();
  ASSERT_EQ(e->parameter, 3);
  ASSERT_EQ(motion_of(e), 0x58u);
  uint32_t charging = 0;
  for (; charging < 700 && e->parameter == 3; ++charging) run();
  EXPECT_EQ(e->parameter, 4);
  EXPECT_GE(charging, 595u) << "it moved on: only the budget stops it";
  EXPECT_LE(charging, 602u);
}

TEST_F(Em06, ACompletedChargeStopsWhenItNoLongerMoves) {
  motion = FakeMotion{every_motion(kMotionFrames)};  // no root motion: it stands still
  EnemyObject* e = standing(kEm06Kind, 5000.0f);
  ASSERT_NE(e, nullptr);
  act(e, 2);
  uint32_t n = 0;
  for (; n < 400 && e->parameter < 3; ++n) run();
  uint32_t charging = 0;
  for (; charging < 700 && e->parameter == 3; ++charging) run();
  EXPECT_EQ(e->parameter, 4);
  EXPECT_LE(charging, 32u) << "past motion frame 30 without moving 50 in 9 frames";
}

TEST_F(Em06, TheBreakInNeedsItsGameFlagElseTheEnemyGoes) {
  for (bool flag : {false, true}) {
    if (flag) game_flag_set(kFlagBreakIn);
    EnemyObject* e = spawn(kEm06Kind, 3, 150.0f);
    ASSERT_NE(e, nullptr);
    run();
    if (!flag) {
      EXPECT_EQ(e->routine, kRoutineFree) << "removed in its first think";
      run(2);
      EXPECT_FALSE(listed(e));
      continue;
    }
    ASSERT_TRUE(listed(e));
    EXPECT_EQ(e->routine, kRoutineMain);
    EXPECT_EQ(e->state, 4);
    EXPECT_EQ(e->sub_state, 3);
    EXPECT_EQ(e->target_level, 3) << "shown";
    EXPECT_EQ(motion_of(e), 0x51u);
    enemy_remove(e);
    frame(2);
  }
}

// The player struggles (its pad-activity word) on every frame of the hold: 60 of them pass
// before motion frame 55 of the squeeze, and it is shaken off; without a struggle it is slammed.
TEST_F(Em06, TheGrabShakesThePlayerOffWhenItStrugglesElseSlamsIt) {
  for (bool struggle : {true, false}) {
    EnemyObject* e = standing(kEm06Kind, 150.0f);
    ASSERT_NE(e, nullptr);
    pl_block_of(player)->input_pressed = struggle ? 1 : 0;
    act(e, 1);
    bool held = false;
    for (uint32_t n = 0; n < 300 && e->busy != 0; ++n) {
      run();
      held |= pl_block_of(player)->interact_object.get() == e;
      if (pl_block_of(player)->interact_object.get() == e) em06_grab_hold(player);
      if (e->parameter == 9 || e->parameter == 10) break;
    }
    ASSERT_TRUE(held) << "the grab took the player";
    EXPECT_EQ(motion_of(e), struggle ? 0x5bu : 0x57u);
    if (!struggle) {
      EXPECT_EQ(pl_block_of(player)->interact_object.get(), nullptr);
      EXPECT_EQ(player->state, kAfterUse) << "slammed: pl_interact_end(1)";
    }
    pl_interact_end(player, 0);
    enemy_remove(e);
    frame(2);
  }
}

// The hold step reads its enemy every frame: once the enemy is gone it ends the interaction.
TEST_F(Em06, TheHoldStepLetsGoWhenItsEnemyIsGone) {
  EnemyObject* e = standing(kEm06Kind, 150.0f);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(pl_interact_begin(player, e, pl_interact_routine_add(em06_grab_hold), true));
  EXPECT_EQ(em06_grab_hold(player), 0);
  enemy_remove(e);
  frame(2);
  EXPECT_EQ(em06_grab_hold(player), 1);
  EXPECT_EQ(pl_block_of(player)->interact_object.get(), nullptr);
  EXPECT_EQ(player->state, 0) << "pl_interact_end(0)";
}

// The held motions have rows for character types 0-3: a character 4 is never seized.
TEST_F(Em06, TheGrabCheckRefusesACharacterWithoutHeldMotions) {
  EnemyObject* e = standing(kEm06Kind, 150.0f);
  ASSERT_NE(e, nullptr);
  run();
  const uint8_t kind = player->kind;
  player->kind = 3;
  EXPECT_TRUE(em06_grab_check(e));
  player->kind = 4;
  EXPECT_FALSE(em06_grab_check(e));
  player->kind = kind;
}

}  // namespace
}  // namespace kindtest
