// Player types 2 and 3: type 2's equipment and item action, type 3's press checks and the hold
// attack's way into the burst.
#include <gtest/gtest.h>

#include "class/c_asset.h"
#include "game/player/pl02_setup.h"
#include "game/player/pl03_setup.h"
#include "game/player/player_services.h"
#include "game/player/player_states.h"
#include "hero_world.h"

namespace {

// Steps the actions of player types 2 and 3 one scripted motion frame at a time and checks the
// state each step leaves. A test first becomes the type, then sets the action, its step and its
// counters by hand, and feeds frames through step_at. Input is imitated between steps by writing
// the player block or the type 3 state directly. The idle, release and press check tests call
// their routines without going through step_at.
class TypeTest : public herotest::HeroWorld {
 protected:
  void become(int32_t type) {
    start(type);
    // Starting a type can change which block belongs to the player, so the pointer is fetched
    // again before use.
    b = pl_block_of(player);
    player->routine = kRoutineMain;
    // step_at picks the step function by this same slot, so a wrong slot would run the other
    // type's action.
    ASSERT_EQ(b->action_step_fn, type == 3 ? kPl03ActionSlot : kPl02ActionSlot);
  }
  uint32_t children() const {
    uint32_t n = 0;
    for (const auto& c : player->children) n += c.get() != nullptr && c->class_id == 4;
    return n;
  }
  int32_t step_at(int32_t frame, bool ended = false, uint32_t events = 0) {
    // The frame, end mark and events must be in place before the step runs, because the step reads
    // them.
    motion_script(frame, ended, events);
    return pl_block_of(player)->action_step_fn == kPl03ActionSlot ? pl03_action_step(player)
                                                                  : pl02_action_step(player);
  }
};

TEST_F(TypeTest, TypeTwoMakesNothingForWeaponsOutsideItsFour) {
  become(2);
  for (int32_t w : {33, 34, 37}) {
    SCOPED_TRACE(w);
    // Links left from the weapon before would be counted as this one's parts.
    for (auto& c : player->children) c = nullptr;
    pl02_equip_setup(player, w, 0);
    EXPECT_EQ(children(), 0u);
  }
  ASSERT_EQ(asset_register(switchtest::place(switchtest::parts_model(4)), 132, 4, 32, 0, 0, 3), 1);
  for (auto& c : player->children) c = nullptr;
  pl02_equip_setup(player, 32, 0);
  EXPECT_EQ(children(), 2u);
}

TEST_F(TypeTest, TypeTwoItemReleasedBeforeFrame44SkipsTheHeldMotion) {
  become(2);
  b->action = 1;
  player->parameter = 0;
  pltest::g_motion_starts.clear();
  step_at(0);
  EXPECT_TRUE(b->action_flags[0] & 0x20);
  step_at(30);
  EXPECT_EQ(player->parameter, 1);
  // The flag was set by the first step. Cleared before frame 44, it sends the action from step 1
  // straight to step 3.
  b->action_flags[0] &= ~0x20u;  // the button let go
  step_at(44);
  EXPECT_EQ(player->parameter, 3);
  step_at(45);
  bool held = false, closing = false;
  for (const pltest::MotionStart& m : pltest::g_motion_starts) {
    held |= m.motion_id == (0x100 | 13);
    closing |= m.motion_id == (0x100 | 14) && m.frame == 5;
  }
  EXPECT_FALSE(held);
  EXPECT_TRUE(closing);
}

TEST_F(TypeTest, CheckAOnAFrameWithoutItsEventChangesNothing) {
  become(3);
  b->move_timer = 4;
  // Nine presses are enough to pass, so the 0 below comes from the missing event alone. With event
  // 0x1 the same count gives 1 and moves the timer from 4 to 5, while a count of 1 gives -1.
  pl03_state().press_count = 9;
  motion_script(5, false, 0);
  EXPECT_EQ(pl03_press_check_a(player), 0);
  EXPECT_EQ(b->move_timer, 4);
  motion_script(5, false, 0x1);
  EXPECT_EQ(pl03_press_check_a(player), 1);
  EXPECT_EQ(b->move_timer, 5);
  pl03_state().press_count = 1;
  EXPECT_EQ(pl03_press_check_a(player), -1);
}

TEST_F(TypeTest, HoldAttackWithEnoughPressesStartsTheBurst) {
  become(3);
  b->action = 16;
  b->act.combo_step = 2;
  player->parameter = 0;
  b->move_timer = 0;
  step_at(0);
  EXPECT_TRUE(pl03_state().grip_flags & kPl03Counting);
  for (int n = 0; n < 4; ++n) {
    // Set again for each call, so that every pass stands for a fresh press.
    b->input_pressed = 0x2000;
    pl03_press_count(player);
  }
  EXPECT_EQ(pl03_press_count_get(), 4);
  EXPECT_EQ(step_at(10), 0);
  // The presses are judged at frame 12, not at 10: four are enough at combo step 2, and 2 reports
  // the change to action 18.
  EXPECT_EQ(step_at(12), 2);
  EXPECT_EQ(b->action, 18);
}

TEST_F(TypeTest, HoldAttackWithTooFewPressesStopsCounting) {
  become(3);
  b->action = 16;
  b->act.combo_step = 2;
  player->parameter = 0;
  b->move_timer = 0;
  step_at(0);
  // One short of the four that start the burst in the test above, set directly after the first
  // step has begun the counting.
  pl03_state().press_count = 3;
  EXPECT_EQ(step_at(12), 0);
  EXPECT_FALSE(pl03_state().grip_flags & kPl03Counting);
  EXPECT_EQ(b->action, 16);
}

TEST_F(TypeTest, TypeTwoIdleFidgetsAfter480To1020Frames) {
  become(2);
  player->state = 0;
  player->sub_state = 0;
  pltest::g_motion_starts.clear();
  int32_t fidget_at = -1;
  for (int32_t n = 0; n < 1100 && fidget_at < 0; ++n) {
    // The frame wraps from 29 to 0 and the motion never reports an end, so only the idle's own
    // wait can bring on the fidget.
    motion_script(n % 30, false, 0);
    pl02_st0_step(player);
    for (const pltest::MotionStart& m : pltest::g_motion_starts)
      if (m.motion_id == (0x100 | 112)) fidget_at = n;
  }
  EXPECT_GE(fidget_at, 480);
  // The limit is one above 1020, and the loop's 1100 passes leave room to see a fidget that comes
  // too late.
  EXPECT_LE(fidget_at, 1021);
  EXPECT_EQ(player->sub_state, 3);
  EXPECT_EQ(b->move_timer, 0);
  // The fidget's end goes back to the idle motion.
  motion_script(10, true, 0);
  pl02_st0_step(player);
  EXPECT_EQ(player->sub_state, 0);
}

TEST_F(TypeTest, TypeThreeReleaseClearsTheGripAndTheCount) {
  become(3);
  pl03_grip_flags_set(kPl03Counting | kPl03Recapture);
  pl03_state().press_count = 7;
  // Called through the type's routine table, so the test also covers that type 3 has its release
  // entered there.
  pl_type_routines(3)->form_release(player);
  EXPECT_EQ(pl03_state().grip_flags, 0u);
  EXPECT_EQ(pl03_press_count_get(), 0);
}

// The burst may not be cut short from its first frame to its end: the world reads it as an
// attack under way that nothing interrupts.
TEST_F(TypeTest, TheBurstCannotBeCutShortAtAnyOfItsSteps) {
  become(3);
  pl_state_word_set(player, 0x308);
  b->action = 18;
  b->act.combo_step = 0;
  b->cut_flags = 0;
  player->parameter = 0;
  pl03_state().press_count = 2;
  // The starting answer must be 1, or the zeros below would not show that the burst itself forbids
  // the cut.
  ASSERT_EQ(pl_state_query(player, 1), 1) << "an attack may be cut short until it says not";
  step_at(0);
  EXPECT_EQ(pl_state_query(player, 1), 0);
  for (int32_t frame : {21, 10, 12}) {
    step_at(frame);
    EXPECT_EQ(pl_state_query(player, 1), 0)
        << "frame " << frame << ", step " << int(player->parameter);
  }
}

// Type 3's special steers its own lock: once its hit has landed it still asks for the lock where
// the action's own rule says so, which a landed hit otherwise ends.
TEST_F(TypeTest, TheSpecialStillAsksForTheLockAfterItsHitLands) {
  become(3);
  b->action = 1;
  player->parameter = 0;
  step_at(0);
  pl_lockon_clear(player);
  // Set after the first step, with the lock already cleared, so the request is judged as it stands
  // once a hit has landed.
  pl_act_flags(player) |= kActHitLanded;
  b->lockon_flags = 0x40000;
  EXPECT_EQ(pl_action_lock_request(player), 1);
}

}  // namespace
