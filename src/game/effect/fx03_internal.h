#pragma once
// What family 3's files share: the variant's random word, the display test, colour binding and
// stepping, the frame choice and the emission states that emitters and sprays have in common.
#include <cstdint>

#include "base/rand.h"
#include "game/effect/fx03_described.h"
#include "game/effect/fx03_random.h"

namespace fx03 {

inline constexpr const char* kModule = "fx03";
// Report sites.
inline constexpr int kLinePoolType = 1;   // a spray's pool type above 3
inline constexpr int kLinePoolShift = 2;  // a spray's pool too large for its size field

// The in-place random word a variant draws on.
struct Rand {
  uint32_t& word;
  uint32_t step() { return frand_step(word); }
  // One draw, the new state >> 8.
  uint32_t r8() { return step() >> 8; }
  // rand(field, s): a packed range decoded with the new state >> s.
  int32_t field(uint16_t packed, int s) { return fx03_rand_field(packed, step() >> s); }
  int32_t field_signed(uint16_t packed, int s) {
    return fx03_rand_field_signed(packed, step() >> s);
  }
  // r(s): a fraction of the 64-entry table.
  float frac(int s) { return frand_value(step(), s); }
};
Rand normal_rand();
Rand placed_rand();
Rand event_rand();
// The word of the variant the kind byte names (children: the normal word).
Rand rand_for_kind(uint8_t kind);

inline uint32_t bit_mask(uint32_t bits) { return bits >= 32 ? 0xffffffffu : (1u << bits) - 1; }

// Shown or hidden by the hide bits (bit 1 in event mode, bit 0 otherwise) and the layer.
void display_test(EffectInstance* e, uint8_t hide_bits, uint8_t layer);
// Binds `cycle` and `colour` from the reference at offset `at` of the description.
void bind_color(EffectInstance* e, const EffectDescription* d, uint32_t at, ColorCycle& cycle);
// The cursor's next colour into red, green and blue (alpha kept): always while it runs, or
// only while it runs and loops.
void step_color(EffectInstance* e, ColorCycle& cycle, bool only_looping);

// The frame chosen from the description's list and entry ranges on the instance's own data.
void choose_frame(EffectInstance* e, const EffectDescription* d, Rand rnd);
// Entry `entry` of list `list`: a list outside the data takes list 0, an entry past the list's
// last its last.
void set_frame(EffectInstance* e, uint32_t list, uint32_t entry);

void alpha_setup(EffectInstance* e, const EffectDescription* d, AlphaAnim& a, uint32_t range_at,
                 uint32_t wave_at, Rand rnd);
void alpha_step(EffectInstance* e, const EffectDescription* d, AlphaAnim& a, uint32_t wave_at,
                Rand rnd);

// Unit direction of a rotation Z, then X, then Y of (0, 0, 1).
Vec4 direction(int32_t x_angle, int32_t y_angle);

// The emission fields of an emitter or a spray (description offsets) and its state.
struct Emission {
  uint32_t delay, duration, interval, burst, emit_frames;
};
inline constexpr uint8_t kEmitEnded = 3;
struct EmissionState {
  uint8_t& state;
  uint16_t& phase_frames;
  uint16_t& interval_left;
  uint16_t& emitted;
};
using BurstRoutine = void (*)(EffectInstance* e, int32_t count, Rand rnd);
// One frame of the emission states 0 (start), 1 (emitting) and 2 (waiting); a burst calls
// `burst` with its count (at least 1). Reaching emit_frames leaves state kEmitEnded.
bool emission_step(EmissionState s, const EffectDescription* d, const Emission& f, Rand rnd,
                   BurstRoutine burst, EffectInstance* e);

}  // namespace fx03
