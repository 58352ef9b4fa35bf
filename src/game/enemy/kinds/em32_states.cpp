// em32's states on em01's routines: its stand and walk records, the throw, the reactions where it
// departs from em01's, its appearances, and the profile that hands em01's routines its tables.
#include <cstddef>

#include "class/c_model.h"
#include "class/c_pchain.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_special.h"
#include "game/enemy/kinds/em01_internal.h"
#include "game/enemy/kinds/em32.h"
#include "game/object/collision_world.h"
#include "game/object/obj_angle_heading.h"
#include "game/part/wpa5.h"
#include "game/stage/area_state.h"

namespace {

constexpr ActMotionMove kStand[10] = {
    {24, 96, 0x180, 1}, {83, 96, 0x180, 1}, {}, {}, {}, {}, {},
    {36, 96, 0x180, 1}, {37, 96, 0x180, 1}, {41, 0, 0x180, 1},
};
constexpr ActMotionMove kWalk[11] = {
    {45, 8, 0x180, 0},  {33, 16, 0x180, 0}, {34, 32, 0x180, 1}, {35, 32, 0x180, 1},
    {45, 16, 0x180, 1}, {45, 24, 0x180, 0}, {40, 0, 0x180, 1},  {36, 8, 0x180, 0},
    {37, 8, 0x180, 0},  {41, 0, 0x180, 1},  {45, 8, 0x180, 1},
};
constexpr ActPartFlyDeath kPartFly{146, 0, 0, 7.5f, -0.93f, 9, 11, {0, {10, 11}}, {255, {255, 255}}};
constexpr uint16_t kChainArea = 0x0a02;
constexpr uint8_t kLimbAttackA = 0x71, kLimbAttackB = 0x99;
constexpr uint32_t kFlagFinishing = 0x40000000;
constexpr uint32_t kStruckMotion = 148, kStruckMotionAlt = 149;
constexpr int32_t kThrowLift = 20, kThrowRelease = 42, kThrowLand = 58;
constexpr uint32_t kHsAirborne = 0x2;
constexpr uint16_t kObjSinking = 0x200;
constexpr uint32_t kSinkPart = 8;
constexpr uint32_t kBodyRising = 0x44, kBodySinkRising = 0x4;

// The counts passed here and in walk are the array sizes and have to change with them.
void stand(GameObject* o) { em01::stand_with(o, kStand, 10); }
void walk(GameObject* o) { em01::walk_with(o, kWalk, 11); }
void sequence(GameObject* o) { em01_seq_step(o); }
void unfold(GameObject* o) { em01_unfold(o); }
void throw_step(GameObject* o) { em32_throw(o); }

// em01's reaction step in slot n.
template <uint32_t N>
void em01_slot(GameObject* o) {
  em01::kReactionSteps.slots[N](o);
}

// Before a lying death the point chains follow the body again and, in area 0x0a02, take the
// moving floor's step once.
void chains_settle(GameObject* o) {
  PointChain* c = o->point_chains.get();
  if (c == nullptr) return;
  pchain_set_update_flags(c, 1);
  if (g_AreaState.area != kChainArea) return;
  if (CollisionWorld* world = collision_world_get())
    for (const CollisionGroupMove& g : world->groups)
      if (g.moving) {
        pchain_translate(c, Vec4{g.delta.x, g.delta.y, g.delta.z, 1.0f});
        break;
      }
}

void react_heavy(GameObject* o) {
  // Needs both negative hit points and the finishing flag. A killing hit without the flag takes
  // em01's slot 9, as a hit that does not kill does.
  if (static_cast<ActorObject*>(o)->hp < 0 && (hit_flags(o) & kFlagFinishing)) {
    if (o->step == 0) chains_settle(o);
    enemy_act_down_die(o);
    return;
  }
  em01_slot<9>(o);
}

// Reached from reaction slot 13 and from react_attr for class 6. The flying part needs one of the
// two attack ids and the finish option; failing either, em01's slot 13 runs.
void dismember(GameObject* o) {
  const uint8_t id = hit_attack_id(o);
  if ((id == kLimbAttackA || id == kLimbAttackB) && enemy_option_finish_effect())
    enemy_act_part_fly_death(o, &kPartFly);
  else
    em01_slot<13>(o);
}

// Class 9 goes to the lying death without a look at the hit points. Classes 6 and 9 are also among
// those that bar a split in em32_split_chance.
void react_attr(GameObject* o) {
  switch (hit_attr_class(o)) {
    case 6:
      dismember(o);
      break;
    case 9:
      if (o->step == 0) chains_settle(o);
      enemy_act_down_die(o);
      break;
    default:
      em01_slot<12>(o);
      break;
  }
}

void react_struck(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->parameter == 0) {
    const Em32Work* w = em32_work(e);
    // motion_bit, stored by seq_after and cleared by hit_begin, picks motion 149 when set and 148
    // otherwise. Without work memory it is 148.
    act::motion_start(e, w != nullptr && w->motion_bit ? kStruckMotionAlt : kStruckMotion, 3, 0,
                      act::kModeRoot);
    e->busy = 1;
    e->hit_state = act::kHsReaction;
    e->parameter = 1;
    return;
  }
  if (act::motion_advance(e)) act::finish(e);
}

