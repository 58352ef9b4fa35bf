// The struck switches: lit by the player's striking blow only, dark again after their time or
// when the hold flag goes, retired by the puzzle's flags; the final switch's sequence.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/flow/progress.h"
#include "game/object/hit_volume.h"
#include "stageobj_world.h"

namespace {

using sotest::FrameRecord;
using sotest::KindCase;
using sotest::StageObjWorld;
using sotest::test_model;

// The number picks the switch's own flag: 0 to 3 use 3075 to 3078, but 4 uses 3080, not 3079.
KindCase switch_case(uint8_t number) {
  KindCase c;
  c.kind = 0xe8;
  c.number = number;
  return c;
}
// Writes the hit straight into the object as if a volume had struck it, so a test can choose
// attacker and attack without any collision. The switch reads it on its next step.
void strike(GameObject* o, uint8_t owner_class, uint8_t attack) {
  o->hits_taken = 1;
  o->last_hit.owner_class = owner_class;
  o->last_hit.attack_id = attack;
}
bool has(const std::vector<uint32_t>& v, uint32_t n) {
  return std::find(v.begin(), v.end(), n) != v.end();
}

TEST_F(StageObjWorld, SwitchLightsOnlyForThePlayersStrikingBlow) {
  struct Case {
    uint8_t owner_class, attack;
    bool lights;
  } cases[] = {{0, 0x2b, true}, {0, 0x2c, false}, {2, 0x2b, false}};
  // Each failing case differs from the lighting one in a single value, either the attack or the
  // attacker's class.
  for (const Case& c : cases) {
    // Records list only flags that change, so a flag left set by an earlier case would hide the
    // next lighting.
    progress_init();
    GameObject* o = place(switch_case(0), test_model(1, 1));
    ASSERT_NE(o, nullptr);
    step(o, 2);
    EXPECT_EQ(o->target_class, 2);
    const HitVolume* v = o->hit_volumes[0].get();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->start_radius, 40.0f);
    EXPECT_EQ(v->flags & kHitDisabled, 0u) << "strikable while dark";
    strike(o, c.owner_class, c.attack);
    std::vector<FrameRecord> f = step(o, 1);
    EXPECT_EQ(o->hits_taken, 0) << "the hit is consumed";
    EXPECT_EQ(has(f[0].flags_set, 3075), c.lights) << int(c.attack);
    if (!c.lights) {
      EXPECT_EQ(f[0].state, 0);
      obj_destroy(o);
      obj_remove_marked_all();
      continue;
    }
    EXPECT_EQ(o->target_class, 0);
    EXPECT_NE(v->flags & kHitDisabled, 0u) << "not strikable while lit";
    // Dark again on the 901st frame after the strike.
    f = step(o, 901);
    for (int i = 0; i < 900; ++i) ASSERT_TRUE(f[i].flags_cleared.empty()) << i;
    EXPECT_TRUE(has(f[900].flags_cleared, 3075));
    EXPECT_EQ(f[900].state, 0);
    EXPECT_EQ(o->target_class, 2);
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(StageObjWorld, LitSwitchHeldByTheHoldFlagGoesDarkWhenItClears) {
  GameObject* o = place(switch_case(2), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 2);
  strike(o, 0, 0x2b);
  std::vector<FrameRecord> f = step(o, 1);
  EXPECT_TRUE(has(f[0].flags_set, 3077));
  // The hold flag comes after the strike, when the switch is already lit. 1000 steps outlast the
  // usual 901, so only the flag can be keeping it lit.
  game_flag_set(3083);
  f = step(o, 1000);
  EXPECT_EQ(f.back().state, 2);
  EXPECT_TRUE(game_flag_test(3077)) << "held lit";
  game_flag_clear(3083);
  // The normal time is long past, so the switch goes dark on the very next step instead of
  // starting a new count.
  f = step(o, 1);
  EXPECT_TRUE(has(f[0].flags_cleared, 3077));
  EXPECT_EQ(f[0].state, 0);
}

TEST_F(StageObjWorld, SwitchesRetireWithTheirFlagSetOnceThePuzzleIsDone) {
  struct Case {
    uint32_t flag;
    uint8_t number;
    uint32_t own;
    bool at_load;
  } cases[] = {{545, 1, 3076, true}, {545, 4, 3080, true}, {1489, 3, 3078, false}};
  for (const Case& c : cases) {
    progress_init();
    if (c.at_load) game_flag_set(c.flag);
    GameObject* o = place(switch_case(c.number), test_model(1, 1));
    ASSERT_NE(o, nullptr);
    std::vector<FrameRecord> f = step(o, 2);
    // For a flag set during play `f` is replaced, so in both cases `f[0]` is the first step in
    // which the switch could see the flag.
    if (!c.at_load) {
      EXPECT_EQ(f[1].routine, kRoutineMain);
      game_flag_set(c.flag);
      f = step(o, 1);
    }
    EXPECT_TRUE(has(f[0].flags_set, c.own)) << c.number;
    EXPECT_EQ(f[0].routine, kRoutineEnd) << c.number;
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

// The final switch: lit by the others' flag, strikable on its own flag, lit 181 frames by a
// strike, then out with flag 3085 each time.
TEST_F(StageObjWorld, FinalSwitchLightsForOneHundredEightyOneFramesAfterItsStrike) {
  GameObject* o = place(switch_case(4), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 2);
  // A strike before flag 1489 must not light the switch, even though it is the blow that works
  // later.
  strike(o, 0, 0x2b);
  std::vector<FrameRecord> f = step(o, 1);
  EXPECT_TRUE(f[0].flags_set.empty()) << "not strikable yet";
  game_flag_set(1489);
  f = step(o, 1);
  EXPECT_TRUE(has(f[0].flags_set, 3080));
  // 1489 lit the switch without a strike. 3084 puts it out again and leaves it in state 2, where a
  // strike counts.
  game_flag_set(3084);
  f = step(o, 1);
  EXPECT_TRUE(has(f[0].flags_cleared, 3080));
  EXPECT_EQ(f[0].state, 2);
  // The second round shows that the switch returns to a state where it can be struck again.
  for (int round = 0; round < 2; ++round) {
    // Cleared each round because the switch sets it when it goes out, and a flag already set would
    // not appear as a change.
    game_flag_clear(3085);
    strike(o, 0, 0x2b);
    f = step(o, 182);
    EXPECT_TRUE(has(f[0].flags_set, 3080)) << round;
    // Lit at index 0 and still lit at 180 makes 181 frames; index 181 puts it out and sets 3085 in
    // the same step.
    for (int i = 1; i < 181; ++i) ASSERT_TRUE(f[i].flags_cleared.empty()) << i;
    EXPECT_TRUE(has(f[181].flags_cleared, 3080)) << round;
    EXPECT_TRUE(has(f[181].flags_set, 3085)) << round;
    EXPECT_EQ(f[181].state, 2);
  }
}

}  // namespace
