#pragma once
// What a dissolve releases at a vertex, and the steps of its particle pool.
#include <cstdint>

#include "game/effect/fx04_world.h"

struct EffectInstance;

namespace fx04 {

// The kind's action for a vertex just marked gone, at its world position (p: model space).
void release(EffectInstance* e, const Vec4& world, const float* p, const Fx04Object& owner);
// Kind 3: this frame's push for blown shards (none outside the blown mode), and its use.
void push_start(EffectInstance* e, const Fx04Enemy* en);
void push_done(EffectInstance* e);
// After each walking frame.
void after_walk(EffectInstance* e);
// After each vertex group of a walk.
void after_group(EffectInstance* e);
// One step of the pool; the particles still alive.
int32_t pool_step(EffectInstance* e);
// Kinds 2 and 8: the intervals by density, one level denser after three dissolves this frame.
void dissolve_density(EffectInstance* e);
// Kind 12's one update.
void shatter_step(EffectInstance* e);

}  // namespace fx04
