// em16: em15's plan with its own choice, its charge and the attack look (part 10 shown, part 11
// drawn translucent).
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/kinds/em15_internal.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/collision_probe.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/targeting.h"
#include "game/sound/sound_services.h"

using namespace em15;

namespace {

// Also handed to the dash helpers and kEm16Plan, so one value ties the dash steps to the sound the
// plan names.
constexpr uint32_t kLoopSe = 0x30001602;
constexpr uint32_t kLookPart = 10, kGlassPart = 11;
// Indexed by the state's parameter, 0 to 8. The hover and fly steps share the rows, so a change to
// row 0 alters the stand that em16_choose picks with parameter 0.
constexpr ActMotionMove kMoves[9] = {
    {0x18, 0, 0x100, 1},   {0x2a, 200, 0x100, 1}, {0x2a, 200, 0x100, 1},
    {0x2a, 200, 0x100, 1}, {0x22, 200, 0x100, 1}, {0x2a, 200, 0x100, 1},
    {0x22, 200, 0x100, 1}, {0x2a, 200, 0x100, 1}, {0x2a, 200, 0x100, 1},
};
constexpr ActMotion kSting{0x55, 0, 100};
constexpr Vec4 kDropOffset{0.0f, 0.0f, -25.0f, 1.0f};

void em16_think_idle(GameObject* o);
void em16_think(GameObject* o);
void em16_act_hover(GameObject* o);
void em16_act_fly(GameObject* o);
void em16_act_dash(GameObject* o);
void em16_act_sting(GameObject* o);
void em16_act_charge(GameObject* o);
void em16_act_drop_think(GameObject* o);
void em16_act_appear(GameObject* o) { enemy_act_appear(o, &kAppear); }
void em16_act_appear2(GameObject* o) { enemy_act_appear2(o, &kAppear2); }
// The two emerge steps differ in their second argument and in the base added to place_param: with
// place_param 3, this one passes 2307 and em16_act_emerge_b passes 643.
void em16_act_emerge_a(GameObject* o) {
  em15_emerge_at_pickup(o, 0, 1, 0x54, 2304u + enemy_of(o)->place_param);
}
void em16_act_emerge_b(GameObject* o) {
  em15_emerge_at_pickup(o, 1, 1, 0x54, 640u + enemy_of(o)->place_param);
}
void em16_act_perch(GameObject* o) { perch(o, 0x27); }
void em16_act_leave(GameObject* o) { leave(o, false); }
void em16_act_face(GameObject* o) { face(o, 0xd2, true); }

constexpr EnemyStep kThinks[4] = {em16_think_idle, em16_think, em16_think, em16_think};
// Sub-mode 1's slot holds the fly step; em16 never thinks in it (its appearances end in 0).
constexpr EnemyStep kChoices[2] = {em16_choose, em16_act_fly};
// A step's place in its table is its sub-state number. em16_choose passes plain 0 and 1 for the
// sting and the charge, so reordering kAttack would swap them without any compile error.
constexpr EnemyStep kStand[] = {em16_act_hover};
constexpr EnemyStep kMove[] = {em16_act_fly, em16_act_dash};
constexpr EnemyStep kAttack[] = {em16_act_sting, em16_act_charge};
constexpr EnemyStep kAppearSteps[] = {em16_act_drop_think, em16_act_appear, em16_act_appear2,
                                      em16_act_emerge_a, em16_act_emerge_b};
constexpr EnemyStep kSpecial[] = {em16_act_perch, em16_act_leave, em16_act_face};

constexpr StateSteps kStates{steps(kStand), steps(kMove), steps(kAttack), steps(kAppearSteps),
                             steps(kSpecial)};
void states(EnemyObject* e) { run_states(e, kStates); }

// The attack look, or (off) part 10 hidden and part 11 opaque.
void attack_look(EnemyObject* e, bool on) {
  Model* m = e->model.get();
  if (m == nullptr || kGlassPart >= m->part_count) return;
  if (on) {
    model_part(m, kLookPart)->flags &= ~kPartHidden;
    model_part_set_translucent(m, kGlassPart);
  } else {
    model_part(m, kLookPart)->flags |= kPartHidden;
    model_part_clear_translucent(m, kGlassPart);
  }
}

void em16_think_idle(GameObject* o) { think_idle(o); }
void em16_think(GameObject* o) { think(o, steps(kChoices)); }

}  // namespace

