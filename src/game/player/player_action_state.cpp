// State 8: the choice that reads the pad during an action (buffering, the continuation, the cut
// into movement) and the step that begins the requested action, replaces it by a window strike,
// a follow-up or a resumed attack, runs it through the type's action step and acts on its result.
#include "class/c_jchain.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/player/player_action_util.h"
#include "game/player/player_actions.h"
#include "game/player/player_lockon.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"
#include "game/player/weapon_part.h"

using namespace pl_action;

namespace {

// Runs an action from request to end. The choice gathers the pad and the motion's frame flags into
// action_flags[0]; the step carries sub_state from 0 to 3 to begin or replace the action, then
// calls the handler picked by action_step_fn and turns its answer into a state change or none.
// Both sides share req_action (what was asked for), action (what runs), cut_flags and the act
// record. While hit_stop is nonzero the step does nothing, but the choice still buffers presses
// and only refuses the cut into movement.
constexpr uint32_t kPl2CountsFreeBit = 0x8000;
constexpr uint32_t kPl2KeepSubState = 0x800;
constexpr uint16_t kFaceStepUnlocked = 144;
constexpr uint32_t kWeaponContinueClosed = 0x8000;
constexpr uint8_t kNoHitKind = 255;
constexpr uint32_t kLockNoRequest = 0x5480;
constexpr uint32_t kHitStateActing = 0x4;
constexpr uint32_t kHitStateHolding = 0x10;
constexpr uint32_t kHitStateLanded = 0x80;
constexpr uint32_t kVolumeSpecialHit = 0x100000;
constexpr uint8_t kGrabbing = 0x1;
constexpr uint8_t kHoldKindKeepsActing = 2;
constexpr uint8_t kStateChainHold = 18;
constexpr uint32_t kStateRecovery = 20;
// The low byte 0x14 is state 20 again, with 1 in the byte above it.
constexpr uint32_t kStateRecovery1 = 0x114;
constexpr uint8_t kResumeArmed = 22;
constexpr uint8_t kBeginChain = 5;
constexpr uint8_t kPartFrozen = 0x8;
constexpr uint8_t kFlailWeapon = 21;
constexpr uint32_t kFrameStrikeEdge = 0x84000000;
constexpr uint32_t kFrameInput = 0x2, kFrameContinue = 0x4, kFrameMayCut = 0x8;
constexpr int32_t kNormalSpeed = 256;

int32_t default_action_step(GameObject* player);

// Only slot 0 is filled here; pl_st8_step treats a null slot like an index out of range and runs
// pl_act_none.
PlActionStepFn g_action_steps[kPlActionStepSlots] = {default_action_step};

// Without character code every action table is its default entry.
int32_t default_action_step(GameObject* player) { return pl_act_none(player); }

// The 1 tells pl_st8_choice that the action was left, and it answers with pl_action_end.
int32_t enter(GameObject* player, uint32_t word) {
  pl_state_word_set(player, word);
  return 1;
}

void weapon_parts_frozen(GameObject* player) {
  for (uint8_t key : {kWeaponPartKey, kSecondPartKey})
    if (PartObject* p = weapon_part(player, key)) p->effect_state |= kPartFrozen;
}

// The slow-down after a landed hit: track 0 and the weapon's chains come back to speed over the
// ramp, and a frame the ramp repeats does not fire its events twice.
void slow_down_ramp(GameObject* player, CharacterBlock* b) {
  PlActionRecord& a = b->act;
  if (a.ramp_left == 0) return;
  // True only on the ramp's first frame, before the count drops, so the parts are marked once per
  // ramp.
  if (a.ramp_left == a.ramp_len) weapon_parts_frozen(player);
  --a.ramp_left;
  MotionControllerLayers* l = pl_layers(player);
  if (a.ramp_left == 0) {
    // Slowed steps can leave the position between multiples of 256; 0x1234 becomes 0x1200 before
    // normal speed returns.
    if (l) motion_set_position(l, motion_get_position(l, 0) & ~0xff, 0);
    pl_track_speed(player, kNormalSpeed);
    return;
  }
  const int32_t len = a.ramp_len ? a.ramp_len : 1;
  // With ramp_len 8 the first frame has 7 left, giving speed 256 - 224 = 32 and a chain factor of
  // 0.125; the next gives 64 and 0.25. The frame that reaches 0 returns above with full speed.
  pl_track_speed(player, kNormalSpeed - a.ramp_left * kNormalSpeed / len);
  if (l && motion_get_frame(l, 0) <= a.ramp_frame) motion_clear_event_bits(l, 0xffffffffu, 0);
  const float factor = 1.0f - float(a.ramp_left) / float(len);
  if (JointChain* c = pl_weapon_chain_get(player, 0)) chain_scale_velocity(c, kChainAll, factor);
  if (b->weapon_kind == kFlailWeapon)
    if (JointChain* c = pl_weapon_chain_get(player, 1)) chain_scale_velocity(c, kChainAll, factor);
}

// Stores the step after the current one, so an attack cut at step 1 resumes at step 2.
// pl_action_clear leaves these three fields alone, which is how they last until the next action's
// begin_steps. Each frame that allows the cut rewrites them, so the latest one decides.
void arm_resume(GameObject* player, CharacterBlock* b) {
  PlActionRecord& a = b->act;
  if ((b->cut_flags & 1) && pl_action_follow_ok(player, b->action)) {
    a.resume_armed = kResumeArmed;
    a.resume_action = b->action;
    a.resume_step = uint8_t(a.combo_step + 1);
  } else {
    a.resume_armed = a.resume_action = a.resume_step = 0;
  }
}

void read_frame_flags(GameObject* player, CharacterBlock* b) {
  const uint32_t f = frame_flags(player);
  uint32_t& act = b->action_flags[0];
  if (f & kFrameInput) act |= kActInputWindow;
  // Opening also removes the closed bit that pl_action_clear sets for some weapons.
  if (f & kFrameContinue) act = (act & ~(kActContinueClosed | kActContinueOpen)) | kActContinueOpen;
  if (f & kFrameMayCut) {
    act |= kActMayCut;
    b->player_flags2 |= kPl2CountsFreeBit;
    arm_resume(player, b);
  }
}

// The cut into movement once the action lets movement cut it short.
int32_t cut_into_movement(GameObject* player, CharacterBlock* b) {
  // The first match wins, so guard beats a quick turn, and a lock step beats walking or running
  // when the stick would allow both.
  if (pl_guard_input(player)) return enter(player, kPlStGuard);
  if (pl_quick_turn_requested(player)) return enter(player, kPlStQuickTurn);
  if (const uint8_t d = pl_lock_move_dir(player); d != 0) {
    b->lock_move_dir = d;
    return enter(player, kPlStLockStep);
  }
  if (b->stick_flags & 0x1) return enter(player, pl_run_check(player) ? kPlStRun : kPlStWalk);
  if (pl_power_input(player, b->input_held)) return enter(player, kPlStPower);
  return 0;
}

// Returns 1 only when a new state was entered. The window ticks come before the presses are noted,
// so a press is judged against windows already advanced for this call.
int32_t pl_action_input(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  uint32_t& act = b->action_flags[0];
  const uint32_t held = b->input_held, pressed = b->input_pressed;
  // The held bit is only lowered here and the released bit only raised, so letting go and pressing
  // again still counts as a release.
  if (!(held & kPadAnyAttack)) act &= ~kActAttackHeld;
  if (!(held & kPadLockOn)) act |= kActLockReleased;
  pl_lockon_button(player, held);
  pl_stick_update(player, held, pressed);
  pl_timed_window_tick(player);
  pl_hold_window_tick(player);
  read_frame_flags(player, b);
  if ((act & kActInputWindow) && !(b->action_flags[1] & kAct2NoBuffer)) {
    if (pl_stock_special_ready(player, pressed)) return enter(player, kPlStStockSpecial);
    if (pl_action_available(player, pressed)) {
      act |= kActBuffered;
      // A window strike does not wait for the continuation. pl_action_start wipes the buffered bit
      // just set, and 0 keeps the player in this state.
      if (b->req_action == kActWindowStrike) {
        pl_action_start(player, kActWindowStrike, 0);
        return 0;
      }
      if (pl_action_follow_ok(player, b->req_action)) {
        pl_timed_press(player);
        pl_hold_press(player);
      }
    }
  }
  // The press may come before the window opens, since the buffered bit stays until the flags are
  // cleared. Returning here also lets a continuation win over the cut into movement.
  if ((act & kActContinueOpen) && (act & kActBuffered)) {
    act |= kActContinueTaken;
    return 0;
  }
  if (b->hit_stop != 0 || !(act & kActMayCut) || (act & kActNoCut)) return 0;
  return cut_into_movement(player, b);
}

bool strike_or_follow(GameObject* player, uint8_t request) {
  return pl_action_follow_ok(player, request) || request == kActCharge;
}

// Sub-states 0-2: begin, the follow-up checks and the resume.
void begin_steps(GameObject* player, CharacterBlock* b) {
  // These are separate tests, not an else chain, so a fresh action can pass through all three in
  // one call. pl_action_start writes sub_state itself, 2 or 0, so each branch has to set its own
  // value after that call.
  if (player->sub_state == 0) {
    pl_action_begin(player);
    b->action = b->req_action;
    player->sub_state = 1;
    if (strike_or_follow(player, b->req_action)) {
      const uint8_t answer = pl_strike_target(player);
      if (answer != kStrikeNone) {
        b->act.strike_variant = answer;
        pl_action_start(player, kActWindowStrike, 0);
        player->sub_state = 3;
      }
    }
  }
  if (player->sub_state == 1) {
    const uint8_t r = b->req_action;
    if (strike_or_follow(player, r)) {
      // A charge cannot turn into kind 1's lunge, while kind 3 may swap either a follow-up or a
      // charge for kActItemB.
      if (player->kind == 1 && r != kActCharge && pl_lunge_up(player))
        pl_action_start(player, kActSpecialMove, 0);
      else if (player->kind == 3 && pl_lunge_far(player))
        pl_action_start(player, kActItemB, 0);
    }
    player->sub_state = 2;
  }
  if (player->sub_state == 2) {
    // A lunge started just above has changed b->action to something that is not a follow-up for
    // its type, so a pending resume does not replace it.
    if (pl_action_follow_ok(player, b->action) && b->act.resume_armed)
      pl_action_start(player, b->act.resume_action, b->act.resume_step);
    player->sub_state = 3;
  }
}

// Acts on the falling edge of the strike frames: the previous flags had one of the two bits and
// the current ones have neither. It goes by the motion alone, not by hits dealt; 0x05 in hit_state
// becomes 0x81.
void strike_edge(GameObject* player, CharacterBlock* b) {
  if (b->cut_flags != 0 || !(b->hit_state & kHitStateActing) || (b->hit_state & kHitStateHolding))
    return;
  if ((prev_frame_flags(player) & kFrameStrikeEdge) && !(frame_flags(player) & kFrameStrikeEdge))
    b->hit_state = (b->hit_state & ~kHitStateActing) | kHitStateLanded;
}

// Answers 1 when a state word was written here, 2 when the handler reported a state of its own,
// and 0 to carry on with the action.
int32_t step_result(GameObject* player, CharacterBlock* b, int32_t r) {
  switch (r) {
    case kActEnded:
      pl_action_end(player);
      return enter(player, lock_button(b) ? kPlStLockStand : kPlStIdle);
    case kActStarted:
      // The bit stays down until read_frame_flags meets a frame that allows the cut.
      b->player_flags2 &= ~kPl2CountsFreeBit;
      b->player_flags |= kPlClearMotionFlags;
      b->hit_state = (b->hit_state & ~kHitStateLanded) | kHitStateActing;
      pl_action_lock_request(player);
      return 0;
    case kActOwnState:
      b->player_flags2 &= ~kPl2CountsFreeBit;
      b->player_flags |= kPlClearMotionFlags;
      return 2;
    case kActRestart:
      return enter(player, kPlStAction);
    default:
      pl_action_lock_request(player);
      return 0;
  }
}

}  // namespace