constexpr ActMotionThink kStandUp{24, 1, 0, 0, 0x200, 200, 200};
constexpr ActAppear kRise{24, {1, 0, 0}, 0x200, 200, 250, 250, 50};
constexpr ActAppear kSink{24, {1, 0, 0}, 0x200, 200, 250, 250, 130};

// These wrappers reduce each routine to a plain GameObject* step, the form that appearing and the
// step tables take.
void stand_up(GameObject* o) { enemy_act_motion_think(o, &kStandUp); }
void rise(GameObject* o) { enemy_act_appear(o, &kRise); }
void sink(GameObject* o) { em32_appear_sink(o); }
void drop(GameObject* o) { em01_drop_in(o); }
void leap(GameObject* o) { em01_leap_in(o); }
void burst(GameObject* o) { em01_leap_in_burst(o); }
void rise_fade(GameObject* o) { em32_rise_in(o); }
void wake(GameObject* o) { em32_wake_in(o); }

using em01::appearing;

constexpr EnemyStep kStand0[] = {stand, sequence, unfold};
constexpr EnemyStep kWalk0[] = {walk, sequence};
constexpr EnemyStep kAttack0[] = {em01_slot<0>, sequence, throw_step};
// The position is the reaction number, so an entry put in the middle would shift those after it.
// Slot 8 reuses em01's slot 0; slots 9, 12, 13 and 32 are em32's own, and the rest pass to em01's
// slot of the same number.
constexpr EnemyStep kReactions[38] = {
    em01_slot<0>,  em01_slot<1>,  em01_slot<2>,  em01_slot<3>,  em01_slot<4>,  em01_slot<5>,
    em01_slot<6>,  em01_slot<7>,  em01_slot<0>,  react_heavy,   em01_slot<10>, em01_slot<11>,
    react_attr,    dismember,     em01_slot<14>, em01_slot<15>, em01_slot<16>, em01_slot<17>,
    em01_slot<18>, em01_slot<19>, em01_slot<20>, em01_slot<21>, em01_slot<22>, em01_slot<23>,
    em01_slot<24>, em01_slot<25>, em01_slot<26>, em01_slot<27>, em01_slot<28>, em01_slot<29>,
    em01_slot<30>, em01_slot<31>, react_struck,  em01_slot<33>, em01_slot<34>, em01_slot<35>,
    em01_slot<36>, em01_slot<37>,
};
constexpr EnemyStep kAppear0[12] = {
    appearing<stand_up>, appearing<rise>,  appearing<sink>,      appearing<drop>,
    appearing<leap>,     appearing<leap>,  appearing<leap>,      appearing<rise_fade>,
    appearing<wake>,     appearing<burst>, appearing<burst>,     appearing<burst>,
};

const EnemyStepTable k32StandSteps = enemy_steps(kStand0);
const EnemyStepTable k32WalkSteps = enemy_steps(kWalk0);
const EnemyStepTable k32AttackSteps = enemy_steps(kAttack0);
const EnemyStepTable k32ReactionSteps = enemy_steps(kReactions);
const EnemyStepTable k32AppearSteps = enemy_steps(kAppear0);

