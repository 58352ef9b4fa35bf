#pragma once
// What the companion code needs from the layers above it (the resource requests, the map
// triggers, the enemy set, a stage object), installed by the program's start-up; until then a request queues
// nothing, a trigger node is left where it is and no enemy count holds a companion back.
#include <cstdint>

struct GameObject;
struct TriggerNode;
struct Vec4;

struct SbWorld {
  // Queues the data file of a class-1 kind (class 1) or of a part kind (class 4).
  void (*request_kind)(int32_t cls, int32_t kind);
  // Removes a map-trigger node from the area's trigger list.
  void (*trigger_remove)(TriggerNode* node);
  // The enemies of the current enemy set still to beat.
  int32_t (*enemies_left)();
  // The class-6 stage object of kind 0x50 made for the character (kind sb05), or null.
  GameObject* (*stage_object_for)(GameObject* owner) = nullptr;
};
void sb_world_install(const SbWorld& world);
const SbWorld& sb_world();

// The next zone-route point from the character toward the target object.
const Vec4* sb_zone_route_next(GameObject* self, GameObject* target);
