// em06: the stun limit by form and difficulty, the hits it shrugs off, the charge's frame budget,
// the break-in that needs its game flag, the grab's struggle and its hold step, and the rows of
// the held motions, and the small splash of its club's blow in water.
#include <cstring>

#include "emu/memory/console_memory.h"
#include "fixtures/zone_table_builder.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx13_common.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/kinds/em06.h"
#include "game/flow/progress.h"
#include "game/object/area_zone.h"
#include "game/object/object_services.h"
#include "game/part/part.h"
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

// A hit that leaves the hp at 0 is lived through; only a hp below 0 starts the death.
TEST_F(Em06, AHitThatLeavesNoHpAtAllIsLivedThroughBelowZeroItDies) {
  game_record().difficulty = 0;
  const auto struck = [&](int32_t hp) {
    EnemyObject* e = standing(kEm06Kind, 1000.0f);
    act(e, 4);
    e->step = 1;
    e->hp = hp;
    e->stun = 0;
    hit_from_player(e, 1, 0);
    em06_hit_step(e);
    return e;
  };
  EnemyObject* probe = struck(1000);
  ASSERT_NE(probe, nullptr);
  const int32_t damage = 1000 - probe->hp;
  ASSERT_GT(damage, 0);
  enemy_remove(probe);
  frame(2);
  const struct {
    int32_t left;
    bool dies;
  } cases[] = {{0, false}, {-1, true}};
  for (const auto& c : cases) {
    EnemyObject* e = struck(damage + c.left);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->hp, c.left);
    EXPECT_EQ(e->state == 3, c.dies) << "hp " << c.left;
    EXPECT_EQ(e->target_level == 0, c.dies) << "hp " << c.left;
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

// While the player is squeezed, the hold step throws it off once its enemy's grab is shaken
// off; the same parameter in any other state of the enemy is not a shake-off.
TEST_F(Em06, TheHoldStepThrowsThePlayerOffOnlyWhenTheGrabIsShakenOff) {
  struct Case {
    uint8_t state, sub_state;
    bool thrown;
  };
  for (const Case c : {Case{2, 1, true}, Case{3, 1, false}, Case{2, 0, false}}) {
    EnemyObject* e = standing(kEm06Kind, 150.0f);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(pl_interact_begin(player, e, pl_interact_routine_add(em06_grab_hold), true));
    player->sub_state = 2;  // squeezed in the hold
    enemy_state_set(e, c.state, c.sub_state, 9);
    em06_grab_hold(player);
    EXPECT_EQ(player->sub_state == 3, c.thrown)
        << "state " << int(c.state) << " sub-state " << int(c.sub_state);
    pl_interact_end(player, 0);
    enemy_remove(e);
    frame(2);
  }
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

namespace kindtest {
namespace {

struct Choice {
  uint8_t state, sub_state, parameter;
};
bool operator==(const Choice& a, const Choice& b) {
  return a.state == b.state && a.sub_state == b.sub_state && a.parameter == b.parameter;
}
std::ostream& operator<<(std::ostream& os, const Choice& c) {
  return os << int(c.state) << "/" << int(c.sub_state) << "/" << int(c.parameter);
}
Choice choice_of(const GameObject* e) { return {e->state, e->sub_state, e->parameter}; }

class Em06Choice : public Em06 {
 protected:
  // Near, the target ahead and no walls: band 9 of both forms.
  EnemyObject* near(uint8_t kind) {
    EnemyObject* e = standing(kind, 150.0f);
    if (e == nullptr) return nullptr;
    Em06Work* w = em06_work(e);
    w->sense = 0x100;
    w->range = 0;
    enemy_state_set(e, 0);
    return e;
  }
};

// Band 9's table in its order, r & 7 = 0 .. 7, each entry's own draw 0 after it.
TEST_F(Em06Choice, BandNineTakesItsTableInOrder) {
  const Choice kind06[8] = {{2, 0, 4}, {2, 0, 4}, {2, 0, 0}, {2, 3, 3},
                            {2, 3, 3}, {2, 3, 3}, {2, 3, 0}, {2, 3, 0}};
  const Choice kind2d[8] = {{2, 3, 7}, {2, 3, 7}, {2, 3, 7}, {2, 0, 0},
                            {2, 3, 4}, {2, 3, 4}, {2, 3, 2}, {2, 4, 0}};
  for (const uint8_t kind : {kEm06Kind, kEm06KindStrong}) {
    EnemyObject* e = near(kind);
    ASSERT_NE(e, nullptr);
    for (uint32_t r = 0; r < 8; ++r) {
      enemy_state_set(e, 0);
      script_rand({r, 0});
      if (kind == kEm06Kind)
        em06_choose(e);
      else
        em06_choose_2d(e);
      EXPECT_EQ(choice_of(e), (kind == kEm06Kind ? kind06 : kind2d)[r])
          << "kind " << int(kind) << " r & 7 = " << r;
    }
    enemy_remove(e);
    frame(2);
  }
}

// Band 4 (a middle range, the target ahead, no attacker slot held) in its table's order,
// r & 7 = 0 .. 7 after the band's own draw, each entry's own draw 0 after it.
TEST_F(Em06Choice, BandFourTakesItsTableInOrder) {
  const Choice kind06[8] = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 2},
                            {2, 0, 2}, {1, 0, 1}, {1, 0, 1}, {1, 0, 1}};
  const Choice kind2d[8] = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 4, 0},
                            {2, 4, 0}, {1, 0, 1}, {1, 0, 1}, {1, 0, 1}};
  for (const uint8_t kind : {kEm06Kind, kEm06KindStrong}) {
    EnemyObject* e = near(kind);
    ASSERT_NE(e, nullptr);
    em06_work(e)->range = 1;
    for (uint32_t r = 0; r < 8; ++r) {
      enemy_state_set(e, 0);
      script_rand({1, r, 0, 0});
      if (kind == kEm06Kind)
        em06_choose(e);
      else
        em06_choose_2d(e);
      EXPECT_EQ(choice_of(e), (kind == kEm06Kind ? kind06 : kind2d)[r])
          << "kind " << int(kind) << " r & 7 = " << r;
    }
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em06Choice, WithAClearWayToThePlayerBandNineGrabs) {
  EnemyObject* e = near(kEm06Kind);
  ASSERT_NE(e, nullptr);
  em06_work(e)->sense |= kEm06ClearToTarget;
  script_rand({2});
  em06_choose(e);
  EXPECT_EQ(choice_of(e), (Choice{2, 1, 0}));
}

// In area 0x301's band 5 (close, ahead) the grab comes every time it did not just attack.
TEST_F(Em06Choice, InTheCloseBandOfArea301ItGrabsUnlessItJustAttacked) {
  EnemyObject* e = near(kEm06Kind);
  ASSERT_NE(e, nullptr);
  for (uint32_t r = 0; r < 4; ++r) {
    enemy_state_set(e, 0);
    e->target_distance = 100.0f;
    e->target_angle = uint16_t(e->angles.y);
    script_rand({r << 30, r});
    em06_choose_301(e);
    EXPECT_EQ(choice_of(e), (Choice{2, 1, 0})) << r;
    enemy_state_set(e, 2, 0, 1);
    e->target_distance = 100.0f;
    e->target_angle = uint16_t(e->angles.y);
    script_rand({r << 30, r});
    em06_choose_301(e);
    // Just after an attack: on one draw in four it attacks again, else it walks on a fresh
    // target.
    EXPECT_EQ(choice_of(e), r == 0 ? (Choice{2, 0, 1}) : (Choice{1, 0, 1}))
        << "after an attack, r " << r;
  }
}

// The range class: near below 230 + 50 x r1, far above 500 + 50 x r2.
TEST_F(Em06Choice, TheSenseUpdateSetsTheRangeByItsTwoDraws) {
  EnemyObject* e = near(kEm06Kind);
  ASSERT_NE(e, nullptr);
  struct Case {
    float distance;
    double r1, r2;
    uint8_t range;
  } cases[] = {{250.0f, 0.5, 0.0, 0}, {250.0f, 0.3, 0.0, 1}, {520.0f, 0.0, 0.3, 2},
               {520.0f, 0.0, 0.5, 1}};
  for (const Case& c : cases) {
    e->target_distance = c.distance;
    script_rand({enemytest::rand_word_of(c.r1), enemytest::rand_word_of(c.r2)});
    em06_sense_update(e);
    EXPECT_EQ(em06_work(e)->range, c.range) << c.distance << " r1 " << c.r1 << " r2 " << c.r2;
  }
}

}  // namespace
}  // namespace kindtest