// Hands back the former handler so that a caller can restore it. A null answer means either an id
// out of range or a slot that was empty.
PlActionStepFn pl_action_step_swap(uint32_t id, PlActionStepFn fn) {
  if (id >= kPlActionStepSlots) return nullptr;
  PlActionStepFn old = g_action_steps[id];
  g_action_steps[id] = fn;
  return old;
}

uint8_t pl_special_follow_of(const GameObject* player) {
  switch (player->kind) {
    case 0:
    case 4:
      return kActItemB;
    case 3:
      return kActItemA;
    default:
      return 255;
  }
}

bool pl_action_follow_ok(GameObject* player, uint8_t action) {
  return action == kActAttack || action == pl_special_follow_of(player);
}

// Runs at the begin, at each start and at the end of an action, so it may touch only what must not
// outlive one step. combo_step, strike_variant, the resume fields and hit_state are left to the
// callers.
void pl_action_clear(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  PlActionRecord& a = b->act;
  b->player_flags2 &= ~kPl2CountsFreeBit;
  b->choice_delay = 0;
  b->action_flags[0] = b->action_flags[1] = 0;
  pl_actor(player)->action_code = kNoHitKind;
  b->cut_flags = 0;
  a.type_counters[0] = a.type_counters[1] = 0;
  a.guard_hits = 0;
  b->hit_stop = 0;
  b->face_offset = 0;
  a.timed_left = a.timed_delay_left = a.hold_left = 0;
  a.trail_kind = a.trail_kind_default;
  if (!(b->lockon_flags & kLockOn)) b->face_step = kFaceStepUnlocked;
  b->lock_flags2 &= ~0x1u;
  // Must follow the zeroing of action_flags above, which would erase it.
  if (b->weapon_flags & kWeaponContinueClosed) b->action_flags[0] = kActContinueClosed;
  for (const auto& child : player->children)
    if (GameObject* c = child.get()) c->hits_dealt = 0;
}

