// The reset every event actor gets when its event ends: back from event-actor state, with the
// class's detail, motion controller and routine, and the kinds' story-dependent extras.
#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "game/effect/effect_services.h"
#include "game/enemy/enemy_services.h"
#include "game/flow/progress.h"
#include "game/object/object_code.h"
#include "game/object/object_shared.h"
#include "game/object/targeting.h"
#include "game/part/part.h"
#include "game/player/player_services.h"
#include "game/stage/area_state.h"
#include "game/stageobj/model_parts.h"
#include "game/stageobj/object_services.h"

namespace {
constexpr uint32_t kFrameEventEnded = 0x40000000;
constexpr uint16_t kObjKeepsRoutine = 0x0080;
constexpr uint16_t kObjStopped = 0x0200;
constexpr uint8_t kDetailGroup2 = 0x4;  // the model's detail byte: group 2 shown

// Turns a joint to a yaw, keeping where it sits: the angles that angle joints are built from and
// the local rotation of the others. Nothing past the skeleton.
void joint_yaw(Model* m, uint32_t j, int16_t yaw) {
  if (m == nullptr || j >= m->joint_count) return;
  Mat4 r;
  calc_rot_matrix_xyz(r, AngleVec{0, yaw, 0});
  ModelJoint* joint = model_joint(m, j);
  // Rows 0 to 2 carry the rotation and row 3 the translation. Only the first three are replaced,
  // which is why the joint turns in place.
  for (int row = 0; row < 3; ++row) joint->local.row[row] = r.row[row];
  joint->angles[0] = joint->angles[2] = 0;
  joint->angles[1] = yaw;
}

ActorObject* actor_of(GameObject* o) { return static_cast<ActorObject*>(o); }

// Enemy kind 13's two trails on joint 9, the narrow one of the first kind and the wide one of the
// second, as its init lays them.
void relight_trails(GameObject* o) {
  constexpr uint8_t kJoint = 9;
  constexpr uint32_t kColour = 0x30070f7f;
  const Vec4 offset{0.0f, 34.0f, 96.0f, 1.0f};
  fx10_spawn_trail(o, 0, kJoint, 0x100, kColour, &offset);
  fx10_spawn_trail(o, 1, kJoint, 0x1000, kColour, &offset);
}

void clear_state(GameObject* o) { o->state = o->sub_state = o->parameter = o->step = 0; }

// Also covers objects with no sequence player, since the pointer is tested before the pending
// field is written.
void clear_pending_sequence(GameObject* o) {
  if (SequencePlayer* p = o->sequence.get()) p->pending = 0;
}

void reset_morphs(GameObject* o) {
  if (o->sequence && o->model) model_reset_morphs(o->model.get());
}

// near: group 2 shown, 3 hidden; far the reverse; nothing while the detail is switched off.
void detail(GameObject* o, bool near) {
  // A negative lod means the detail is switched off: the groups and the lod hook are then left
  // alone, while lod itself still becomes 1 at the end. A later call therefore finds the detail on
  // and does switch the groups.
  ActorObject* a = actor_of(o);
  if (a->lod >= 0) {
    if (Model* m = o->model.get()) {
      model_show_group(m, near ? 2 : 3);
      model_hide_group(m, near ? 3 : 2);
    }
    obj_code_call(a->lod_hook, o);
  }
  a->lod = 1;
}

void main_controller_active(GameObject* o) {
  o->motion_links.motion_current = o->motion_links.motion;
}

void resume(GameObject* o) {
  // An object with flag 0x0080 goes on exactly where it was: neither its routine nor its four
  // state bytes are touched.
  if (o->flags & kObjKeepsRoutine) return;
  o->routine = kRoutineMain;
  clear_state(o);
}

void companion(GameObject* o) {
  ActorObject* a = actor_of(o);
  clear_pending_sequence(o);
  detail(o, false);
  reset_morphs(o);
  a->actor_flag_word = 0;
  o->sphere_flags = (o->sphere_flags & ~0x4u) | 0x8u;
  o->push_weight = 0.8f;
  // Cleared before the kind switch, so a number left from earlier survives nowhere: only the area
  // and flag cases below give it a value again.
  o->number = 0;
  obj_set_order_byte(o, 1);
  // Mask 0x4 is bit 2, the bit of group 2. Clearing it here hides that group even when detail()
  // skipped the groups because lod was negative.
  if (Model* m = o->model.get()) m->visible_groups &= uint8_t(~kDetailGroup2);
  const uint16_t area = g_AreaState.area;
  switch (o->kind) {
    case 0:
    case 8:
      npc_part_show(o->model.get(), 23, false);
      if (area == 0xA00) o->number = 133;
      if (area == 0x102 && game_flag_test(360)) o->number = 127;
      break;
    case 2:
      if (area == 0x203) o->number = 131;
      // Kind 2 also takes the test of kind 5. The two areas differ, so at most one of them sets
      // the number: 131 in 0x203, or 127 in 0x911 with flag 767.
      [[fallthrough]];
    case 5:
      if (area == 0x911 && game_flag_test(767)) o->number = 127;
      break;
    case 3:
      // Both models must exist before the part's joint 0 can be hung on joint 16 of the companion.
      if (PartObject* p = part_find(o, 40, 0); p != nullptr && p->model && o->model)
        model_joint_attach(p->model.get(), 0, o->model.get(), 16, -13.0f, -4.3f, 0.0f);
      break;
    default:
      break;
  }
  target_candidate_add(o);
  reset_morphs(o);
  main_controller_active(o);
  o->flags &= ~kObjEventHeld;
  // Same rule as resume(), written out because an object that keeps its routine also has its
  // target class cleared here.
  if (o->flags & kObjKeepsRoutine) {
    o->target_class = 0;
    return;
  }
  o->routine = kRoutineMain;
  clear_state(o);
}

void enemy(GameObject* o) {
  ActorObject* a = actor_of(o);
  clear_pending_sequence(o);
  detail(o, false);
  reset_morphs(o);
  main_controller_active(o);
  o->flags &= ~kObjEventHeld;
  target_update(o);
  // Must come before the kind switch: the cases below overwrite the routine and state set here,
  // and they do so even for an object that keeps its routine.
  resume(o);
  Model* m = o->model.get();
  switch (o->kind) {
    case 4:
      if (game_flag_test(264)) {
        joint_yaw(m, 112, 1024);
        joint_yaw(m, 105, 3072);
      }
      break;
    case 10:
      if (game_flag_test(287)) o->routine = kRoutineEnd, o->state = 0;
      break;
    case 13:
      // Flag 267 wins over 266: with both set the enemy goes to its end routine in state 1 and no
      // trails are laid.
      if (game_flag_test(267))
        o->routine = kRoutineEnd, o->state = 1;
      else if (game_flag_test(266))
        relight_trails(o);
      break;
    case 19:
      if (g_AreaState.area == 0x703 && game_flag_test(537)) em13_fx_reset(o);
      break;
    case 23:
      if (game_flag_test(332)) {
        // With flag 332 the enemy does not restart from a cleared state: it enters sub-state 1,
        // stopped, in think mode 7 with its timer at 0.
        o->routine = kRoutineMain;
        o->state = 0;
        o->sub_state = 1;
        o->parameter = 0;
        o->flags |= kObjStopped;
        a->busy = 0;
        enemy_think_mode_set(o, 7);
        a->think_timer = 0;
      }
      break;
    case 26:
      if (game_flag_test(374)) o->routine = kRoutineEnd, o->state = 0;
      break;
    case 27:
      npc_part_show(m, 16, true);
      npc_part_show(m, 18, false);
      break;
    case 28:
      if (PartObject* p = part_find(o, 0x90, kPartKeyAny); p != nullptr && p->model)
        p->model->flags &= ~kModelFlagHidden;
      break;
    case 43:
      if (g_AreaState.area == 0x101 && game_flag_test(343)) o->number = 127;
      break;
    default:
      break;
  }
}

void stage_actor(GameObject* o) {
  clear_pending_sequence(o);
  // Only class 3 kinds 4, 6 and 7 come back in near detail. Classes 5 and 6 share this function
  // and get far detail whatever their kind.
  const bool near = o->class_id == 3 && (o->kind == 4 || o->kind == 6 || o->kind == 7);
  detail(o, near);
  main_controller_active(o);
  o->flags &= ~kObjEventHeld;
  resume(o);
}

}  // namespace

// The frame flag is set for every class, before the dispatch, so a class without a case, such as
// 4, gets the flag and nothing else.
void obj_event_reset(GameObject* o) {
  if (o == nullptr) return;
  o->frame_flags |= kFrameEventEnded;
  switch (o->class_id) {
    case 0:
      pl_area_weapon_sync(o);
      break;
    case 1:
      companion(o);
      break;
    case 2:
      enemy(o);
      break;
    case 3:
      clear_pending_sequence(o);
      // stage_actor() below calls detail() again and its choice is the one that stays: kind 4 is
      // set to far here and then to near there.
      detail(o, false);
      reset_morphs(o);
      target_update(o);
      stage_actor(o);
      break;
    case 5:
    case 6:
      stage_actor(o);
      break;
    default:
      break;
  }
}
