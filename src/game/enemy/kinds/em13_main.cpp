// em13's kind main with its wake test and hit step, its think and choice, and the state routines.
#include <cmath>

#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/em04_em05_common.h"
#include "game/enemy/kinds/em13_internal.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/object/targeting.h"
#include "game/part/part.h"
#include "game/sound/sound_services.h"

namespace {

using namespace em13;

// Runs a warrior's frame: hits first, then a decision if it is free to make one, then the routine
// of its current state. em13_main skips thinking whenever em13_hit_step returns non-zero, since
// the hit has already chosen a reaction. A think settles the target and route, and em13_choose
// turns distance, facing and the master's condition into a state, sub-state and parameter. The
// state routines then dispatch on those values through the step tables. The field busy ties the
// two halves together: 0 allows a think, 1 blocks it and 2 or more asks for the wake test.
constexpr uint32_t kStruckClash = 0x8, kVolumeGuard = 0x8;
constexpr uint32_t kFlagBreaksGuard = 0x400, kFlagPushOnly = 0x8000;
// A stun of 800 still allows the light push in em13_hit_step; 801 leads to a full reaction and
// resets the count.
constexpr uint16_t kStunLimit = 800;
constexpr float kLevelDistance = 220.0f;
constexpr uint8_t kReactWeaponDead = 1;

// Indexed by the parameter given to walk(): turn_walk picks 2 or 3 by the sign of the turn, and
// em13_choose uses 5 or 7 for a target off screen.
constexpr ActMotionMove kWalk[8] = {
    {0x21, 30, 0x100, 1}, {0x22, 30, 0x100, 1}, {0x24, 30, 0x100, 1}, {0x23, 30, 0x100, 1},
    {0x25, 40, 0x120, 1}, {0x26, 30, 0x100, 1}, {0x22, 90, 0x100, 1}, {0x27, 30, 0x100, 1}};
constexpr ActMotionPair kPair[2] = {{0x5a, 0, 19, 0x50, 0, 8, 4, 30},
                                    {0x5b, 1, 19, 0x51, 1, 6, 0, 20}};
constexpr uint16_t kLast = kChainEnd16;
constexpr ActChainEntry kChain0[] = {
    {0x5b, {32, 32}, 15, 0, 0, 0}, {0x51, {32, 32}, 15, 0, 8, 30}, {0x52, {33, 33}, 15, 0, 4, kLast}};
constexpr ActChainEntry kChain1[] = {{0x5b, {32, 32}, 15, 0, 0, 0},
                                     {0x51, {32, 32}, 15, 0, 8, 30},
                                     {0x52, {33, 33}, 15, 0, 4, 54},
                                     {0x53, {34, 34}, 30, 0, 4, kLast}};
// Indexed by the random bit from chain(): 0 plays three entries, 1 plays four. Each list must end
// in an entry carrying kLast.
constexpr const ActChainEntry* kChains[2] = {kChain0, kChain1};

// No master counts as not ending, so a warrior without one carries on.
bool master_ends(GameObject* master) {
  if (master == nullptr) return false;
  const uint8_t form = enemy_of(master)->kind_bits;
  return form == kEm13MasterEndA || form == kEm13MasterEndB;
}

// A bolt of the kind's weapon or of the other casters' kind in the world.
bool bolts_out(EnemyObject* e) {
  if (obj_find(4, kEm13BoltPart, 1) != nullptr) return true;
  // During its own throw with parameter 0 the warrior skips the search for kEm13WeaponPart, so its
  // own weapon in flight is not taken for a threat. A kEm13BoltPart counts in either case.
  const bool own_throw = e->state == kStateAttack && e->sub_state == kSubThrow && e->parameter == 0;
  return !own_throw && obj_find(4, kEm13WeaponPart, 0) != nullptr;
}

// Ends a long wait once the target is near or has left the front window. At distance 250 a busy of
// 2 wakes, because the limit is 400, while a busy of 3 stays put as long as the target is within
// 0xe3. The think itself comes a frame later, since em13_main takes one branch or the other.
void wake_test(EnemyObject* e) {
  const bool far_stage = e->busy == 2;
  const float near = far_stage ? 400.0f : 200.0f;
  const int32_t window = far_stage ? 0xaa : 0xe3;
  if (e->target_hdist < near || obj_turn_step(e, e->target_angle, window) != 0) e->busy = 0;
}

// The low four bits of spawn_mode are the index into kAppearSteps.
void appear_think(GameObject* o) {
  enemy_state_set(o, kStateAppear, enemy_of(o)->spawn_mode & 15);
}

void walk(EnemyObject* e, uint8_t p) { enemy_state_set(e, kStateWalk, 0, p); }
void combination(EnemyObject* e) { enemy_state_set(e, kStateAttack, kSubPair, uint8_t(rnd() & 1)); }
void chain(EnemyObject* e) { enemy_state_set(e, kStateAttack, kSubChain, uint8_t(rnd() & 1)); }
void throw_at(EnemyObject* e) { enemy_state_set(e, kStateAttack, kSubThrow); }
void wait_state(EnemyObject* e) { enemy_state_set(e, kStateWait); }
bool facing(EnemyObject* e, int32_t window) {
  return obj_turn_step(e, e->target_angle, window) == 0;
}
void turn_walk(EnemyObject* e, int32_t window) {
  walk(e, obj_turn_step(e, e->target_angle, window) > 0 ? 2 : 3);
}

float hdist(const GameObject* a, const GameObject* b) {
  const float dx = a->position.x - b->position.x, dz = a->position.z - b->position.z;
  return std::sqrt(dx * dx + dz * dz);
}

// Doubling in 64 bits avoids both overflow and rounding. A master at exactly half, such as 550 of
// 1100, is neither below nor above.
bool below_half(const GameObject* master) {
  const ActorObject* m = static_cast<const ActorObject*>(master);
  return int64_t(m->hp) * 2 < m->hp_max;
}
bool above_half(const GameObject* master) {
  const ActorObject* m = static_cast<const ActorObject*>(master);
  return int64_t(m->hp) * 2 > m->hp_max;
}

void choose_by_class(EnemyObject* e, uint32_t cls) {
  switch (cls) {
    case 1:
      switch (rnd() & 3) {
        case 0: wait_state(e); break;
        case 1: walk(e, 5); break;
        case 2: throw_at(e); break;
        default: walk(e, 7); break;
      }
      break;
    // Two rolls in eight wait or walk whatever the facing. For a target in the window the other
    // six split again, giving 9 in 16 for the throw and 3 in 16 for walk 0.
    case 2: {
      const uint32_t r = rnd() & 7;
      if (r == 0)
        wait_state(e);
      else if (r == 1)
        walk(e, 5);
      else if (!facing(e, 0xe3))
        turn_walk(e, 0xe3);
      else if ((rnd() & 3) != 0)
        throw_at(e);
      else
        walk(e, 0);
      break;
    }
    case 3: {
      const uint32_t r = rnd() & 3;
      if (r == 0)
        walk(e, 5);
      else if (r == 1)
        wait_state(e);
      else if (facing(e, 0xaa))
        throw_at(e);
      else
        turn_walk(e, 0xaa);
      break;
    }
    case 4:
      switch (rnd() & 3) {
        case 0: wait_state(e); break;
        // Three quarters of this case go to the pair and one quarter to the chain, so 3 in 16 and
        // 1 in 16 of the class.
        case 1:
          if ((rnd() & 3) != 0)
            combination(e);
          else
            chain(e);
          break;
        case 2:
          if (facing(e, 1))
            throw_at(e);
          else
            combination(e);
          break;
        default: walk(e, 4); break;
      }
      break;
    default:
      // At close range an attack is not followed directly by another from here: a warrior coming
      // out of the attack state walks. One coming out of a reaction chains whichever way the roll
      // falls.
      if (e->state != kStateAttack && (rnd() & 3) != 0)
        chain(e);
      else if (e->state == kStateReaction)
        chain(e);
      else
        walk(e, (rnd() & 1) ? 4 : 1);
      break;
  }
}

// The states.
void walk_step(GameObject* o) { enemy_act_motion_move(o, &kind_record(kWalk, o->parameter), 0); }
void pair(GameObject* o) { enemy_act_motion_pair(o, &kind_record(kPair, o->parameter)); }
void chain_step(GameObject* o) { enemy_act_motion_chain(o, kind_record(kChains, o->parameter)); }

constexpr EnemyStep kWait[] = {wait, walk_step};
constexpr EnemyStep kWalkSteps[] = {walk_step};
constexpr EnemyStep kAttack[] = {pair, chain_step, throw_attack};

void state_wait(GameObject* o) { enemy_step_run(o, enemy_steps(kWait), o->sub_state); }
void state_walk(GameObject* o) { enemy_step_run(o, enemy_steps(kWalkSteps), o->sub_state); }
void state_attack(GameObject* o) {
  // Hit stop freezes attacks and reactions by not running their step; waiting, walking and
  // appearing have no such test.
  if (o->hit_stop == 0) enemy_step_run(o, enemy_steps(kAttack), o->sub_state);
}
void state_reaction(GameObject* o) {
  if (o->hit_stop == 0) enemy_step_run(o, kReactionSteps, o->sub_state);
}
void state_appear(GameObject* o) { enemy_step_run(o, kAppearSteps, o->sub_state); }

// Slots 5 to 8 fall back to waiting, so those state values still have a routine.
constexpr EnemyStep kStates[9] = {state_wait, state_walk,   state_attack,
                                  state_reaction, state_appear, state_wait,
                                  state_wait, state_wait,   state_wait};
// Slot 0 starts the appearance. A hit or a finished assembly sets think_mode to 1, which leads to
// em13_think from then on.
constexpr EnemyStep kThinks[4] = {appear_think, em13_think, em13_think, em13_think};

}  // namespace

