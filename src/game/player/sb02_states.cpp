// Kind sb02's state table: idle and the draw with its aimed hold, the move family (rows, the
// turn-around, the turn-back, the aimed walk, the ledge jumps, the approach and the wait), the
// aimed shot and the single attacks, the guard and the player's reaction steps.
#include <algorithm>
#include <cmath>

#include "base/rand.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/object/collision_sphere.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/part/part.h"
#include "game/part/wp_grenades.h"
#include "game/player/player_move_services.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"
#include "game/player/sb02.h"
#include "game/player/sb_fighter.h"
#include "game/player/sb_work.h"

namespace {

// Runs one step of the fighter's current state per call of sb02_state_step, which picks a handler
// by state and sub_state. In most handlers step holds the table row and step2 counts the phases
// from 0, while the shot counts its phases in step itself. A phase starts a motion, later calls
// advance it with pl_keep, and a nonzero result, meaning the motion has ended, moves the handler
// on. Idle, move and attack clear busy to show they are done. Several handlers share move_timer in
// the CharacterBlock, so each sets it before counting.
constexpr const char* kModule = "sb02";
constexpr uint32_t kRowFlags = 0x850, kJumpFlags = 0x8d0, kLandFlags = 0x50;
constexpr uint32_t kBaseFlags = 0x40, kLayerFlags = 0x2, kTurnBackFlags = 0x50;
constexpr uint8_t kRowBlend = 15, kAimBlend = 8, kRestBlend = 20;
constexpr uint32_t kPoseMotion = 208;
constexpr uint32_t kAimTrack = 2;
constexpr int32_t kEngagedStep = 24, kAimWalkStep = 4, kFacingStep = 227;
constexpr uint32_t kHitStateStunned = 0x40;
constexpr uint32_t kPlayerHeld = 0x20;
constexpr uint32_t kJumpControl = 0x12;
constexpr uint16_t kObjGrounded = 0x40;
constexpr uint32_t kCollideJump = 7, kCollideWait = 4;
constexpr uint32_t kAimFromJoint = 14;
constexpr float kAimRaise = 18.0f;
constexpr float kPushWeight = 0.8f;
constexpr uint16_t kShotTimes[4] = {120, 180, 120, 180};
constexpr uint8_t kShotHitKind = 151;
constexpr float kNearObject = 250.0f;
constexpr uint8_t kStageClass = 5, kStageKind = 85;
// Sets bit 0x100 on a motion number: b1(51) is 0x133. Motions given as bare numbers, such as 48,
// leave the bit clear.
constexpr uint16_t b1(uint16_t m) { return uint16_t(0x100 | m); }

// The names are shifted against the fields: step is the object's parameter byte, and step2 is the
// byte that GameObject calls step.
uint8_t& step(GameObject* o) { return o->parameter; }
uint8_t& step2(GameObject* o) { return o->step; }
uint32_t next_random() { return frand_step(g_System.fast_random[0]); }

// While engaged the body turns twice per call, first at the given speed and then at 24, so a row
// with turn 0 still follows the goal in a fight.
void turn(SbWork* w, int32_t speed) {
  obj_turn_toward(w, w->sb.goal_angle, speed);
  if (w->sb.engaged) obj_turn_toward(w, w->sb.goal_angle, kEngagedStep);
}

// Angles run 4096 to a full turn, so 227 is just under 20 degrees; a zero turn step counts as
// facing the goal.
bool faces_goal(SbWork* w) { return obj_turn_step(w, w->sb.goal_angle, kFacingStep) == 0; }

void row_start(SbWork* w, const Sb02Row& r, uint8_t blend, uint32_t flags) {
  pl_motion_start(w, r.motion, blend, 0, flags);
  w->busy = r.busy;
}

MotionController* controller(SbWork* w) { return w->motion_links.motion.get(); }

// The aim layer: the base motion on track 0 and the up or down motion on track 2 with the
// weight of the aim pitch.
void aim_start(SbWork* w, Sb02Work* k, uint32_t base, uint32_t up, uint32_t down, uint8_t blend) {
  const Sb02Aim aim = sb02_aim_pitch(w);
  pl_motion_start(w, b1(uint16_t(base)), blend, 0, kBaseFlags);
  pl_motion_start(w, b1(uint16_t(aim.side == 1 ? down : up)), blend, 0, kLayerFlags);
  if (MotionControllerLayers* l = pl_layers(w)) motion_set_blend_weight(l, aim.weight, kAimTrack);
  k->aim_weight = aim.weight;
}

void aim_weight(SbWork* w, float weight) {
  if (MotionControllerLayers* l = pl_layers(w)) motion_set_blend_weight(l, weight, kAimTrack);
}

// Only the weight follows the target; the up or down motion stays the one aim_start picked.
void aim_follow(SbWork* w, Sb02Work* k) {
  k->aim_weight = sb02_aim_pitch(w).weight;
  aim_weight(w, k->aim_weight);
}

// Loops a row: when the motion ends, busy drops and step2 returns to 0, so the next call reads
// step again and starts that row.
void st_idle(SbWork* w) {
  const Sb02Row& r = sb02_idle_row(step(w));
  if (step2(w) == 0) {
    // The placement pose starts without the row blend.
    const bool pose = r.motion == kPoseMotion;
    pl_motion_start(w, r.motion, pose ? 0 : kRowBlend, 0, kRowFlags);
    w->busy = r.busy;
    step2(w) = 1;
  } else if (pl_keep(w)) {
    w->busy = 0;
    step2(w) = 0;
  }
  turn(w, r.turn);
}

// Phases 0 and 1 play the draw, phase 2 starts the aimed pose and the last phase holds it. In the
// hold only busy changes; the pose goes on until something else changes the state.
void st_draw(SbWork* w, Sb02Work* k) {
  CharacterBlock* b = sb_block(w);
  switch (step2(w)) {
    case 0:
      w->busy = 1;
      aim_start(w, k, 64, 65, 66, kAimBlend);
      step2(w) = 1;
      return;
    case 1:
      aim_follow(w, k);
      if (pl_keep(w)) step2(w) = 2;
      pl_keep(w, kAimTrack);
      return;
    case 2:
      aim_start(w, k, 51, 62, 63, kAimBlend);
      step(w) = 0;
      b->move_timer = 0;
      w->busy = 1;
      step2(w) = 3;
      return;
    default: {
      aim_follow(w, k);
      pl_keep(w);
      pl_keep(w, kAimTrack);
      GameObject* t = w->target.get();
      const bool target_ok = t == nullptr || (!sb_target_gone(t) && t != obj_player());
      // For move_timer 0 to 30 facing is not asked for; after that, turning out of line with the
      // goal clears busy at once. Having no target is accepted, but a target that is gone or is
      // the player ends the hold.
      if ((b->move_timer < 31 || faces_goal(w)) && target_ok) {
        const uint16_t before = b->move_timer++;
        // The value before the increment is tested, so busy drops on the 122nd counted step, when
        // before is 121.
        if (before > 120) w->busy = 0;
        if (w->sb.engaged) obj_turn_toward(w, w->sb.goal_angle, kEngagedStep);
      } else {
        w->busy = 0;
      }
      return;
    }
  }
}

// Takes the fighter off the ground for the jump. jump_end undoes the grounded, sphere, collide and
// controller flags set here, so a flag added here needs its counterpart there.
void jump_begin(SbWork* w, const Sb02Row& r) {
  if (MotionController* c = controller(w)) c->flags |= kJumpControl;
  pl_motion_start(w, r.motion, 0, 0, kRowFlags);
  w->flags &= uint16_t(~kObjGrounded);
  w->sphere_flags |= kSphereFixed;
  w->busy = r.busy;
  sb_block(w)->collide_flags = kCollideJump;
  step2(w) = 1;
}

void jump_end(SbWork* w) {
  w->flags |= kObjGrounded;
  w->sphere_flags &= ~kSphereFixed;
  sb_block(w)->collide_flags &= ~kCollideJump;
  w->busy = 0;
  w->push_weight = kPushWeight;
  if (MotionController* c = controller(w)) c->flags &= ~kJumpControl;
}

void jump_row(SbWork* w, uint8_t row, uint32_t flags, uint8_t next) {
  step(w) = row;
  pl_motion_start(w, sb02_move_row(row).motion, 0, 0, flags);
  step2(w) = next;
}

// Up: the climb, the turn on the ledge, then rows 12 and 10; down: the drop, then rows 14 and 11.
void st_jump(SbWork* w, bool up) {
  sb_block(w)->invuln_timer = 1;
  // jump_begin sets step2 to 1, so the switch below already advances the new motion in this same
  // call.
  if (step2(w) == 0) jump_begin(w, sb02_move_row(step(w)));
  switch (step2(w)) {
    case 1:
      if (pl_keep(w)) {
        if (up)
          step2(w) = 2;
        else
          jump_row(w, 14, kLandFlags, 3);
      }
      return;
    case 2:
      // Half a turn, wrapped by the mask: a yaw of 3000 becomes 5048 and then 952.
      obj_set_yaw_matrix(w, (w->angles.y + 2048) & 0xfff);
      jump_row(w, 12, kJumpFlags, 3);
      return;
    case 3:
      if (pl_keep(w)) {
        if (up)
          jump_row(w, 10, kJumpFlags, 5);
        else
          jump_row(w, 11, kLandFlags, 4);
      }
      return;
    // The upward jump arrives with step2 at 5 and the downward one at 4; both wait here for their
    // last motion.
    default:
      if (pl_keep(w)) jump_end(w);
      return;
  }
}

// Byte 0 says whether a state is stored and is cleared first, so it is restored only once. Byte 1
// is the routine and bytes 2 to 5 form the state word, lowest first: 1, 2, 3, 4 give 0x04030201.
void restore_saved(SbWork* w, Sb02Work* k) {
  if (k->saved_state[0] == 0) return;
  k->saved_state[0] = 0;
  w->routine = k->saved_state[1];
  pl_state_word_set(w, uint32_t(k->saved_state[5]) << 24 | uint32_t(k->saved_state[4]) << 16 |
                           uint32_t(k->saved_state[3]) << 8 | k->saved_state[2]);
}

// Plays the turn motion until its frame passes 20, then on the next call flips the yaw by half a
// turn and goes back to the state saved in the work, if there is one.
void st_turn(SbWork* w, Sb02Work* k) {
  const Sb02Row& r = sb02_move_row(step(w));
  if (step2(w) == 0) {
    row_start(w, r, kAimBlend, kRowFlags);
    step2(w) = 1;
  } else if (step2(w) == 1) {
    if (pl_track_frame(w) > 20)
      step2(w) = 2;
    else
      pl_keep(w);
  } else {
    w->busy = 0;
    obj_set_yaw_matrix(w, (w->angles.y + 2048) & 0xfff);
    restore_saved(w, k);
  }
}

// True when the two headings are more than a quarter turn apart; where the target stands plays no
// part.
bool target_faces_away(SbWork* w) {
  const GameObject* t = w->target.get();
  if (t == nullptr) return false;
  // The shifts sign-extend the 12-bit difference, so it wraps the short way round: a target yaw of
  // 100 against 4000 gives -3900, which comes out as 196.
  const int32_t d = std::abs(int32_t(int16_t((t->angles.y - w->angles.y) << 4) >> 4));
  return d > 1024;
}

// There are two ways in. With headings over a quarter turn apart, row 2 plays to frame 20, the yaw
// flips and row 5 follows; otherwise row 5 starts at once and phases 1 to 3 are skipped. Each call
// also turns the body toward the direction opposite the goal, at the turn speed of the row now in
// step.
void st_turn_back(SbWork* w) {
  switch (step2(w)) {
    case 0: {
      const bool away = target_faces_away(w);
      step(w) = away ? 2 : 5;
      row_start(w, sb02_move_row(step(w)), kAimBlend, kBaseFlags);
      step2(w) = away ? 1 : 4;
      break;
    }
    case 1:
      if (pl_track_frame(w) >= 20)
        step2(w) = 2;
      else
        pl_keep(w);
      break;
    case 2:
      obj_set_yaw_matrix(w, (w->angles.y + 2048) & 0xfff);
      step2(w) = 3;
      break;
    case 3:
      step(w) = 5;
      row_start(w, sb02_move_row(5), kAimBlend, kTurnBackFlags);
      step2(w) = 4;
      break;
    default:
      if (pl_keep(w)) w->busy = 0;
      break;
  }
  obj_turn_toward(w, (w->sb.goal_angle + 2048) & 0xfff, sb02_move_row(step(w)).turn);
}

void st_aim_walk(SbWork* w, Sb02Work* k) {
  if (step2(w) == 0) {
    w->busy = 1;
    aim_start(w, k, 56, 65, 66, kAimBlend);
    step2(w) = 1;
  } else {
    aim_follow(w, k);
    pl_keep(w, kAimTrack);
    // pl_keep stands first so that the base motion advances even on the call where enemy_ready
    // ends the walk.
    if (pl_keep(w) || !w->sb.enemy_ready) w->busy = 0;
  }
  turn(w, kAimWalkStep);
}

// obj_next takes no argument, so the list position is kept outside this loop; do not start another
// object walk inside it.
GameObject* stage_object85() {
  for (GameObject* o = obj_first(kStageClass); o; o = obj_next())
    if (o->kind == kStageKind && o->number == 0) return o;
  return nullptr;
}

bool near_object85(SbWork* w) {
  const GameObject* s = stage_object85();
  if (s == nullptr) return false;
  return sb_flat_distance(s->position, w->position) <= kNearObject;
}

void wait_over(SbWork* w) {
  sb_block(w)->collide_flags &= ~kCollideWait;
  w->busy = 0;
}

// Phase 1 is a plain timed wait. The later phase lasts only while stage object 85 is within 250,
// and once its time is up it still goes on as long as the player is held.
void st_wait(SbWork* w) {
  CharacterBlock* b = sb_block(w);
  const Sb02Row& r = sb02_move_row(step(w));
  pl_track_speed(w, r.speed);
  if (step2(w) == 0) {
    row_start(w, r, kRowBlend, kRowFlags);
    b->collide_flags |= kCollideWait;
    b->move_timer = 0;
    step2(w) = 1;
  }
  if (step2(w) == 1) {
    // The count is tested before it is raised: with a kind_timer of 30 the wait ends on the 32nd
    // call, when move_timer reads 31.
    if (b->move_timer++ > w->sb.kind_timer) wait_over(w);
    collision_sphere_set(w, 0, Vec4{50.0f, 165.0f, 0.0f, 1.0f}, 0);
    pl_keep(w);
  } else {
    pl_keep(w);
    const GameObject* player = obj_player();
    const bool held =
        player && (pl_block_of(const_cast<GameObject*>(player))->player_flags2 & kPlayerHeld);
    // The timer counts only while the object is near, because the first true test skips the
    // second.
    if (!near_object85(w) || (b->move_timer++ > w->sb.kind_timer && !held)) wait_over(w);
  }
  turn(w, r.turn);
}

// Sub states 2 to 6 and 8 have their own handlers; the others share the row code below. There 7
// ends once the target is closer than kind_value, whatever the motion does, 9 ends with its
// motion, and 0 and 1 end with the motion or at the row's early frame.
void st_move(SbWork* w, Sb02Work* k) {
  CharacterBlock* b = sb_block(w);
  const Sb02Row& r = sb02_move_row(step(w));
  switch (w->sub_state) {
    case 2:
      return st_turn(w, k);
    case 3:
      return st_turn_back(w);
    case 4:
      return st_aim_walk(w, k);
    case 5:
      return st_jump(w, true);
    case 6:
      return st_jump(w, false);
    case 8:
      return st_wait(w);
    default:
      break;
  }
  if (step2(w) == 0) {
    row_start(w, r, kRowBlend, kRowFlags);
    b->move_timer = 0;
    step2(w) = 1;
  } else if (step2(w) == 1) {
    const bool ended = pl_keep(w) != 0;
    // A frame of 0 means the row has no early end and runs to the end of its motion.
    const bool early = r.frame != 0 && pl_track_frame(w) >= r.frame;
    if (w->sub_state == 7 && w->target_distance < w->sb.kind_value) {
      w->busy = 0;
    } else if (w->sub_state == 9 && ended) {
      w->busy = 0;
    } else if ((ended || early) && w->sub_state <= 1) {
      // The rows past 6 (the patrol's walk) go on for the kind's time.
      if (step(w) > 6)
        step2(w) = 2;
      else
        w->busy = 0;
    }
  } else {
    pl_keep(w);
    if (b->move_timer++ > w->sb.kind_timer) w->busy = 0;
  }
  turn(w, r.turn);
}

// Each condition must hold for the aim to go on. A change of target breaks it too, since the new
// one no longer matches the combo_target stored when the aim began.
bool shot_held(SbWork* w, const Sb02Work* k) {
  CharacterBlock* b = sb_block(w);
  GameObject* t = w->target.get();
  return b->move_timer != 0 && w->sb.enemy_ready && t != nullptr && t == k->combo_target.get() &&
         !sb_target_gone(t) && faces_goal(w) && !(b->hit_state & kHitStateStunned);
}

// Phases run on step: 0 and 1 aim and hold, 2 and 3 play the shot blend, 4 and 5 return to the
// pose. Without fires, phase 1 jumps to 5 with busy already clear.
void st_shot(SbWork* w, Sb02Work* k, bool fires) {
  CharacterBlock* b = sb_block(w);
  switch (step(w)) {
    case 0:
      w->busy = 1;
      w->action_code = kShotHitKind;
      b->move_timer = kShotTimes[next_random() & 3];
      k->combo_target = w->target.get();
      aim_start(w, k, 4, 5, 6, kAimBlend);
      step(w) = 1;
      break;
    case 1:
      // Applies the weight stored by aim_start again, so unlike the draw this hold does not follow
      // the target's pitch.
      aim_weight(w, k->aim_weight);
      pl_keep(w, kAimTrack);
      pl_keep(w);
      // Any failed condition ends the hold, not just the timer: with fires set, losing the target
      // also leads straight to the shot motions.
      if (shot_held(w, k)) {
        --b->move_timer;
      } else if (fires) {
        step(w) = 2;
      } else {
        w->busy = 0;
        step(w) = 5;
      }
      break;
    case 2: {
      PlAimBlend a{};
      a.motions[0] = b1(19);
      a.motions[1] = b1(20);
      a.motions[2] = b1(21);
      // These limits match the bounds in sb02_aim_of, so change them together.
      a.limits[0] = 0.26f;
      a.limits[1] = 42.4f;
      a.limits[2] = -39.086f;
      a.joint = kAimFromJoint;
      a.use_volume = 1;
      a.y_offset = kAimRaise;
      a.blend = kAimBlend;
      pl_lock_aim_blend(w, a);
      step(w) = 3;
      break;
    }
    case 3:
      pl_keep(w, kAimTrack);
      if (pl_keep(w)) step(w) = 4;
      break;
    case 4:
      pl_motion_start(w, b1(51), kRestBlend, 0, kRowFlags);
      b->move_timer = 0;
      step(w) = 5;
      break;
    default:
      pl_keep(w);
      // Busy drops on the ninth call, when move_timer reads 8 before the increment.
      if (fires && b->move_timer++ >= 8) w->busy = 0;
      break;
  }
}

struct SingleAttack {
  uint16_t motion;
  uint8_t hit_kind;
  uint32_t start;
};
// Indexed by sub_state; slots 0 and 1 are blank because st_attack sends those two to st_shot.
constexpr SingleAttack kSingles[8] = {{0, 0, 0},       {0, 0, 0},       {b1(0), 70, 5},
                                      {b1(11), 74, 0}, {b1(10), 75, 0}, {b1(12), 159, 0},
                                      {b1(8), 152, 0}, {b1(16), 151, 0}};
constexpr uint32_t kActAiming = 0x20;
constexpr uint8_t kBladeKind = 0x25, kBladeBone = 20;

// If no part can be created, this reports it and the attack plays on without a blade. The
// attachment to joint 20 needs both models and is skipped when either is absent.
void blade_spawn(SbWork* w) {
  PartObject* p = part_create(w, kBladeKind, 0, 9, 255, 6, kCreateBuildModel);
  if (p == nullptr) {
    DbgReportOnce(kModule, __LINE__);
    return;
  }
  wp25_thrower_set(p, w);
  Model* own = w->model.get();
  if (Model* pm = p->model.get(); pm && own)
    model_joint_attach_rotated(pm, 0, own, kBladeBone, 7.56f, -3.459f, 0.02f, 0, 0, 0);
}

void st_single(SbWork* w) {
  CharacterBlock* b = sb_block(w);
  const SingleAttack& a = kSingles[w->sub_state & 7];
  if (step2(w) == 0) {
    pl_motion_start(w, a.motion, kAimBlend, a.start, kRowFlags);
    w->action_code = a.hit_kind;
    w->busy = 1;
    if (w->sub_state == 2) b->action = 2;
    if (w->sub_state == 5) {
      // Stays set through all three motions of the throw; the end of motion 14 clears it.
      b->action_flags[0] |= kActAiming;
      blade_spawn(w);
    }
    step2(w) = 1;
    return;
  }
  if (w->sub_state != 5) {
    if (pl_keep(w)) {
      w->busy = 0;
      b->action = 0;
    }
    return;
  }
  // The thrown blade: motion 13 held for 60 frames, then motion 14.
  switch (step2(w)) {
    case 1:
      if (pl_keep(w)) {
        pl_motion_start(w, b1(13), kAimBlend, 0, kRowFlags);
        b->move_timer = 0;
        step2(w) = 2;
      }
      return;
    case 2:
      pl_keep(w);
      // move_timer reads 0 to 59 on the first 60 calls, so motion 14 starts on the 61st.
      if (b->move_timer++ >= 60) {
        pl_motion_start(w, b1(14), kAimBlend, 0, kRowFlags);
        step2(w) = 3;
      }
      return;
    default:
      if (pl_keep(w)) {
        w->busy = 0;
        b->action_flags[0] &= ~kActAiming;
      }
      return;
  }
}

void st_attack(SbWork* w, Sb02Work* k) {
  if (w->sub_state == 0) return st_shot(w, k, true);
  if (w->sub_state == 1) return st_shot(w, k, false);
  st_single(w);
}

// Nothing is reset while sb_guard_state returns true; hit_no_react and drawn are cleared only once
// it returns false.
void st_guard(SbWork* w, Sb02Work* k) {
  if (sb_guard_state(w)) return;
  w->sb.hit_no_react = 0;
  k->drawn = 0;
}

// The class-1 ending of the player's steps: the fight is over too.
void st_player(SbWork* w, Sb02Work* k, PlStepId id) {
  if (!sb_player_step_ended(w, id)) return;
  w->sb.engaged = 0;
  k->drawn = 0;
}

}  // namespace

