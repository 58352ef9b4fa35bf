// The specials (action 1) of weapons 17 (three routines by tier and step), 18, 21 and 27.
#include "class/c_jchain.h"
#include "diag/dbg_output.h"
#include "game/effect/fx14.h"
#include "game/effect2/fx25.h"
#include "game/effect2/fx26.h"
#include "game/effect2/fx27.h"
#include "game/object/hit_volume.h"
#include "game/part/part.h"
#include "game/part/part_kinds.h"
#include "game/player/pl01_actions.h"
#include "game/player/pl01_state.h"
#include "game/player/player_action_util.h"
#include "game/player/player_actions.h"
#include "game/player/player_services.h"
#include "game/player/player_state_util.h"
#include "game/player/weapon_part.h"

using namespace pl_action;

namespace {

// Each special sets up its motion, hit code and trail in phase 0 and then follows track events,
// frame numbers and the motion's end. Weapon 17's is spread over three routines chosen by
// act.combo_step, each but the last starting the next step through pl_action_start, with the tier
// choosing motions and length. Weapons 18, 21 and 27 finish within one routine. player->parameter
// is the phase and must be 0 when a step begins.
constexpr const char* kModule = "pl01_action_specials";
constexpr uint32_t kBank1 = 0x100;
constexpr uint32_t kPlain = 0x40;
constexpr uint32_t kPl2PowerPose = 0x80;
constexpr uint32_t kEventFirst = 0x1;
constexpr uint8_t kTrailBright = 0x80;
constexpr uint8_t kTierTrails[3] = {9, 14, 15};
constexpr uint32_t kActOpening = 0x100400, kActSwing = 0x180000, kActSwingHit = 0x100000;
constexpr uint32_t kVolumeSpecialHit = 0x100000;

// The special's tier; a value past the last tier counts as the last, reported once.
uint8_t tier(GameObject* player) {
  // The tier is read from attack_pct and indexes tables of three entries, so holding it to 2 keeps
  // those reads in range.
  const uint8_t t = pl_block_of(player)->attack_pct;
  if (t <= 2) return t;
  DbgReportOnce(kModule, __LINE__);
  return 2;
}

void begin(GameObject* player, bool release = true) {
  if (release) pl_weapon_chain_release(player);
  pl_block_of(player)->player_flags2 |= kPl2PowerPose;
}

// One middle swing of weapon 17. The limit is a track frame: once the motion is past it, the next
// step starts, so it has to lie before the motion's end for the chain to go on.
struct MiddleRow {
  uint16_t motion;
  uint8_t blend;
  uint16_t start;
  uint8_t hit;
  int32_t limit;
};
constexpr MiddleRow kMiddle[3][4] = {
    {{27, 2, 3, 44, 30}, {28, 2, 4, 44, 24}, {}, {}},
    {{27, 2, 3, 47, 30}, {28, 5, 4, 48, 27}, {29, 5, 4, 49, 36}, {}},
    {{27, 2, 3, 51, 30}, {28, 2, 4, 52, 27}, {27, 2, 9, 53, 33}, {31, 4, 7, 54, 43}},
};
// The filled rows per tier in kMiddle. The two must agree, because the finisher's step number is
// derived from this count and the empty rows must not be played.
constexpr uint8_t kMiddleRows[3] = {2, 3, 4};

int32_t opening_17(GameObject* player, uint8_t t) {
  CharacterBlock* b = pl_block_of(player);
  const uint32_t ev = pl_track_events(player);
  int32_t r = kActRunning;
  switch (player->parameter) {
    case 0:
      begin(player);
      pl_motion_start(player, kBank1 | 26, 8, 0, kPlain);
      pl_actor(player)->action_code = 43;
      fx25_spawn_player_set(b->weapon_level);
      b->act.trail_kind = kTierTrails[t] | kTrailBright;
      b->action_flags[0] |= kActOpening;
      player->parameter = 1;
      break;
    case 1:
      // The opening's action flags last until the first event.
      if (ev & kEventFirst) b->action_flags[0] &= ~kActOpening;
      if (pl_keep(player) != 0) {
        r = kActEnded;
      } else if (pl_lock_struck(player, 0)) {
        b->player_flags2 |= kPl2PowerPose;
        pl_special_hit_setup(player);
        player->parameter = 2;
      }
      break;
    default:
      if (pl_keep(player) != 0) {
        r = kActEnded;
      } else if (pl_track_frame(player) > 29) {
        pl_action_start(player, kActSpecial, 1);
        return kActStarted;
      }
      break;
  }
  // Placed after the switch, so if the strike and the event fall on the same call, the pose flag
  // just set is cleared again.
  if (ev & kEventFirst) b->player_flags2 &= ~kPl2PowerPose;
  pl_chain_pose_by_action(player);
  return r;
}

void swing_chain(GameObject* player, uint32_t ev, uint32_t restore_frames) {
  if (ev & 0x10) pl_weapon_chain_blend(player, 9, 230.0f, false, 0);
  if (ev & 0x20) pl_chain_length_restore(player, restore_frames, true, 0);
}

int32_t middle_17(GameObject* player, uint8_t t) {
  CharacterBlock* b = pl_block_of(player);
  // combo_step must be 1 to kMiddleRows[t], which the dispatcher ensures: tier 2 at step 4 reads
  // the row with motion 31 and hit 54.
  const MiddleRow& row = kMiddle[t][b->act.combo_step - 1];
  if (player->parameter == 0) {
    b->player_flags2 |= kPl2PowerPose;
    pl_motion_start(player, kBank1 | row.motion, row.blend, row.start, kPlain);
    pl_actor(player)->action_code = row.hit;
    b->action_flags[0] |= kActSwing;
    // Hit 54 takes trail 5 without the bright bit; the other rows take the tier's trail with it,
    // so tier 2 gives 15 | 0x80 = 0x8f.
    b->act.trail_kind = row.hit == 54 ? 5 : kTierTrails[t] | kTrailBright;
    player->parameter = 1;
  } else {
    // Tested before the motion's end, so passing the limit leads on even if the motion would end
    // on this call.
    if (pl_track_frame(player) > row.limit) {
      pl_action_start(player, kActSpecial, uint8_t(b->act.combo_step + 1));
      return kActStarted;
    }
    if (pl_keep(player) != 0) return kActEnded;
  }
  // Hit 54 is the one middle swing that blends the chain out and restores its length.
  if (pl_actor(player)->action_code == 54) swing_chain(player, pl_track_events(player), 11);
  return kActRunning;
}

int32_t finisher_17(GameObject* player, uint8_t t) {
  CharacterBlock* b = pl_block_of(player);
  const uint32_t ev = pl_track_events(player);
  if (player->parameter == 0) {
    begin(player);
    static constexpr uint16_t kMotion[3] = {30, 30, 35};
    static constexpr uint8_t kBlend[3] = {2, 4, 5};
    static constexpr uint16_t kStart[3] = {4, 4, 0};
    static constexpr uint8_t kHit[3] = {46, 50, 55};
    pl_motion_start(player, kBank1 | kMotion[t], kBlend[t], kStart[t], kPlain);
    pl_actor(player)->action_code = kHit[t];
    b->act.trail_kind = kTierTrails[t] | kTrailBright;
    b->action_flags[0] |= kActSwing;
    // The chain's spring is restored before the finisher and once more at its end.
    pl_chain_spring_restore(player, 0, 0);
    player->parameter = 1;
  } else {
    // Clears one of the two bits in kActSwing; 0x80000 stays set.
    if (ev & kEventFirst) b->action_flags[0] &= ~kActSwingHit;
    if (pl_keep(player) != 0) {
      pl_chain_spring_restore(player, 0, 0);
      if (GameObject* p = part_find(player, 17, 0)) hit_volume_clear_flags(p, kVolumeSpecialHit);
      b->player_flags2 &= ~kPl2PowerPose;
      return kActEnded;
    }
  }
  // Code 55 belongs to tier 2, so the lower tiers' finishers leave the chain's length alone.
  if (pl_actor(player)->action_code == 55) {
    swing_chain(player, ev, 10);
    if (ev & 0x40) pl_chain_blend_ends(player, 8, 1.0f, 0);
  }
  return kActRunning;
}

// Four bursts around the chain's tip (the player's position without the chain).
void bursts(GameObject* player, uint8_t t) {
  const JointChain* c = pl_weapon_chain_get(player, 0);
  const Vec4 at = c ? c->tip.position : player->position;
  // The yaws are a quarter turn apart, 1024 of 4096.
  for (int32_t yaw : {0, 1024, 2048, 3072}) wp19_spawn(at, yaw, t);
  // Weapon 18's gauge is drained with the bursts, so a special that ends before them costs nothing
  // here; weapons 21 and 27 drain it in phase 0.
  pl_gauge_drain(player);
}

}  // namespace