namespace kindtest {
namespace {

// The fall from above and the third appearance land and hand the enemy to its think standing.
TEST_F(Em06, TheFallAndTheThirdAppearanceEndStandingInAThinkMode) {
  for (uint8_t sub : {4, 5}) {
    EnemyObject* e = spawn(kEm06Kind, sub, 150.0f, 150.0f);
    ASSERT_NE(e, nullptr);
    bool appeared = false;
    uint32_t n = 0;
    for (; n < 900 && listed(e); ++n) {
      run();
      appeared |= e->state == 4 && e->sub_state == sub;
      if (appeared && e->state != 4) break;
    }
    ASSERT_TRUE(listed(e));
    EXPECT_TRUE(appeared) << int(sub);
    EXPECT_NE(e->state, 4) << int(sub) << " never ended";
    EXPECT_NEAR(e->position.y, 0.0f, 0.5f) << int(sub);
    EXPECT_EQ(e->coll_flags & 1u, 0u) << int(sub) << ": the floor probe is back";
    EXPECT_EQ(e->target_level, 3) << int(sub);
    EXPECT_EQ(e->think_mode, 1) << int(sub);
    enemy_remove(e);
    frame(2);
  }
}

}  // namespace
}  // namespace kindtest

namespace kindtest {
namespace {

// The club strikes the ground on the motion's spark key: in shallow water the dust there is the
// small splash, nine drops in the one update it lives.
TEST_F(Em06, TheClubsBlowInWaterThrowsTheSmallSplashOfNineDrops) {
  constexpr uint8_t kSplash = 86, kDrop = 87, kWater = 7;
  constexpr uint32_t kSparkFrame = 20;
  std::vector<MotionScript> m = em06_motions();
  m[0x50].keys.assign(kMotionFrames, 0);
  m[0x50].keys[kSparkFrame] = 0x2;
  motion = FakeMotion{m};
  area_effects({0x00, 0x02}, 1024);
  ASSERT_NE(water_surface(50.0f), nullptr);
  // The area's default surface is water.
  fixture::ZoneSpec zone0;
  zone0.index = 0;
  zone0.enabled = 0;
  zone0.material = kWater;
  const std::vector<uint8_t> zones = fixture::zone_table({zone0});
  void* table = emu::console_static_bytes(zones.size(), 16);
  ASSERT_NE(table, nullptr);
  std::memcpy(table, zones.data(), zones.size());
  area_zone_table_set(emu::to_addr(table));
  auto live = [](uint8_t kind) {
    size_t n = 0;
    for (EffectInstance* f = g_EffectManager.active_head.get(); f; f = f->next.get())
      n += (f->id >> 24) == kind;
    return n;
  };
  EnemyObject* e = standing(kEm06Kind, 1000.0f);
  ASSERT_NE(e, nullptr);
  // Its club, as its equipment list gives it.
  ASSERT_NE(part_create(e, 0xb8, 0, 1, 0, 0, 0), nullptr);
  act(e, 0);
  uint32_t n = 0;
  for (; n < 2 * kMotionFrames && live(kSplash) == 0; ++n) {
    run();
    if (live(kSplash) == 0) effect_update_all(0);
  }
  ASSERT_EQ(live(kSplash), 1u) << "after " << n;
  ASSERT_EQ(live(kDrop), 0u);
  effect_update_all(0);
  EXPECT_EQ(live(kSplash), 0u);
  EXPECT_EQ(live(kDrop), 9u);
  area_zone_table_clear();
}

}  // namespace
}  // namespace kindtest

