// em28's think modes: the sight step (the route on a blocked line, the attacker place and the
// weapon draw), the sub-modes near, far and drawn, and kind 0x33's own sub-mode with its pause
// counter. Each rule draws r = rand_real2 x 100 after its re-target and then its random words in
// the order its tests are written; a choice writes the whole state word.
#include "base/rand.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/kinds/em28.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/object/targeting.h"
#include "game/player/player_states.h"
#include "game/stage/area_state.h"

namespace {

// These numbers index kStates in em28_init.cpp, and the sub-mode numbers below index kSubModes; a
// table and its constants must change together.
constexpr uint8_t kStand = 0, kWalk = 1, kAttack = 2, kReact = 3, kAppear = 4, kDraw = 5;
constexpr uint8_t kSubNear = 0, kSubFar = 1, kSubDrawn = 2, kSub33 = 3;
constexpr uint16_t kAreaLedgeA = 0x0d04, kAreaLedgeB = 0x0d08;
constexpr float kLedgeHigh = 5000.0f, kLedgeAbove = 200.0f;
constexpr uint16_t kDrawAfter = 10, kResetAfter = 20, kCountModulo = 0x8000;
constexpr uint8_t kQuadAhead = 0, kQuadBehind = 1, kQuadSideA = 2, kQuadSideB = 3;
constexpr uint8_t kRoutineA = 0, kRoutineB = 1, kRoutineC = 2;

// Blurs the distance limits: one written as r + 400 lies between 400 and 500 and is drawn anew for
// each decision.
float r100() { return float(rand_real2() * 100.0); }
uint32_t mt() { return rand_int32(); }

EnemyObject* en(GameObject* o) { return enemy_of(o); }
ActorObject* target_of(GameObject* o) { return static_cast<ActorObject*>(en(o)->target.get()); }
bool drawn(GameObject* o) { return (en(o)->kind_bits & kEm28WeaponDrawn) != 0; }
void set(GameObject* o, uint8_t state, uint8_t sub, uint8_t param) {
  enemy_state_set(o, state, sub, param);
}

int32_t quadrant(GameObject* o) {
  // Without a target point the target counts as ahead.
  const Vec4* p = en(o)->target_point.get();
  return p != nullptr ? obj_point_quadrant(o, p->x, p->z) : kQuadAhead;
}

// Only enemies keep a target level; the other targets count as standing.
bool target_low(GameObject* o) {
  GameObject* t = target_of(o);
  return t != nullptr && t->class_id == 2 && enemy_of(t)->target_level < 3;
}
void retarget(GameObject* o) {
  // Looks for a new target one time in eight, or at once when the present one is low. The random
  // word is drawn first, so the number of draws here doesn't depend on the target.
  if ((mt() & 7) == 0 || target_low(o)) target_update(o);
}

bool on_ledges() {
  const uint16_t a = area_current_code();
  return a == kAreaLedgeA || a == kAreaLedgeB;
}
// The enemy's height over the player's (0 without a player).
float above_player(GameObject* o) {
  GameObject* p = obj_player();
  return p != nullptr ? o->position.y - p->position.y : 0.0f;
}

bool three_in_four() { return (mt() & 3) != 0; }
bool one_in_four() { return (mt() & 3) == 0; }
bool coin() { return (mt() & 1) != 0; }

// Kind 0x33's routine for attacker places 0 and 1. think_word counts pauses: above 0 the choices
// are walks, and each one lowers it. At 0 they are attacks, except for a walk when the target is
// behind at middle range.
void routine_a(GameObject* o) {
  EnemyObject* e = en(o);
  const float r = r100();
  const int32_t q = quadrant(o);
  // Drawn and dropped; removing it would shift the random words that the tests below receive.
  mt();
  uint8_t& w = e->think_word;
  // A side walk (2 or 3) is followed by a stand, which also uses up one pause.
  if (w != 0 && e->state == kWalk && (e->parameter == 2 || e->parameter == 3)) {
    set(o, kStand, 0, 0);
    --w;
    return;
  }
  if (e->state == kReact) w = 0;
  auto attack58 = [&] { set(o, kAttack, 0, uint8_t(5 + (mt() & 3))); };
  auto side_walk = [&] { set(o, kWalk, 0, uint8_t(2 + (mt() & 1))); };
  if (e->target_hdist < r + 200.0f) {
    switch (q) {
      case kQuadAhead:
        if (w)
          set(o, kWalk, 0, 1);
        else if (drawn(o))
          set(o, kAttack, 4, 0);
        else
          attack58();
        break;
      case kQuadBehind:
        if (w)
          set(o, kWalk, 0, 0);
        else
          set(o, kAttack, 6, 0);
        break;
      case kQuadSideA:
        if (w)
          side_walk();
        else if (drawn(o))
          set(o, kAttack, 6, 0);
        else
          attack58();
        break;
      default:
        if (w)
          side_walk();
        else
          attack58();
        break;
    }
  } else if (e->target_hdist > r + 400.0f) {
    if (q == kQuadBehind) {
      if (w)
        set(o, kWalk, 0, 1);
      else
        set(o, kAttack, 6, 0);
    } else if (w) {
      // 1 is turned into 0, so walk 0 comes up half the time and walks 2 and 3 a quarter each.
      const uint8_t x = uint8_t(mt() & 3);
      set(o, kWalk, 0, x == 1 ? 0 : x);
    } else {
      // The coin is tossed before the weapon is looked at, so the word is used up either way.
      const bool bit = coin();
      set(o, kAttack, bit && drawn(o) ? 3 : 6, 0);
    }
  } else {
    // Ahead with no pause and no weapon drawn, the odds are a half for attack 2 with parameter 4,
    // and a quarter each for attack 0 with parameter 1 and attack 6.
    switch (q) {
      case kQuadAhead:
        if (w)
          side_walk();
        else if (drawn(o))
          set(o, kAttack, 3, 0);
        else if (coin())
          set(o, kAttack, 2, 4);
        else if (mt() & 8)
          set(o, kAttack, 0, 1);
        else
          set(o, kAttack, 6, 0);
        break;
      case kQuadBehind:
        set(o, kWalk, 0, 2);
        break;
      default:
        // The mask 9 tests two bits, so the attack comes up three times in four.
        if (w)
          side_walk();
        else if (mt() & 9)
          attack58();
        else
          set(o, kAttack, 6, 0);
        break;
    }
  }
  if (e->state == kStand || e->state == kWalk) {
    if (w) --w;
    return;
  }
  if (e->state != kAttack) return;
  GameObject* player = obj_player();
  ActorObject* t = target_of(o);
  // Swaps the attack for a walk one time in four when the target is aiming at something other than
  // this enemy. The roll stands last, so its word is drawn only if the other tests hold.
  if (player != nullptr && pl_state_query(player, 0) == 0 && t != nullptr &&
      t->target.get() != o && one_in_four())
    set(o, kWalk, 0, 1);
  // About one attack in three is followed by a pause.
  if (e->state == kAttack) w = mt() % 3 == 0 ? 1 : 0;
}

// Kind 0x33's routine for places above 1. It attacks only when the target is ahead, beyond r +
// 500, and no pause is left; otherwise it walks or stands, with pauses of 1 to 3 thinks.
void routine_b(GameObject* o) {
  EnemyObject* e = en(o);
  const float r = r100();
  const int32_t q = quadrant(o);
  uint8_t& w = e->think_word;
  if (e->state == kWalk && (e->parameter == 2 || e->parameter == 3)) {
    set(o, kStand, 0, 0);
    if (w) --w;
    return;
  }
  auto side_walk = [&] { set(o, kWalk, 0, uint8_t(2 + (mt() & 1))); };
  if (e->target_hdist < r + 300.0f) {
    set(o, kWalk, 0, 1);
  } else if (e->target_hdist > r + 500.0f) {
    if (w || q != kQuadAhead)
      set(o, kWalk, 0, 0);
    else
      set(o, kAttack, 6, 0);
  } else if (w) {
    if (coin()) {
      if (e->state == kWalk) {
        // Already walking, so the same walk is restarted. The word is above 0 in this branch and
        // can't wrap below zero.
        e->step = 0;
        --w;
      } else {
        side_walk();
        w = uint8_t(1 + mt() % 3);
      }
    } else if (q == kQuadAhead) {
      set(o, kStand, 0, 0);
    } else {
      set(o, kWalk, 0, 0);
    }
  } else {
    w = uint8_t(1 + mt() % 3);
    side_walk();
  }
  if (e->state == kAttack) w = uint8_t(1 + mt() % 3);
}

void routine_c(GameObject* o) {
  // The result is dropped, but the draw keeps step with the other two routines, which begin with
  // one.
  rand_real2();
  set(o, kAttack, 7, 0);
}

constexpr EnemyStep kSubModes[] = {em28_think_near, em28_think_far, em28_think_drawn, em33_think};
constexpr EnemyStep kRoutines33[] = {routine_a, routine_b, routine_c};

}  // namespace

