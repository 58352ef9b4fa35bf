#pragma once
// Family 3, effects described by data: the 112-byte description's fields, the instance's work
// fields per kind, and the initialisers and steps that other families and the area scripts run
// on instances they made themselves.
#include <cstdint>
#include <cstring>

#include "game/effect/effect_core.h"
#include "game/effect/effect_families.h"
#include "game/effect/color_cycle.h"
#include "game/effect/particle_pool.h"

namespace fx03 {

inline constexpr uint8_t kFamily = 3;
inline constexpr uint8_t kChildKind = 48;
inline constexpr uint8_t kPlaced = 16;  // kind offsets of the variants
inline constexpr uint8_t kEvent = 32;

// Description offsets: the head every kind reads.
enum HeadOffset : uint32_t {
  kOwnList = 3,
  kFlags = 4,
  kBlend = 6,
  kDrawByte = 7,
  kColour = 8,
  kBaseAlpha = 11,
  kOwnEntry = 12,
  kHideBits = 13,
  kFarCull = 14,
  kLayer = 15,
  kPosition = 16,
  kListMin = 32,
  kListMax = 33,
  kEntryMin = 34,
  kEntryMax = 35,
};
// Kind 0, sprite.
enum SpriteOffset : uint32_t {
  kScaleBase = 36,
  kSpinBase = 38,
  kScaleBits = 40,
  kSpinBits = 41,
  kDepth = 42,
  kDrawKind = 44,
  kSpriteColor = 46,
  kAlphaRange = 48,
  kAlphaWave = 50,
  kScaleRange = 52,
  kScaleWave = 54,
};
// Kind 1, emitter; the offsets from 62 on describe its children (and kind 4's particles).
enum EmitterOffset : uint32_t {
  kBurst = 46,
  kEmitFrames = 48,
  kChildBaseMove = 53,
  kEmitterColor = 54,
  kDuration = 56,
  kDelay = 58,
  kInterval = 60,
  kFadeIn = 62,
  kHold = 64,
  kFadeOut = 66,
  kScaleSpeed = 68,
  kSpinSpeed = 70,
  kSpreadX = 72,
  kSpreadY = 76,
  kSpreadZ = 80,
  kAngleX = 84,
  kAngleY = 86,
  kSpeedBase = 88,
  kSpeedRange = 92,
  kPushBase = 96,
  kPushRange = 100,
  kFallBase = 104,
  kFallRange = 108,
};
// Kinds 2 and 5, quads.
enum QuadOffset : uint32_t {
  kQuadDepth = 36,
  kRotX = 40,
  kRotY = 42,
  kRotZ = 44,
  kQuadColor = 46,
  kTopWidth = 64,
  kBottomWidth = 68,
  kLeftHeight = 72,
  kRightHeight = 76,
  kQuadAlphaRange = 80,
  kQuadAlphaWave = 82,
};
// Kind 4, spray (the emission fields of kind 4 sit 2 to 4 bytes after the emitter's).
enum SprayOffset : uint32_t {
  kSprayBaseMove = 33,
  kSprayColor = 34,
  kSprayEmitFrames = 36,
  kPoolType = 56,
  kPoolShift = 57,
  kSprayBurst = 58,
  kSprayDuration = 60,
  kSprayDelay = 62,
  kSprayInterval = 64,
  kSprayFadeIn = 66,
  kSprayHold = 68,
  kSprayFadeOut = 70,
};

// Little-endian reads of a description in place.
inline const uint8_t* bytes(const EffectDescription* d) {
  return reinterpret_cast<const uint8_t*>(d);
}
inline uint8_t u8(const EffectDescription* d, uint32_t at) { return bytes(d)[at]; }
inline uint16_t u16(const EffectDescription* d, uint32_t at) {
  return uint16_t(bytes(d)[at] | bytes(d)[at + 1] << 8);
}
inline int16_t s16(const EffectDescription* d, uint32_t at) { return int16_t(u16(d, at)); }
inline uint32_t u32(const EffectDescription* d, uint32_t at) {
  return uint32_t(u16(d, at)) | uint32_t(u16(d, at + 2)) << 16;
}
inline float f32(const EffectDescription* d, uint32_t at) {
  const uint32_t w = u32(d, at);
  float f;
  std::memcpy(&f, &w, sizeof f);
  return f;
}
inline Vec4 position(const EffectDescription* d) {
  return Vec4{f32(d, kPosition), f32(d, kPosition + 4), f32(d, kPosition + 8),
              f32(d, kPosition + 12)};
}

struct AlphaFlicker {
  uint8_t min, max, step;
};
struct ScaleFlicker {
  uint16_t min, max, step;
};

// The instance's alpha animation (sprites and quads): a wave's amplitude or a flicker's bounds.
struct AlphaAnim {
  uint8_t on, flicker;
  uint16_t phase;  // wave
  union {
    float amp;
    AlphaFlicker f;
  };
};
static_assert(sizeof(AlphaAnim) == 8);

struct ScaleAnim {
  uint8_t on, flicker;
  uint16_t phase;
  union {
    float amp;
    ScaleFlicker f;
  };
};
static_assert(sizeof(ScaleAnim) == 12);

// The work fields in the instance's parameter block, by kind; `desc` is the console address of
// the description, which the instance reads every frame.
struct SpriteWork {
  uint32_t desc;
  ColorCycle cycle;
  AlphaAnim alpha;
  ScaleAnim scale;
};
struct QuadWork {
  uint32_t desc;
  ColorCycle cycle;
  AlphaAnim alpha;
};
struct EmitterWork {
  uint32_t desc;
  uint16_t phase_frames;
  uint16_t interval_left;
  ColorCycle cycle;
  uint16_t emitted;
  uint8_t keep_position;  // non-zero: the initialiser keeps the position the caller set
};
struct SprayWork {
  uint32_t desc;
  uint16_t phase_frames;
  uint16_t interval_left;
  ColorCycle cycle;
  uint16_t pool_size;
  uint16_t emitted;
  uint8_t keep_position;
  uint16_t live_count;
};
struct ChildWork {
  uint16_t fade_counter;
  uint16_t life;
  uint8_t alpha_max, alpha_step;
  uint16_t fade_in, hold, fade_out;
  int16_t scale_speed, spin_speed;
  uint8_t hide_bits, layer;
  ColorCycle cycle;
};
static_assert(sizeof(SpriteWork) <= 32 && sizeof(QuadWork) <= 32 && sizeof(EmitterWork) <= 32 &&
              sizeof(SprayWork) <= 32 && sizeof(ChildWork) <= 32);

template <typename W>
W& work(EffectInstance* e) {
  return *reinterpret_cast<W*>(e->parameters);
}
template <typename W>
const W& work(const EffectInstance* e) {
  return *reinterpret_cast<const W*>(e->parameters);
}
inline const EffectDescription* desc_of(uint32_t addr) {
  return emu::to_ptr<const EffectDescription>(addr);
}

inline uint8_t alpha(const EffectInstance* e) { return uint8_t(e->colour >> 24); }
inline void set_alpha(EffectInstance* e, uint32_t a) {
  e->colour = (e->colour & 0x00ffffffu) | (a & 0xffu) << 24;
}
inline void kill(EffectInstance* e) { e->flags |= kEffectKillAfter; }

}  // namespace fx03

