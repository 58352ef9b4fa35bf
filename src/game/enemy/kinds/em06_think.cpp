// em06's reading of the situation, its stun limit and interrupts, its thinks and its three choice
// routines.
#include "base/rand.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/kinds/em06_internal.h"
#include "game/enemy/core/kind_common.h"
#include "game/flow/progress.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/player/player_states.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "game/object/targeting.h"

namespace em06 {
namespace {

constexpr float kWallNear = 150.0f, kClearReach = 260.0f;
// Angles run to 4096 for a full circle, so 1024 covers 90 degrees to either side, the whole front
// half.
constexpr int32_t kFacing = 1024;
constexpr uint32_t kQuadrantOfTarget[4] = {0x100, 0x200, 0x400, 0x800};
constexpr uint32_t kQuadrantFromPlayer[4] = {0x4000, 0x8000, 0x10000, 0x20000};
constexpr uint32_t kStateClass[4] = {0x10, 0x40, 0x80, 0x20};
constexpr uint32_t kWallBits[3] = {kEm06WallBehind, kEm06WallLeft, kEm06WallRight};
constexpr int32_t kWallAngles[3] = {0x800, 0x400, 0xc00};
// The first row is the ordinary form, the second the strong one; columns follow the difficulty.
constexpr uint16_t kStunLimits[2][4] = {{400, 600, 900, 1200}, {1000, 1200, 1560, 1800}};
constexpr uint32_t kKeyInterrupt = 0x40;
constexpr uint32_t kFlagBreakIn = 289;
constexpr int32_t kWindow301 = 682;

uint32_t r() { return rand_int32(); }
float real() { return float(rand_real2()); }

using Predicate = int32_t (*)(GameObject* enemy);
// Order is priority: the first predicate that holds wins, and its index selects the branch in
// interrupt.
constexpr Predicate kPredicates[2] = {enemy_target_is_player_flagged, em06_stun_check};

// Index 0 charges only if fewer than two enemies share the target, else walks in. Index 1 answers
// built-up stun with attack 4, or with attack 6 when the target is in the nearest range.
void interrupt(EnemyObject* e, uint8_t index) {
  if (index == 0) {
    enemy_think_set(e, 1);
    if (target_count_sharing(e) < 2)
      enemy_state_set(e, kStateAttack, kSubCharge);
    else
      walk(e, 0);
    return;
  }
  attack(e, work(e).range != 0 ? 4 : 6);
}

void face(GameObject* o) { enemy_state_set(o, kStateStand, kSubFace); }
void roar(GameObject* o, uint8_t n) { enemy_state_set(o, kStateRoar, n); }
void chain(GameObject* o, uint8_t n) { enemy_state_set(o, kStateAttack, kSubChain, n); }
void grab(GameObject* o) { enemy_state_set(o, kStateAttack, kSubGrab); }
void charge(GameObject* o) { enemy_state_set(o, kStateAttack, kSubCharge); }
void stamp(GameObject* o, int16_t k) {
  enemy_state_set(o, kStateAttack, kSubStomp);
  work(o).stomps = k;
}
// Picks a fresh stopping distance for each approach: two draws of 0.5 give 230 + 25 + 40 = 295.
// Separate variables fix the order of the draws, which a single expression would leave open.
void approach(GameObject* o) {
  walk(o, kWalkApproach);
  const float r1 = real(), r2 = real();
  work(o).approach = 230.0f + 50.0f * r1 + 80.0f * r2;
}
void turn90(GameObject* o) {
  enemy_state_set(o, kStateWalk, kSubTurn90, (work(o).sense & kEm06TargetSide3) ? 1 : 0);
}
void turn180(GameObject* o) { enemy_state_set(o, kStateWalk, kSubTurn180); }
// Only the sign of a one-unit step matters here; a step of 0 counts as left.
bool turns_left(GameObject* o) { return obj_turn_step(o, enemy_of(o)->target_angle, 1) >= 0; }
uint32_t class2_count() { return obj_manager()->snapshot_count[obj_list_of(2)]; }

// Walk 3 with a wall on the one side, 2 with one on the other, else walk 0 or 1.
void side_walk(GameObject* o) {
  const uint32_t s = work(o).sense;
  if (s & kEm06WallLeft)
    walk(o, 3);
  else if (s & kEm06WallRight)
    walk(o, 2);
  else
    walk(o, uint8_t(r() & 1));
}

// Reduces the sensed situation to one number for the choice routines. The order of the tests is
// the priority: a target behind outranks all else, then player class 7, then range. Band 1 comes
// only from the strong form, bands 0 and 2 only from the ordinary one.
uint8_t band(EnemyObject* e) {
  const Em06Work& w = work(e);
  const uint8_t s = target_slot_index(e);
  if (w.sense & kEm06TargetBehind) return w.range <= 1 ? 6 : 7;
  if (w.sense & kEm06PlayerClass7) return 10;
  if (w.range == 0) return 9;
  if (w.range == 1) {
    if (w.sense & kEm06TargetSide) return 8;
    if (s < 3 && target_count_sharing(e) < 2) return 5;
    if (s == 255 && (r() & 7) == 0) return 5;
    return 4;
  }
  if (strong(e)) return (w.sense & kEm06TargetSide) ? 8 : 1;
  // Beyond 1200 the ordinary form gets band 0 in 63 of 64 draws; the remaining one goes on to the
  // roll below.
  if (e->target_distance > 1200.0f && (r() & 63) != 0) return 0;
  // Without a target slot (255) band 2 comes up once in 16 draws, with one once in 4.
  const uint32_t m = s == 255 ? 15 : 3;
  return (r() & m) == 0 ? 2 : 0;
}

// The bands both forms share; false for the others.
bool shared_band(EnemyObject* e, uint8_t b) {
  switch (b) {
    case 0:
      if (r() & 31)
        face(e);
      else
        roar(e, 0);
      return true;
    case 2:
      if ((r() & 1) == 0)
        stand(e);
      else
        approach(e);
      return true;
    case 7:
      turn180(e);
      return true;
    case 8:
      // Attacks at once from target slot 2 or when it is the only class-2 object; otherwise it
      // turns to the target first.
      if (target_slot_index(e) == 2 || class2_count() == 1)
        attack(e, 0);
      else
        turn90(e);
      return true;
    default:
      return false;
  }
}

// The clear bit is never set in area 0x101, so there this is always attack 0.
void grab_or_attack(GameObject* o) {
  if (work(o).sense & kEm06ClearToTarget)
    grab(o);
  else
    attack(o, 0);
}

// Weights written out as entries: a masked draw indexes the table, so kBand4 gives 0, 1 and 2 at
// 3, 2 and 3 in 8. The length must stay the mask plus one.
constexpr uint8_t kBand4[8] = {0, 0, 0, 1, 1, 2, 2, 2};
constexpr uint8_t kBand5[8] = {0, 0, 0, 1, 1, 1, 1, 2};
constexpr uint8_t kBand5Strong[16] = {0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4};
constexpr uint8_t kBand9[8] = {0, 0, 1, 2, 2, 2, 3, 3};
constexpr uint8_t kBand9Strong[8] = {0, 0, 0, 1, 2, 2, 3, 4};
constexpr uint8_t kChainsA[3] = {0, 3, 5}, kChainsB[3] = {1, 2, 4};

// Band 4's first and last entries, the same for both forms.
bool band4_walks(GameObject* o, uint8_t t) {
  // False is left for entry 1 alone, which each form resolves with its own attacks.
  if (t == 0) {
    side_walk(o);
    return true;
  }
  if (t == 2) {
    target_update(o);
    walk(o, 1);
    return true;
  }
  return false;
}

void stand_or_walk(GameObject* o) {
  if ((r() & 1) == 0)
    stand(o);
  else
    walk(o, uint8_t(r() & 3));
}

}  // namespace
}  // namespace em06

