// The upper subsystems' services as family 12 reaches them.
#include "game/effect/fx12_world.h"

namespace {

// Holds one global set of callbacks and forwards each query to it. A callback that is not
// installed gives a neutral answer, so callers need no check of their own.
constexpr uint8_t kMaterialCodes = 48;

Fx12World g_world;

}  // namespace

void fx12_set_world(const Fx12World& world) { g_world = world; }
const Fx12World& fx12_world() { return g_world; }

bool fx12_object(uint32_t object, Fx12Object* out) {
  return object != 0 && g_world.object && g_world.object(object, out);
}

uint8_t fx12_material_at(const Vec4& point) {
  if (!g_world.surface_at) return 0;
  // The material is in the upper half: 0x00070A0F gives 7.
  const uint8_t material = uint8_t(g_world.surface_at(point) >> 16);
  return material < kMaterialCodes ? material : 0;
}

int32_t fx12_ground_height(const Vec4& point, float* height, Vec4* normal) {
  return g_world.ground_height ? g_world.ground_height(point, height, normal) : 1;
}

void fx12_floor_flow(const CollisionBody* body, Vec4* vector) {
  if (g_world.floor_flow && body) g_world.floor_flow(body, vector);
}
