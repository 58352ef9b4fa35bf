// em08's main, its think with the sight test and its choice.
#include "base/rand.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/kinds/em08.h"
#include "game/enemy/kinds/em08_common.h"
#include "game/enemy/kinds/em08_internal.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_shared.h"
#include "game/object/targeting.h"

namespace {

constexpr uint32_t kKeyDust = 0x40;
constexpr uint8_t kWalkCircle = 4;
// The 0x8000 bit is combined with a joint number, so sight runs from joint 11 of the enemy to the
// root of the target.
constexpr uint16_t kSightJoint = 0x8000 | 11, kRootJoint = 0x8000;
constexpr float kSightFar = 600.0f, kSightStep = 100.0f;
constexpr uint8_t kStanding = 3;
constexpr int32_t kReachWindow = 284;
constexpr float kReach = 250.0f;

// The members share one type and are filled by position, so swapped tables would still compile;
// keep the order stand, walk, attack, reactions, appear.
constexpr em08::StateTables kTables{enemy_steps(Em08Stand), enemy_steps(Em08Walk),
                                   enemy_steps(Em08Attack), enemy_steps(Em08Reactions),
                                   enemy_steps(Em08Appear)};

// Indexed by think_mode: 0 picks the appearance, and 1 to 3 all think the same way.
constexpr EnemyStep kThinks[4] = {em08::think_idle, em08_think, em08_think, em08_think};

bool sight_blocked(EnemyObject* e, GameObject* t) {
  Vec4 from = e->position, to = t->position;
  if (e->model.get() != nullptr) joint_world_position(e, kSightJoint, &from);
  if (t->model.get() != nullptr) joint_world_position(t, kRootJoint, &to);
  return enemy_segment_blocked(from, to, 0) != 0;
}

void combo(GameObject* o) { em08::attack_state(o, 1); }
void throw_blade(GameObject* o) { em08::attack_state(o, 2); }
void circle(GameObject* o) { em08::walk(o, kWalkCircle); }
void walk1(GameObject* o) { em08::walk(o, 1); }

}  // namespace

// The order matters. A hit that takes over suppresses thinking for the frame, and a state chosen
// by either runs its first step in the same call. The dust key is read last, after run_state has
// had its chance to advance the motion.
void em08_main(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (em08_hit_step(e) == 0 && e->busy == 0) kind_call(kThinks, e->think_mode, e);
  obj_push_step(e);
  em08::run_state(e, kTables);
  if (act::motion_keys(e) & kKeyDust) fx12_spawn_k86(&e->position, 0);
}

int32_t em08_hit_step(GameObject* o) { return em08::hit_step(o, false); }

void em08_think(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  act::shape_standing(e, 8);
  GameObject* t = e->target.get();
  // Looks for a target when there is none, when the current one's class is below 3, and otherwise
  // about one time in eight. The pointer is read again afterwards because the update may change or
  // clear it.
  if (t == nullptr || (rand_int32() & 7) == 0 || t->target_class < kStanding) target_update(e);
  t = e->target.get();
  if (t == nullptr) {
    em08::stand(e);
    return;
  }
  if (sight_blocked(e, t)) {
    // The limit is drawn anew each time, from 600 to 1300. At distance 900 the draws 0, 1 and 2
    // give up and stand, while the other five go on along the route.
    if (e->target_distance > kSightFar + kSightStep * float(rand_int32() & 7)) {
      em08::stand(e);
      return;
    }
    kind_target_point_route(e);
    em08::walk(e, (rand_int32() & 3) != 0 ? 0 : kWalkCircle);
    return;
  }
  kind_target_point_on_target(e);
  em08_choose(e);
}

// Both limits are inclusive of the target's edge position: horizontal distance 250 still counts,
// and 284 is about 25 degrees. The combination asks again before each further cut.
bool em08_in_reach(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  return e->target_hdist <= kReach && obj_turn_step(e, e->target_angle, kReachWindow) == 0;
}

// Targets shared with others make it hold back. At bands 3 and 4, sharing of 2 or more rules out
// both the combination and the throw; with less, band 4 always attacks and band 3 does so half the
// time.
void em08_choose(GameObject* o) {
  const uint32_t sharing = target_count_sharing(o);
  switch (em08::band(o)) {
    case 1:
      if ((rand_int32() & 1) == 0)
        circle(o);
      else
        em08::stand(o);
      return;
    case 2:
      if ((rand_int32() & 3) == 0)
        em08::attack_state(o, 0, 4);
      else
        em08::stand(o);
      return;
    case 3:
      if (sharing >= 2)
        circle(o);
      else
        em08::choose_of_four(o, em08::stand, circle, combo, throw_blade);
      return;
    case 4:
      if (sharing <= 1)
        combo(o);
      else
        em08::choose_of_four(o, em08::stand, walk1, circle, circle);
      return;
    default:
      if ((rand_int32() & 3) != 0)
        em08::walk(o, em08::turns_left(o) ? 2 : 3);
      else
        circle(o);
      return;
  }
}
