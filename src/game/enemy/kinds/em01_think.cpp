// em01's think: sight and view, the route round what blocks the sight, the opening move, the
// turn toward the target, and the attack chosen by distance band, difficulty and the player's
// state.
#include <cmath>

#include "base/rand.h"
#include "class/c_system.h"
#include "game/area/ascr_helpers.h"
#include "game/enemy/core/zone_route.h"
#include "game/enemy/kinds/em01_internal.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/targeting.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/player/player_states.h"
#include "sdk/vu0_math.h"

namespace {

// Decides what em01 does next. em01_think refreshes the sight and view flags, then tries its cases
// in order and leaves at the first that applies: a running timer, a route round an obstacle, the
// opening move, a turn toward the target, and last an attack for the distance band.
// em01_attack_choose reads the flags stored in the work parts, so they have to be set before it is
// called.
constexpr float kViewRadius = 200.0f;
constexpr uint32_t kSightMask = 0x100;
constexpr uint32_t kSightJoint = 13;
constexpr uint16_t kRouteEvery = 8;
constexpr int32_t kFacingWindow = 512;
constexpr int32_t kOpenLow = 1423, kOpenSpan = 1249;
constexpr float kBandFrom[4] = {630.0f, 430.0f, 280.0f, 180.0f};
constexpr uint8_t kNoSlot = 0xff;
constexpr uint8_t kChainRushing = 5;
constexpr uint8_t kSeqOpen = 11, kSeqFastOpen = 13;
constexpr uint8_t kMode1Base = 14, kCounterNear = 14, kCounterFar = 16;
constexpr uint8_t kThrowPick = 6, kThrowSequence = 20;
constexpr float kThrowHeight = 100.0f;
constexpr uint8_t kTurnRoundA = 10, kTurnRoundB = 12;
constexpr uint32_t kRedrawLimit = 256;

// Steps a shared random state, so even a draw whose result is dropped shifts the picks that
// follow.
uint32_t next_word() { return frand_step(g_System.fast_random[0]); }
// Five bits give 0 to 31, which fits the 32-entry rows.
uint32_t next_pick() { return (next_word() >> 8) & 31; }
bool bit_in(uint32_t mask) { return (mask >> (rand_int32() & 31)) & 1u; }

Vec4 target_eye(const GameObject* t) {
  Vec4 at = t->position;
  if (t->model.get() != nullptr) at = kind_joint_at(const_cast<GameObject*>(t), 0);
  return at;
}

bool sight_blocked(EnemyObject* e) {
  const GameObject* t = e->target.get();
  CollisionWorld* world = collision_world_get();
  // With no target or no collision world the sight counts as clear.
  if (t == nullptr || world == nullptr) return false;
  CollisionBody* body = &world->probe;
  collision_probe_set_start(body, target_eye(t));
  collision_probe_set_end(body, kind_joint_at(e, kSightJoint));
  Vec4 hit{}, plane{};
  uint32_t mask = kSightMask;
  return collision_segment_test(body, world, &hit, &plane, &mask) != 0;
}

uint8_t chain_selector(const GameObject* t) {
  // The player block is read only for class 0 objects; others give 0.
  if (t == nullptr || t->class_id != 0) return 0;
  return pl_block_of(const_cast<GameObject*>(t))->chain_set;
}

// A mode-1 pick drawn again: the far strike while wholly in view, and the throw while in view,
// too far above or below the target, or with no target to throw at.
bool refused(EnemyObject* e, Em01Parts w, const em01::Profile& p, uint8_t pick) {
  if (pick == 2) return w.v->in_view != 0;
  if (!p.throws || pick != kThrowPick) return false;
  const GameObject* t = e->target.get();
  return w.v->in_view != 0 || t == nullptr ||
         ascr_fabs(e->position.y - t->position.y) > kThrowHeight;
}

}  // namespace

