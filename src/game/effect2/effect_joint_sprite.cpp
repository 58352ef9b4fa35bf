#include "game/effect2/effect_joint_sprite.h"

#include "class/c_model.h"
#include "game/object/game_object.h"

bool ascr_e00_sprite_visible(const GameObject* o) {
  const Model* m = o ? o->model.get() : nullptr;
  return m && !(m->flags & kModelFlagHidden) && (o->flags & kObjVisible);
}
