#pragma once
// The kinds of family 23 and what its launcher and burst share with them.
#include <cstdint>

#include "game/effect/effect_core.h"
#include "sdk/vu0_types.h"

struct GameObject;

namespace fx23 {

inline constexpr uint8_t kFamily = 23;
enum Kind : uint8_t {
  kLauncher = 0,
  kTrail = 1,
  kGlow = 2,
  kStruck = 3,
  kBrightPuff = 4,
  kGroundBolt = 5,
  kDarkPuff = 6,
  kFlashRing = 7,
  kGroundFlash = 8,
  kGroundRing = 9,
  kSparks = 10,
  kJointBolt = 11,
  kKinds = 12,
};
// Parameter slots.
inline constexpr uint32_t kCountdown = 0, kCounter = 0, kStep = 1, kFrom = 1, kTo = 2, kFrames = 2,
                          kChain = 3, kWord = 4, kGround = 8;
inline constexpr uint32_t kHeld = 0x10;  // the hit-state bit the special action holds

void launcher(EffectInstance* e);
void struck(EffectInstance* e);
void trail(EffectInstance* e);
void glow(EffectInstance* e);
void puff(EffectInstance* e);
void ground_bolt(EffectInstance* e);
void flash_ring(EffectInstance* e);
void ground_flash(EffectInstance* e);
void sparks(EffectInstance* e);
void joint_bolt(EffectInstance* e);

// A child of the instance: kind, bank, drawn (flags exactly 1), at its position, its category.
EffectInstance* child(EffectInstance* creator, uint8_t bank, uint8_t kind);

}  // namespace fx23
