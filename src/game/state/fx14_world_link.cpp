#include "game/state/fx14_world_link.h"

#include "game/effect/fx14_world.h"
#include "game/object/game_object.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "game/player/model_line_points.h"

namespace {

bool object_of(const GameObject* o, Fx14ObjectView* v) {
  v->model = o->model.get();
  v->kind = o->kind;
  v->flags = uint8_t(o->flags);
  v->flag_word = o->frame_flags;
  // The parts keep no fleck-limit byte yet: every weapon makes its four flecks.
  v->fleck_limit = 0;
  return true;
}

bool character_of(GameObject* o, Fx14CharacterView* v) {
  if (o->class_id > 1) return false;
  const CharacterBlock* b = pl_block_of(o);
  v->weapon_type = b->weapon_type;
  v->weapon_sub = b->weapon_level;
  v->state_flags = b->player_flags;
  v->charge_flags = b->charge_flags;
  v->charge_level = pl_charge_level(o);
  return true;
}

// The character block has no glow joint list yet: every character lists none.
bool glow_joints_of(const GameObject*, Fx14GlowJoints*) { return false; }

GameObject* part_of(GameObject* character, uint32_t kind, uint32_t key) {
  return part_find(character, kind, key);
}

float floor_of(const Vec4& point, Vec4* normal) { return obj_floor_height(point, normal, point.y); }

}  // namespace

void fx14_world_link_install() {
  Fx14World w;
  w.object = object_of;
  w.character = character_of;
  w.glow_joints = glow_joints_of;
  w.part_find = part_of;
  w.floor_height = floor_of;
  w.line_points = pl_model_line_points;
  fx14_world_install(w);
}
