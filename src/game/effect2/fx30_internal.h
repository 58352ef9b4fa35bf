#pragma once
// Family 30's kinds, its descriptions and colour tables, and the instance bytes its kinds share.
#include <cstdint>

#include "game/effect/effect_core.h"

namespace fx30 {

inline constexpr uint8_t kFamily = 30;
enum Kind : uint8_t {
  kAuraHolder,
  kAura,
  kWave,
  kJointEmitter,
  kGlow,
  kFadingGlow,
  kSetA,
  kSprite,
  kSpray,
  kSetB,
  kEmitter,
  kCharHolder,
  kCharSpray,
  kKinds
};
inline constexpr uint32_t kDescriptions = 12;
inline constexpr uint32_t kColourTables = 4;

// Description `n` (0-11) of the family list and the aura's, in console memory; null past the
// list or when console memory has no room.
EffectDescription* desc(uint32_t n);
EffectDescription* aura_desc();
// Colour table t (0-3; the step byte's low bits) in console memory, or null.
const uint8_t* colour_table(uint32_t t);

// Instance bytes: parameter word 0 the description (a console address), the state byte a
// holder's state, the step byte the colour-table choice and then an emitter's cycle state, the
// work byte set once the set-up ran; parameter byte 20 the joint a joint emitter follows.
inline constexpr uint32_t kDescWord = 0, kJointByte = 20;
inline constexpr uint32_t kSetUp = 2;

void aura_holder(EffectInstance* e);
void aura(EffectInstance* e);
void wave(EffectInstance* e);
void joint_emitter(EffectInstance* e);
void glow(EffectInstance* e);
void fading_glow(EffectInstance* e);
void holder(EffectInstance* e);
void sprite(EffectInstance* e);
void spray(EffectInstance* e);
void emitter(EffectInstance* e);
void char_holder(EffectInstance* e);
void char_spray(EffectInstance* e);

}  // namespace fx30
