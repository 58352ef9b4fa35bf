// em03's think: sight and the route round what blocks it, the turn when the target gets behind,
// the power-up, the turn toward the target, the weapon throw and the attack chosen by distance
// band, difficulty and the player's state.
#include "base/rand.h"
#include "game/enemy/core/zone_route.h"
#include "game/enemy/kinds/em03_data.h"
#include "game/enemy/kinds/em03_internal.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/targeting.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/player/player_states.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"

namespace {

// Chooses the enemy's next action through an ordered chain of tests, where the first that applies
// sets a state and ends the call. em03_think checks blocked sight, a target that has got behind,
// the power-up, facing and the throw, and then hands over to em03_attack_gate. The gate decides
// whether an attack is allowed, and em03_attack_choose turns that into an attack sequence or a
// standing move. Distance bands carry random jitter, so a band is drawn once and passed along.
constexpr uint32_t kSightMask = 0x100;
constexpr uint16_t kRouteEvery = 8;
// In units of 4096 to a turn, 1024 is a quarter turn and 512 is 45 degrees.
constexpr int32_t kBehind = 1024, kFacingWindow = 512;
constexpr float kSwingReach = 400.0f;
constexpr float kViewRadius = 200.0f;
constexpr uint8_t kTargetKindCompanion = 2, kTargetKindThree = 3;
constexpr uint16_t kAreaOpenLimit = 0x604;
// Indexed by difficulty 0 to 3: the highest target_count_sharing result at which em03_attack_gate
// still permits an attack.
constexpr uint8_t kLimitOther[4] = {0, 2, 3, 5}, kLimitCompanion[4] = {0, 0, 1, 2};
constexpr uint8_t kRouteWalk = 3, kTurnRound = 5;
constexpr uint8_t kSubSequence = 1, kSubPowerUp = 2, kSubTurnRound = 2;
constexpr uint8_t kSubSpin = 1, kSubSwing = 2, kSubThrow = 3;
constexpr uint8_t kPickDownBlow = 5;
constexpr uint32_t kRedrawLimit = 256;

bool sight_blocked(EnemyObject* e) {
  GameObject* t = e->target.get();
  CollisionWorld* world = collision_world_get();
  // No target or no collision world counts as clear sight.
  if (t == nullptr || world == nullptr) return false;
  // This is the world's own probe body, so its previous end points are overwritten.
  CollisionBody* body = &world->probe;
  collision_probe_set_start(body, kind_joint_at(t, 0));
  collision_probe_set_end(body, kind_joint_at(e, 0));
  Vec4 hit{}, plane{};
  uint32_t mask = kSightMask;
  return collision_segment_test(body, world, &hit, &plane, &mask) != 0;
}

uint8_t target_kind(const EnemyObject* e) {
  const GameObject* t = e->target.get();
  // 0xff matches neither target kind tested here, so callers needn't check for a missing target.
  return t != nullptr ? t->kind : 0xff;
}

}  // namespace

uint8_t em03_band(GameObject* o) {
  // The jitter is 0, 20, 40 or 60, drawn anew on each call: at distance 430 the band is 2 with 0
  // or 20 and 1 with 40 or 60.
  const float j = float((em03::next_word() >> 8) & 3) * 20.0f;
  const float d = enemy_of(o)->target_distance;
  if (d >= j + 700.0f) return 3;
  if (d >= j + 400.0f) return 2;
  if (d >= j + 200.0f) return 1;
  return 0;
}

bool em03_target_turned(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const GameObject* t = e->target.get();
  const Vec4* p = e->target_point.get();
  if (t == nullptr || p == nullptr) return false;
  return ((t->angles.y - e->angles.y) & 0xfff) > kBehind &&
         obj_turn_step_to_point(e, p->x, p->z, kBehind) != 0;
}

