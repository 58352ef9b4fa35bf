// The three ornaments a room figure wears on its bone 30: they take their places one after
// another, then follow the figure's model while an event holds them, and go with the figure.
#include <cstring>

#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "class/c_motion_services.h"
#include "game/effect2/fx29.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/stageobj/owned_props.h"
#include "game/stageobj/stage_kinds.h"

namespace {

constexpr uint16_t kOrnamentFlags = kObjVisible | kObjCameraTest | kObjEventHeld;
constexpr float kBoundRadius = 10.0f;
constexpr uint8_t kOwnerBone = 30;
constexpr float kOffsetX = 0.0f, kOffsetY = -1.0f, kOffsetZ = 1.0f;
constexpr uint32_t kLoopMotion = 2, kLoop = 0x40;
// Set on each joint of the model once the looping motion has been bound and started.
constexpr uint16_t kJointOwnPose = 0x1;
constexpr uint8_t kLookAt[4] = {10, 0, 0, 0};
constexpr uint8_t kLayered = 1;
constexpr int32_t kGlowRing = 3;
// The start delays of the three ornaments, by variant.
constexpr uint16_t kStartDelay[3] = {0, 2, 4};
// While the owner lives, main marks it in this byte; once the owner ends, main counts in state.
constexpr uint8_t kOwnerSeen = 1;

ActorObject* actor_of(GameObject* o) { return static_cast<ActorObject*>(o); }

void bind_looping(GameObject* o, Model* m) {
  // With no current controller the ornament simply stays unanimated; the rest of its set-up still
  // runs.
  MotionController* c = o->motion_links.motion_current.get();
  if (c == nullptr) return;
  motion_bind_model(c, m, 0);
  // The cast holds only for a controller of this kind, so the layer call must stay behind the
  // test.
  if (c->kind == kLayered)
    motion_layers_assign(static_cast<MotionControllerLayers*>(c), 0, 255, 255, 0xffffffff);
  motion_ops(c).start(c, c->motion_bank[0], kLoopMotion, kLoop);
}

void ornament_init(GameObject* o) {
  ActorObject* a = actor_of(o);
  // Returning before the routine changes lets init be called again. Variant 1 starts with 2, so
  // two calls count down and the third sets it up.
  if (a->think_timer != 0) {
    --a->think_timer;
    return;
  }
  // The routine advances before the model check, so an ornament with no model still reaches main
  // and can end with its owner.
  o->routine = kRoutineMain;
  o->flags |= kOrnamentFlags;
  Model* m = o->model.get();
  if (m == nullptr) return;
  m->bound_radius = kBoundRadius;
  m->flags |= kModelFlagAlwaysClip;
  const GameObject* owner = prop_owner(o);
  if (owner != nullptr && owner->model)
    model_joint_attach_rotated(m, 0, owner->model.get(), kOwnerBone, kOffsetX, kOffsetY, kOffsetZ,
                               0, 0, 0);
  bind_looping(o, m);
  for (uint32_t j = 0; j < m->joint_count; ++j) model_joint(m, j)->flags |= kJointOwnPose;
  model_show_only_group(m, 0);
  std::memcpy(o->effect_params, kLookAt, sizeof kLookAt);
}

void ornament_main(GameObject* o) {
  const GameObject* owner = prop_owner(o);
  // A null owner alone does not end the ornament; prop_owner_lost must confirm it.
  if (owner == nullptr) {
    if (prop_owner_lost(o)) sobj_end(o);
    return;
  }
  if (owner->routine > kRoutineMain)
    ++o->state;
  else
    o->step = kOwnerSeen;
}

}  // namespace

void sobj6_10_run(GameObject* o) { sobj_kind_run(o, ornament_init, ornament_main); }

void sobj6_10_post(GameObject* o) {
  const GameObject* owner = prop_owner(o);
  if (owner == nullptr) {
    if (prop_owner_lost(o)) sobj_end(o);
    return;
  }
  if (owner->routine == kRoutineFree) {
    o->routine = kRoutineFree;
    return;
  }
  Model* m = o->model.get();
  // The whole flag word is overwritten, so the always-clip bit from init lasts only if the owner's
  // model has it too.
  if (m != nullptr && owner->model) m->flags = owner->model->flags;
}

// Owner and delay are filled in after creation, so both must be in place before init first runs. A
// failed creation skips that variant only.
void sobj6_10_create3(GameObject* owner) {
  if (owner == nullptr) return;
  for (uint8_t v = 0; v < 3; ++v) {
    GameObject* o = obj_create(ObjectCreateParams{6, 0x10, v, 1, 0, 0, kCreateBuildModel});
    if (o == nullptr) continue;
    o->owner = owner;
    prop_owner_keep(o);
    actor_of(o)->think_timer = kStartDelay[v];
    fx29_spawn(o, kGlowRing);
  }
}