void em13_main(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  GameObject* master = em13_master();
  if (em13_hit_step(e) == 0) {
    if (e->busy >= 2)
      wake_test(e);
    else if (e->busy == 0)
      kind_call(kThinks, e->think_mode, e);
  }
  obj_push_step(e);
  // Waiting, walking and attacking have their target level rewritten each frame. Reactions and
  // appearances are left out because their steps set it themselves while the body is in pieces.
  if (e->state <= kStateAttack) {
    e->target_level = act::kTargetStanding;
    if (e->target_hdist > kLevelDistance && bolts_out(e)) e->target_level = 0;
  }
  // Run after the hit step and the think, so a state they choose starts in the same frame.
  kind_call(kStates, e->state, e);
  // The routine test leaves out a warrior that is no longer in its main routine.
  if (master_ends(master) && e->routine == kRoutineMain) act::death_path(e);
}

// Returns -1 for a weapon clash or a guarded hit, 1 when a reaction state was chosen for damage,
// and 0 otherwise. A hit that only pushes also returns 0, so the warrior may still think that
// frame. The clash is tested first and returns before the warrior's own hits are looked at.
int32_t em13_hit_step(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  GameObject* weapon = e->children[0].get();
  if (weapon != nullptr && weapon->class_id == 4 && weapon->hits_dealt != 0 &&
      (static_cast<PartObject*>(weapon)->struck_volume_flags & kStruckClash)) {
    if (e->hp < 0) {
      enemy_state_set(e, kStateReaction, kReactWeaponDead);
    } else {
      se_request(sound_group(e), 0, &weapon->position, 0, 0, 0, 0);
      enemy_state_set(e, kStateReaction, kReactClash);
    }
    return -1;
  }
  if (e->hits_taken == 0) return 0;
  // Any hit that gets this far ends a pending appearance: the warrior counts as whole and thinks
  // normally afterwards.
  e->kind_bits = kEm13Whole;
  e->think_mode = 1;
  e->think_word = 0;
  bool guarded = false;
  for (uint32_t i = 0; i < 2 && i < e->hit_volume_count; ++i)
    if (const HitVolume* v = e->hit_volumes[i].get()) guarded |= (v->flags & kVolumeGuard) != 0;
  if (guarded && !(hit_flags(e) & kFlagBreaksGuard)) {
    // state_reaction does nothing while hit_stop is set, so clearing it lets the guard start at
    // once.
    e->hit_stop = 0;
    em0405::sound_at_hit(e, sound_group(e));
    const HitVolume* v = e->last_hit.attack_volume.get();
    fx00_spawn_sparks(v != nullptr ? v->world_start : e->last_hit.attacker_position);
    enemy_state_set(e, kStateReaction, kReactGuard);
    return -1;
  }
  int32_t result = 0;
  if (enemy_take_hit(e, 1) != 0) {
    obj_push_start(e, 15.0f, 10, 0);
  } else if (e->hp >= 0 && (hit_flags(e) & kFlagPushOnly) && e->stun <= kStunLimit) {
    obj_push_start(e, 6.0f, 3, 0);
    e->hit_stop = hit_stun(e);
  } else {
    if (e->stun > kStunLimit) e->stun = 0;
    // With a master in the world a fatal hit is not final. An hp of 1 makes fall_apart treat the
    // warrior as alive and wait on the ground to be raised; without a master the ordinary reaction
    // is taken with hp still below zero.
    if (e->hp < 0 && em13_master() != nullptr) {
      e->hp = 1;
      enemy_state_set(e, kStateReaction, kReactFallApart);
    } else {
      enemy_state_set(e, kStateReaction, hit_reaction(e));
      target_retaliate(e);
    }
    result = 1;
  }
  em0405::hit_se(e);
  enemy_se_hit(e);
  return result;
}