using namespace em06;

uint16_t em06_stun_limit(GameObject* o) {
  return kStunLimits[strong(o) ? 1 : 0][game_record().difficulty & 3];
}

// True above three fifths of the limit, in whole numbers: a limit of 400 gives 240, so 241
// triggers. The enemy can thus strike back before the full limit breaks it.
int32_t em06_stun_check(GameObject* o) { return o->stun > (3 * em06_stun_limit(o)) / 5 ? 1 : 0; }

// Rebuilds sense, rel_angle and range from nothing. The bits gather in a local and are stored
// once, so none survives from the previous call. It needs an up-to-date target, which em06_target
// sees to.
void em06_sense_update(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em06Work& w = work(e);
  Vec4 root = e->position;
  if (e->model.get() != nullptr) joint_world_position(e, 0x8000, &root);
  uint32_t s = 0;
  // Probes behind, left and right of the heading. The mask wraps the sum: 0xe00 + 0x400 becomes
  // 0x200.
  for (int i = 0; i < 3; ++i)
    if (enemy_probe_wall(root, int16_t((e->angles.y + kWallAngles[i]) & 0xfff), kWallNear))
      s |= kWallBits[i];
  GameObject* player = obj_player();
  const Vec4* tp = e->target_point.get();
  // All bits about the target depend on it being the player and having a target point; for any
  // other target only the wall bits can be set.
  if (player != nullptr && e->target.get() == player && tp != nullptr) {
    const int32_t cls = pl_state_query(player, 0);
    if (cls == 7) s |= kEm06PlayerClass7;
    if (cls >= 0 && cls < 4) s |= kStateClass[cls];
    s |= kQuadrantOfTarget[obj_point_quadrant(e, tp->x, tp->z) & 3];
    s |= kQuadrantFromPlayer[obj_point_quadrant(player, e->position.x, e->position.z) & 3];
    if (obj_turn_step_to_point(e, tp->x, tp->z, kFacing) == 0) s |= 0x40000;
    if (obj_turn_step_to_point(player, e->position.x, e->position.z, kFacing) == 0) s |= 0x80000;
    if (area_current_code() != kArea101 &&
        !enemy_probe_wall(root, int16_t(e->target_angle & 0xfff), kClearReach))
      s |= kEm06ClearToTarget;
  }
  w.sense = s;
  // The mask keeps the difference in 0 to 0xfff: target 0x100 and heading 0xf00 give 0x200.
  w.rel_angle = uint16_t((e->target_angle - e->angles.y) & 0xfff);
  const float r1 = real(), r2 = real();
  // The borders are redrawn on each call, so enemies don't all switch at one distance. At 250, a
  // draw of 0.6 puts the near border at 260 and gives range 0, while 0.2 puts it at 240 and leaves
  // range 1.
  w.range = 1;
  if (e->target_distance < 230.0f + 50.0f * r1) w.range = 0;
  if (e->target_distance > 500.0f + 50.0f * r2) w.range = 2;
}

