// State 18 of the chain-weapon character: the choice and step tables by sub-state (the hold kind),
// the step table of the grapple point types and the grapple's choice once the landing frees the
// player.
#include "diag/dbg_output.h"
#include "game/object/obj_angle_heading.h"
#include "game/player/pl01_grab.h"
#include "game/player/pl01_state.h"
#include "game/player/player_actions.h"
#include "game/player/player_object.h"
#include "game/player/player_states.h"

namespace {

using StepFn = int32_t (*)(GameObject* player);

// Routes state 18 to the code for what the chain caught. The sub-state picks a choice and a step
// function, and for sub-state 0 grab_sub_kind picks the step of the grapple point type. The choice
// turns input into the next state, once the landing has freed the player; the step moves the
// player on.
constexpr uint32_t kPl2LandFree = 0x10000;
constexpr uint32_t kReleaseAsked = 0x100000;
constexpr uint32_t kPadRelease = 0x3000;
constexpr uint32_t kStickGiven = 0x1;
constexpr uint8_t kDirLockMove = 6;
constexpr uint8_t kInvulnInFlight = 2;
constexpr int32_t kTurnStep = 144, kTurnStepHold = 32;
constexpr uint8_t kPointTypes = 9;
constexpr uint8_t kDropType = 5;
constexpr uint8_t kLastTurningType = 7;

constexpr const char* kModule = "pl01_grab_state";

int32_t no_choice(GameObject*) { return 0; }

constexpr StepFn kChoices[5] = {pl01_grapple_choice, no_choice, no_choice, no_choice, no_choice};
// Indexed by sub-state, in the same order as kChoices; the bound of 5 in both dispatchers must
// grow with the tables.
constexpr StepFn kSteps[5] = {pl01_grapple_step, pl01_grab_pull, pl01_grab_enemy,
                              pl01_grab_object, pl01_grab_switch};
// Indexed by grab_sub_kind. Types 0, 1 and 7 share the jump.
constexpr StepFn kPointSteps[kPointTypes] = {
    pl01_grapple_jump, pl01_grapple_jump, pl01_grapple_swing, pl01_grapple_hang, pl01_grapple_ride,
    pl01_grapple_drop, pl01_grapple_timed, pl01_grapple_jump, pl01_grapple_haul};

int32_t enter(GameObject* player, uint8_t state) {
  pl_state_word_set(player, state);
  return 1;
}

}  // namespace

int32_t pl01_st18_choice(GameObject* player) {
  // An unknown sub-state gives no choice here; pl01_st18_step is what reports it and leaves the
  // state.
  return player->sub_state < 5 ? kChoices[player->sub_state](player) : 0;
}

int32_t pl01_st18_step(GameObject* player) {
  if (player->sub_state < 5) return kSteps[player->sub_state](player);
  // A hold kind no chain can catch: back on the player's feet.
  DbgReportOnce(kModule, __LINE__);
  return enter(player, 0);
}

int32_t pl01_grapple_step(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  // Written again on every call, so the timer is kept up for as long as the grapple lasts.
  b->invuln_timer = kInvulnInFlight;
  const uint8_t type = b->grab_sub_kind;
  if (type >= kPointTypes) {
    DbgReportOnce(kModule, __LINE__);
    return enter(player, 0);
  }
  const int32_t r = kPointSteps[type](player);
  // Turning is left out once the step has written the state word, since the player then belongs to
  // another state. Types 3 and 4 turn by 32 a call, the others up to 7 by 144, and type 8 not at
  // all.
  if (r == 0 && type <= kLastTurningType) {
    const int32_t step = (type == 3 || type == 4) ? kTurnStepHold : kTurnStep;
    if (const Pl01State* s = pl01_state()) obj_turn_toward(player, s->jump_yaw, step);
  }
  return r;
}

int32_t pl01_grapple_choice(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  // Stands before the landing test because the press comes while the player still swings. It is
  // kept as a flag, which pl01_grapple_drop reads in its step 4.
  if (b->grab_sub_kind == kDropType && !(b->lock_flags2 & kReleaseAsked) &&
      (b->input_pressed & kPadRelease))
    b->lock_flags2 |= kReleaseAsked;
  if (!(b->player_flags2 & kPl2LandFree)) return 0;
  // The first match wins, so the order is the priority: a stock special beats guard, and guard
  // beats an attack.
  const uint32_t held = b->input_held, pressed = b->input_pressed;
  if (pl_stock_special_ready(player, pressed)) return enter(player, kPlStStockSpecial);
  if (pl_guard_input(player)) return enter(player, kPlStGuard);
  // Must come before the walk and run test below, which reads stick_flags.
  pl_stick_update(player, held, pressed);
  if (pl_action_available(player, pressed)) return enter(player, kPlStAction);
  if (pl_quick_turn_requested(player)) return enter(player, kPlStQuickTurn);
  const uint8_t d = pl_lock_move_dir(player);
  b->lock_move_dir = d;
  // Direction 6 alone leads to the lock move; every other nonzero direction is a lock step.
  if (d != 0) return enter(player, d == kDirLockMove ? kPlStLockMove : kPlStLockStep);
  if (b->stick_flags & kStickGiven) return enter(player, pl_run_check(player) ? kPlStRun : kPlStWalk);
  if (pl_power_input(player, held)) return enter(player, kPlStPower);
  if (b->player_flags & kPlLockButtonHeld) return enter(player, kPlStLockStand);
  return 0;
}
