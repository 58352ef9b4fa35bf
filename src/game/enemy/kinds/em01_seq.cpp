// em01's sequence player (sub-state 1 of states 0-2), its motion speed and the fast mode's
// unfolding of the four limb joints.
#include "class/c_motion.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/kinds/em01_internal.h"
#include "game/object/obj_angle_heading.h"

namespace {

// Plays an attack or move row one SeqStep at a time. In the work data seq_first marks where a
// fresh start reads from and seq_cur the step now playing, while e->step is the phase inside that
// step. em01_seq_step looks the step up, hands it to the routine for its type, then steers and
// runs the profile's hook. The end of a row shows as busy going to 0. em01_unfold plays one step
// by itself and turns the limb joints as it goes.
constexpr uint8_t kMove = 0, kShowPart = 1, kStrike = 2, kTurnRound = 3;
constexpr int32_t kShowFrame = 16, kUprightFrame = 52;
constexpr uint32_t kTurnedMotion = 25;
constexpr uint16_t kStagedMotion = 86;
constexpr uint32_t kHsAirborne = 0x2, kHsAttack = 0x4;
constexpr int32_t kLimbStep = 24;
constexpr uint32_t kLimbA = 25, kLimbB = 26, kLimbC = 28, kLimbD = 29;

bool lifting(uint16_t motion) { return motion == 40 || motion == 41 || motion == 85; }

// Motion, track speed, hit parameter and busy of the step.
void start(EnemyObject* e, const SeqStep& s) {
  act::motion_start(e, s.motion, s.blend, 0, s.start_flags);
  // The speed is looked up through seq_cur, not taken from s, so it fits this step only once
  // seq_cur points at it.
  em01_motion_speed(e, 0);
  e->hit_param = s.hit_param;
  e->busy = s.busy;
}

// A move step's start: its motion with busy and no-hit frames (its hit parameter stays).
void start_move(EnemyObject* e, const SeqStep& s) {
  const uint8_t hit = e->hit_param;
  start(e, s);
  e->hit_param = hit;
  e->no_hit_frames = s.no_hit_frames;
  if (lifting(s.motion)) em01::lift_set(e, true);
}

void move(EnemyObject* e, Em01Parts w, const SeqStep& s) {
  if (e->step == 0) {
    w.s->seq_cur = w.s->seq_first;
    start_move(e, s);
    e->step = 1;
    return;
  }
  if (!act::motion_advance(e)) return;
  // The finished step's lift is dropped before start_move can raise it again: row q16 plays motion
  // 40 twice, so its lift goes off and straight back on.
  if (lifting(s.motion)) em01::lift_set(e, false);
  ++w.s->seq_cur;
  const SeqStep* next = em01_step_of(e, w.s->seq_cur);
  if (next == nullptr || next->motion == kSeqEnd) {
    e->busy = 0;
    return;
  }
  // The next step's own type takes over from its first call next frame.
  e->step = 0;
  // Step 0 makes em01_seq_step read seq_first, so it has to follow seq_cur here; otherwise the row
  // would begin again from its old first step.
  w.s->seq_first = w.s->seq_cur;
  start_move(e, *next);
}

void show_or_strike(EnemyObject* e, Em01Parts w, const SeqStep& s, bool show) {
  if (e->step == 0) {
    w.s->seq_cur = w.s->seq_first;
    start(e, s);
    e->no_hit_frames = s.no_hit_frames;
    e->hit_state = kHsAttack;
    if (show) w.s->limb_pose = 1;
    if (!show && lifting(s.motion)) em01::lift_set(e, true);
    e->step = 1;
    return;
  }
  const bool ended = act::motion_advance(e);
  if (show && em01::profile(e).hidden_part && em01::layers(e) != nullptr &&
      act::motion_frame(e) == kShowFrame)
    em01::part_show(e, em01::kHiddenPart, true);
  if (!ended) return;
  if (!show && lifting(s.motion)) em01::lift_set(e, false);
  // A show or strike step has to be the last of its row: seq_cur moves on but step stays 1, so a
  // step after it would be advanced without ever being started.
  ++w.s->seq_cur;
  e->hit_state = 0;
  const SeqStep* next = em01_step_of(e, w.s->seq_cur);
  if (next == nullptr || next->motion == kSeqEnd) e->busy = 0;
}

// The heavy strike's hit parameter by the frame of its motion.
void staged_strike(EnemyObject* e, Em01Parts w) {
  // seq_first still names the strike on the frame it ends, when seq_cur has already moved to the
  // end marker.
  const SeqStep* first = em01_step_of(e, w.s->seq_first);
  if (first == nullptr || first->motion != kStagedMotion || em01::layers(e) == nullptr) return;
  const int32_t f = act::motion_frame(e);
  // Thresholds are tested from the latest down. Frame 50 fails 68 and passes 46, giving 5; before
  // frame 36 the step's own hit parameter stays.
  if (f >= 68)
    e->hit_param = 6;
  else if (f >= 46)
    e->hit_param = 5;
  else if (f >= 36)
    e->hit_param = 4;
}

// Turns the body round with two motions: the row's own, airborne and in the lying shape, then
// motion 25 after the heading has flipped by half a turn. Busy holds until the second one ends.
void turn_round(EnemyObject* e, const SeqStep& s) {
  switch (e->step) {
    case 0:
      start(e, s);
      e->hit_state |= kHsAirborne;
      em01::lift_set(e, true);
      em01::shape_lying(e, 3);
      e->step = 1;
      break;
    case 1: {
      const bool ended = act::motion_advance(e);
      if (act::motion_frame(e) >= kUprightFrame) e->hit_state &= ~kHsAirborne;
      if (!ended) break;
      // A hook that returns true takes over the ending, so the standing shape, the flip and motion
      // 25 are all skipped.
      if (auto end = em01::profile(e).turn_round_end; end != nullptr && end(e)) break;
      em01::shape_standing(e, 3);
      // The mask wraps the sum into 4096 steps a turn, so 5000 becomes 904.
      obj_set_yaw_matrix(e, (e->angles.y + act::kHalfTurn) & 0xfff);
      act::motion_start(e, kTurnedMotion, 4, 0, act::kModeRoot);
      e->step = 2;
      break;
    }
    default:
      obj_turn_toward(e, e->target_angle, em01::kTurnWhileMoving);
      if (!act::motion_advance(e)) break;
      e->busy = 0;
      em01::lift_set(e, false);
      break;
  }
}

}  // namespace