namespace kindtest {
namespace {

// A chain's first motion hands over to the second once it reaches its switch frame: 109 for the
// chains that open with motion 0x50, 118 for the one that opens with 0x53.
TEST_F(Em06, TheChainsHandOverToTheirSecondMotionAtTheirSwitchFrame) {
  std::vector<MotionScript> m = em06_motions();
  m[0x50].length = m[0x53].length = 130;
  motion = FakeMotion{m};
  struct Case {
    uint8_t chain;
    uint32_t first, second;
    int32_t switch_frame;
  };
  for (const Case& c : {Case{3, 0x50, 0x51, 109}, Case{4, 0x50, 0x51, 109},
                        Case{5, 0x53, 0x50, 118}}) {
    EnemyObject* e = standing(kEm06Kind, 1000.0f);
    ASSERT_NE(e, nullptr);
    act(e, 3, c.chain);
    run();
    ASSERT_EQ(motion_of(e), c.first) << int(c.chain);
    int32_t reached = -1;  // the first motion's last frame shown
    for (uint32_t n = 0; n < 200 && motion_of(e) == c.first; ++n) {
      run();
      if (motion_of(e) == c.second) break;
      reached = act::motion_frame(e);
    }
    EXPECT_EQ(motion_of(e), c.second) << int(c.chain);
    EXPECT_EQ(reached, c.switch_frame) << int(c.chain);
    enemy_remove(e);
    frame(2);
  }
}

}  // namespace
}  // namespace kindtest

namespace kindtest {
namespace {

// The second appearance opens a gate 500 high and 400 wide, lying flat where it rises.
TEST_F(Em06, TheSecondAppearanceOpensAGateFiveHundredByFourHundred) {
  constexpr EffectId kGate = 0x010D0004;
  area_effects({0x04});
  EnemyObject* e = spawn(kEm06Kind, 2, 150.0f);
  ASSERT_NE(e, nullptr);
  EffectInstance* gate = nullptr;
  for (uint32_t n = 0; n < 60 && gate == nullptr; ++n) {
    run();
    for (EffectInstance* f = g_EffectManager.active_head.get(); f; f = f->next.get())
      if (f->id == kGate && f->owner.get() == e) gate = f;
  }
  ASSERT_NE(gate, nullptr);
  const auto& g = fx13::fields<fx13::GateFields>(gate);
  EXPECT_EQ(g.lying_flat, 1);
  EXPECT_EQ(g.height, 500.0f);
  EXPECT_EQ(g.width, 400.0f);
}

}  // namespace
}  // namespace kindtest
