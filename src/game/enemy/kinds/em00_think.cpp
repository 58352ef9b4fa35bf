// em00's think modes and the choice routine em00_think hands its decisions to.
#include <cmath>

#include "base/rand.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/zone_route.h"
#include "game/enemy/kinds/em00_internal.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/object/targeting.h"
#include "game/player/player_states.h"

namespace {

using em00::difficulty;
using em00::r16;

// Decides what em00 does next whenever em00_main finds it not busy. em00_think secures a target,
// refreshes the point, angle and distances, and either walks round an obstacle or passes on to
// enemy_think_choose. That routine tries a holding walk first, then a turn, then an attack by
// distance, and relies on the values just refreshed. Each decision ends in enemy_state_set, with a
// wake distance stored for walks that may be cut short.
constexpr uint8_t kStanding = 3;
constexpr float kNear = 350.0f, kClose = 210.0f, kMiddle = 300.0f;
constexpr float kWakeFar = 300.0f, kWakeNear = 10.0f;
constexpr int32_t kFacingWindow = 1024;
constexpr uint8_t kWalk = 0, kWalkTimed = 1;
constexpr uint8_t kSubSlash = 0, kSubTurnSlash = 1, kSubCombo3 = 3, kSubHeavy = 5, kSubLunge = 6,
                  kSubCombo5 = 8;
constexpr uint8_t kParamSlash = 2, kParamClose = 5;

// chance is out of 16 (16 always passes, 0 never), min_slot the lowest target slot that may hold
// back, and base the length part of walk_timed's parameter: 0, 4 or 8 for 40, 70 or 110 frames.
struct NearRow {
  uint32_t chance;
  uint8_t min_slot;
  uint8_t base;
};
// By difficulty: right after an attack, and otherwise.
constexpr NearRow kNearAfterAttack[4] = {{16, 0, 8}, {8, 0, 4}, {4, 2, 4}, {0, 4, 0}};
constexpr NearRow kNearRows[4] = {{6, 0, 8}, {4, 0, 4}, {2, 2, 4}, {0, 4, 0}};
constexpr uint32_t kFarChance[4] = {16, 8, 4, 0};
constexpr uint8_t kFarMinSlot[4] = {1, 3, 4, 5};

// em00_main's wake compares this with the target distance while busy is dormant, so a larger value
// ends the walk from further away.
void set_wake(GameObject* o, float distance) {
  if (Em00Work* w = em00_work(o)) w->wake_distance = distance;
}

void close_attack(GameObject* o) {
  if ((rand_int32() & 3) != 0)
    enemy_state_set(o, em00::kStateAttack, kSubSlash, kParamClose);
  else
    enemy_state_set(o, em00::kStateAttack, kSubHeavy);
}

void general_pick(GameObject* o) {
  // Each r16 is a new draw, so the odds multiply: 3/4 for the first branch, 3/16 for close_attack,
  // 3/128 for kSubCombo5 and 5/128 for kSubLunge.
  if (r16() < 12) {
    if ((rand_int32() & 3) != 0)
      enemy_state_set(o, em00::kStateAttack, kSubSlash, kParamSlash);
    else
      enemy_state_set(o, em00::kStateAttack, kSubCombo3);
  } else if (r16() < 12) {
    close_attack(o);
  } else if (r16() < 6) {
    enemy_state_set(o, em00::kStateAttack, kSubCombo5);
  } else {
    enemy_state_set(o, em00::kStateAttack, kSubLunge);
  }
}

bool target_grabbing_player(EnemyObject* e) {
  GameObject* player = obj_player();
  if (player == nullptr || e->target.get() != player) return false;
  const int32_t c = pl_state_query(player, 0);
  return c == 7 || c == 8;
}

}  // namespace

void em00_think_idle(GameObject* o) {
  enemy_state_set(o, em00::kStateAppear, enemy_of(o)->spawn_mode & 15);
}

