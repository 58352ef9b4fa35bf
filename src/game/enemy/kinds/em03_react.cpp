// em03's reactions (state 3): the shared steps with em03's records, and its own knock-down, down,
// collapse, heavy hit, deaths by attribute class, the turn away, the break and guarded motions
// and the release from the player's hold.
#include "base/rand.h"
#include "class/c_system.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/enemy/core/enemy_special.h"
#include "game/enemy/core/enemy_special_common.h"
#include "game/enemy/kinds/em03_data.h"
#include "game/enemy/kinds/em03_internal.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_shared.h"

namespace {

using act::kModeRoot;

constexpr ActFlinch kFlinch[2] = {{0x80, 0, 0, 0xc1, 0, 0, 10, 4}, {0x81, 0, 0, 0xc0, 0, 0, 10, 4}};
constexpr ActKnockback kKnockback[2] = {{0x80}, {0x81}};
constexpr ActDownMotion kDownMotion[2] = {{0x8b, 0xc1, 20}, {0x8a, 0xc0, 20}};
constexpr ActHeld kHeld{0x8d, 0x81, 300};
constexpr ActThrown2 kThrown{{0x91, 0x90, 0x8f}, 0x8f, 0xc1, {0x80, 0x81}};
constexpr ActStagger kStagger{0x8d, 0x80};
constexpr ActDeathMotion kDeathMotion{0x8d, 2, 0, 35};
constexpr ActSwept kSwept{0x81, 2, 0, 15};
constexpr ActPartFlyDeath kPartFly{
    0x83, 0x0c, 0, 6.0f, -0.93f, 0x1f, 0x09, {0x00, {0x00, 0x0a}}, {0xff, {0xff, 0xff}}};
constexpr ActLimbDeath kCut{0x84, 0x1f, 0x09, {0x00, {0x00, 0x0a}}, {0xff, {0xff, 0xff}}, 0x8b};

// One side's motions for em03_react_down. lying_frames is a minimum: a random 0 to 63 is added, so
// 60 gives 60 to 123 frames on the ground.
struct DownRecord {
  uint16_t fall_motion, wall_motion;
  uint8_t act_index;
  uint16_t get_up_motion, lying_frames;
};
constexpr DownRecord kDown[2] = {{0x85, 0x87, 1, 0xc1, 60}, {0x84, 0x86, 0, 0xc0, 60}};

constexpr uint32_t kFlagDownDie = 0x40000000, kFlagHeavy = 0x80000000;
constexpr uint32_t kHsHeld = 0x20;
constexpr uint32_t kVolumeHeld = 0x200000;
constexpr uint8_t kAttackPartFlyA = 0x71, kAttackPartFlyB = 0x99;
constexpr int32_t kWallBefore = 15;
constexpr uint16_t kWallSide = 135, kWallDead = 134, kWallAlive = 136;
constexpr uint16_t kGetUpAfter = 194, kGetUpSide = 193, kGetUp = 192;

// Zero hit points still count as alive, matching the test in em03_hit_step that sends only
// negative values to died.
bool dead(const EnemyObject* e) { return e->hp < 0; }

void start(EnemyObject* e, uint32_t motion, uint32_t blend) {
  act::motion_start(e, motion, blend, 0, kModeRoot);
}

void fade_at_once(EnemyObject* e) {
  enemy_death_start(e);
  fade_count_set(e, 0);
  e->dispose.param_a = 1;
}

// The body's end: routine 2 and the state word cleared.
void body_end(EnemyObject* e) {
  enemy_state_word_set(e, 0);
  e->routine = 2;
}

void dispose_until_done(EnemyObject* e, bool ended) {
  // The dispose step stands first so that it runs on every call; with the operands swapped, the
  // short circuit would skip it on the frame the motion ends.
  if (enemy_dispose_step(e) != 0 || ended) body_end(e);
}

// The end of a fall against a wall: a body dies there, a live enemy lies until it gets up.
void wall_end(EnemyObject* e) {
  enemy_hit_state_by_motion(e, 0);
  if (!act::motion_advance(e)) return;
  if (dead(e)) {
    enemy_death_start(e);
    e->routine = 2;
    return;
  }
  // Ends the protection given at the start of the fall, so the enemy can be hit while it lies.
  // Both callers must keep step 11 as their lying count.
  e->no_hit_frames = 0;
  e->step = 11;
}

void flinch(GameObject* o) { enemy_act_flinch(o, &kind_record(kFlinch, o->parameter)); }
void down_motion(GameObject* o) {
  enemy_act_down_motion(o, &kind_record(kDownMotion, enemy_of(o)->act_index));
}
void held(GameObject* o) { enemy_act_held(o, &kHeld); }
void thrown(GameObject* o) { enemy_act_thrown2(o, &kThrown); }
void knockback(GameObject* o) { enemy_act_knockback(o, kKnockback); }
void down_rise(GameObject* o) { enemy_act_down_rise(o); }
void seq_run(GameObject* o) { em03_seq_run(o); }

// A sequence of type 8 played to its end.
void react_sequence(GameObject* o, uint32_t word) {
  EnemyObject* e = enemy_of(o);
  Em03Work* w = em03_work(e);
  if (w == nullptr) return;
  if (e->step == 0) {
    w->seq_first = w->seq_cur = word;
    em03_seq_start(e, 0);
    em03_seq_speed(e);
    e->busy = 1;
    e->step = 1;
    return;
  }
  // The reaction does not choose what follows. Clearing busy lets em03_main think again, and the
  // next state comes from there; the other reactions in this file end the same way.
  if (act::motion_advance(e)) e->busy = 0;
}
void react_break(GameObject* o) { react_sequence(o, em03_seq_word(kEm03SeqBreak)); }
void react_guarded(GameObject* o) { react_sequence(o, em03_seq_word(kEm03SeqGuarded)); }

}  // namespace

