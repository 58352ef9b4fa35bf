// em1a's reactions (state 3: flinches, stuns, the evasion hop, the falls out of forms 1 and 2,
// the recoils, the death and the reflected-shot stagger) and its motion chains (state 2,
// sub-state 0).
#include "class/c_motion.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_object.h"
#include "game/flow/progress.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/sound/sound_manager.h"
#include "game/special/em1a.h"
#include "game/special/em1a_attack.h"
#include "game/special/em1a_internal.h"
#include "game/special/em1a_moves.h"
#include "game/stage/area_state.h"

namespace {

using namespace em1a_step;

// Plays an enemy's reactions to hits and its chained attack motions. Each reaction is picked by
// sub-state from the table at the end; it either hands a constant row to a shared action helper or
// runs its own steps, starting a motion at step 0 and dropping busy when it is over. Reactions
// that lead back to form 0 store next_form first and apply it later through back_to_form0. The
// death is the exception, as it never drops busy.
constexpr uint16_t kArena = 0xc02;
constexpr uint32_t kDefeatFlag = 3073;
constexpr uint8_t kLockStanding = 3;
constexpr uint32_t kPushHeld = 0x40;
constexpr uint16_t kLast = 0xffff;
constexpr uint16_t kStaggerFrames = 120;

constexpr ActFlinch kFlinch[2] = {{0x80, 0, 0, 0x80, 0, 0, 10, 4}, {0x81, 0, 0, 0x80, 0, 0, 10, 4}};
constexpr ActFlinch kBigFlinch[2] = {{0x84, 0, 0, 0x85, 0, 0, 10, 0},
                                     {0x85, 0, 0, 0x85, 0, 0, 10, 0}};
constexpr ActHeld kStun = {0xe5, 0x81, 90};
// Behind, then ahead: the back and the front motion.
constexpr ActKnockback kKnockback[2] = {{0x81}, {0x80}};
constexpr ActMotionFace kHops[4] = {{0xc8, 40, 10}, {0xc9, 40, 10}, {0xca, 40, 10}, {0xcb, 40, 10}};

// Writes one row into both slots of the pair. The last link of every chain carries kLast as its
// next value and is followed by kEnd.
constexpr ActChainEntry link(uint16_t motion, uint8_t row, uint16_t turn, uint8_t from,
                             uint8_t blend, uint16_t next) {
  return ActChainEntry{motion, {row, row}, turn, from, blend, next};
}
constexpr ActChainEntry kEnd = {kChainEnd16, {0, 0}, 0, 0, 0, 0};
constexpr ActChainEntry kChain0[] = {link(0x50, 0, 48, 0, 5, kLast), kEnd};
constexpr ActChainEntry kChain1[] = {link(0x56, 4, 96, 0, 5, kLast), kEnd};
constexpr ActChainEntry kChain2[] = {link(0x50, 0, 64, 0, 5, 40), link(0x51, 1, 32, 0, 5, kLast),
                                     kEnd};
constexpr ActChainEntry kChain3[] = {link(0x50, 0, 64, 0, 8, 50), link(0x50, 0, 16, 20, 8, kLast),
                                     kEnd};
constexpr ActChainEntry kChain4[] = {link(0x50, 0, 64, 0, 5, 40), link(0x51, 1, 48, 0, 5, 32),
                                     link(0x52, 2, 48, 0, 5, kLast), kEnd};
constexpr ActChainEntry kChain5[] = {link(0x50, 0, 64, 0, 5, 40), link(0x51, 1, 64, 0, 5, 26),
                                     link(0x50, 0, 32, 20, 10, kLast), kEnd};
constexpr ActChainEntry kChain6[] = {link(0x50, 0, 64, 0, 5, 40), link(0x51, 1, 16, 14, 10, 32),
                                     link(0x56, 4, 96, 65, 5, kLast), kEnd};
constexpr ActChainEntry kChain7[] = {link(0x50, 0, 80, 0, 5, 40), link(0x51, 1, 64, 0, 5, 32),
                                     link(0x52, 2, 48, 0, 5, 25), link(0x53, 3, 32, 0, 5, kLast),
                                     kEnd};
// em1a_act_chain masks the parameter with 7, so the table needs exactly eight entries.
constexpr const ActChainEntry* kChains[8] = {kChain0, kChain1, kChain2, kChain3,
                                             kChain4, kChain5, kChain6, kChain7};

// The last steps of the ways back to form 0.
void back_to_form0(EnemyObject* e) {
  // Starts no motion and leaves busy alone. Callers must have stored next_form before, and they
  // end the reaction themselves.
  em1a_wall_radius(e, 50.0f, 15);
  em1a_sphere(e, 'A', 15);
  e->body_flags &= ~(act::kBodyNoPush | kPushHeld);
  em1a_form_update(e);
}

}  // namespace