// Initialisers. The normal forms draw on the first in-place random word, the placed forms on the
// third, the event forms on the second; emitters and sprays draw nothing when set up.
void fx03_init_sprite(EffectInstance* e, const EffectDescription* d);
void fx03_init_sprite_placed(EffectInstance* e, const EffectDescription* d);
void fx03_init_sprite_event(EffectInstance* e, const EffectDescription* d);
void fx03_init_emitter(EffectInstance* e, const EffectDescription* d);
void fx03_init_quad(EffectInstance* e, const EffectDescription* d);
void fx03_init_quad_placed(EffectInstance* e, const EffectDescription* d);
void fx03_init_quad_event(EffectInstance* e, const EffectDescription* d);
void fx03_init_quad_b(EffectInstance* e, const EffectDescription* d);
void fx03_init_quad_b_placed(EffectInstance* e, const EffectDescription* d);
void fx03_init_quad_b_event(EffectInstance* e, const EffectDescription* d);
void fx03_init_spray(EffectInstance* e, const EffectDescription* d);
void fx03_init_child(EffectInstance* child, EffectInstance* parent);
void fx03_init_child_placed(EffectInstance* child, EffectInstance* parent);
void fx03_init_child_event(EffectInstance* child, EffectInstance* parent);
// fx03_init_child with the launch yaw given instead of drawn.
void fx03_init_child_turned(EffectInstance* child, EffectInstance* parent, int32_t yaw);

// One frame of each kind.
void fx03_sprite_step(EffectInstance* e);
void fx03_sprite_step_placed(EffectInstance* e);
void fx03_sprite_step_event(EffectInstance* e);
void fx03_emitter_step(EffectInstance* e);
void fx03_emitter_step_placed(EffectInstance* e);
void fx03_emitter_step_event(EffectInstance* e);
// fx03_emitter_step_placed that answers 1 in a frame in which the emitter emitted, else 0.
int32_t fx03_emitter_emit_placed(EffectInstance* e);
void fx03_quad_step(EffectInstance* e);
void fx03_quad_step_placed(EffectInstance* e);
void fx03_quad_step_event(EffectInstance* e);
void fx03_spray_step(EffectInstance* e);
void fx03_spray_step_placed(EffectInstance* e);
void fx03_spray_step_event(EffectInstance* e);
void fx03_child_step(EffectInstance* e);

// Colour: starts a cursor on a table (byte 1 non-zero: it loops; 256 colours from byte 4) by the
// reference's speed and delay and answers entry 0's red, green and blue.
uint32_t fx03_color_start(ColorCycle* cycle, const uint8_t* table, uint16_t color_ref);
// The binding of an instance laid out as an emitter, from its description's reference.
void fx03_bind_color(EffectInstance* e);
// The parent's colour, or a one-shot cursor of the parent's restarted for the child.
void fx03_copy_color(EffectInstance* child, EffectInstance* parent);

// The sprite's alpha and scale animation set-ups, one draw each on the first random word.
void fx03_sprite_alpha_setup(EffectInstance* e, const EffectDescription* d);
void fx03_sprite_scale_setup(EffectInstance* e, const EffectDescription* d);

// A particle's fade fields: to `alpha` in `fade_in` steps, hold, out in `fade_out` steps.
void fx03_particle_fade_setup(ParticleEntry* p, uint8_t alpha, uint16_t fade_in, uint16_t hold,
                              uint16_t fade_out);
