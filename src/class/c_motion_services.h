#pragma once
// Services of the game objects' collision and of the camera that the motion controllers and
// the sequence player call. Their owners are built above this layer: the collision queries reach
// them through hooks the collision module installs, and until it does the probes find nothing.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "sdk/vu0_types.h"

struct CollisionWorld;

// A collision body: the fields the queries use, in order. Lives in console memory.
struct alignas(16) CollisionBody {
  uint32_t floor;        // CollisionPolygon found by the last floor search, 0 = none
  uint32_t group_floor;  // moving-group floor of the last floor search
  uint32_t owner;        // GameObject
  uint32_t spare0c;
  Vec4 start, end;           // the probe segment, w = 1.0
  emu::cptr<Vec4> position;  // the owner position the probe follows
  uint32_t spare24[3];
  Vec4 offset;     // sphere probe
  uint32_t joint;  // sphere probe: matrix the offset is transformed by
  float target_radius, radius_step, radius;
  float top, bottom;  // vertical probe
  uint32_t kind;      // kCollisionProbe*
  uint32_t result;
  uint32_t class_mask;
  int16_t radius_frames;
  int16_t spare6e;
  uint32_t result_words[3];
};
inline constexpr uint32_t kCollisionProbeSphere = 0x1;
inline constexpr uint32_t kCollisionProbeSegment = 0x10;
inline constexpr uint32_t kCollisionProbeVertical = 0x20;
inline constexpr uint32_t kCollisionMaskFloors = 0x1;

// The collision world the queries take; null until the collision module installs its hooks.
CollisionWorld* collision_world();

// Probe set-up. Each call that sets a probe kind clears the result word, the class mask and the
// further result fields.
void collision_probe_set_vertical(CollisionBody* body, float top, float bottom, Vec4* position);
void collision_probe_set_owner(CollisionBody* body, uint32_t object);
void collision_probe_set_start(CollisionBody* body, const Vec4& point);
void collision_probe_set_end(CollisionBody* body, const Vec4& point);

// 1 with the floor height under the vertical probe (and its plane), -1 when none.
int32_t collision_probe_floor(CollisionBody* body, CollisionWorld* world, float* height,
                              Vec4* plane);
// Non-zero on a hit of the probe segment with the background polygons whose class bits meet
// *mask: the first hit point and the polygon's normal.
int32_t collision_segment_test(CollisionBody* body, CollisionWorld* world, Vec4* hit, Vec4* plane,
                               uint32_t* mask);

// The queries of the collision module and its world, installed by it; null for none.
struct CollisionQueryHooks {
  int32_t (*probe_floor)(CollisionBody* body, CollisionWorld* world, float* height, Vec4* plane);
  int32_t (*segment_test)(CollisionBody* body, CollisionWorld* world, Vec4* hit, Vec4* plane,
                          uint32_t* mask);
  CollisionWorld* (*world)() = nullptr;
};
void collision_set_query_hooks(const CollisionQueryHooks* hooks);
// The installed queries (null for none), so that a stand-in can put them back.
const CollisionQueryHooks* collision_query_hooks();

// The camera record, fields in order: the viewpoint as positions (eye, target) and as angles
// (12-bit and radians, with a distance), the last mode, the focal length (0: the flat
// projection), the down vector before the roll, the unit view direction, the flat projection's
// scale and the near and far z of the last view build. The camera module (game/camera) keeps the
// game camera and its view; saved copies are further records of this kind. Lives in console
// memory, where the camera controller points to it.
struct alignas(16) Camera {
  Vec4 eye;
  Vec4 target;
  uint16_t pitch, yaw, roll, mode;
  float pitch_rad, yaw_rad, roll_rad;
  float distance;
  float focal_length;
  Vec4 down;
  Vec4 direction;
  float flat_scale;
  float near_z;
  float far_z;
};
static_assert(sizeof(Camera) == 112);
// The game camera, carved in console memory on first use.
Camera* cam_game_camera();
