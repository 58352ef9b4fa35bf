#include "game/part/wp9b_floor.h"

#include <cmath>

namespace {
constexpr float kCentre = 11800.0f, kRim = 817.0f, kBend = 644.0f;
constexpr float kNoFloor = 10262.38f, kBase = 10234.56f;
constexpr float kInnerSlope = 0.004767566f, kOuterSlope = 0.14306359f;
}  // namespace

int32_t wp9b_floor_height(const Vec4& point, FloorResult* result, float* out) {
  const float dx = point.x - kCentre, dz = point.z - kCentre;
  const float d = std::sqrt(dx * dx + dz * dz);
  if (d > kRim || result) {
    // The background floor probe is not asked yet: a result record gets no floor.
    if (out) *out = kNoFloor;
    return 0;
  }
  // The steeper rim rises from where the bowl's floor ends, so the two meet at the bend and the
  // rim reaches the outside floor's height at its edge.
  const float inner = (d <= kBend ? d : kBend) * kInnerSlope;
  if (out) *out = kBase + inner + (d > kBend ? (d - kBend) * kOuterSlope : 0.0f);
  return 1;
}
