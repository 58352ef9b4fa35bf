#pragma once
// Area 0x111, the arena of the kind-0x1d summoner: its script, trigger set-up, controllers and
// effects, and the colour-correction fade it drives together with that enemy.
#include <cstdint>

#include "sdk/vu0_types.h"

struct ControllerState;
struct EffectInstance;
struct ParticleEntry;

void ascr_111_main();
void ascr_111_triggers();
void ascr_111_prefetch_0();
int32_t ascr_111_accept_e111a();
int32_t ascr_111_accept_flag371();
void E111A_EFFECT_CONTROL(ControllerState* state);
void E111A_UNKNOWN(ControllerState* state);
void E111A_NEXT_AREA_READ(ControllerState* state);

// The area's own frame counter (stopped while the world is frozen).
uint32_t ascr_111_counter();
// Part group 0's transform at a counter value: one turn per 8192 steps about (11800, 0, 11800).
Mat4 ascr_111_turn_matrix(uint32_t counter);
void ascr_111_turn_group(uint32_t counter);

// ---- The colour-correction fade: one record shared with the summoner.
inline constexpr uint32_t kFadeColours = 6;
struct ColourCorrectionFade {
  float current[kFadeColours][3];
  float step[kFadeColours][3];
  float target[kFadeColours][3];
  int32_t frames;
};
ColourCorrectionFade& ascr_colour_fade();
// Current colours to (0, 0, 0), steps 0, no frames; then a one-frame fade toward module 2.
void ascr_111_fade_reset();
// One frame of the fade, then the current colours into the last COLOR CORRECTION module.
void ascr_111_fade_apply();
// Starts a fade toward the colours of COLOR CORRECTION module index + 1 over `frames`.
void ascr_color_correction_fade(uint8_t index, int32_t frames);

// ---- Effects of E111A.
void ascr_111_effect_update(EffectInstance* effect);
void ascr_111_particles(EffectInstance* effect);
void ascr_111_floor_points(EffectInstance* effect);
// One particle of the effect stepped by the area's particle rule; 0 when it ends.
int32_t ascr_111_particle_step(ParticleEntry* entry);
inline constexpr uint32_t kFloorPointsMax = 64;
