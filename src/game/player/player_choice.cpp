// The choice routines of the free states (0-5 and 7): one order of pad tests shared by all, with
// each state's own answer to the locked-on move, the run and the power tests.
#include <algorithm>

#include "class/c_model.h"
#include "class/c_pause.h"
#include "game/player/player_object.h"
#include "game/player/player_states.h"
#include "game/sound/sound_services.h"

namespace {

constexpr uint32_t kPadGuard = 0x400;
constexpr uint32_t kPadPower = 0x800;
constexpr uint32_t kPadStockSpecial = 0x800000;
constexpr uint32_t kSysAutoMode = 0x8000;
// Either of these two weapon bits bars both guarding and the power mode, since pl_guard_input and
// pl_power_input test the same mask.
constexpr uint32_t kWeaponNoGuard = 0x1010;
constexpr uint8_t kStockNeeded = 5;

constexpr uint32_t kStickGiven = 0x1;
constexpr uint32_t kStickForward = 0x2;
constexpr uint32_t kStickBack = 0x4;
constexpr uint32_t kStickLeft = 0x8;
// Covers bits 0x2, 0x4, 0x8 and 0x10. The last has no name here; pl_lock_move_dir reaches it as
// the case that is neither back, forward nor left.
constexpr uint32_t kStickDigital = 0x1e;
constexpr uint32_t kStickQuickTurn = 0x20;
// Compared with a strict greater-than, so a deflection of exactly 6.5 still counts as near.
constexpr float kStickFar = 6.5f;

constexpr uint8_t kDirForward = 1;
constexpr uint8_t kDirLeft = 3;
constexpr uint8_t kDirRight = 4;
constexpr uint8_t kDirAnalogFar = 5;
constexpr uint8_t kDirAnalogNear = 6;
constexpr uint16_t kRunTurnLatch = 23;

constexpr uint32_t kLockReleaseSound = 0x12000104;
constexpr uint32_t kLockReleaseJoint = 10;

// What a test of the shared order decided.
enum class Pick { None, Keep, Changed };

// The 1 is what a choice routine returns for a state change; the frame routine answers it with
// pl_action_reset.
int32_t enter(GameObject* player, uint8_t state) {
  pl_state_word_set(player, state);
  return 1;
}

Pick changed(GameObject* player, uint8_t state) {
  enter(player, state);
  return Pick::Changed;
}

// The call that takes the counter from 1 to 0 still counts as delayed, so a delay of 3 holds back
// three calls and the fourth one goes through.
bool delay_counts(CharacterBlock* b) {
  if (b->choice_delay == 0) return false;
  --b->choice_delay;
  return true;
}

// The sound is placed at the joint's translation row, or at the player's own position when there
// is no model or no matrix for the joint.
void lock_release_sound(GameObject* player) {
  const Model* m = player->model.get();
  const Mat4* joint = m ? model_world_matrix(m, kLockReleaseJoint) : nullptr;
  se_request(kLockReleaseSound, 0, joint ? &joint->row[3] : &player->position, 0, 0, 0, 0);
}

// Steps 2 to 6 of the shared order; Changed when a state was entered.
Pick early_tests(GameObject* player, CharacterBlock* b, bool quick_turn) {
  const uint32_t held = b->input_held, pressed = b->input_pressed;
  pl_lockon_button(player, held);
  // The first test that answers true ends the order, so a frame that enters the stock special or
  // the guard never reaches the stick update below.
  if (pl_stock_special_ready(player, pressed)) return changed(player, kPlStStockSpecial);
  if (pl_guard_input(player)) return changed(player, kPlStGuard);
  pl_stick_update(player, held, pressed);
  if (pl_action_available(player, pressed)) return changed(player, kPlStAction);
  // Has to follow pl_stick_update, because the request is read from stick_flags.
  if (quick_turn && pl_quick_turn_requested(player)) return changed(player, kPlStQuickTurn);
  return Pick::None;
}

// The locked-on move of states 0, 1, 2, 3 and 7 (step 7).
Pick lock_move(GameObject* player, CharacterBlock* b, uint8_t state) {
  const uint8_t d = pl_lock_move_dir(player);
  // Stored even when it is 0. On entering a locked-on state it is the direction that
  // locked_direction compares with, so a stick held the same way does not count as a new
  // direction.
  b->lock_move_dir = d;
  if (d == 0) return Pick::None;
  uint8_t next = kPlStLockStep;
  switch (state) {
    case kPlStRun:
      // With the stick far over, the first pass arms the latch and takes the locked-on step; a
      // pass that finds the latch still non-zero takes the locked-on move instead.
      if (d == kDirAnalogFar) {
        if (b->run_turn_latch == 0)
          b->run_turn_latch = kRunTurnLatch;
        else
          next = kPlStLockMove;
      } else if (d == kDirForward || d == kDirAnalogNear) {
        next = kPlStLockMove;
      }
      break;
    case kPlStWalk:
      if (d == kDirForward) next = kPlStLockMove;
      break;
    default:
      // For standing, lock stand and power only the near analog direction moves; far analog and
      // the digital directions all take the step. Walking differs: there only forward moves, and
      // near analog steps.
      if (d == kDirAnalogNear) next = kPlStLockMove;
      break;
  }
  return changed(player, next);
}

// Step 8: run or walk while a direction is given; the current one of the two is kept.
Pick run_or_walk(GameObject* player, CharacterBlock* b, uint8_t state) {
  if (!(b->stick_flags & kStickGiven)) return Pick::None;
  const uint8_t next = pl_run_check(player) ? kPlStRun : kPlStWalk;
  // Keep ends the order without a state change, so a player who goes on running or walking never
  // reaches the power test.
  if (next == state) return Pick::Keep;
  return changed(player, next);
}

// Step 9: the power mode, then the state's own fallback.
int32_t power_or_fallback(GameObject* player, CharacterBlock* b, uint8_t state) {
  const bool power = pl_power_input(player, b->input_held);
  const bool lock_held = (b->player_flags & kPlLockButtonHeld) != 0;
  switch (state) {
    case kPlStIdle:
      if (power) return enter(player, kPlStPower);
      return lock_held ? enter(player, kPlStLockStand) : 0;
    case kPlStLockStand:
      if (power) return enter(player, kPlStPower);
      if (lock_held) return 0;
      // Played only on this way out, when the lock button is no longer held and the power mode
      // does not take over.
      lock_release_sound(player);
      return enter(player, kPlStIdle);
    case kPlStPower:
      if (power) return 0;
      return enter(player, lock_held ? kPlStLockStand : kPlStIdle);
    default:
      // Run, walk and the two locked-on states get here once no direction is given, so they always
      // leave. A held lock button is not looked at; idle's own choice turns it into the lock stand
      // on a later frame.
      return enter(player, power ? kPlStPower : kPlStIdle);
  }
}

// Keep and None both become 0, so callers must test for None first or the rest of the order would
// be skipped.
int32_t result_of(Pick p) { return p == Pick::Changed ? 1 : 0; }

// The whole order for states 0, 1, 2, 3 and 7.
int32_t free_choice(GameObject* player, uint8_t state) {
  CharacterBlock* b = pl_block_of(player);
  // The delay comes before every pad test here, so a press made while it runs is not acted on by
  // this routine.
  if (delay_counts(b)) return 0;
  // Running is the one state of the five that cannot start a quick turn.
  if (Pick p = early_tests(player, b, state != kPlStRun); p != Pick::None) return result_of(p);
  if (Pick p = lock_move(player, b, state); p != Pick::None) return result_of(p);
  if (Pick p = run_or_walk(player, b, state); p != Pick::None) return result_of(p);
  return power_or_fallback(player, b, state);
}

// Steps 7 of the locked-on states: the same direction keeps the state, another one is stored
// and enters the locked-on step.
Pick locked_direction(GameObject* player, CharacterBlock* b, uint8_t d) {
  if (d == 0) return Pick::None;
  // Direction 0 has already been sent on to the tail, so a match here means the stick is still
  // held the same way.
  if (d == b->lock_move_dir) return Pick::Keep;
  b->lock_move_dir = d;
  return changed(player, kPlStLockStep);
}

int32_t locked_tail(GameObject* player, CharacterBlock* b, uint8_t state) {
  if (Pick p = run_or_walk(player, b, state); p != Pick::None) return result_of(p);
  return power_or_fallback(player, b, state);
}

}  // namespace

