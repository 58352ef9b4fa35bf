#pragma once
// What the appearance gate, its scan, the em28 motes and the light pillar share: their random
// draws, their parameter blocks, the owner check and the alpha byte.
#include <cstdint>
#include <new>

#include "game/effect/color_cycle.h"
#include "game/effect/effect_core.h"

namespace fx13 {

// r: a fraction of the table at a fresh draw; random & m: a fresh draw shifted right by 8.
uint32_t rand_r();
float rand_f();

inline void kill(EffectInstance* e) { e->flags |= kEffectKillAfter; }
inline uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }
inline uint8_t alpha(const EffectInstance* e) { return uint8_t(e->colour >> 24); }
inline void set_alpha(EffectInstance* e, uint32_t a) {
  e->colour = (e->colour & 0x00ffffffu) | (a & 0xffu) << 24;
}

// The gate's rotation R: the yaw of angle Y, after a quarter turn about X when the gate lies flat.
void gate_rotation(const EffectInstance* e, bool flat, Mat4& r);
// v turned by m (rows 0-2 only).
Vec4 turn(const Mat4& m, const Vec4& v);

// An owner being removed drops the link and kills the instance: true then, and the step stops.
bool owner_gone(EffectInstance* e);

template <typename T>
T& fields(EffectInstance* e) {
  static_assert(sizeof(T) <= sizeof(EffectInstance::parameters));
  return *std::launder(reinterpret_cast<T*>(e->parameters));
}

// The gate (kind 1) and its scan (kind 0).
struct GateFields {
  int32_t lying_flat;
  uint8_t fade_step;
  uint8_t pad5[3];
  int32_t counter;  // the gate: frames in its state; the scan: frames until it stops
  float height;
  float width;
  float depth;
  int32_t scan_frames;  // the scan: frames in its pause or ending state
};

// The em28 emitter (kind 0) and its motes (kind 1).
struct MoteFields {
  int32_t spawn_counter;
  ColorCycle cycle;
};

// The light pillar (kind 0).
struct PillarFields {
  uint8_t mode;
  uint8_t options;
  uint8_t tall;
  uint8_t colour_index;
  uint8_t no_ring;
  uint8_t pad5[3];
  float radius;
  uint8_t steps;  // fade-in frames
  uint8_t fade_in_count;
  uint16_t frames_left;  // of the emitting phase
};

// Its ring sprites (kind 2) and motes (kind 1).
struct PillarRingFields {
  emu::cptr<EffectInstance> pillar;
  uint8_t alpha_addend;
  uint8_t alpha_shift;
};
struct PillarMoteFields {
  uint8_t mode;
  uint8_t alpha_limit;
  uint8_t alpha_step;
  uint8_t pad3;
  float stop_height;
};

// The fade-in's frames; a steps byte of 0 counts as 1.
inline uint8_t pillar_steps(const PillarFields& p) { return p.steps ? p.steps : 1; }

inline constexpr uint8_t kPillarBank = 35;
inline constexpr uint8_t kPillarRects = 0x04;  // option bit 2

// The pillar's state bytes: state, fade-out, -, skip count.
inline constexpr uint32_t kPillarFading = 1;
inline constexpr uint32_t kPillarSkip = 3;

}  // namespace fx13
