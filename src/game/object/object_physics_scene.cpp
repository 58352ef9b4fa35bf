/*
 * Gives the physics scene its view of the game: area code, costume, event clock, objects, camera
 * and player bytes, each through a callback. The table is filled by position, so its entries must
 * follow the member order of PhysicsScene.
 */
#include "class/c_physics_scene.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/object/object_services.h"
#include "game/stage/area_state.h"
#include "game/stage/camera.h"

namespace {

uint8_t costume_variant(int32_t character) {
  return pl_variant_get(&g_GameRecord.player, character);
}

EventClock event_clock() {
  return EventClock{uint8_t(g_Progress.event_kind != 0 ? 1 : 0), g_Progress.event_letter,
                    g_Progress.event_frame};
}

// Returns the console address of the first match's model. *status is written only when an object
// is found, so the caller must preset it.
uint32_t object_model(uint8_t cls, uint8_t kind, uint8_t sub, uint32_t* status) {
  const GameObject* o = obj_find(cls, kind, sub);
  if (o == nullptr) return 0;
  if (status) *status = o->frame_flags;
  return o->model.addr;
}

uint32_t player_model() { return 0; }

float focal_length() { return g_Camera.focal_length; }

uint16_t player_character_bytes() {
  // Variant in the high byte, character in the low one: variant 2 and character 1 give 0x0201.
  return uint16_t(g_GameRecord.player.variant[0] << 8 | g_GameRecord.player.character);
}

}  // namespace

void physics_scene_bind() {
  const PhysicsScene scene{area_current_code, costume_variant, event_clock,           player_model,
                           object_model,      focal_length,    player_character_bytes};
  physics_scene_install(&scene);
}