uint8_t em01_range_band(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // The jitter is 0, 30, 60 or 90 and pushes all thresholds outward. At distance 450, jitter 0
  // passes 430 and gives band 3, while jitter 30 needs 460 and falls to band 2.
  const float jitter = float((next_word() >> 8) & 3) * 30.0f;
  float d = e->target_distance;
  if (const GameObject* t = e->target.get()) {
    const float dx = t->position.x - e->position.x, dy = t->position.y - e->position.y,
                dz = t->position.z - e->position.z;
    d = std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  for (uint8_t i = 0; i < 4; ++i)
    if (d >= jitter + kBandFrom[i]) return uint8_t(4 - i);
  return 0;
}

void em01_attack_choose(GameObject* o, uint8_t choice, uint8_t band) {
  EnemyObject* e = enemy_of(o);
  Em01Parts w = em01_parts(e);
  const em01::Profile& p = em01::profile(e);
  if (!w || band >= kEm01Bands) return;
  const Em01Band& b = p.bands[band];
  const uint8_t d = em01::difficulty();
  GameObject* t = e->target.get();

  // Mode 0 picks a move, mode 1 an attack, and mode 2 an answer to a player whose chain selector
  // is 5. The mask is drawn only when choice is 1.
  uint8_t mode = 0;
  if (choice == 1 && bit_in(Em01AttackMask[d]) && w.s->los_blocked == 0) {
    mode = 1;
    if (chain_selector(t) == kChainRushing) {
      rand_int32();
      mode = 2;
    }
  }
  if (t != nullptr && t->class_id == 0) {
    const int32_t c = pl_state_class(t);
    // This answer overrides the mode and returns before the slot test, so it needs no target slot.
    // Near bands draw rows 14 to 17, farther ones 16 or 17.
    if ((c == 1 || c == 2) && bit_in(Em01ReactionMask[d])) {
      const uint32_t r = rand_int32();
      em01::play(e, band <= 1 ? kCounterNear + (r & 3) : kCounterFar + (r & 1),
                 em01::kStateAttack, em01::kSubSequence);
      return;
    }
  }
  // Without a target slot an attack already drawn is turned back into a move.
  if (target_slot_index(e) == kNoSlot) mode = 0;

  if (mode == 0) {
    uint8_t pick = b.mode0[rand_int32() & 31];
    // Turn-round rows are drawn again unless facing_open is set. The limit guarantees an end, and
    // the last pick then stands whatever it is.
    for (uint32_t n = 0; (pick == kTurnRoundA || pick == kTurnRoundB) && w.v->facing_open == 0 &&
                         n < kRedrawLimit;
         ++n)
      pick = b.mode0[rand_int32() & 31];
    em01::play(e, pick, em01::kStateStand, em01::kSubSequence);
    return;
  }
  if (mode == 2) {
    const uint8_t pick = b.mode2[next_pick()];
    // Pick 0 while in view plays nothing here and falls through to the mode-1 draw.
    if (pick != 0 || w.v->in_view == 0) {
      em01::play(e, p.mode2_base + pick, em01::kStateStand, em01::kSubSequence);
      return;
    }
  }
  uint8_t pick = b.mode1[next_pick()];
  for (uint32_t n = 0; n < kRedrawLimit && refused(e, w, p, pick); ++n) pick = b.mode1[next_pick()];
  // The throw's row 20 equals the mode-1 base 14 plus pick 6; what differs is the sub-state that
  // plays it.
  if (p.throws && pick == kThrowPick)
    em01::play(e, kThrowSequence, em01::kStateAttack, em01::kSubThrow);
  else
    em01::play(e, kMode1Base + pick, em01::kStateAttack, em01::kSubSequence);
}

void em01_think(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em01Parts w = em01_parts(e);
  if (!w) return;
  next_word();
  if (e->timer_vol1 != 0) {
    enemy_state_set(e, em01::kStateStand);
    return;
  }
  // The test's result is inverted: zero for the 200-unit sphere means in view.
  w.v->in_view = Vu0SphereNotInsideClipPlanes(
                   Vec4{e->position.x, e->position.y, e->position.z, kViewRadius}) == 0;
  w.s->los_blocked = sight_blocked(e) ? 1 : 0;

  GameObject* t = e->target.get();
  const uint16_t count = w.s->think_count++;
  // The count starts the rhythm before it is raised, so counts 0, 8 and 16 look for a route. On
  // the counts between, a blocked enemy goes on to the opening or the turn below.
  if (count % kRouteEvery == 0 && w.s->los_blocked) {
    const Vec4* way = t != nullptr ? zone_route_next(e, t) : nullptr;
    // With no way found the old target point stays, and the angle is worked out again from it.
    if (way != nullptr) e->target_point = const_cast<Vec4*>(way);
    if (const Vec4* p = e->target_point.get())
      e->target_angle = uint16_t(obj_angle_to_point(e, p->x, p->z));
    enemy_state_set(e, em01::kStateWalk, em01::kSubPlain, 4);
    return;
  }
  if (t != nullptr && !w.s->los_blocked) e->target_point = &t->position;

  if (w.s->limb_pose == 0) {
    if (em01::profile(e).unfold_always)
      em01::play(e, kSeqOpen, em01::kStateStand, em01::kSubUnfold);
    else if (e->fast_mode == 0)
      em01::play(e, kSeqOpen, em01::kStateAttack, em01::kSubSequence);
    else
      em01::play(e, kSeqFastOpen, em01::kStateStand, em01::kSubUnfold);
    return;
  }
  // A blocked sight also ends here, so the attack choice below is reached only with a clear one.
  if (obj_turn_step(e, e->target_angle, kFacingWindow) != 0 || w.s->los_blocked) {
    const int32_t step = obj_turn_step(e, e->target_angle, 1);
    enemy_state_set(e, em01::kStateWalk, em01::kSubPlain, step >= 0 ? 2 : 3);
    return;
  }
  if (t != nullptr) {
    const int32_t diff = t->angles.y - e->angles.y;
    // The unsigned cast tests both ends at once: 1423 to 2672 passes. A difference of 2048 gives
    // 625, within 1249; 1000 gives -423, which wraps to 65113 and fails. With no target the old
    // flag stays.
    w.v->facing_open = uint16_t((diff < 0 ? -diff : diff) - kOpenLow) <= kOpenSpan;
  }
  const uint8_t band = em01_range_band(e);
  const uint8_t choice = em01::profile(e).bands[band].choice[next_pick()];
  em01_attack_choose(e, choice, band);
}
