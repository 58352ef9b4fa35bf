// The aim blend toward the locked point: the level motion on track 0 and the up or down motion
// layered on track 2, weighted by how far the point's elevation lies toward the half's limit.
#include <algorithm>

#include "game/player/player_action_util.h"
#include "game/player/player_actions.h"
#include "game/player/player_move_services.h"
#include "game/player/player_state_util.h"

namespace {

constexpr uint8_t kHalfUp = 0, kHalfDown = 1;
constexpr uint32_t kBaseTrack = 0, kLayerTrack = 2;
constexpr uint32_t kBaseStart = 0x40, kLayerStart = 0x2;

}  // namespace

void pl_lock_aim_blend(GameObject* player, const PlAimBlend& aim) {
  CharacterBlock* b = pl_block_of(player);
  const float e = pl_lock_elevation(player, int32_t(aim.joint), aim.use_volume != 0, aim.y_offset);
  const float base = aim.limits[0], top = aim.limits[1], bottom = aim.limits[2];
  const bool up = e > base;
  const float weight = up ? (std::min(e, top) - base) / (top - base)
                          : 1.0f - (std::max(e, bottom) - bottom) / (base - bottom);
  const uint8_t half = up ? kHalfUp : kHalfDown;
  b->act.lunge_blend = weight;
  uint32_t start = aim.start;
  if (aim.only_on_change) {
    if (half == b->aim_side) return;
    start = uint32_t(std::max(pl_track_frame(player, kBaseTrack), 0));
  }
  pl_motion_start(player, aim.motions[0], aim.blend, start, kBaseStart);
  pl_motion_start(player, aim.motions[up ? 1 : 2], aim.blend, start, kLayerStart);
  if (MotionControllerLayers* l = pl_layers(player))
    motion_set_blend_weight(l, weight, kLayerTrack);
  b->aim_side = half;
}
