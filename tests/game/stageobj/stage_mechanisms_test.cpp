/*
 * Drives three scripted stage objects, a tumbling block, a message stone and a gate, by setting
 * game flags or the event frame and stepping them. The first step after placing is the set-up, so
 * a flag set before it stands for a state kept from earlier, while one set later acts on a running
 * object. Block and gate move through numbered states that the step records expose. The stone is
 * judged by the trigger record hanging from its interaction point, which it rewrites as it runs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/heap.h"
#include "class/c_model.h"
#include "game/flow/heap.h"
#include "game/flow/progress.h"
#include "game/flow/trigger_records.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "scenery_cases.h"
#include "stageobj_world.h"

namespace {

using sotest::FrameRecord;
using sotest::KindCase;
using sotest::six;
using sotest::StageObjWorld;
using sotest::test_model;

TEST_F(StageObjWorld, TumblingBlockWobblesByTheControllersFramesAndTumblesAt215) {
  GameObject* o = place(six(0xa1), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  EXPECT_EQ(o->sphere_count, 1);
  game_flag_set(3075);
  std::vector<FrameRecord> f = step(o, 1);
  EXPECT_EQ(f[0].state, 1);
  // The sphere goes as soon as the event starts, before the block has moved.
  EXPECT_EQ(o->sphere_count, 0);
  // z by frame: +1 for 52-54, -1 for 56-58, +0.7 for 63-64, -0.7 for 66-67, +0.5 for 70-71,
  // -0.5 for 73-74.
  std::vector<float> z;
  // The wobble follows the event frame, not the number of steps, so the test sets the frame by
  // hand and steps once for each. Entry i of `z` is the position after event frame 50 + i.
  for (uint16_t frame = 50; frame <= 76; ++frame) {
    progress().event_frame = frame;
    z.push_back(step(o, 1)[0].position.z);
  }
  // Three frames of +1 give 3, held at 55, and three of -1 bring it back to 0. Two of +0.7 then
  // give 1.4. The later sums get a tolerance because the fractions need not cancel exactly.
  EXPECT_FLOAT_EQ(z[54 - 50], 3.0f);
  EXPECT_FLOAT_EQ(z[55 - 50], 3.0f);
  EXPECT_FLOAT_EQ(z[58 - 50], 0.0f);
  EXPECT_FLOAT_EQ(z[64 - 50], 1.4f);
  EXPECT_NEAR(z[67 - 50], 0.0f, 1e-5f);
  EXPECT_NEAR(z[71 - 50], 1.0f, 1e-5f);
  EXPECT_NEAR(z[76 - 50], 0.0f, 1e-5f);
  EXPECT_EQ(o->state, 1);
  // The frame jumps straight from 76 to 215; the frames between are never stepped, so the tumble
  // must depend on the current number alone.
  progress().event_frame = 215;
  f = step(o, 3);
  EXPECT_EQ(f[0].state, 2);
  EXPECT_NEAR(f[2].position.y, 7.0f + 6.3f, 1e-4f);
  EXPECT_NEAR(f[2].position.z, 30.0f, 1e-4f);
  EXPECT_EQ(f[2].angles.x, 0x20);
  game_flag_set(3076);
  f = step(o, 1);
  EXPECT_EQ(f[0].routine, kRoutineEnd);
}

TEST_F(StageObjWorld, TumblingBlockGoneAtLoadEndsAtOnce) {
  // Set before placing, so the set-up step already sees it and ends the block without giving it a
  // sphere.
  game_flag_set(548);
  GameObject* o = place(six(0xa1), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(step(o, 1)[0].routine, kRoutineEnd);
  EXPECT_EQ(o->sphere_count, 0);
}

class MessageStone : public StageObjWorld {
 protected:
  void TearDown() override {
    // The blocks go back before the base class tears down the world whose game heap they came
    // from.
    for (void* p : filler_) heap_free(game_heap(), p);
    StageObjWorld::TearDown();
  }
  // Null when the stone has no trigger, so tests assert on it before reading the fields.
  static const TriggerRecord* record(GameObject* o) {
    const TriggerNode* n = static_cast<ActorObject*>(o)->interaction_point.get();
    return n != nullptr ? n->record.get() : nullptr;
  }
  void fill_game_heap() {
    // Takes blocks of one size until that size fails, then halves it, from 16 MiB down to 16
    // bytes. When the loop ends, even a 16-byte request has failed.
    for (uint32_t size = 1u << 24; size >= 16;) {
      if (void* p = heap_alloc(game_heap(), size, 16))
        filler_.push_back(p);
      else
        size /= 2;
    }
  }
  std::vector<void*> filler_;
};

TEST_F(MessageStone, OpensItsMessageForAnyoneInItsSquare) {
  g_AreaState.area = 0x207;
  game_player().kind = 3;
  GameObject* o = place(six(0xa2), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  ASSERT_NE(record(o), nullptr);
  EXPECT_EQ(record(o)->type, 2);
  EXPECT_EQ(record(o)->param[0], 553);
  EXPECT_EQ(record(o)->param[1], 3);
  EXPECT_EQ(o->sphere_count, 1);
  const TriggerNode* n = static_cast<ActorObject*>(o)->interaction_point.get();
  ASSERT_NE(n->condition.get(), nullptr);
  EXPECT_NE(n->corners, 0u);
  EXPECT_EQ(n->object.get(), o);
  // The set-up step left 3 in `param[1]`; the next step replaces it with 0xffff, so one step alone
  // would not show the running value.
  step(o, 1);
  EXPECT_EQ(record(o)->param[1], 0xffff);
}

// Outside the 0xb00 group: by flag 3167 and whether the player is character 2.
TEST_F(MessageStone, MessageFollowsTheFlagAndTheCharacter) {
  // The flag adds 1 to the message and character 2 adds 18: 553 becomes 554 or 571, and both
  // together give 572.
  struct Case {
    bool used;
    uint8_t character;
    uint16_t message;
  } cases[] = {{false, 0, 553}, {false, 2, 571}, {true, 0, 554}, {true, 2, 572}};
  g_AreaState.area = 0x407;
  GameObject* o = place(six(0xa2), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  // One stone serves all four cases, which shows that the message is chosen again on each step and
  // not fixed at set-up.
  for (const Case& c : cases) {
    if (c.used)
      game_flag_set(3167);
    else
      game_flag_clear(3167);
    game_player().kind = c.character;
    step(o, 1);
    ASSERT_NE(record(o), nullptr);
    EXPECT_EQ(record(o)->param[0], c.message) << c.used << " " << int(c.character);
    EXPECT_EQ(record(o)->param[1], 0xffff);
  }
}

TEST_F(MessageStone, StoneOfTheB00GroupAnswersOnlyCharacterFourUntil3199) {
  g_AreaState.area = 0xb02;
  // Character 2 would get message 571 outside this group. Here it stays 553, so the character does
  // not change the message.
  game_player().kind = 2;
  GameObject* o = place(six(0xa2), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 3);
  EXPECT_EQ(record(o)->param[0], 553);
  EXPECT_EQ(record(o)->param[1], 4);
  // This flag opens the stone to others but leaves the message alone; 3167 is what moves it on to
  // 554.
  game_flag_set(3199);
  step(o, 1);
  EXPECT_EQ(record(o)->param[0], 553);
  EXPECT_EQ(record(o)->param[1], 0xffff);
  game_flag_set(3167);
  step(o, 1);
  EXPECT_EQ(record(o)->param[0], 554);
}

TEST_F(MessageStone, StoneWithoutATriggerStepsOn) {
  g_AreaState.area = 0xb00;
  GameObject* o = place(six(0xa2), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  // Filled after placing, because the object must exist first, and before the first step, because
  // that is where the trigger would be allocated.
  fill_game_heap();
  const std::vector<FrameRecord> f = step(o, 100);
  ASSERT_EQ(f.size(), 100u);
  EXPECT_TRUE(f[99].alive);
  EXPECT_EQ(f[99].routine, kRoutineMain);
  EXPECT_FALSE(f[99].has_trigger);
}

// 3076: part 1 shows and joint 2 stands out by 10, settles by 0.2 to 9.672, waits 30 frames
// and the gate rises by 2 to 1800.
TEST_F(StageObjWorld, GateShowsItsBarSettlesItWaitsAndRises) {
  // Two parts and three joints are the least that give the part 1 and joint 2 read below.
  Model* m = test_model(2, 3);
  GameObject* o = place(six(0xac), m);
  ASSERT_NE(o, nullptr);
  step(o, 2);
  EXPECT_TRUE(model_part(m, 1)->flags & kPartHidden);
  EXPECT_EQ(o->sphere_count, 1);
  game_flag_set(3076);
  std::vector<FrameRecord> f = step(o, 1);
  EXPECT_EQ(f[0].state, 1);
  EXPECT_FALSE(model_part(m, 1)->flags & kPartHidden);
  EXPECT_FLOAT_EQ(model_joint(m, 2)->local.row[3].z, 10.0f);
  // 10 goes to 9.8, and another 0.2 would pass 9.672, so the second step stops there and changes
  // state. The joint is read after both steps.
  f = step(o, 2);
  EXPECT_EQ(f[0].state, 1);
  EXPECT_FLOAT_EQ(model_joint(m, 2)->local.row[3].z, 9.672f);
  EXPECT_EQ(f[1].state, 2);
  f = step(o, 31);
  EXPECT_EQ(f[29].state, 2);
  EXPECT_EQ(f[30].state, 3);
  // 900 steps of 2 reach 1800 with the state still 3; the 901st finds the height reached and moves
  // to state 4.
  f = step(o, 901);
  EXPECT_FLOAT_EQ(f[899].position.y, 1800.0f);
  EXPECT_EQ(f[899].state, 3);
  EXPECT_EQ(f[900].state, 4);
  game_flag_set(3077);
  f = step(o, 1);
  EXPECT_EQ(f[0].routine, kRoutineEnd);
  EXPECT_EQ(o->sphere_count, 0);
}

TEST_F(StageObjWorld, GateRisenAtLoadEndsAtOnce) {
  game_flag_set(550);
  GameObject* o = place(six(0xac), test_model(2, 3));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(step(o, 1)[0].routine, kRoutineEnd);
  EXPECT_EQ(o->sphere_count, 0);
}

}  // namespace
