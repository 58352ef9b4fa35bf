#pragma once
// What sb06 needs from the layers above it: the area's map triggers (the search spots' regions
// and their pick-up sequence), objects of other classes and the kind-0xa3 pickups. Installed by
// the program's start-up; until then no region is set, no sequence runs and nothing is made.
#include <cstdint>

struct GameObject;
struct TriggerNode;
struct Vec4;

struct Sb06World {
  // trigger_region_query on the map triggers: 0 some region holds the point, 2 none does.
  int32_t (*region_query)(const Vec4& point, int32_t mode) = [](const Vec4&, int32_t) {
    return 2;
  };
  TriggerNode* (*find_region)(const Vec4& point) = [](const Vec4&) -> TriggerNode* {
    return nullptr;
  };
  // The pick-up sequence of the node with its own record.
  int32_t (*pickup_sequence)(TriggerNode* node) = [](TriggerNode*) { return 0; };
  GameObject* (*create)(uint8_t cls, uint8_t kind, uint8_t sub) = [](uint8_t, uint8_t,
                                                                     uint8_t) -> GameObject* {
    return nullptr;
  };
  // The player's variant byte of the character (pl_variant_get).
  uint8_t (*variant_of)(const GameObject* object, int32_t character) =
      [](const GameObject*, int32_t) -> uint8_t { return 0; };
  // The item fields of a new pickup: item, parameter, character byte and 0.
  void (*pickup_items)(GameObject* pickup, uint16_t item, uint8_t param, uint8_t character) =
      [](GameObject*, uint16_t, uint8_t, uint8_t) {};
  // The gift pickups of the four gift rows, and one pickup owned by sb06.
  void (*a3_create_set)(GameObject* owner) = [](GameObject*) {};
  GameObject* (*a3_create_owned)(GameObject* owner) = [](GameObject*) -> GameObject* {
    return nullptr;
  };
};
void sb06_world_install(const Sb06World& world);
const Sb06World& sb06_world();
