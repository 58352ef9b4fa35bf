// em02's think modes. Every rule draws r = rand_real2 x 100 first and then its random words in
// the order its tests are written; a choice writes the whole state word.
#include "base/rand.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/kinds/em02.h"
#include "game/enemy/kinds/em02_data.h"
#include "game/enemy/kinds/em02_tables.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/object/targeting.h"
#include "game/player/player_states.h"

namespace {

// Picks what em02 does next. The think routines read distance, quadrant, attacker slot and random
// words and write the state word through small helpers, while think_mode, think_sub and
// think_param carry the plan to later calls. Modes 1 and 3 run the special tests, then the track
// prologue, then the engage or keep-off rule; modes 2, 4 and 5 have prologues of their own. A
// prologue that reports a choice has already written the state, so its caller must stop there. The
// last write wins, and several rules choose first and override afterwards.
constexpr uint8_t kStateStand = 0, kStateMove = 1, kStateAttack = 2, kStateReact = 3,
                  kStateAppear = 4, kStateSpecial = 5;
constexpr uint8_t kApproach = 0, kBackOff = 1, kTurnA = 2, kTurnB = 3;
constexpr uint8_t kStrike = 0, kChain = 1, kPounce = 2;
constexpr uint8_t kModeTrack = 1, kModeWary = 2, kModeAmbush = 4, kModeFast = 5;
constexpr uint8_t kSubEngage = 0, kSubKeepOff = 1;
constexpr uint16_t kTrackFrames = 300, kWaryTurnFrames = 240, kAttackTypeFrames = 420;
constexpr int32_t kFacing = 1024;
constexpr uint8_t kTypeAttack = 3, kTypeAmbush = 5;
constexpr uint8_t kTargetList3 = 3;
constexpr uint8_t kQuadAhead = 0, kQuadBehind = 1, kQuadSideA = 2, kQuadSideB = 3;

float r100() { return float(rand_real2() * 100.0); }
uint32_t mt() { return rand_int32(); }

EnemyObject* en(GameObject* o) { return enemy_of(o); }
ActorObject* target_of(GameObject* o) { return static_cast<ActorObject*>(en(o)->target.get()); }

int32_t quadrant(GameObject* o) {
  const Vec4* p = en(o)->target_point.get();
  return p != nullptr ? obj_point_quadrant(o, p->x, p->z) : kQuadAhead;
}
void move(GameObject* o, uint8_t param) { enemy_state_set(o, kStateMove, 0, param); }
void strike(GameObject* o, uint8_t param) { enemy_state_set(o, kStateAttack, kStrike, param); }
void chain(GameObject* o, uint8_t param) { enemy_state_set(o, kStateAttack, kChain, param); }
void pounce(GameObject* o, uint8_t param = 0) {
  enemy_state_set(o, kStateAttack, kPounce, param);
}
void special(GameObject* o, uint8_t sub) { enemy_state_set(o, kStateSpecial, sub); }
bool turning(const GameObject* o) {
  return o->state == kStateMove && (o->parameter == kTurnA || o->parameter == kTurnB);
}

// Quadrant 1 or 3 turns one way, quadrant 2 the other; ahead leaves the choice as it is.
void quadrant_turn(GameObject* o) {
  const int32_t q = quadrant(o);
  if (q == kQuadBehind || q == kQuadSideB)
    move(o, kTurnA);
  else if (q == kQuadSideA)
    move(o, kTurnB);
}

// Only enemies keep a target level; the other targets count as standing.
bool target_low(GameObject* o) {
  GameObject* t = target_of(o);
  return t != nullptr && t->class_id == 2 && enemy_of(t)->target_level < 3;
}

// The enemy lies outside the window of the target's facing, seen from the target.
bool outside_target_facing(GameObject* o, int32_t window) {
  GameObject* t = target_of(o);
  if (t == nullptr) return true;
  return obj_turn_step(t, obj_angle_to_point(t, o->position.x, o->position.z), window) != 0;
}

bool targets_me(GameObject* o) {
  const ActorObject* t = target_of(o);
  return t != nullptr && t->target.get() == o;
}

// The re-target of the track rules: without a target, on (random & 7) = 0, or when the target
// is down.
void retarget(GameObject* o) {
  // The tests short-circuit: without a target no random word is drawn here, and with one the draw
  // comes before target_low is looked at.
  if (target_of(o) == nullptr || (mt() & 7) == 0 || target_low(o)) target_update(o);
}

// The route rule: with the line to the target blocked, the next way-point and approach.
bool route(GameObject* o) {
  if (!enemy_los_blocked(o)) return false;
  kind_target_point_route(en(o));
  em02_approach(o);
  return true;
}

// The sub-mode by the enemy's attacker slot at its target.
uint8_t slot_sub(GameObject* o) {
  // Slots 0 and 1 engage without a draw, slot 2 one time in 4 and the rest one time in 32, which
  // keeps a crowd mostly at a distance.
  const uint8_t slot = target_slot_index(o);
  if (slot == 0 || slot == 1) return kSubEngage;
  if (slot == 2) return (mt() & 3) == 0 ? kSubEngage : kSubKeepOff;
  return (mt() & 31) == 0 ? kSubEngage : kSubKeepOff;
}

}  // namespace

