// em04's reaction table (state 3, by reaction code) and its own reaction steps.
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_special.h"
#include "game/enemy/core/em04_em05_common.h"
#include "game/enemy/kinds/em04_internal.h"
#include "game/enemy/core/kind_common.h"

namespace {

using namespace em04;

// Maps reaction codes to steps and supplies the motion records they play. The hit step stores the
// code as sub_state, and state 3 uses it to index kReactions on each call. Most entries hand a
// record to a common routine, while the attribute, special and down-hit steps pass kRouting so
// that shared code can use em04's records and steps. Steps that choose a row at step 0 keep it in
// parameter for the calls that follow.
constexpr uint32_t kFlagFront = 0x100;
constexpr uint8_t kThrow99 = 0x63, kThrow100 = 0x64;

constexpr ActFlinch kFlinch[4] = {
    {0x80, 6, 15, 0x84, 0, 0, 15, 8},
    {0x81, 0, 15, 0x85, 0, 0, 15, 8},
    {0x82, 0, 15, 0x84, 0, 0, 15, 8},
    {0x83, 0, 15, 0x84, 0, 0, 15, 8},
};
// The strong form's own flinch from the front and from behind.
constexpr ActFlinch kFlinchStrong[2] = {{0xa0, 6, 15, 0x84, 0, 0, 8, 4},
                                        {0xa1, 0, 15, 0x85, 0, 0, 8, 4}};
constexpr ActKnockdown kKnockdown[4] = {{0x84, 0, 0xc0, 30, 20, 8},
                                        {0x85, 1, 0xc1, 30, 20, 8},
                                        {0x96, 0, 0xc0, 30, 20, 8},
                                        {0x95, 0, 0xc0, 30, 20, 8}};
constexpr ActBlownLedge kBlown[3] = {
    {0x86, 0x87, 0x88, 0x00, 0xc0, 0x00, 0x89, 0x00, 0xc0, 0x0d, 0x8a, 0x01, 0xc1, 30},
    {0x8b, 0x8c, 0x8d, 0x01, 0xc1, 0x00, 0x8e, 0x00, 0xc0, 0x0d, 0x8f, 0x00, 0xc0, 30},
    {0x90, 0x91, 0x88, 0x00, 0xc0, 0x00, 0x89, 0x00, 0xc0, 0x0d, 0xff, 0xff, 0xff, 30},
};
constexpr ActLimbDeath kLimb{0x9b, 0x22, 0x09, {0x00, {0x00, 0x0a}}, {0xff, {0xff, 0xff}}, 0x88};
constexpr ActLimbDeath kSplit[2] = {kLimb, kLimb};
constexpr ActPartFlyDeath kPartFly{0x8f, 5, 0, 6.5f, -0.93f, 0x22, 0x09,
                                   {0x00, {0x00, 0x0a}}, {0xff, {0xff, 0xff}}};
constexpr ActDeathMotion kDeathMotion{0x92, 2, 0, 35};
constexpr ActSwept kSwept{0x84, 2, 0, 15};
constexpr ActFlinchTurn kFlinchTurn{0x81, 15};
constexpr ActReactTurn kReactTurn{{0x95, 0x96, 0x08, 0x81}};
constexpr ActHeld kHeld{0x92, 0x81, 300};
constexpr ActThrown kThrown[3] = {{0xad, 0xc0}, {0xae, 0xc0}, {0xaf, 0xc0}};
constexpr ActDownMotion kDown[2] = {{0x97, 0xc0, 30}, {0x98, 0xc1, 30}};
constexpr ActMotionFace kGuard{0xc8, 10, 4};
constexpr ActStagger kStagger{0x92, 0x80};
// The flinch record's two halves: behind, ahead.
constexpr ActKnockback kKnockback[2] = {{0x80}, {0x84}};

// An hp of exactly 0 still counts as alive, the same limit the hit step uses.
bool dead(const GameObject* o) { return static_cast<const ActorObject*>(o)->hp < 0; }

// The mask keeps the side inside the four rows.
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
  // The row is chosen once, at step 0, and kept in parameter, so a change in the hit record can't
  // switch motions halfway. Attack 99 gives row 0, 100 row 1, and any other id row 2.
  if (o->step == 0) {
    const uint8_t id = hit_attack_id(o);
    o->parameter = id == kThrow99 ? 0 : id == kThrow100 ? 1 : 2;
  }
  enemy_act_thrown(o, &kind_record(kThrown, o->parameter));
}

void knock_down(GameObject* o, uint8_t side) {
  enemy_act_knockdown(o, &kKnockdown[side & 3], 8, 0);
}

