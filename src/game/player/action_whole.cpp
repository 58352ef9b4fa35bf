// Whole action routines that several action tables share: the special-mode burst and the
// shooting action of the two shooting weapons' characters.
#include "class/c_pad.h"
#include "game/object/hit_reception.h"
#include "game/part/part_kinds.h"
#include "game/player/character_records.h"
#include "game/player/player_action_util.h"
#include "game/player/player_actions.h"
#include "game/player/player_lockon.h"
#include "game/player/player_move_services.h"
#include "game/player/player_state_util.h"
#include "game/screenfx/screenfx_services.h"

using namespace pl_action;

namespace {

constexpr uint32_t kBank1 = 0x100;
constexpr uint32_t kPlainStart = 0x40;
constexpr uint32_t kLayerHold = 0x30;
constexpr uint32_t kEventStep = 0x1;
constexpr uint32_t kEventShot = 0x80000000;

// The burst.
constexpr uint32_t kBurstMotionChain = 46, kBurstMotion = 47, kBurstEndMotion = 48;
constexpr uint8_t kBurstHitKind = 63;
constexpr int32_t kBurstShake = 1280, kBurstShakeFrames = 40;
constexpr uint32_t kBurstVibration = 0, kBurstVibrationStrength = 7;
constexpr uint8_t kTrailWeaponA = 16, kTrailWeaponB = 27;

// The shooting action.
enum ShootStep : uint8_t {
  // These values live in player->parameter. Entry is 0, so a fresh action starts at the first
  // step, and the numeric order is not the running order: set-up is 12 and the turn steps are 10
  // and 11.
  kShootEnter = 0,
  kShootRaise = 1,
  kShootReady = 2,
  kShootAim = 3,
  kShootFire = 4,
  kShootRecoil = 5,
  kShootLower = 6,
  kShootLowering = 7,
  kShootPutAway = 8,
  kShootDone = 9,
  kShootTurn = 10,
  kShootTurning = 11,
  kShootSetUp = 12,
};
constexpr uint32_t kLockActionOwn = 0x40000;
constexpr uint32_t kPlAiming = 0x4;
constexpr uint32_t kPl2LockFollow = 0x2000;
constexpr uint8_t kShootHitKind = 151;
constexpr uint8_t kShootFoot = 8;
constexpr uint8_t kShotsSingle = 1, kShotsBurst = 10, kShotsAuto = 2;
constexpr uint32_t kReadyMotion = kBank1 | 51;
constexpr uint32_t kPutAwayBlend = 20;
constexpr uint32_t kAimBlend = 8;
constexpr uint32_t kReadyFrame = 8;
constexpr uint16_t kRaiseFrames = 2, kAimingFrames = 8, kPutAwayFrames = 8, kTurnFrames = 30;
constexpr int32_t kAutoOpenFrame = 25, kAutoCutFrame = 36;
constexpr float kAimRise = 18.0f;

// Motion numbers are stored without their bank bit, which aim() adds. Each limit belongs to the
// motion at the same index of the chosen triplet.
struct AimSet {
  uint32_t raise[3], fire[3], lower[3], ready[3];
  float limits[3];
  uint32_t joint;
};
constexpr AimSet kChainAim = {{51, 80, 81},           {5, 6, 7}, {10, 11, 12}, {82, 83, 84},
                              {-1.4f, 37.9f, -34.0f}, 16};
constexpr AimSet kGunAim = {
    {51, 62, 63}, {4, 5, 6}, {19, 20, 21}, {64, 65, 66}, {0.26f, 42.4f, -39.086f}, 14};

bool single_shot(uint8_t weapon) { return weapon == 35 || weapon == 36 || weapon == 38; }

const AimSet& aim_set(const GameObject* player) { return player->kind == 2 ? kGunAim : kChainAim; }

void aim(GameObject* player, const uint32_t (&triplet)[3], uint32_t start, bool only_on_change) {
  const AimSet& set = aim_set(player);
  PlAimBlend a{};
  for (int i = 0; i < 3; ++i) {
    // Adding the bank turns motion 51 into 307, the same number as kReadyMotion, which lets
    // shoot_set_up recognise a ready pose that is already running.
    a.motions[i] = kBank1 | triplet[i];
    a.limits[i] = set.limits[i];
  }
  a.joint = set.joint;
  a.use_volume = 1;
  a.y_offset = kAimRise;
  a.only_on_change = only_on_change ? 1 : 0;
  a.blend = kAimBlend;
  a.start = start;
  pl_lock_aim_blend(player, a);
}

// Only the call with 0 decides whether the motion has ended. The call with 2 is made for its
// effect and its result is dropped.
bool keep_both(GameObject* player) {
  const bool ended = pl_keep(player, 0) != 0;
  pl_keep(player, 2);
  return ended;
}

// The timer stops at zero instead of wrapping round. A timer of 2 reports true on the second call,
// and one that is already 0 reports true at once.
bool count_down(uint16_t& timer) {
  if (timer != 0) --timer;
  return timer == 0;
}

// Small motor frames and the large motor's ramp frames by weapon.
void shot_vibration(const CharacterBlock* b) {
  // Weapons without a case below keep these one-frame values.
  int32_t small = 1, ramp = 1;
  switch (b->weapon_kind) {
    case 35:
      small = 5, ramp = 4;
      break;
    case 36:
      small = 6, ramp = 6;
      break;
    case 38:
      small = 3, ramp = 5;
      break;
    default:
      break;
  }
  pad_vibrate(b->pad_port, small);
  pad_vibrate_ramp(b->pad_port, 255, 255, ramp);
}

void shoot_set_up(GameObject* player, CharacterBlock* b) {
  uint32_t& act = b->action_flags[0];
  const bool single = single_shot(b->weapon_kind);
  b->act.shots = single ? kShotsSingle : kShotsBurst;
  b->cut_flags = single ? 0 : 1;
  // Auto mode overrides the shot count and cut flags just chosen by weapon. Its count of 2 is the
  // smallest that still passes the test in kShootAim, so it gives one firing pass.
  if (auto_mode()) {
    act |= kActNoCut;
    b->act.shots = kShotsAuto;
    b->cut_flags = 0;
    // Outside the special mode each volley uses one of the equipped item.
    if (!(b->player_flags & kPlSpecialMode) && b->equip_item_count != 0) pl_equip_add(player, -1);
  }
  act |= kActLockSteer;
  b->lockon_flags |= kLockActionOwn;
  pl_actor(player)->action_code = kShootHitKind;
  b->foot_phase = kShootFoot;
  const AimSet& set = aim_set(player);
  // This case is tested before the aiming flag, so the item action goes through the turn steps
  // even when the player is already aiming.
  if (player->kind == 2 && b->action == kActItemA) {
    aim(player, kGunAim.raise, 0, false);
    b->move_timer = kRaiseFrames;
    player->parameter = kShootTurn;
  } else if (b->player_flags & kPlAiming) {
    aim(player, set.raise, 0, false);
    b->player_flags2 |= kPl2LockFollow;
    b->move_timer = kAimingFrames;
    player->parameter = kShootRaise;
  } else {
    MotionControllerLayers* l = pl_layers(player);
    // If the first ready motion is already on track 0, the blend picks up at its current frame, so
    // the pose doesn't jump. Otherwise it starts at frame 8.
    const bool ready = l && motion_get_track_motion(l, 0) == kReadyMotion;
    aim(player, set.ready, ready ? uint32_t(pl_track_frame(player)) : kReadyFrame, false);
    player->parameter = kShootReady;
  }
}

// The usual path is set-up, then raise or ready, then aim. Aim and fire repeat through recoil
// until the shots run down, and then the weapon is lowered and put away. Each call handles one
// step, and kActEnded comes only from kShootDone.
int32_t shoot_step(GameObject* player, CharacterBlock* b) {
  uint32_t& act = b->action_flags[0];
  const AimSet& set = aim_set(player);
  switch (player->parameter) {
    case kShootEnter:
      b->lockon_flags |= kLockActionOwn;
      // The fall-through runs the set-up in this same call, and shoot_set_up then replaces this
      // value with the first real step.
      player->parameter = kShootSetUp;
      [[fallthrough]];
    case kShootSetUp:
      shoot_set_up(player, b);
      break;
    case kShootRaise:
      keep_both(player);
      if (count_down(b->move_timer)) player->parameter = kShootAim;
      break;
    case kShootReady:
      if (keep_both(player)) {
        // The aiming flag is set only once the ready motion has ended, so a later shooting action
        // can take the shorter raise path.
        b->player_flags |= kPlAiming;
        player->parameter = kShootAim;
      }
      break;
    case kShootAim:
      // The lock button is read again on each pass through this step, so following the target can
      // be switched between shots.
      if (lock_button(b))
        b->player_flags2 |= kPl2LockFollow;
      else
        b->player_flags2 &= ~kPl2LockFollow;
      // The last count is not fired from here. A count of 10 gives nine passes through kShootFire
      // while the held flag stays set, ending at 1. A count of 1 goes straight to lowering.
      if (b->act.shots < 2) {
        act |= kActNoCut;
        player->parameter = kShootLower;
        break;
      }
      act |= kActAttackHeld;
      // With the held flag cleared, kShootFire goes to lowering after one pass, without a recoil
      // and without counting the shot.
      if (auto_mode()) act &= ~kActAttackHeld;
      aim(player, set.fire, 0, false);
      player->parameter = kShootFire;
      break;
    case kShootFire:
      keep_both(player);
      // The step waits for the motion's own event, not for its end, so the animation data sets the
      // pace of the shots.
      if (pl_track_events(player) & kEventStep) {
        if (act & kActAttackHeld) {
          --b->act.shots;
          player->parameter = kShootRecoil;
        } else {
          player->parameter = kShootLower;
        }
      }
      break;
    case kShootRecoil:
      // Going back to kShootAim tests the remaining shots again before another fire motion starts.
      if (keep_both(player)) player->parameter = kShootAim;
      break;
    case kShootLower:
      aim(player, set.lower, 0, false);
      act |= kActNoLockRequest;
      player->parameter = kShootLowering;
      break;
    case kShootLowering: {
      const bool ended = keep_both(player);
      if (auto_mode()) {
        const int32_t frame = pl_track_frame(player);
        // Auto mode opens by frame number: from frame 26 the no-cut flag is dropped and the low
        // three action bits are set, and from frame 37 the cut flag is added. Outside auto mode
        // the motion's event does this work.
        if (frame > kAutoOpenFrame) act = (act & ~kActNoCut) | 0x7;
        if (frame > kAutoCutFrame) b->cut_flags |= 1;
      } else if (pl_track_events(player) & kEventStep) {
        act &= ~kActNoCut;
        b->player_flags2 &= ~kPl2LockFollow;
        b->cut_flags = 1;
      }
      // The end is read at the top of the step but acted on last, so the flags above are still
      // updated on the motion's final frame.
      if (ended) player->parameter = kShootPutAway;
      break;
    }
    case kShootPutAway:
      pl_motion_start(player, kReadyMotion, kPutAwayBlend, 0, kPlainStart);
      // The action waits 8 calls, fewer than the 20 given as the blend, so it can end while the
      // ready pose is still blending in.
      b->move_timer = kPutAwayFrames;
      player->parameter = kShootDone;
      break;
    case kShootDone:
      pl_keep(player);
      if (count_down(b->move_timer)) return kActEnded;
      break;
    case kShootTurn:
      keep_both(player);
      pl_lockon_face(player);
      if (count_down(b->move_timer)) {
        // The same raise triplet was started in the set-up. The only-on-change flag is passed
        // here, in contrast to the other calls of aim().
        aim(player, kGunAim.raise, 0, true);
        b->move_timer = kTurnFrames;
        player->parameter = kShootTurning;
      }
      break;
    case kShootTurning:
      keep_both(player);
      // Aiming begins as soon as pl_lockon_face returns 0. The 30-call limit keeps a target that
      // can't be faced from holding the action here.
      if (pl_lockon_face(player) == 0 || count_down(b->move_timer)) player->parameter = kShootAim;
      break;
    default:
      break;
  }
  return kActRunning;
}

}  // namespace

