#pragma once
// Family 11's kinds, its use of the instance's 32 parameter bytes and what its files share.
#include <cstdint>
#include <cstring>

#include "base/rand.h"
#include "class/c_system.h"
#include "game/effect/effect_core.h"

namespace fx11 {

inline constexpr uint8_t kFamily = 11;
inline constexpr uint32_t kPlacedCategory = 1;

enum Kind : uint8_t {
  kBeacon = 0,
  kMote = 1,
  kRingSprite = 2,
  kFlame = 4,
  kShaft = 5,
  kSmoke = 6,
  kPool = 7,
  kSprite = 8,
  kQuad = 9,
  kFlashEmitter = 10,
  kFlashChild = 11,
  kFlash = 12,
  kRefillPoint = 13,
  kPlayerEmitter = 14,
  kPartSprite = 15,
  kSwarm = 16,
  kFlock = 17,
};

inline constexpr uint32_t kEventMode = 0x40000000;  // sys_flags: swarms and flocks hide
inline constexpr uint32_t kRefillWait = 0x1;        // sys_flags: refill points wait, any distance

template <typename T>
T get(const EffectInstance* e, uint32_t at) {
  T v;
  std::memcpy(&v, e->parameters + at, sizeof v);
  return v;
}
template <typename T>
void put(EffectInstance* e, uint32_t at, T v) {
  std::memcpy(e->parameters + at, &v, sizeof v);
}
// A zero field selects its default.
template <typename T>
T get_or(const EffectInstance* e, uint32_t at, T fallback) {
  const T v = get<T>(e, at);
  return v ? v : fallback;
}

inline uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }
inline uint8_t bank_of(const EffectInstance* e) { return uint8_t(e->id); }
inline void kill(EffectInstance* e) { e->flags |= kEffectKillAfter; }
inline uint8_t alpha(const EffectInstance* e) { return uint8_t(e->colour >> 24); }
inline void set_alpha(EffectInstance* e, uint32_t a) {
  e->colour = (e->colour & 0x00ffffffu) | (a & 0xffu) << 24;
}
inline uint32_t id_of(uint8_t kind, uint8_t bank, uint8_t entry = 0) {
  return uint32_t(bank) | uint32_t(entry) << 8 | uint32_t(kFamily) << 16 | uint32_t(kind) << 24;
}

// The in-place random word of a kind: the third for the placed kinds 4 and 6-12, else the main.
struct Rand {
  uint32_t& word;
  uint32_t step() { return frand_step(word); }
  uint32_t r(uint32_t mask) { return (step() >> 8) & mask; }  // rand & m
  float frac() { return frand_value(step(), 8); }             // rand01
};
inline Rand placed_rand() { return Rand{g_System.fast_random[2]}; }
inline Rand main_rand() { return Rand{g_System.fast_random[0]}; }
inline uint32_t bits(uint32_t x, int shift, uint32_t mask) { return (x >> shift) & mask; }

// Kind `kind` of family 11 from entry 0 of `bank`.
EffectInstance* create(uint8_t kind, uint8_t bank, uint32_t category);

// The values a family-3 kind-48 child takes from its maker (the fields its own step runs on).
struct ChildSpec {
  uint8_t bank;
  uint16_t flags;
  uint32_t colour;
  int16_t depth;
  uint32_t list, entry;
  uint16_t scale;
  uint16_t fade_counter, hold, fade_in, fade_out, life;
  uint8_t alpha_max, alpha_step;
  uint8_t state;
  int16_t scale_speed, spin_speed;
};
// A family-3 kind-48 child (category 1) at `position` with a random spin; null when none is made.
EffectInstance* spawn_child(const ChildSpec& s, const Vec4& position, Rand rnd);

// The direction (0, 0, 1) turned by x angle 3072 + (bits 11 & 255) and y angle bits 14 & 4095 of
// one draw: upward with a random lean.
Vec4 leaning_up(Rand rnd);

// Translation row of element `element` of stage-model slot `group`'s part-group table; false
// when the slot has no model or its table no such element.
bool part_translation(uint8_t group, uint8_t element, Vec4* out);

// The described kinds (10, 14, 15) keep their description's console address first; false (and the
// instance killed) when it names no description, as a placed record of such a kind does.
bool has_description(EffectInstance* e);

// The flash's dome around `centre`: 1 << around columns on 1 << up rings from the ground up to
// latitude (2^up - 1) x (1024 >> up); each quad between neighbouring rings whose four corners
// project is drawn `layers` times, untextured, in the bucket of its farthest corner. More than
// 256 columns or rings draw nothing.
struct Dome {
  Vec4 centre;
  float radius;
  uint8_t around, up, layers;
};
void dome_draw(const EffectInstance* e, const Dome& d);

// Kinds' steps.
void beacon_step(EffectInstance* e);
void mote_step(EffectInstance* e);
void ring_sprite_step(EffectInstance* e);
void flame_step(EffectInstance* e);
void shaft_step(EffectInstance* e);
void smoke_step(EffectInstance* e);
void pool_step(EffectInstance* e);
void sprite_step(EffectInstance* e);
void quad_step(EffectInstance* e);
void flash_emitter_step(EffectInstance* e);
void flash_child_step(EffectInstance* e);
void flash_step(EffectInstance* e);
void refill_point_step(EffectInstance* e);
void player_emitter_step(EffectInstance* e);
void part_sprite_step(EffectInstance* e);
void swarm_step(EffectInstance* e);
void flock_step(EffectInstance* e);

}  // namespace fx11

struct SpriteParticle;
namespace fx11 {
// One frame of a sprite particle's frame list (frames left in `left`): false when the list ends,
// or would leave the instance's data.
bool particle_frame_step(const EffectInstance* e, SpriteParticle* p, uint8_t& left);
// The particle's frame cursor on the first record of list `list`; false when the data lacks it.
bool particle_frame_set(const EffectInstance* e, SpriteParticle* p, uint32_t list, uint8_t& left);
}  // namespace fx11
