#pragma once
// Particle pools: a fixed array of particle entries that one effect instance owns in its buffer
// word, with an active and a free list linked by 16-bit indices. The pool's type fixes the entry
// size, the history length of streak particles and the draw kind the instance gets.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "game/effect/effect_core.h"
#include "sdk/vu0_types.h"

inline constexpr uint8_t kParticlePoolTypes = 7;
inline constexpr uint16_t kParticleNone = 0xffff;
// Links are signed 16-bit values with 0xffff as none; a pool needs two entries for its links.
inline constexpr uint16_t kParticlePoolMin = 2;
inline constexpr uint16_t kParticlePoolMax = 32767;

// 16 bytes, followed by count entries of entry_size bytes in index order.
struct ParticlePool {
  uint8_t type;
  uint8_t points;  // history points of a streak particle
  uint16_t count;
  uint32_t entry_size;
  uint16_t active_head, active_tail;
  uint16_t free_head, free_tail;
};
static_assert(sizeof(ParticlePool) == 16);

enum ParticleLifeState : uint8_t {
  kParticleFadeIn = 0,
  kParticleHold = 1,
  kParticleFadeOut = 2,
};

// 16 bytes: the head of every entry.
struct ParticleEntry {
  uint16_t prev, next;
  uint16_t index;      // set at creation, never changed
  uint8_t life;        // the particle's alpha
  uint8_t life_step;   // subtracted per step (the fade-out step of the life state machine)
  uint8_t life_state;  // ParticleLifeState
  uint8_t family_byte;
  uint8_t life_max;  // fade-in target
  uint8_t fade_in_step;
  uint16_t hold;  // steps at the maximum
  uint16_t family_word;
};
static_assert(sizeof(ParticleEntry) == 16);

// Pool types 0-3: velocity, then the points, newest first (point 0 the current position).
struct StreakParticle {
  ParticleEntry head;
  Vec4 velocity;
  Vec4 point[2];  // points of the pool: 2, 3, 5 or 9
};
static_assert(sizeof(StreakParticle) == 64);

// Pool types 4-6; types 4 and 5 carry 16 or 32 family bytes after it.
struct SpriteParticle {
  ParticleEntry head;
  uint8_t turned;  // 0 an upright sprite, else a turned one
  uint8_t pad17;
  uint8_t blend;  // 0-15
  uint8_t palette;
  emu::cptr<EffectFrameRecord> frame;  // into the instance's effect data
  uint32_t colour;                     // alpha in the top byte; 0 hides the particle
  uint16_t scale;
  uint16_t rotation;  // 12-bit angle when turned; bit 0 mirrors an upright sprite
  Vec4 position;
};
static_assert(sizeof(SpriteParticle) == 48);

// 1 with the pool in the instance's buffer and its draw kind set from the type. 0 for a type
// above 6 or a count outside 2-32,767, allocating nothing, or when the game heap has no room
// (the buffer is then null).
int32_t particle_pool_create(EffectInstance* effect, uint8_t type, uint16_t count);

ParticleEntry* particle_entry(ParticlePool* pool, uint16_t index);
// The first free entry, appended at the active tail, or null when the pool is full. Its contents
// but for the links and index are what it held before.
ParticleEntry* particle_alloc(ParticlePool* pool);
// Moves the entry to the free tail; returns the index that followed it in the active list.
uint16_t particle_free(ParticlePool* pool, ParticleEntry* entry);

// Frees each active entry for which routine answers 0; returns the number kept.
using ParticleRoutine = int32_t (*)(ParticleEntry* entry);
int32_t particle_pool_each(ParticlePool* pool, ParticleRoutine routine);

// One step of every active streak particle of a type-0, 1, 2 or 3 pool: spent ones are freed,
// the history moves one place, point 0 takes the velocity and the velocity the gravity. Return
// the number of live particles. The _cb forms run the life state machine instead of the plain
// life step.
int32_t particle_step_t0(ParticlePool* pool, const Vec4& gravity);
int32_t particle_step_t1(ParticlePool* pool, const Vec4& gravity);
int32_t particle_step_t2(ParticlePool* pool, const Vec4& gravity);
int32_t particle_step_t3(ParticlePool* pool, const Vec4& gravity);
int32_t particle_step_t0_cb(ParticlePool* pool, const Vec4& gravity);
int32_t particle_step_t1_cb(ParticlePool* pool, const Vec4& gravity);
int32_t particle_step_t2_cb(ParticlePool* pool, const Vec4& gravity);
int32_t particle_step_t3_cb(ParticlePool* pool, const Vec4& gravity);

// Fade in to the maximum, hold, fade out; 0 when the particle is spent.
int32_t particle_life_step(ParticleEntry* entry);