// Needs a stock of at least 5, character kind 0 or 1 and an empty special gauge. In auto mode
// these are enough; otherwise the button must also go down this frame.
bool pl_stock_special_ready(GameObject* player, uint32_t pressed) {
  const CharacterBlock* b = pl_block_of(player);
  if (b->stock < kStockNeeded || player->kind > 1 || b->special_gauge != 0) return false;
  return (state_word_a() & kSysAutoMode) || (pressed & kPadStockSpecial);
}

// A fresh press restarts guard_frames at 0 and a held button adds one per call. It both tests and
// counts, so a second call in the same frame would count twice.
bool pl_guard_input(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (b->weapon_flags & kWeaponNoGuard) return false;
  if (b->input_pressed & kPadGuard) {
    b->guard_frames = 0;
    return true;
  }
  if (!(b->input_held & kPadGuard)) return false;
  // Stops at 255; without the limit the 8-bit counter would wrap to 0 and a long guard would look
  // newly raised.
  b->guard_frames = uint8_t(std::min(255, b->guard_frames + 1));
  return true;
}

bool pl_quick_turn_requested(GameObject* player) {
  return (pl_block_of(player)->stick_flags & kStickQuickTurn) != 0;
}

uint8_t pl_lock_move_dir(GameObject* player) {
  const CharacterBlock* b = pl_block_of(player);
  const uint32_t s = b->stick_flags;
  // Back answers 2 before the lock button is tested, so it is the only direction given without the
  // button held.
  if (s & kStickBack) return 2;
  if (!(b->player_flags & kPlLockButtonHeld)) return 0;
  if (s & kStickDigital) {
    // Forward wins over the sides: flags 0xa, forward with left, give 1 and not 3.
    if (s & kStickForward) return kDirForward;
    return (s & kStickLeft) ? kDirLeft : kDirRight;
  }
  // Analog only: a deflection of 7.0 gives 5 (far), and 6.5 gives 6 (near).
  if (s & kStickGiven) return b->stick_goal.deflection > kStickFar ? kDirAnalogFar : kDirAnalogNear;
  return 0;
}

