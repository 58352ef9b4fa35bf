#pragma once
// Collision spheres: the bodies objects push each other apart with. A sphere is an upright
// cylinder standing on its centre's height: a circular footprint, or a rectangle turned with the
// object (box objects). Pushes move positions in x and z only.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "sdk/vu0_types.h"

struct GameObject;

// In console memory, in the object's block. 128 bytes.
struct CollisionSphere {
  uint8_t active;
  uint8_t active_last;
  int16_t size_frames;
  emu::cptr<Mat4> joint;  // places the offset instead of the object's position
  int16_t offset_frames;
  int16_t offset_counter;
  uint8_t offset_request;
  Vec4 target_size;
  Vec4 size;    // x radius (circular) or width (box), y height above the base, z depth (box)
  Vec4 centre;  // the base point in the world, w = 1
  Vec4 prev_centre;
  Vec4 base_offset;
  Vec4 target_offset;
  Vec4 offset;
};
static_assert(sizeof(CollisionSphere) == 128);

inline constexpr uint32_t kPlayerSpheres = 5;

// Sphere flags of the object.
inline constexpr uint32_t kSphereOff = 0x1;
inline constexpr uint32_t kSphereCircular = 0x2;
inline constexpr uint32_t kSphereFixed = 0x4;
inline constexpr uint32_t kSphereStageHolds = 0x8;  // a circular stage partner does not yield
inline constexpr uint32_t kSphereJointFlat = 0x20;  // the joint turns only the offset's x and z
inline constexpr uint32_t kSphereSkipPlayer = 0x40;
inline constexpr uint32_t kSphereSkipCompanions = 0x80;
inline constexpr uint32_t kSphereSkipRoomCharacters = 0x100;
inline constexpr uint32_t kSphereSkipEnemies = 0x200;
inline constexpr uint32_t kSphereSkipStageObjects = 0x400;
inline constexpr uint32_t kSphereNoMutualPush = 0x2000;
inline constexpr uint32_t kSphereOnGround = 0x8000;
inline constexpr uint32_t kSpherePusher = 0x10000;  // moves circular stage objects

// Sphere status bits.
inline constexpr uint8_t kSphereStatusA = 0x1;
inline constexpr uint8_t kSphereStatusB = 0x2;

// Sphere count and sphere flags to 0.
void collision_spheres_clear(GameObject* object);
// The spheres the object's array holds: the player's 5, else its descriptor row's count.
uint32_t collision_sphere_capacity(const GameObject* object);
// Adds a circular sphere of the size (its w becomes 1.0, in the caller's vector too) at the offset
// (null: none), placed by the joint when one is given; nothing when the array is full.
void collision_sphere_add(GameObject* object, Vec4* size, const Mat4* joint, const Vec4* offset);
// Moves sphere i's size toward size over frames frames.
void collision_sphere_set(GameObject* object, uint32_t i, const Vec4& size, int32_t frames);
// Moves sphere i's offset toward offset while frames stays set; 0 returns it to its base.
void collision_sphere_set_aux(GameObject* object, uint32_t i, const Vec4& offset, int32_t frames);

// Steps of the resolve.
void collision_spheres_step(GameObject* object);
void collision_sphere_world_centre(const GameObject* object, CollisionSphere* sphere);
void collision_spheres_keep(GameObject* object);

bool collision_pair_allowed(const GameObject* object, const GameObject* other);
// Circular against circular; the number of sphere pairs pushed.
uint32_t collision_sphere_pair_push(GameObject* mover, GameObject* other);
// Other pushed out of the box owner's footprints; the number of pushes.
uint32_t collision_object_pair_push(GameObject* box_owner, GameObject* other);
uint32_t collision_pair_resolve(GameObject* object, GameObject* other);
// The same against a stage object (classes 5 and 6).
uint32_t collision_pair_test(GameObject* object, GameObject* stage_object);
// Overlapping circular sphere pairs, without pushing.
uint32_t collision_spheres_vs_object(const GameObject* object, const GameObject* other);
// 1 when the object's spheres (stepped first) overlap the first stage object of kind 0x55.
int32_t collision_stage_object_test(GameObject* object);
// True when the segment a-b crosses, in x and z, a footprint edge of a stage object.
bool collision_objects_segment_test(const Vec4& a, const Vec4& b);
// The object's frame of pushing against the player, the class lists and some parts; 1 when any
// push happened.
int32_t collision_object_resolve(GameObject* object);
