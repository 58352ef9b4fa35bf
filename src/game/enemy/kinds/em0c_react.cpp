// em0c's hit step and its reactions: flinches, the split death, the high knock, the down hit and
// the fall out of the sky.
#include "class/c_model.h"
#include "class/c_motion_services.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_kind.h"
#include "game/enemy/core/enemy_special.h"
#include "game/enemy/kinds/em0c.h"
#include "game/object/collision_probe.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/targeting.h"
#include "game/sound/sound_services.h"

namespace {

// Turns a hit on em0c into a reaction and plays it. em0c_hit_step applies the damage, picks a
// sub-state and enters state 3; em0c_reactions then runs the table entry for that sub-state on
// later calls. Hits that kill mostly end in em0c_react_fall_death, which keeps its phase in
// parameter and reuses kind_bits, until then the height band's extra, to mark an enemy that
// dissolves in the air.
constexpr uint32_t kRoot = act::kModeRoot;
constexpr uint32_t kFlagNoRoot = 0x40, kFlagFinishing = 0x40000000, kFlagStagger = 0x80000000;
constexpr uint8_t kReactDown = 9, kReactAttr = 12, kReactSpecial = 13, kReactLow = 32,
                  kReactHigh = 33, kReactFall = 34, kReactHeavy = 2;
constexpr uint8_t kPinnedClass = 9;
constexpr uint8_t kVoiceJoint = 12;
constexpr float kBandBottom = 130.0f;
constexpr uint32_t kCollNoFloor = 0x1, kBodyNoPush = 0x1;

constexpr ActFlinch kFlinch[4] = {
    {0x80, 0, 0, 0x80, 0, 0, 10, 4},
    {0x81, 0, 0, 0x80, 0, 0, 10, 4},
    {0x83, 0, 0, 0x80, 0, 0, 10, 4},
    {0x82, 0, 0, 0x80, 0, 0, 10, 4},
};
constexpr ActLimbDeath kSplit{0x84, 0x19, 0x09, {0x00, {0x00, 0x09}}, {0x08, {0x00, 0x09}}, 0x86};
constexpr ActStagger kStagger{0x19, 0x80};

const Vec4& point_of(const HitVolume* v, const Vec4& otherwise) {
  return v != nullptr ? v->contact_points[0] : otherwise;
}

// The floor under the enemy, when there is one.
bool floor_under(const EnemyObject* e, float* height) {
  return collision_ground_height(collision_world(), e->position, height, nullptr) == 0;
}

// The floor tests of the fall measure from the model's root matrix; position.y stands in only when
// there is no model.
float root_height(const EnemyObject* e) {
  const Model* m = e->model.get();
  return m != nullptr ? m->root.row[3].y : e->position.y;
}

// Shared ending of the fall. The enemy is set on the floor before the effects spawn, since they
// use its position, and the collision bit raised at the start of the fall is lowered again.
void crash(EnemyObject* e, float floor, uint32_t blend) {
  act::motion_start(e, 0x86, blend, 0, kRoot);
  e->coll_flags &= ~kCollNoFloor;
  e->position.y = floor;
  fx12_spawn_spark(&e->position, 2, 0);
  fx12_spawn_k86(&e->position, 0);
  e->parameter = 4;
}

// Moves first and speeds up afterwards: from -9 with -0.3 a call, the first three calls drop 9,
// 9.3 and 9.6 units.
void fall(EnemyObject* e) {
  e->position.y += e->move_vel.y;
  e->move_vel.y += e->move_accel.y;
}

// Ends the routine once the dispose step reports that it is done, so a caller with more to do must
// look at routine afterwards.
void disposed(EnemyObject* e) {
  if (enemy_dispose_step(e) == 0) return;
  e->routine = kRoutineEnd;
  enemy_state_set(e, 0);
}

void fall_motion(EnemyObject* e) {
  const bool ended = act::motion_advance(e);
  const int32_t f = act::motion_frame(e);
  float floor = 0.0f;
  if (f >= 26 && f <= 79) {
    // Early in the motion only a close floor counts: with the root at 300, a floor at 260 is above
    // 250 and the enemy crashes at once.
    if (floor_under(e, &floor) && floor > root_height(e) - 50.0f) {
      crash(e, floor, 4);
      return;
    }
  } else if (f == 80) {
    // A floor near enough to land on, or it dissolves while it falls.
    if (floor_under(e, &floor) && floor > root_height(e) - 550.0f) {
      e->kind_bits = 0;
    } else {
      enemy_death_start(e);
      e->kind_bits = 1;
    }
  } else if (f >= 81 && e->kind_bits == 1) {
    disposed(e);
    // The routine has just ended, so the falling motion below must not be started any more.
    if (e->routine == kRoutineEnd) return;
  }
  if (!ended) return;
  act::motion_start(e, 0x85, 0, 0, kRoot);
  e->move_vel.y = -9.0f;
  e->move_accel.y = -0.3f;
  // Phase 2 dissolves while falling, phase 3 falls until it meets a floor.
  e->parameter = e->kind_bits == 1 ? 2 : 3;
}

// Indexed by sub_state, so the order must agree with the kReact constants: 9, 12, 13, 33 and 34
// have routines of their own, and the other filled slots, 32 among them, flinch.
constexpr EnemyStep kReactions[36] = {
    em0c_react_flinch,   em0c_react_flinch,  em0c_react_flinch,     em0c_react_flinch,
    em0c_react_flinch,   em0c_react_flinch,  em0c_react_flinch,     em0c_react_flinch,
    em0c_react_flinch,   em0c_react_down_hit, em0c_react_flinch,    em0c_react_flinch,
    em0c_react_attr,     em0c_react_special, em0c_react_flinch,     em0c_react_flinch,
    em0c_react_flinch,   em0c_react_flinch,  em0c_react_flinch,     em0c_react_flinch,
    em0c_react_flinch,   em0c_react_flinch,  em0c_react_flinch,     em0c_react_flinch,
    em0c_react_flinch,   em0c_react_flinch,  em0c_react_flinch,     em0c_react_flinch,
    em0c_react_flinch,   em0c_react_flinch,  em0c_react_flinch,     em0c_react_flinch,
    em0c_react_flinch,   em0c_react_high,    em0c_react_fall_death, nullptr,
};
// Slot 35 is empty: the dispatcher runs slot 0 in its place.
constexpr EnemyStepTable kReactionSteps = enemy_steps(kReactions);

}  // namespace

