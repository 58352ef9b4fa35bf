// The motion steps on scripted motions: chains and their switch frames, the full-record step's
// end with and without clearing, and steering frames answering the turn.
#include <gtest/gtest.h>

#include "actions_fixture.h"

namespace {

using acttest::ActionSteps;
using acttest::FakeMotion;

constexpr uint16_t kLength0 = 8, kLength1 = 12, kLength2 = 6;

FakeMotion three_motions() {
  return FakeMotion({{0x0000, kLength0, {}, {}}, {0x0001, kLength1, {}, {}},
                     {0x0002, kLength2, {}, {}}});
}

// The frames of seen on which track 0's motion changed.
std::vector<size_t> changes(const std::vector<acttest::Seen>& seen) {
  std::vector<size_t> at;
  // Starting at 1 leaves out the first motion's own start. Each index is the first frame on the
  // new motion, and a motion restarted as itself would go unnoticed.
  for (size_t i = 1; i < seen.size(); ++i)
    if (seen[i].motion != seen[i - 1].motion) at.push_back(i);
  return at;
}

TEST_F(ActionSteps, ChainWhoseFirstEntryIsLastPlaysOneMotionAndEnds) {
  FakeMotion motion = three_motions();
  EnemyObject* e = make(&motion);
  // The last number, 0xffff, makes the first entry the final one. The second entry is there only
  // to show that it isn't reached.
  static const ActChainEntry chain[] = {{0, {7, 0}, 0, 0, 0, 0xffff}, {1, {8, 0}, 0, 0, 0, 0}};
  run(e, [](GameObject* o) { return enemy_act_motion_chain(o, chain); }, 30);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0].answer, 1);
  EXPECT_EQ(seen[0].busy, 1);
  EXPECT_EQ(seen[0].hit_state, 4u);
  EXPECT_EQ(e->hit_param, 7);
  EXPECT_TRUE(changes(seen).empty()) << "the second entry was started";
  // A chain answers on the frames that start an entry and not on the one that ends it, unlike the
  // single-motion steps below.
  EXPECT_EQ(answered(), std::vector<size_t>{0});
  EXPECT_EQ(e->busy, 0);
  EXPECT_EQ(e->hit_state, 0u);
  // It ended at the first motion's end, not before.
  size_t end = 0;
  while (end < seen.size() && seen[end].busy) ++end;
  ASSERT_LT(end, seen.size());
  // Frames count from 0, so a motion of 8 is on frame 7 when the step finds it finished.
  EXPECT_EQ(seen[end].before, kLength0 - 1);
}

TEST_F(ActionSteps, ChainSwitchesAtTheMotionsEndAndAtTheSwitchFrame) {
  FakeMotion motion = three_motions();
  EnemyObject* e = make(&motion);
  // The last number of an entry picks its switch: 0 waits for the motion's end, 5 cuts the
  // 12-frame motion at frame 5, and 0xffff ends the chain, so the entry with 0xff is never
  // started.
  static const ActChainEntry chain[] = {{0, {1, 0}, 0, 0, 0, 0},
                                        {1, {2, 0}, 0, 0, 0, 5},
                                        {2, {3, 0}, 0, 0, 0, 0xffff},
                                        {0xff, {0, 0}, 0, 0, 0, 0}};
  run(e, [](GameObject* o) { return enemy_act_motion_chain(o, chain); }, 40);
  const std::vector<size_t> at = changes(seen);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_EQ(answered(), (std::vector<size_t>{0, at[0], at[1]}));
  // The second starts once the first has played all its frames, the third at frame 5 of the
  // second.
  EXPECT_EQ(seen[at[0]].before, kLength0 - 1);
  EXPECT_EQ(seen[at[0]].motion, 1u);
  EXPECT_EQ(seen[at[1]].before, 5);
  EXPECT_EQ(seen[at[1]].motion, 2u);
  EXPECT_EQ(e->chain_index, 2);
  EXPECT_EQ(e->hit_param, 3);
  EXPECT_EQ(e->busy, 0) << "the last entry ends the chain at its motion's end";
}

TEST_F(ActionSteps, FullRecordStepIsDoneOnceAndClearsOnlyWhenAsked) {
  struct Case {
    uint16_t clear_at_end;
    uint8_t busy;
    uint32_t hit_state;
  };
  for (const Case& c : {Case{0, 1, 4}, Case{1, 0, 0}}) {
    seen.clear();
    FakeMotion motion = three_motions();
    EnemyObject* e = make(&motion);
    static ActMotionRec record;
    // Assigned apart from its declaration, because a static's initialiser runs only once and the
    // second pass would keep the first pass's clear_at_end of 0.
    record = ActMotionRec{2, 9, 0, 4, 0, 0, c.clear_at_end, 0x40};
    run(e, [](GameObject* o) { return enemy_act_motion_rec(o, &record); }, 20);
    // Without clearing, the enemy stays busy with hit state 4 after the motion, yet the step must
    // not answer a second time in the remaining frames.
    ASSERT_EQ(answered().size(), 1u) << c.clear_at_end;
    const acttest::Seen& done = seen[answered()[0]];
    EXPECT_EQ(done.busy, c.busy) << c.clear_at_end;
    EXPECT_EQ(done.hit_state, c.hit_state) << c.clear_at_end;
    EXPECT_EQ(done.before, kLength2 - 1) << c.clear_at_end;
    EXPECT_EQ(seen[0].blend, 4.0f) << c.clear_at_end;
    EXPECT_EQ(e->hit_param, 9) << c.clear_at_end;
    // Left in play, this enemy would also run the next pass's step and mix its rows into seen.
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(ActionSteps, SteeringFramesAnswerTheTurnAndTurnByTheStep) {
  // Frames 2-5 ask for steering.
  constexpr uint32_t kSteer = 0x20000000;
  FakeMotion motion({{0x0000, 10, {0, 0, kSteer, kSteer, kSteer, kSteer}, {}}});
  EnemyObject* e = make(&motion);
  e->angles.y = 0;
  static const ActMotion record{0, 5, 100};
  // The player stands behind: the turn never finishes in four steps of 100.
  player->position = Vec4{e->position.x, 0, e->position.z - 500.0f, 1};
  e->target = player;
  e->target_point = &player->position;
  run(e, [](GameObject* o) { return enemy_act_motion(o, &record); }, 14);
  int32_t steered = 0;
  for (size_t i = 1; i < seen.size(); ++i) {
    // The mask wraps the difference into one turn of 4096, so a turn of -100 reads as 3996. Either
    // direction is accepted, as the player is directly behind.
    const int32_t turned = (seen[i].yaw - seen[i - 1].yaw) & 0xfff;
    if (turned == 0) {
      // An answer of 1 has two meanings here, still turning or just finished. On a frame without a
      // turn, only busy falling from 1 to 0 may explain it.
      const bool ended_now = seen[i - 1].busy == 1 && seen[i].busy == 0;
      EXPECT_EQ(seen[i].answer, ended_now ? 1 : 0) << i;
      continue;
    }
    ++steered;
    EXPECT_TRUE(turned == 100 || turned == 4096 - 100) << i << ": " << turned;
    EXPECT_EQ(seen[i].answer, 1) << i << ": a steering frame answers the turn (still turning)";
  }
  // Frames 2 to 5 give four turns, 400 in all, well short of the 2048 needed to face the player.
  EXPECT_EQ(steered, 4);
  EXPECT_EQ(e->busy, 0);
  EXPECT_EQ(e->hit_state, 0u);
}

}  // namespace
