// Sphere 0 glides to the kind's standing or lying shape.
#include "base/calc.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"

namespace {
void glide(GameObject* o, bool standing, int32_t frames) {
  Vec4 up{}, down{};
  // With no spheres at all, or when the lookup finds no shapes for the kind, sphere 0 keeps the
  // shape and any glide it already has.
  if (o->sphere_count == 0 || !enemy_shapes_of(o->kind, &up, &down)) return;
  collision_sphere_set(o, 0, standing ? up : down, frames);
}
}  // namespace

void enemy_shape_standing(GameObject* o, int32_t frames) { glide(o, true, frames); }
void enemy_shape_lying(GameObject* o, int32_t frames) { glide(o, false, frames); }
