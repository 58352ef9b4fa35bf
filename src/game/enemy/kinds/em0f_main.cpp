// em0f's kind main, hit step, think and choice, its state routines (idle, crawl, turn, attacks,
// the rise from the ground) and its reaction table with the dying fade.
#include <cmath>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_system.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_player.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_kind.h"
#include "game/enemy/core/enemy_set.h"
#include "game/enemy/core/enemy_special.h"
#include "game/enemy/kinds/em0f_internal.h"
#include "game/enemy/core/kind_common.h"
#include "game/enemy/kinds/kind_joint.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/object/targeting.h"
#include "game/part/part.h"
#include "game/sound/sound_services.h"

namespace {

using namespace em0f;

// Drives one enemy, frame by frame. em0f_main takes the hit step first; if no hit landed and the
// enemy is not busy, a think chooses the next state word, and the routine for that state then
// runs. The state, sub_state and parameter written by the choice select a table row, a step and a
// motion, while step counts the phases inside the turn and the rise. A busy value of 1 shuts the
// thinks out until a step clears it; kBusyDormant also gives way once the target comes inside
// wake_dist. Reactions end in em0f_flinch, which fades the body when its hit points are negative.
constexpr uint8_t kBusyDormant = 2;
constexpr uint32_t kStruckBlocked = 0x8;
constexpr uint32_t kMotionArmour = 0x2000000;
constexpr int32_t kRefusedPush = 3;
constexpr uint8_t kRefusedPushFrames = 10;
constexpr uint32_t kHitSound = 0x22002804;
constexpr uint32_t kVoiceJoint = 6;
constexpr uint32_t kSightJoint = 8;
constexpr float kSightBase = 600.0f, kSightStep = 100.0f;
// With 4096 units to the full turn, the front window of 0x200 is 45 degrees and the back window of
// 0xaa about 15.
constexpr int32_t kFacingWindow = 0x200, kBackWindow = 0xaa;
constexpr float kAttackReach = 320.0f;
constexpr uint16_t kModeHold = 0x10, kModeChallenge = 0x1000;
constexpr uint32_t kDripBit = 0x100;
constexpr uint8_t kTargetStanding = 3;

constexpr ActMotionMove kIdle{0x18, 5, 0x100, 1};
constexpr ActMotionMove kCrawl{0x20, 5, 0x100, kBusyDormant};
// Indexed by parameter: em0f_choose passes 0 or 1 for a target in front and 2 for one behind.
constexpr ActMotion kAttacks[3] = {{0x50, 0, 10}, {0x51, 1, 10}, {0x52, 1, 0}};
constexpr ActFlinch kFlinch[4] = {
    {0x80, 0, 0, 0xb8, 0, 0, 3, 14},
    {0x81, 0, 0, 0xb8, 0, 0, 3, 14},
    {0x82, 0, 0, 0xb8, 0, 0, 3, 14},
    {0x83, 0, 0, 0xb8, 0, 0, 3, 14},
};
constexpr ActMotionThink kWake{0x18, 1, 0, 0, 512, 200, 300};
constexpr EnemyWindow kEmergeWindow{0, 0, 0, 600};
constexpr ActDeathMotion kAttrDeath{0xb8, 2, 0, 25};
constexpr ActSwept kSwept{0x80, 2, 0, 15};
constexpr ActStagger kStagger{0x18, 0x80};

// The turn's motions by parameter, the stand it ends on.
constexpr uint8_t kTurnMotions[2] = {0x27, 0x26};
constexpr uint8_t kStandMotion = 0x18;
constexpr uint32_t kTurnBlend = 8, kStandBlend = 15;
constexpr int32_t kTurnStep = 15;

// The rise: the buried motion, the dust at frame 25, the climb out from frame 70.
constexpr uint8_t kBuriedMotion = 0x01, kClimbMotion = 0x1a;
constexpr int32_t kDustFrame = 25, kClimbFrame = 70;
constexpr uint32_t kClimbStart = 30, kClimbBlend = 4;
constexpr int32_t kClimbSpeed = 0x180;
constexpr int32_t kStandGlide = 20;

// The dying fade over the flinch's frames; below the floor the death starts.
constexpr int32_t kFadeFrames = 180, kFadeOpaque = 128, kFadeFloor = 32;
constexpr uint32_t kAlphaFixed = 100;
constexpr uint32_t kFlagsNoSpawn = 0x80003, kAttrNoSpawn = 0x800;
constexpr uint32_t kSoundSpawn = 0x24000f02;
constexpr uint8_t kSpawnKind = 0x25;
constexpr uint32_t kFlagFinishing = 0x40000000, kFlagStagger = 0x80000000;

uint32_t rnd() { return rand_int32(); }

void body_effect(EnemyObject* e, int16_t value, float speed) {
  fx05_spawn_on_enemy(e, value, 1, speed);
}

// The armour bit of the running motion's key word: the hit is then taken as a push.
void armour_this_motion(EnemyObject* e) {
  MotionController* c = act::controller(e);
  if (c == nullptr) return;
  // A controller of kind 1 has its key words on its layers, so the bit goes to layer 0; on other
  // kinds it goes to the controller's own word.
  if (c->kind == 1) {
    if (MotionLayer* l = motion_track_layer(static_cast<MotionControllerLayers*>(c), 0))
      l->event |= kMotionArmour;
  } else {
    c->event |= kMotionArmour;
  }
}

// Where the hit sound plays: the start of the attacking volume, or the recorded attacker position
// once that volume is gone.
Vec4 attacking_point(const EnemyObject* e) {
  const HitVolume* v = e->last_hit.attack_volume.get();
  return v != nullptr ? v->world_start : e->last_hit.attacker_position;
}

// Takes the translation row of the model's root matrix, so the sight line ends at the drawn body;
// an object without a model gives its plain position.
Vec4 model_origin(const GameObject* o) {
  const Model* m = o->model.get();
  if (m == nullptr) return o->position;
  return Vec4{m->root.row[3].x, m->root.row[3].y, m->root.row[3].z, 1.0f};
}

// The class test must come first, because only an object of class 2 may be cast to EnemyObject.
// em0f_emerge gives this kind level 0 while buried and kTargetStanding when it climbs out.
bool target_low(const GameObject* t) {
  return t != nullptr && t->class_id == 2 &&
         static_cast<const EnemyObject*>(t)->target_level < kTargetStanding;
}

// The crawl keeps the enemy dormant until the target is nearer than wake_dist, so a chosen crawl
// draws a new distance for that test.
void crawl(EnemyObject* e) {
  enemy_state_set(e, kStateMove, kSubCrawl);
  wake_dist_draw(e);
}

void drip(EnemyObject* e, Em0fWork& w) {
  if (w.drip_timer > 0) --w.drip_timer;
  if (w.drip_timer != 0) return;
  // Reloaded before the random test, so a failed draw waits a whole period again instead of
  // retrying on the next frame.
  w.drip_timer = kEm0fDripFrames;
  uint32_t v = 0;
  // The generator is stepped four times and only the last value is tested.
  for (int i = 0; i < 4; ++i) v = frand_step(g_System.fast_random[0]);
  if (!(v & kDripBit)) return;
  const Vec4 up{0.0f, 1.0f, 0.0f, 0.0f};
  fx12_spawn_custom_enemy(&e->position, &up);
}

void wobble(EnemyObject* e, Em0fWork& w, bool hit) {
  // The node stands still during a reaction, so the offset a hit sets below is not moved on while
  // that state lasts.
  if (e->state != kStateReaction) {
    Em0fWobbleNode& n = w.wobble;
    n.wobble += n.wobble_speed;
    w.overlay.scroll += 8.0f * n.wobble_speed;
    // Clamping before the speed is reversed puts the node exactly on the limit, so the next step
    // leads inward. A node left far outside would reverse on every frame and never return.
    if (n.wobble > kEm0fWobbleLimit || n.wobble < -kEm0fWobbleLimit) {
      n.wobble = n.wobble > 0.0f ? kEm0fWobbleLimit : -kEm0fWobbleLimit;
      n.wobble_speed = -n.wobble_speed;
    }
  }
  if (hit) w.wobble.wobble = kEm0fWobbleHit;
}

// The ring of small creatures the death leaves to the enemy set, and its burst.
void death_spawn(EnemyObject* e) {
  if ((hit_flags(e) & kFlagsNoSpawn) || (hit_attr(e) & kAttrNoSpawn)) return;
  // Challenge mode, or enough living creatures of the spawn kind, leaves out the ring and its
  // sound, but the burst below still plays. The flags tested above suppress both.
  if (!(mode_flags() & kModeChallenge) && obj_count(2, kSpawnKind, 0) < kEm0fSpawnLimit) {
    enemy_set_ring_request(e->position, e->angles.y);
    se_request(kSoundSpawn, 0, &e->position, 0, 0, 0, 0);
  }
  body_effect(e, 0x32, 1.4f);
}

// --- Steps ---

void act_idle(GameObject* o) { enemy_act_motion_move(o, &kIdle, 0); }
void act_crawl(GameObject* o) { enemy_act_motion_move(o, &kCrawl, 0); }
void act_attack(GameObject* o) { enemy_act_motion(o, &kind_record(kAttacks, o->parameter)); }
void act_wake(GameObject* o) { enemy_act_motion_think(o, &kWake); }

void react_heavy(GameObject* o) {
  // Only a negative count is dead here, as in em0f_flinch; an enemy with exactly 0 hit points can
  // still stagger.
  if (enemy_of(o)->hp < 0) {
    if (hit_flags(o) & kFlagFinishing)
      enemy_act_down_die(o);
    else
      em0f_flinch(o);
  } else if (hit_flags(o) & kFlagStagger) {
    enemy_act_stagger(o, &kStagger);
  } else {
    em0f_flinch(o);
  }
}

// The class of the hit alone picks the step, with no test of hit points here; the default leaves
// that test to em0f_flinch.
void react_attr(GameObject* o) {
  switch (hit_attr_class(o)) {
    case 1:
    case 4:
    case 5:
    case 8:
      enemy_act_death_motion(o, &kAttrDeath);
      break;
    case 3:
      enemy_act_swept(o, &kSwept);
      break;
    case 9:
      enemy_act_down_die(o);
      break;
    default:
      em0f_flinch(o);
      break;
  }
}

void down_rise(GameObject* o) { enemy_act_down_rise(o); }

// 32 slots: the codes past them run slot 0 through the shared dispatcher, as every kind's do.
constexpr EnemyStep kReactions[32] = {
    em0f_flinch, em0f_flinch, em0f_flinch, em0f_flinch, em0f_flinch, em0f_flinch, em0f_flinch,
    em0f_flinch, em0f_flinch, react_heavy, em0f_flinch, em0f_flinch, react_attr,  em0f_flinch,
    em0f_flinch, em0f_flinch, em0f_flinch, em0f_flinch, em0f_flinch, down_rise,   em0f_flinch,
    em0f_flinch, em0f_flinch, em0f_flinch, em0f_flinch, em0f_flinch, em0f_flinch, em0f_flinch,
    em0f_flinch, em0f_flinch, em0f_flinch, em0f_flinch,
};

constexpr EnemyStep kIdleSteps[] = {act_idle};
constexpr EnemyStep kMoveSteps[] = {act_crawl, em0f_turn};
constexpr EnemyStep kAttackSteps[] = {act_attack};
// Indexed by the low four bits of spawn_mode: 0 runs the wake step, 1 to 3 the rise from the
// ground.
constexpr EnemyStep kAppearSteps[] = {act_wake, em0f_emerge, em0f_emerge, em0f_emerge};

void state_idle(GameObject* o) { enemy_step_run(o, enemy_steps(kIdleSteps), o->sub_state); }
void state_move(GameObject* o) { enemy_step_run(o, enemy_steps(kMoveSteps), o->sub_state); }
void state_attack(GameObject* o) {
  // Hit stop freezes the attack by skipping its step for the frame; state_reaction does the same,
  // while the other states run on.
  if (o->hit_stop == 0) enemy_step_run(o, enemy_steps(kAttackSteps), o->sub_state);
}
void state_reaction(GameObject* o) {
  if (o->hit_stop == 0) em0f_react(o);
}
void state_appear(GameObject* o) { enemy_step_run(o, enemy_steps(kAppearSteps), o->sub_state); }

constexpr EnemyStep kStates[9] = {state_idle,     state_move,   state_attack,
                                  state_reaction, state_appear, state_idle,
                                  state_idle,     state_idle,   state_idle};
// Slot 0 serves only to enter the appear state. em0f_emerge selects slot 1 when it climbs out, or
// the rise would begin again as soon as busy cleared.
constexpr EnemyStep kThinks[4] = {em0f_think_start, em0f_think, em0f_think, em0f_think};
constexpr EnemyStep kChoices[1] = {em0f_choose};

}  // namespace