// Steps 0 to 4 are the start, the fall, lying, rising and the closing motion. Hitting a wall leads
// to 10 to 13 instead, and 14 is a body already fading. The same code serves live knock-downs and
// deaths, so each branch has to test for death itself.
void em03_react_knockdown(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em03Work* w = em03_work(e);
  if (w == nullptr) return;
  // Read before step 0 settles react_side, so it may be the row of an earlier knock-down. Step 0
  // therefore looks up its own row, and later steps can rely on this one.
  const ActKnockdown& r = kind_record(Em03Knockdown, w->react_side);
  switch (e->step) {
    case 0: {
      const Vec4& from = e->last_hit.attacker_position;
      w->react_side = obj_turn_step_to_point(e, from.x, from.z, act::kFacingWindow) != 0 ? 1 : 0;
      const ActKnockdown& k = kind_record(Em03Knockdown, w->react_side);
      start(e, k.fall_motion, 4);
      e->hit_state |= act::kHsReaction;
      e->hit_stop = hit_stun(e);
      e->busy = 1;
      e->turn_count = int16_t((rand_int32() & 63) + k.lying_frames);
      e->target_level = act::kTargetOffFeet;
      e->no_hit_frames = act::kNeverHit;
      obj_push_start(e, float(k.push_distance), k.push_frames, 0);
      e->step = 1;
      // A body killed by attribute class 4 starts fading as the fall begins. Its step 14 must be
      // set after the ordinary step 1, which it replaces.
      if (dead(e) && hit_attr_class(e) == 4) {
        fade_at_once(e);
        e->step = 14;
      }
      return;
    }
    case 1: {
      const bool ended = act::motion_advance(e);
      enemy_hit_state_by_motion(e, 0);
      // A wall counts only while the fall motion is before frame 15; later contact lets the fall
      // finish on the ground.
      if (special::wall_contact(e) && act::motion_frame(e) < kWallBefore) {
        if (w->react_side == 1) {
          start(e, kWallSide, 8);
          e->act_index = 0;
        } else {
          start(e, dead(e) ? kWallDead : kWallAlive, 8);
          e->act_index = 1;
        }
        e->hit_state |= act::kHsReaction;
        // A live enemy on side 0 goes to step 13, where the end of the wall motion ends the
        // reaction. Side 1 and the dead go to step 10, where wall_end either finishes the body or
        // leaves the enemy lying.
        e->step = (w->react_side == 0 && e->hp > 0) ? 13 : 10;
        return;
      }
      if (!ended) return;
      if (dead(e)) {
        act::death_path(e);
        return;
      }
      start(e, r.get_up_motion, 8);
      obj_set_yaw_matrix(e, e->angles.y & 0xfff);
      e->no_hit_frames = 0;
      // Kept for a later hit: down_motion uses act_index to choose its record if the enemy is
      // struck while down.
      e->act_index = r.act_index;
      e->step = 2;
      return;
    }
    case 2:
      act::motion_advance(e);
      if (--e->turn_count < 1) e->step = 3;
      return;
    case 3:
      enemy_hit_state_by_motion(e, 1);
      if (!act::motion_advance(e)) return;
      start(e, kGetUpAfter, 8);
      e->hit_state = 0;
      e->step = 4;
      return;
    case 10:
      wall_end(e);
      return;
    case 11:
      act::motion_advance(e);
      // Uses the lying time drawn in step 0, which the fall itself does not count down.
      if (--e->turn_count > 0) return;
      start(e, w->react_side == 1 ? kGetUpSide : kGetUp, 8);
      e->step = 12;
      return;
    case 12:
      enemy_hit_state_by_motion(e, 1);
      if (!act::motion_advance(e)) return;
      start(e, kGetUpAfter, 15);
      e->hit_state = 0;
      e->step = 13;
      return;
    case 14:
      dispose_until_done(e, act::motion_advance(e));
      return;
    default:  // 4 and 13
      if (!act::motion_advance(e)) return;
      e->busy = 0;
      e->hit_state = 0;
      return;
  }
}

