#pragma once
// State 18 of the chain-weapon character: what the chain caught (the hold kind is the
// sub-state), the nine grapple point types of sub-state 0, and the ballistic flight, rope and
// swing they share. Every step answers 0 (go on), 1 (the state word was written) or 2 (state 8
// with a requested action).
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;

// The choice and step of sub-states 0-4 and of the nine point types.
int32_t pl01_grapple_choice(GameObject* player);
int32_t pl01_grapple_step(GameObject* player);
int32_t pl01_grab_pull(GameObject* player);
int32_t pl01_grab_enemy(GameObject* player);
int32_t pl01_grab_object(GameObject* player);
int32_t pl01_grab_switch(GameObject* player);
int32_t pl01_grapple_jump(GameObject* player);
int32_t pl01_grapple_swing(GameObject* player);
int32_t pl01_grapple_hang(GameObject* player);
int32_t pl01_grapple_ride(GameObject* player);
int32_t pl01_grapple_drop(GameObject* player);
int32_t pl01_grapple_timed(GameObject* player);
int32_t pl01_grapple_haul(GameObject* player);

// ---- The shared computations (g = the gravity, negative).
// A plan's flight time, never under one frame, and its descent part (from the apex down).
struct Pl01Plan {
  float time;
  float descent;
};
// Velocity toward p over an arc up to apex height h landing at height land_y.
Pl01Plan pl01_launch_plan(GameObject* player, float h, float land_y, const Vec4& p);
// As the launch plan while h lies above the player; otherwise the vertical speed is kept.
Pl01Plan pl01_release_plan(GameObject* player, float h, float land_y, const Vec4& p);
// land_point (far point, or the landing beside an enemy for an armed jump attack) and jump_yaw.
void pl01_jump_target(GameObject* player);
void pl01_flight_step(GameObject* player);
// 0 when the lock is no longer a grapple point; else the rope pulled taut at rope_len, 1.
int32_t pl01_rope_hold(GameObject* player);
// 0 lost, 1 not yet (3 for type 4 when falling past the height), 2 caught at the height.
int32_t pl01_rope_catch(GameObject* player, float height, bool ride);
void pl01_swing_pose(GameObject* player, uint32_t blend, bool restart);
// The horizontal speed turned toward the point, its size kept.
void pl01_redirect(GameObject* player);
void pl01_land_window(GameObject* player);
// The landing's frames: 1 once the state word is back to 0.
int32_t pl01_landing(GameObject* player);

// A floor (class mask 1) between the previous position and the position; true with its height.
bool pl01_floor_crossed(GameObject* player, float* height);

// The player's velocity: its move vector.
Vec4& pl01_velocity(GameObject* player);
