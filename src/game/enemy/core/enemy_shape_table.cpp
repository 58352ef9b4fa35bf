// The kinds' two collision shapes of sphere 0 by kind code, set by the kinds' set-ups. Apart
// from the shape steps, so that a test can record those in their place.
#include <array>

#include "base/calc.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_object.h"

namespace {
struct Shapes {
  bool set;
  Vec4 standing, lying;
};
std::array<Shapes, kEnemyKinds> g_shapes{};
}  // namespace

void enemy_shapes_set(uint8_t kind, float radius, float standing_height, float lying_radius,
                      float lying_height) {
  if (kind >= kEnemyKinds) return;
  g_shapes[kind] = Shapes{true, Vec4{radius, standing_height, 0.0f, 1.0f},
                          Vec4{lying_radius, lying_height, 0.0f, 1.0f}};
}

bool enemy_shapes_of(uint8_t kind, Vec4* standing, Vec4* lying) {
  if (kind >= kEnemyKinds || !g_shapes[kind].set) return false;
  if (standing) *standing = g_shapes[kind].standing;
  if (lying) *lying = g_shapes[kind].lying;
  return true;
}