void em0c_reactions(GameObject* o) { enemy_step_run(o, kReactionSteps, o->sub_state); }

int32_t em0c_hit_step(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->hits_taken == 0) return 0;
  // The hit may have cut off a dive or a swoop, whose own steps would have cleared this bit and
  // levelled the roll.
  e->body_flags &= ~kBodyNoPush;
  em0c_roll(e) = 0;
  const HitVolume* struck = e->last_hit.own_volume.get();
  const HitVolume* attacking = e->last_hit.attack_volume.get();
  int32_t result = 0;
  if (enemy_take_hit(e, 1) != 0) {
    // Armour: pushed, no reaction.
    act::push(e, 15, 30);
  } else {
    const uint8_t code = hit_reaction(e);
    uint8_t sub = kReactLow;
    // Tested before hp, so a deadly down hit comes here too; em0c_react_down_hit looks at hp
    // itself. Below, death means hp under 0: an enemy left with exactly 0 still takes a living
    // reaction.
    if (code == kReactDown) {
      sub = kReactDown;
    } else if (e->hp < 0) {
      sub = code == kReactSpecial || code == kReactAttr ? code : kReactFall;
    } else if (hit_flags(e) & kFlagNoRoot) {
      sub = kReactLow;
      target_retaliate(e);
    } else {
      const bool higher = attacking != nullptr && struck != nullptr &&
                          attacking->contact_points[0].y > struck->contact_points[0].y;
      // The high knock needs more than 130 units of height and either a blow landing from above or
      // reaction code 2. If one of the two hit volumes is gone, higher is false and the code alone
      // decides.
      sub = em0c_height(e) > kBandBottom && (higher || code == kReactHeavy) ? kReactHigh
                                                                               : kReactLow;
      target_retaliate(e);
    }
    enemy_state_set(e, act::kStateReaction, sub);
    result = 1;
  }
  // The sounds are shared by both branches, so an armoured hit is heard although it returns 0; -1
  // stands for no sound.
  if (const int32_t se = int32_t(e->last_hit.param20); se != -1)
    se_request(uint32_t(se), 0, &point_of(struck, e->position), 0, 0, 0, 0);
  enemy_se_hit(e);
  enemy_se_voice(e, kVoiceJoint);
  return result;
}