void pl_action_start(GameObject* player, uint8_t action, uint8_t combo_step) {
  pl_action_clear(player);
  CharacterBlock* b = pl_block_of(player);
  b->action = action;
  b->act.combo_step = combo_step;
  player->parameter = 0;
  // Objects of another class get the action and combo step but keep their own step and sub_state.
  if (player->class_id != 0) return;
  player->step = 0;
  // The flag is used up here and sends the action back to 0, so the whole begin runs again.
  // Otherwise 2 skips the begin and the strike and lunge checks, leaving only the resume test.
  if (b->player_flags2 & kPl2KeepSubState) {
    b->player_flags2 &= ~kPl2KeepSubState;
    player->sub_state = 0;
  } else {
    player->sub_state = 2;
  }
}

void pl_action_begin(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (MotionController* c = player->motion_links.motion.get()) c->event = c->prev_event = 0;
  if (MotionControllerLayers* l = pl_layers(player)) motion_clear_events(l, 0);
  // Any one of the bits in 0x5480 blocks the request, as does a lock that is already on.
  if (!(b->lockon_flags & kLockOn) && !(b->lockon_flags & kLockNoRequest))
    pl_lockon_request(player);
  b->hit_state |= kHitStateActing;
  b->chain_set = kBeginChain;
  pl_action_clear(player);
  b->act.combo_step = 0;
  b->act.shot_counter = 0;
  for (uint8_t key : {kWeaponPartKey, kSecondPartKey})
    if (PartObject* p = weapon_part(player, key)) hit_volume_clear_flags(p, kVolumeSpecialHit);
  collision_sphere_set_aux(player, 0, b->coll_spheres[4], 16);
}

