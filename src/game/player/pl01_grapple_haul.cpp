// Point type 8: the haul on a point that sends a platform moving, once, while the point's game
// flag is not yet set.
#include <cstring>

#include "game/player/pl01_grapple_util.h"
#include "game/player/player_action_util.h"

using namespace pl01_grapple;

namespace {

constexpr uint32_t kHaulMotion = kBank1 | 47;
constexpr uint32_t kHaulBlend = 8;
constexpr uint32_t kHaulShootFrames = 8;
constexpr int32_t kHaulPulledFrame = 28;
constexpr uint32_t kEventLetGo = 0x1;
constexpr uint8_t kHaulInvuln = 2;

// Starts the motion first, then either sends the platform and shoots the chain, or goes to step 5
// when the lock is lost or the point's flag is already set.
int32_t haul_start(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  pl_motion_start(player, kHaulMotion, kHaulBlend, 0, kPlain);
  Pl01Grapple g;
  const Pl01GrappleLink& link = pl01_grapple_link();
  // The lock test comes before the flag call because it fills g.object, which that call receives.
  const bool flag_set = link.flag_test && pl01_grapple_locked(player, &g) && link.flag_test(g.object);
  if (!pl01_grapple_locked(player, &g) || flag_set) {
    next(player, 5);
    return 0;
  }
  // The hold record's first words: the haul's frames and the platform's move time.
  uint16_t frames16;
  uint32_t frames32;
  // The record's float field holds integers here, so the bytes are copied instead of converted.
  // Both copies begin at the same byte: on a little-endian host a stored 60 reads as 60 in both.
  std::memcpy(&frames16, g.hold->point, sizeof frames16);
  std::memcpy(&frames32, g.hold->point, sizeof frames32);
  b->move_timer = frames16;
  if (link.move_to) link.move_to(&g.object->position, frames32);
  pl_weapon_chain_shoot(player, kHaulShootFrames);
  next(player, 1);
  return 0;
}

// Releases the chain again even if step 3 has done so, because step 5 can be reached without the
// let-go event.
int32_t haul_done(GameObject* player) {
  chain0_release(player);
  pl_weapon_chain_detach(player);
  pl_state_word_set(player, 0);
  return 1;
}

}  // namespace

int32_t pl01_grapple_haul(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  // Renewed on each call, so the value cannot run down while the haul lasts.
  b->invuln_timer = kHaulInvuln;
  switch (player->parameter) {
    case 0:
      return haul_start(player);
    case 1:
      pl_keep(player);
      pl_weapon_chain_pull(player);
      if (pl_track_frame(player) > kHaulPulledFrame) next(player, 2);
      return 0;
    case 2:
      pl_keep(player);
      pl_weapon_chain_pull(player);
      // The test before the decrement lets a time of 0 go straight on to step 3 instead of
      // counting below zero.
      if (b->move_timer != 0) --b->move_timer;
      if (b->move_timer == 0) next(player, 3);
      return 0;
    case 3:
      pl_weapon_chain_pull(player);
      if (pl_action::prev_frame_flags(player) & kEventLetGo) {
        chain0_release(player);
        pl_weapon_chain_detach(player);
        next(player, 4);
      }
      // Checked after the let-go event, so if both come in one call, step 5 replaces step 4.
      if (pl_keep(player) != 0) next(player, 5);
      return 0;
    case 4:
      if (pl_keep(player) != 0) next(player, 5);
      return 0;
    default:
      return haul_done(player);
  }
}
