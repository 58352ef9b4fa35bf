// The passive step (routine 4 of every class): the model keeps moving with its motion and
// sequences while an event or the kind itself holds the object's logic.
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "class/c_motion_joint_record.h"
#include "class/c_pause.h"
#include "class/c_sequence.h"
#include "game/effect/effect_services.h"
#include "game/enemy/enemy_services.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/object/object_code.h"
#include "game/object/object_shared.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kFlagPassiveStopped = 2;  // game flag: no passive step runs
constexpr uint32_t kLayeredController = 1;
// State word B: the player's drawing is frozen.
constexpr uint32_t kStateBDrawingFrozen = 0x800;
// The first passive frame's sparks: set 1, continuous footstep trackers.
constexpr uint32_t kFirstFrameSparks = 0x401;

bool sparks_area(uint16_t area) { return area != 0xA01 && area != 0xA06 && area != 0xA07; }

void (*g_companion_passive)(GameObject*) = nullptr;

ActorObject* actor_of(GameObject* o) { return static_cast<ActorObject*>(o); }

}  // namespace

void obj_companion_passive_set(void (*step)(GameObject* object)) { g_companion_passive = step; }

void obj_kind_first_frame(GameObject* object) {
  switch (object->class_id) {
    case 0:
      ++object->sub_state;
      break;
    case 1:
    case 2:
    case 3:
    case 5:
    case 6: {
      ActorObject* a = actor_of(object);
      if (a->lod >= 0) {
        if (Model* m = object->model.get()) {
          model_show_group(m, 2);
          model_hide_group(m, 3);
        }
        obj_code_call(a->lod_hook, object);
      }
      a->lod = -1;
      obj_code_call(a->post_hook, object);
      ++object->sub_state;
      break;
    }
    default:
      break;
  }
  if (object->hit_effect && sparks_area(area_current_code()))
    fx12_spawn_hit_sparks(object, object->hit_effect.get(), kFirstFrameSparks);
}

void obj_kind_frame(GameObject* object) {
  // Held objects still stand on the ground: the controller keeps the plane under the model's
  // root joint for the motion step that follows.
  if (MotionController* c = object->motion_links.motion_current.get()) motion_probe_ground_plane(c);
  switch (object->class_id) {
    case 1:
      if (g_companion_passive) g_companion_passive(object);
      obj_code_call(actor_of(object)->post_hook, object);
      break;
    case 2:
      // An enemy held while it appears still runs its appearance sequence.
      if (object->parameter == 1) enemy_act_emerge(object);
      obj_code_call(actor_of(object)->post_hook, object);
      break;
    case 3:
    case 5:
    case 6:
      obj_code_call(actor_of(object)->post_hook, object);
      break;
    default:
      break;
  }
}

void obj_model_step(GameObject* object) {
  if (object == nullptr || game_flag_test(kFlagPassiveStopped)) return;
  MotionController* c = object->motion_links.motion_current.get();
  if (c) motion_ops(c).begin_frame(c);
  object->prev_position = object->position;
  if (object->sub_state == 0)
    obj_kind_first_frame(object);
  else
    obj_kind_frame(object);
  if (c) {
    const MotionOps& ops = motion_ops(c);
    ops.keep(c, 0);
    ops.step(c, &object->position);
    if (c->kind == kLayeredController) {
      auto* layers = static_cast<MotionControllerLayers*>(c);
      motion_layers_write_pose(layers);
      motion_layers_blend(layers);
      motion_layers_sample(layers, &object->position);
    }
    ops.blend_step(c);
  }
  if (SequencePlayer* p = object->sequence.get(); p != nullptr && p->pending) {
    seq_advance(p, 1);
    seq_apply(p);
  }
}

bool obj_is_visible(const GameObject* object) {
  if (object == nullptr || (state_word_b() & kStateBDrawingFrozen)) return false;
  const Model* m = object->model.get();
  return m != nullptr && (object->flags & kObjVisible) && !(m->flags & kModelFlagHidden);
}

void obj_set_order_byte(GameObject* object, uint8_t value) {
  if (object == nullptr) return;
  ActorObject* a = actor_of(object);
  a->order_byte = value;
  if (object->routine == kRoutineInit) a->order_latch = 1;
}
