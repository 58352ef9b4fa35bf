// Sub-states 1-4 of state 18: the pull of a kind-0x1a object, the caught enemy or companion and
// the grabbed object handed to their actions, and the haul on a switch that sets its game flags.
#include <algorithm>
#include <cmath>

#include "diag/dbg_output.h"
#include "game/flow/progress.h"
#include "game/player/pl01_grab.h"
#include "game/player/pl01_grapple_util.h"
#include "game/player/player_action_util.h"
#include "game/player/player_actions.h"
#include "game/player/player_services.h"

using namespace pl01_grapple;

namespace {

// Carries out what follows once the chain has caught something other than a grapple point. The
// pull and the switch run over several frames, with player->parameter as their step, while an
// enemy or object is passed on to an action in a single call. Each works on the lock-on target,
// looked up afresh because it can be gone by a later frame. The answers are 0 to go on, 1 once the
// state word is written and 2 when an action was requested.
constexpr const char* kModule = "pl01_grab_modes";
constexpr uint32_t kGiveUp = kBank1 | 51;
constexpr uint32_t kAimBase = kBank1 | 113, kAimUp = kBank1 | 112, kAimDown = kBank1 | 114;
constexpr uint32_t kPullMotion = kBank1 | 122;
constexpr uint32_t kSwitchMotion = 47;
constexpr uint32_t kBlend = 8;
constexpr uint32_t kAimFrame = 20;
constexpr uint32_t kLayerStart = 0x2;
constexpr uint32_t kLayerTrack = 2;
constexpr float kAimMiddle = -8.82724f, kAimTop = 88.5588f, kAimBottom = -40.437f;
// Each scale is one over its side's range: 1 / (88.5588 + 8.82724) above the middle and 1 /
// (40.437 - 8.82724) below it. Change them together with the angles.
constexpr float kAimUpScale = 0.0102684f, kAimDownScale = 0.0316358f;
constexpr float kDegrees = 180.0f / 3.14159265358979f;
constexpr uint16_t kPullWait = 18;
constexpr int32_t kPulledFrame = 22, kPullDetachFrame = 35;
constexpr uint8_t kStageClass = 5, kPulledKind = 0x1a;
constexpr uint8_t kActPull = 18, kActObjectPull = 27;
constexpr uint8_t kChainSetPull = 7, kChainSetObject = 0;
constexpr uint32_t kSwitchGrabFrames = 6;
constexpr uint32_t kEventFlags = 0x1;

// The two game flags of each switch number, the first set first.
constexpr uint16_t kSwitchFlags[7][2] = {{3074, 3072}, {3080, 3072}, {3076, 3075}, {3081, 3075},
                                         {3083, 3075}, {3078, 3077}, {3082, 3077}};

GameObject* target_of(GameObject* player) { return pl_block_of(player)->lockon_target.get(); }

int32_t idle(GameObject* player) {
  pl_state_word_set(player, 0);
  return 1;
}

void pull_aim(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  GameObject* t = target_of(player);
  float weight = 0.0f;
  uint32_t layer = kAimUp;
  if (t != nullptr) {
    // atan2 keeps the pitch defined at no distance.
    const float pitch = std::atan2(t->position.y - player->position.y, b->lock_dist) * kDegrees;
    if (pitch > kAimMiddle) {
      weight = (std::min(pitch, kAimTop) - kAimMiddle) * kAimUpScale;
    } else {
      weight = 1.0f - (std::max(pitch, kAimBottom) - kAimBottom) * kAimDownScale;
      layer = kAimDown;
    }
  }
  // The scales are rounded, so a pitch right at the middle can come out a hair below 0.
  weight = std::clamp(weight, 0.0f, 1.0f);
  st().swing_weight = weight;
  pl_motion_start(player, kAimBase, kBlend, kAimFrame, kPlain);
  pl_motion_start(player, layer, kBlend, kAimFrame, kLayerStart);
  if (MotionControllerLayers* l = pl_layers(player)) motion_set_blend_weight(l, weight, kLayerTrack);
}

// Mode 2 and 3 in one frame: the caught object handed to the action.
int32_t hand_over(GameObject* player, uint8_t action, uint8_t chain_set) {
  // The action is requested only for a target that still has its model. Otherwise the player goes
  // back to state 0 with the give-up motion, and the answer 1 tells the caller that no action is
  // pending.
  CharacterBlock* b = pl_block_of(player);
  GameObject* t = target_of(player);
  if (t != nullptr && t->model) {
    pl_weapon_chain_reset(player);
    b->req_action = action;
    b->chain_set = chain_set;
    pl_state_word_set(player, kPlStAction);
    return 2;
  }
  pl_state_word_set(player, 0);
  pl_motion_start(player, kGiveUp, kBlend, 0, kPlain);
  return 1;
}

// Reads the target without a null test, so the caller must have checked the lock first. Switch 2,
// for example, sets 3076 and then 3075; the second flag is shared between several switches.
void switch_flags(GameObject* player) {
  const GameObject* t = target_of(player);
  if (t->number >= 7) {
    // A switch numbered past the table sets nothing.
    DbgReportOnce(kModule, __LINE__);
    return;
  }
  game_flag_set(kSwitchFlags[t->number][0]);
  game_flag_set(kSwitchFlags[t->number][1]);
}

}  // namespace