void em01_motion_speed(GameObject* o, uint32_t which) {
  MotionControllerLayers* l = em01::layers(o);
  if (l == nullptr) return;
  const EnemyObject* e = enemy_of(o);
  // The bonus needs fast_mode to be exactly 1 and is withheld during reactions. A nonzero which,
  // or a step that can't be found, leaves the base at 0x100.
  const int32_t bonus =
      e->fast_mode == 1 && e->state != em01::kStateReaction ? em01::profile(o).speed_bonus : 0;
  int32_t speed = 0x100;
  if (which == 0) {
    const Em01Parts w = em01_parts(o);
    const SeqStep* s = w ? em01_step_of(o, w.s->seq_cur) : nullptr;
    if (s != nullptr) speed = s->speed;
  }
  motion_set_speed(l, bonus + speed, 0);
}

void em01_seq_step(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em01Parts w = em01_parts(e);
  if (!w) return;
  const SeqStep* s = em01_step_of(e, e->step == 0 ? w.s->seq_first : w.s->seq_cur);
  if (s == nullptr || s->motion == kSeqEnd) {
    e->busy = 0;
    return;
  }
  const SeqStep step = *s;
  switch (step.type) {
    case kMove:
      move(e, w, step);
      break;
    case kShowPart:
      show_or_strike(e, w, step, true);
      break;
    case kStrike:
      show_or_strike(e, w, step, false);
      if (em01::profile(e).staged_strike) staged_strike(e, w);
      break;
    case kTurnRound:
      turn_round(e, step);
      break;
    default:
      e->busy = 0;
      return;
  }
  // Uses the step looked up at the top, even on the frame when move has already gone on to the
  // next one.
  em01::steer(e, step.turn_step);
  if (auto after = em01::profile(e).seq_after) after(e);
}

void em01_unfold(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em01Parts w = em01_parts(e);
  if (!w) return;
  if (e->step == 0) {
    w.s->seq_cur = w.s->seq_first;
    const SeqStep* s = em01_step_of(e, w.s->seq_cur);
    if (s == nullptr || s->motion == kSeqEnd) return;
    start(e, *s);
    // A nonzero pose also stops em01_think from choosing the opening again.
    w.s->limb_pose = 1;
    e->step = 1;
    return;
  }
  if (em01::layers(e) == nullptr) return;
  obj_turn_toward(e, e->target_angle, em01::kTurnWhileMoving);
  const bool ended = act::motion_advance(e);
  const int32_t f = act::motion_frame(e);
  // Each pair of joints turns in opposite directions over 16 frames. If every frame number is seen
  // once, that adds up to 16 * 24 = 384 per joint.
  if (f >= 30 && f <= 45) {
    em01::joint_z_add(e, kLimbA, kLimbStep);
    em01::joint_z_add(e, kLimbB, -kLimbStep);
  } else if (f >= 84 && f <= 99) {
    em01::joint_z_add(e, kLimbC, kLimbStep);
    em01::joint_z_add(e, kLimbD, -kLimbStep);
  }
  if (!ended) return;
  e->busy = 0;
  w.s->limb_pose = 2;
  em01::limbs_open(e);
}
