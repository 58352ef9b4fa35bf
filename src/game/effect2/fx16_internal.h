#pragma once
// The kinds of family 16 and the set-ups their creators give their children.
#include <cstdint>

#include "game/effect/effect_core.h"
#include "sdk/vu0_types.h"

namespace fx16 {

inline constexpr uint8_t kFamily = 16;
enum Kind : uint8_t {
  kStruckBurst = 0,
  kGroundBurst = 1,
  kPartBurst = 2,
  kRing = 3,
  kSpark = 4,
  kBolt = 5,
  kColumn = 6,
  kFlash = 7,
  kSprite = 8,
  kKinds = 9,
};
inline constexpr uint32_t kRingId = 0x03100005;
inline constexpr uint32_t kPartFlashId = 0x08100005;
inline constexpr uint32_t kWhite = 0x707f7f7f;

// The base angles and matrix a burst turns its children's velocities by; built fresh in each
// update that needs them.
struct Base {
  AngleVec angles;
  Mat4 matrix;
};
Base base_from(int16_t x, int16_t y);

void struck_burst(EffectInstance* e);
void ground_burst(EffectInstance* e);
void part_burst(EffectInstance* e);
void ring(EffectInstance* e);
void spark(EffectInstance* e);
void bolt(EffectInstance* e);
void column(EffectInstance* e);
void flash(EffectInstance* e);
void sprite(EffectInstance* e);

// A new bolt's fields: size, yaw, mode, index, countdown, spread and its two points.
void set_bolt(EffectInstance* b, uint16_t size, int16_t yaw, uint8_t mode, uint8_t index,
              int16_t countdown, float spread, const Vec4& position, const Vec4& previous);

}  // namespace fx16