void em02_turn(GameObject* o) { move(o, (mt() & 1) ? kTurnA : kTurnB); }
void em02_approach(GameObject* o) { move(o, kApproach); }
void em02_back_off(GameObject* o) { move(o, kBackOff); }
void em02_stand(GameObject* o) { enemy_state_set(o, kStateStand); }

bool em02_special_tests(GameObject* o) {
  // The list ends at a null entry and the first test that passes wins, so its order is its
  // priority. think_special compares the stored index with 1.
  for (uint8_t i = 0; Em02SpecialTests[i] != nullptr; ++i)
    if (Em02SpecialTests[i](o)) {
      en(o)->think_special = i;
      return true;
    }
  return false;
}

int32_t em02_think_track(GameObject* o) {
  EnemyObject* e = en(o);
  retarget(o);
  // While think_param is 0 the 300 frames are loaded anew, so the limit cannot run out until
  // think_param is raised, as em02_think_engage does.
  if (e->think_param == 0) e->think_timer = kTrackFrames;
  if (e->think_timer == 0) {
    enemy_think_set(e, kModeWary, 0);
    em02_back_off(o);
    return 1;
  }
  if (route(o)) return 1;
  kind_target_point_on_target(e);
  e->think_sub = slot_sub(o);
  return 0;
}

// Alternates two steps held in think_param: step 1 chooses by distance and may attack, step 2 only
// turns, stands or moves, and either one sets the other for the next call.
void em02_think_engage(GameObject* o) {
  EnemyObject* e = en(o);
  const float r = r100();
  if (e->think_param == 0) e->think_param = 1;
  if (e->think_param == 1) {
    if (quadrant(o) != kQuadAhead) {
      em02_turn(o);
    } else if (e->target_distance > r + 500.0f) {
      if ((mt() & 7) == 0)
        pounce(o);
      else
        em02_approach(o);
    } else if (e->target_distance > r + 300.0f) {
      if ((mt() & 3) != 0) {
        em02_approach(o);
      } else if (target_count_sharing(o) != 0) {
        em02_stand(o);
      } else {
        const uint32_t m = mt();
        // One word serves both choices: m = 5 strikes with 3, m = 4 has its low two bits clear and
        // chains with 3, and m = 8 chains with 1.
        if (m & 3)
          strike(o, 3);
        else
          chain(o, (m & 4) ? 3 : 1);
      }
    } else if (mt() & 1) {
      // d doubles as the move parameter: 1 backs off, 2 and 3 turn. Zero would mean approach, so
      // at this range it becomes a stand.
      const uint32_t d = mt() & 3;
      if (d == 0)
        em02_stand(o);
      else
        move(o, uint8_t(d));
    } else {
      const uint32_t m = mt() & 3;
      if (m == 0)
        strike(o, 0);
      else if (m == 1)
        chain(o, (mt() & 1) ? 0 : 2);
      else
        strike(o, 2);
    }
    e->think_param = 2;
  } else if (e->think_param == 2) {
    if (quadrant(o) != kQuadAhead)
      em02_turn(o);
    else if (mt() & 1)
      em02_stand(o);
    else
      move(o, uint8_t(mt() & 3));
    e->think_param = 1;
  }
  // From here an attack just chosen may be withdrawn: if the player answers 0 to the query and the
  // target is not aiming at this enemy, half of them become a back-off.
  if (e->state != kStateAttack) return;
  GameObject* player = obj_player();
  if (player != nullptr && pl_state_query(player, 0) == 0 && target_of(o) != nullptr &&
      !targets_me(o) && (mt() & 1))
    em02_back_off(o);
}

