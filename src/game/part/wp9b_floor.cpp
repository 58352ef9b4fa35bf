#include "game/part/wp9b_floor.h"

#include <cmath>

#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"

namespace {
constexpr float kCentre = 11800.0f, kRim = 817.0f, kBend = 644.0f;
constexpr float kNoFloor = 10262.38f, kBase = 10234.56f;
constexpr float kInnerSlope = 0.004767566f, kOuterSlope = 0.14306359f;
constexpr Vec4 kUp{0, 1, 0, 1};

int32_t outside(Vec4* normal, float* height) {
  if (normal) *normal = kUp;
  if (height) *height = kNoFloor;
  return 0;
}
}  // namespace

int32_t wp9b_floor_height(const Vec4& point, Vec4* normal, float* height) {
  const float dx = point.x - kCentre, dz = point.z - kCentre;
  const float d = std::sqrt(dx * dx + dz * dz);
  if (d > kRim) return outside(normal, height);
  if (normal != nullptr) {
    CollisionWorld* world = collision_world();
    float h = 0.0f;
    Vec4 plane{};
    if (world == nullptr || collision_ground_height(world, point, &h, &plane) != 0)
      return outside(normal, height);
    *normal = Vec4{plane.x, plane.y, plane.z, 1.0f};
    if (height) *height = h;
    return 1;
  }
  // The steeper rim rises from where the bowl's floor ends, so the two meet at the bend and the
  // rim reaches the outside floor's height at its edge.
  const float inner = (d <= kBend ? d : kBend) * kInnerSlope;
  if (height) *height = kBase + inner + (d > kBend ? (d - kBend) * kOuterSlope : 0.0f);
  return 1;
}
