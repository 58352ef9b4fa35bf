// Kind sb00's state table: idle with the placement pose and the fixed pose, move and turn round,
// the attack family (combos, one-step sequences, the bow's shot, the hero's weapon specials),
// the stance, the guard, the reactions and the player's states 11 and 19.
#include <algorithm>
#include <cmath>

#include "class/c_motion.h"
#include "class/c_sequence.h"
#include "diag/dbg_output.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/part/part.h"
#include "game/part/wp06_arrow.h"
#include "game/player/character_records.h"
#include "game/player/character_switch.h"
#include "game/player/pl00_actions.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"
#include "game/player/sb00.h"
#include "game/player/sb_fighter.h"
#include "game/player/sb_react.h"
#include "game/player/sb_work.h"

namespace {

// Carries out the state word the modes chose. sb00_state_step dispatches on the state, and the
// handlers share a pattern: the first step starts the motion and sets busy, later frames keep it
// playing, and clearing busy at its end lets sb00_main choose again. Combos, one-step sequences
// and the stance draw on the same Sb00Seq records through seq and seq_step, while the bow's shot
// walks through its own steps and shares the string state with the frame hook.
constexpr const char* kModule = "sb00";
constexpr int32_t kNormalSpeed = 0x100;
constexpr uint32_t kRowFlags = 0x850;
constexpr uint8_t kRowBlend = 8;
constexpr uint32_t kSeqStartFlag = 0x10;
constexpr uint32_t kHitStateActing = 0x4;
constexpr uint32_t kComboWindow = 0x4;
constexpr int32_t kEngagedStep = 24, kShootTurn = 36;
constexpr int32_t kTurnFrame = 20;
constexpr uint8_t kStanceSeq = 8;
constexpr uint8_t kAct6Seq = 4;
constexpr uint32_t kCollideStill = 3;
constexpr uint32_t kActAiming = 0x20;
constexpr uint8_t kShotHitKind = 155;
constexpr uint32_t kEventSound = 0x8000;
constexpr uint32_t kDrawSound = 0x70f, kReleaseSound = 0x100070f;
constexpr uint8_t kNoAirFrames = 44;
constexpr uint32_t kAimTrack = 2;
constexpr uint32_t kAimBaseFlags = 0x40, kAimLayerFlags = 0x2;
constexpr uint8_t kAimBlend = 8;
constexpr uint8_t kArrowKind = 6;
constexpr uint8_t kHandBone = 17;
constexpr uint32_t kAimFromJoint = 22;

// Mind the names: step() is the object's parameter, and step2() is its step. st_move, st_combo,
// st_seq and st_special take step2() at 0 as not yet started, so a new state has to begin with it
// cleared.
uint8_t& step(GameObject* o) { return o->parameter; }
uint8_t& step2(GameObject* o) { return o->step; }
// The character's turn speed (the one the hero's actions turn by).
float& turn_speed(SbWork* w) { return w->destination.y; }

// An engaged character turns twice in a frame, so with a speed of 40 it can cover 40 + 24 = 64
// units.
void turn(SbWork* w, float speed) {
  obj_turn_toward(w, w->sb.goal_angle, int32_t(speed));
  if (w->sb.engaged) obj_turn_toward(w, w->sb.goal_angle, kEngagedStep);
}

const Sb00Seq& record(const Sb00Work* k) { return sb00_sequence(k->seq)[k->seq_step]; }

// The current step must not be the end marker, as its motion word would be started like any other.
void seq_start(SbWork* w, Sb00Work* k, bool first) {
  if (first) k->seq_step = 0;
  const Sb00Seq& r = record(k);
  pl_motion_start(w, r.motion, r.blend, 0, uint32_t(r.flags) | kSeqStartFlag);
  w->action_code = r.hit_kind;
  w->busy = r.busy;
  sb_block(w)->invuln_timer = r.invuln;
  turn_speed(w) = float(r.turn);
}

void first_speed(SbWork* w, const Sb00Work* k) {
  pl_track_speed(w, sb00_sequence(k->seq)[0].speed);
}

void done(SbWork* w) {
  w->busy = 0;
  sb_block(w)->hit_state = 0;
}

void st_idle(SbWork* w, Sb00Work* k) {
  CharacterBlock* b = sb_block(w);
  switch (w->sub_state) {
    case 3:
      if (step2(w) == 0) {
        const uint32_t pose = k->idle_motion;
        // Keeps the low 16 bits: 0x120305 gives 0x0305, bank 3 and motion 5. busy stays 1 here, so
        // the pose holds until something outside this branch clears it.
        pl_motion_start(w, ((pose >> 8) & 0xff) << 8 | (pose & 0xff), kRowBlend, 0, kRowFlags);
        w->busy = 1;
        b->collide_flags = kCollideStill;
        step2(w) = 1;
      }
      pl_keep(w);
      return;
    case 4:
      b->invuln_timer = 255;
      w->sphere_flags |= kSphereOff;
      break;
    default:
      break;
  }
  const Sb00MoveRow& r = sb00_idle_row(step(w));
  sb_hero_st_idle(w, SbIdleRow{r.motion, r.turn, uint16_t(kNormalSpeed), r.busy});
}

void st_move(SbWork* w) {
  const Sb00MoveRow& r = sb00_move_row(step(w));
  if (w->sub_state == 2) {
    if (step2(w) == 0) {
      pl_motion_start(w, r.motion, kRowBlend, 0, kRowFlags);
      w->busy = r.busy;
      step2(w) = 1;
    } else if (step2(w) == 1) {
      if (pl_track_frame(w) > kTurnFrame) step2(w) = 2;
      else pl_keep(w);
    } else {
      w->busy = 0;
      // Reached a frame after the motion has passed frame 20; a yaw of 3000 becomes 5048 and wraps
      // to 952.
      obj_set_yaw_matrix(w, (w->angles.y + 2048) & 0xfff);
    }
    return;
  }
  if (step2(w) == 0) {
    pl_motion_start(w, r.motion, kRowBlend, 0, kRowFlags);
    w->busy = r.busy;
    step2(w) = 1;
  } else if (pl_keep(w)) {
    w->busy = 0;
  }
  obj_turn_toward(w, w->sb.goal_angle, r.turn);
}

// Answers 2 to break off the combo because the target is missing, changed, dead or going away, 1
// when the motion's combo window is open, and 0 to wait. An hp of 0 still counts as alive, since
// the test is for below 0.
uint8_t combo_target_ok(SbWork* w, const Sb00Work* k) {
  GameObject* t = w->target.get();
  if (t == nullptr || t != k->combo_target.get() || t->class_id != 2 ||
      static_cast<const ActorObject*>(t)->hp < 0 ||
      t->routine == kRoutineEnd || t->routine == kRoutineFree)
    return 2;
  const MotionController* c = w->motion_links.motion.get();
  return c && (c->flags & kComboWindow) ? 1 : 0;
}

void st_combo(SbWork* w, Sb00Work* k) {
  if (step2(w) == 0) {
    k->seq = step(w);
    k->combo_target = w->target.get();
    first_speed(w, k);
    seq_start(w, k, true);
    sb_block(w)->hit_state = kHitStateActing;
    step2(w) = 1;
  } else if (step2(w) == 1) {
    const uint8_t ok = k->combo_left > 0 ? combo_target_ok(w, k) : 0;
    if (ok == 1) {
      // The end marker is not stepped over: once seq_step rests on it nothing new starts, but
      // combo_left still falls, until at 0 the last motion plays out through pl_keep.
      if (record(k).motion != kSb00SeqEnd) ++k->seq_step;
      if (record(k).motion != kSb00SeqEnd) {
        first_speed(w, k);
        seq_start(w, k, false);
      }
      --k->combo_left;
    } else if (ok == 2) {
      step2(w) = 2;
    } else if (pl_keep(w)) {
      done(w);
    }
  } else if (pl_keep(w)) {
    done(w);
  }
  turn(w, turn_speed(w));
}

// The one-step sequences of the attack states 1, 6-9 and the stance.
void st_seq(SbWork* w, Sb00Work* k) {
  const bool attack = w->state == 2;
  if (step2(w) == 0) {
    // Word 0x10103 is state 3 with step 1, so 8 + 1 = 9; attack sub-state 6 ignores the step and
    // takes sequence 4.
    k->seq = attack ? (w->sub_state == 6 ? kAct6Seq : step(w)) : uint8_t(kStanceSeq + step(w));
    first_speed(w, k);
    seq_start(w, k, true);
    sb_block(w)->hit_state = attack ? kHitStateActing : 0;
    if (attack && w->sub_state == 1) sb_block(w)->action = 2;
    if (attack && w->sub_state == 9)
      if (const Vec4* p = w->target_point.get())
        obj_set_yaw_matrix(w, obj_angle_to_point(w, p->x, p->z));
    step2(w) = 1;
  } else if (pl_keep(w) && record(k).motion != kSb00SeqEnd) {
    // Once seq_step is on the end marker the test above fails in later frames, so done is not
    // called again for the same run.
    ++k->seq_step;
    if (record(k).motion == kSb00SeqEnd) {
      done(w);
      if (attack) sb_block(w)->action = 0;
      if (attack && w->sub_state == 9) step(w) = step2(w) = 0;
    }
  }
  if (!(w->state == 3 && w->sub_state == 0)) turn(w, turn_speed(w));
}

void arrow_spawn(SbWork* w) {
  PartObject* p = part_create(w, kArrowKind, 0, 9, 2, 0, kCreateBuildModel);
  if (p == nullptr) {
    DbgReportOnce(kModule, __LINE__);
    return;
  }
  wp06_shooter_set(p, w);
  Model* own = w->model.get();
  if (Model* pm = p->model.get(); pm && own)
    model_joint_attach_rotated(pm, 0, own, kHandBone, -51.0f, 12.0f, 9.0f, 3902, 3140, 0);
}

// Steps 1 and 3 of the shot: the aim kept, the sound on the event, the face sequence from its
// frame on, the string's state at its frame, and the next step at the motion's end.
void shoot_hold(SbWork* w, Sb00Work* k, uint32_t up, uint32_t down, uint32_t motion,
                uint32_t sound, uint32_t joint, int32_t face_from, int32_t string_frame,
                uint8_t string_state) {
  sb00_aim_motion(w, motion, up, down, true);
  const int32_t f = pl_track_frame(w);
  if (pl_track_events(w) & kEventSound) pl_joint_sound(w, sound, joint);
  if (f > face_from)
    if (SequencePlayer* face = sb_face(w)) seq_advance(face, 1);
  if (f == string_frame) k->bow.string_state = string_state;
  // The aim layer is kept going too, but the step moves on by the end of the base motion.
  pl_keep(w, kAimTrack);
  if (pl_keep(w)) ++step(w);
}

void st_shoot(SbWork* w, Sb00Work* k) {
  CharacterBlock* b = sb_block(w);
  switch (step(w)) {
    case 0:
      b->aim_side = 0;
      sb00_aim_motion(w, 4, 5, 6, false);
      pl_weapon_hide(w, 1);
      obj_set_order_byte(w, 0);
      b->action_flags[0] |= kActAiming;
      w->action_code = kShotHitKind;
      b->req_action = 0;
      w->busy = 1;
      b->hit_state = kHitStateActing;
      // The frame hook shows the bow from this flag; the shot's last step and st_react clear it.
      k->show_extra = 1;
      if (SequencePlayer* face = sb_face(w)) seq_set(face, 0);
      k->bow.string_state = 0;
      pl_charge_reset(w);
      step(w) = 1;
      arrow_spawn(w);
      break;
    case 1:
      shoot_hold(w, k, 5, 6, 4, kDrawSound, kHandBone, 9, 8, 1);
      obj_turn_toward(w, w->sb.goal_angle, kShootTurn);
      break;
    case 2:
      sb00_aim_motion(w, 1, 2, 3, false);
      if (SequencePlayer* face = sb_face(w)) seq_set(face, 1);
      step(w) = 3;
      break;
    default:
      shoot_hold(w, k, 2, 3, 1, kReleaseSound, kAimFromJoint, 3, 5, 2);
      obj_turn_toward(w, w->sb.goal_angle, kShootTurn);
      if (step(w) == 4) {
        // shoot_hold has counted past step 3 at the motion's end. The step goes back to 3, the
        // weapon returns and the bow is put away; the timer set below keeps sb00_attack_pick from
        // choosing another far shot at once.
        step(w) = 3;
        pl_weapon_hide(w, 0);
        obj_set_order_byte(w, 1);
        k->bow.string_state = 0;
        k->show_extra = 0;
        done(w);
        w->sb.no_air_timer = kNoAirFrames;
      }
      break;
  }
}

void st_special(SbWork* w) {
  CharacterBlock* b = sb_block(w);
  if (step2(w) == 0) {
    step2(w) = 1;
    w->busy = 1;
    b->hit_state = kHitStateActing;
  }
  const auto special = w->sub_state == 3   ? pl00_special_w13
                       : w->sub_state == 4 ? pl00_special_w14
                                           : pl00_special_w15;
  if (special(w) == 1) w->busy = 0;
  turn(w, turn_speed(w));
}

void st_attack(SbWork* w, Sb00Work* k) {
  switch (w->sub_state) {
    case 0:
      return st_combo(w, k);
    case 2:
      return st_shoot(w, k);
    case 3:
    case 4:
    case 5:
      return st_special(w);
    default:
      return st_seq(w, k);
  }
}

void st_react(SbWork* w, Sb00Work* k) {
  k->show_extra = 0;
  // sb00_state_step sends neither 11 nor 19 here, so this test catches a reaction step that has
  // just moved the character into one of them; busy and the targeting fields are then left alone.
  if (sb_react_step(w) == 1 && w->state != 19 && w->state != 11) {
    w->busy = 0;
    w->sb.enemy_ready = 0;
    w->sb.engaged = 0;
    sb_block(w)->guard_frames = 0;
    w->sb.targeting_off = 0;
  }
}

}  // namespace

