#pragma once
// The trigger list's own region and player tests, shared by the runner and the searches.
#include <cstdint>

#include "game/flow/trigger_records.h"

struct GameObject;

// Outside this height difference (either way) a region does not hold a point.
inline constexpr float kTriggerHeightRange = 100.0f;

// The region holds (x, z) when it lies on the non-negative side of every edge, corner i to
// corner i + 1; with test_height also |height - y| < 100.
bool trigger_region_holds(const TriggerCondition& c, float x, float y, float z, bool test_height);
// Where the diagonals corner 0 - corner 2 and corner 1 - corner 3 cross. A diagonal parallel to
// the z axis has no slope, so its crossing is found without one; diagonals that never cross (a
// region folded flat) give the mean of the corners.
void trigger_region_centre(const TriggerCondition& c, float& x, float& z);
// An object-bound node's height and corners from its owner's position and yaw.
void trigger_condition_follow(TriggerNode* node);
// Whether the node's condition holds for the player: the runner's test, and the searches' test
// (no may-act question, one-sided facing in kind 3, the examine bit in kinds 6 and 7).
bool trigger_condition_test(TriggerNode* node, GameObject* player);
bool trigger_condition_test_find(TriggerNode* node, GameObject* player);
