// Helpers the stage-object kinds share.
#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_motion_services.h"
#include "game/effect/effect_core.h"
#include "game/flow/progress.h"
#include "game/object/collision_probe.h"
#include "game/object/game_object.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_manager.h"
#include "game/stageobj/stage_kinds.h"

namespace {
// Supplies the steps that stage-object kinds share: init, dispatch, model flags, collision body
// and motion binding. The routine field ties them together: sobj_kind_run reads it to choose init
// or main, sobj_standard_init moves it to main and sobj_end to the end value.
constexpr uint32_t kFlagArrayFlags = 4096;
constexpr uint16_t kPropFlags = 0x6;
constexpr uint8_t kScriptSkipping = 3;
}  // namespace

// Bits count from the top of each 32-bit word, so flag 33 is mask 0x40000000 in word 1. kNoFlag
// and numbers from 4096 up are ignored.
void sobj_flag_bit_set(uint32_t* flags, uint32_t n) {
  if (flags == nullptr || n == kNoFlag || n >= kFlagArrayFlags) return;
  flags[n / 32] |= 0x80000000u >> (n % 32);
}

uint32_t stage_obj_event_clock() { return progress().event_frame; }
bool stage_obj_event_skipping() { return progress().script_status == kScriptSkipping; }

void sobj_standard_init(GameObject* o) {
  o->routine = kRoutineMain;
  o->flags |= kPropFlags;
  if (Model* m = o->model.get()) m->bound_centre = emu::to_addr(&m->root.row[3]);
}

// Init and main do not share a call. Init must move routine on itself, or it runs again next time;
// main may be null, init may not.
void sobj_kind_run(GameObject* o, void (*init)(GameObject*), void (*main)(GameObject*)) {
  if (o->routine == kRoutineInit)
    init(o);
  else if (o->routine == kRoutineMain && main != nullptr)
    main(o);
}

void sobj_end(GameObject* o) {
  o->routine = kRoutineEnd;
  o->state = o->sub_state = o->parameter = o->step = 0;
}

void stage_obj_inert_first(GameObject*) {}

void sobj_model_flag(GameObject* o, uint32_t flag, bool on) {
  Model* m = o->model.get();
  if (m == nullptr) return;
  if (on)
    m->flags |= flag;
  else
    m->flags &= ~flag;
}

// The body lives inside the object's extra work, so extra_size has to cover the offset plus a
// whole CollisionBody. Otherwise null comes back and the actor's body pointer is left alone.
CollisionBody* sobj_body_setup(GameObject* o, const SobjBodyShape& shape, uint32_t offset) {
  const ObjectDescriptor* row = obj_descriptor_find(o->class_id, o->kind);
  uint8_t* extra = o->extra_work.get();
  if (extra == nullptr || row == nullptr || row->extra_size < offset + sizeof(CollisionBody))
    return nullptr;
  auto* body = reinterpret_cast<CollisionBody*>(extra + offset);
  collision_body_init(body, shape.radius, shape.top, shape.bottom, &o->position);
  // Written after the init call, which is given the other pair of heights.
  body->top = shape.probe_top;
  body->bottom = shape.probe_bottom;
  collision_set_mask(body, shape.mask);
  collision_probe_set_owner(body, emu::to_addr(o));
  static_cast<ActorObject*>(o)->body = body;
  return body;
}

void sobj_bind_motion(GameObject* o) {
  constexpr uint32_t kNoLayer = uint32_t(-1);
  MotionController* c = o->motion_links.motion_current.get();
  Model* m = o->model.get();
  if (c == nullptr || m == nullptr) return;
  motion_bind_model(c, m, 0);
  if (c->kind == 1)
    motion_layers_assign(static_cast<MotionControllerLayers*>(c), 0, kNoLayer, kNoLayer, kNoLayer);
}

void sobj_joint_mode(Model* m, uint32_t joint, uint8_t mode) {
  if (m == nullptr || m->types == 0 || joint >= m->joint_count) return;
  emu::to_ptr<uint8_t>(m->types)[joint] = mode;
}

GameObject* sobj_effect_owner(const EffectInstance* e) {
  GameObject* o = e->owner.get();
  // Validity is tested first, so the flags of a dead owner are not read.
  if (!obj_is_valid(o) || (o->flags & (kObjTakenAway | kObjHidden))) return nullptr;
  return o;
}

void sobj_effect_end(EffectInstance* e) {
  e->owner = nullptr;
  e->flags |= kEffectKillAfter;
}
