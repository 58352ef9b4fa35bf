#pragma once
// Services of other subsystems and of the later player states that the movement states call:
// the power state's effect pair, the locked stand's automatic guard and the
// aiming stand's elevation blend.
#include <cstdint>

struct GameObject;

// Family 6: the swirl and the glow on the player at the start of the power state.
void fx06_spawn_player_pair(GameObject* player);

// At the easiest difficulty the locked stand guards by itself: the count, and the start.
bool pl_auto_guard_count(GameObject* player);
bool pl_auto_guard(GameObject* player);

// The aim blend of the locked stand: the level motion on track 0 and the up or down motion on
// track 2, weighted by the elevation of the locked point from the joint.
struct PlAimBlend {
  uint32_t motions[3];  // level, up, down (bank << 8 | motion)
  float limits[3];      // base, top, bottom elevation in degrees
  uint32_t joint;
  int32_t use_volume;
  float y_offset;
  int32_t only_on_change;
  uint32_t blend;
  uint32_t start;
};
void pl_lock_aim_blend(GameObject* player, const PlAimBlend& aim);