int32_t pl01_special_17(GameObject* player) {
  const uint8_t t = tier(player);
  const uint8_t step = pl_block_of(player)->act.combo_step;
  // For tier 0, step 0 is the opening, 1 and 2 are middle swings, 3 is the finisher and 4 ends the
  // special. Tier 2 has its finisher at step 5.
  if (step == 0) return opening_17(player, t);
  if (step <= kMiddleRows[t]) return middle_17(player, t);
  // Past the finisher the table has no row: the special is over.
  if (step == kMiddleRows[t] + 1) return finisher_17(player, t);
  return kActEnded;
}

int32_t pl01_special_18(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  const uint8_t t = tier(player);
  int32_t r = kActRunning;
  if (player->parameter == 0) {
    begin(player);
    fx27_spawn_player(t);
    pl_motion_start(player, kBank1 | 26, 8, 0, kPlain);
    pl_actor(player)->action_code = 59;
    b->act.trail_kind = 11;
    player->step = 0;
    player->parameter = 1;
  } else {
    // step orders the burst: wait for the first event, then for a frame past 55, then stay at 2 so
    // that it fires once. Both conditions can be met on the same call.
    if (player->step == 0 && (pl_track_events(player) & kEventFirst)) player->step = 1;
    if (player->step == 1 && pl_track_frame(player) > 55) {
      bursts(player, t);
      player->step = 2;
    }
    if (pl_keep(player) != 0) r = kActEnded;
  }
  pl01_chain_pose(player);
  return r;
}

