#pragma once
// The weapon parts of em03 (kinds 0xac and 0xad): key 0 the held staff whose three rings spin
// while the owner asks for it, key 1 the ground wave the owner sends along its yaw. And what em03
// reads and writes on a carried staff.
#include <cstdint>
#include <vector>

#include "sdk/vu0_types.h"

struct GameObject;
struct PartObject;

// A ground wave (kind 0xac, key 1) leaving the owner's position along its yaw; null when none
// could be made.
PartObject* wpac_spawn(GameObject* owner);

// The frames the staff's rings have spun since the owner last let them rest.
int16_t wpac_turn_count(const PartObject* part);
// The spin byte: the rings spin while it is 1 (em03 writes 1 after a throw and 2 while the
// throw motion carries its trail key).
uint8_t wpac_throw_mode(const PartObject* part);
void wpac_throw_mode_set(PartObject* part, uint8_t mode);

void wpac_run(GameObject* part);

// The staff's and the wave's own work.
struct StaffWork {
  Mat4 wave_matrix;  // the wave's turn by its yaw; its translation row is the wave's position
  Vec4 wave_vel;
  int16_t ring_angles[3][3];  // rings 1-3: x, y, z
  int16_t timer0;             // the spin's frames; the wave's frames
  float floor_y;
  uint32_t pad[2];
};
static_assert(sizeof(StaffWork) == 112);

// em03's effects of the wave, bound to it when it leaves, and its burst at a wall or a guard.
// (Not built yet: the calls are only recorded, see the pending list.)
void em03_wave_effects(PartObject* wave);
void em03_wave_burst(PartObject* wave, const Vec4& at, const Vec4& direction);
struct Em03WaveBurst {
  PartObject* wave;
  Vec4 at, direction;
};
std::vector<PartObject*>& em03_wave_effects_calls();
std::vector<Em03WaveBurst>& em03_wave_burst_calls();
