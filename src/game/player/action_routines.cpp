// The action routines every table shares: the default entry, the combo follow-up, the start of
// an action with the lock let go, and the timed and hold input windows that decide whether a
// follow-up or a window strike is earned.
#include <algorithm>

#include "game/flow/progress.h"
#include "game/player/player_actions.h"
#include "game/player/player_services.h"

namespace {

constexpr uint32_t kLockUnheldOwnRules = 0x30002;
constexpr uint32_t kPl2TimedOwned = 0x80;
constexpr uint32_t kPl2BonusGranted = 0x1000;
constexpr uint8_t kTimedPressesMax = 7;
constexpr uint8_t kWindowStrikeChain = 9;
constexpr uint8_t kFollowWeapon = 3;
constexpr uint8_t kFollowStepCap = 2;

// Frames the timed window stays open, by difficulty and the presses counted so far.
constexpr uint8_t kTimedLengths[4][8] = {
    {8, 7, 6, 5, 4, 3, 2, 2},
    {5, 4, 3, 3, 2, 2, 1, 1},
    {4, 3, 3, 2, 2, 1, 1, 1},
    {3, 2, 2, 1, 1, 1, 1, 1},
};

// The follow-up of type 0 with weapon 3: the special continuation pressed during the first two
// basic swings jumps to its own steps 3 and 4; otherwise the combo is capped at step 2.
void follow_weapon3(GameObject* player, CharacterBlock* b, uint8_t r) {
  // Steps 0 and 1 jump to 3 and 4. In the other case step 2 stays at 2, and steps 3 and 4 come
  // back to 2.
  const uint8_t step = b->act.combo_step;
  if (b->action == kActAttack && r == kActItemB && step <= 1) {
    pl_action_start(player, r, uint8_t(step + 3));
    return;
  }
  pl_action_start(player, r, uint8_t(std::min<int32_t>(step + 1, kFollowStepCap)));
}

}  // namespace

int32_t pl_act_none(GameObject*) { return kActEnded; }

bool pl_is_special_follow(const GameObject* player, uint8_t action) {
  return action == pl_special_follow_of(player);
}

// A request for some other action starts that action at step 0. No request, or the special
// continuation, carries the combo on with the next step.
void pl_action_follow_start(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  const uint8_t r = b->req_action;
  const uint8_t special = pl_special_follow_of(player);
  if (r != 0 && r != special) {
    pl_action_start(player, r, 0);
    return;
  }
  const uint8_t next = uint8_t(b->act.combo_step + 1);
  switch (player->kind) {
    case 1:
    case 2:
      pl_action_start(player, kActAttack, next);
      return;
    case 0:
      if (b->weapon_kind == kFollowWeapon) {
        follow_weapon3(player, b, r);
        return;
      }
      // With other weapons type 0 follows the rule of types 3 and 4: a basic attack continues as a
      // basic attack, and everything else goes on as the special.
      [[fallthrough]];
    case 3:
    case 4:
      pl_action_start(player, b->action == kActAttack ? kActAttack : special, next);
      return;
    default:
      return;
  }
}

// The strike variant is written after the start, so it replaces whatever the start left there.
void pl_action_start_unlocked(GameObject* player, uint8_t action, uint8_t combo_step) {
  pl_action_clear(player);
  pl_action_start(player, action, combo_step);
  pl_lockon_clear(player);
  CharacterBlock* b = pl_block_of(player);
  b->lockon_flags |= kLockUnheldOwnRules;
  b->act.strike_variant = kStrikeOpen;
}

// Both indexes are clamped to the table, so larger values read its last row or column. Difficulty
// 1 with 2 presses gives 3 frames.
uint16_t pl_timed_length(uint32_t difficulty, uint32_t presses) {
  return kTimedLengths[std::min<uint32_t>(difficulty, 3)][std::min<uint32_t>(presses, 7)];
}

// A timed follow-up keeps its press count and adds one, which shortens its window. Any other
// action starts again from no presses, with 5 frames at difficulty 1.
void pl_timed_window_begin(GameObject* player, uint16_t delay) {
  CharacterBlock* b = pl_block_of(player);
  b->player_flags2 |= kPl2TimedOwned;
  pl_face_target_now(player);
  if (b->action == kActTimedFollow) {
    pl_timed_window_open(player, delay, true);
    return;
  }
  b->act.timed_presses = 0;
  b->act.timed_len_next = pl_timed_length(game_difficulty, 0);
  b->act.timed_left = 0;
  pl_timed_window_open(player, delay, false);
}

// Only prepares the window: the delay is stored but does not run until pl_timed_window_restart
// sees a landed hit and copies it to the running counter.
void pl_timed_window_open(GameObject* player, uint16_t delay, bool count) {
  CharacterBlock* b = pl_block_of(player);
  PlActionRecord& a = b->act;
  b->action_flags[0] |= kActInputWindow;
  a.timed_delay = delay;
  a.timed_delay_left = 0;
  if (!count) return;
  a.timed_presses = uint8_t(std::min<int32_t>(a.timed_presses + 1, kTimedPressesMax));
  a.timed_len_next = pl_timed_length(game_difficulty, a.timed_presses);
}