void em03_react_down(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const Vec4& from = e->last_hit.attacker_position;
  // The parameter is 1 when obj_turn_step_to_point returns 0, the opposite sense to react_side in
  // the knock-down, so the rows of the two tables are not interchangeable.
  e->parameter = obj_turn_step_to_point(e, from.x, from.z, act::kFacingWindow) == 0 ? 1 : 0;
  const DownRecord& r = kind_record(kDown, e->parameter);
  switch (e->step) {
    case 0:
      start(e, r.fall_motion, 4);
      e->hit_state |= 0xa;
      e->hit_stop = hit_stun(e);
      e->busy = 1;
      // Takes bits 8 to 13 of the generator's word, a value from 0 to 63, and adds the record's
      // minimum.
      e->turn_count = int16_t(((em03::next_word() >> 8) & 63) + r.lying_frames);
      e->target_level = 0;
      e->no_hit_frames = act::kNeverHit;
      e->step = 1;
      return;
    case 1:
      e->no_hit_frames = act::kNeverHit;
      // The end of the motion is tested before the wall, so if both come in one frame the enemy
      // lies where it fell.
      if (act::motion_advance(e)) {
        e->step = 3;
        return;
      }
      enemy_hit_state_by_motion(e, 0);
      if (special::wall_contact(e)) {
        start(e, r.wall_motion, 8);
        e->hit_state |= act::kHsReaction;
        e->act_index = r.act_index;
        e->step = 10;
      }
      return;
    case 3: {
      enemy_hit_state_by_motion(e, 0);
      // A dead enemy is handed to death_path before the motion is advanced, so it never reaches
      // the lying count or the rise.
      if (dead(e)) {
        act::death_path(e);
        return;
      }
      if (!act::motion_advance(e)) return;
      e->no_hit_frames = 0;
      e->step = 4;
      return;
    }
    case 4:
    case 11:
      act::motion_advance(e);
      if (--e->turn_count > 0) return;
      start(e, r.get_up_motion, 8);
      // Step 4 follows a fall on open ground and 11 one against a wall. They share this count and
      // move to 5 or 12, which both end in the default case.
      e->step = e->step == 4 ? 5 : 12;
      return;
    case 10:
      wall_end(e);
      return;
    default:  // 5 and 12
      enemy_hit_state_by_motion(e, 1);
      if (!act::motion_advance(e)) return;
      e->busy = 0;
      e->hit_state = 0;
      return;
  }
}

// Step 1 ends in the death start without testing hit points, so entering this reaction finishes
// the enemy even if it is alive. Attribute class 5 skips that wait: the body fades from the first
// frame, while the motion still plays.
void em03_react_collapse(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->no_hit_frames = act::kNeverHit;
  switch (e->step) {
    case 0:
      start(e, 184, 8);
      e->busy = 1;
      e->step = 1;
      if (dead(e) && hit_attr_class(e) == 5) {
        fade_at_once(e);
        e->step = 2;
      }
      return;
    case 1:
      if (!act::motion_advance(e)) return;
      enemy_death_start(e);
      body_end(e);
      return;
    default:
      dispose_until_done(e, act::motion_advance(e));
      return;
  }
}

// The choice is made again on every call from the hit points and the hit record, while the chosen
// step keeps its progress in the enemy. The record must therefore stay unchanged until the
// reaction ends, or another step would pick up halfway. The same holds for the death and sever
// reactions below.
void em03_react_heavy(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (dead(e)) {
    if (hit_flags(e) & kFlagDownDie)
      enemy_act_down_die(e);
    else
      em03_react_knockdown(e);
  } else if (hit_flags(e) & kFlagHeavy) {
    enemy_act_stagger(e, &kStagger);
  } else {
    flinch(e);
  }
}

