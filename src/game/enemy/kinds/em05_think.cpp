// em05's think and its choice routines. Every choice draws its random words in the order its
// rules are written.
#include <cmath>

#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/em04_em05_common.h"
#include "game/enemy/kinds/em05_internal.h"
#include "game/enemy/core/kind_common.h"
#include "game/flow/progress.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/targeting.h"
#include "game/record/game_record.h"

namespace {

using namespace em05;

constexpr uint32_t kSightJoint = 12;
constexpr float kSightFar = 600.0f, kSightStep = 100.0f;
constexpr uint32_t kGroupFlag = 452;
constexpr int32_t kFacing = 796;
constexpr float kWallNear = 200.0f;
constexpr uint32_t kHsReacting = 0x8 | 0x40;

void stand(GameObject* o, uint8_t p) { enemy_state_set(o, kStateStand, 0, p); }
void walk(GameObject* o, uint8_t p) { enemy_state_set(o, kStateWalk, 0, p); }
void attack(GameObject* o, uint8_t p) { enemy_state_set(o, kStateAttack, 0, p); }
void combo(GameObject* o, uint8_t p) { enemy_state_set(o, kStateAttack, kSubCombo, p); }

Vec4 model_root(GameObject* o) { return kind_joint_at(o, 0); }

// Without a target point the difference counts as 0, so height never rules out an attack.
float height_difference(EnemyObject* e) {
  const Vec4* p = e->target_point.get();
  return p != nullptr ? std::fabs(p->y - e->position.y) : 0.0f;
}

bool target_attacking(EnemyObject* e) {
  return (em0405::target_hit_state(e->target.get()) & act::kHsAttack) != 0;
}

uint32_t slot_limit(EnemyObject* e) {
  // The shielded kind ignores the group flag, difficulty and hp. For the other, with the flag set
  // and the target attacking, difficulty 2 and hp band 3 give a limit of 4.
  if (shielded(e)) return target_attacking(e) ? 3 : 2;
  if (!game_flag_test(kGroupFlag)) return 1;
  if (!target_attacking(e)) return 2;
  return SlotLimits[game_record().difficulty & 3][e->hp_band & 3];
}

// The band, with the circling row in think_word.
uint8_t band_of(EnemyObject* e) {
  // The tests run from far to near and the first match wins: 1500 gives band 0, 800 gives band 1.
  // Slots are looked at only for an enemy that is near and facing its target.
  if (height_difference(e) > 250.0f || e->target_hdist >= 1500.0f) return 0;
  if (e->target_hdist >= 800.0f) return 1;
  // Band 8 has no case in choose and lands in its default, which mostly turns the enemy.
  if (obj_turn_step(e, e->target_angle, kFacing) != 0) return 8;
  const uint32_t limit = slot_limit(e);
  const uint8_t s = target_slot_index(e);
  // The no-slot value is looked for inside this test, so it has to lie above every limit, the
  // highest being 5.
  if (s > limit) {
    if (s == kTargetNoSlot) {
      e->think_word = 2;
      return 1;
    }
    if (rnd() & 1) {
      e->think_word = 1;
      return 1;
    }
    return 3;
  }
  // A reacting target is circled with row 2 instead of being attacked.
  if (em0405::target_hit_state(e->target.get()) & kHsReacting) {
    e->think_word = 2;
    return 1;
  }
  const float d = e->target_hdist;
  // This kind has no split at 600, so at 400 it gets band 4 where the other gets band 5.
  if (shielded(e)) return d >= 360.0f ? 4 : d >= 250.0f ? 6 : 7;
  return d >= 600.0f ? 4 : d >= 360.0f ? 5 : d >= 250.0f ? 6 : 7;
}

void circle(EnemyObject* e, uint32_t r, int32_t turn) {
  const CircleEntry& entry = CircleRows[e->think_word < 3 ? e->think_word : 0][r & 7];
  const Vec4 root = model_root(e);
  // Looks 200 units along the way the walk would go. Yaw 0xe00 with offset 0x400 gives 0x1200,
  // which the mask wraps to 0x200.
  if (enemy_probe_wall(root, int16_t((e->angles.y + entry.direction) & 0xfff), kWallNear)) {
    // With a wall in the way it turns toward the target instead, by the sign of turn, or stands if
    // it already faces it.
    if (turn == 0)
      stand(e, 0);
    else
      walk(e, turn >= 0 ? 4 : 5);
    return;
  }
  walk(e, entry.walk);
}

void choose(EnemyObject* e) {
  const int32_t turn = obj_turn_step(e, e->target_angle, 1);
  e->think_param = 0;
  // Cleared before band_of, which writes it on some paths only. A value left from the last
  // decision would select the wrong circling row.
  e->think_word = 0;
  const uint8_t band = band_of(e);
  e->think_param = band;
  // Drawn after band_of, which may draw a word itself; swapping the two would change the random
  // sequence.
  const uint32_t r = rnd();
  const bool shield = shielded(e);
  switch (band) {
    case 0: stand(e, 0); break;
    case 1: circle(e, r, turn); break;
    case 2: stand(e, 1); break;
    case 3: walk(e, 1); break;
    case 4: walk(e, 7); break;
    case 5: walk(e, 0); break;
    case 6:
    case 7:
      if (shield) {
        // Height above 30 forces combo 0. Otherwise the low two bits pick combo 1 to 3, and 0
        // means stand.
        if (band == 6 && height_difference(e) > 30.0f)
          combo(e, 0);
        else if ((r & 3) != 0)
          combo(e, uint8_t(r & 3));
        else
          stand(e, 1);
      } else if (band == 7) {
        // Only odd words attack, so r & 3 is 1 or 3 here: r = 5 gives record 1, r = 7 gives record
        // 3.
        if ((r & 1) == 0) stand(e, 1); else attack(e, uint8_t(r & 3));
      } else if (height_difference(e) > 30.0f) {
        attack(e, (rnd() & 1) ? 2 : 3);
      } else if (turn == 0 && (r & 1)) {
        attack(e, 4);
      } else if ((r & 3) == 0) {
        stand(e, 1);
      } else {
        // The low two bits are 1 to 3 by now, giving records 2 to 4.
        attack(e, uint8_t(1 + (r & 3)));
      }
      break;
    default: {
      // The shielded kind gets 1 or 2 and so never stands in this band; the other stands on one
      // draw in four.
      const uint32_t k = shield ? ((r & 1) ? 1 : 2) : r & 3;
      if (k == 0) stand(e, 0);
      else if (k == 1) walk(e, 1);
      else walk(e, turn >= 0 ? 2 : 3);
      break;
    }
  }
}

constexpr EnemyStep kChoices[2] = {em05_choose, em05_choose_20};

}  // namespace