void em0f_main(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em0fWork& w = work(e);
  const bool hit = em0f_hit_step(e) != 0;
  // A hit that took over owns the state word this frame.
  if (!hit) {
    // Must precede the busy test below, so an enemy woken by a near target thinks in the same
    // frame.
    if (e->busy == kBusyDormant && w.wake_dist > e->target_distance) e->busy = 0;
    if (e->busy == 0) kind_call(kThinks, e->think_mode, e);
  }
  wobble(e, w, hit);
  obj_push_step(e);
  kind_call(kStates, e->state, e);
  // Reads the state after its routine has run, so a change made this frame already counts. Idle
  // and appear do not drip, and their timer stands still.
  if (e->state >= kStateMove && e->state <= kStateReaction) drip(e, w);
}

int32_t em0f_hit_step(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Sounds when the part has struck a blocking volume, whether or not the enemy was hit itself.
  // The id packs sub from bit 16, kind from bit 8 and 2 in the low byte: sub 1 with kind 0x0f
  // would give 0x10f02.
  if (PartObject* part = part_find(e, kEm0fSoundingPart, 0);
      part != nullptr && part->hits_dealt != 0 && (part->struck_volume_flags & kStruckBlocked))
    se_request(uint32_t(e->sub) << 16 | uint32_t(e->kind) << 8 | 2u, 0, &part->position, 0, 0, 0,
               0);
  if (e->hits_taken == 0) return 0;
  // The armour bit must be set before enemy_take_hit decides. A nonzero result there means a push
  // with the state left alone; zero enters the reaction state with the reaction code as sub_state.
  // Either way the step returns 1, so the think is skipped this frame.
  if (hit_reaction(e) == 0) armour_this_motion(e);
  if (enemy_take_hit(e, 1) != 0)
    act::push(e, kRefusedPush, kRefusedPushFrames);
  else
    enemy_state_set(e, kStateReaction, hit_reaction(e));
  target_retaliate(e);
  const Vec4 at = attacking_point(e);
  se_request(kHitSound, 0, &at, 0, 0, 0, 0);
  enemy_se_hit(e);
  enemy_se_voice(e, kVoiceJoint);
  return 1;
}

