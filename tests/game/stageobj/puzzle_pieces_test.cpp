/*
 * Steps two kinds of class-7 object a frame at a time: kind 0, drums that read the dial lock
 * record, and kind 1, pieces that read the number swap record. A test plays the puzzle screen's
 * part by writing the shared record, then checks the object's pose and what it writes back
 * (turning, done). Game flag 4 gates both kinds: an object leaves state 0 and shows its model
 * while the flag is set, and goes back when it is cleared. The last test needs no object and
 * checks the slot lookup alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/calc.h"
#include "class/c_asset.h"
#include "class/c_model.h"
#include "game/flow/progress.h"
#include "game/puzzle/puzzle_dial.h"
#include "game/puzzle/puzzle_swap.h"
#include "game/stageobj/puzzle_pieces.h"
#include "stageobj_world.h"

namespace {

using sotest::FrameRecord;
using sotest::KindCase;
using sotest::StageObjWorld;
using sotest::test_model;

class PuzzlePieces : public StageObjWorld {
 protected:
  // Both records outlive a test, so each test starts from cleared ones and no command or turn
  // carries over.
  void SetUp() override {
    StageObjWorld::SetUp();
    asset_new(7, kAssetAny, kAssetAny, 0);
    dial_lock_record() = DialLockRecord{};
    number_swap_record() = NumberSwapRecord{};
  }
  static KindCase seven(uint8_t kind, uint8_t number) {
    KindCase c;
    c.cls = 7;
    c.kind = kind;
    c.number = number;
    return c;
  }
  static bool model_hidden(const GameObject* o) {
    return (o->model.get()->flags & kModelFlagHidden) != 0;
  }
  // Valid only for kind 1, whose extra work holds this layout.
  static const SwapPieceWork* piece(const GameObject* o) {
    return reinterpret_cast<const SwapPieceWork*>(o->extra_work.get());
  }
};

TEST_F(PuzzlePieces, DrumTurnsTwentyAFrameAndSnapsOntoItsNewFace) {
  // Angles run 4096 to a turn, so the six faces lie about 683 apart: face 1 at 682, face 2 at 0,
  // and face 3 at 0 - 683, which wraps to 3413.
  struct Case {
    uint8_t from, to;
    int8_t direction;
    int16_t end;
  } cases[] = {{1, 2, -1, 0}, {2, 3, -1, 3413}, {6, 1, -1, 682}};
  for (const Case& c : cases) {
    DialLockRecord& r = dial_lock_record();
    r = DialLockRecord{};
    r.values[0] = c.from;
    r.values[1] = 2;
    r.values[2] = 3;
    GameObject* o = place(seven(0, 0), test_model(1, 1));
    ASSERT_NE(o, nullptr);
    step(o, 2);
    EXPECT_TRUE(model_hidden(o));
    game_flag_set(4);
    step(o, 1);
    EXPECT_FALSE(model_hidden(o));
    r.values[0] = c.to;
    r.turning = 1;
    r.direction = c.direction;
    const std::vector<FrameRecord> f = step(o, 31);
    // The 30th frame must still be short of the face; the 31st lands exactly on it and clears the
    // turning byte.
    EXPECT_NE(f[29].angles.x & 0xfff, c.end) << int(c.from);
    EXPECT_EQ(r.turning, 0) << int(c.from);
    EXPECT_EQ(f[30].angles.x & 0xfff, c.end) << int(c.from);
    // Compared without the mask as well, since the stored angle itself must be wrapped: 3413, not
    // -683.
    EXPECT_EQ(f[30].angles.x, c.end) << int(c.from);
    game_flag_clear(4);
    const std::vector<FrameRecord> g = step(o, 1);
    EXPECT_EQ(g[0].state, 0);
    EXPECT_TRUE(model_hidden(o));
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(PuzzlePieces, DrumOnlyTurnsForItsOwnTurningByte) {
  DialLockRecord& r = dial_lock_record();
  r.values[0] = 1;
  r.values[1] = 2;
  r.values[2] = 3;
  GameObject* o = place(seven(0, 1), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  game_flag_set(4);
  step(o, 2);
  EXPECT_EQ(o->angles.x, 0);
  // A turning byte of 1 drives drum 0, as in the test above. Drum 1 must neither move nor clear
  // the byte, which belongs to the other drum.
  r.turning = 1;
  r.direction = 1;
  step(o, 10);
  EXPECT_EQ(o->angles.x, 0);
  EXPECT_EQ(r.turning, 1);
}

// A drum number or face the tables do not hold keeps the drum hidden.
TEST_F(PuzzlePieces, DrumWithoutATableEntryStaysHidden) {
  // Face 7 is one past the six faces, and number 3 is one past the values at 0 to 2.
  struct Case {
    uint8_t number, face;
  } cases[] = {{0, 7}, {3, 1}};
  for (const Case& c : cases) {
    DialLockRecord& r = dial_lock_record();
    r.values[0] = c.face;
    r.values[1] = r.values[2] = 1;
    GameObject* o = place(seven(0, c.number), test_model(1, 1));
    ASSERT_NE(o, nullptr);
    game_flag_set(4);
    const std::vector<FrameRecord> f = step(o, 3);
    EXPECT_EQ(f[2].state, 0) << int(c.number);
    EXPECT_TRUE(model_hidden(o)) << int(c.number);
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

// Slots count from 0 and values from 1: piece n owns value n + 1, so on this board it sits at
// point n.
void identity_board(NumberSwapRecord& r) {
  for (uint8_t i = 0; i < 5; ++i) r.tiles[i] = uint8_t(i + 1);
}

TEST_F(PuzzlePieces, LiftOutTakesFiveFramesToFiftyAndCountsOnce) {
  NumberSwapRecord& r = number_swap_record();
  identity_board(r);
  GameObject* o = place(seven(1, 2), test_model(5, 1));
  GameObject* other = place(seven(1, 0), test_model(5, 1));
  ASSERT_NE(o, nullptr);
  ASSERT_NE(other, nullptr);
  game_flag_set(4);
  step(o, 2);
  step(other, 2);
  EXPECT_FLOAT_EQ(o->position.x, -8.3f);
  EXPECT_FLOAT_EQ(o->position.z, 93.0f);
  EXPECT_TRUE(model_part(o->model.get(), 1)->flags & kPartHidden);
  EXPECT_FALSE(model_part(o->model.get(), 2)->flags & kPartHidden);
  const Vec4 other_at = other->position;
  r.busy = 1;
  r.command = 0;
  r.selected[0] = 2;
  // This frame only takes up the command. Of the next five, four stay in sub-state 1 and the fifth
  // reaches 2 at distance 50.
  std::vector<FrameRecord> f = step(o, 1);
  EXPECT_EQ(f[0].sub_state, 1);
  f = step(o, 5);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f[i].sub_state, 1) << i;
  EXPECT_EQ(f[4].sub_state, 2);
  EXPECT_FLOAT_EQ(piece(o)->distance, 50.0f);
  EXPECT_EQ(r.done, 1);
  EXPECT_NEAR(std::hypot(o->position.x + 8.3f, o->position.z - 93.0f), 50.0f, 1e-3f);
  // The command is still in the record, so these frames show that a waiting piece does not count
  // itself again.
  step(o, 5);
  EXPECT_EQ(r.done, 1);
  // The piece the command is not for stays where it is.
  f = step(other, 6);
  // It reaches the waiting sub-state too, but without moving or adding to done.
  EXPECT_EQ(f[5].sub_state, 2);
  EXPECT_FLOAT_EQ(other->position.x, other_at.x);
  EXPECT_EQ(r.done, 1);
}

// The sub-screen has swapped the slots' contents already: the pieces go where the record says.
// Both lift and wait; on the move command each travels a 30-frame arc with a landing frame, then
// comes back to its point 1 a frame for 50 frames and a final frame.
TEST_F(PuzzlePieces, SwapHoldsOnPrepareThenArcsAndReturns) {
  NumberSwapRecord& r = number_swap_record();
  identity_board(r);
  // Value 2 now lies in slot 3 and value 4 in slot 1, so piece 1 must head for point 3 and piece 3
  // for point 1.
  r.tiles[1] = 4;
  r.tiles[3] = 2;
  GameObject* a = place(seven(1, 1), test_model(5, 1));
  GameObject* b = place(seven(1, 3), test_model(5, 1));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  game_flag_set(4);
  step(a, 2);
  step(b, 2);
  r.busy = 1;
  r.command = 2;
  r.selected[0] = 1;
  r.selected[1] = 3;
  // The pieces share one record, so they are stepped in turn. Twenty frames are far more than a
  // lift needs, so step 2 afterwards means they are holding for the move command.
  for (int i = 0; i < 20; ++i) {
    step(a, 1);
    step(b, 1);
  }
  EXPECT_EQ(a->step, 2);
  EXPECT_EQ(b->step, 2);
  EXPECT_EQ(r.done, 2);
  EXPECT_EQ(piece(a)->point, 3);
  EXPECT_EQ(piece(b)->point, 1);
  r.command = 3;
  std::vector<uint8_t> steps;
  float a_mid = 0, b_mid = 0;
  for (int i = 0; i < 90; ++i) {
    step(a, 1);
    step(b, 1);
    steps.push_back(a->step);
    // About the middle of the arc, where the two pieces must be on opposite sides in y.
    if (i == 15) {
      a_mid = a->position.y;
      b_mid = b->position.y;
    }
  }
  int in_arc = 0, returning = 0, first_done = -1;
  for (size_t i = 0; i < steps.size(); ++i) {
    if (steps[i] == 3) ++in_arc;
    if (steps[i] == 4) ++returning;
    if (steps[i] == 5 && first_done < 0) first_done = int(i);
  }
  EXPECT_EQ(in_arc, 31);
  EXPECT_EQ(returning, 51);
  // Step 3 fills indices 0 to 30 and step 4 fills 31 to 81, so step 5 first shows at 31 + 51 = 82.
  EXPECT_EQ(first_done, 82);
  EXPECT_GT(a_mid, 20.0f);  // from the lower point up over
  EXPECT_LT(b_mid, -20.0f);
  // Each piece counts once for the lift and once for the return, and nothing resets done in
  // between.
  EXPECT_EQ(r.done, 4);
  EXPECT_FLOAT_EQ(piece(a)->distance, 0.0f);
}

TEST_F(PuzzlePieces, PieceHidesWhenThePuzzleClosesAndRestartsOnItsOwnPoint) {
  NumberSwapRecord& r = number_swap_record();
  identity_board(r);
  GameObject* o = place(seven(1, 4), test_model(5, 1));
  ASSERT_NE(o, nullptr);
  game_flag_set(4);
  step(o, 2);
  r.busy = 1;
  r.command = 0;
  r.selected[0] = 4;
  step(o, 3);
  // Closes the puzzle in the middle of a lift, so the piece has a distance to lose.
  game_flag_clear(4);
  std::vector<FrameRecord> f = step(o, 1);
  EXPECT_EQ(f[0].state, 0);
  EXPECT_TRUE(model_hidden(o));
  // Without this the old command would still be standing when the puzzle opens again.
  r.busy = 0;
  game_flag_set(4);
  f = step(o, 1);
  EXPECT_EQ(f[0].state, 1);
  EXPECT_FLOAT_EQ(o->position.x, 28.2f);
  EXPECT_FLOAT_EQ(o->position.z, 95.0f);
  EXPECT_FLOAT_EQ(piece(o)->distance, 0.0f);
}

TEST_F(PuzzlePieces, PieceWithoutABoardPointStaysHidden) {
  // The board's points are 0 to 4, so number 5 is one past them. The model has six parts, so a
  // missing part is not what keeps the piece hidden.
  GameObject* o = place(seven(1, 5), test_model(6, 1));
  ASSERT_NE(o, nullptr);
  game_flag_set(4);
  const std::vector<FrameRecord> f = step(o, 3);
  EXPECT_EQ(f[2].state, 0);
}

// Runs without the fixture, so it clears the shared record itself, before and after.
TEST(PuzzleBoardSlot, FindsTheChosenSlotHoldingTheValue) {
  NumberSwapRecord& r = number_swap_record();
  r = NumberSwapRecord{};
  for (uint8_t i = 0; i < 5; ++i) r.tiles[i] = uint8_t(5 - i);
  r.selected[0] = 1;  // holds 4
  r.selected[1] = 3;  // holds 2
  EXPECT_EQ(puzzle_board_slot_find(4), 1);
  EXPECT_EQ(puzzle_board_slot_find(2), 3);
  // Value 5 is on the board in slot 0, but that slot is not selected, and only selected slots are
  // searched.
  EXPECT_EQ(puzzle_board_slot_find(5), -1);
  r.selected[1] = 9;  // past the board
  EXPECT_EQ(puzzle_board_slot_find(2), -1);
  r = NumberSwapRecord{};
}

}  // namespace
