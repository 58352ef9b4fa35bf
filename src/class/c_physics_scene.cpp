/*
 * Keeps one table of function pointers and forwards each query to it; a null pointer yields zero
 * or a default clock, so callers need not test for an installed scene.
 */
#include "class/c_physics_scene.h"

namespace {
PhysicsScene g_scene{};
}  // namespace

// The whole table is replaced, so a pointer left null in the new record drops the earlier
// function.
void physics_scene_install(const PhysicsScene* scene) { g_scene = scene ? *scene : PhysicsScene{}; }

uint16_t scene_area_code() { return g_scene.area_code ? g_scene.area_code() : 0; }
uint8_t scene_costume_variant(int32_t character) {
  return g_scene.costume_variant ? g_scene.costume_variant(character) : 0;
}
EventClock scene_event_clock() {
  return g_scene.event_clock ? g_scene.event_clock() : EventClock{};
}
uint32_t scene_player_model() { return g_scene.player_model ? g_scene.player_model() : 0; }
uint32_t scene_object_model(uint8_t cls, uint8_t kind, uint8_t sub, uint32_t* status) {
  return g_scene.object_model ? g_scene.object_model(cls, kind, sub, status) : 0;
}
float scene_focal_length() { return g_scene.focal_length ? g_scene.focal_length() : 0.0f; }
uint16_t scene_player_character_bytes() {
  return g_scene.player_character_bytes ? g_scene.player_character_bytes() : 0;
}