int32_t pl01_special_21(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  const uint8_t t = tier(player);
  int32_t r = kActRunning;
  if (player->parameter == 0) {
    begin(player);
    static constexpr uint16_t kMotion[3] = {30, 31, 26};
    pl_motion_start(player, kBank1 | kMotion[t], 8, 0, kPlain);
    fx26_spawn_player_a();
    pl_actor(player)->action_code = 57;
    b->act.trail_kind = 8;
    pl_gauge_drain(player);
    player->parameter = 1;
  } else {
    // The second effect waits for the event and carries the tier, which phase 0 uses for the
    // motion.
    if (pl_track_events(player) & kEventFirst) {
      b->action_flags[0] |= kActNoLockRequest;
      fx26_spawn_player_b(t);
    }
    if (pl_keep(player) != 0) r = kActEnded;
  }
  pl01_chain_pose(player);
  return r;
}

int32_t pl01_special_27(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  int32_t r = kActRunning;
  // No tier is read for this weapon: the setup is fixed and the special lasts exactly as long as
  // its motion.
  if (player->parameter == 0) {
    begin(player);
    pl_motion_start(player, kBank1 | 20, 8, 0, kPlain);
    b->action_flags[0] |= 0x200000;
    pl_actor(player)->action_code = 62;
    b->act.trail_kind = 29;
    pl_gauge_drain(player);
    fx14_spawn_player_weapon_set(player, 1);
    player->parameter = 1;
  } else if (pl_keep(player) != 0) {
    r = kActEnded;
  }
  pl01_chain_pose(player);
  return r;
}