// Steps: 0 aims, 1 checks the catch, 2 waits, 3 plays the pull.
int32_t pl01_grab_pull(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  switch (player->parameter) {
    case 0:
      pull_aim(player);
      next(player, 1);
      return 0;
    case 1: {
      GameObject* t = target_of(player);
      // The weapon part and the target's model are tested again here, a call after the aim; if
      // either is gone, the chain is detached and the pull given up.
      if (pl_action::weapon_part(player, pl_action::kWeaponPartKey) && t && t->model) {
        pl_weapon_chain_reset(player);
        b->move_timer = kPullWait;
        next(player, 2);
        return 0;
      }
      pl_motion_start(player, kGiveUp, kBlend, 0, kPlain);
      pl_state_word_set(player, 0);
      pl_weapon_chain_detach(player);
      return 1;
    }
    case 2:
      pl_keep(player);
      if (b->move_timer != 0) --b->move_timer;
      // With a wait of 18 the pull motion starts on the 18th call of this step.
      if (b->move_timer == 0) {
        pl_motion_start(player, kPullMotion, kBlend, 0, kPlain);
        next(player, 3);
      }
      return 0;
    default: {
      const int32_t frame = pl_track_frame(player);
      GameObject* t = target_of(player);
      // Class and kind are checked at this very frame, so no other sort of object gets its state
      // overwritten.
      if (frame == kPulledFrame && t && t->class_id == kStageClass && t->kind == kPulledKind)
        t->state = 1;
      if (frame == kPullDetachFrame) pl_weapon_chain_detach(player);
      if (pl_keep(player) == 0) return 0;
      // Repeats the detach of frame 35, so the state is not left with the chain attached if the
      // motion ends without showing that frame.
      pl_weapon_chain_detach(player);
      return idle(player);
    }
  }
}

int32_t pl01_grab_enemy(GameObject* player) { return hand_over(player, kActPull, kChainSetPull); }

int32_t pl01_grab_object(GameObject* player) {
  return hand_over(player, kActObjectPull, kChainSetObject);
}

int32_t pl01_grab_switch(GameObject* player) {
  if (player->parameter == 0) {
    // A failed grab goes back to state 0 before any motion starts, so no flag is touched.
    if (pl_weapon_chain_grab(player, kSwitchGrabFrames) == 0) return idle(player);
    pl_motion_start(player, kSwitchMotion, kBlend, 0, kPlain);
    next(player, 1);
    return 0;
  }
  // The flags are set in mid-motion, on the event frame, and only if the lock is still valid then.
  if ((pl_track_events(player) & kEventFlags) && pl_lockon_target_valid(player))
    switch_flags(player);
  if (pl_keep(player) == 0) return 0;
  chain0_release(player);
  pl_weapon_chain_detach(player);
  return idle(player);
}
