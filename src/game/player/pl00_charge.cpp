// The hero's charge attacks and the item throw.
#include <algorithm>

#include "class/c_sequence.h"
#include "game/object/obj_angle_heading.h"
#include "game/player/character_records.h"
#include "game/player/character_switch.h"
#include "game/player/pl00_actions.h"
#include "game/player/pl00_state.h"
#include "game/player/pl00_util.h"
#include "game/player/player_action_util.h"
#include "game/player/player_actions.h"
#include "game/player/player_lockon.h"
#include "game/player/player_services.h"

using namespace pl00;

namespace {

// Both tables are indexed by charge level; levels 0 and 1 share their entries.
constexpr uint8_t kHitByCharge[4] = {123, 123, 129, 135};
constexpr uint8_t kTrailByCharge[4] = {16, 16, 17, 18};
constexpr uint32_t kKeepLooped = kLayerWrappedForwards;
constexpr uint8_t kCutBuffered = 0x2;
constexpr uint32_t kPl2Throwing = 0x4000;
constexpr uint32_t kLockRetarget = 0x1000;
constexpr uint32_t kLockDropped = 0x81000;
constexpr uint32_t kEventSound = 1u << 15;
constexpr uint16_t kAimDropFrame = 8, kAimFramesMax = 20;

// The clamp to 3 keeps the table lookups below in range.
uint32_t charge(const CharacterBlock* b) { return std::min<uint32_t>(b->act.charge_level, 3); }

// Asking also drives the motion through pl_keep, so this is not a pure test and belongs once in
// each call of a step.
bool ended(GameObject* player) { return pl_keep(player) != 0; }

void charge_marks(GameObject* player, CharacterBlock* b, uint32_t c) {
  hit_kind(player, kHitByCharge[c]);
  b->act.trail_kind = kTrailByCharge[c];
}

// Weapon 2's lower charges play as one-step combos.
constexpr Pl00ComboStep charge_step(uint16_t m, uint32_t blend, uint8_t hit, uint8_t trail,
                                    uint8_t recover) {
  return Pl00ComboStep{uint16_t(kBank1 | m), hit, 0,     256,    blend, 0, 0,
                       kPlainStart,          0,   trail, recover};
}
// Covers levels 0 to 2 only; pl00_charge_w2 sends level 3 to charge_w2_top before indexing.
constexpr Pl00ComboStep kChargeW2[3] = {
    charge_step(17, 8, 123, 16, 2), charge_step(17, 8, 123, 16, 2), charge_step(18, 6, 129, 17, 8)};

int32_t charge_w2_top(GameObject* player, CharacterBlock* b) {
  switch (step(player)) {
    case 0:
      weapon_motion(player, 18, 8);
      b->action_flags[0] |= kActContinueClosed;
      hit_kind(player, 135);
      b->act.trail_kind = 18;
      step(player) = 1;
      return kActRunning;
    case 1:
      pl_keep(player);
      if (pl_track_frame(player) > 34) {
        weapon_motion(player, 19, 8);
        pl_part_hit_reset(player, 2, 136, 0);
        // The first swing may have set this flag, so it is cleared for the second swing to
        // register its own hit.
        b->action_flags[0] &= ~kActHitLanded;
        step(player) = 2;
      }
      return kActRunning;
    default:
      return ended(player) ? kActEnded : kActRunning;
  }
}

// Weapon 57's and 58's charges: one swing, and at the higher levels one or two more after
// the given frames, each with its own hit.
struct Swing {
  uint32_t motion, start;
  int32_t after;  // frame of the previous swing past which this one starts
  uint8_t hit;
};
// The step number is also the index of the next swing, so the caller must start swing 0 itself and
// set step 1; entry 0 is not read here. With the top table, step 1 past frame 34 starts motion 38
// with hit 136, and step 2 past frame 24 starts motion 39 with hit 137.
int32_t swings(GameObject* player, CharacterBlock* b, const Swing* s, uint32_t n) {
  const uint8_t i = step(player);
  if (i == 0) return kActRunning;
  // The end is taken first but reported last: if the motion ends on the call where the next swing
  // is due, the swing still starts.
  const bool end = ended(player);
  if (i < n && pl_track_frame(player) > s[i].after) {
    weapon_motion(player, s[i].motion, 8, s[i].start);
    pl_part_hit_reset(player, b->weapon_kind, s[i].hit, 0);
    step(player) = uint8_t(i + 1);
    return kActRunning;
  }
  return end ? kActEnded : kActRunning;
}

void throw_aim(GameObject* player, const uint32_t (&m)[3], const float (&limits)[3], uint32_t joint,
               float y_offset, uint32_t blend, uint32_t auto_start, bool only_on_change) {
  PlAimBlend a{};
  for (int i = 0; i < 3; ++i) {
    a.motions[i] = m[i];
    a.limits[i] = limits[i];
  }
  a.joint = joint;
  a.y_offset = y_offset;
  a.blend = blend;
  // The start value is passed on only in auto mode; otherwise the blend starts at 0.
  a.start = pl_action::auto_mode() ? auto_start : 0;
  a.only_on_change = only_on_change ? 1 : 0;
  pl_lock_aim_blend(player, a);
}

// The number has two meanings: with set it picks the sequence, without it is the amount to advance
// the current one before applying it.
void sequence(GameObject* player, bool set, uint32_t n) {
  SequencePlayer* s = player->sequence.get();
  if (s == nullptr) return;
  if (set) {
    seq_set(s, n);
    return;
  }
  seq_advance(s, int32_t(n));
  seq_apply(s);
}

}  // namespace