bool em03_power_test(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const Em03Work* w = em03_work(e);
  if (w == nullptr || w->powered) return false;
  // An unpowered em31 powers up without any damage or hit condition.
  if (w->is_em31) return true;
  const uint8_t d = em03::difficulty();
  const int32_t divisor[4] = {2, 3, 4, 8};
  // With hp_max 1000 this holds below 500 at difficulty 0 and below 875 at difficulty 3.
  if (e->hp < e->hp_max - e->hp_max / divisor[d]) return true;
  const uint8_t against_three[4] = {4, 2, 1, 1}, any[4] = {7, 5, 3, 2};
  // A target of kind 3 needs fewer hits: 4 instead of 7 at difficulty 0, and a single one at
  // difficulties 2 and 3.
  if (target_kind(e) == kTargetKindThree && w->hit_count >= against_three[d]) return true;
  return w->hit_count >= any[d];
}

uint8_t em03_player_state(GameObject* o) {
  GameObject* t = enemy_of(o)->target.get();
  if (t == nullptr || t->class_id != 0) return 0;
  // These query results take precedence over the interaction and state 10 checks below. A missing
  // or non-player target gives 0, the same as a player in none of these states.
  switch (pl_state_query(t, 0)) {
    case 7: return 1;
    case 1: return 2;
    case 2: return 3;
    default: break;
  }
  const CharacterBlock* b = pl_block_of(t);
  if (b->interact_object.get() != nullptr || b->interact_record != 0) return 4;
  return t->state == 10 ? 5 : 0;
}

int32_t em03_throw_test(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const float j = float((em03::next_word() >> 8) & 3) * 50.0f;
  const Em03Work* w = em03_work(e);
  if (w == nullptr || !w->powered || !w->is_em31 || w->screen_module == 0) return 0;
  if (Vu0SphereNotInsideClipPlanes(
          Vec4{e->position.x, e->position.y, e->position.z, kViewRadius}) != 0)
    return 0;
  // Player state 1 gives a half chance. Otherwise, or if that fails, the chance is three quarters
  // beyond a jittered 400 to 550 units.
  const bool go = (em03_player_state(e) == 1 && (rand_int32() & 31) < 16) ||
                  ((rand_int32() & 31) >= 8 && e->target_distance > j + 400.0f);
  if (!go) return 0;
  enemy_state_set(e, em03::kStateAttack, kSubThrow);
  // The state is already set when this returns 1, so the caller must stop choosing.
  return 1;
}

int32_t em03_downed_blow(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (em03_player_state(e) != 1) return 0;
  const GameObject* t = e->target.get();
  // At difficulties 0 and 1 an enemy below a tenth of its health doesn't strike a downed player:
  // with hp_max 1000, below 100.
  if (em03::difficulty() < 2 && t != nullptr && t->class_id == 0 && e->hp < e->hp_max / 10)
    return 0;
  if (em03_band(e) > 2 || e->target_distance >= 300.0f) return 0;
  if (!em03::chance(e->kind == kEm31Kind ? Em03DownBlowChance31 : Em03DownBlowChance3)) return 0;
  const uint32_t pick = (rand_int32() & 1) ? 8 : 5;
  em03::play(e, em03_seq_word(kEm03SeqAttack + pick), em03::kStateAttack, 0);
  return 1;
}

