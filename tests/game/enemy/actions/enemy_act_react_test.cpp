// The hit reactions on scripted motions: the knock-down's dissolve of a body, lying and getting
// up by the motion keys, and the hold that the player's signal keeps.
#include <gtest/gtest.h>

#include "actions_fixture.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/object/obj_angle_heading.h"

namespace {

using acttest::ActionSteps;
using acttest::FakeMotion;
using acttest::g_seams;

// The key word that the tests put on one frame of a get-up motion; on that frame a lying enemy
// becomes a standing target.
constexpr uint32_t kDownKey = 0x80000;

bool has(const std::vector<GameObject*>& v, const GameObject* o) {
  for (const GameObject* x : v)
    if (x == o) return true;
  return false;
}

// Two conditions must meet for the dissolve: hp below zero and attribute class 4 or 5. The last
// two cases break one condition each. An enemy at hp 0 counts as alive, so class 4 still knocks it
// down, and a body struck by class 3 falls like a live enemy.
TEST_F(ActionSteps, KnockdownDissolvesABodyStruckByClass4Or5AndKnocksDownTheRest) {
  struct Case {
    const char* name;
    int32_t hp;
    uint8_t attr_class;
    bool dissolves;
  };
  const Case cases[] = {
      {"body, class 4", -1, 4, true},
      {"body, class 5", -1, 5, true},
      {"alive at 0, class 4", 0, 4, false},
      {"body, class 3", -1, 3, false},
  };
  for (const Case& c : cases) {
    // Both the recorded frames and the seams outlive a pass, so a death or dispose step left from
    // the last case would spoil the next one's checks.
    seen.clear();
    g_seams = enemytest::Seams{};
    // With the dispose seam reporting unfinished, the action stays in its dissolve and the steps
    // can be counted before the end is allowed.
    g_seams.dispose_done = 0;
    FakeMotion motion({{0x0000, 4, {}, {}}, {0x0001, 6, {}, {}}, {0x0002, 6, {}, {}}});
    EnemyObject* e = make(&motion);
    e->hp = c.hp;
    hit_attr_class(e) = c.attr_class;
    // Static, so that the lambda can use the record without a capture; the same holds for the
    // records of the other tests.
    static const ActKnockdown record{1, 2, 2, 5, 0, 0};
    run(e, [](GameObject* o) { return enemy_act_knockdown(o, &record, 4, 0); }, 3, 3);
    if (c.dissolves) {
      EXPECT_TRUE(has(g_seams.deaths, e)) << c.name;
      EXPECT_EQ(g_seams.dispose_steps.size(), 2u) << c.name << ": a dispose step every frame";
      EXPECT_EQ(fade_count(e), 0) << c.name;
      EXPECT_EQ(fade_step(e), 2) << c.name;
      for (const auto& s : seen) EXPECT_NE(s.motion, 1u) << c.name << ": no fall";
      EXPECT_NE(e->target_level, 2) << c.name;
      // Letting the dispose finish makes the very next frame end the routine and return the state
      // to 0.
      g_seams.dispose_done = 1;
      frame();
      EXPECT_EQ(e->routine, kRoutineEnd) << c.name;
      EXPECT_EQ(e->state, 0) << c.name;
    } else {
      EXPECT_TRUE(g_seams.dispose_steps.empty()) << c.name;
      EXPECT_TRUE(g_seams.deaths.empty()) << c.name;
      EXPECT_EQ(seen.back().motion, 1u) << c.name << ": the fall plays";
      EXPECT_EQ(e->target_level, 2) << c.name;
      EXPECT_EQ(e->act_index, 2) << c.name;
      // The fall has 6 frames, so 8 more run past its end and into whatever follows it.
      frame(8);
      // At the fall's end a body takes the death path, a live enemy gets up.
      EXPECT_EQ(has(g_seams.deaths, e), c.hp < 0) << c.name;
      if (c.hp >= 0) {
        EXPECT_EQ(seen.back().motion, 2u) << c.name;
        EXPECT_EQ(e->no_hit_frames, 0) << c.name;
      }
    }
    // The enemy goes while the motion it was made with still exists, because that motion is a
    // local of this pass.
    enemy_remove(e);
    frame(2);
  }
}

// One run of 30 frames covers the fall, the lying and the get-up, and each recorded frame is then
// judged by its phase. The expected target level goes 2 while falling, 1 while lying and 3 once
// the key is reached.
TEST_F(ActionSteps, DownMotionLiesUntilTheGetUpKeyStandsTheEnemy) {
  // Fall (6 frames), get-up with its down/up key at frame 4.
  FakeMotion motion({{0x0000, 4, {}, {}}, {0x0001, 6, {}, {}},
                     {0x0002, 10, {0, 0, 0, 0, kDownKey}, {}}});
  EnemyObject* e = make(&motion);
  // The random draw is scripted so that the frame counts do not vary from run to run.
  enemytest::script_rand({0});
  static const ActDownMotion record{1, 2, 3};
  run(e, [](GameObject* o) { return enemy_act_down_motion(o, &record); }, 30, 3);
  bool lay = false, stood = false;
  for (size_t i = 0; i < seen.size(); ++i) {
    const acttest::Seen& s = seen[i];
    // The order of the branches matters. Get-up frames 0 to 3 come before the key at frame 4, so
    // they fail the second test and drop to the last one, which still expects the lying level.
    // Frames after busy has cleared are not judged.
    if (s.step == 1) {
      EXPECT_EQ(s.target_level, 2) << i << ": falling";
    } else if (s.motion == 2 && s.frame >= 4 && s.busy) {
      EXPECT_EQ(s.target_level, 3) << i << ": from the get-up key";
      stood = true;
    } else if (s.busy) {
      EXPECT_EQ(s.target_level, 1) << i << ": lying";
      lay = true;
    }
  }
  // Without these two flags the loop would also pass if the lying or the standing phase had not
  // occurred.
  EXPECT_TRUE(lay);
  EXPECT_TRUE(stood);
  EXPECT_EQ(e->busy, 0);
  EXPECT_EQ(e->hit_state, 0u);
}

// Two counts run one after the other. timer_b starts at 40 and outlasts the first 30 frames, and
// the 10 in turn_count is still whole then. The enemy still lies after 40 frames, and by frame 52
// the remaining ten have passed and the get-up plays.
TEST_F(ActionSteps, DownMotionStaysDownWhileTimerBRuns) {
  FakeMotion motion({{0x0000, 4, {}, {}}, {0x0001, 6, {}, {}}, {0x0002, 10, {}, {}}});
  EnemyObject* e = make(&motion);
  enemytest::script_rand({0});
  static const ActDownMotion record{1, 2, 3};
  e->timer_b = 40;
  run(e, [](GameObject* o) { return enemy_act_down_motion(o, &record); }, 30, 3);
  EXPECT_EQ(e->step, 2) << "lying";
  EXPECT_EQ(e->turn_count, 10);
  frame(10);
  EXPECT_EQ(e->step, 2) << "ten more frames once timer_b ran out";
  frame(12);
  EXPECT_EQ(seen.back().motion, 2u) << "up";
}

// Both passes start from a count of 5 with the hold on, and run 12 frames, more than enough for
// the count to run out. What differs is bit 0 of the player's frame_flags. Without it the enemy
// recovers although hold_flag is still set; with it the count stops at 1 and the hold motion goes
// on.
TEST_F(ActionSteps, Held2KeepsTheHoldWhileThePlayersSignalLastsAndRecoversOnLettingGo) {
  for (const bool signal : {true, false}) {
    seen.clear();
    g_seams = enemytest::Seams{};
    FakeMotion motion({{0x0000, 40, {}, {}}, {0x0001, 8, {}, {}}});
    EnemyObject* e = make(&motion);
    e->timer_react6 = 5;
    g_seams.hold_flag = true;
    player->frame_flags = signal ? 1u : 0u;
    static const ActHeld record{0, 1, 0};
    run(e, [](GameObject* o) { return enemy_act_held2(o, &record); }, 12, 3, 8);
    if (!signal) {
      EXPECT_EQ(seen.back().motion, 1u) << "the count ran out while held";
      enemy_remove(e);
      frame(2);
      continue;
    }
    EXPECT_EQ(seen.back().motion, 0u) << "held while the signal lasts";
    EXPECT_TRUE(e->hit_state & 0x20);
    EXPECT_EQ(e->timer_react6, 1);
    // Dropping the hold ends it even though the signal bit is still set, so the signal protects
    // the count and not the hold itself.
    g_seams.hold_flag = false;
    frame();
    EXPECT_EQ(seen.back().motion, 1u) << "recovery on the first frame without the hold";
    EXPECT_EQ(seen.back().blend, 3.0f);
    EXPECT_FALSE(e->hit_state & 0x20);
    EXPECT_EQ(e->target_level, 3);
    // The recovery motion has 8 frames; 12 take the action past its end, where busy and the whole
    // hit state are cleared.
    frame(12);
    EXPECT_EQ(e->busy, 0);
    EXPECT_EQ(e->hit_state, 0u);
  }
}

// The side the attacker stands on picks the half of the record, the motion and the final facing,
// while hold_flag decides what follows the motion. An attacker ahead gives act_index 1 and one
// behind gives 0.
TEST_F(ActionSteps, KnockbackFacesTheAttackerAndHandsOverToTheHoldWhileThePlayerHolds) {
  struct Case {
    const char* name;
    float attacker_z;  // the enemy stands at z 100 facing +z
    bool holds;
    uint8_t act_index;
    uint32_t motion;
  };
  const Case cases[] = {
      {"ahead, let go", 600, false, 1, 1},
      {"behind, held", -400, true, 0, 0},
  };
  for (const Case& c : cases) {
    seen.clear();
    g_seams = enemytest::Seams{};
    FakeMotion motion({{0x0000, 5, {}, {}}, {0x0001, 5, {}, {}}});
    EnemyObject* e = make(&motion);
    e->angles.y = 0;
    e->last_hit.attacker_position = Vec4{e->position.x + 300, 0, c.attacker_z, 1};
    // Taken before the action runs, because the action itself changes the enemy's angle and may
    // move it.
    const int32_t toward = obj_angle_to_point(e, e->position.x + 300, c.attacker_z);
    // A full turn is 4096 units, so 2048 is the half turn that puts the enemy's back to the
    // attacker, and the mask brings the sum back into one turn.
    const int32_t facing = (toward + (c.act_index == 1 ? 0 : 2048)) & 0xfff;
    hit_stun(e) = 6;
    e->target_level = 2;  // struck while off its feet
    g_seams.hold_flag = c.holds;
    static const ActKnockback halves[2] = {{0}, {1}};
    run(e, [](GameObject* o) { return enemy_act_knockback(o, halves); }, 1, 3, 7);
    EXPECT_EQ(seen[0].target_level, 3) << c.name << ": knocked back, it is a standing target";
    EXPECT_EQ(e->act_index, c.act_index) << c.name;
    EXPECT_EQ(seen[0].motion, c.motion) << c.name;
    // Comparing with the full mask demands both bits; a plain truth test would pass with one of
    // them.
    EXPECT_EQ(e->hit_state & 0x28u, 0x28u) << c.name;
    EXPECT_EQ(e->hit_stop, 0) << c.name;
    EXPECT_EQ(e->angles.y & 0xfff, facing)
        << c.name << ": ahead it faces the attacker, behind it turns its back";
    // Either motion lasts 5 frames, so 8 more reach the point where the action ends or hands over
    // to the hold.
    frame(8);
    EXPECT_EQ(hit_stun(e), 0) << c.name;
    // Held, the enemy stays busy and moves to sub_state 6. Let go, it ends with its hit state
    // cleared and is free for its next action.
    if (c.holds) {
      EXPECT_EQ(e->state, 3) << c.name;
      EXPECT_EQ(e->sub_state, 6) << c.name << ": held";
      EXPECT_EQ(e->busy, 1) << c.name;
    } else {
      EXPECT_EQ(e->sub_state, 7) << c.name;
      EXPECT_EQ(e->busy, 0) << c.name;
      EXPECT_EQ(e->hit_state, 0u) << c.name;
    }
    enemy_remove(e);
    frame(2);
  }
}

}  // namespace
