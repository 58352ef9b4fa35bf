/*
 * Gives the physics scene a table of functions through which it can ask for the area code,
 * costumes, event clock, models, focal length and player. Records are read when a function is
 * called, not when the table is installed.
 */
#include "game/record/physics_scene_bind.h"

#include "class/c_physics_scene.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"
#include "game/record/player_variant.h"
#include "game/stage/area_state.h"
#include "game/stage/camera.h"

namespace {

uint8_t costume_variant(int32_t character) { return pl_variant_get(&game_player(), character); }

EventClock event_clock() {
  return EventClock{uint8_t(progress().event_kind != 0 ? 1 : 0), progress().event_letter,
                    progress().event_frame};
}

uint32_t object_model(uint8_t cls, uint8_t kind, uint8_t sub, uint32_t* status) {
  const GameObject* o = obj_find(cls, kind, sub);
  if (o == nullptr) return 0;
  // Written only when the object is found; otherwise the caller's status keeps its old value.
  if (status) *status = o->frame_flags;
  return o->model.addr;
}

uint32_t player_model() { return 0; }

float focal_length() { return g_Camera.focal_length; }

// The player's character byte (its kind) with the byte after it (its sub, the variant).
uint16_t player_character_bytes() {
  const GameObject& p = game_player();
  // Sub goes in the high byte: sub 2 and kind 1 give 0x0201.
  return uint16_t(p.sub << 8 | p.kind);
}

}  // namespace

void physics_scene_bind() {
  const PhysicsScene scene{area_current_code, costume_variant, event_clock,           player_model,
                           object_model,      focal_length,    player_character_bytes};
  physics_scene_install(&scene);
}