// Maps a pitch in degrees to a side and a weight from 0 to 1, clamped at both ends. Side 0 rises
// from 0.26 to 42.4, so 21.33 gives 0.5; side 1 falls from 0.26 to -39.086, so -19.413 gives 0.5.
// Both weights are 0 at 0.26, so the layer fades out where the sides meet.
Sb02Aim sb02_aim_of(float pitch) {
  if (pitch > 0.26f) return Sb02Aim{0, (std::min(pitch, 42.4f) - 0.26f) / 42.14f};
  return Sb02Aim{1, 1.0f - (std::max(pitch, -39.086f) + 39.086f) / 39.346f};
}

// Without a target the aim is level: side 0 with weight 0.
Sb02Aim sb02_aim_pitch(GameObject* o) {
  GameObject* t = sb_of(o)->target.get();
  if (t == nullptr) return Sb02Aim{0, 0.0f};
  const float pitch = sb_aim_pitch_deg(o, t, kAimFromJoint);
  return sb02_aim_of(pitch);
}

void sb02_state_step(SbWork* w) {
  Sb02Work* k = sb02_work(w);
  if (k == nullptr) return;
  switch (w->state) {
    case 0:
      if (w->sub_state == 1) return st_draw(w, k);
      return st_idle(w);
    case 1:
      return st_move(w, k);
    case 2:
      return st_attack(w, k);
    case 9:
      return st_guard(w, k);
    case 11:
      return st_player(w, k, kPlStepSt11);
    case 19:
      return st_player(w, k, kPlStepSt19);
    // Every state not listed above, not only 10, runs as the player's step 10.
    default:
      return st_player(w, k, kPlStepSt10);
  }
}
