#pragma once
// The lightning field's area record and the children a field strikes.
#include <cstdint>

#include "game/effect/effect_core.h"
#include "sdk/vu0_types.h"

namespace fx31 {

// The record a lightning field and the area display point to: static data of the area script
// that starts them.
struct alignas(16) LightningArea {
  uint8_t type;         // 0 a ring sector, else a parallelogram
  uint8_t start_angle;  // the field's yaw in steps of 512
  uint8_t interval_base;
  uint8_t interval_mask;
  int16_t tilt_span;  // angle units taken off the 960 a bolt may tilt over
  int16_t pad6;
  float radius_base;
  float radius_span;
  Vec4 origin, edge1, edge2;  // the parallelogram
};
static_assert(sizeof(LightningArea) == 64);

// The record at parameter word 0 of a field or an area display; null (one report) when that
// word names no whole record of console memory.
const LightningArea* lightning_area(const EffectInstance* e);

// A bolt's segment count for its length: even, 6 to 18 (6 for a length of no finite size).
inline uint8_t bolt_segments(float length) {
  if (!(length >= 0.0f && length < 1.0e9f)) return 6;
  const int32_t n = int32_t(length * 0.03f) & 0x1e;
  return uint8_t(n < 6 ? 6 : n > 18 ? 18 : n);
}

}  // namespace fx31

// One bolt from the field toward a place on its area, and the two sparks where bolts land.
void fx31_spawn_bolt(EffectInstance* field);
void fx31_spawn_bolt_sparks(EffectInstance* field);
