#pragma once
// What the companion code needs from the layers above it (the resource requests, the map
// triggers), installed by the program's start-up; until then a request queues nothing and a
// trigger node is left where it is.
#include <cstdint>

struct GameObject;
struct TriggerNode;
struct Vec4;

struct SbWorld {
  // Queues the data file of a class-1 kind (class 1) or of a part kind (class 4).
  void (*request_kind)(int32_t cls, int32_t kind);
  // Removes a map-trigger node from the area's trigger list.
  void (*trigger_remove)(TriggerNode* node);
};
void sb_world_install(const SbWorld& world);
const SbWorld& sb_world();

// The next zone-route point from the character toward the target object.
const Vec4* sb_zone_route_next(GameObject* self, GameObject* target);