// Acts only on steps where the motion carries the interrupt key. True means a new state has been
// set, and the caller's current action is over.
bool em06_interrupt_check(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (!(act::motion_keys(e) & kKeyInterrupt)) return false;
  for (uint8_t i = 0; i < 2; ++i)
    if (kPredicates[i](e) != 0) {
      e->think_special = i;
      interrupt(e, i);
      return true;
    }
  return false;
}

void em06_think_idle(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const uint8_t sub = e->spawn_mode & 15;
  enemy_state_set(e, kStateAppear, sub);
  enemy_think_set(e, 1);
  // Overrides the appearance just set: spawn mode 3 stays in the free routine at state 0 until the
  // flag is raised.
  if (sub == 3 && !game_flag_test(kFlagBreakIn)) {
    e->routine = kRoutineFree;
    enemy_state_set(e, 0);
  }
}

// True means the choice is already made: with the line to the target blocked, the enemy walks
// along a route. Otherwise the senses are refreshed for the choice routines.
bool em06_target(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  target_update(e);
  if (enemy_los_blocked(e)) {
    kind_target_point_route(e);
    walk(e, 0);
    return true;
  }
  kind_target_point_on_target(e);
  em06_sense_update(e);
  // Sets the think's sub-number to 2, which em06_think uses right afterwards to pick
  // em06_choose_2d, so the strong form chooses that way in any area.
  if (strong(e)) enemy_think_set(e, 1, 2);
  return false;
}

void em06_think(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (em06_target(e)) return;
  static constexpr EnemyStep kChoices[3] = {em06_choose, em06_choose_301, em06_choose_2d};
  kind_call(kChoices, e->think_sub, e);
}

void em06_think_301(GameObject* o) {
  enemy_think_set(enemy_of(o), 1, area_current_code() == kArea301 ? 1 : 0);
}

// The ordinary form's choice: bands 0, 2, 7 and 8 are settled by shared_band, and band 10 falls to
// the default.
void em06_choose(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const uint8_t b = band(e);
  if (shared_band(e, b)) return;
  switch (b) {
    case 4: {
      const uint8_t t = kBand4[r() & 7];
      if (band4_walks(e, t)) return;
      // Coming straight out of an attack it stands instead, so this entry doesn't chain one attack
      // to the next.
      if (e->state == kStateAttack)
        stand(e);
      else
        attack(e, (r() & 3) ? 0 : 2);
      return;
    }
    case 5:
      switch (kBand5[r() & 7]) {
        case 0:
          attack(e, uint8_t(r() % 3));
          return;
        case 1:
          chain(e, kChainsA[r() % 3]);
          return;
        default:
          stand_or_walk(e);
          return;
      }
    case 6:
      if (r() & 7)
        attack(e, 3);
      else
        stamp(e, 1);
      return;
    case 9:
      switch (kBand9[r() & 7]) {
        case 0:
          attack(e, 4);
          return;
        case 1:
          grab_or_attack(e);
          return;
        case 2:
          chain(e, 3);
          return;
        default:
          chain(e, 0);
          return;
      }
    default:
      switch (r() & 3) {
        case 0:
          walk(e, 1);
          return;
        case 1:
          roar(e, 1);
          return;
        default:
          stand(e);
          return;
      }
  }
}

