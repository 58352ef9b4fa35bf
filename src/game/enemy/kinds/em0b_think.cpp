// em0b's think modes and its choice of the next action by distance, attacker slot and the side
// the target stands on.
#include <cmath>

#include "base/rand.h"
#include "class/c_system.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/kinds/em0b_internal.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/collision_probe.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/targeting.h"
#include "game/player/character_records.h"
#include "sdk/vu0_math.h"

namespace em0b {

uint32_t rnd() { return rand_int32(); }

}  // namespace em0b

namespace {

using namespace em0b;

constexpr float kViewMargin = 150.0f;
constexpr float kHeightLimit = 250.0f;
constexpr int32_t kFrontWindow = 0x31c, kBackWindow = 0x1c7, kFarTurn = 0x555,
                  kNearTurn = 0x155;
constexpr uint8_t kTargetStanding = 3;
constexpr uint32_t kTargetReacting = 0x8;
constexpr float kProbeLength = 300.0f;
constexpr uint16_t kJointTranslation = 0x8000;

enum Facing { kFront, kBack, kSide2, kSide3 };

void stand(EnemyObject* e, uint8_t p) { enemy_state_set(e, kStateStand, 0, p); }
void stand_random(EnemyObject* e) { stand(e, uint8_t(rnd() & 3)); }
void walk(EnemyObject* e, uint8_t p) { enemy_state_set(e, kStateMove, kSubWalk, p); }
void turn(EnemyObject* e, uint8_t p) { enemy_state_set(e, kStateMove, kSubTurn, p); }
void strafe(EnemyObject* e) { enemy_state_set(e, kStateMove, kSubStrafe); }
void single(EnemyObject* e, uint8_t p) { enemy_state_set(e, kStateAttack, kSubSingle, p); }
void combination(EnemyObject* e, uint8_t p) {
  enemy_state_set(e, kStateAttack, kSubCombination, p);
}
void turn_attack(EnemyObject* e, uint8_t p) { enemy_state_set(e, kStateAttack, kSubTurnAttack, p); }

// Thinking runs once busy has dropped, and the state fields still hold the action that just ended,
// so this asks what the enemy did last.
bool word_is(const EnemyObject* e, uint8_t state, uint8_t sub, uint8_t param) {
  return e->state == state && e->sub_state == sub && e->parameter == param;
}

uint32_t target_hit_state(GameObject* t) {
  if (t == nullptr) return 0;
  if (t->class_id == 0 || t->class_id == 1) return pl_block_of(t)->hit_state;
  if (t->class_id == 2) return enemy_of(t)->hit_state;
  return 0;
}

// An enemy target below level 3, such as an em0b still in its entrance, makes em0b_think look for
// another. Targets of other classes never count as low.
bool target_low(const EnemyObject* e) {
  GameObject* t = e->target.get();
  return t != nullptr && t->class_id == 2 && enemy_of(t)->target_level < kTargetStanding;
}

// A turn step of 0 means the angle lies within the given window. Front is tested first, then the
// opposite direction; what remains is split by the sign of the step with a window of 1.
Facing facing_of(const EnemyObject* e) {
  const int32_t a = e->target_angle;
  if (obj_turn_step(e, a, kFrontWindow) == 0) return kFront;
  if (obj_turn_step(e, a + act::kHalfTurn, kBackWindow) == 0) return kBack;
  return obj_turn_step(e, a, 1) > 0 ? kSide3 : kSide2;
}

// Handles a target within 300. Only slot 0 attacks from here; the others wait, or half the time
// play walk 2 when touching something.
void close_in(EnemyObject* e, uint8_t slot, bool on_screen, int32_t t_near) {
  if (slot != 0) {
    const bool touching = collision_wall_contact(e->body.get()) != 0 || e->coll_hit != 0;
    if (touching && (rnd() & 1))
      walk(e, 2);
    else
      stand(e, 4);
    return;
  }
  // After a move or an attack it pauses half the time. After a stand or a reaction it goes
  // straight on to attack, so pauses don't follow one another.
  if (e->state != kStateStand && e->state != kStateReaction && (rnd() & 1) == 0) {
    stand(e, 4);
    return;
  }
  if (t_near != 0) {
    single(e, t_near >= 0 ? 2 : 1);
    return;
  }
  // Five draws in eight give the plain single attack 0, and the other three give one special
  // choice each.
  switch (rnd() & 7) {
    case 0:
      combination(e, uint8_t(2 + (rnd() & 3)));
      break;
    case 1:
      single(e, 4);
      break;
    case 2:
      combination(e, on_screen ? 1 : 0);
      break;
    default:
      single(e, 0);
      break;
  }
}

// Picks by distance band, farthest first, so each test relies on the ones above having failed.
// em0b_choose already sends slots 0 and 1 walking beyond 1000, which leaves the first two bands to
// later slots.
void choose_front(EnemyObject* e, float d, uint8_t slot, bool on_screen, int32_t t_near) {
  if (d > 2000.0f) {
    stand_random(e);
  } else if (d > 1000.0f) {
    switch (rnd() & 3) {
      case 0:
        stand_random(e);
        break;
      case 1:
        walk(e, 0);
        break;
      default:
        strafe(e);
        break;
    }
  } else if (d > 600.0f) {
    const int32_t hp = e->hp, max = e->hp_max;
    if (slot > 1)
      strafe(e);
    else if (hp < max / 2 || hp > 3 * (max / 4))
      combination(e, on_screen ? 1 : 0);
    else
      strafe(e);
  } else if (d > 450.0f) {
    if (slot <= 1)
      combination(e, on_screen ? 1 : 0);
    else if (word_is(e, kStateMove, kSubWalk, 2))
      stand(e, 0);
    else
      walk(e, 0);
  } else if (d > 300.0f) {
    if (slot == 0)
      single(e, 4);
    else if (rnd() & 1)
      stand(e, 4);
    else if (t_near == 0)
      single(e, 4);
    else
      walk(e, 4);
  } else {
    close_in(e, slot, on_screen, t_near);
  }
}

// Two hits since the last attack at under 250 are answered with a turn attack. Otherwise a wide
// angle takes a large turn, and a narrower one a small turn or, between 200 and 700, a combination
// half the time.
void choose_side(EnemyObject* e, float d, bool on_screen, int32_t t_far, bool side3) {
  if (hits_since_attack(e) >= 2 && d < 250.0f) {
    turn_attack(e, side3 ? 2 : 3);
  } else if (t_far != 0) {
    turn(e, side3 ? 3 : 2);
  } else if (d > 200.0f && d < 700.0f && ((frand_step(g_System.fast_random[0]) >> 8) & 1)) {
    combination(e, on_screen ? 1 : 0);
  } else {
    turn(e, side3 ? 1 : 0);
  }
}

}  // namespace

