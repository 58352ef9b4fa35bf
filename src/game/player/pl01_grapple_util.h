#pragma once
// What the steps of the grapple point types share inside the player code: the sounds, the
// motions, the hold ends and the chain's release.
#include <cstdint>

#include "class/c_jchain.h"
#include "game/player/chain_weapon.h"
#include "game/player/pl01_grab.h"
#include "game/player/pl01_grapple_point.h"
#include "game/player/pl01_state.h"
#include "game/player/player_object.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"
#include "game/player/weapon_part.h"

namespace pl01_grapple {

inline constexpr uint32_t kPlain = 0x40;
inline constexpr uint32_t kBank1 = 0x100;
inline constexpr uint32_t kMotionLaunchFar = 130, kMotionLaunchNear = 115, kMotionRise = 117,
                          kMotionFall = 119, kMotionHang = 129, kMotionFallStart = 116;
inline constexpr uint32_t kLaunchBlend = 6;
inline constexpr int32_t kLaunchFrames = 6;
inline constexpr int32_t kSpeedStill = 0, kSpeedNormal = 0x100;
inline constexpr uint32_t kSoundJoint = 0;
inline constexpr uint32_t kHangs = 0x40000, kCarried = 0x80000, kReleaseAsked = 0x100000;

inline Pl01State& st() { return *pl01_state(); }
inline Vec4& vel(GameObject* player) { return pl01_velocity(player); }
inline void next(GameObject* player, uint8_t step) { player->parameter = step; }

inline float far_y(const Pl01Grapple& g) { return g.type->far_point[1]; }
inline Vec4 far_point(const Pl01Grapple& g) {
  return Vec4{g.type->far_point[0], g.type->far_point[1], g.type->far_point[2], 1.0f};
}
inline Vec4 hold_point(const Pl01Grapple& g) {
  return Vec4{g.hold->point[0], g.hold->point[1], g.hold->point[2], 1.0f};
}

// The launch sound of the point type, at joint 0.
inline void launch_sound(GameObject* player, uint8_t type) {
  uint32_t id = 0x8001e05;
  if (type == 2 || type == 6) id = 0x5001e05;
  if (type == 3) id = 0x6001e05;
  if (type == 4) id = 0x7001e05;
  pl_joint_sound(player, id, kSoundJoint);
}

// The launch motion has played out or passed its sixth frame.
inline bool launched(GameObject* player) {
  return pl_keep(player) != 0 || pl_track_frame(player) > kLaunchFrames;
}

inline void motion_still(GameObject* player, uint32_t motion, uint32_t blend) {
  pl_motion_start(player, motion, blend, 0, kPlain);
  pl_track_speed(player, kSpeedStill);
}

// Falling onto the landing point: the hold ends there and the motion runs on.
inline bool lands(GameObject* player) {
  return vel(player).y < 0.0f && st().land_point.y > player->position.y;
}
inline void hold_end_landed(GameObject* player) {
  pl01_chain_hold_end(player, 1);
  pl_track_speed(player, kSpeedNormal);
}

inline void chain0_release(GameObject* player) {
  if (JointChain* c = pl_weapon_chain_get(player, 0)) chain_release(c);
}
inline void motion_status_chain(GameObject* player) {
  if (MotionController* c = player->motion_links.motion.get()) c->status |= 0x2;
}
// The hold given up: the chain let go and the player back on its feet (landed or not).
inline int32_t give_up(GameObject* player, int32_t land) {
  motion_status_chain(player);
  chain0_release(player);
  pl01_chain_hold_end(player, land);
  pl_state_word_set(player, 0);
  return 1;
}

}  // namespace pl01_grapple
