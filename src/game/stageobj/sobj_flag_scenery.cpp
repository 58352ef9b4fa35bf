// Class-6 scenery with little logic of its own: props that change pose, visibility or animation
// when a game flag is set, and props that only play or turn.
#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "class/c_sequence.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stageobj/model_parts.h"
#include "game/stageobj/scenery_kinds.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stageobj_services.h"

namespace {

// Set for the flame prop and cleared for the kinds 0x1f, 0x20, 0x47 and 0x54, in each case after
// lit_init.
constexpr uint32_t kModelUnlit = 0x4;

// First step of every init in these props; what a kind sets for itself has to come after it.
void lit_init(GameObject* o) {
  sobj_standard_init(o);
  if (Model* m = o->model.get()) model_reset_light_colours(m);
}
// Needs the controller that sobj_bind_motion supplies, so an init must bind before it calls this.
// Without a controller nothing happens.
void start_motion0(GameObject* o) {
  constexpr uint32_t kFlags = 0x40040;
  if (MotionController* c = o->motion_links.motion_current.get())
    motion_ops(c).start(c, c->motion_bank[0], motion_code(0), kFlags);
}

void motion_prop_init(GameObject* o) {
  lit_init(o);
  sobj_bind_motion(o);
}

// Barriers 0x04 and 0x0c: tilted about Z, lowered by 2 a frame once flag 3072 is set.
struct BarrierRow {
  // down_flag means the barrier was lowered before loading, and snap_flag ends the lowering at
  // once. In idle_area the barrier's main does nothing.
  uint32_t down_flag, snap_flag;
  uint16_t idle_area;
  int16_t start_angle;
  float sphere_z;
};
constexpr BarrierRow kBarriers[2] = {{453, 3074, 0x410, 580, 220.0f},
                                     {457, 3073, 0x413, 500, 370.0f}};
constexpr uint32_t kFlagLower = 3072;
// From its start angle of 580 the first barrier takes 290 calls to come down; the second, from
// 500, takes 250.
constexpr int16_t kLowerStep = 2;
constexpr uint32_t kSphereOff = 0x2, kSphereOn = 0x64;
const BarrierRow& barrier_of(const GameObject* o) { return kBarriers[o->kind == 0x0c ? 1 : 0]; }

// An already lowered barrier keeps its standard angle and gets no collision sphere. Otherwise it
// is tilted up and blocks the way; the sphere is tied to the model's root matrix when there is a
// model.
void barrier_init(GameObject* o) {
  lit_init(o);
  const BarrierRow& b = barrier_of(o);
  if (game_flag_test(b.down_flag)) return;
  o->angles.z = b.start_angle;
  Vec4 size{70.0f, 400.0f, b.sphere_z, 1.0f};
  Model* m = o->model.get();
  collision_sphere_add(o, &size, m ? &m->root : nullptr, nullptr);
  o->sphere_flags = (o->sphere_flags & ~kSphereOff) | kSphereOn;
}
// State 0 waits for the flag, 1 lowers, 2 is done. The call that sees the flag does not move the
// barrier yet.
void barrier_main(GameObject* o) {
  const BarrierRow& b = barrier_of(o);
  if (g_AreaState.area == b.idle_area) return;
  if (o->state == 0) {
    if (game_flag_test(kFlagLower)) o->state = 1;
    return;
  }
  if (o->state != 1) return;
  // With the snap flag set, or the angle at 0 or below, the step is left out and the barrier
  // finishes in this call.
  if (o->angles.z > 0 && !game_flag_test(b.snap_flag)) {
    o->angles.z = int16_t(o->angles.z - kLowerStep);
    if (o->angles.z > 0) return;
  }
  o->angles.z = 0;
  // The collision stays up during the whole lowering and goes only when the barrier is flat.
  collision_spheres_clear(o);
  o->state = 2;
}

// 0x05: part 0 shows 40 frames after flag 2561; parts 1 and 2 stay hidden.
constexpr uint32_t kFlagPart = 2561;
constexpr uint8_t kPartDelay = 40;
void delayed_init(GameObject* o) {
  lit_init(o);
  Model* m = o->model.get();
  if (m == nullptr) return;
  // With the flag already set at load the part shows at once. Numbers other than 0 leave part 0 as
  // it is.
  if (o->number == 0 && m->part_count > 0) npc_part_show(m, 0, game_flag_test(kFlagPart));
  for (uint32_t p = 1; p < 3 && p < m->part_count; ++p) npc_part_show(m, p, false);
}
void delayed_main(GameObject* o) {
  if (o->number != 0) return;
  if (o->state == 0) {
    if (!game_flag_test(kFlagPart)) return;
    o->state = 1;
    o->sub_state = kPartDelay;  // the delay counter
  } else if (o->state == 1) {
    // Set to 40 in the call that saw the flag, the counter reaches 0 forty calls later.
    if (--o->sub_state != 0) return;
    Model* m = o->model.get();
    if (m != nullptr && m->part_count > 0) npc_part_show(m, 0, true);
    o->state = 2;
  }
}

// 0x0d: its motion starts on flag 273 (at load) or 3073, and it carries a flame.
constexpr uint32_t kFlagBurning = 273, kFlagIgnite = 3073;
constexpr float kIgnitedY = 1725.0f;
// Binding comes before the start, which needs the controller. The state stays 0 even when the
// motion starts here, so the later flag can still act in flame_prop_main.
void flame_prop_init(GameObject* o) {
  lit_init(o);
  sobj_model_flag(o, kModelUnlit, true);
  sobj_bind_motion(o);
  if (game_flag_test(kFlagBurning)) start_motion0(o);
  sobj5_51_create_for(o);
}
// Acts once: starts the motion from its beginning, moves the prop to its new height, and state 1
// shuts the door behind it.
void flame_prop_main(GameObject* o) {
  if (o->state != 0 || !game_flag_test(kFlagIgnite)) return;
  start_motion0(o);
  o->position.y = kIgnitedY;
  o->state = 1;
}

// 0x1f: three joints at fixed places, each built from its angles and translation.
constexpr float kJointPlaces[3][3] = {
    {932.512f, 212.409f, 332.476f}, {947.046f, 217.769f, 323.462f}, {947.046f, 217.769f, 341.256f}};
constexpr uint16_t kJointFromAngles = 8;
constexpr int16_t kJointZ = 230;
void rebuild_xyz(ModelJoint* j) {
  calc_rot_matrix3_xyz(j->local,
                       AngleVec{int16_t(j->angles[0] & 0xfff), int16_t(j->angles[1] & 0xfff),
                                int16_t(j->angles[2] & 0xfff)});
}
void three_joint_init(GameObject* o) {
  lit_init(o);
  sobj_model_flag(o, kModelUnlit, false);
  Model* m = o->model.get();
  if (m == nullptr) return;
  // The table places three joints; a model with more keeps its others' translations.
  for (uint32_t i = 0; i < m->joint_count; ++i) {
    ModelJoint* j = model_joint(m, i);
    // Replaces the low byte with the mode and keeps the high byte's flags.
    j->flags = uint16_t((j->flags & 0xff00) | kJointFromAngles);
    // Without a parent matrix the places in the table count as they stand, not relative to another
    // joint.
    j->parent_matrix = 0;
    if (i < 3)
      j->local.row[3] = Vec4{kJointPlaces[i][0], kJointPlaces[i][1], kJointPlaces[i][2], 1};
    j->angles[2] = kJointZ;
    rebuild_xyz(j);
  }
}

// 0x20: turned; number 1 shows on flag 2571.
constexpr uint32_t kFlagShow = 2571;
// Number 0 is in view from the start. The others are hidden unless the flag is already set, and
// state 1 marks that there is nothing left to wait for.
void turned_init(GameObject* o) {
  lit_init(o);
  o->angles = AngleVec{3072, 0, 1024};
  sobj_model_flag(o, kModelUnlit, false);
  if (o->number == 0) return;
  if (game_flag_test(kFlagShow))
    o->state = 1;
  else
    sobj_model_flag(o, kModelFlagHidden, true);
}
void turned_main(GameObject* o) {
  if (o->number != 1 || o->state != 0 || !game_flag_test(kFlagShow)) return;
  sobj_model_flag(o, kModelFlagHidden, false);
  o->state = 1;
}

// 0x43: plays its sequence; a sound at frame 40 of every pass.
constexpr uint32_t kSoundAt40 = 0x1006080f;
constexpr int32_t kSoundFrame = 40;
const Vec4 kSoundPoint{1850.0f, 300.0f, 1500.0f, 1.0f};
// Looks the data up by class, kind and variant, and sets the player to frame 0. When no data is
// found the player is left unbound.
void bind_sequence(SequencePlayer* p, GameObject* o, uint8_t variant) {
  if (p == nullptr) return;
  const uint32_t data = seqreg_find_ssq(o->class_id, o->kind, variant);
  if (data == 0) return;
  seq_bind(p, data, o->model.get());
  seq_set(p, 0);
}
void play(SequencePlayer* p) {
  if (p == nullptr) return;
  seq_advance(p, 1);
  seq_apply(p);
}
void sequence_init(GameObject* o) {
  lit_init(o);
  bind_sequence(o->sequence.get(), o, o->sub);
}
void sequence_main(GameObject* o) {
  SequencePlayer* p = o->sequence.get();
  if (p == nullptr) return;
  const int32_t before = p->frame;
  play(p);
  // Once per pass: the frame must have moved onto 40 this step.
  if ((state_word_a() & kSAEventRuns) == 0 && p->frame == kSoundFrame && before != kSoundFrame)
    se_request(kSoundAt40, 0, &kSoundPoint, 0, 0, 0, 0);
}

// 0x47: each joint turns at its own speed about its own axis.
constexpr int16_t kGearZ[2] = {16, -16};              // joints 1, 2
constexpr int16_t kGearX[3] = {-24, 24, 4};           // joints 3-5
// The five leading zeros are placeholders, since joints 1 to 5 take their speeds from the two
// tables above. Joint 6 reads entry 5, which is -16, and turns once in 256 calls.
constexpr int16_t kGearY[17] = {0,   0,   0,  0,  0,  // indexed by joint - 1; zeros from joint 18
                                -16, -32, 16, 32, 32, -16, -24, 8, -16, -24, 16, -32};
void gear_init(GameObject* o) {
  lit_init(o);
  sobj_model_flag(o, kModelUnlit, false);
}
// Builds the rotation from this one axis, so the joint's other two angles have no effect.
void turn(ModelJoint* j, int axis, int16_t speed) {
  j->angles[axis] = int16_t((j->angles[axis] + speed) & 0xfff);
  if (axis == 0)
    calc_rot_matrix3_x(j->local, j->angles[0]);
  else if (axis == 1)
    calc_rot_matrix3_y(j->local, j->angles[1]);
  else
    calc_rot_matrix3_z(j->local, j->angles[2]);
}
void gear_main(GameObject* o) {
  Model* m = o->model.get();
  if (m == nullptr) return;
  // Joint 0 is left out and does not turn.
  for (uint32_t i = 1; i < m->joint_count; ++i) {
    ModelJoint* j = model_joint(m, i);
    if (i <= 2)
      turn(j, 2, kGearZ[i - 1]);
    else if (i <= 5)
      turn(j, 0, kGearX[i - 3]);
    else
      turn(j, 1, i - 1 < std::size(kGearY) ? kGearY[i - 1] : int16_t(0));
  }
}

// 0x54: joints 1-5 fold to X angle -1408 and joint 6 slides out by 30 on flag 347.
constexpr uint32_t kFlagFold = 347;
constexpr int16_t kFoldAngle = -1408;
constexpr float kSlide = 30.0f;
// Must run once per object, because the slide is added to the joint's place: a second run would
// push it out by another 30. Setting the state first is what fold_main relies on to prevent that.
void fold(GameObject* o) {
  o->state = 1;
  Model* m = o->model.get();
  if (m == nullptr) return;
  for (uint32_t i = 1; i <= 5 && i < m->joint_count; ++i) {
    ModelJoint* j = model_joint(m, i);
    j->angles[0] = kFoldAngle;
    // The stored angle stays negative; the matrix gets it wrapped, as 2688.
    calc_rot_matrix3_x(j->local, kFoldAngle & 0xfff);
  }
  if (m->joint_count > 6) model_joint(m, 6)->local.row[3].x += kSlide;
}
void fold_init(GameObject* o) {
  lit_init(o);
  sobj_model_flag(o, kModelUnlit, false);
  if (game_flag_test(kFlagFold)) fold(o);
}
// During play number 0 does not fold; it does so only through fold_init, when the flag is set at
// load.
void fold_main(GameObject* o) {
  if (game_flag_test(kFlagFold) && o->state == 0 && o->number != 0) fold(o);
}

// 0x5a: two sequence players stepped by flags 337, 558 and 3079.
constexpr uint32_t kFlagPlayed = 337, kFlagRewind = 558, kFlagRestart = 3079;
constexpr int32_t kRewindStep = 64;
// Relies on two players lying side by side in memory, the second at p + 1, as two_sequence_init
// binds them.
void two_play(GameObject* o) {
  SequencePlayer* p = o->sequence.get();
  if (p == nullptr) return;
  play(p);
  play(p + 1);
}
void two_sequence_init(GameObject* o) {
  lit_init(o);
  SequencePlayer* p = o->sequence.get();
  if (p == nullptr) return;
  bind_sequence(p, o, 0);
  bind_sequence(p + 1, o, 1);
}
// State 1 plays until flag 558, 2 runs backwards until flag 3079 sets both players to frame 0, and
// 3 plays from there until flag 337. State 255 has no case, so the pose then stands still. When
// flag 337 is set at the first call, state 4 plays on without end.
void two_sequence_main(GameObject* o) {
  SequencePlayer* p = o->sequence.get();
  switch (o->state) {
    case 0:
      o->state = game_flag_test(kFlagPlayed) ? 4 : 1;
      break;
    case 1:
      if (game_flag_test(kFlagRewind))
        o->state = 2;
      else
        two_play(o);
      break;
    case 2:
      if (p == nullptr) break;
      if (!game_flag_test(kFlagRestart)) {
        for (SequencePlayer* q : {p, p + 1}) {
          seq_advance(q, -kRewindStep);
          seq_apply(q);
        }
      } else {
        seq_set(p, 0);
        seq_set(p + 1, 0);
        o->state = 3;
      }
      break;
    case 3:
      if (game_flag_test(kFlagPlayed))
        o->state = 255;
      else
        two_play(o);
      break;
    case 4:
      two_play(o);
      break;
    default:
      break;
  }
}

// 0x63: a motion-driven prop; the generic main steps its motion.
void animated_init(GameObject* o) {
  motion_prop_init(o);
  // Comes after the shared init, so it overrides the tilt that init leaves.
  o->angles.z = 0;
}

// 0x93: plays its sequence, nothing more.
void morph_main(GameObject* o) { play(o->sequence.get()); }

// 0x9d: its faces are posed whether or not the camera sees them.
void face_view_always(GameObject* o) {
  if (SequencePlayer* p = o->sequence.get()) p->visibility_test = 0;
}
void face_init(GameObject* o) {
  lit_init(o);
  face_view_always(o);
}

}  // namespace

