#pragma once
// What the weapon part's files share: the part lookup and the steps of the throws and of the
// grab start that follow the lock-on and the character's grab test.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;
struct JointChain;
struct PartObject;

namespace weapon_part {

inline constexpr uint8_t kEnemyClass = 2;
inline constexpr uint8_t kGrabbing = 0x1;   // character block's grab flags: a grab under way
inline constexpr uint32_t kWrapped = 0x10;  // actor flag word: the chain holds something

// The current weapon part (kind = the weapon kind, key 0), or null.
PartObject* part_of(GameObject* player);
// The object's reference joint: the translation of its model's first world matrix. Null without
// a model or world matrices.
Vec4* reference_joint(GameObject* object);

enum class Throw { kShoot, kPull, kGrab };
// The throw of chain 0 at target over the frames: 1 when thrown, 0 when the target has no model
// (or no point to aim at), the part is missing or not of class 4, or there is no chain 0.
int32_t throw_at(GameObject* player, GameObject* target, Throw kind, uint32_t frames);

// The grab start's own refusals before the lock-on is asked: true when the grab may go on.
bool grab_may_start(GameObject* player, GameObject* object, uint8_t kind);
// The grab start once the lock-on took the object and the grab test passed: 1 when started, 0
// without chain 0 or with the line to the object blocked.
int32_t grab_begin(GameObject* player, GameObject* object, uint8_t kind, uint8_t sub_kind,
                   Mat4* joint, Vec4* points, uint8_t count, uint8_t start);

}  // namespace weapon_part
