// The chain-weapon character's power combo on the held enemy: the opening, up to four swings by
// the charge level, the finisher with its weapon's own chain pulls, and the way back to the pull.
#include "game/part/part.h"
#include "game/part/part_kinds.h"
#include "game/player/pl01_actions.h"
#include "game/player/pl01_state.h"
#include "game/player/player_action_util.h"
#include "game/player/player_actions.h"
#include "game/player/player_lockon.h"
#include "game/player/player_services.h"
#include "game/player/player_state_util.h"
#include "game/player/weapon_part.h"

using namespace pl_action;

namespace {

// One run of this action plays one swing on the held enemy: act.combo_step is the swing's index,
// and player->parameter leads from the opening through the swing and the recovery to the exit. A
// buffered power press starts the action again with the next index, another request replaces it,
// and without a press it returns to the pull, or ends after the finisher. Track events time the
// hooks and the blade part, while the previous frame's flags move the chain during the finisher.
constexpr uint32_t kBank1 = 0x100;
constexpr uint32_t kSwingFlags = 0x840;
constexpr uint8_t kFinisher = 4;
constexpr uint8_t kFinisherKind = 98;
constexpr uint8_t kOpeningKind = 103;
constexpr uint32_t kBladeKind = 19;
constexpr uint32_t kEventHook = 0x80000000, kEventBlade = 0x1;
constexpr uint8_t kCutNoCut = 0x1, kCutBuffered = 0x2;
constexpr uint8_t kActPullN = 18;

constexpr uint16_t kMotions[5] = {2, 3, 2, 3, 4};
constexpr uint16_t kMotions21[5] = {kBank1 | 25, kBank1 | 27, kBank1 | 25, kBank1 | 27,
                                    kBank1 | 28};
constexpr uint8_t kKinds[5] = {96, 97, 96, 97, 98};

// The number of ordinary swings before the finisher: 3 at charge 2, 4 at charge 3, and 2 at any
// other level.
uint8_t step_limit(int32_t charge) { return charge == 2 ? 3 : charge == 3 ? 4 : 2; }

// The index must be 0 to 4, the size of the tables; 4 is the finisher, whose code 98 is tested for
// later on.
void swing(GameObject* player, uint8_t index) {
  const bool w21 = pl_block_of(player)->weapon_kind == 21;
  pl_motion_start(player, w21 ? kMotions21[index] : kMotions[index], 0, 0, kSwingFlags);
  pl_actor(player)->action_code = kKinds[index];
}

GameObject* blade(GameObject* player) { return part_find(player, kBladeKind, 0); }

// The finisher's chain by the previous frame's events, weapon by weapon.
void finisher_chain(GameObject* player) {
  const uint32_t p = prev_frame_flags(player);
  switch (pl_block_of(player)->weapon_kind) {
    case 16:
    case 27:
      // The bits are tested separately, so several flags on one frame are all carried out, in the
      // order written.
      if (p & 0x10) pl_weapon_chain_blend(player, 8, 180.0f, false, 0);
      if (p & 0x80) pl_chain_blend_ends(player, 1, 0.0f, 0);
      if (p & 0x20) pl_weapon_chain_blend(player, 8, 0.0f, true, 0);
      break;
    case 17:
      if (p & 0x10) pl_weapon_chain_blend(player, 8, 180.0f, false, 0);
      if (p & 0x80) pl_chain_blend_ends(player, 0, 0.0f, 0);
      if (p & 0x20) pl_weapon_chain_blend(player, 10, 0.0f, true, 0);
      if (p & 0x40) pl_chain_blend_ends(player, 10, 1.0f, 0);
      break;
    case 21:
      pl01_chain_pose(player);
      break;
    case 18:
      if (p & 0x10) pl_weapon_chain_detach(player);
      break;
    default:
      break;
  }
}

}  // namespace

int32_t pl01_power_combo(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  PlActionRecord& a = b->act;
  // The finisher is exempt because it may let go of the chain itself, as weapon 18 does in
  // finisher_chain; the test would otherwise break it off.
  if (a.combo_step < kFinisher && !pl01_chain_holds(player)) {
    pl_weapon_chain_detach(player);
    pl_charge_reset(player);
    return kActEnded;
  }
  const uint32_t ev = pl_track_events(player);
  // Read before the switch, so it is the code from before any swing started on this call. The
  // finisher test at the end reads the code afresh for that reason.
  const uint8_t hit = pl_actor(player)->action_code;
  switch (player->parameter) {
    case 0:
      // Too high an index jumps to the finisher: at charge 1 the limit is 2, so step 2 becomes 4.
      if (a.combo_step < step_limit(pl_charge_level(player)))
        b->cut_flags = kCutNoCut;
      else
        a.combo_step = kFinisher;
      // Step 0 plays an opening first and reaches swing 0 through phase 1; later steps go directly
      // to their swing.
      if (a.combo_step == 0) {
        const bool w21 = b->weapon_kind == 21;
        pl_motion_start(player, w21 ? kBank1 | 24 : 1, 8, 0, kSwingFlags);
        pl_actor(player)->action_code = kOpeningKind;
        player->parameter = 1;
      } else {
        swing(player, a.combo_step);
        player->parameter = 2;
      }
      b->action_flags[0] &= ~kActContinueClosed;
      b->chain_set = 7;
      player->step = 0;
      break;
    case 1:
      if (ev & kEventBlade)
        if (GameObject* p = blade(player)) wp13_draw(p);
      if (ev & kEventHook) pl_chain_hook(player, hit);
      if (pl_keep(player) != 0) {
        swing(player, 0);
        player->parameter = 2;
      }
      break;
    case 2:
      if (ev & kEventHook) {
        pl_chain_hook(player, hit);
        if (GameObject* p = blade(player)) {
          wp13_hold_timer_set(p);
          wp13_light_flash(p);
        }
        // The charge is kept until the finisher hooks, since step_limit needs it at the start of
        // each swing.
        if (hit == kFinisherKind) pl_charge_reset(player);
      }
      if (pl_keep(player) != 0) {
        const uint8_t w = b->weapon_kind;
        const uint32_t m = w == 18 ? kBank1 | 30 : w == 21 ? kBank1 | 29 : 5;
        pl_motion_start(player, m, 4, 0, kSwingFlags);
        player->parameter = 3;
      }
      break;
    case 3:
      if (ev & kEventBlade) {
        if (player->step == 0) {
          // The first blade event of the recovery closes the combo: clearing cut_flags also drops
          // a press buffered up to now. The second one sheathes the blade.
          b->cut_flags = 0;
          player->step = 1;
        } else if (GameObject* p = blade(player)) {
          wp13_sheathe(p);
        }
      }
      if (pl_keep(player) != 0) player->parameter = 4;
      break;
    default:
      if (hit == kFinisherKind) return kActEnded;
      pl_action_start(player, kActPullN, 0);
      return kActStarted;
  }
  if (b->cut_flags & kCutBuffered) {
    if (b->req_action == kActPower)
      pl_action_start(player, kActPower, uint8_t(a.combo_step + 1));
    else
      pl_action_start(player, b->req_action, 0);
    return kActStarted;
  }
  if (pl_actor(player)->action_code == kFinisherKind) finisher_chain(player);
  pl_lockon_face(player);
  return kActRunning;
}
