/*
 * Hangs a prop's root joint on a joint of a character found by class and kind, then mirrors that
 * character each frame. Setup stores the parent in the owner field, and follow reads only that
 * field, so a parent missing at setup is never searched for again.
 */
#include "game/stageobj/hall_props.h"

#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"

namespace {

constexpr uint8_t kKindAtJoint12 = 0x2e;
constexpr uint8_t kParentJointA = 12, kParentJointB = 10;
constexpr uint16_t kPropFlags = 0x6;
constexpr uint32_t kModelShown = 0x1;

// The guardian (class 2, kind 0x1c), else the room character in its place (class 3, kind 7).
GameObject* find_parent() {
  if (GameObject* o = obj_find(2, 0x1c, kObjMatchAny)) return o;
  return obj_find(3, 7, kObjMatchAny);
}

}  // namespace

void sobj6_hall_prop_setup(GameObject* o) {
  o->routine = kRoutineMain;
  o->flags |= kPropFlags;
  Model* model = o->model.get();
  if (!model) return;
  model_reset_light_colours(model);
  GameObject* parent = find_parent();
  o->owner = parent;
  if (!parent || !parent->model) return;
  const uint8_t joint = o->kind == kKindAtJoint12 ? kParentJointA : kParentJointB;
  model_joint_attach_rotated(model, 0, parent->model.get(), joint, 0, 0, 0, 0, 0, 0);
}

void sobj6_hall_prop_follow(GameObject* o) {
  GameObject* parent = o->owner.get();
  if (!parent) return;
  // Both ending routines count, so the prop goes whichever one it sees first.
  if (parent->routine == kRoutineEnd || parent->routine == kRoutineFree) {
    o->routine = kRoutineEnd;
    o->state = o->sub_state = o->parameter = o->step = 0;
    return;
  }
  Model* model = o->model.get();
  const Model* theirs = parent->model.get();
  if (!model || !theirs) return;
  // Only a visible parent whose model is hidden hides the prop; a parent without kObjVisible
  // leaves it shown.
  const bool shown = !(parent->flags & kObjVisible) || (theirs->flags & kModelShown);
  if (shown)
    model->flags |= kModelShown;
  else
    model->flags &= ~kModelShown;
}
