// em05's reaction table (state 3, by reaction code), its own reaction steps and its rise out of
// the ground.
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_special.h"
#include "game/enemy/core/em04_em05_common.h"
#include "game/enemy/kinds/em05_internal.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/obj_angle_heading.h"

namespace {

using namespace em05;

constexpr uint16_t kObjShown = 0x42;
constexpr uint32_t kCollNoPush = 0x2;
constexpr uint32_t kFlagFront = 0x100;
constexpr uint8_t kThrow99 = 0x63, kThrow100 = 0x64;

// Indexed by hit side. Side 1 is the odd one out here and in kKnockdown: it uses motion 0xdd where
// the others use 0xde.
constexpr ActFlinch kFlinch[4] = {
    {0xdb, 2, 6, 0xde, 6, 45, 8, 4},
    {0xdc, 2, 6, 0xdd, 0, 0, 8, 4},
    {0xd9, 2, 6, 0xde, 6, 45, 8, 4},
    {0xda, 2, 6, 0xde, 6, 45, 8, 4},
};
constexpr ActFlinch kFlinchShield{0xdf, 2, 6, 0xde, 6, 45, 8, 4};
constexpr ActKnockdown kKnockdown[4] = {{0xde, 0, 0xc2, 60, 8, 4},
                                        {0xdd, 1, 0xc3, 60, 8, 4},
                                        {0xde, 0, 0xc2, 60, 8, 4},
                                        {0xde, 0, 0xc2, 60, 8, 4}};
// Indexed by the parameter that em05_react_heavy picks on its first step.
constexpr ActBlownLedge kBlown[3] = {
    {0xe0, 0xe1, 0xe2, 0x00, 0xc2, 0x00, 0xe3, 0x00, 0xc2, 0x0d, 0xe4, 0x01, 0xc3, 60},
    {0xe5, 0xe6, 0xe7, 0x01, 0xc3, 0x00, 0xe8, 0x00, 0xc2, 0x0d, 0xe9, 0x00, 0xc2, 60},
    {0xea, 0xeb, 0xe2, 0x00, 0xc2, 0x00, 0xef, 0x01, 0xc3, 0x0d, 0xff, 0xff, 0xff, 60},
};
// Row 0 pairs with 0xc2 and row 1 with 0xc3, the same pairing of 0 and 1 as in kKnockdown and
// kBlown.
constexpr ActDownMotion kDown[2] = {{0xec, 0xc2, 60}, {0xed, 0xc3, 60}};
constexpr ActHeld kHeld{0xee, 0xdc, 300};
constexpr ActStagger kStagger{0xee, 0xdb};
constexpr ActThrown kThrown[3] = {{0xf2, 0xc2}, {0xf3, 0xc2}, {0xf4, 0xc2}};
constexpr ActMotionFace kGuard{0xca, 10, 4};
constexpr ActLimbDeath kLimb{0xde, 0x09, 0x0a, {0x00, {0x0a, 0x0b}}, {0x07, {0x0a, 0x00}}, 0xe2};
constexpr ActLimbDeath kSplit[2] = {kLimb, kLimb};
// The rows differ in a single value, 0x07 against 0x0d in the last group; kRouting gives the
// second row to the shielded kind.
constexpr ActPartFlyDeath kPartFly[2] = {
    {0xe9, 14, 0, 7.0f, -0.93f, 0x09, 0x0a, {0x00, {0x0a, 0x0b}}, {0x07, {0x0a, 0x00}}},
    {0xe9, 14, 0, 7.0f, -0.93f, 0x09, 0x0a, {0x00, {0x0a, 0x0b}}, {0x0d, {0x0a, 0x00}}},
};
constexpr ActDeathMotion kDeathMotion{0xee, 2, 0, 30};
constexpr ActSwept kSwept{0x96, 2, 5, 30};
constexpr ActFlinchTurn kFlinchTurn{0xdc, 15};
constexpr ActReactTurn kReactTurn{{0xde, 0xde, 0x08, 0xdc}};
// The flinch record's two halves: behind, ahead.
constexpr ActKnockback kKnockback[2] = {{0xdb}, {0xde}};

bool dead(const GameObject* o) { return static_cast<const ActorObject*>(o)->hp < 0; }

// The mask keeps the side within the table's four rows.
void flinch(GameObject* o) { enemy_act_flinch(o, &kFlinch[hit_side(o) & 3]); }
void down_motion(GameObject* o) { enemy_act_down_motion(o, &kDown[enemy_of(o)->act_index & 1]); }
void held(GameObject* o) { enemy_act_held(o, &kHeld); }
void held2(GameObject* o) { enemy_act_held2(o, &kHeld); }
void knockback(GameObject* o) { enemy_act_knockback(o, kKnockback); }
void flinch_turn(GameObject* o) { enemy_act_flinch_turn(o, &kFlinchTurn); }
void react_turn(GameObject* o) { enemy_act_react_turn(o, &kReactTurn); }
void down_rise(GameObject* o) { enemy_act_down_rise(o); }
void guard(GameObject* o) { enemy_act_motion_face(o, &kGuard); }

void thrown(GameObject* o) {
  // The record is chosen once and kept in the parameter, so later frames use the same one. Attack
  // id 0x63 gives record 0, 0x64 gives 1 and any other id gives 2.
  if (o->step == 0) {
    const uint8_t id = hit_attack_id(o);
    o->parameter = id == kThrow99 ? 0 : id == kThrow100 ? 1 : 2;
  }
  enemy_act_thrown(o, &kind_record(kThrown, o->parameter));
}

// By kind: the two forms fly different parts.
constexpr em0405::Routing kRouting[2] = {
    {&kDeathMotion, &kSwept, &kPartFly[0], &kLimb, kSplit, &kStagger, em05_react_timed,
     em05_react_heavy, flinch},
    {&kDeathMotion, &kSwept, &kPartFly[1], &kLimb, kSplit, &kStagger, em05_react_timed,
     em05_react_heavy, flinch}};
// The attribute, special and down-hit reactions share their logic with another kind and differ
// through this table, which also names the steps they can hand over to.
const em0405::Routing& routing(const GameObject* o) { return kRouting[shielded(o) ? 1 : 0]; }

// Slots 34 and 35 are empty: the dispatcher runs slot 0 for them.
constexpr EnemyStep kReactions[34] = {
    flinch,           em05_react_timed,    em05_react_heavy,   down_motion,
    em05_react_timed, flinch,              held,               thrown,
    held2,            em05_react_down_hit, knockback,          flinch_turn,
    em05_react_attr,  em05_react_special,  react_turn,         flinch,
    flinch,           flinch,              flinch,             down_rise,
    flinch,           flinch,              flinch,             flinch,
    flinch,           flinch,              flinch,             flinch,
    flinch,           flinch,              flinch,             flinch,
    em05_react_part_hit, guard,
};

}  // namespace