void em0f_think_start(GameObject* o) {
  enemy_state_set(o, kStateAppear, enemy_of(o)->spawn_mode & 15);
}

void em0f_think(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Looks for a target when there is none, when the present one is low, and otherwise on one think
  // in eight.
  if (e->target.get() == nullptr || (rnd() & 7) == 0 || target_low(e->target.get()))
    target_update(e);
  // Read again, since target_update may have replaced the target or found none.
  GameObject* t = e->target.get();
  if (t == nullptr) {
    enemy_state_set(e, kStateIdle);
    return;
  }
  if (enemy_segment_blocked(kind_joint_at(e, kSightJoint), model_origin(t), 0)) {
    const float d = calc_vec_distance(e->position, t->position);
    // The limit is drawn anew on each blocked think, from 600 to 1300 in steps of 100. At distance
    // 850 the draws 0, 1 and 2 give up, three in eight; up to 600 it never does, and beyond 1300
    // it always does.
    if (d > kSightBase + kSightStep * float(rnd() & 7)) {
      enemy_state_set(e, kStateIdle);
      return;
    }
    kind_target_point_route(e);
    enemy_state_set(e, kStateMove, kSubCrawl);
    return;
  }
  kind_target_point_on_target(e);
  kind_call(kChoices, e->think_sub, e);
}

