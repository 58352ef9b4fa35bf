#pragma once
// Family 9's use of the instance's 32 parameter bytes and what its routines share.
#include <cstdint>
#include <cstring>

#include "game/effect/effect_core.h"
#include "game/effect/fx09_world.h"

namespace fx09 {

inline constexpr uint8_t kFamily = 9;
inline constexpr uint32_t kFamilyBit = 0x400;

// Kinds.
inline constexpr uint8_t kSweep = 0, kWalk = 1, kFlame = 2, kEmber = 3, kGlimmerSweep = 4,
                         kGlimmerWalk = 5, kGlimmer = 6, kBurst = 7, kDissolve = 8, kEmitter = 9,
                         kGlow = 10;

// joint_wait bits: wait for the owner's motion mark; the mark was seen; the first step passed
// (the wait only reads marks from the step after the one that armed it).
inline constexpr uint8_t kWaitForMark = 0x1, kMarkSeen = 0x2, kWaitArmed = 0x4;

// A sweep marks at most this many joint points lit; later points are never lit.
inline constexpr uint32_t kSweepJoints = 64;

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

struct JointFields {
  EffectInstance* e;
  uint16_t life() const { return get<uint16_t>(e, 0); }  // joint_life; a glow's hold
  void set_life(uint16_t v) const { put(e, 0, v); }
  uint16_t ember_flags() const { return get<uint16_t>(e, 2); }
  void set_ember_flags(uint16_t v) const { put(e, 2, v); }
  uint32_t sound() const { return get<uint32_t>(e, 4); }
  void set_sound(uint32_t v) const { put(e, 4, v); }
  uint8_t& done() const { return e->parameters[8]; }
  uint8_t& wait() const { return e->parameters[9]; }
  // joint_size; an ember's and a glow's scale step.
  int16_t size() const { return get<int16_t>(e, 10); }
  void set_size(int16_t v) const { put(e, 10, v); }
  uint32_t spec() const { return get<uint32_t>(e, 12); }
  void set_spec(uint32_t v) const { put(e, 12, v); }
  float height() const { return get<float>(e, 16); }
  void set_height(float v) const { put(e, 16, v); }
  // A glimmer's and a glow's fade step, the dissolve's phase.
  uint8_t& fade() const { return e->parameters[20]; }
  // A glow's top alpha, the dissolve's bank countdown.
  uint8_t& top() const { return e->parameters[21]; }
  uint8_t& switched() const { return e->parameters[22]; }
  uint64_t mask() const { return get<uint64_t>(e, 24); }
  void set_mask(uint64_t v) const { put(e, 24, v); }
};

inline uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }
inline void kill(EffectInstance* e) { e->flags |= kEffectKillAfter; }
inline uint8_t alpha(const EffectInstance* e) { return uint8_t(e->colour >> 24); }
inline void set_alpha(EffectInstance* e, uint32_t a) {
  e->colour = (e->colour & 0x00ffffffu) | (a & 0xffu) << 24;
}

// Kind `kind` of family 9 from entry 0 of `bank`.
EffectInstance* create(uint8_t kind, uint8_t bank, uint32_t category);
// A fresh step of the main in-place word (not shifted).
uint32_t draw();
// The fraction at bits `shift`.. of a draw.
float fraction(uint32_t x, int shift = 8);
inline uint32_t bits(uint32_t x, int shift, uint32_t mask) { return (x >> shift) & mask; }
// The frame cursor on record `record` of frame list `list` (left alone when the data lacks it).
void set_frame(EffectInstance* e, uint32_t list, uint32_t record = 0);
// The category of an object's joint effect: the class bit beside 0x400 for classes 0-3, else 0.
uint32_t category_of(const FxObjectView& view);
// The world position of a joint spec of the instance's owner.
Vec4 spec_position(const EffectInstance* e, uint32_t spec);
// Requests the instance's sound at the owner's main hit joint (nothing for sound 0).
void request_sound(const EffectInstance* e, const FxObjectView& owner);
// The wait bits of one step.
void step_wait(EffectInstance* e, const FxObjectView* owner);
// The joint points a sweep walks: the count, at most kSweepJoints.
uint32_t sweep_target(const FxObjectView& view);
// One sweep step of the parents and the dissolve: every unlit point of list 0 at or below the
// sweep height is lit and counted; make(spec) creates its child. A list entry past the joint
// points is counted without a child.
void sweep(EffectInstance* e, const FxObjectView& owner,
           void (*make)(EffectInstance*, uint32_t, const Vec4&));

void parent_step(EffectInstance* e);
void flame_step(EffectInstance* e);
void ember_step(EffectInstance* e);
void glimmer_step(EffectInstance* e);
void burst_step(EffectInstance* e);
void dissolve_step(EffectInstance* e);
void emitter_step(EffectInstance* e);
void glow_step(EffectInstance* e);

}  // namespace fx09

struct ParticleEntry;
// One step of a sinking dissolve particle (fade in, hold, fade out; it settles on the line 30
// above floor_y); 0 when it is spent.
int32_t fx09_spark_step(ParticleEntry* entry, float floor_y);