// Keeps the current target unless it is gone, is an enemy with a target level below 3, or the
// one-in-eight roll asks for a new search. With no target left it waits.
void em13_think(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em13Work& w = work(e);
  e->kind_bits = kEm13Whole;
  GameObject* t = e->target.get();
  const bool low = t != nullptr && t->class_id == 2 && enemy_of(t)->target_level < 3;
  if (t == nullptr || (rnd() & 7) == 0 || low) target_update(e);
  if (e->target.get() == nullptr) {
    wait_state(e);
    return;
  }
  if (line_clear(e) && w.route_hold == 0) {
    kind_target_point_on_target(e);
    em13_choose(e);
    return;
  }
  kind_target_point_route(e);
  walk(e, e->target_distance > 200.0f ? 7 : 5);
  // Makes the route last one think longer than the obstacle. A blocked line sets the hold from 0
  // to 1; the next think follows the route even if the line is clear and returns it to 0, after
  // which em13_choose can run.
  w.route_hold = w.route_hold == 0 ? 1 : uint8_t(w.route_hold - 1);
}

// The rules run from most to least pressing, and each one that applies returns: off screen, wrong
// facing, a master being raised, a master in danger, then distance.
void em13_choose(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const float d = e->target_distance;
  if (!on_screen(e)) {
    walk(e, d > 600.0f ? 7 : 5);
    return;
  }
  if (!facing(e, 0x31c)) {
    walk(e, 6);
    return;
  }
  GameObject* master = em13_master();
  if (master != nullptr) {
    if (enemy_of(master)->kind_bits == kEm13Raised) {
      wait_state(e);
      return;
    }
    GameObject* player = obj_player();
    // A master below half health with the player within 300 overrides the distance classes: the
    // warrior attacks inside 350 and closes in otherwise.
    if (below_half(master) && player != nullptr && hdist(master, player) < 300.0f) {
      if (d < 350.0f)
        combination(e);
      else
        walk(e, 7);
      return;
    }
  }
  uint32_t cls;
  if (d >= 700.0f) {
    cls = 1;
  } else if (d >= 500.0f) {
    cls = 2;
  } else if (master != nullptr && (enemy_of(master)->hit_state & act::kHsAttack) &&
             above_half(master)) {
    if (rnd() & 1)
      walk(e, 4);
    else
      wait_state(e);
    return;
  } else if (d >= 300.0f) {
    cls = 3;
  } else if (d >= 180.0f) {
    cls = 4;
  } else {
    cls = 5;
  }
  choose_by_class(e, cls);
}