// The delay runs out first, then the open frames. With a delay of 2 and a length of 3, ticks 1 and
// 2 wait, ticks 3 to 5 mark the window open and tick 6 closes it.
void pl_timed_window_tick(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  PlActionRecord& a = b->act;
  if (a.timed_delay_left != 0) {
    --a.timed_delay_left;
  } else if (a.timed_left != 0) {
    b->action_flags[0] |= kActTimedOpen;
    --a.timed_left;
  } else {
    b->action_flags[0] &= ~kActTimedOpen;
  }
}

// The first recorded press decides, and later ones are ignored. At difficulty 0 a press outside
// the window is not recorded, so the player can still press again inside it.
void pl_timed_press(GameObject* player) {
  uint32_t& act = pl_act_flags(player);
  if (act & (kActPressedOutside | kActPressedInside)) return;
  if (act & kActTimedOpen)
    act |= kActPressedInside;
  else if (game_difficulty > 0)
    act |= kActPressedOutside;
}

// Starts the countdown on a landed hit, and once only while kActTimedStarted stays set; otherwise
// each call would refill the window.
void pl_timed_window_restart(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  PlActionRecord& a = b->act;
  uint32_t& act = b->action_flags[0];
  if ((act & kActTimedStarted) || !(act & kActHitLanded)) return;
  a.timed_delay_left = a.timed_delay;
  act |= kActTimedStarted;
  a.timed_left = a.timed_len_next;
  // A bonus is spent to count this window as pressed in time without a button.
  if (a.window_bonus != 0) {
    act |= kActPressedInside;
    --a.window_bonus;
  }
}

// Arms the window strike when a started window has run out without a press inside. The time left
// is loaded together with the delay, so it is still nonzero while the delay runs and cannot pass
// for an expired window.
void pl_timed_window_chain(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  const uint32_t act = b->action_flags[0];
  if (b->action_flags[1] & kAct2StrikeArmed) return;
  if (!(act & kActTimedStarted) || b->act.timed_left != 0 || (act & kActPressedInside)) return;
  b->action_flags[1] =
      (b->action_flags[1] & ~(kAct2StrikeArmed | kAct2StrikeDisarmed)) | kAct2StrikeArmed;
  b->chain_set = kWindowStrikeChain;
}

// Replaces the bonus count and does not add to it. Each window started by pl_timed_window_restart
// uses one up.
void pl_window_bonus_set(GameObject* player, uint8_t n) {
  CharacterBlock* b = pl_block_of(player);
  b->player_flags2 |= kPl2BonusGranted;
  b->act.window_bonus = n;
}

void pl_hold_window_set(GameObject* player, uint16_t n) {
  CharacterBlock* b = pl_block_of(player);
  b->action_flags[0] |= kActHoldOpen | kActInputWindow;
  b->act.hold_len = b->act.hold_left = n;
}

// Reopens the window at its stored length, so repeated calls with shorter tighten it: 5, 4, 3 and
// so on. The decrement stops at 1.
void pl_hold_window_mark(GameObject* player, bool shorter) {
  CharacterBlock* b = pl_block_of(player);
  if (shorter && b->act.hold_len > 1) --b->act.hold_len;
  b->action_flags[0] |= kActHoldOpen | kActInputWindow;
  b->act.hold_left = b->act.hold_len;
}

// A press before the window opens is dropped, not kept for later.
void pl_hold_press(GameObject* player) {
  uint32_t& act = pl_act_flags(player);
  if (act & kActHoldOpen) act |= kActHoldPressed;
}

// The window is earned by both a press and a landed hit, in either order. The count stands still
// until one of them comes, then runs while the other is awaited.
void pl_hold_window_tick(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  uint32_t& act = b->action_flags[0];
  if (!(act & kActHoldOpen)) return;
  // Comes before the early returns, so a landed hit lets the action continue even when the window
  // is already earned or has run out.
  if (act & kActHitLanded) act |= kActContinueOpen;
  if (act & kActHoldDone) return;
  const bool pressed = (act & kActHoldPressed) != 0, landed = (act & kActHitLanded) != 0;
  if (!pressed && !landed) return;
  // Tested before the success case, so the second half can come too late. With 2 frames left and
  // only the hit landed, two ticks use them up and a press seen by the third earns nothing.
  if (b->act.hold_left == 0) return;
  if (pressed && landed)
    act |= kActHoldDone;
  else
    --b->act.hold_left;
}

bool pl_hold_done(GameObject* player) { return (pl_act_flags(player) & kActHoldDone) != 0; }
