/*
 * Tells its effects where the player and joint 11 are, along with the weapon's gauge need, and
 * where a numbered object stands. Both callbacks return false when the object is not found and
 * then leave the output alone.
 */
#include "game/state/fx11_world_link.h"

#include "class/c_model.h"
#include "game/effect/fx11_world.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"

namespace {

constexpr uint32_t kFollowJoint = 11;

bool player_of(Fx11Player* out) {
  GameObject* o = obj_player();
  if (!o) return false;
  out->position = o->position;
  const Model* m = o->model.get();
  const Mat4* j = m ? model_world_matrix(m, kFollowJoint) : nullptr;
  // Row 3 of a joint's world matrix is its position; a missing model or matrix falls back to the
  // object's own position.
  out->joint11 = j ? j->row[3] : o->position;
  out->joint11.w = 1.0f;
  const CharacterBlock* b = pl_block_of(o);
  out->sound_flags = b->sound_flags;
  out->gauge_need = pl_weapon_gauge_need(o);
  // Nothing in the player record defines the refill byte yet: the pool gives every 32 steps.
  out->refill_byte = 0;
  return true;
}

bool object_position(uint8_t cls, uint8_t kind, uint8_t sub, uint8_t number, Vec4* out) {
  const GameObject* o = obj_find_numbered(cls, kind, sub, number);
  if (!o) return false;
  *out = o->position;
  return true;
}

}  // namespace

void fx11_world_link_install() {
  Fx11World w;
  w.player = player_of;
  w.object_position = object_position;
  fx11_set_world(w);
}
