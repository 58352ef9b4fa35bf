// The chain-weapon character's back evade, the special moves that aim at the lock with their
// rows, the aim blend they share, and weapon 18's special move.
#include <algorithm>

#include "class/c_motion.h"
#include "game/player/pl01_actions.h"
#include "game/player/pl01_state.h"
#include "game/player/player_action_util.h"
#include "game/player/player_actions.h"
#include "game/player/player_services.h"
#include "game/player/player_state_util.h"

using namespace pl_action;

namespace {

// The evade and the aimed special moves are driven by tables: act.combo_step picks the row,
// player->parameter the phase within it, and a follow-up starts the action again with combo_step +
// 1. pl01_special_move_a finds a step row and an aim row and hands both to pl01_special_move_step,
// which calls pl01_aim_pose to mix an up or down motion over a base motion by the target's
// elevation. Buffered presses in cut_flags decide when a row gives way early. Weapon 18's move is
// one motion without rows.
constexpr uint32_t kEvadeEnd = 48;
constexpr uint32_t kPlain = 0x40, kLayerStart = 0x2;
constexpr uint32_t kBlend = 8;
constexpr uint32_t kLayerTrack = 2;
constexpr uint32_t kLayerLit = 0x30;
constexpr int32_t kAimJoint = 10;
constexpr uint8_t kCutNoCut = 0x1, kCutBuffered = 0x2;
constexpr uint8_t kRowGuardedFollow = 0x2;
constexpr uint32_t kLockSpecialMove = 0x40000;
constexpr uint32_t kEventLockEnds = 0x8000000;
constexpr uint8_t kActSpecialMoveN = 24;
constexpr uint32_t kMove18 = 0x100 | 25;
constexpr uint8_t kMove18Kind = 156;
constexpr int16_t kMove18Face = 4000;

void layer_lit(GameObject* player, int8_t i, bool on) {
  MotionControllerLayers* l = pl_layers(player);
  // A negative index means no layer, so a table row can leave its layer field unused.
  if (i < 0 || l == nullptr || !l->layers || l->layer_count <= uint32_t(i)) return;
  MotionLayer& layer = l->layers.get()[i];
  if (on)
    layer.flags |= kLayerLit;
  else
    layer.flags &= ~kLayerLit;
}

void set_weight(GameObject* player, float weight) {
  if (MotionControllerLayers* l = pl_layers(player)) motion_set_blend_weight(l, weight, kLayerTrack);
}

bool follow_wanted(GameObject* player, uint8_t row_flags) {
  const CharacterBlock* b = pl_block_of(player);
  // A buffered press is required in every case. A row with the guarded bit also needs the request
  // to be an accepted follow-up or the cut to be open; without that bit the press alone is enough.
  return (b->cut_flags & kCutBuffered) &&
         (!(row_flags & kRowGuardedFollow) || pl_action_follow_ok(player, b->req_action) ||
          (b->action_flags[0] & kActMayCut));
}

}  // namespace

// Plays base on the main track and up or down on the layer track, weighted by how far the
// elevation lies from middle towards upper or lower. With limits 500, 0 and -500, an elevation of
// 125 gives up at 0.25 and -125 gives down at 0.25. The limits must satisfy upper > middle >
// lower, since their differences are divisors.
void pl01_aim_pose(GameObject* player, uint16_t up, uint16_t base, uint16_t down, float upper,
                   float middle, float lower, uint16_t frame) {
  // The elevation is level at no distance and a real angle for any ratio.
  const float e = pl_lock_elevation(player, kAimJoint, true, 0.0f);
  float weight;
  uint16_t layer;
  if (e > middle) {
    weight = (std::min(upper, e) - middle) / (upper - middle);
    layer = up;
  } else {
    weight = 1.0f - (std::max(lower, e) - lower) / (middle - lower);
    layer = down;
  }
  weight = std::clamp(weight, 0.0f, 1.0f);
  // The weight is also kept in the shared state, where code outside this function can read it.
  if (Pl01State* s = pl01_state()) s->swing_weight = weight;
  // Both motions get the same blend and start frame so that the two tracks run in step.
  pl_motion_start(player, base, kBlend, frame, kPlain);
  pl_motion_start(player, layer, kBlend, frame, kLayerStart);
  set_weight(player, weight);
}

