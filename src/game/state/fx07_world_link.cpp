/*
 * Installs three callbacks that describe a weapon part, its carrier and the player's flags. The
 * part view also holds addresses of the part's own trail fields, so writes through it change the
 * part.
 */
#include "game/state/fx07_world_link.h"

#include "game/effect/fx07_world.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/record/player_variant.h"

namespace {

bool part_of(GameObject* o, Fx07PartView* v) {
  // The cast below holds only for class 4, so any other object is refused first.
  if (o->class_id != 4) return false;
  auto* p = static_cast<PartObject*>(o);
  v->owner = p->owner.get();
  v->model = p->model.get();
  v->kind = p->kind;
  v->obj_flags = p->flags;
  v->trail_points = p->trail_points.addr;
  v->trail_state = &p->effect_flag;
  v->trail_mask = &p->trail_mask;
  v->effect_flags = &p->effect_state;
  return true;
}

bool carrier_of(GameObject* o, Fx07CarrierView* v) {
  v->object_class = o->class_id;
  v->kind = o->kind;
  v->obj_flags = o->flags;
  v->frame_flags = o->frame_flags;
  v->model = o->model.get();
  v->position = o->position;
  // Without extra work the byte keeps the caller's value.
  if (o->extra_work) v->work_byte86 = o->extra_work.get()[86];
  // Classes 0 and 1 carry a character block; for others the weapon fields stay as passed in.
  if (o->class_id <= 1) {
    const CharacterBlock* b = pl_block_of(o);
    v->weapon_type = b->weapon_type;
    v->weapon = b->weapon_kind;
    v->flags_hi = b->player_flags2;
    v->in_variant = pl_variant_get(o, 0xff) != 0;
  }
  return true;
}

uint32_t player_flags() {
  GameObject* p = obj_player();
  // No player, or one of another class, reads as no flags.
  return p && p->class_id <= 1 ? pl_block_of(p)->player_flags : 0;
}

}  // namespace

void fx07_world_link_install() {
  Fx07World w;
  w.part = part_of;
  w.carrier = carrier_of;
  w.player_flags = player_flags;
  fx07_world_install(w);
}