namespace em05 {
// The extern declaration in em05_internal.h gives this const object external linkage; without it
// em05_main.cpp could not link to the table.
const EnemyStepTable kReactionSteps = enemy_steps(kReactions);
}  // namespace em05

void em05_react_timed(GameObject* o) {
  const uint8_t side = hit_side(o) & 3;
  // A living shielded enemy only flinches unless struck from side 1. For example, side 2 gives the
  // shield flinch while hp is 0 or more, and knockdown row 2 once hp is negative.
  if (shielded(o) && side != 1 && !dead(o))
    enemy_act_flinch(o, &kFlinchShield);
  else
    enemy_act_knockdown(o, &kKnockdown[side], 8, 0);
}

void em05_react_heavy(GameObject* o) {
  // Decided on the first step only, so the choice holds while the body flies and turns.
  if (o->step == 0) {
    const Vec4& from = o->last_hit.attacker_position;
    const bool outside = obj_turn_step_to_point(o, from.x, from.z, act::kFacingWindow) != 0;
    // The facing window is tested first. An attacker outside it gives record 1 even with
    // kFlagFront set; inside it, the flag chooses between 2 and 0.
    o->parameter = outside ? 1 : (hit_flags(o) & kFlagFront) ? 2 : 0;
  }
  enemy_act_blown_ledge(o, &kind_record(kBlown, o->parameter));
}

void em05_react_attr(GameObject* o) { em0405::react_attr(o, routing(o)); }
void em05_react_special(GameObject* o) { em0405::react_special(o, routing(o)); }
void em05_react_down_hit(GameObject* o) { em0405::react_down_hit(o, routing(o)); }
void em05_react_part_hit(GameObject* o) { em0405::react_part_hit(o, 0xcb); }

void em05_act_rise(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Written anew on every call, so the enemy cannot be hit during the whole rise; the last step
  // sets it back to 0.
  e->no_hit_frames = 1;
  switch (e->step) {
    case 0:
      act::motion_start(e, 0x04, 0, 0, act::kModeRoot);
      // The children get the same bits in the same frame, so attached parts do not lag behind the
      // body. Empty slots are skipped.
      e->flags |= kObjShown;
      for (auto& slot : e->children)
        if (GameObject* child = slot.get()) child->flags |= kObjShown;
      // Stays set through both motions and is taken off in the last step, together with the return
      // to the standing shape.
      e->coll_flags |= kCollNoPush;
      act::shape_lying(e, 0);
      // Keeps em05_main from thinking until the rise is over.
      e->busy = 1;
      e->step = 1;
      break;
    case 1:
      if (!act::motion_advance(e)) break;
      // The second motion starts only when the first has ended, and its own end leads to the
      // default case.
      act::motion_start(e, 0x01, 0, 0, act::kModeRoot);
      e->step = 2;
      break;
    default:
      if (!act::motion_advance(e)) break;
      e->body_flags &= ~act::kBodyNoPush;
      e->coll_flags &= ~kCollNoPush;
      act::shape_standing(e, 10);
      // Must happen before busy is released. In mode 0 the next think would be em05_think_idle,
      // which would start the appearance again.
      enemy_think_set(e, 1);
      e->target_level = act::kTargetStanding;
      // Cancels the 1 written at the top of this same call.
      e->no_hit_frames = 0;
      e->busy = 0;
      enemy_state_set(e, kStateStand);
      break;
  }
}