// The last three entries are em04's own steps, which gives the shared routines a way back to its
// timed, heavy and plain reactions.
constexpr em0405::Routing kRouting{&kDeathMotion, &kSwept, &kPartFly, &kLimb, kSplit, &kStagger,
                                   em04_react_timed, em04_react_heavy, flinch};

// The position is the reaction code, so entries can't be moved: codes 34 and 35 are the recover
// and counter codes set by the hit step. Codes without a step of their own hold flinch, which
// keeps the table free of null entries.
constexpr EnemyStep kReactions[36] = {
    flinch,           em04_react_timed,   em04_react_heavy,     down_motion,
    em04_react_timed, flinch,             held,                 thrown,
    held2,            em04_react_down_hit, knockback,           flinch_turn,
    em04_react_attr,  em04_react_special, react_turn,           em04_react_timed,
    flinch,           flinch,             flinch,               down_rise,
    flinch,           flinch,             flinch,               flinch,
    flinch,           flinch,             flinch,               flinch,
    flinch,           flinch,             flinch,               flinch,
    em04_react_part_hit, guard,           em04_react_recover,   em04_act_counter,
};

}  // namespace

namespace em04 {
// A const at namespace scope is private to its file unless an extern declaration comes first, so
// the header declaring it must stay included.
const EnemyStepTable kReactionSteps = enemy_steps(kReactions);
}  // namespace em04

void em04_react_timed(GameObject* o) {
  const uint8_t side = hit_side(o);
  // kFlinchStrong has two rows, so sides 2 and 3 must not reach it. They go to the knockdown, as
  // does a strong enemy whose hp is below 0.
  if (strong(o) && side <= 1 && !dead(o))
    enemy_act_flinch(o, &kFlinchStrong[side]);
  else
    knock_down(o, side);
}

void em04_react_heavy(GameObject* o) {
  if (o->step == 0) {
    const uint8_t side = hit_side(o) & 3;
    // The value 4 lies outside the sides 0 to 3 and marks a front-flagged blow from side 0, which
    // later calls turn into the third kBlown row. The same blow from side 1 stays 1.
    o->parameter = (hit_flags(o) & kFlagFront) && side == 0 ? 4 : side;
  }
  switch (o->parameter) {
    case 0:
    case 1:
      enemy_act_blown_ledge(o, &kBlown[o->parameter]);
      break;
    case 4:
      enemy_act_blown_ledge(o, &kBlown[2]);
      break;
    default:
      // Sides 2 and 3 have no blown record and are knocked down instead.
      knock_down(o, o->parameter);
      break;
  }
}

void em04_react_attr(GameObject* o) { em0405::react_attr(o, kRouting); }
void em04_react_special(GameObject* o) { em0405::react_special(o, kRouting); }
void em04_react_down_hit(GameObject* o) { em0405::react_down_hit(o, kRouting); }
void em04_react_part_hit(GameObject* o) { em0405::react_part_hit(o, 0xe8); }

// Plays three motions in a row, 0xdc, 0x8d and 0xc1, moving on as each one ends. Step 0 falls
// through to step 1, so the first motion is also advanced on the first call.
void em04_react_recover(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    act::motion_start(e, 0xdc, 8, 0, act::kModeRoot);
    e->hit_state |= act::kHsReaction;
    e->no_hit_frames = 1;
    e->act_index = 1;
    e->target_level = act::kTargetOffFeet;
    // A busy of 1 keeps em04_main from evading or thinking until the sequence is over.
    e->busy = 1;
    e->step = 1;
  }
  // Uses the step as it stood on entry, so the call that starts the last motion still passes 0 and
  // the next one passes 1.
  enemy_hit_state_by_motion(e, e->step >= 3 ? 1 : 0);
  const bool ended = act::motion_advance(e);
  switch (e->step) {
    case 1:
      if (!ended) break;
      act::motion_start(e, 0x8d, 0, 0, act::kModeRoot);
      e->step = 2;
      break;
    case 2:
      if (!ended) break;
      // Death is decided here, after the second motion, so an enemy killed by the blow goes
      // through the fall first and doesn't get the last motion.
      if (e->hp < 0) {
        act::death_path(e);
        break;
      }
      act::motion_start(e, 0xc1, 0, 0, act::kModeRoot);
      e->step = 3;
      break;
    case 3:
      // Both the motion and timer_b must have run out. Step 4 has no case, so finish is called
      // once.
      if (ended && e->timer_b == 0) {
        act::finish(e);
        e->step = 4;
      }
      break;
    default:
      break;
  }
}
