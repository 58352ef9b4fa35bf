#pragma once
// What area 0x301's effect updates share: the sprite particle's fields as this area uses them,
// the instance its steps run for, the lifetime rule, the random draws and the owner's frames.
#include <cstdint>
#include <cstring>

#include "emu/memory/console_memory.h"
#include "game/effect/effect_core.h"
#include "game/effect/particle_pool.h"
#include "sdk/vu0_types.h"

struct GameObject;
struct FrameSeqEntry;

namespace ascr301 {

inline constexpr uint16_t kEnding = 0x1000;
inline constexpr uint32_t kColours = 32;
extern const uint32_t kColourTable[kColours];
struct SizeRow {
  uint16_t first, second;
};
inline constexpr uint32_t kSizeRows = 32;
extern const SizeRow kSizeTable[kSizeRows];

// A sprite particle of a type-4 or type-6 pool. After the links: the peak alpha, a spare byte
// and eight bytes of the step's own state; the form, the frames left of its image-list entry,
// blend entry and packet byte, the entry itself, colour, size, angle and position. Type-4
// entries carry a second vector behind it.
struct Particle {
  SpriteParticle sprite;
  Vec4 second;  // type 4 only
};
static_assert(sizeof(Particle) == 64);

inline Particle* particle(ParticleEntry* e) { return reinterpret_cast<Particle*>(e); }
inline uint8_t& peak(Particle* p) { return p->sprite.head.life; }
// Byte n (0-7) of the step state.
inline uint8_t* state(Particle* p) { return reinterpret_cast<uint8_t*>(&p->sprite.head) + 8; }
inline uint8_t& frames_left(Particle* p) { return p->sprite.pad17; }
inline uint32_t alpha(const Particle* p) { return p->sprite.colour >> 24; }
inline void set_alpha(Particle* p, uint32_t a) {
  p->sprite.colour = (p->sprite.colour & 0x00ffffffu) | (a > 255 ? 255 : a) << 24;
}
inline void set_rgb(Particle* p, uint32_t rgb) {
  p->sprite.colour = (p->sprite.colour & 0xff000000u) | (rgb & 0x00ffffffu);
}

// A free entry of the pool cleared but for its links; null when the pool is full.
Particle* take(ParticlePool* pool, bool has_second);
ParticlePool* pool_of(EffectInstance* e);

// The instance whose pool is being stepped, and the first entry of the image list its
// particles' sequences run on.
struct Running {
  EffectInstance* effect = nullptr;
  const FrameSeqEntry* list = nullptr;
};
Running& running();
// Steps the pool for the instance; the number kept.
int32_t step_pool(EffectInstance* e, ParticleRoutine step, uint32_t list_word);

// One frame of the particle's image-list sequence; false at its end or without a list.
bool sequence_step(Particle* p);
// The particle's sequence at entry `at` of list `word` of the effect's data; without the list
// the particle has none (null).
void sequence_start(Particle* p, const EffectInstance* e, uint32_t word, uint32_t at);

uint16_t get16(const EffectInstance* e, uint32_t at);
void put16(EffectInstance* e, uint32_t at, uint16_t v);

// The lifetime (parameter halfword 4) of an emitting frame: true while the effect may emit;
// when it runs out the effect takes its ending flag.
bool live_frame(EffectInstance* e);
// Ends the effect once it is ending and its pool holds nothing.
void end_when_empty(EffectInstance* e, int32_t kept);
inline void end(EffectInstance* e) { e->flags |= kEffectKillAfter; }
// The owner while it is there and neither dead nor ending.
GameObject* owner_of(const EffectInstance* e);

// A fresh step of the second in-place word.
uint32_t draw();
// The shifted bits of a step: (step >> 8) & mask.
inline uint32_t bits(uint32_t mask) { return (draw() >> 8) & mask; }
// An entry of the random-fraction table.
float frac();
// +-half: (f - 0.5) * 2 * half.
inline float spread(float half) { return (frac() - 0.5f) * 2.0f * half; }

// Kind 7 of update b: the screen flash's fade in, hold and fade out.
void flash_update(EffectInstance* e);

// The point in the frame of the owner's joint 15 (the owner's position without that joint).
Vec4 in_joint15(const GameObject* owner, const Vec4& point);

}  // namespace ascr301