void em0c_react_flinch(GameObject* o) { enemy_act_flinch(o, &kFlinch[hit_side(o) & 3]); }

void em0c_react_special(GameObject* o) { enemy_act_split_death(o, &kSplit); }

void em0c_react_attr(GameObject* o) {
  if (hit_attr_class(o) == kPinnedClass)
    enemy_act_down_die(o);
  else
    em0c_react_fall_death(o);
}

// The choice is made afresh on each call from hp and the hit's flags, so these must hold still
// while a reaction runs.
void em0c_react_down_hit(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->hp < 0) {
    if (hit_flags(e) & kFlagFinishing)
      enemy_act_down_die(o);
    else
      em0c_react_fall_death(o);
  } else if (hit_flags(e) & kFlagStagger) {
    enemy_act_stagger(o, &kStagger);
    // The low two bits of timer_b pick a quarter turn: 3 gives 3072, or 270 degrees from the
    // facing.
    obj_move_along_yaw(e, int32_t(e->timer_b & 3) * 1024, 2.0f);
  } else {
    em0c_react_high(o);
  }
}

void em0c_react_high(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (e->step) {
    case 0: {
      act::motion_start(e, 0x87, 0, 0, (hit_flags(e) & kFlagNoRoot) ? act::kModeNoRoot : kRoot);
      act::push(e, 10, 4);
      act::reaction_begin(e);
      float floor = 0.0f;
      // Less than 100 units above a floor, step 1 cuts motion 0x87 short after frame 8 and goes on
      // with 0x88. Higher up, or without a floor, 0x87 plays to its end in step 2.
      e->step = floor_under(e, &floor) && e->position.y - floor < 100.0f ? 1 : 2;
      break;
    }
    case 1:
      act::motion_advance(e);
      if (act::motion_frame(e) > 8) {
        act::motion_start(e, 0x88, 5, 0, kRoot);
        e->step = 2;
      }
      break;
    case 2:
      if (act::motion_advance(e)) {
        e->hit_state = 0;
        e->busy = 0;
        e->timer_b = 0;
        e->step = 3;
      }
      break;
    default:
      break;
  }
}

void em0c_react_fall_death(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  float floor = 0.0f;
  switch (e->parameter) {
    case 0:
      e->busy = 1;
      act::motion_start(e, 0x84, 0, 0, kRoot);
      e->coll_flags |= kCollNoFloor;
      e->target_level = 0;
      // From here on kind_bits is the dissolve mark; a value left over from the height band would
      // confuse fall_motion.
      e->kind_bits = 0;
      e->parameter = 1;
      break;
    case 1:
      fall_motion(e);
      break;
    case 2:
      fall(e);
      disposed(e);
      break;
    case 3:
      fall(e);
      // The floor has vanished under a fall that was meant to land, so it changes over to
      // dissolving; phase 2 disposes of it from the next call.
      if (!floor_under(e, &floor)) {
        enemy_death_start(e);
        e->kind_bits = 1;
        e->parameter = 2;
      } else if (floor > root_height(e) - 55.0f) {
        crash(e, floor, 0);
      }
      break;
    case 4:
      if (act::motion_advance(e)) {
        enemy_death_start(e);
        e->routine = kRoutineEnd;
        enemy_state_set(e, 0);
      }
      break;
    default:
      break;
  }
}