void em0f_choose(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const int32_t angle = e->target_angle;
  if (obj_turn_step(e, angle, kFacingWindow) == 0) {
    // Attack 0 is followed by idle rather than by another attack. Otherwise a target within reach
    // is attacked half the time, with motions 0 and 1 equally likely, one in four each.
    if (e->state == kStateAttack && e->sub_state == 0 && e->parameter == 0)
      enemy_state_set(e, kStateIdle);
    else if (e->target_hdist < kAttackReach && (rnd() & 1))
      enemy_state_set(e, kStateAttack, 0, uint8_t(rnd() & 1));
    else
      crawl(e);
    return;
  }
  // Taking half a turn off the angle asks whether the target stands almost straight behind; attack
  // 2 then answers without turning first.
  if (e->target_hdist < kAttackReach && obj_turn_step(e, angle - act::kHalfTurn, kBackWindow) == 0)
    enemy_state_set(e, kStateAttack, 0, 2);
  else
    enemy_state_set(e, kStateMove, kSubTurn, obj_turn_step(e, angle, 1) >= 0 ? 1 : 0);
}

void em0f_turn(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    act::motion_start(e, kind_record(kTurnMotions, e->parameter), kTurnBlend, 0, act::kModeRoot);
    e->busy = 1;
    e->step = 1;
  } else if (act::motion_advance(e)) {
    // The yaw takes over the model's facing before the stand motion replaces the turn.
    obj_yaw_from_model(e);
    act::motion_start(e, kStandMotion, kStandBlend, 0, act::kModeRoot);
    e->busy = 0;
    return;
  }
  const int32_t facing = kind_model_facing(e);
  // Yaw and model facing differ during the turn, so the aim is corrected by that difference. With
  // target angle 1000, yaw 0 and facing 300 the yaw aims at 700, which with the motion's 300 faces
  // 1000.
  if (act::motion_keys(e) & act::kKeySteer)
    obj_turn_toward(e, e->target_angle + e->angles.y - facing, kTurnStep);
}

