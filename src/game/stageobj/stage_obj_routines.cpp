// The generic routines of stage objects (classes 5-7) around their kinds' dispatchers.
#include "base/calc.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "class/c_motion_joint_record.h"
#include "class/c_motion_services.h"
#include "class/c_pause.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_reception.h"
#include "game/object/hit_volume.h"
#include "game/object/object_class.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/stageobj/kind_ops.h"
#include "game/stageobj/room_characters.h"
#include "game/stageobj/stage_objects.h"
#include "game/trigger/triggers.h"

namespace {
constexpr uint32_t kFrameFirst = 0x80000000;
constexpr uint32_t kEventRuns = 0x40000000;  // state word A
constexpr uint32_t kNoFloor = 0x1, kNoWallPush = 0x2;
constexpr uint32_t kControllerStill = 0x600;
constexpr uint8_t kAttackLevel = 100;

// The moving hazard rides its motion facing its kept heading; its scene piece (number 4) turns
// by its yaw.
constexpr uint8_t kKindHazard = 0x84;
constexpr uint8_t kHazardScenePiece = 4;

// An unchecked cast: the object must really have been made as an ActorObject.
ActorObject* actor_of(GameObject* o) { return static_cast<ActorObject*>(o); }

// The root matrix's rotation becomes the turn about the vertical axis by the heading; where the
// model stands is kept.
void face_heading(Model* m, int16_t heading) { calc_rot_matrix3_y(m->root, heading); }

// Once passive, stage_obj_dispatch does nothing but step the model, so neither the per-frame code
// nor collision runs until something sets the routine again.
void hold_for_event(GameObject* o) {
  o->routine = kRoutinePassive;
  o->state = o->sub_state = o->parameter = o->step = 0;
  obj_model_step(o);
}

}  // namespace

// Leaves the routine byte alone; the kind's first call is expected to move it on, as
// stage_obj_default_init does.
void stage_obj_init(GameObject* o) {
  ActorObject* a = actor_of(o);
  o->frame_flags = kFrameFirst;
  // In state 0 the floor and wall steps of stage_obj_main start switched off; the kind's first
  // call runs later and can clear these bits.
  if (o->state == 0) {
    a->actor_flag_word |= kNoFloor | kNoWallPush;
    o->hit_reaction = obj_code_register(obj_hit_reaction);
  }
  o->flags |= kObjCastsShadow;
  if (Model* m = o->model.get()) model_hide_group(m, 1);
  // Class 6 gives table 1. A class outside 5-7 falls back to table 0, which keeps the index in
  // range.
  const uint32_t table = o->class_id >= 5 && o->class_id <= 7 ? o->class_id - 5 : 0;
  const KindOpsRecord& row = StageObjKindTable[table][o->kind];
  a->first_call = kind_routine_code(row.first);
  a->per_frame = kind_routine_code(row.per_frame);
  a->post_hook = kind_routine_code(row.post);
  obj_code_call(a->first_call, o);
  // Tested after the first call, so that the hold overrides whatever routine that call has chosen.
  if (o->flags & kObjEventHeld) hold_for_event(o);
  a->attack_level = kAttackLevel;
}

