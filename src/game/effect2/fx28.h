#pragma once
// Effect family 28: the described effects of stage objects (rows of description lists spawned on
// an object, sprites and an emitter riding an object's model while it stays in a state) and the
// dust cloud a thrown part raises where it lands.
#include <cstdint>

#include "sdk/vu0_types.h"

struct EffectInstance;
struct GameObject;

// The described effects of row 0-25 on the object: each at the object's position + offset (joint
// with bit 15 set; the position alone without an offset), the joint's matrix applied to the
// offset, or the joint's translation without one. The row's count; 0 for a row above 25.
int32_t effect_spawn_joint_descs(GameObject* object, uint8_t row, int16_t joint,
                                 const Vec4* offset);
// The same walk with every effect drawn, at the point when one is given.
int32_t effect_spawn_joint_descs_b(uint8_t row, const Vec4* position);
// The dust cloud at the point; null when none could be made.
EffectInstance* fx28_spawn_at(const Vec4* point);
// The mounted described effects: two sprites (set A), a pair on list 10 (set B), an emitter
// (set C), one sprite of list 14 (set D), and a target-course target's sprite by its type 0-3
// (set E; any other type makes nothing).
void fx28_spawn_set_a(GameObject* object);
void fx28_spawn_set_b(GameObject* object);
void fx28_spawn_set_c(GameObject* object);
void fx28_spawn_set_d(GameObject* object);
void fx28_spawn_set_e(GameObject* object, uint8_t type);