void em00_think(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  GameObject* t = e->target.get();
  // The target is read again after the update, since target_update may have replaced it; a null
  // one then leads to idle.
  if (t == nullptr || t->target_class < kStanding) {
    target_update(e);
    t = e->target.get();
  }
  if (t == nullptr) {
    enemy_state_set(e, 0);
    return;
  }
  if (enemy_los_blocked(e)) {
    const Vec4* way = zone_route_next(e, t);
    // With no route point the walk heads straight for the target. The distances are not refreshed
    // on this path, and no attack is considered.
    e->target_point = const_cast<Vec4*>(way != nullptr ? way : &t->position);
    e->target_angle = uint16_t(obj_angle_to_point(e, e->target_point->x, e->target_point->z));
    enemy_state_set(e, em00::kStateWalk, kWalk, 0);
    return;
  }
  e->target_point = &t->position;
  const float dx = t->position.x - e->position.x, dy = t->position.y - e->position.y,
              dz = t->position.z - e->position.z;
  e->target_angle = uint16_t(obj_angle_to_point(e, t->position.x, t->position.z));
  e->target_hdist = std::sqrt(dx * dx + dz * dz);
  e->target_distance = std::sqrt(dx * dx + dy * dy + dz * dz);
  enemy_think_choose(e);
}

void enemy_think_choose(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Indexes tables of four rows, so difficulty has to stay within 0 to 3.
  const uint8_t d = difficulty();
  const uint8_t s = target_slot_index(e);
  const float h = e->target_hdist;
  Em00Work* w = em00_work(e);

  if (h > kNear) {
    if (r16() < kFarChance[d] && s >= kFarMinSlot[d]) {
      enemy_state_set(e, em00::kStateWalk, kWalk, uint8_t(rand_int32() & 3));
      set_wake(e, kWakeFar);
      return;
    }
  } else {
    const bool after_attack = w != nullptr && (w->flags & kEm00AttackStarted);
    // Cleared whether or not the roll below passes, so the after-attack row counts for one
    // decision only.
    if (after_attack) w->flags &= ~kEm00AttackStarted;
    const NearRow& row = after_attack ? kNearAfterAttack[d] : kNearRows[d];
    if (r16() < row.chance && s >= row.min_slot) {
      const uint32_t r = rand_int32() & 3;
      // Draws 0 and 1 both give 1, so the walk motion is 33 half the time and 34 or 35 a quarter
      // each; motion 32 is never picked here. Base 8 plus 1 is parameter 9: motion 33 for 110
      // frames.
      const uint8_t add = r <= 1 ? 1 : uint8_t(r);
      enemy_state_set(e, em00::kStateWalk, kWalkTimed, uint8_t(row.base + add));
      set_wake(e, kWakeNear);
      return;
    }
  }

  const bool g = target_grabbing_player(e);
  const int32_t turn = obj_turn_step(e, e->target_angle, kFacingWindow);
  if (turn != 0) {
    // While the target has the grab state tested above, the turning attack is ruled out and the
    // enemy only walks round, the turn's sign choosing the motion.
    if ((rand_int32() & 1) == 0 && !g)
      enemy_state_set(e, em00::kStateAttack, kSubTurnSlash);
    else
      enemy_state_set(e, em00::kStateWalk, kWalk, turn > 0 ? 2 : 3);
    return;
  }
  if (g) {
    // Parameters 6 and 7 are the 70-frame walks with motions 34 and 35.
    enemy_state_set(e, em00::kStateWalk, kWalkTimed, (rand_int32() & 1) ? 7 : 6);
    set_wake(e, kWakeNear);
    return;
  }
  // Below 210, up to 300, and 300 to 350 each roll for their own attack and fall through to
  // general_pick when it fails. Beyond 350 a choice is always made here: at difficulty 0 the
  // chance of 16 always walks, at 3 the chance of 0 always attacks.
  if (h < kClose) {
    if (r16() < 6) return close_attack(e);
  } else if (h <= kMiddle) {
    if (r16() < 4) return enemy_state_set(e, em00::kStateAttack, kSubLunge);
  } else if (h > kNear) {
    if (r16() < kFarChance[d])
      enemy_state_set(e, em00::kStateWalk, kWalk, 0);
    else
      enemy_state_set(e, em00::kStateAttack, kSubCombo5);
    return;
  } else if (r16() < 6) {
    return enemy_state_set(e, em00::kStateAttack, kSubCombo5);
  }
  general_pick(e);
}
