/*
 * Handles the visible side of an appearing enemy: effect, emerging draw, visibility and effect
 * level. The caller keeps the step and decides when each part runs.
 */
#include "game/enemy/core/enemy_act_emerging.h"

#include "class/c_model.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_act_seams.h"
#include "game/object/obj_angle_heading.h"
#include "sdk/vu0_math.h"

namespace act {

namespace {
constexpr uint16_t kObjShown = kObjVisible | kObjCastsShadow;
constexpr float kRiseMargin = 10.0f;
// Sixty calls of fx_level_rise take the level from 0 to 1.
constexpr float kLevelStep = 1.0f / 60.0f;
}  // namespace

void emerging_begin(GameObject* o, int32_t variant, float a, float b, float c, float rise) {
  fx13_spawn_on_enemy(o, variant, a, b, c);
  // Without a model the world matrix is the position, unturned.
  Mat4 moved{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, o->position}};
  if (const Model* m = o->model.get()) moved = m->root;
  const float d = rise + kRiseMargin;
  // Row 3 is the position and row 2 the model's third axis: a rise of 50 shifts the position by 60
  // times that axis. The rotation rows stay untouched, as the rigid inverse below needs.
  for (int i = 0; i < 3; ++i) (&moved.row[3].x)[i] += (&moved.row[2].x)[i] * d;
  Mat4 reference{};
  Vu0InvertRigidMatrix(reference, moved);
  enemy_emerge_draw(o, reference);
}

void show_with_children(GameObject* o) {
  o->flags |= kObjShown;
  for (const auto& child : o->children)
    if (GameObject* c = child.get()) c->flags |= kObjShown;
}

void fx_level_rise(GameObject* o) { obj_set_fx_level(o, fx_level(o) + kLevelStep); }

void emerging_end(GameObject* o) {
  enemy_normal_draw(o);
  obj_set_fx_level(o, 1.0f);
}

}  // namespace act
