#pragma once
// What family 12 asks of the subsystems above the effect core: the game objects it follows, the
// surface material of the area's zones, the floor under a point and the drift of moving floors.
// The game's start-up installs them; until then objects read as absent, every point is of
// material 0 and no floor is found.
#include <cstdint>

#include "sdk/vu0_types.h"

struct Model;
struct CollisionBody;

// The fields of a game object that the family reads.
struct Fx12Object {
  uint8_t cls = 0;
  uint8_t kind = 0;
  uint8_t state = 0;
  uint16_t flags = 0;
  Vec4 position{0, 0, 0, 1};
  Vec4 prev_position{0, 0, 0, 1};
  int16_t angle_y = 0;
  Model* model = nullptr;
  CollisionBody* body = nullptr;  // actors' background collision body, null for none
};

struct Fx12World {
  // The object at a console address; false when there is none to read.
  bool (*object)(uint32_t object, Fx12Object* out) = nullptr;
  // (material << 16) | 0x0A0F, as the area's zone table answers.
  uint32_t (*surface_at)(const Vec4& point) = nullptr;
  // 0 with the floor height under the point and its normal (either may be null), 1 for none.
  int32_t (*ground_height)(const Vec4& point, float* height, Vec4* normal) = nullptr;
  // Adds the per-frame drift of the floor under the body to the vector.
  void (*floor_flow)(const CollisionBody* body, Vec4* vector) = nullptr;
};
void fx12_set_world(const Fx12World& world);
const Fx12World& fx12_world();

// The object at a console address, or false for none (or none the world can read).
bool fx12_object(uint32_t object, Fx12Object* out);
// The surface material code at a point: 0-47, codes from 48 up read as 0.
uint8_t fx12_material_at(const Vec4& point);
int32_t fx12_ground_height(const Vec4& point, float* height, Vec4* normal);
void fx12_floor_flow(const CollisionBody* body, Vec4* vector);