int32_t pl01_evade(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  uint32_t n = 0;
  const EvadeStep* t = pl01_evade_table(&n);
  // The step past the last row ends the chain: with 3 rows, steps 0 to 2 play and step 3 ends
  // here.
  if (b->act.combo_step >= n) return kActEnded;
  const EvadeStep& r = t[b->act.combo_step];
  if (player->parameter == 0) {
    pl01_trail_on(player);
    layer_lit(player, r.light, true);
    // The chained exit further down does not unlight r.light, so r.clear gives the following row a
    // way to put out a layer.
    layer_lit(player, r.clear, false);
    pl_motion_start(player, r.motion, r.blend, r.start, kPlain);
    b->action_flags[1] |= kAct2KeepCharge;
    b->action_flags[0] &= ~kActContinueClosed;
    pl_actor(player)->action_code = r.hit_kind;
    b->cut_flags = r.flags;
    player->step = 0;
    player->parameter = 1;
  } else if (pl_keep(player) != 0) {
    layer_lit(player, r.light, false);
    pl_motion_start(player, kEvadeEnd, kBlend, 0, kPlain);
    return kActEnded;
  }
  if (r.flags != 0 && (b->cut_flags & kCutBuffered)) {
    // While step is 0, an accepted follow-up or another back evade leads to the next row.
    // Afterwards a buffered request has to wait for kActMayCut and starts as itself, from step 0.
    if (player->step == 0 && (pl_action_follow_ok(player, b->req_action) ||
                              b->req_action == kActBackEvade)) {
      pl_action_start(player, kActBackEvade, uint8_t(b->act.combo_step + 1));
      return kActStarted;
    }
    if (b->action_flags[0] & kActMayCut) {
      pl_action_start(player, b->req_action, 0);
      return kActStarted;
    }
  }
  // Set after the tests above, so a press can still chain on the frame the flag first shows.
  if (b->action_flags[0] & kActContinueOpen) player->step = 1;
  return kActRunning;
}

int32_t pl01_special_move_step(GameObject* player, const ComboStep& r, const AimRecord& a) {
  CharacterBlock* b = pl_block_of(player);
  switch (player->parameter) {
    case 0:
      pl_weapon_chain_release(player);
      b->lockon_flags |= kLockSpecialMove;
      player->parameter = 1;
      break;
    case 1:
      if (pl_lockon_target_valid(player)) {
        pl01_aim_pose(player, a.up, a.base, a.down, a.upper, a.middle, a.lower, r.start);
      } else {
        // Without a valid target, the base motion runs on both tracks at weight 0, which leaves
        // the pose unaimed but the tracks set up as usual.
        pl_motion_start(player, a.base, kBlend, r.start, kPlain);
        pl_motion_start(player, a.base, kBlend, r.start, kLayerStart);
        set_weight(player, 0.0f);
      }
      pl_actor(player)->action_code = r.hit_kind;
      // Just the no-cut bit is taken from the row; the guarded bit is read from r.flags in
      // follow_wanted.
      b->cut_flags = (r.flags & kCutNoCut) ? kCutNoCut : 0;
      b->act.trail_kind = r.trail;
      b->face_offset = int16_t(r.face);
      player->parameter = 2;
      break;
    case 2: {
      // Both tracks are advanced, but the main track alone decides when the move is over.
      pl_keep(player, 2);
      if (pl_keep(player, 0) == 0) break;
      if (!pl01_recovery_begin(player, r.recover)) return kActEnded;
      player->parameter = 3;
      break;
    }
    default:
      if (pl01_recovery_done(player)) return kActEnded;
      break;
  }
  if (MotionControllerLayers* l = pl_layers(player))
    if (motion_get_prev_event(l, 0) & kEventLockEnds) b->lockon_flags &= ~kLockSpecialMove;
  // At r.next the move goes on to the next row without any press. A row with next 0 needs a
  // buffered press for that.
  const bool at_next = r.next != 0 && pl_track_frame(player) >= r.next;
  if (!at_next) {
    if (!follow_wanted(player, r.flags)) {
      pl01_chain_pose(player);
      return kActRunning;
    }
    // A buffered request that is neither an accepted follow-up nor the special move itself
    // replaces this action; otherwise control falls through to the next row.
    if (!pl_action_follow_ok(player, b->req_action) && b->req_action != kActSpecialMoveN) {
      pl_action_start(player, b->req_action, 0);
      return kActStarted;
    }
  }
  pl_action_start(player, kActSpecialMoveN, uint8_t(b->act.combo_step + 1));
  return kActStarted;
}

int32_t pl01_special_move_a(GameObject* player) {
  const uint32_t weapon = pl_block_of(player)->weapon_kind;
  uint32_t rows = 0, aims = 0;
  const ComboStep* t = pl01_special_move_table(weapon, &rows);
  const AimRecord* a = pl01_special_move_aim(weapon, &aims);
  const uint8_t at = pl_block_of(player)->act.combo_step;
  // A step needs a row in both tables: with 3 step rows and 2 aim rows, step 2 already ends the
  // move.
  if (at >= rows || at >= aims) return kActEnded;
  return pl01_special_move_step(player, t[at], a[at]);
}

int32_t pl01_special_move_18(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (player->parameter == 0) {
    pl_motion_start(player, kMove18, kBlend, 0, kPlain);
    pl_actor(player)->action_code = kMove18Kind;
    b->face_offset = kMove18Face;
    player->parameter = 1;
  } else if (pl_keep(player) != 0) {
    return kActEnded;
  }
  pl01_chain_pose(player);
  return kActRunning;
}
