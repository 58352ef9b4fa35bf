#pragma once
// What swarms (kind 16) and flocks (kind 17) share: their pool of sprite particles and the
// particle walk.
#include <cstdint>

#include "game/effect/fx11_fields.h"
#include "game/effect/particle_pool.h"

namespace fx11 {

inline constexpr uint8_t kSwarmPoolType = 4;
inline constexpr int16_t kFlockDepth = -5;

// A particle of a swarm or a flock: the sprite, its target and its own bytes.
struct FlockParticle {
  SpriteParticle s;
  float tx, ty, tz;
  uint8_t frames_left;
  uint8_t retarget;  // swarm: the retarget timer; flock: the vertical state
  int16_t pitch;     // flock
};
static_assert(sizeof(FlockParticle) == 64);

inline ParticlePool* pool_of(EffectInstance* e) {
  return e->buffer ? emu::to_ptr<ParticlePool>(e->buffer) : nullptr;
}

// The pool of `count` particles, the colour (placed red, green, blue or the default) with alpha
// 127 and the depth; false (nothing made) for a count of 0 or one the pool cannot hold.
bool flock_pool(EffectInstance* e, uint16_t count, uint32_t default_rgb);

// One step's start: the set-up on the first step (the instance killed when it fails), shown but
// in event mode. The pool when the particles move this step; null while `waiting` holds or when
// the instance ended.
ParticlePool* flock_begin(EffectInstance* e, bool (*set_up)(EffectInstance*),
                          bool (*waiting)(const EffectInstance*));

// A new particle in the pool on the first record of frame list `list` (list 0 when the data
// lacks it), in the instance's colour, its target where it stands; null when the pool is full.
FlockParticle* flock_particle(EffectInstance* e, ParticlePool* pool, uint32_t list,
                              const Vec4& at);

// Calls step on every live particle; frees those for which it answers false. The number kept.
template <typename F>
uint32_t flock_each(ParticlePool* pool, F&& step) {
  uint32_t kept = 0;
  uint16_t i = pool->active_head;
  while (i != kParticleNone) {
    ParticleEntry* p = particle_entry(pool, i);
    if (!p) break;
    if (step(reinterpret_cast<FlockParticle*>(p))) {
      ++kept;
      i = p->next;
    } else {
      i = particle_free(pool, p);
    }
  }
  return kept;
}

}  // namespace fx11
