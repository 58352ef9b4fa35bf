#pragma once
// Collision probes and background queries: the set-up of a CollisionBody's probe shape, the
// radius changes, and the questions actors ask the background: the floor under a probe, whether
// a segment hits anything, walls between two points, and the slide along walls walked into.
// Every query answers its nothing-found value while the world holds no data or collision is
// switched off by state word A (floors and segment tests by 0x40000; walls, segment tests and
// wall pushes by 0x80000).
#include <cstdint>

#include "class/c_motion_services.h"
#include "sdk/vu0_types.h"

struct CollisionPolygon;

// Class mask bits the queries read, beyond kCollisionMaskFloors.
inline constexpr uint32_t kCollisionMaskWalls = 0x100;
inline constexpr uint32_t kCollisionMaskWalls200 = 0x200;    // admits 0x200 walls
inline constexpr uint32_t kCollisionMaskWalls800 = 0x800;    // walls with 0x800, without 0x200
inline constexpr uint32_t kCollisionMaskWalls1000 = 0x1000;  // admits 0x1000 walls to the pushes
inline constexpr uint32_t kCollisionMaskThird = 0x10000;
inline constexpr uint32_t kCollisionMaskGroups = 0x10000000;
// The switches of state word A.
inline constexpr uint32_t kCollisionOffFloors = 0x40000;
inline constexpr uint32_t kCollisionOffWalls = 0x80000;
// Probe kinds whose radius may change (sphere probes).
inline constexpr uint32_t kCollisionRadiusKinds = 0xf00f;

// Installs the queries below behind the class layer's collision hooks, with the global world.
void collision_queries_install();

// Set-up. Every call that sets a probe kind also clears the result word, the class mask and
// the further result fields (so the mask is set after the probe); the position must live in
// console memory, since the body keeps its address.
void collision_body_init(CollisionBody* body, float radius, float top, float bottom,
                         Vec4* position);
void collision_probe_set_segment(CollisionBody* body, const Vec4& offset_a, const Vec4& offset_b,
                                 Vec4* position);
// As collision_probe_set_vertical, clearing nothing: follows a moving position.
void collision_probe_vertical_move(CollisionBody* body, float top, float bottom, Vec4* position);
// joint: console address of the matrix the offset is transformed by, 0 for none.
void collision_probe_set_sphere(CollisionBody* body, float radius, Vec4* position,
                                const Vec4& offset, uint32_t joint);
void collision_set_mask(CollisionBody* body, uint32_t mask);
void collision_set_radius(CollisionBody* body, float radius);
float collision_fmin(float a, float b);
float collision_fmax(float a, float b);
// (1 - t) x b + t x a over all four lanes.
void collision_vec4_lerp(Vec4* out, const Vec4& a, const Vec4& b, float t);

// Radius changes of sphere probes, stepped at the end of every in-area frame.
// 1 scheduled: the radius reaches radius after frames steps and snaps one update later; 0
// refused (not a sphere probe, all 32 slots taken, or already at that radius).
int32_t collision_radius_change(CollisionBody* body, int32_t frames, float radius);
void collision_radius_changes_update(CollisionWorld* world);
// 1 done (the radius is at its target), 0 still stepping.
int32_t collision_radius_step(CollisionBody* body);

// Queries. collision_probe_floor and collision_segment_test are the class layer's, reached
// through the hooks this module installs.
// True when the body's segment crosses any wall or floor of the cells it touches.
bool collision_segment_blocked(CollisionBody* body, CollisionWorld* world);
// -1 clear, 0 blocked: the walls between a and b, both raised by 30 units.
int32_t collision_segment_test_raised(CollisionWorld* world, const Vec4& a, const Vec4& b);
// 0 with the ground height under point (and its plane), 1 when none (height untouched).
// Either out may be null.
int32_t collision_ground_height(CollisionWorld* world, const Vec4& point, float* height,
                                Vec4* plane);
// As collision_ground_height over the segment from above over the point to below under it.
int32_t collision_floor_in_reach(CollisionWorld* world, const Vec4& point, float above,
                                 float below, float* height, Vec4* plane);
// The wall sphere's contact of the last push: the attribute words of the background walls it
// touched, OR-ed; non-zero when it hit a wall.
inline uint32_t collision_wall_contact(const CollisionBody* body) {
  return body != nullptr ? body->result : 0;
}
// 1 with the highest moving-group floor between top and bottom, -1 when none. Sets the body's
// group floor entry and its owner's moving-floor link, or clears both.
int32_t collision_group_floor(CollisionBody* body, CollisionWorld* world, const Vec4& top,
                              const Vec4& bottom, float* height, Vec4* plane);
// True when the body's vertical probe, rebuilt from its position, crosses a floor.
bool collision_probe_vertical_hit(CollisionBody* body, CollisionWorld* world, Vec4* hit);

// Wall depth: how far b went past the nearest wall that the segment a-b (raised by 30 + lift)
// crosses; 0.0 when none.
float collision_wall_depth(CollisionWorld* world, const Vec4& b, const Vec4& a, float lift);
// The chosen wall of the segment a-b raised by 30 (its index in cell's wall list), -1 when none.
int32_t collision_wall_crossed(CollisionWorld* world, const Vec4& a, const Vec4& b, float lift,
                               int32_t* cell);
float collision_wall_plane_distance(const CollisionPolygon& wall, const Vec4& point);

// Moves new_position out of the walls a sphere body walks into (x and z only); true when it
// was changed.
bool collision_sphere_push(CollisionBody* body, CollisionWorld* world, Vec4* new_position,
                           const Vec4& old_position);
