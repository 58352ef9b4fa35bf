#pragma once
// The kinds of family 19 and the values its spawners and kinds share.
#include <cstdint>

#include "game/effect/effect_core.h"

namespace fx19 {

inline constexpr uint8_t kFamily = 19;
enum Kind : uint8_t { kGlint = 0, kSlash = 1, kRing = 2, kBurst = 3, kRay = 4, kKinds = 5 };

// Parameter slots of family 19 beside the shared ones.
inline constexpr uint32_t kOptions = 0, kWeaponMode = 1, kDirection = 2, kOwnerJoint = 3,
                          kRayLength = 12, kCounter = 16, kFadeIn = 18, kHold = 20, kFadeOut = 22;
// Option bits (parameter 0).
inline constexpr uint8_t kEndWithOwner = 0x01, kSoundOnce = 0x02, kImpact = 0x04,
                         kHeavyImpact = 0x08, kFirstRow = 0x30;
inline constexpr uint8_t kStraight = 0xff;
inline constexpr uint32_t kWhite = 0x707f7f7f;

void glint(EffectInstance* e);
void slash(EffectInstance* e);
void ring(EffectInstance* e);
void burst(EffectInstance* e);
void ray(EffectInstance* e);

// Glint i (0, 1) for weapon mode m.
void setup_glint(EffectInstance* e, uint32_t i, uint8_t m);

}  // namespace fx19