void em02_think_keepoff(GameObject* o) {
  EnemyObject* e = en(o);
  const float r = r100();
  // Measures target_hdist where the engage rule uses target_distance. With r = 20 it backs off
  // below 320, approaches above 520 and waits in between.
  if (e->target_hdist < r + 300.0f) {
    em02_back_off(o);
  } else if (e->target_hdist > r + 500.0f) {
    if ((mt() & 15) == 0)
      special(o, uint8_t(mt() & 1));
    else
      em02_approach(o);
  } else {
    if ((mt() & 7) == 0)
      special(o, (mt() & 1) ? 1 : 0);
    else
      em02_stand(o);
    // Replaces the stand or special just written when the target point is not ahead, so those two
    // last only for a target in front.
    quadrant_turn(o);
  }
  enemy_think_set(e, kModeTrack);
}

namespace {

void special_either(GameObject* o) { special(o, (mt() & 1) ? 0 : 1); }

void think_special(GameObject* o) {
  EnemyObject* e = en(o);
  if (e->think_special == 1) {
    target_update(o);
    enemy_think_set(e, kModeTrack);
    em02_stand(o);
    return;
  }
  if ((mt() & 15) == 0) {
    // Returns before the mode is set, so think_mode stays as it was on this path.
    special_either(o);
    return;
  }
  enemy_think_set(e, kModeTrack);
  if (target_count_sharing(o) < 3)
    pounce(o);
  else if ((mt() & 3) != 0)
    em02_stand(o);
  else
    special_either(o);
}

void think_u(GameObject* o) {
  if (em02_special_tests(o)) {
    think_special(o);
    return;
  }
  if (em02_think_track(o) != 0) return;
  if (en(o)->think_sub == kSubEngage)
    em02_think_engage(o);
  else if (en(o)->think_sub == kSubKeepOff)
    em02_think_keepoff(o);
}

// think_param is the step. Step 0 goes to 1 when outside the target's facing and closes in to 220;
// otherwise it turns for 240 frames in step 10 or stands and settles in step 20. Steps 2 and 20
// hand back to track mode, and so does 10 once its timer is 0, save for a stand one time in 4 that
// keeps the step.
void think_wary(GameObject* o) {
  EnemyObject* e = en(o);
  switch (e->think_param) {
    case 0:
      if (outside_target_facing(o, kFacing)) {
        e->think_param = 1;
        em02_approach(o);
      } else if (mt() & 1) {
        em02_turn(o);
        e->think_timer = kWaryTurnFrames;
        e->think_param = 10;
      } else {
        em02_stand(o);
        e->think_param = 20;
      }
      break;
    case 1:
      if (e->target_distance < 220.0f) {
        e->think_param = 2;
        if ((mt() & 7) == 0)
          special(o, (mt() & 1) ? 0 : 1);
        else
          em02_stand(o);
      } else {
        em02_approach(o);
      }
      break;
    case 2:
      enemy_think_set(e, kModeTrack);
      em02_stand(o);
      break;
    case 10:
      if (e->think_timer != 0) {
        em02_turn(o);
      } else if ((mt() & 3) == 0) {
        em02_stand(o);
      } else if (e->target_distance < 220.0f) {
        enemy_think_set(e, kModeTrack);
        em02_stand(o);
      } else {
        // Only the mode is written: think_param stays 10 and think_timer 0, so em02_think_track
        // does not load a fresh 300 frames.
        e->think_mode = kModeTrack;
        em02_approach(o);
      }
      break;
    case 20: {
      GameObject* t = target_of(o);
      const int32_t away = t ? obj_angle_to_point(t, o->position.x, o->position.z) : 0;
      // away points from the target to this enemy, so a heading within 1024 of it means the enemy
      // has its back to the target.
      const bool faces_away = t != nullptr && obj_turn_step(o, away, kFacing) == 0;
      enemy_think_set(e, kModeTrack);
      if (!faces_away) {
        if ((mt() & 7) == 0)
          special(o, 0);
        else
          em02_stand(o);
      } else if ((mt() & 3) == 0) {
        special(o, 1);
      } else {
        em02_stand(o);
      }
      break;
    }
    default:
      break;
  }
}

void think_mode2(GameObject* o) {
  retarget(o);
  if (route(o)) return;
  kind_target_point_on_target(en(o));
  // The numbers here are one higher than kSubEngage and kSubKeepOff, because 0 is taken by the
  // wary steps; results of slot_sub do not fit this switch.
  switch (en(o)->think_sub) {
    case 0:
      think_wary(o);
      break;
    case 1:
      em02_think_engage(o);
      break;
    case 2:
      em02_think_keepoff(o);
      break;
    default:
      break;
  }
}

void ambush_pounce(GameObject* o) {
  pounce(o);
  en(o)->think_timer = (mt() & 4) ? kWaryTurnFrames : 0;
}

void think_ambush(GameObject* o) {
  EnemyObject* e = en(o);
  // Step 1 follows the close special chosen further down: one strike, then back to step 0.
  if (e->think_param == 1) {
    strike(o, uint8_t(mt() & 1));
    e->think_param = 0;
    e->think_timer = (mt() & 4) ? kWaryTurnFrames : 0;
    return;
  }
  if (e->think_param != 0) return;
  if (e->state == kStateReact) {
    enemy_think_set(e, kModeFast);
    em02_stand(o);
    return;
  }
  target_check(o);
  if (mt() & 1) target_select(o, kTargetList3);
  const GameObject* t = target_of(o);
  const Vec4* p = e->target_point.get();
  bool at_point = false;
  if (t != nullptr && p != nullptr) {
    const float dx = t->position.x - p->x, dz = t->position.z - p->z;
    at_point = dx * dx + dz * dz < 100.0f;
  }
  if (enemy_los_blocked(o) || at_point) {
    kind_target_point_route(e);
    em02_approach(o);
    return;
  }
  kind_target_point_on_target(e);
  const float limit = targets_me(o) ? 270.0f : 350.0f;
  if (e->target_distance < limit) {
    if (e->think_timer != 0) {
      if (mt() & 1)
        em02_stand(o);
      else
        em02_turn(o);
    } else {
      if (e->target_distance < 210.0f) {
        e->think_param = 1;
        special(o, (mt() & 8) ? 1 : 0);
      } else {
        ambush_pounce(o);
      }
      return;
    }
  } else if (e->think_timer != 0) {
    // A two-bit mask passes 3 times in 4, so approach comes to 9 in 16, stand to 3 in 16 and turn
    // to 4 in 16.
    if (mt() & 5) {
      if (mt() & 0x12)
        em02_approach(o);
      else
        em02_stand(o);
    } else {
      em02_turn(o);
    }
  } else {
    ambush_pounce(o);
  }
  // The close attacks have returned by now, but a pounce from the far branch has not, so a turn
  // can still replace it.
  if (mt() & 1) quadrant_turn(o);
}

// Track prologue of the fast form: 1 when it chose.
int32_t think_track5(GameObject* o) {
  EnemyObject* e = en(o);
  if ((mt() & 7) == 0 || target_low(o)) target_update(o);
  if (route(o)) return 1;
  kind_target_point_on_target(e);
  const uint8_t slot = target_slot_index(o);
  if (slot == 0 || slot == 1) {
    if (e->think_sub > 1) e->think_param = 0;
    e->think_sub = kSubEngage;
  } else if (slot == 2) {
    e->think_sub = (mt() & 3) == 0 ? kSubEngage : kSubKeepOff;
  } else {
    e->think_sub = (mt() & 31) == 0 ? kSubEngage : kSubKeepOff;
  }
  return 0;
}

// think_param counts the choices to make before the next close or middle-range attack. An attack
// sets it to 0 or 1 at random, and other choices lower it if it is above 0. With 1, a target at
// 150 causes a back-off, the count drops to 0, and the next call at that distance strikes.
void think_engage5(GameObject* o) {
  EnemyObject* e = en(o);
  const float r = r100();
  uint8_t& p = e->think_param;
  if (p != 0 && turning(o)) {
    em02_stand(o);
    --p;
    return;
  }
  if (e->target_distance < r + 170.0f) {
    if (p != 0)
      em02_back_off(o);
    else
      strike(o, (mt() & 1) ? 5 : 9);
  } else if (e->target_distance < r + 300.0f) {
    if (p != 0)
      move(o, uint8_t(mt() & 3));
    else if (mt() & 9)
      strike(o, 8);
    else
      chain(o, 5);
  } else if (p != 0) {
    pounce(o, (mt() & 1) ? 0 : 1);
  } else {
    em02_approach(o);
  }
  if (e->state == kStateAttack)
    p = uint8_t(mt() & 1);
  else if (p != 0)
    --p;
}

void think_keepoff5(GameObject* o) {
  EnemyObject* e = en(o);
  // b is drawn before r, even on calls that do not use it; moving it would change which random
  // word each later test gets. kTurnA + b gives 2 or 3.
  const uint8_t b = uint8_t(mt() & 1);
  const float r = r100();
  if (turning(o)) {
    em02_stand(o);
  } else if (e->target_distance < r + 300.0f) {
    em02_back_off(o);
  } else if (e->target_distance < r + 500.0f) {
    if (mt() & 5)
      move(o, uint8_t(kTurnA + b));
    else if (mt() & 1)
      em02_stand(o);
    else
      special(o, 1);
  } else {
    em02_approach(o);
  }
}

void think_mode5(GameObject* o) {
  if (think_track5(o) != 0) return;
  if (en(o)->think_sub == kSubEngage)
    think_engage5(o);
  else if (en(o)->think_sub == kSubKeepOff)
    think_keepoff5(o);
}

}  // namespace