void sobj6_00_run(GameObject* o) { sobj_kind_run(o, motion_prop_init, nullptr); }
void sobj6_04_run(GameObject* o) { sobj_kind_run(o, barrier_init, barrier_main); }
void sobj6_05_run(GameObject* o) { sobj_kind_run(o, delayed_init, delayed_main); }
void sobj6_0c_run(GameObject* o) { sobj_kind_run(o, barrier_init, barrier_main); }
void sobj6_0d_run(GameObject* o) { sobj_kind_run(o, flame_prop_init, flame_prop_main); }
void sobj6_14_run(GameObject* o) { sobj_kind_run(o, lit_init, nullptr); }
void sobj6_1f_run(GameObject* o) { sobj_kind_run(o, three_joint_init, nullptr); }
void sobj6_20_run(GameObject* o) { sobj_kind_run(o, turned_init, turned_main); }
void sobj6_27_run(GameObject* o) { sobj_kind_run(o, motion_prop_init, nullptr); }
void sobj6_43_run(GameObject* o) { sobj_kind_run(o, sequence_init, sequence_main); }
void sobj6_47_run(GameObject* o) { sobj_kind_run(o, gear_init, gear_main); }
void sobj6_54_run(GameObject* o) { sobj_kind_run(o, fold_init, fold_main); }
// Runs the same check a second time; the state test in fold_main keeps this from folding twice.
void sobj6_54_post(GameObject* o) { fold_main(o); }
void sobj6_5a_run(GameObject* o) { sobj_kind_run(o, two_sequence_init, two_sequence_main); }
void sobj6_63_run(GameObject* o) { sobj_kind_run(o, animated_init, nullptr); }
void sobj6_93_run(GameObject* o) { sobj_kind_run(o, sequence_init, morph_main); }
void sobj6_9d_run(GameObject* o) { sobj_kind_run(o, face_init, nullptr); }
void sobj6_9d_post(GameObject* o) { face_view_always(o); }
