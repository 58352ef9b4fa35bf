// em27's set-up, main, thinks and steps, and the spout that starts its effects.
#include "game/enemy/kinds/em27.h"

#include "base/rand.h"
#include "class/c_motion.h"
#include "class/c_system.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/kind_common.h"
#include "game/enemy/kinds/kind_joint.h"
#include "game/enemy/core/kind_setup.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/wpde_spawn.h"
#include "game/sound/sound_services.h"

namespace {

constexpr uint16_t kObjFlags = 0x400 | 0x4 | 0x2;
constexpr uint32_t kCollNoFloorNoPush = 3;
constexpr KindMotionBinding kBinding{0xffe0f, 3, 0, 0, 0};
constexpr uint32_t kMotionFlags = 0x72;
constexpr float kWakeDistance = 1000.0f, kSpoutDistance = 450.0f;
constexpr uint8_t kStateSpout = 2;
constexpr uint32_t kSpouting = 0x4;
constexpr uint32_t kEventSpout = 0x10;
constexpr uint32_t kSoundIdle = 0xd002702, kIdleChance = 0xff00;
constexpr EffectId kSpoutId = 0x05ff0024;
constexpr uint32_t kCategory = 0x40000;
constexpr uint8_t kSpoutJoint = 2;
constexpr float kNoGround = -1.0f;

constexpr ActMotionPair kSpout{0, 0, 99, 1, 0, 0, 0, 0};

// Indexed by think_sub. em27_init asks for entry 1, so a new em27 waits for its target to come
// near, while entry 0 wakes at once.
constexpr EnemyStep kIdleChoices[] = {em27_wake, em27_wait_near};
constexpr EnemyStep kChoices[] = {em27_choose};

uint32_t next_fast() { return frand_step(g_System.fast_random[0]); }

// An em27 in the first motion of its spout.
bool spouting(GameObject* o) {
  if (o->kind != kEm27Kind || !(enemy_of(o)->hit_state & kSpouting)) return false;
  // The controller's kind must be 1 before the cast to the layered type. An em27 whose track 0 has
  // moved past motion 0 no longer counts, even with the hit_state bit still up.
  MotionController* c = o->motion_links.motion_current.get();
  return c != nullptr && c->kind == 1 &&
         motion_get_track_motion(static_cast<MotionControllerLayers*>(c), 0) == 0;
}

bool any_spouting() {
  // Nodes marked removed may still be linked in the list, so they are skipped.
  for (ObjectNode* n = obj_manager()->head[obj_list_of(2)].get(); n != nullptr; n = n->next.get())
    if (GameObject* o = n->object.get(); o != nullptr && !n->removed && spouting(o)) return true;
  return false;
}

}  // namespace

void em27_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->flags |= kObjFlags;
  e->coll_flags = kCollNoFloorNoPush;
  e->hit_state = 0;
  e->frame_hook = obj_code_register(em27_draw);
  kind_bind_motion(e, kBinding);
  if (MotionController* c = e->motion_links.motion_current.get()) c->flags |= kMotionFlags;
  e->busy = 0;
  enemy_think_set(e, 0, 1);
  enemy_state_set(e, 0);
}

// There is no hit step here: the frame is a choice, if not busy, followed by the state. Every
// state other than the spout runs the idle.
void em27_main(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->busy == 0) {
    if (e->think_mode == 0)
      em27_think_idle(o);
    else if (e->think_mode < 4)
      em27_think(o);
  }
  if (e->state == kStateSpout)
    em27_act_spout(o);
  else
    em27_act_idle(o);
}

void em27_draw(GameObject*) {}

void em27_think_idle(GameObject* o) { kind_call(kIdleChoices, enemy_of(o)->think_sub, o); }
void em27_think(GameObject* o) { kind_call(kChoices, enemy_of(o)->think_sub, o); }

void em27_wake(GameObject* o) { enemy_think_set(enemy_of(o), 1); }

void em27_wait_near(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Waking is one-way: nothing in these thinks returns to mode 0 when the target moves off again.
  if (e->target_distance < kWakeDistance) enemy_think_set(e, 1);
}

void em27_choose(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Only one em27 spouts at a time: another in its first spout motion holds this one back.
  e->think_param = e->target_hdist >= kSpoutDistance || any_spouting() ? 0 : 1;
  if (e->think_param == 0)
    enemy_state_set(e, 0);
  else
    enemy_state_set(e, kStateSpout);
}

// Does not raise busy itself, so em27_main can turn to the spout in the middle of the idle motion.
void em27_act_idle(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    act::motion_start(e, 0, 0, 0, act::kModeNoRoot);
    act::motion_advance(e);
    e->step = 1;
    return;
  }
  act::motion_advance(e);
  // Eight bits must all be clear, so the sound comes on about one call in 256.
  if ((next_fast() & kIdleChance) == 0) se_request(kSoundIdle, 0, &e->position, 0, 0, 0, 0);
}

// The pair of motions is stepped first and the event read afterwards, so the effect follows the
// motion's new frame. It is started on each call in which the event bit is up, not just once per
// spout.
void em27_act_spout(GameObject* o) {
  enemy_act_motion_pair(o, &kSpout);
  MotionController* c = o->motion_links.motion_current.get();
  if (c != nullptr && c->kind == 1 &&
      (motion_get_event(static_cast<MotionControllerLayers*>(c), 0) & kEventSpout))
    em27_spout_fx(o);
}

// Starts one effect at joint 2 and hands it to em27_fx_update. When no effect can be created, only
// that half is skipped and wpde_spawn still runs.
void em27_spout_fx(GameObject* o) {
  if (EffectInstance* fx = effect_create(kSpoutId, kCategory)) {
    fx->flags |= kEffectVisible;
    // The random part varies the speed around a base of -2: a draw of 0.5 gives -3.
    fx->velocity.y = -2.0f - 2.0f * frand_value(next_fast());
    em27_fx_fields(fx).ground = kNoGround;
    fx->position = kind_joint_at(o, kSpoutJoint);
    // The effect keeps a link to the em27 that started it, beside the position taken once from the
    // joint.
    fx->owner = o;
    fx->update = effect_routine_id(em27_fx_update);
  }
  wpde_spawn(o);
}