// Runs a list of tests in which the first that passes sets the state, so their order is their
// priority. The random draws sit behind cheaper distance tests where they can, so the number of
// words drawn depends on the distance.
void em16_choose(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Cleared on each choice and set again only by the two attack branches, so the attack look lasts
  // until the next choice.
  attack_look(e, false);
  const float d = e->target_distance;
  // Here kind_bits is a countdown, not a set of flags. It drops by one per choice, stops at 0, and
  // holds back the on-screen leave further down until then.
  if (e->kind_bits != 0) --e->kind_bits;
  if (dead(e)) return enemy_state_set(e, kStateSpecial, kSubLeave);
  if (d < 100.0f && (rnd() & 3) == 0 && wall_ahead(e))
    return enemy_state_set(e, kStateSpecial, kSubPerch);
  if ((rnd() & 15) == 0) return enemy_state_set(e, kStateStand, 0, 0);
  // Every path in this block returns, so the tests after it only see distances of 100 or more.
  // When close_glide returns true, no attack is set here.
  if (d < 100.0f) {
    if (!close_glide(e)) {
      attack_look(e, true);
      enemy_state_set(e, kStateAttack, 0);
    }
    return;
  }
  // The parameter, 10 to 13, is the number of charge loops. A draw whose low bits are 2 gives 12.
  if (d > 450.0f && d < 500.0f && (rnd() & 3) == 0) {
    attack_look(e, true);
    return enemy_state_set(e, kStateAttack, 1, uint8_t(10 + (rnd() & 3)));
  }
  if (d < 500.0f && (rnd() & 31) == 0) return enemy_state_set(e, kStateSpecial, kSubFace);
  if (!blocked(e, int32_t(e->target_angle) + 0x800, 500.0f))
    return enemy_state_set(e, kStateMove, kSubDash);
  if (e->kind_bits == 0 && d < 300.0f && on_screen(e))
    return enemy_state_set(e, kStateSpecial, kSubLeave);
  // The heading is tested in the same steps of 512 that em16_act_fly uses, so the direction found
  // open is the one flown.
  const uint8_t h = direction();
  if (!blocked(e, int32_t(e->target_angle) + h * 512, 80.0f))
    return enemy_state_set(e, kStateMove, kSubFly, h);
  // Last resort, taken without another blocked test so that some state is always set. It differs
  // from the direction just refused: 4 becomes 1, and any other becomes 4.
  enemy_state_set(e, kStateMove, kSubFly, h == 4 ? 1 : 4);
}

namespace {

void em16_act_hover(GameObject* o) {
  enemy_act_motion_move(o, &kind_record(kMoves, o->parameter), 0);
}

void em16_act_fly(GameObject* o) {
  fly(o, kMoves, 9, int16_t(o->parameter * 512), 0x3d001602);
}

void em16_act_dash(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // When dash_open returns true the motion work is skipped for this call, but the move below still
  // runs. Step 2 holds until dash_countdown moves it on; the other steps release busy when their
  // motion ends.
  if (!dash_open(o, kLoopSe)) {
    if (e->step == 2) {
      act::motion_advance(o);
      dash_countdown(o, kLoopSe);
    } else if (act::motion_advance(o)) {
      e->busy = 0;
    }
  }
  move_ahead(o, e->step == 3 ? 4.0f : 8.0f);
}

void em16_act_sting(GameObject* o) { enemy_act_motion(o, &kSting); }

void em16_act_charge(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (e->step) {
    case 0:
      attack_start(o, 0x50, 1, 8);
      break;
    case 1:
      if (act::motion_advance(o)) {
        act::motion_start(o, 0x51, 0, 0, kMode);
        e->step = 2;
      }
      break;
    case 2:
      move_ahead(o, 4.0f);
      if (act::motion_advance(o)) {
        // A parameter of 10 plays motion 0x51 ten times: once from step 1 and nine times from the
        // restart below. The test against 0 keeps the count from wrapping, so a parameter of 0
        // still plays one loop.
        if (e->parameter > 0) --e->parameter;
        if (e->parameter == 0) {
          act::motion_start(o, 0x52, 0, 0, kMode);
          e->step = 3;
        } else {
          act::motion_start(o, 0x51, 0, 0, kMode);
        }
      }
      break;
    default:
      attack_end(o);
      break;
  }
  // Outside the switch, so the turn toward the target goes on through the wind-up, the loops and
  // the end.
  obj_turn_toward(o, e->target_angle, 30);
}

void em16_act_drop_think(GameObject* o) { drop_think(o); }

}  // namespace

namespace em15 {
const Plan kEm16Plan{kLoopSe, 0xd6, 0xf00ff, 0x30ff81, 0x1f001100, 30.0f, 10.0f, 25.0f,
                     false, kThinks, states, &kDropOffset};
}  // namespace em15

// Both entry points pass the same plan, so a change to it reaches set-up and stepping together.
void em16_init(GameObject* o) { em15::init(o, kEm16Plan); }
void em16_main(GameObject* o) { em15::main(o, kEm16Plan); }