void em03_react_part_off(GameObject* o) {
  if (enemy_option_finish_effect())
    enemy_act_part_fly_death(o, &kPartFly);
  else
    enemy_act_limb_death(o, &kCut);
}

// Chooses the death by attribute class. Classes 4 and 5 reach the knock-down and the collapse,
// whose first steps test the same class again to start the fade at once. A class without a case
// goes to em03_react_down, which finishes a dead enemy through death_path.
void em03_react_death(GameObject* o) {
  switch (hit_attr_class(o)) {
    case 1:
    case 8:
      enemy_act_death_motion(o, &kDeathMotion);
      break;
    case 2:
    case 4:
      em03_react_knockdown(o);
      break;
    case 3:
      enemy_act_swept(o, &kSwept);
      break;
    case 5:
      em03_react_collapse(o);
      break;
    case 6:
      em03_react_part_off(o);
      break;
    case 9:
      enemy_act_down_die(o);
      break;
    default:
      em03_react_down(o);
      break;
  }
}

// Two attack ids send the part flying or cut, by the finish-effect option; any other id splits the
// body, using the same record as the limb death.
void em03_react_sever(GameObject* o) {
  const uint8_t id = hit_attack_id(o);
  if (id == kAttackPartFlyA || id == kAttackPartFlyB)
    em03_react_part_off(o);
  else
    enemy_act_split_death(o, &kCut);
}

void em03_react_turn_away(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    act::motion_start(e, 129, 0, 0, kModeRoot);
    e->hit_state |= act::kHsReaction;
    // The mask brings the angle back into 0 to 4095 when the yaw is smaller than half a turn and
    // the subtraction goes negative.
    e->turn_angle = int16_t((e->angles.y - act::kHalfTurn) & 0xfff);
    e->hit_stop = hit_stun(e);
    e->turn_count = 15;
    e->busy = 1;
    e->step = 1;
    obj_push_start(e, 10.0f, 7, 0);
    return;
  }
  // The turn is spread over 15 calls, with the remaining count passed to the easing. Only the end
  // of the motion finishes the reaction, so a motion shorter than that would cut the turn off.
  if (e->turn_count != 0) {
    obj_turn_ease(e, e->turn_angle, e->turn_count, 128);
    --e->turn_count;
  }
  if (!act::motion_advance(e)) return;
  e->hit_state = 0;
  e->busy = 0;
}

void em03_react_release(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // The parameter serves as the step counter here, so the reaction has to be entered with 0 or the
  // release motion never starts.
  if (e->parameter == 0) {
    act::motion_start(e, 144, 8, 0, 0x840);
    e->busy = 1;
    obj_set_yaw_matrix(e, e->target_angle);
    e->parameter = 1;
    return;
  }
  if (!act::motion_advance(e)) return;
  e->busy = 0;
  // The held bit and the volumes' held flag are dropped together. While the bit stays set,
  // em03_hit_step refuses to guard and em03_guard_flags keeps the marks off.
  if (e->hit_state & kHsHeld) {
    e->hit_state &= ~kHsHeld;
    hit_volume_clear_flags(e, kVolumeHeld);
  }
}

namespace {
constexpr EnemyStep F = flinch;
// Indexed by the reaction sub-state, so the order is fixed by the codes em03_hit.cpp sets: 9
// heavy, 12 death, 13 sever, 32 collapse, 33 break, 34 guarded, 37 the counter's sequence. Slots
// without a reaction of their own hold the flinch, so an unexpected code still plays and ends.
constexpr EnemyStep kReaction0[39] = {
    F,
    em03_react_knockdown,
    em03_react_knockdown,
    down_motion,
    F,
    F,
    held,
    thrown,
    F,
    em03_react_heavy,
    knockback,
    em03_react_turn_away,
    em03_react_death,
    em03_react_sever,
    F,
    F,
    F,
    F,
    F,
    down_rise,
    F,
    F,
    F,
    F,
    F,
    F,
    F,
    F,
    F,
    F,
    F,
    F,
    em03_react_collapse,
    react_break,
    react_guarded,
    em03_react_collapse,
    em03_react_collapse,
    seq_run,
    em03_react_release,
};
}  // namespace

namespace em03 {
const EnemyStepTable kReactionSteps = enemy_steps(kReaction0);
}  // namespace em03