void em1a_act_chain(EnemyObject* e) {
  enemy_act_motion_chain(e, kChains[e->parameter & 7]);
  MotionController* c = act::controller(e);
  // Motion 0x53 occurs only in kChain7, as its fourth link. The flag is raised again on each call
  // in which that motion is current.
  if (c != nullptr && motion_get_current_motion(c) == 0x53) e->frame_flags |= kEm1aFinisher;
}

namespace {

void act_flinch(EnemyObject* e) { enemy_act_flinch(e, &kFlinch[e->parameter & 1]); }

void act_big_flinch(EnemyObject* e) {
  uint8_t& side = e->last_hit.direction_class;
  if (e->step == 0) {
    const Vec4& from = e->last_hit.attacker_position;
    // Decided once and stored in the hit record, because later calls need the same side: 0 when no
    // turn at 0x400 is needed to face the attacker, otherwise 1.
    side = obj_turn_step_to_point(e, from.x, from.z, 0x400) == 0 ? 0 : 1;
  }
  enemy_act_flinch(e, &kBigFlinch[side & 1]);
  // Runs in the call where the helper has dropped busy. For side 1 the yaw is taken from the model
  // before 0x18 replaces the flinch motion.
  if (e->busy == 0 && side == 1) {
    obj_yaw_from_model(e);
    start(e, 0x18, 3);
  }
}

void act_stun(EnemyObject* e) {
  // Emptied on entry, so the build-up toward the next stun starts from zero.
  if (e->step == 0) e->stun = 0;
  e->frame_flags |= kEm1aBodyOff;
  enemy_act_held(e, &kStun);
}

void act_stun2(EnemyObject* e) {
  e->frame_flags |= kEm1aBodyOff;
  enemy_act_held2(e, &kStun);
  // Tested after the helper has run, so the armour flag follows the held bit as this call left it.
  if (!(e->hit_state & act::kHsHeld)) e->frame_flags |= kEm1aArmour;
}

void act_knockback(EnemyObject* e) {
  e->frame_flags |= kEm1aBodyOff;
  enemy_act_knockback(e, kKnockback);
}

void act_evade(EnemyObject* e) {
  enemy_act_motion_face(e, &kHops[e->parameter & 3]);
  const uint32_t k = keys(e);
  if (k & act::kKeySteer) obj_turn_toward(e, e->target_angle, 0x18);
  // The target level goes up only in frames with this key, not for the whole hop.
  if (k & 0x20) e->target_level = kLockStanding;
}

// A reaction's first frame: its motion, the reaction bit, the attack's hit stop.
void react_begin(EnemyObject* e, uint32_t motion, uint8_t hit_stop) {
  start(e, motion, 3);
  e->hit_state |= act::kHsReaction;
  e->hit_stop = hit_stop;
  e->target_level = kLockStanding;
  e->busy = 1;
  e->step = 1;
}

// 33 and 35: the falls out of forms 2 and 1.
void act_fall(EnemyObject* e) {
  e->no_hit_frames = 2;
  if (e->step == 0) {
    // Stored at the start but applied when back_to_form0 runs at frame 58, so the old form lasts
    // through the first part of the fall.
    em1a_work(e)->next_form = 0;
    return react_begin(e, e->sub_state == 33 ? 0x86 : 0x88, hit_stun(e));
  }
  // Taken once at the top so that it is evaluated on every call, whatever the step does
  // afterwards.
  const bool done = ended(e);
  if (e->step == 1 && act::motion_frame(e) >= 58) {
    back_to_form0(e);
    e->step = 2;
  }
  if (done) e->busy = 0;
}

void act_recoil_a(EnemyObject* e) {
  if (e->step == 0) return react_begin(e, 0x87, hit_stun(e));
  if (ended(e)) {
    // Clears the whole word, not just the reaction bit that react_begin set.
    e->hit_state = 0;
    e->busy = 0;
  }
}

void act_recoil_b(EnemyObject* e) {
  if (e->step == 0) {
    // The attack bits go before react_begin adds the reaction bit. This recoil passes a hit stop
    // of 0, where act_recoil_a passes the hit's own.
    e->hit_state &= ~act::kHsAttack;
    return react_begin(e, 0xe7, 0);
  }
  if (ended(e)) e->busy = 0;
}

// The death: never ends. In the arena it tells the story once the player, still alive, has
// seen three frames of it.
void act_death(EnemyObject* e) {
  e->no_hit_frames = 2;
  Em1aWords* k = em1a_words(e);
  if (e->step == 0) {
    start(e, 0x80, 3);
    e->hit_stop = 0;
    e->busy = 1;
    // Counted down on the calls after this one, so the checks below can first pass on the third of
    // them.
    k->kind_timer = 3;
    e->step = 1;
    return;
  }
  ended(e);
  if (k->kind_timer) --k->kind_timer;
  const auto* pl = static_cast<const ActorObject*>(obj_player());
  // An hp of 0 still counts as alive; only a negative one does not. If a condition fails, the test
  // is simply made again on the next call.
  if (pl != nullptr && pl->hp >= 0 && k->kind_timer == 0 && area_current_code() == kArena) {
    game_flag_set(kDefeatFlag);
    se_set_voice_stride(6);
  }
}

void act_reflect_stagger(EnemyObject* e) {
  Em1aWords* k = em1a_words(e);
  if (e->step == 0) {
    fx05_spawn_root_large(e);
    em1a_work(e)->next_form = 0;
    start(e, 0xe5, 3);
    e->hit_state |= act::kHsReaction;
    // Lowered once per call from the next call on, so the stagger gives way to motion 0x80 on the
    // 120th.
    k->react_timer = kStaggerFrames;
    e->target_level = kLockStanding;
    e->busy = 1;
    e->step = 1;
    return;
  }
  fx05_spawn_root_small(e);
  // Read before the step is handled. An end reported for 0xe5 during step 1 is ignored, since the
  // timer decides there; busy drops only for an end seen in step 2.
  const bool done = ended(e);
  if (e->step == 1) {
    if (k->react_timer) --k->react_timer;
    if (k->react_timer == 0) {
      start(e, 0x80, 3);
      back_to_form0(e);
      e->step = 2;
    }
  } else if (done) {
    e->busy = 0;
  }
}

}  // namespace

// Indexed by sub-state. act_fall sits at 33 and 35 and reads the sub-state to choose its motion,
// so moving either entry means changing its test as well.
const KindStep Em1aReactSteps[39] = {
    act_flinch,   act_flinch, act_big_flinch,      act_flinch, act_flinch,    act_flinch,
    act_stun,     act_flinch, act_stun2,           act_flinch, act_knockback, act_flinch,
    act_flinch,   act_flinch, act_flinch,          act_flinch, act_flinch,    act_flinch,
    act_flinch,   act_flinch, act_flinch,          act_flinch, act_flinch,    act_flinch,
    act_flinch,   act_flinch, act_flinch,          act_flinch, act_flinch,    act_flinch,
    act_flinch,   act_flinch, act_evade,           act_fall,   act_recoil_a,  act_fall,
    act_recoil_b, act_death,  act_reflect_stagger,
};
