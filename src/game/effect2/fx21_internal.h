#pragma once
// The kinds of family 21, its weapon-mode rows and the parameter slots its kinds share.
#include <cstdint>

#include "game/effect/effect_core.h"
#include "sdk/vu0_types.h"

struct GameObject;

namespace fx21 {

inline constexpr uint8_t kFamily = 21;
enum Kind : uint8_t {
  kSweep = 0,
  kShimmer = 1,
  kSlash = 2,
  kEnvelope = 3,
  kGroundBurst = 4,
  kSparkBurst = 5,
  kSpark = 6,
  kEnemySlash = 7,
  kRibbon = 8,
  kGlint = 9,
  kMist = 10,
  kKinds = 11,
};

// Parameter slots: the weapon mode, variant and index bytes, the float slots, the counter and
// the envelope.
inline constexpr uint32_t kMode = 0, kVariant = 2, kIndex = 3, kHeight = 8, kSweepEnd = 12,
                          kCounter = 16, kPeak = 20, kAlphaStep = 21, kFadeIn = 22, kHold = 24,
                          kFadeOut = 26, kSizeStep = 28, kRotationStep = 30;

// The shape of each weapon mode.
struct ShapeRow {
  float half_width, thickness, forward, curvature, back, band_depth;
  int16_t slash_size;
  float slash_length, speed_base, speed_range;
  uint16_t burst_sparks, spark_burst_sparks;
};
// The row of the instance's mode; modes above the last row take the last.
const ShapeRow& shape_of(const EffectInstance* e);

// A thrown blade part is let go once it leaves play or its timer has run out.
bool let_go(const GameObject* part);

void sweep(EffectInstance* e);
void shimmer(EffectInstance* e);
void slash(EffectInstance* e);
void envelope(EffectInstance* e);
void ground_burst(EffectInstance* e);
void spark_burst(EffectInstance* e);
void spark(EffectInstance* e);
void enemy_slash(EffectInstance* e);
void ribbon(EffectInstance* e);
void glint(EffectInstance* e);
void mist(EffectInstance* e);

// The draw overrides of the sweep and the shimmer.
void sweep_draw(EffectInstance* e);
void shimmer_draw(EffectInstance* e);

}  // namespace fx21