void em02_think_start(GameObject* o) {
  EnemyObject* e = en(o);
  const uint8_t type = e->spawn_mode & 15;
  if (type == kTypeAttack) {
    // The attack type stays in this routine: the first call loads 420 frames, and later calls
    // write the appearance again with a random parameter until the timer is 0 and track mode takes
    // over.
    if (e->think_param == 0) {
      e->think_param = 1;
      e->think_timer = kAttackTypeFrames;
    }
    if (e->think_timer == 0) enemy_think_set(e, kModeTrack);
    target_update(o);
    enemy_state_set(o, kStateAppear, kTypeAttack, uint8_t(mt() & 3));
    return;
  }
  if (type == kTypeAmbush) {
    enemy_state_set(o, kStateAppear, kTypeAmbush);
    e->target = nullptr;
    if (target_select(o, kTargetList3) != 1) target_update(o);
    enemy_think_set(e, kModeAmbush);
    return;
  }
  enemy_state_set(o, kStateAppear, type);
  enemy_think_set(e, e->kind == kEm02KindFast ? kModeFast : kModeTrack);
}

// The order must match the kMode constants: 1 track, 2 wary, 4 ambush, 5 fast. Entry 0 is the
// appearance, and entry 3 repeats entry 1.
const EnemyStep Em02ThinkTable[6] = {em02_think_start, think_u,      think_mode2,
                                     think_u,          think_ambush, think_mode5};
