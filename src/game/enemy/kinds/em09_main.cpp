// em09's main, its think and choice, and the water float.
#include "base/rand.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/kinds/em08_common.h"
#include "game/enemy/kinds/em09.h"
#include "game/enemy/kinds/em09_internal.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/object_shared.h"
#include "game/part/part.h"
#include "game/stage/water.h"
#include "sdk/vu0_math.h"

namespace {

constexpr float kUnderSurface = 17.0f;
constexpr uint8_t kWalkCircle = 4;

// The order is the state number: stand 0, walk 1, attack 2, reactions 3, appear 4. The state_set
// and attack_state calls below rely on it.
constexpr em08::StateTables kTables{enemy_steps(Em09Stand), enemy_steps(Em09Walk),
                                   enemy_steps(Em09Attack), enemy_steps(Em09Reactions),
                                   enemy_steps(Em09Appear)};

constexpr EnemyStep kThinks[4] = {em08::think_idle, em09_think, em09_think, em09_think};

// The position (w = 1, a unit sphere) wholly inside the view.
bool on_screen(const GameObject* o) { return Vu0SphereNotInsideClipPlanes(o->position) == 0; }

// Off screen the throw is never started and the caller's substitute runs instead, so one of the
// two actions is always set.
void throw_or(GameObject* o, em08::Choice otherwise) {
  if (on_screen(o))
    em08::attack_state(o, 1);
  else
    otherwise(o);
}
void weave(GameObject* o) { enemy_state_set(o, 1, 1); }
void throw_or_weave(GameObject* o) { throw_or(o, weave); }
void circle(GameObject* o) { em08::walk(o, kWalkCircle); }
void walk1(GameObject* o) { em08::walk(o, 1); }
void attack(GameObject* o) { em08::attack_state(o, 0, 0); }

// Reads the state that is still running, so it must be asked before a new one is set. The
// sub-state test keeps out the weave, which is also state 1.
bool after_circling(const GameObject* o) {
  return o->state == 1 && o->sub_state == 0 && o->parameter == kWalkCircle;
}

}  // namespace

void em09_main(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // The hit step comes first, so a hit that takes over also suppresses this frame's think. An
  // action chosen here is run by run_state in the same call, and the water float comes last to
  // correct the height the state has left.
  if (em09_hit_step(e) == 0 && e->busy == 0) kind_call(kThinks, e->think_mode, e);
  obj_push_step(e);
  em08::run_state(e, kTables);
  em09_water_float(e);
}

int32_t em09_hit_step(GameObject* o) { return em08::hit_step(o, true); }

void em09_water_float(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Clearing the flag here turns the floor probe back on, should an earlier frame have set it
  // before kind_bits changed.
  if (e->kind_bits != 0 || water_surface_list() == nullptr) {
    e->coll_flags &= ~act::kCollNoFloor;
    return;
  }
  // On a stage with water the floor probe stays off everywhere: the enemy keeps its height.
  e->coll_flags |= act::kCollNoFloor;
  const float level = water_level_at(e->position);
  // Only an enemy below the surface is moved, up or down, to 17 under it. With the level at 100, a
  // y of 40 or 90 becomes 83, while 120 is left alone.
  if (level != kNoWater && level > e->position.y) e->position.y = level - kUnderSurface;
}

void em09_think(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->body_flags &= ~act::kBodyNoPush;
  act::shape_lying(e, 0);
  em09_choose(e);
}

// Picks the next action from the distance band and a random draw. In bands 2 to 4 attack fills two
// of the four places given to choose_of_four.
void em09_choose(GameObject* o) {
  switch (em08::band(o)) {
    case 1:
      if (rand_int32() & 1)
        throw_or(o, em08::stand);
      else
        circle(o);
      return;
    case 2:
      em08::choose_of_four(o, em08::stand, throw_or_weave, attack, attack);
      return;
    case 3:
      em08::choose_of_four(o, em08::stand, circle, attack, attack);
      return;
    case 4:
      // After circling, seven draws in eight go straight to the attack; the eighth falls through
      // to the usual four. The random number is drawn only when the enemy was circling.
      if (after_circling(o) && (rand_int32() & 7) != 0)
        attack(o);
      else
        em08::choose_of_four(o, em08::stand, walk1, attack, attack);
      return;
    default:
      // Any other band closes in: half the time by the weave, otherwise by walk 2 or 3 depending
      // on turns_left.
      if (rand_int32() & 1)
        em08::walk(o, em08::turns_left(o) ? 2 : 3);
      else
        weave(o);
      return;
  }
}