void pl_action_end(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  // Read before pl_action_clear, which zeroes the flag that keeps the charge.
  if (!(b->action_flags[1] & kAct2KeepCharge)) pl_charge_reset(player);
  b->lockon_flags &= ~kLockHeld;
  b->hit_state &= ~kHitStateActing;
  b->chain_set = 0;
  pl_action_clear(player);
  collision_sphere_set(player, 0, b->coll_spheres[0], 8);
  collision_sphere_set_aux(player, 0, b->coll_spheres[3], 16);
}

int32_t pl_st8_choice(GameObject* player) {
  const int32_t r = pl_action_input(player);
  if (r == 1) pl_action_end(player);
  return r;
}

int32_t pl_st8_step(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (b->hit_stop != 0) return 0;
  begin_steps(player, b);
  if (b->grab_flags & kGrabbing) {
    if (b->grab_kind != kHoldKindKeepsActing) b->hit_state &= ~kHitStateActing;
    // The grab kind goes in the second byte above state 18, so kind 2 gives 0x212.
    pl_state_word_set(player, uint32_t(b->grab_kind) << 8 | kStateChainHold);
    return 2;
  }
  // Going from bit 0 to 2 stops arm_resume from recording an attack whose continuation was already
  // taken.
  if ((b->cut_flags & 1) && (b->action_flags[0] & kActContinueTaken)) b->cut_flags = 2;
  if (player->kind == 0 || player->kind == 1) {
    if (b->action_flags[0] & kActToRecovery) return enter(player, kStateRecovery);
    if (b->action_flags[0] & kActToRecovery1) return enter(player, kStateRecovery1);
  }
  slow_down_ramp(player, b);
  strike_edge(player, b);
  const PlActionStepFn fn =
      b->action_step_fn < kPlActionStepSlots ? g_action_steps[b->action_step_fn] : nullptr;
  return step_result(player, b, fn ? fn(player) : pl_act_none(player));
}
