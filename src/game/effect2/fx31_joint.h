#pragma once
// The steps of the joint-bound kinds that run inside others.
#include <cstdint>

struct EffectInstance;
struct ParticleEntry;

// One particle of the joint glow being stepped: its colour and its place on its joint. It
// always keeps the particle.
int32_t fx31_joint_glow_particle_step(ParticleEntry* entry);
// The emitter on a joint that emits family-31 children bound to the same joint.
void fx31_event_emitter_step(EffectInstance* e);