void em0f_emerge(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Renewed on every call, so the no-hit window lasts through the whole rise.
  e->no_hit_frames = 1;
  switch (e->step) {
    case 0:
      // What is set here is undone in two stages: visibility, pushing and the standing shape when
      // the window passes, floor collision and target level when the climb starts.
      e->body_flags |= act::kBodyNoPush;
      e->flags &= uint16_t(~kObjVisible);
      e->coll_flags |= act::kCollNoFloor;
      e->target_level = 0;
      act::shape_lying(e, 0);
      act::motion_start(e, kBuriedMotion, 0, 0, act::kModeRoot);
      e->busy = 1;
      e->step = 1;
      break;
    case 1:
      // Held while the game holds every enemy, then until the window passes.
      if ((mode_flags() & kModeHold) || !enemy_target_in_window(e, &kEmergeWindow)) break;
      e->flags |= kObjVisible;
      e->body_flags &= ~act::kBodyNoPush;
      act::shape_standing(e, kStandGlide);
      e->step = 2;
      break;
    case 2: {
      act::motion_advance(e);
      const int32_t frame = act::motion_frame(e);
      // An equality test, so the dust needs a pass that reads exactly frame 25; the climb below
      // takes the first frame at or past 70.
      if (frame == kDustFrame) fx12_spawn_k86(&e->position, 0);
      if (frame < kClimbFrame) break;
      act::motion_start(e, kClimbMotion, kClimbBlend, kClimbStart, act::kModeRoot);
      if (MotionController* c = act::controller(e); c != nullptr && c->kind == 1)
        motion_set_speed(static_cast<MotionControllerLayers*>(c), kClimbSpeed, 0);
      e->coll_flags &= ~act::kCollNoFloor;
      enemy_think_set(e, 1);
      e->target_level = kTargetStanding;
      e->step = 3;
      break;
    }
    default:
      // busy has been 1 since the burial, so the first think after the rise waits for the climb
      // motion to end.
      if (act::motion_advance(e)) e->busy = 0;
      break;
  }
}

void em0f_react(GameObject* o) { enemy_step_run(o, enemy_steps(kReactions), o->sub_state); }

void em0f_flinch(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  enemy_act_flinch(e, &kFlinch[hit_side(e) & 3]);
  if (e->hp >= 0) {
    body_effect(e, 1, 1.0f);
    return;
  }
  // The flinch itself may have ended the body this frame: the kind's own fade replaces the
  // general disposal's.
  if (e->routine == kRoutineEnd) {
    enemy_state_set(e, 1);
    body_effect(e, 1, 1.0f);
    return;
  }
  // Falls from 128 in a straight line: frame 90 gives 64 and frame 135 gives 32. Frame 136 gives
  // 31, which is below the floor, so the death starts there with alpha held at 32.
  int32_t alpha = (kFadeFrames - act::motion_frame(e)) * kFadeOpaque / kFadeFrames;
  if (alpha < kFadeFloor) {
    alpha = kFadeFloor;
    enemy_death_start(e);
    e->routine = kRoutineEnd;
    enemy_state_set(e, 1);
    death_spawn(e);
  }
  if (Model* m = e->model.get()) model_set_alpha_blend_all(m, kAlphaFixed, uint32_t(alpha));
  body_effect(e, 1, 1.0f);
}
