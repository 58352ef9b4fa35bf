#pragma once
// Family 29's kinds and the parameter slots its spawners and kinds share.
#include <cstdint>

struct EffectInstance;

namespace fx29 {

inline constexpr uint8_t kFamily = 29;
enum Kind : uint8_t { kGlow = 0, kJointGlow = 3, kGauge = 4, kAura = 5, kKinds = 6 };

// Kinds 0 and 3: the pulse angle and the glow mode or joint index (32-bit words).
inline constexpr uint32_t kPulse = 0, kModeWord = 8;
// Kind 5.
inline constexpr uint32_t kShowMask = 12, kDetachMask = 13, kJointByte = 14, kAuraMode = 15,
                          kTargetAlpha = 16, kFadeStep = 17, kFlickerStep = 20, kFlickerFloor = 24;
inline constexpr uint8_t kNoJoint = 0x80;

void glow(EffectInstance* e);
void joint_glow(EffectInstance* e);
void gauge(EffectInstance* e);
void gauge_draw(EffectInstance* e);
void aura(EffectInstance* e);

}  // namespace fx29
