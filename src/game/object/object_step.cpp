/*
 * Steps the objects list by list, taking each through its logic, matrices, secondary motion and
 * drawing. obj_update_all walks the lists in kObjUpdateOrder and hands each object to obj_step,
 * while obj_post_update_all is a separate pass that calls only the area start hooks. Both passes
 * set the manager's current object before they call into it. The freeze bits of an object's class
 * can stop its logic and its drawing independently.
 */
#include "game/object/object_step.h"

#include "class/c_cloth.h"
#include "class/c_jbody.h"
#include "class/c_jiggle.h"
#include "class/c_model.h"
#include "class/c_pause.h"
#include "class/c_pchain.h"
#include "class/c_sequence.h"
#include "class/c_system.h"
#include "class/c_trail.h"
#include "game/object/object_class.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/stage/lighting.h"
#include "game/stage/scene.h"
#include "game/stage/shadow.h"

namespace {

// Both pointers are null until installed, so obj_step tests each before calling it.
ObjectStepHooks g_hooks{};

constexpr uint8_t kEnemyStrandKind = 0x1d;

bool marked(const GameObject* o) { return obj_node_of(o)->removed != 0; }
bool drawing_off() { return (state_word_0() & kState0NoDrawing) != 0; }

// The model's secondary motion: face sequence, point chains, joint bodies and cloth.
void step_secondary(GameObject* o, Model* m) {
  if (o->class_id == 2 && o->kind == kEnemyStrandKind) strands_draw();
  if (o->sequence && (o->flags & kObjVisible) && !(m->flags & kModelFlagHidden))
    seq_frame_update(o->sequence.get());
  // While physics is stopped, the point chains are still called, with 1 as their second argument,
  // and the joint bodies still update; only the cloth write is skipped.
  const bool held = (o->flags & kObjPhysicsStopped) != 0;
  if (o->point_chains) pchain_simulate(o->point_chains.get(), held ? 1 : 0);
  if (o->joint_bodies) jbody_update(obj_joint_bodies(o));
  if (o->cloth && !held) cloth_write_all(o->cloth.get());
}

void step_shadow(GameObject* o) {
  if (!(o->flags & kObjCastsShadow) || !o->shadow_records) return;
  // Classes 1 to 3 lose this shadow while the pass-B mode is nonzero, unless kObjKeepsJointShadow
  // is set. Other classes ignore that mode.
  const bool actor = o->class_id >= 1 && o->class_id <= 3;
  if (actor && scrfx_pass_b_mode() != 0 && !(o->flags & kObjKeepsJointShadow)) return;
  if (!drawing_off()) shadow_update(o);
}

}  // namespace

void obj_step_hooks_install(const ObjectStepHooks& hooks) { g_hooks = hooks; }

void obj_step(GameObject* o) {
  obj_manager()->current = o;
  if (marked(o)) return;
  Model* m = o->model.get();
  if (m) model_select_frame_buffer(m);

  const ObjectFreezeBits freeze = obj_freeze_bits(o->class_id);
  const bool frozen = (state_word_b() & freeze.logic) != 0;
  if (!frozen && (o->flags & kObjActive)) {
    // The old flags are saved before the clear, so the dispatch can compare this frame with the
    // last. A frozen or inactive object keeps both values unchanged.
    o->prev_frame_flags = o->frame_flags;
    o->frame_flags = 0;
    if (auto dispatch = obj_class_ops(o->class_id).dispatch) dispatch(o);
    // The dispatch may have marked its own object as removed, so the mark is tested again before
    // anything else touches it.
    if (marked(o)) return;
  }

  if (m) {
    // Built after the dispatch, so the matrices use the position and angles its routine has just
    // set.
    model_compute_world_matrices(m, o->position, o->angles);
    if (!drawing_off() && (o->flags & kObjVisible)) light_apply_to_object(m);
    if (!frozen && (o->flags & kObjActive) && g_hooks.look_at_update) g_hooks.look_at_update(o);
    if (!drawing_off()) jiggle_update(o->jiggle.get(), o->class_id, o->kind);
  }
  // The frame hook does not depend on the logic freeze or on having a model.
  if ((o->flags & kObjActive) && o->routine != kRoutineFree) obj_code_call(o->frame_hook, o);
  if (m == nullptr) return;

  step_secondary(o, m);
  const bool shown = (o->flags & kObjActive) && (o->flags & kObjVisible);
  // Secondary motion has already run by now, so an object that is hidden or barred from drawing
  // still keeps its chains and joint bodies going.
  if ((state_word_b() & freeze.drawing) || !shown || o->routine == kRoutineFree) return;
  if (g_hooks.look_at_apply) g_hooks.look_at_apply(o);
  if (!drawing_off()) model_draw(m, nullptr);
  if (o->joint_bodies) jbody_draw(obj_joint_bodies(o));
  if (o->cloth) cloth_emit_all(o->cloth.get());
  step_shadow(o);
}

void obj_update_all() {
  for (uint32_t list : kObjUpdateOrder) {
    ObjectNode* n = obj_manager()->head[list].get();
    while (n) {
      // Read first: a node appended behind this one during its step is reached in this pass.
      ObjectNode* next = n->next.get();
      obj_step(n->object.get());
      n = next;
    }
  }
}

// The hook runs only for objects in their main routine, whatever the freeze bits say.
void obj_post_update_all() {
  for (uint32_t list : {0u, 3u, 4u, 5u}) {
    for (ObjectNode* n = obj_manager()->head[list].get(); n; n = n->next.get()) {
      GameObject* o = n->object.get();
      obj_manager()->current = o;
      if (o->area_start_hook && o->routine == kRoutineMain) obj_code_call(o->area_start_hook, o);
    }
  }
}
