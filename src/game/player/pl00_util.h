#pragma once
// What the hero's action routines share: the step bytes, the bank-1 motion starts, the hold of
// the first layer's motion and the screen shake with a pad vibration.
#include <cstdint>

#include "class/c_motion.h"
#include "game/object/hit_reception.h"
#include "game/player/player_move_services.h"
#include "game/player/player_object.h"
#include "game/player/player_state_util.h"
#include "game/screenfx/screenfx_services.h"

namespace pl00 {

inline constexpr uint32_t kBank1 = 0x100;
inline constexpr uint32_t kPlainStart = 0x40;
inline constexpr uint32_t kLayerHold = 0x30;
inline constexpr uint32_t kEventHit = 0x1;

// The action's step byte and its second step byte.
inline uint8_t& step(GameObject* player) { return player->parameter; }
inline uint8_t& step2(GameObject* player) { return player->step; }

inline void hit_kind(GameObject* player, uint8_t kind) { pl_actor(player)->action_code = kind; }

// A weapon motion (bank 1) m / blend / start.
inline void weapon_motion(GameObject* player, uint32_t m, uint32_t blend, uint32_t start = 0,
                          uint32_t flags = kPlainStart) {
  pl_motion_start(player, kBank1 | m, blend, start, flags);
}
// One of the hero's own motions (bank 0).
inline void own_motion(GameObject* player, uint32_t m, uint32_t blend, uint32_t start = 0,
                       uint32_t flags = kPlainStart) {
  pl_motion_start(player, m, blend, start, flags);
}

inline bool event(GameObject* player, uint32_t bit) { return (pl_track_events(player) & bit) != 0; }

// Holds the motion of the controller's first layer where it stands; both also holds the
// second layer's.
inline void layer_hold(GameObject* player, bool both, bool on) {
  MotionControllerLayers* l = pl_layers(player);
  if (l == nullptr || !l->layers) return;
  const uint32_t n = both ? 2u : 1u;
  for (uint32_t i = 0; i < n && i < l->layer_count; ++i) {
    MotionLayer& layer = l->layers.get()[i];
    layer.flags = on ? layer.flags | kLayerHold : layer.flags & ~kLayerHold;
  }
}

inline void shake(int32_t amplitude, int32_t frames, uint32_t strength) {
  screfc_shake_request(0, amplitude, amplitude, frames);
  pad_vibrate_preset(0, strength);
}

}  // namespace pl00