void em28_think_start(GameObject* o) {
  EnemyObject* e = en(o);
  // Leaving mode 0 keeps this from running again; the low four bits of spawn_mode then choose how
  // the enemy appears.
  enemy_think_set(e, 1);
  set(o, kAppear, e->spawn_mode & 15, 0);
}

void em28_think(GameObject* o) {
  EnemyObject* e = en(o);
  if (em28_sight_step(o) == 0) kind_call(kSubModes, e->think_sub, e);
  Em28KindWork& w = em28_kw(o);
  // Counts on whatever the sight step answered, and wraps from 0x7fff to 0.
  w.think_count = uint16_t((w.think_count + 1) % kCountModulo);
}

// Returns 1 when it has set the state itself, so that em28_think skips the sub-mode that would
// overwrite it, and 0 once think_sub is chosen.
int32_t em28_sight_step(GameObject* o) {
  EnemyObject* e = en(o);
  if (enemy_los_blocked(e)) {
    kind_target_point_route(e);
    set(o, kWalk, 0, 0);
    // On the ledges a player far below makes it stand and one less far below brings attack 7.
    // Level, lower or without a player, the walk set above remains.
    if (e->kind == kEm33Kind && on_ledges()) {
      if (above_player(o) >= kLedgeHigh)
        set(o, kStand, 0, 0);
      else if (above_player(o) > 0.0f)
        set(o, kAttack, 7, 0);
    }
    return 1;
  }
  kind_target_point_on_target(e);
  Em28KindWork& w = em28_kw(o);
  const uint8_t place = target_slot_index(o);
  if (place == 0 || place == 1) {
    e->think_sub = kSubNear;
    // With the weapon drawn and the place kept, counts 1-10 use the near sub-mode and 11-21 the
    // drawn one. At 21 the count is set to 0, em28_think makes it 1, and the cycle repeats.
    if (w.think_count > kDrawAfter) {
      if (!drawn(o)) {
        set(o, kDraw, (mt() & 1) == 0 ? 1 : 0, 0);
        return 1;
      }
      if (w.think_count > kResetAfter) w.think_count = 0;
      e->think_sub = kSubDrawn;
    }
  } else if (place == 2) {
    e->think_sub = (mt() & 7) == 0 ? kSubNear : kSubFar;
  } else {
    e->think_sub = kSubFar;
  }
  // Replaces the sub-mode chosen above, but not the weapon draw, which has already returned.
  if (e->kind == kEm33Kind) {
    e->think_sub = kSub33;
    if (e->state == kAppear) e->think_word = uint8_t(mt() & 3);
  }
  return 0;
}