int32_t pl00_charge_w1(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  const uint32_t c = charge(b);
  switch (step(player)) {
    case 0:
      weapon_motion(player, c < 2 ? 23 : 24, 8);
      b->action_flags[0] |= kActLockSteer;
      charge_marks(player, b, c);
      step(player) = 1;
      return kActRunning;
    case 1:
      // Only level 3 has a second swing, started by the motion's hit event. Lower levels play the
      // first motion to its end.
      if (c == 3 && event(player, kEventHit)) {
        // The top charge's second swing; it plays out in the next step.
        weapon_motion(player, 25, 0);
        pl_part_hit_reset(player, 1, 136, 0);
        step(player) = 2;
        return kActRunning;
      }
      return ended(player) ? kActEnded : kActRunning;
    default:
      return ended(player) ? kActEnded : kActRunning;
  }
}

// The level is read on each call and picks the routine that interprets the step number, so it must
// stay the same for the whole attack.
int32_t pl00_charge_w2(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  const uint32_t c = charge(b);
  if (c == 3) return charge_w2_top(player, b);
  return pl00_combo_run(player, &kChargeW2[c]);
}

int32_t pl00_charge_w3(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  const uint32_t c = charge(b);
  switch (step(player)) {
    case 0:
      weapon_motion(player, 21, 8);
      charge_marks(player, b, c);
      // The timer counts passes of motion 22, not frames: one at level 0, up to four at level 3.
      b->move_timer = uint16_t(c + 1);
      step(player) = 1;
      return kActRunning;
    case 1:
      if (ended(player)) {
        weapon_motion(player, 22, 0);
        b->action_flags[0] |= kActNoLockRequest;
        step(player) = 2;
      }
      return kActRunning;
    case 2:
      obj_move_along_yaw(player, 0, 7.0f);
      // Only a wrap of the motion counts as a pass. At level 2 the timer goes 3, 2, 1, 0: the
      // first two wraps restart motion 22 and the third goes on to the closing motion 23.
      if (pl_keep(player) == kKeepLooped) {
        if (b->move_timer > 0) --b->move_timer;
        if (b->move_timer == 0) {
          weapon_motion(player, 23, 0);
          step(player) = 3;
        } else {
          weapon_motion(player, 22, 0);
        }
      }
      return kActRunning;
    default:
      return ended(player) ? kActEnded : kActRunning;
  }
}

int32_t pl00_charge_w57(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  const uint32_t c = charge(b);
  if (step(player) == 0) {
    // The first swing is started here with the same values as entry 0 of the tables below, so
    // changing only the table has no effect on it.
    weapon_motion(player, 37, 8, c < 2 ? 8 : 6);
    b->action_flags[0] |= c < 2 ? kActContinueClosed : (kActContinueClosed | kActLockSteer);
    charge_marks(player, b, c);
    step(player) = 1;
    return kActRunning;
  }
  static constexpr Swing kLow[1] = {{37, 8, 0, 123}};
  static constexpr Swing kMid[2] = {{37, 6, 0, 129}, {38, 2, 36, 130}};
  static constexpr Swing kTop[3] = {{37, 6, 0, 135}, {38, 2, 34, 136}, {39, 1, 24, 137}};
  if (c < 2) return swings(player, b, kLow, 1);
  if (c == 2) return swings(player, b, kMid, 2);
  return swings(player, b, kTop, 3);
}

