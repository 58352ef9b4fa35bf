// The locked-on stand: the weapon's ready motion, turning toward the target while locked, and the
// ready sound once the motion has blended in; and the aiming stand of the shooting weapons, which
// blends its motions by the elevation of the locked point.
#include "game/player/player_lockon.h"
#include "game/player/player_move_services.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"

namespace {

constexpr uint32_t kBank1 = 0x100;
constexpr uint32_t kStandMotion = kBank1 | 51;
constexpr uint32_t kStandBlend = 8;
constexpr uint32_t kChainWeaponOpening = kBank1 | 69;  // weapon 18 opens with it
constexpr uint32_t kOpeningNumber = 69;
constexpr uint32_t kOpeningBlend = 6;
constexpr uint32_t kTurnMotion = kBank1 | 56;
constexpr uint32_t kTurnBlend = 16;
constexpr uint32_t kStandTurnFrame = 18;
constexpr uint8_t kChainWeapon = 18;
constexpr uint8_t kChainStand = 2;
constexpr uint8_t kMoveStanding = 2;
// Weapon 18 requests 0x10000004 + 0x1200 = 0x10001204.
constexpr uint32_t kReadySound = 0x10000004;  // plus the weapon x 256
constexpr uint32_t kReadySoundJoint = 16;
constexpr uint32_t kPlAimKept = 0x4;
constexpr uint32_t kPl2Aiming = 0x2000;

void ready_sound(GameObject* player, CharacterBlock* b) {
  pl_joint_sound(player, kReadySound + uint32_t(b->weapon_kind) * 256, kReadySoundJoint);
  b->sound_once = 1;
}

// The aiming stand's motions and limits, by character type (type 2, or the shooting weapon of any
// other type).
struct AimSet {
  // The three arrays go by the same index: entry i of the chosen motion set is paired with
  // limits[i]. Entry 0 has the limit near zero, entry 1 the positive one and entry 2 the negative
  // one, so keep the order when adding a set.
  uint32_t ready[3], raise[3];
  float limits[3];
  uint32_t joint;
};
constexpr AimSet kAimShooter = {{kBank1 | 82, kBank1 | 83, kBank1 | 84},
                                {kBank1 | 51, kBank1 | 80, kBank1 | 81},
                                {-1.4f, 37.9f, -34.0f},
                                16};
constexpr AimSet kAimType2 = {{kBank1 | 64, kBank1 | 65, kBank1 | 66},
                              {kBank1 | 51, kBank1 | 62, kBank1 | 63},
                              {0.26f, 42.4f, -39.086f},
                              14};
constexpr float kAimRaise = 18.0f;  // the locked volume's point is aimed at this much higher
constexpr uint32_t kAimFirstBlend = 10;
constexpr uint32_t kAimKeptBlend = 8;

// Fills one blend request from the set. Callers ask for it unconditionally when a phase begins and
// pass on_change for the repeats made on every following step.
void aim(GameObject* player, const AimSet& set, bool raise, uint32_t blend, bool on_change) {
  PlAimBlend a{};
  const uint32_t* motions = raise ? set.raise : set.ready;
  for (int i = 0; i < 3; ++i) {
    a.motions[i] = motions[i];
    a.limits[i] = set.limits[i];
  }
  a.joint = set.joint;
  a.use_volume = 1;
  a.y_offset = kAimRaise;
  a.only_on_change = on_change ? 1 : 0;
  a.blend = blend;
  a.start = 0;
  pl_lock_aim_blend(player, a);
}

// The lock the aiming stand keeps turning for: on, no search asked, not switching target.
bool plain_lock(const CharacterBlock* b) {
  // Comparing the masked bits with kLockOn alone tests all three at once: the lock bit set, the
  // search and switch bits clear.
  return (b->lockon_flags & (kLockOn | kLockSearch | kLockSwitch)) == kLockOn;
}

}  // namespace