// Sets a stand first and lets the tests overwrite it, so a failed roll leaves the enemy standing.
// With r = 60, far begins beyond 460 and near lies below 290.
void em28_think_near(GameObject* o) {
  EnemyObject* e = en(o);
  retarget(o);
  const float r = r100();
  const int32_t q = quadrant(o);
  set(o, kStand, 1, 1);
  if (e->target_hdist > r + 400.0f) {
    if (three_in_four()) set(o, kAttack, 1, 0);
  } else if (e->target_hdist < r + 230.0f) {
    if (!one_in_four()) set(o, kAttack, 0, uint8_t(mt() & 3));
  } else if (q == kQuadAhead) {
    set(o, kAttack, 0, uint8_t(mt() & 3));
  } else if (q == kQuadBehind) {
    set(o, kWalk, 0, 2);
  } else if (q == kQuadSideA) {
    if (coin())
      set(o, kWalk, 0, 3);
    else
      set(o, kAttack, 2, 2);
  } else if (coin()) {
    set(o, kWalk, 0, 2);
  } else {
    set(o, kAttack, 2, 0);
  }
}

void em28_think_far(GameObject* o) {
  EnemyObject* e = en(o);
  retarget(o);
  const float r = r100();
  const int32_t q = quadrant(o);
  set(o, kStand, 0, 0);
  // With r = 50 the target is too near below 350 and too far above 550. In between the quadrant
  // decides, and a target ahead keeps the stand.
  if (e->target_hdist < r + 300.0f)
    set(o, kWalk, 0, 1);
  else if (e->target_hdist > r + 500.0f)
    set(o, kWalk, 0, 0);
  else if (q == kQuadBehind || q == kQuadSideB)
    set(o, kWalk, 0, 2);
  else if (q == kQuadSideA)
    set(o, kWalk, 0, 3);
}

void em28_think_drawn(GameObject* o) {
  EnemyObject* e = en(o);
  retarget(o);
  const float r = r100();
  const int32_t q = quadrant(o);
  set(o, kStand, 1, 0);
  if (e->target_hdist > r + 400.0f) {
    if (three_in_four()) set(o, kAttack, 1, 0);
  } else if (e->target_hdist < r + 230.0f) {
    // One time in four the stand set above remains.
    if (one_in_four()) return;
    switch (mt() & 3) {
      case 0:
        set(o, kAttack, 4, 0);
        break;
      case 1:
        set(o, kAttack, 2, 1);
        break;
      case 2:
        set(o, kAttack, 2, 3);
        break;
      default:
        set(o, kAttack, 0, uint8_t(mt() % 3));
        break;
    }
  } else if (q == kQuadAhead) {
    set(o, kAttack, coin() ? 3 : 4, 0);
  } else if (q == kQuadSideA) {
    set(o, kWalk, 0, 3);
  } else {
    set(o, kWalk, 0, 2);
  }
}

// Picks the routine by attacker place, then lets height override it. The place is read before the
// re-target, so a change of target counts from the next think.
void em33_think(GameObject* o) {
  EnemyObject* e = en(o);
  if (target_slot_index(o) > 1) {
    e->think_param = kRoutineB;
  } else {
    // Coming back from another routine drops its leftover pauses, so routine_a can attack at once.
    if (e->think_param != 0) e->think_word = 0;
    e->think_param = kRoutineA;
  }
  retarget(o);
  // Tested last so that height wins over place; the changed think_param also clears the pauses
  // when routine_a returns.
  if (on_ledges() && above_player(o) > kLedgeAbove) e->think_param = kRoutineC;
  kind_call(kRoutines33, e->think_param, e);
}