void em0b_think_start(GameObject* o) {
  // The low four bits pick the entry of kAppearSteps; the high four are left for wait_flag to
  // read.
  enemy_state_set(o, kStateAppear, enemy_of(o)->spawn_mode & 15);
}

// Settles the target and the point to head for, then leaves the action to em0b_choose. Only
// attacker slots 0 to 2 get that far; the rest stand.
void em0b_think(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (target_slot_index(e) > 2) {
    stand_random(e);
    return;
  }
  if (e->target.get() == nullptr || (rnd() & 7) == 0 || target_low(e)) target_update(e);
  // target_update may have found nothing, so the target is tested again before use.
  if (e->target.get() == nullptr) {
    stand_random(e);
    return;
  }
  if (enemy_los_blocked(e)) {
    // With the view blocked, the target point is moved onto a route and the enemy walks there.
    // Once the view is clear it must go back onto the target, because em0b_choose takes its height
    // from that point.
    kind_target_point_route(e);
    walk(e, 0);
    return;
  }
  kind_target_point_on_target(e);
  em0b_choose(e);
}

void em0b_choose(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const Vec4* p = e->target_point.get();
  if (p == nullptr || std::fabs(p->y - e->position.y) > kHeightLimit) {
    stand_random(e);
    return;
  }
  // Tests a sphere of radius 150 around the enemy rather than its bare position.
  const bool on_screen =
      Vu0SphereNotInsideClipPlanes(
          Vec4{e->position.x, e->position.y, e->position.z, kViewMargin}) == 0;
  const float d = e->target_hdist;
  const uint8_t slot = target_slot_index(e);
  if (slot <= 1 && d > 1000.0f) {
    walk(e, 0);
    return;
  }
  const Facing facing = facing_of(e);
  const int32_t t_far = obj_turn_step(e, e->target_angle, kFarTurn);
  const int32_t t_near = obj_turn_step(e, e->target_angle, kNearTurn);
  // Follow-up to combination 1 on a target still close in front and not reacting. It probes 300
  // ahead from the model's joint and uses single 5 only if no wall is there; otherwise it plays
  // walk 2.
  if (on_screen && facing == kFront && !(target_hit_state(e->target.get()) & kTargetReacting) &&
      d < 500.0f && word_is(e, kStateAttack, kSubCombination, 1)) {
    Vec4 at = e->position;
    joint_world_position(e, kJointTranslation, &at);
    if (enemy_probe_wall(at, int16_t(e->angles.y), kProbeLength))
      walk(e, 2);
    else
      single(e, 5);
    return;
  }
  // Half the time a strafe is followed by another, and act_strafe then changes sides.
  if (facing != kFront && e->state == kStateMove && e->sub_state == kSubStrafe && (rnd() & 1)) {
    strafe(e);
    return;
  }
  switch (facing) {
    case kFront:
      choose_front(e, d, slot, on_screen, t_near);
      break;
    // With the target behind, slot 0 answers three or more hits at close range with a turn attack
    // and otherwise turns round, using turn 4 once in 32. Other slots strafe.
    case kBack:
      if (slot == 0 && hits_since_attack(e) >= 3 && d < 250.0f)
        turn_attack(e, 4);
      else if (slot == 0)
        turn(e, (rnd() & 31) == 0 ? 4 : 5);
      else
        strafe(e);
      break;
    case kSide2:
      choose_side(e, d, on_screen, t_far, false);
      break;
    case kSide3:
      choose_side(e, d, on_screen, t_far, true);
      break;
  }
}