// Step 0 sets up, 1 starts the draw, 2 plays it, 3 holds the aim and 4 releases. The bow string
// follows through string_state: held from frame 8 of the draw, let go at frame 5 of the release,
// straight again at the end.
int32_t pl00_item_throw(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  Pl00State& s = pl00_state();
  uint32_t& act = b->action_flags[0];
  static constexpr uint32_t kDrawMotions[3] = {4, 5, 6}, kHoldMotions[3] = {1, 2, 3};
  static constexpr float kLimits[3] = {1.294f, 61.294f, -43.7058f};
  // A target lost during the draw raises the request that pl00_retarget consumes.
  if ((step(player) == 1 || step(player) == 2) && !pl_lockon_target_valid(player))
    b->lockon_flags |= kLockRetarget;
  switch (step(player)) {
    case 0:
      pl_weapon_hide(player, 1);
      act = (act & ~kActContinueClosed) | kActAttackHeld;
      hit_kind(player, 155);
      b->req_action = 0;
      sequence(player, true, 0);
      s.string_state = 0;
      pl_charge_reset(player);
      step(player) = 1;
      return kActRunning;
    case 1:
      throw_aim(player, kDrawMotions, kLimits, 19, 0.0f, 10, 3, false);
      step(player) = 2;
      return kActRunning;
    case 2: {
      const uint32_t e = pl_track_events(player);
      if (e & kEventSound) pl_joint_sound(player, 1807, 17);
      if (e & kEventHit) b->player_flags2 |= kPl2Throwing;
      const int32_t f = pl_track_frame(player);
      if (f > 9) sequence(player, false, 1);
      // The string is caught on exactly frame 8, while the sequence starts to advance only from
      // frame 10.
      if (f == 8) s.string_state = 1;
      // This call and the one inside ended() drive different parts of the motion; only the latter
      // decides when the draw is over.
      pl_keep(player, 2);
      if (ended(player)) {
        // Zero marks the first call of the hold, where the aim blend is requested without
        // only_on_change. It also starts the hold count.
        b->move_timer = 0;
        step(player) = 3;
      }
      pl_lockon_face(player);
      return kActRunning;
    }
    case 3:
      throw_aim(player, kHoldMotions, kLimits, 22, 5.0f, 8, 4, b->move_timer != 0);
      // Auto mode skips the hold and releases on the first call of this step.
      if (!pl_action::auto_mode()) {
        ++b->move_timer;
        // On the eighth held call the lock is dropped. The flag word combines the retarget request
        // 0x1000 with 0x80000, which makes the new scan favour unmarked enemies.
        if (b->move_timer == kAimDropFrame) {
          pl_lockon_clear(player);
          b->lockon_flags |= kLockDropped;
        }
        // The hold lasts while the attack stays held, for 20 calls at most; the 21st releases
        // regardless.
        if (b->move_timer <= kAimFramesMax && (act & kActAttackHeld)) return kActRunning;
      }
      b->player_flags2 &= ~kPl2Throwing;
      // A plain assignment, so a buffered bit left from before is wiped and only a request made
      // during the release can cut it.
      b->cut_flags = 1;
      sequence(player, true, 1);
      step(player) = 4;
      pl_lockon_face(player);
      return kActRunning;
    default:
      break;
  }
  const uint32_t e = pl_track_events(player);
  if (e & kEventSound) pl_joint_sound(player, 0x100070f, 22);
  const int32_t f = pl_track_frame(player);
  if (f > 3) sequence(player, false, 1);
  if (f == 5) s.string_state = 2;
  // Tested before the motion is driven, so a buffered request cuts the release at once. Another
  // throw is started directly with a fresh retarget request; anything else is left to the caller
  // through kActRestart.
  if (b->cut_flags & kCutBuffered) {
    if (b->req_action == kActItemThrow) {
      b->lockon_flags = (b->lockon_flags & ~kLockHeld) | kLockRetarget;
      pl_action_start(player, kActItemThrow, 0);
      return kActStarted;
    }
    return kActRestart;
  }
  pl_keep(player, 2);
  if (ended(player)) {
    // Reached only when the release plays out: it undoes the weapon hiding of step 0 and puts the
    // string back to straight.
    pl_weapon_hide(player, 0);
    s.string_state = 0;
    return kActEnded;
  }
  return kActRunning;
}
