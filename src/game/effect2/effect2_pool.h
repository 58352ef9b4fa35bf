#pragma once
// The sprite particles of the families' particle pools (type 4): making one with its image from
// a frame list, stepping its frames, and the frame counter each keeps in the entry's spare byte.
#include <cstdint>

#include "game/effect/effect_core.h"
#include "game/effect/particle_pool.h"

namespace fx2 {

inline ParticlePool* pool_of(const EffectInstance* e) {
  return emu::to_ptr<ParticlePool>(e->buffer);
}
// A new particle of the pool (blend, layer and turn 0), null when the pool is full.
SpriteParticle* new_sprite(EffectInstance* e);
// The particle's image on record 0 of frame list `list` of the instance's data.
void sprite_frames(const EffectInstance* e, SpriteParticle* p, uint32_t list);
// One frame of the particle's frame list; false at its end.
bool sprite_step_frames(SpriteParticle* p);
inline uint8_t sprite_alpha(const SpriteParticle* p) { return uint8_t(p->colour >> 24); }
inline void sprite_set_alpha(SpriteParticle* p, int32_t a) {
  p->colour = (p->colour & 0x00ffffffu) | uint32_t(a & 0xff) << 24;
}

}  // namespace fx2