Sb00Aim sb00_aim_of(float pitch) {
  // Both sides meet with weight 0 at 1.294 degrees. Upward, 31.294 gives 30 / 60 = 0.5 and 61.294
  // or more gives 1; downward, the weight reaches 1 at -43.7058.
  if (pitch > 1.294f) return Sb00Aim{0, (std::min(pitch, 61.294f) - 1.294f) / 60.0f};
  return Sb00Aim{1, 1.0f - (std::max(pitch, -43.7058f) + 43.7058f) / 44.9998f};
}

Sb00Aim sb00_aim_pitch(GameObject* o) {
  GameObject* t = sb_of(o)->target.get();
  if (t == nullptr) return Sb00Aim{0xff, 0.0f};
  const float pitch = sb_aim_pitch_deg(o, t, kAimFromJoint);
  return sb00_aim_of(pitch);
}

void sb00_aim_motion(GameObject* o, uint32_t motion, uint32_t up, uint32_t down, bool keep) {
  CharacterBlock* b = pl_block_of(o);
  const Sb00Aim aim = sb00_aim_pitch(o);
  // With keep set, the same side returns before the weight is touched, so pitch changes within a
  // side have no effect until the side changes.
  if (keep && aim.side == b->aim_side) return;
  // A change of side goes in at the current frame, so the motion does not jump back to its start;
  // a negative frame counts as 0.
  const uint32_t start = keep ? uint32_t(std::max(pl_track_frame(o), 0)) : 0;
  pl_motion_start(o, motion, kAimBlend, start, kAimBaseFlags);
  // Without a target the side is 0xff, which takes the up motion with weight 0.
  pl_motion_start(o, aim.side == 1 ? down : up, kAimBlend, start, kAimLayerFlags);
  if (MotionControllerLayers* l = pl_layers(o)) motion_set_blend_weight(l, aim.weight, kAimTrack);
  b->aim_side = aim.side;
}

void sb00_state_step(SbWork* w) {
  Sb00Work* k = sb00_work(w);
  if (k == nullptr) return;
  // Runs ahead of the handlers, so a speed set by one of them wins for this frame.
  pl_track_speed(w, kNormalSpeed);
  switch (w->state) {
    case 0:
      return st_idle(w, k);
    case 1:
      return st_move(w);
    case 2:
      return st_attack(w, k);
    case 3:
      return st_seq(w, k);
    case 9:
      sb_guard_state(w);
      return;
    case 11:
      sb_player_step_ended(w, kPlStepSt11);
      return;
    case 19:
      sb_player_step_ended(w, kPlStepSt19);
      return;
    default:
      return st_react(w, k);
  }
}
