#pragma once
// The joint-point description of the player's body, which the joint, dissolve and hit effects
// and the footstep sparks read from the object's effect block: the point count and the three
// joint bytes, the joint-point table, the eight joint lists, no joint offsets, and the spark set.
#include <cstdint>

struct GameObject;

inline constexpr uint8_t kPlJointPointCount = 30;
inline constexpr uint32_t kPlJointPoints = 31;  // 21 single joints, then 10 midpoints
inline constexpr uint32_t kPlJointLists = 8;

// Fills the player's effect block with the body's tables (laid in console memory on first use).
void pl_joint_points_set(GameObject* player);