// The strong form's choice, with the charge at long range and repeated stomps the ordinary routine
// lacks. The stomp counts are a masked draw plus a base: (r() & 3) + 6 gives 6 to 9.
void em06_choose_2d(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const uint8_t b = band(e);
  if (shared_band(e, b)) return;
  switch (b) {
    case 1:
      if (r() & 3)
        charge(e);
      else
        approach(e);
      return;
    case 4: {
      const uint8_t t = kBand4[r() & 7];
      if (band4_walks(e, t)) return;
      if (e->state == kStateAttack)
        stand(e);
      else if (r() & 3)
        attack(e, 0);
      else
        stamp(e, int16_t((r() & 1) + 2));
      return;
    }
    case 5:
      switch (kBand5Strong[r() & 15]) {
        case 0:
          chain(e, kChainsA[r() % 3]);
          return;
        case 1:
          chain(e, kChainsB[r() % 3]);
          return;
        case 2:
          stamp(e, int16_t((r() & 3) + 6));
          return;
        case 3:
          stand_or_walk(e);
          return;
        default:
          charge(e);
          return;
      }
    case 6:
      if (r() & 7)
        attack(e, 3);
      else
        stamp(e, int16_t((r() & 3) + 3));
      return;
    case 9:
      switch (kBand9Strong[r() & 7]) {
        case 0:
          chain(e, (r() & 1) ? 6 : 7);
          return;
        case 1:
          grab_or_attack(e);
          return;
        case 2:
          chain(e, 4);
          return;
        case 3:
          chain(e, 2);
          return;
        default:
          stamp(e, int16_t((r() & 3) + 2));
          return;
      }
    default:
      switch (r() & 3) {
        case 0:
          attack(e, 5);
          return;
        case 1:
          walk(e, 1);
          return;
        case 2:
          stand(e);
          return;
        default:
          roar(e, 1);
          return;
      }
  }
}

void em06_choose_301(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // One offset is shared by all borders, so they move together and stay in order. With x = 10 a
  // distance of 455 misses 460 and falls in band 3; with x = 0 it would be band 2.
  const float x = 30.0f * real();
  const float d = e->target_distance;
  const bool after_attack = e->state == kStateAttack;
  uint8_t b;
  if (e->state == kStateReaction)
    b = 0;
  else if (obj_turn_step(e, e->target_angle, kWindow301) == 0)
    b = d >= 600.0f + x ? 1 : d >= 450.0f + x ? 2 : d >= 300.0f + x ? 3 : d >= 150.0f + x ? 4 : 5;
  else
    b = d < 150.0f + x ? 6 : 7;
  switch (b) {
    case 0:
      stand(e);
      return;
    case 1:
      walk(e, 0);
      return;
    case 2:
      if (r() & 1)
        walk(e, 0);
      else
        stand(e);
      return;
    case 3: {
      // The first entry is never read, since a draw of 0 stands instead.
      static constexpr uint8_t kWalks[4] = {0, 0, 2, 3};
      const uint32_t t = r() & 3;
      if (t == 0)
        stand(e);
      else
        walk(e, kWalks[t]);
      return;
    }
    case 4:
      if (after_attack) {
        target_update(e);
        stand(e);
      } else if ((r() & 7) >= class2_count()) {
        // The more class-2 objects there are, the rarer the attack: with 3 of them, draws 3 to 7
        // pass, 5 in 8; from 8 on none do.
        attack(e, (r() & 1) ? 2 : 1);
      } else {
        walk(e, uint8_t(r() & 3));
      }
      return;
    // A grab is tried only if the last state wasn't an attack; after one, it walks in 3 of 4
    // draws.
    case 5:
      if (!after_attack) {
        grab(e);
      } else if (r() & 3) {
        target_update(e);
        walk(e, 1);
      } else {
        attack(e, 1);
      }
      return;
    case 6:
      attack(e, 3);
      return;
    default:
      walk(e, turns_left(e) ? 2 : 3);
      return;
  }
}
