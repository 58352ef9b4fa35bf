#pragma once
// The emitters an impact of family 12 runs: each takes the impact and makes the particles of its
// index, reading the impact's position, normal, category, owner, material, style, multiplier and
// surface height.
#include <cstdint>

#include "game/effect/effect_core.h"

namespace fx12 {

using Emitter = void (*)(EffectInstance* impact);
inline constexpr uint32_t kStyles = 3;
inline constexpr uint32_t kEmitters = 7;
// Styles 1-3 by row, indices 0-6 by column.
extern const Emitter ImpactEmitterTable[kStyles][kEmitters];

// A particle of kind and bank in the impact's category, with its style, row and owner (and, for
// `with_multiplier`, its multiplier); null when none can be made.
EffectInstance* emit_particle(EffectInstance* impact, uint8_t kind, uint8_t bank,
                              bool with_multiplier);

// The row-driven emitters of style 1-3 and index 0, 1 or 3.
void emit_rows(EffectInstance* impact, uint8_t style, uint8_t index);
// Index 2: water spray and splash.
void emit_spray_s1(EffectInstance* impact);
void emit_splash_s2(EffectInstance* impact);
void emit_spray_s3(EffectInstance* impact);
// Index 4: the ground puff; 5 and 6: the splashes at the owner (with the splash sound for style
// 2). Each kills the impact when it has no owner or the owner is being removed.
void emit_puff(EffectInstance* impact);
void emit_splash_wide(EffectInstance* impact, bool sound);
void emit_splash_narrow(EffectInstance* impact, bool sound);

// The splash sound at the impact.
void splash_sound(EffectInstance* source);

}  // namespace fx12
