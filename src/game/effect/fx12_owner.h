#pragma once
// The owner an instance of family 12 follows, and the joints of its model.
#include <cstdint>

#include "game/effect/effect_core.h"
#include "game/effect/fx12_world.h"

namespace fx12 {

// The owner check: an owner being removed (flags 0x18) loses the instance, whose link is cleared
// and which is killed; false then. An owner the world cannot read counts as removed. With an
// owner left, `owner` (when not null) gets its fields; without one it is untouched.
bool check_owner(EffectInstance* e, Fx12Object* owner = nullptr);

// The world matrix of joint `joint` of the object's model; null (one report) for a joint at or
// past the model's joint count, or without a model or world matrices.
const Mat4* joint_matrix(const Fx12Object& object, uint32_t joint);
// The joint's world position (its matrix's translation); false as joint_matrix.
bool joint_position(const Fx12Object& object, uint32_t joint, Vec4* out);
// The joint's world matrix applied to the offset (w = 0), plus the matrix's translation.
bool joint_point(const Fx12Object& object, uint32_t joint, const Vec4& offset, Vec4* out);

}  // namespace fx12
