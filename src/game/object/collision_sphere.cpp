#include "game/object/collision_sphere.h"

#include "game/object/game_object.h"

void collision_spheres_clear(GameObject* object) {
  object->sphere_count = 0;
  object->sphere_flags = 0;
}