void hit_begin(GameObject* o) {
  if (Em32Work* w = em32_work(o)) w->motion_bit = 0;
}
// The chance is rolled first, and em32_split then tests paired again for itself, so a call without
// the roll cannot split a pair twice.
void after_retaliate(GameObject* o) {
  if (em32_split_chance(o)) em32_split(o);
}
bool turn_round_end(GameObject* o) {
  const Em32Work* w = em32_work(o);
  // Only the clone's turn ends the pair. A clone that stays has is_clone cleared by em32_unpair,
  // so its later turns come out here.
  if (w == nullptr || !w->is_clone) return false;
  em32_unpair(o);
  // The decoy clone is freed: its step stops.
  return o->routine == kRoutineFree;
}
void seq_after(GameObject* o) {
  Em32Work* w = em32_work(o);
  MotionController* c = act::controller(o);
  if (w != nullptr && c != nullptr) w->motion_bit = c->flags & 1u;
}

}  // namespace

namespace em01 {
// The offsets tell em01's routines where their three runs lie in Em32Work, since em32's own fields
// sit between them. The entries go by position, so their order has to match Profile.
const Profile kEm32Profile{
    offsetof(Em32Work, seq), offsetof(Em32Work, move), offsetof(Em32Work, view),
    Em32Sequences, kEm32Sequences, Em32Bands, 21, 128,
    false, true, true, true, 0x407f007f,
    {&k32StandSteps, &k32WalkSteps, &k32AttackSteps, &k32ReactionSteps, &k32AppearSteps},
    hit_begin, after_retaliate, em32_flicker, turn_round_end, seq_after,
};
}  // namespace em01

// Step 0 starts the motion named by the sequence's first step; later calls advance it and act at
// set frames: lift at 20, release at 42, landing at 58.
void em32_throw(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em01Parts w = em01_parts(e);
  if (!w) return;
  if (e->step == 0) {
    w.s->seq_cur = w.s->seq_first;
    const SeqStep* s = em01_step_of(e, w.s->seq_cur);
    // With no step to play, busy is cleared and the step stays 0, so no motion is started and no
    // part thrown.
    if (s == nullptr || s->motion == kSeqEnd) {
      e->busy = 0;
      return;
    }
    act::motion_start(e, s->motion, s->blend, 0, s->start_flags);
    em01_motion_speed(e, 0);
    e->hit_param = s->hit_param;
    e->busy = s->busy;
    e->hit_state |= kHsAirborne;
    e->step = 1;
    return;
  }
  // Advanced before the frame is read, so the tests below see the new frame. The end is kept in
  // ended, so that a frame event on the last call still runs.
  const bool ended = act::motion_advance(e);
  if (em01::layers(e) != nullptr) {
    const int32_t f = act::motion_frame(e);
    // These are tests for equality, so each event needs the motion to stop on its exact frame; a
    // frame passed over would lose the lift, the release or the landing.
    if (f == kThrowLift) {
      e->hit_state |= kHsAirborne;
      em01::lift_set(e, true);
    }
    // Turning toward the target stops at frame 20, so the heading is settled 22 frames before the
    // part is released.
    if (f < kThrowLift) obj_turn_toward(e, e->target_angle, em01::kTurnWhileMoving);
    if (f == kThrowRelease) wpa5_spawn(e);
    if (f == kThrowLand) e->hit_state &= ~kHsAirborne;
  }
  if (!ended) return;
  e->busy = 0;
  em01::lift_set(e, false);
}

void em32_appear_sink(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Done before enemy_act_appear2 runs, so that the part is already hidden and the flag set for
  // the first step of the appearance.
  if (e->step == 0) {
    e->flags |= kObjSinking;
    em01::part_show(e, kSinkPart, false);
  }
  enemy_act_appear2(e, &kSink);
  // The rise marks the body with 0x4 alone.
  if (e->body_flags & kBodyRising) e->body_flags = (e->body_flags & ~kBodyRising) | kBodySinkRising;
  // The state is read after the call above, so the clean-up comes in the same call in which the
  // appearance moves on to another state. It undoes what step 0 set: the flag goes and the part is
  // shown again.
  if (e->state != em01::kStateAppear) {
    e->body_flags &= ~kBodySinkRising;
    e->flags &= ~kObjSinking;
    em01::part_show(e, kSinkPart, true);
  }
}

void em32_rise_in(GameObject* o) { em01::rise_in(o, true, 0x407f007f); }
void em32_wake_in(GameObject* o) { em01::wake_in(o, 0x407f007f); }