int32_t pl_st1_stand_step(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  pl_auto_guard_count(player);
  pl_auto_guard(player);
  const bool locked = pl_lockon_target_valid(player) != 0;
  // Done ahead of the switch, so losing the lock restarts the ready motion in this same step
  // instead of one later.
  if (player->sub_state == 2 && !locked) player->sub_state = 0;
  switch (player->sub_state) {
    case 0:
      pl_lockon_face(player);
      if (b->weapon_kind == kChainWeapon)
        pl_motion_start(player, kChainWeaponOpening, kOpeningBlend, 0, 0);
      else
        pl_motion_start(player, kStandMotion, kStandBlend, 0, 0);
      b->chain_set = kChainStand;
      b->move_kind = kMoveStanding;
      player->sub_state = 1;
      break;
    // Waits here for a valid lock. The turning below begins with the step after it is found.
    case 1:
      if (locked) player->sub_state = 2;
      break;
    default: {
      // The call both turns the player and reports whether it is still turning, so it is made once
      // and its result is kept for the tests below.
      const int32_t turning = pl_lockon_face(player);
      // Parameter 1 marks the turn motion as playing. It is started once and gives way to the
      // stand motion when the turning stops.
      if (player->parameter == 0) {
        if (turning != 0) {
          pl_motion_start(player, kTurnMotion, kTurnBlend, kStandTurnFrame, 0);
          player->parameter = 1;
        } else {
          player->parameter = 2;
        }
      } else if (player->parameter == 1 && turning == 0) {
        pl_motion_start(player, kStandMotion, kStandBlend, 0, 0);
        player->parameter = 0;
      }
      break;
    }
  }
  // pl_keep stands first so that it runs on every step, whatever motion is on. The current motion
  // is compared as the bare number 69, without the bank bit it was started with.
  if (pl_keep(player) != 0 && pl_current_motion(player) == kOpeningNumber)
    pl_motion_start(player, kStandMotion, kStandBlend, 0, 0);
  // Holds the sound back until the blend is over, and sound_once keeps it from repeating on later
  // steps.
  if (player->sub_state >= 1 && !b->sound_once && pl_track_blend(player) == 0.0f)
    ready_sound(player, b);
  return 0;
}

int32_t pl02_st1_step(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  const AimSet& set = player->kind == 2 ? kAimType2 : kAimShooter;
  pl_auto_guard_count(player);
  const bool locked = pl_lockon_target_valid(player) != 0;
  switch (player->sub_state) {
    case 0:
      b->aim_side = 0;
      pl_lockon_face(player);
      // The kept bit is set once the ready motion has run to its end in sub-state 1. A later entry
      // that still has it skips that phase and goes straight to the raised aim.
      if (b->player_flags & kPlAimKept) {
        player->sub_state = 2;
      } else {
        aim(player, set, false, kAimFirstBlend, false);
        player->sub_state = 1;
      }
      b->chain_set = kChainStand;
      b->move_kind = kMoveStanding;
      // The turn logic of the last sub-state starts from parameter 0, so a value left by an
      // earlier state must not reach it.
      player->parameter = 0;
      pl_auto_guard(player);
      break;
    case 1:
      if (locked) pl_lockon_face(player);
      aim(player, set, false, kAimKeptBlend, true);
      pl_keep(player, 2);
      // The end of the ready motion does three things together: it sets the kept bit, plays the
      // ready sound and moves on to the raise.
      if (pl_keep(player) != 0) {
        b->player_flags |= kPlAimKept;
        ready_sound(player, b);
        player->sub_state = 2;
      }
      break;
    // Lasts a single step. The last sub-state comes back here whenever the raised aim has to be
    // started anew.
    case 2:
      aim(player, set, true, kAimFirstBlend, false);
      b->player_flags2 |= kPl2Aiming;
      player->sub_state = 3;
      break;
    default: {
      // Marks the sound as done without playing it. This covers the entry by the kept bit, which
      // skips the sub-state that plays it.
      if (pl_track_blend(player) == 0.0f) b->sound_once = 1;
      aim(player, set, true, kAimKeptBlend, true);
      pl_keep(player, 2);
      pl_keep(player);
      if (!locked) {
        player->sub_state = 2;
        break;
      }
      const int32_t turning = pl_lockon_face(player);
      // The turn motion is started once, when the turning begins, and parameter 1 remembers it.
      if (player->parameter == 0 && turning != 0) {
        pl_motion_start(player, kTurnMotion, kTurnBlend, 0, 0);
        b->face_offset = 0;
        player->parameter = 1;
      } else if (player->parameter == 1 && turning == 0) {
        // The turn motion was started over the aim, so the raise is run again once the turning is
        // over.
        player->sub_state = 2;
        player->parameter = 0;
        break;
      }
      // The aim is held steady while the lock button is down and the lock is plain. Otherwise the
      // next step goes through sub-state 2 and starts the aim again.
      if (!((b->player_flags & kPlLockButtonHeld) && plain_lock(b))) player->sub_state = 2;
      break;
    }
  }
  return 0;
}