void em05_think_idle(GameObject* o) {
  enemy_state_set(o, kStateAppear, enemy_of(o)->spawn_mode & 15);
}

void em05_think(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  GameObject* t = e->target.get();
  // The order of the tests matters: the random word is drawn only when a target exists, and
  // enemy_of is applied only to class 2.
  if (t == nullptr || (rnd() & 7) == 0 ||
      (t->class_id == 2 && enemy_of(t)->target_level < act::kTargetStanding))
    target_update(e);
  // Read again because target_update may have replaced or dropped the target.
  t = e->target.get();
  if (t == nullptr) {
    enemy_state_set(e, kStateStand);
    return;
  }
  const Vec4 aim = model_root(t);
  if (enemy_segment_blocked(kind_joint_at(e, kSightJoint), aim, 0)) {
    const float dx = aim.x - e->position.x, dy = aim.y - e->position.y, dz = aim.z - e->position.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The limit is drawn anew each time, from 600 to 1300. Beyond it the enemy gives up the
    // approach: three times in four it stands, otherwise it takes one of walks 0 to 3.
    if (d > kSightFar + kSightStep * float(rnd() & 7)) {
      if ((rnd() & 3) != 0)
        enemy_state_set(e, kStateStand);
      else
        walk(e, uint8_t(rnd() & 3));
      return;
    }
    // Blocked but close enough: the target point is set by the route and the enemy walks toward
    // it.
    kind_target_point_route(e);
    walk(e, 0);
    return;
  }
  kind_target_point_on_target(e);
  // Set before the table call below, which reads it; both of its entries end in choose.
  if (shielded(e)) e->think_sub = 1;
  kind_call(kChoices, e->think_sub, e);
}

void em05_choose(GameObject* o) { choose(enemy_of(o)); }
void em05_choose_20(GameObject* o) { choose(enemy_of(o)); }
