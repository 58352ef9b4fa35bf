#pragma once
// The companion's thrown object (part kind 0x3b), which flies under light gravity, glances off
// walls, bounces on floors and strikes once, and the hero's ground dome (kind 0x3c), a widening
// and rising column at its feet that lives 44 frames.
#include <cstdint>

#include "game/object/game_object.h"
#include "game/object/object_descriptor.h"

struct ThrownWork {
  Mat4 throw_frame;      // turned by the yaw at the object's position; the volume lives in it
  Vec4 throw_vel_local;  // (0, up, forward, 1) in that frame
  int16_t floor_delay;   // frames the floor is not tested
  int16_t struck;        // 1 once it has hit something
  int16_t floor_contacts;
  int16_t pad[5];
};
static_assert(sizeof(ThrownWork) == kThrownObjectWork);

struct DomeWork {
  Mat4 dome_frame;  // identity with the dome's position
  uint32_t dome_caster;
  uint16_t ring_angle;   // where the next ring effects appear
  uint8_t update_delay;  // frames before the volume is first updated
  uint8_t pad;
  float dome_radius;
  float dome_height;
  int16_t rise_frames;
  int16_t pad2[3];
};
static_assert(sizeof(DomeWork) == kDomeWork);

inline ThrownWork* thrown_work(GameObject* o) {
  return reinterpret_cast<ThrownWork*>(o->extra_work.get());
}
inline DomeWork* dome_work(GameObject* o) {
  return reinterpret_cast<DomeWork*>(o->extra_work.get());
}

// The throw of the companion's object from its joint 16 along its angles; the part or null.
GameObject* wp3b_spawn(GameObject* thrower);
// Sends a kept object off again along the yaw at one of four speeds; nothing for a null part.
void wp3b_launch(GameObject* part, int32_t yaw);

void wp3b_run(GameObject* part);
void wp3c_run(GameObject* part);