void em03_attack_choose(GameObject* o, bool ok, uint8_t band) {
  EnemyObject* e = enemy_of(o);
  Em03Work* w = em03_work(e);
  // A band above 3 would index past the rows of Em03BandPicks.
  if (w == nullptr || band > 3) return;
  if (!ok) {
    // A refused em31 gets another chance if the player's state is nonzero and the band is at most
    // 2; otherwise the enemy plays a standing move.
    ok = w->is_em31 && em03::chance(Em03Em31DownChance) && em03_player_state(e) != 0 && band <= 2;
    if (!ok) {
      em03::play(e, em03_seq_word(kEm03SeqMove + (band == 0 ? 2 : 1)), em03::kStateStand,
                 kSubSequence);
      return;
    }
  }
  auto draw = [&] {
    uint8_t pick = Em03BandPicks[band][rand_int32() & 31];
    // Powered versions sit four entries on, so picks 0 to 3 become 4 to 7, and a drawn 1 becomes
    // the 5 tested below.
    if (w->powered && pick < 4) pick += 4;
    return pick;
  };
  uint8_t pick = draw();
  // Pick 5 against a player in state 1 is drawn again while em03_downed_blow declines; the limit
  // bounds the loop if the table row keeps giving 5.
  for (uint32_t n = 0; n < kRedrawLimit && pick == kPickDownBlow && em03_player_state(e) == 1 &&
                       em03_downed_blow(e) == 0;
       ++n)
    pick = draw();
  uint32_t word = em03_seq_word(kEm03SeqAttack + pick);
  if (w->powered && !em03::chance(Em03PlainChance)) {
    uint32_t r = rand_int32() & 3;
    // Kind em03 doesn't use its first combo against a player in state 1 and takes the second
    // instead.
    if (e->kind == kEm03Kind && r == 0 && em03_player_state(e) == 1) r = 1;
    word = em03_seq_word(e->kind == kEm31Kind ? Em03Combos31[r] : Em03Combos3[r]);
  }
  em03::play(e, word, em03::kStateAttack, 0);
}

void em03_attack_gate(GameObject* o, uint8_t choice, uint8_t band) {
  EnemyObject* e = enemy_of(o);
  // Bands 0 and 1 get a second roll when the first fails; the checks below can only withdraw
  // permission.
  bool ok = (choice == 1 && em03::chance(Em03AttackChance)) ||
            (band <= 1 && em03::chance(Em03NearChance));
  if (target_slot_index(e) == kTargetNoSlot) ok = false;
  const uint8_t d = em03::difficulty();
  uint32_t limit = kLimitOther[d];
  // In area 0x604 the companion limit is 2 at any difficulty; elsewhere it runs from 0 to 2.
  if (target_kind(e) == kTargetKindCompanion)
    limit = area_current_code() == kAreaOpenLimit ? 2 : kLimitCompanion[d];
  if (target_count_sharing(e) > limit) ok = false;
  // A refusal still goes to the chooser, which gives the enemy something to do.
  em03_attack_choose(e, ok, band);
}

void em03_think(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em03Work* w = em03_work(e);
  if (w == nullptr) return;
  GameObject* t = e->target.get();
  w->los_blocked = sight_blocked(e) ? 1 : 0;
  // The count rises on each think, blocked or not, so a route is sought on counts 0, 8, 16 and so
  // on, and only if sight is blocked then.
  if (w->think_count++ % kRouteEvery == 0 && w->los_blocked) {
    kind_target_point_route(e);
    // Routing may have moved the target point, so the angle is refreshed before the walk starts.
    if (const Vec4* p = e->target_point.get())
      e->target_angle = uint16_t(obj_angle_to_point(e, p->x, p->z));
    enemy_state_set(e, em03::kStateWalk, 0, kRouteWalk);
    return;
  }
  // With clear sight the point goes back to the target itself; while blocked, the last route point
  // stands between route thinks.
  if (!w->los_blocked && t != nullptr) kind_target_point_on_target(e);
  if (em03_target_turned(e)) {
    if (!w->los_blocked && e->target_distance <= kSwingReach)
      enemy_state_set(e, em03::kStateAttack, (rand_int32() & 31) > 28 ? kSubSwing : kSubSpin);
    else
      enemy_state_set(e, em03::kStateWalk, kSubTurnRound, kTurnRound);
    return;
  }
  if (em03_power_test(e)) {
    enemy_state_set(e, em03::kStateStand, kSubPowerUp);
    enemy_think_set(e, 1);
    return;
  }
  // Attacks need the target within the 45-degree window and clear sight; otherwise the enemy
  // walks, with the sign of the turn step choosing between the two walk variants.
  if (obj_turn_step(e, e->target_angle, kFacingWindow) != 0 || w->los_blocked) {
    enemy_state_set(e, em03::kStateWalk, 0, obj_turn_step(e, e->target_angle, 1) >= 0 ? 0 : 1);
    return;
  }
  if (em03_throw_test(e)) return;
  em03_attack_gate(e, 1, em03_band(e));
}