// Digital forward runs whatever the deflection. Any other digital direction walks, and a purely
// analog stick runs only beyond kStickFar.
bool pl_run_check(GameObject* player) {
  const CharacterBlock* b = pl_block_of(player);
  if (b->player_flags & kPlRunBarred) return false;
  if (b->stick_flags & kStickForward) return true;
  return !(b->stick_flags & kStickDigital) && b->stick_goal.deflection > kStickFar;
}

bool pl_power_input(GameObject* player, uint32_t held) {
  const CharacterBlock* b = pl_block_of(player);
  return b->power != 0 && !(b->weapon_flags & kWeaponNoGuard) && (held & kPadPower);
}

int32_t pl_st0_choice(GameObject* player) { return free_choice(player, kPlStIdle); }
int32_t pl_st1_choice(GameObject* player) { return free_choice(player, kPlStLockStand); }
int32_t pl_st2_choice(GameObject* player) { return free_choice(player, kPlStRun); }
int32_t pl_st3_choice(GameObject* player) { return free_choice(player, kPlStWalk); }
int32_t pl_st7_choice(GameObject* player) { return free_choice(player, kPlStPower); }

int32_t pl_st4_choice(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  // Unlike the other free states, the locked-on step makes these tests before the delay, so a
  // guard or an action can break into it at once.
  if (Pick p = early_tests(player, b, true); p != Pick::None) return result_of(p);
  if (delay_counts(b)) {
    // The timer runs down during the delay too, so the two overlap and do not add up. With delay 2
    // and timer 5, calls 1 and 2 only count, calls 3 and 4 accept just a new direction, and call 5
    // reaches the tail.
    if (b->move_timer != 0) --b->move_timer;
    return 0;
  }
  if (b->move_timer != 0) --b->move_timer;
  const uint8_t d = pl_lock_move_dir(player);
  if (Pick p = locked_direction(player, b, d); p != Pick::None) return result_of(p);
  // Until the timer is out, releasing the stick does not end the step; only another direction
  // restarts it.
  if (b->move_timer != 0) return 0;
  return locked_tail(player, b, kPlStLockStep);
}

int32_t pl_st5_choice(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  // Here the delay holds back everything, the guard and action tests included.
  if (delay_counts(b)) return 0;
  if (Pick p = early_tests(player, b, true); p != Pick::None) return result_of(p);
  if (Pick p = locked_direction(player, b, pl_lock_move_dir(player)); p != Pick::None)
    return result_of(p);
  return locked_tail(player, b, kPlStLockMove);
}
