#pragma once
// The moving collision groups (lifts, gates, traps): requests that translate a group's
// triangles a step per frame, the per-frame update that applies the steps and the end mode, and
// the carry of what stands on a group's floor.
#include <cstdint>

#include "game/object/collision_world.h"
#include "sdk/vu0_types.h"

struct GameObject;

// 0 started, 1 refused: without group triangles in the world, for a group without triangles (or
// a number outside 0-23), or over 0 frames. A new request replaces a running one.
int32_t collision_group_move(const CollisionGroupRequest* request);

// One step of every slot; 1 when no chunk was built, else 0.
int32_t collision_groups_update();

// True while the frame leaves the groups alone: the stage-object freeze bit 0x200000 of the
// freeze word, or bit 0x8000 of the switch word.
bool collision_groups_held();
inline constexpr uint32_t kCollisionGroupsFreezeBit = 0x200000;
inline constexpr uint32_t kCollisionGroupsSwitchBit = 0x8000;

// When the body's last floor search stood it on a moving-group floor, adds that group's
// per-frame delta: all four components to velocity, or x, y and z to the object's position.
void collision_floor_flow(const CollisionBody* body, Vec4* velocity);
void collision_floor_flow_move(const CollisionBody* body, GameObject* object);