// The first call, with parameter 0, starts the motion and returns. Later calls keep it going and
// use player->step to count its events, so step must be 0 when the burst begins.
int32_t pl_act_special_burst(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (player->parameter == 0) {
    if (player->kind == 1) {
      pl_motion_start(player, kBurstMotionChain, 8, 0, kPlainStart);
      if (b->weapon_kind == kTrailWeaponA || b->weapon_kind == kTrailWeaponB)
        if (PartObject* p = weapon_part(player, kWeaponPartKey)) wp10_trail_preset_b(p);
    } else {
      pl_motion_start(player, kBurstMotion, 8, 0, kPlainStart);
    }
    b->action_flags[1] |= kAct2Burst;
    pl_actor(player)->action_code = kBurstHitKind;
    b->attack_pct = 0;
    b->move_timer = 0;
    b->run_turn_latch = 0;
    player->parameter = 1;
    return kActRunning;
  }
  const bool ended = pl_keep(player) != 0;
  if (pl_track_events(player) & kEventStep) {
    MotionControllerLayers* l = pl_layers(player);
    // The layer pointer is null when the player has no layers. The hold flag is then skipped, but
    // the events are still counted.
    MotionLayer* layer = l && l->layer_count > 0 && l->layers ? &l->layers.get()[0] : nullptr;
    switch (player->step) {
      case 0:
        // The first event sets the hold bits on the base layer and the second removes them, so the
        // two events must come as a pair.
        if (layer) layer->flags |= kLayerHold;
        break;
      case 1:
        if (layer) layer->flags &= ~kLayerHold;
        break;
      case 2:
        // The third event is the burst itself: the effect, the gauge drain, the screen shake and
        // the vibration happen together, once per action.
        wp3c_spawn(player);
        pl_gauge_drain(player);
        screfc_shake_request(0, kBurstShake, kBurstShake, kBurstShakeFrames);
        pad_vibrate_preset(kBurstVibration, kBurstVibrationStrength);
        break;
      case 3:
        b->action_flags[1] &= ~kAct2Burst;
        break;
      default:
        break;
    }
    // The count rises on every event, even those with no case, so each case above runs at most
    // once.
    ++player->step;
  }
  if (!ended) return kActRunning;
  // The closing motion is started before the end is reported, so it is already running when the
  // action is over.
  pl_motion_start(player, kBurstEndMotion, 10, 0, kPlainStart);
  return kActEnded;
}

int32_t pl_act_shoot(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  const int32_t r = shoot_step(player, b);
  // An ended action returns here, so neither a vibration nor a cut can follow it.
  if (r != kActRunning) return r;
  if ((pl_track_events(player) & kEventShot) && !auto_mode()) shot_vibration(b);
  // A requested cut restarts the action system at once. Only kind 2 with the special requested
  // goes on to that action; every other case starts action 0.
  if (b->cut_flags & 0x2) {
    const uint8_t next = player->kind == 2 && b->req_action == kActSpecial ? kActSpecial : 0;
    pl_action_start(player, next, 0);
    return kActStarted;
  }
  return kActRunning;
}