// The order matters: motion frame opened, kind's code, object collision, motion step, then the
// corrections to heading, walls, floor and scale, which work on the position and root the motion
// has left.
void stage_obj_main(GameObject* o) {
  ActorObject* a = actor_of(o);
  if (o->flags & kObjEventHeld) {
    // The targets are dropped before the hold, so none is kept through the event.
    a->target = nullptr;
    a->target_point = nullptr;
    hold_for_event(o);
    return;
  }
  Model* m = o->model.get();
  MotionController* c = o->motion_links.motion_current.get();
  if (m != nullptr) {
    if (c) motion_ops(c).begin_frame(c);
    // Saved before the kind's code and the motion move the object, because the wall push below
    // needs the place it came from.
    o->prev_position = o->position;
  }
  obj_code_call(a->per_frame, o);
  // Read after the kind's code, so an event that this code starts already suppresses collision in
  // the same frame.
  const bool event = (state_word_a() & kEventRuns) != 0;
  if (!event && o->sphere_count) collision_object_resolve(o);
  // Without a model the kind's code and object collision have still run; what follows needs the
  // model's matrices.
  if (m == nullptr) return;
  // Either of the two bits is enough to stop the motion.
  if (c != nullptr && !(c->flags & kControllerStill)) {
    motion_ops(c).keep(c, 0);
    motion_ops(c).step(c, &o->position);
    // A controller of kind 1 is a layered one, which the cast relies on; its layers are written,
    // blended and sampled on top of the basic step.
    if (c->kind == 1) {
      auto* layers = static_cast<MotionControllerLayers*>(c);
      motion_layers_write_pose(layers);
      motion_layers_blend(layers);
      motion_layers_sample(layers, &o->position);
    }
    motion_ops(c).blend_step(c);
  }
  // Placed after the motion step, so the kept heading has the last word on the root's rotation.
  if (o->kind == kKindHazard && o->number != kHazardScenePiece) face_heading(m, a->heading);
  if (!(a->actor_flag_word & kNoWallPush) && !event && a->body)
    collision_sphere_push(a->body.get(), collision_world(), &o->position, o->prev_position);
  if (!(a->actor_flag_word & kNoFloor) && !event && a->body) {
    float height = 0.0f;
    Vec4 plane{};
    // The height replaces y when the probe answers 1; otherwise the object keeps the height its
    // motion gave it.
    if (collision_probe_floor(a->body.get(), collision_world(), &height, &plane) == 1)
      o->position.y = height;
  }
  // Rows 0 to 2 are scaled and row 3, the translation, is left out, so the object changes size
  // without shifting.
  if (o->kind == 0xf3)
    for (int r = 0; r < 3; ++r) {
      m->root.row[r].x *= o->scale.x;
      m->root.row[r].y *= o->scale.y;
      m->root.row[r].z *= o->scale.z;
    }
}

// The zeroed state is what makes stage_obj_free begin with its first pass.
void stage_obj_end(GameObject* o) {
  o->routine = kRoutineFree;
  o->state = o->sub_state = o->parameter = o->step = 0;
}

// Takes two passes: the first hides the object and marks it taken away, the second releases its
// volumes and trigger and destroys it. After the second pass the pointer must not be used.
void stage_obj_free(GameObject* o) {
  if (o->state == 0) {
    // Still stepped, so that the next frame gives the volumes back and destroys it.
    o->flags = (o->flags & kObjActive) | kObjTakenAway | kObjHidden;
    o->state = 1;
    return;
  }
  stage_obj_release(o);
  obj_destroy(o);
}

// Also installed as the classes' release hook. The interaction point is cleared once its node has
// left the map's trigger list, so a second call does not remove it again.
void stage_obj_release(GameObject* o) {
  hit_volume_detach_all(o);
  auto* actor = static_cast<ActorObject*>(o);
  if (TriggerNode* node = actor->interaction_point.get()) {
    trigger_remove(&g_MapTriggers, node);
    actor->interaction_point = nullptr;
  }
}
void obj_hit_reaction(GameObject* o) { obj_hit_receive(o); }

// A null object or a routine byte outside the listed ones is ignored.
void stage_obj_dispatch(GameObject* o) {
  if (o == nullptr) return;
  switch (o->routine) {
    case kRoutineInit:
      stage_obj_init(o);
      break;
    case kRoutineMain:
      stage_obj_main(o);
      break;
    case kRoutineEnd:
      stage_obj_end(o);
      break;
    case kRoutineFree:
      stage_obj_free(o);
      break;
    case kRoutinePassive:
      obj_model_step(o);
      break;
    default:
      break;
  }
}

void stage_obj7_dispatch(GameObject* o) { stage_obj_dispatch(o); }

void stage_obj_default_init(GameObject* o) { o->routine = kRoutineMain; }
void stage_obj_default_main(GameObject*) {}

// Acts on the init and main routines and ignores the rest; unlike stage_obj_dispatch it expects a
// non-null object.
void stage_obj_default_dispatch(GameObject* o) {
  if (o->routine == kRoutineInit)
    stage_obj_default_init(o);
  else if (o->routine == kRoutineMain)
    stage_obj_default_main(o);
}

void stage_obj_classes_install() {
  obj_class_ops_install(3, {npc_dispatch, npc_release});
  obj_class_ops_install(5, {stage_obj_dispatch, stage_obj_release});
  obj_class_ops_install(6, {stage_obj_dispatch, stage_obj_release});
  obj_class_ops_install(7, {stage_obj7_dispatch, stage_obj_release});
}
