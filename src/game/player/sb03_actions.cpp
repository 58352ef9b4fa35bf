// Kind sb03's action family (state 2, the action in the sub-state): each plays its sequence row
// by row, a row ending at its motion's end or its cancel frame, and ends in the duel's wait.
#include <cmath>

#include "class/c_motion.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/wp28_glow.h"
#include "game/player/character_records.h"
#include "game/player/pl_hit.h"
#include "game/player/pl_hit_states.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"
#include "game/player/sb03.h"
#include "game/player/sb_react.h"
#include "game/player/sb_work.h"

namespace {

constexpr uint32_t kRowFlags = 16;
constexpr uint32_t kHitStateAttacking = 0x4;
constexpr uint32_t kVolGuardFlag = 0x10;
constexpr uint32_t kActCharge = 0x1000000, kAct2Charge = 0x4;
constexpr uint32_t kPl2Charged = 0x42;
// The wait is raised before the comparison, so the dash gives up on the 300th running call that
// still finds the target out of reach.
constexpr uint16_t kDashHold = 300;
constexpr float kDashReach = 200.0f;
// Moved forward one step per call, the speed runs 14, 12.8, 11.6 and so on to 0.8 and then falls
// below zero, which makes twelve moves and about 88.8 units in all.
constexpr float kLungeSpeed = 14.0f, kLungeDecel = -1.2f;
constexpr int32_t kLungeFrame = 12;
constexpr uint32_t kLungeJoint = 8;
constexpr int32_t kFaceStep = 0x200;
constexpr uint8_t kCatchVolume = 9;
constexpr uint8_t kChargeLoops[4] = {3, 4, 6, 6};
constexpr uint8_t kChargeTrail = 43;

enum : uint8_t {
  kActTurn,
  kActSeq,
  kActAway,
  kActPose,
  kActDash,
  kActChain,
  kActChain2,
  kActCombo,
  kActCancel,
  kActCatch,
  kActCharge_,
  kActPlain11,
  kActPlain12
};

// The names are crossed: step is the object's parameter field, and step2, which drives the actions
// below, is the object's own step field.
uint8_t& step(GameObject* o) { return o->parameter; }
uint8_t& step2(GameObject* o) { return o->step; }
// The wait shares the block's move_timer, read here as signed; the dash counts up in it and the
// end wait counts down in it, so the two must not overlap.
int16_t& wait(SbWork* w) { return reinterpret_cast<int16_t&>(sb_block(w)->move_timer); }

// These actions raise stance_flag in begin, and row_step or dash lowers it again at a fixed frame;
// the charge bypasses begin and handles the flag itself.
bool holds_stance(uint8_t a) {
  return a != kActTurn && a != kActCombo && a != kActCancel && a != kActPlain11 && a != kActPlain12;
}
// The step of the wait after the last row: 3 where step 2 is the action's own.
uint8_t wait_step(uint8_t a) { return a == kActDash || a == kActCatch ? 3 : 2; }

// Valid only once begin has set seq, and only while row is a real row or the end marker, since
// nothing here checks the range.
const Sb03Row& current(const Sb03Work* k) { return sb03_sequence(k->seq)[k->row]; }

int32_t frame(SbWork* w) { return pl_track_frame(w); }

// The sequence's end: the character free again, or held in the duel's wait.
void sequence_end(SbWork* w, uint8_t a) {
  CharacterBlock* b = sb_block(w);
  // The turn may run straight on into action 6: busy stays 1 and the function returns before the
  // wait, so the main cannot pick another state in between.
  if (a == kActTurn) {
    w->sb.guard_count = 0;
    if (sb03_chance(kChanceB)) {
      w->busy = 1;
      b->hit_state = kHitStateAttacking;
      pl_state_word_set(w, 0x60602);
      return;
    }
  }
  if (a == kActPose || a == kActChain) b->action = 0;
  w->busy = 0;
  b->hit_state = 0;
  // sb03_wait_start raises busy again, so it has to come after busy is cleared. Without a wait,
  // step 0 means the same action would begin again from its first row if it were called once more.
  step2(w) = sb03_wait_start(w) ? wait_step(a) : 0;
}

// The next row, or the end of the sequence.
void next_row(SbWork* w, Sb03Work* k, uint8_t a, uint32_t flags = kRowFlags) {
  step(w) = 0;
  // Action 0 can be entered from the guard state with these two guard marks still set, so they are
  // dropped here when its row is over.
  if (a == kActTurn) {
    w->sb.hit_no_react = 0;
    hit_volume_clear_flags(w, kVolGuardFlag);
  }
  ++k->row;
  if (current(k).motion == kSb03RowEnd) {
    // Stepping back keeps row on the last real row, so later calls of current() do not read the
    // end marker as a motion.
    --k->row;
    sequence_end(w, a);
    return;
  }
  step2(w) = 1;
  sb03_row_start(w, current(k), flags);
}

// Starts row 0. The hit state and the action's own fields are set after the row start, and step 1
// sends the following calls to the action's handler.
void begin(SbWork* w, Sb03Work* k, uint8_t a) {
  CharacterBlock* b = sb_block(w);
  k->seq = a;
  k->row = 0;
  sb03_row_start(w, current(k), kRowFlags);
  b->hit_state = kHitStateAttacking;
  step2(w) = 1;
  if (holds_stance(a)) w->sb.stance_flag = 1;
  switch (a) {
    case kActTurn: {
      GameObject* part = pl_hit::part(w);
      GameObject* owner = part && obj_is_valid(part) ? part->owner.get() : nullptr;
      // Without a valid part and owner guard_turn keeps its earlier value, and turn() still eases
      // towards that.
      if (owner && obj_is_valid(owner))
        b->hit.guard_turn = int16_t(obj_angle_to_point(w, owner->position.x, owner->position.z));
      break;
    }
    case kActPose:
    case kActChain:
      b->action = 2;
      break;
    case kActCatch:
      b->action = 4;
      break;
    case kActCombo:
      // Remembers the heading at the start, which combo() falls back to when the goal moves too
      // far round.
      k->combo_angle = w->sb.goal_angle;
      k->combo_go = 0;
      break;
    case kActDash:
      wait(w) = 0;
      break;
    default:
      break;
  }
}

// The offset is in the character's own frame and is rotated by its yaw. Nothing moves before frame
// 12, and the slide ends for good once v.z is no longer positive, so the deceleration cannot pull
// the character backwards.
void slide(SbWork* w) {
  Vec4& v = w->destination;
  const Vec4& acc = w->second_vector;
  if (frame(w) < kLungeFrame || !(v.z > 0.0f)) return;
  obj_offset_rotated(w->position, Vec4{v.x, 0.0f, v.z, 0.0f}, w->angles.y);
  v.x += acc.x;
  v.z += acc.z;
}

// The dash: the run held until the target is near, then the lunge that slides.
void dash(SbWork* w, Sb03Work* k) {
  if (k->row == 0) {
    // The result is ignored on purpose of the flow: the run row is left by distance or by the time
    // limit, not by its motion's end.
    pl_keep(w);
    if (w->target_distance < kDashReach) {
      next_row(w, k, kActDash);
      if (CollisionSphere* s = w->spheres.get(); s && w->sphere_count) {
        const Model* m = w->model.get();
        // For the lunge the first collision sphere follows joint 8 instead of its usual place;
        // without a model the joint is null.
        s->joint = m ? const_cast<Mat4*>(model_world_matrix(m, kLungeJoint)) : nullptr;
        collision_sphere_set_aux(w, 0, sb_block(w)->coll_spheres[4], 0);
      }
      // Only x and z are set, because destination.y holds the row's turn speed, which next_row has
      // just stored through sb03_row_start.
      w->destination.x = 0.0f;
      w->destination.z = kLungeSpeed;
      w->second_vector.x = 0.0f;
      w->second_vector.z = kLungeDecel;
    } else if (++wait(w) >= int16_t(kDashHold)) {
      w->busy = 0;
      sb_block(w)->hit_state = 0;
      step2(w) = 0;
    }
    return;
  }
  slide(w);
  if (frame(w) == 20) w->sb.stance_flag = 0;
  const Sb03Row& r = current(k);
  pl_keep(w);
  // The lunge row hands over to action 5 at its cancel frame; the end of its motion is not looked
  // at here.
  if (r.cancel != 0 && frame(w) >= r.cancel) pl_state_word_set(w, 0x50502);
}

// The charge uses no sequence rows: step2 walks through start (0), wind-up (1), loop (2) and
// release (3). It also gets neither the turning nor the end wait of the other actions, so busy
// falls as soon as the release motion ends.
void charge(SbWork* w, Sb03Work* k) {
  CharacterBlock* b = sb_block(w);
  PartObject* part = sb03_weapon_part(w);
  switch (step2(w)) {
    case 0:
      pl_motion_start(w, 0x100 | 39, 12, 0, 0x40);
      b->action_flags[0] |= kActCharge;
      b->action_flags[1] |= kAct2Charge;
      w->action_code = 35;
      b->move_timer = 0;
      step2(w) = 1;
      w->busy = 1;
      w->sb.stance_flag = 1;
      if (part) wp28_effect_burst(part);
      b->act.trail_kind = kChargeTrail;
      k->loop_count = kChargeLoops[pl_hit_difficulty()];
      break;
    case 1:
      if (frame(w) > 30) b->player_flags2 |= kPl2Charged;
      if (pl_keep(w)) {
        pl_motion_start(w, 0x100 | 41, 8, 0, 0x40);
        w->action_code = 36;
        step2(w) = 2;
      }
      break;
    case 2:
      // A count of 3 gives 2, 1, 0 on successive motion ends, so the release starts at the third.
      // The test for zero comes first because the unsigned byte would otherwise wrap to 255.
      if (pl_keep(w) && (k->loop_count == 0 || --k->loop_count == 0)) {
        pl_motion_start(w, 0x100 | 42, 8, 0, 0x40);
        w->action_code = 37;
        step2(w) = 3;
      }
      break;
    default:
      // The charge's marks go after frame 48, before the motion is over, while busy holds until
      // its end.
      if (frame(w) > 48) {
        b->player_flags2 &= ~kPl2Charged;
        w->sb.stance_flag = 0;
        b->act.trail_kind = 0;
      }
      if (pl_keep(w)) w->busy = 0;
      break;
  }
}

// The catch: the weapon's first volume held open until it strikes, then the hit row.
void catch_step(SbWork* w) {
  PartObject* part = sb03_weapon_part(w);
  HitVolume* v = part ? part->hit_volumes[0].get() : nullptr;
  if (step2(w) == 1) {
    if (v) v->active = kCatchVolume;
    if (part && part->hits_dealt != 0) {
      // The hit row starts at the frame the present motion has reached, so the swing goes on from
      // the same point. Step 2 then plays it out, which is why this action's wait is step 3.
      pl_motion_start(w, kSb03CatchHitRow.motion, kSb03CatchHitRow.blend, uint32_t(frame(w)),
                      kSb03CatchHitRow.flags | kRowFlags);
      w->action_code = kSb03CatchHitRow.code;
      step2(w) = 2;
      return;
    }
  }
  if (!pl_keep(w)) return;
  if (v) v->active = w->sub == kSbDuelVariant ? 2 : 5;
  w->busy = 0;
  sb_block(w)->hit_state = 0;
  step2(w) = sb03_wait_start(w) ? 3 : 0;
}

void combo(SbWork* w, Sb03Work* k) {
  // The goal is followed while it lies within 0x200 (45 degrees of the 4096-unit circle); beyond
  // that the heading saved by begin is put back.
  if (obj_turn_step(w, w->sb.goal_angle, kFaceStep) != 0) w->sb.goal_angle = k->combo_angle;
  // The hit is latched, since it may come well before the cancel frame. Both marks are cleared at
  // each row change, so each row has to earn its own follow-up.
  if (w->sb.part_hit) k->combo_go = 1;
  const Sb03Row& r = current(k);
  // A row with code 0 goes on without a hit; the others need one, and a miss ends the combo when
  // the motion ends.
  const bool plain = r.code == 0;
  if (r.cancel != 0 && frame(w) >= r.cancel && (plain || k->combo_go)) {
    w->sb.part_hit = 0;
    k->combo_go = 0;
    return next_row(w, k, kActCombo, 0);
  }
  if (!pl_keep(w)) return;
  if (plain || k->combo_go) {
    w->sb.part_hit = 0;
    k->combo_go = 0;
    return next_row(w, k, kActCombo, 0);
  }
  sequence_end(w, kActCombo);
}

void row_step(SbWork* w, Sb03Work* k, uint8_t a) {
  const Sb03Row& r = current(k);
  const int32_t f = frame(w);
  switch (a) {
    case kActSeq:
      if (k->row == 1 && f == 20) w->sb.stance_flag = 0;
      break;
    case kActAway:
      if (f == 15) w->sb.stance_flag = 0;
      if (f == 49) w->action_code = 23;
      break;
    case kActPose:
      if (f == 53) w->sb.stance_flag = 0;
      break;
    case kActChain:
    case kActChain2:
      // The chance is drawn once, on the exact cancel frame. If it fails, the row plays to its
      // motion's end and goes on from there.
      if (r.cancel != 0 && f == r.cancel && sb03_chance(kChanceB)) {
        next_row(w, k, a);
        if (a == kActChain) sb_block(w)->action = 0;
        return;
      }
      break;
    default:
      break;
  }
  // For the actions left out here a cancel frame does not end the row: the two chains have handled
  // theirs above, and actions 2 and 3 ignore it.
  const bool ends_at_cancel =
      r.cancel != 0 && a != kActAway && a != kActPose && a != kActChain && a != kActChain2;
  const uint32_t ended = pl_keep(w);
  if (ended || (ends_at_cancel && f >= r.cancel)) next_row(w, k, a);
}

void turn(SbWork* w, uint8_t a) {
  CharacterBlock* b = sb_block(w);
  if (a == kActTurn) {
    pl_hit_st::ease_yaw(w, b->hit.guard_turn);
    // Renewed on each call of action 0, its wait included; sb03_frame_hook switches the hit
    // volumes off while this timer is not zero.
    b->invuln_timer = 1;
    return;
  }
  if (a == kActAway) {
    // Half a circle is added to the goal, so the character turns its back: a goal of 3000 becomes
    // 5048, masked to 952.
    obj_turn_toward(w, (w->sb.goal_angle + 2048) & 0xfff, int32_t(sb03_turn_speed(w)));
    return;
  }
  sb03_turn(w, sb03_turn_speed(w));
}

}  // namespace

// Step 0 begins the action, the wait step counts down, and other steps go to the action's handler.
// The wait is tested before the handlers because step 2 means the wait for most actions but the
// hit row for the catch. Sub-states from 13 up are refused, as those sequences belong to the
// stance state.
int32_t sb03_action_step(SbWork* w) {
  Sb03Work* k = sb03_work(w);
  const uint8_t a = w->sub_state;
  if (k == nullptr || sb03_sequence(a) == nullptr || a >= kSb03StanceSeq) return 0;
  if (a == kActCharge_) {
    charge(w, k);
    return 0;
  }
  const uint8_t waits = wait_step(a);
  if (step2(w) == 0) {
    begin(w, k, a);
  } else if (step2(w) == waits) {
    // A wait of N is lowered on N calls and frees the character on the call after them.
    if (wait(w) == 0)
      w->busy = 0;
    else
      --wait(w);
  } else if (a == kActDash) {
    dash(w, k);
  } else if (a == kActCatch) {
    catch_step(w);
  } else if (a == kActCombo) {
    combo(w, k);
  } else {
    row_step(w, k, a);
  }
  turn(w, a);
  return 0;
}
