/*
 * Lays out how one effect instance serves the whole family. Its id holds bank, family and kind,
 * its state bytes hold the current step, and its parameter bytes are viewed as either OrbParams or
 * CompanionParams. Both views start at the same address, so the kind decides which one may be
 * used. The helpers change the instance in place, and the random ones step a sequence kept in
 * g_System.
 */
#pragma once
// Family 6's use of the instance's parameter bytes and what its routines share.
#include <cstdint>

#include "base/rand.h"
#include "class/c_system.h"
#include "game/effect/effect_core.h"
#include "sdk/vu0_types.h"

namespace fx06 {

inline constexpr uint8_t kFamily = 6;
inline constexpr uint8_t kOrb = 0, kCompanion = 1, kSpark = 2, kHeld = 3, kFlash = 4, kSwirl = 5,
                         kPlayerGlow = 6, kLine = 7, kAttractingOrb = 8;
inline constexpr uint32_t kCategory = 0x800, kPlayerCategory = 0x201000;
inline constexpr uint8_t kOrbBank = 1, kVariantBank = 26, kGlowBank = 2, kSparkBank = 3,
                         kLineBank = 24;

// frame_bits.
inline constexpr uint32_t kOrbsOff = 0x10000, kNoLargestStock = 0x20000, kMode3 = 0x40000,
                          kMode5 = 0x80000, kMode6 = 0x100000, kPlayMode = 0x400000,
                          kScoreMode = 0x800000, kChallengeMode = 0x1000000,
                          kAttractRule = 0x2000000;

// orb_flags.
inline constexpr uint8_t kLive = 0x80, kHoming = 0x40, kGlowAlive = 0x01, kTrailAlive = 0x02,
                         kLineAlive = 0x04;

// The values are stored in state[0] and drive the switch in orb_update; kSetup must stay 0 if a
// zeroed instance is to start there.
enum OrbState : uint8_t {
  kSetup,
  kWander,
  kToPlayer,
  kToAbsorber,
  kTakenPlayer,
  kTakenAbsorber,
  kTimedOut
};

// Overlaid on the instance's raw parameter bytes, so field order and sizes are fixed; the
// assertion below holds the total at 32.
struct OrbParams {
  uint8_t type, size, move, flags;
  uint16_t life, phase;
  uint8_t colour_index, climb, wander_timer, pad;
  float speed;
  float target[3];
  float blend;
};
static_assert(sizeof(OrbParams) == 32);

struct CompanionParams {
  uint32_t link;  // console address of the orb
  uint8_t mode, trail_points, line_alpha, spark_fade;
  uint32_t trail_toggle;
  uint16_t spark_grow, flash_grow;
  float glow_level;
};
static_assert(sizeof(CompanionParams) <= 32);

inline OrbParams& orb(EffectInstance* e) { return *reinterpret_cast<OrbParams*>(e->parameters); }
inline CompanionParams& companion(EffectInstance* e) {
  return *reinterpret_cast<CompanionParams*>(e->parameters);
}
inline uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }
inline uint8_t bank_of(const EffectInstance* e) { return uint8_t(e->id); }
// Bank 1 with kind 8 gives 0x08060001; kind_of and bank_of read the same top and bottom bytes
// back.
inline constexpr uint32_t effect_id(uint8_t bank, uint8_t kind) {
  return uint32_t(bank) | uint32_t(kFamily) << 16 | uint32_t(kind) << 24;
}
inline uint32_t frame_bits() { return g_EffectManager.conditions; }

// One step of the family's random word.
inline uint32_t draw() { return frand_step(g_System.fast_random[0]); }
// Callers cut several values from one drawn word by using different shifts, which saves further
// steps of the sequence.
inline float r(uint32_t x, int shift) { return frand_value(x, shift); }

inline uint8_t alpha(const EffectInstance* e) { return uint8_t(e->colour >> 24); }
// Only the low byte of a is kept, so 256 would store 0; callers keep their values in range.
inline void set_alpha(EffectInstance* e, uint32_t a) {
  e->colour = (e->colour & 0xffffff) | (a & 0xff) << 24;
}
// Clears the later bytes as well, so a new state does not inherit the sub-step of the last one.
inline void set_state(EffectInstance* e, uint8_t state, uint8_t sub = 0) {
  e->state[0] = state;
  e->state[1] = sub;
  e->state[2] = e->state[3] = 0;
}
Vec4 rotate(const EffectInstance* e, float z);

// Companions and one-off kinds.
void companion_update(EffectInstance* e);
void spark_update(EffectInstance* e);
void flash_update(EffectInstance* e);
void held_update(EffectInstance* e);
void line_update(EffectInstance* e);
void swirl_update(EffectInstance* e);
void player_glow_update(EffectInstance* e);
void orb_update(EffectInstance* e);
// What an orb makes of itself: its glow, trail and line at set-up, a spark while large and live,
// the flash where it is taken.
void make_companions(EffectInstance* orb);
void make_spark(EffectInstance* orb);
void make_flash(EffectInstance* orb);

}  // namespace fx06
