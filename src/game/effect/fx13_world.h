#pragma once
// What the appearance effects read of the enemy they follow. The game objects live above the
// effect layer, so the game's start-up installs the reader; until then every object reads as
// kind 0, not being removed, at the origin and without a model.
#include <cstdint>

#include "sdk/vu0_types.h"

struct Model;

struct Fx13Owner {
  uint16_t flags = 0;  // bits 0x18: the object is being removed
  uint8_t kind = 0;
  int16_t angle_x = 0, angle_y = 0;
  Vec4 position{0, 0, 0, 1};
  Model* model = nullptr;
};

struct Fx13World {
  // The object at a console address; false when there is none to read.
  bool (*owner)(uint32_t object, Fx13Owner* out) = nullptr;
};
void fx13_set_world(const Fx13World& world);

// The object at a console address, read through the installed reader (defaults when none).
Fx13Owner fx13_owner(uint32_t object);
