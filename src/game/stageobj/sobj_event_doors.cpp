// Class-5 props that area events move: they watch event flags, story flags and the event clock
// and pose their joints, slide, spin or play a motion in answer.
#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "game/flow/progress.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stageobj/event_doors.h"
#include "game/stageobj/model_parts.h"
#include "game/stageobj/owned_props.h"
#include "game/stageobj/stage_kinds.h"
#include "sdk/vu0_math.h"

namespace {

// Poses and moves scripted props in answer to event flags, story flags and the event clock. Each
// prop is an init and a main function that a run function hands to sobj_kind_run; the door wings
// add a post step. Several inits read a story flag so that a prop whose event is over starts in
// its final look, and the main steps then advance state or sub_state as flags and frames arrive.
// Timers, speeds and the spin angle live in EventPropWork, which may be absent.
constexpr uint32_t kModelUnlit = 0x4;
constexpr uint32_t kSphereNoPush = 0x2, kSphereSolid = 0x44, kSphereOff = 0x1;
constexpr uint32_t kPlayFlags = 0x40040, kPlayLoop = 0x40;

bool flag(uint32_t n) { return game_flag_test(n); }

EventPropWork* work_of(GameObject* o) {
  return reinterpret_cast<EventPropWork*>(o->extra_work.get());
}

void lit_init(GameObject* o) {
  sobj_standard_init(o);
  if (Model* m = o->model.get()) model_reset_light_colours(m);
}

// sphere_flags belongs to the object and not to one sphere, so a second call for the same object
// works on the same bits.
void add_sphere(GameObject* o, Vec4 size, const Mat4* on, const Vec4* offset, uint32_t set) {
  collision_sphere_add(o, &size, on, offset);
  o->sphere_flags = (o->sphere_flags & ~kSphereNoPush) | set;
}
const Mat4* root_of(GameObject* o) {
  Model* m = o->model.get();
  return m ? &m->root : nullptr;
}

// Null unless the controller's kind is 1, which is what makes the cast valid; callers have to test
// for it.
MotionControllerLayers* layers_of(GameObject* o) {
  MotionController* c = o->motion_links.motion_current.get();
  return c != nullptr && c->kind == 1 ? static_cast<MotionControllerLayers*>(c) : nullptr;
}
void play_first_motion(GameObject* o, uint32_t from_frame, uint32_t flags) {
  if (MotionController* c = o->motion_links.motion_current.get())
    motion_ops(c).start(c, c->motion_bank[0], motion_code(0, 0, from_frame), flags);
}
void set_speed(GameObject* o, int32_t speed) {
  if (MotionControllerLayers* l = layers_of(o)) motion_set_speed(l, speed, 0);
}

// Clears the x and z angles so that only the yaw remains. The joint stores the yaw as given, while
// the matrix is built from its low 12 bits.
void pose(ModelJoint* j, int16_t yaw) {
  j->angles[0] = j->angles[2] = 0;
  j->angles[1] = yaw;
  calc_rot_matrix3_xyz(j->local, AngleVec{0, int16_t(yaw & 0xfff), 0});
}

// Door wings 0x50: three joints stand at fixed world places and turn open about Y.
struct WingRow {
  float x, y, z;
  int16_t open_yaw;
};
// The third wing has an open yaw of 0: wings_init leaves its pose alone, while wings_snap_open
// poses it at 0.
constexpr WingRow kWings[3] = {{2004.74f, 105.5f, 1094.51f, 1024},
                               {2004.74f, 105.5f, 762.31f, 3072},
                               {1985.3f, 234.72f, 928.3f, 0}};
constexpr uint16_t kAreaOneSphere = 0x307;
constexpr uint32_t kStoryDoorsOpen = 340, kFlagWingsFollow = 3072, kFlagWingsOpen = 3073;
constexpr uint32_t kWingPartGone = 2;

// Each wing of the table on its own place, in world space; a model with fewer joints poses those
// it has.
template <typename F>
void each_wing(GameObject* o, F f) {
  Model* m = o->model.get();
  if (m == nullptr) return;
  for (uint32_t i = 0; i < 3 && i < m->joint_count; ++i) {
    sobj_joint_mode(m, i, kJointModePosed);
    f(model_joint(m, i), kWings[i]);
  }
}
// With no parent matrix the row's position counts in world space. sobj5_50_post replaces both
// values for the event, and wings_snap_open puts them back.
void wing_place(ModelJoint* j, const WingRow& r) {
  j->parent_matrix = 0;
  j->local.row[3] = Vec4{r.x, r.y, r.z, 1.0f};
}
// Each wing returns to its world place before it turns, since the post step may have hung it on
// the model's root. Both wings_main and sobj5_50_post call this, and a repeat gives the same
// result.
void wings_snap_open(GameObject* o) {
  each_wing(o, [](ModelJoint* j, const WingRow& r) {
    wing_place(j, r);
    pose(j, r.open_yaw);
  });
  o->sphere_flags |= kSphereOff;
}

void wings_init(GameObject* o) {
  lit_init(o);
  sobj_model_flag(o, kModelUnlit, true);
  const bool one_sphere = g_AreaState.area == kAreaOneSphere;
  if (o->number == 0) {
    if (one_sphere) {
      add_sphere(o, {120, 300, 400, 0}, nullptr, nullptr, kSphereSolid);
    } else {
      const Vec4 left{-40, 0, -90, 0}, right{-40, 0, 90, 0};
      add_sphere(o, {170, 300, 60, 0}, nullptr, &left, kSphereSolid);
      add_sphere(o, {170, 300, 60, 0}, nullptr, &right, kSphereSolid);
    }
  }
  each_wing(o, wing_place);
  if (!flag(kStoryDoorsOpen)) return;
  each_wing(o, [](ModelJoint* j, const WingRow& r) {
    if (r.open_yaw != 0) pose(j, r.open_yaw);
  });
  npc_part_show(o->model.get(), kWingPartGone, false);
  // Only the single sphere is switched off at init; a pair keeps its flags until wings_snap_open
  // runs.
  if (one_sphere) o->sphere_flags |= kSphereOff;
}
void wings_main(GameObject* o) {
  if (o->state != 0 || !flag(kFlagWingsOpen)) return;
  wings_snap_open(o);
  o->state = 1;
}

// Sliding wall 0x63: slides along -x at set frames of the event clock.
constexpr uint32_t kStoryWallGone = 463, kFlagWallHome = 3075;
constexpr uint32_t kWallStartFrame = 90, kWallJumpFrame = 292;
constexpr float kWallStep = 0.5f, kWallJumpX = 3015.0f, kWallRestX = 2790.0f;

void wall_init(GameObject* o) {
  lit_init(o);
  const Vec4 below{0, -150, 0, 0};
  add_sphere(o, {650, 300, 80, 0}, root_of(o), &below, kSphereSolid);
  if (flag(kStoryWallGone)) {
    sobj_model_flag(o, kModelFlagHidden, true);
    o->sphere_flags |= kSphereOff;
  }
}
// The start and the jump each wait for one exact clock frame. The home flag is tested after the
// switch, so it overrides whatever the state did and brings the wall to rest from any state.
void wall_main(GameObject* o) {
  const uint32_t frame = stage_obj_event_clock();
  switch (o->state) {
    case 0:
      if (frame == kWallStartFrame) o->state = 1;
      break;
    case 1:
      o->position.x -= kWallStep;
      if (frame == kWallJumpFrame) {
        o->position.x = kWallJumpX;
        o->state = 2;
      }
      break;
    case 2:
      // From 3015 there are 225 units to go, which is 450 steps of 0.5.
      o->position.x -= kWallStep;
      if (o->position.x <= kWallRestX) o->state = 3;
      break;
    default:
      break;
  }
  if (flag(kFlagWallHome)) {
    o->position.x = kWallRestX;
    o->state = 3;
  }
}

// Motion door 0x64: its motion stands frozen until an event starts it; its sphere blocks only
// once the door has closed again.
constexpr uint32_t kFlagDoorRuns = 3073, kFlagDoorShut = 3074;
constexpr uint32_t kDoorShutFrame = 250;
constexpr int32_t kHalfSpeed = 128;

void motion_door_init(GameObject* o) {
  lit_init(o);
  sobj_model_flag(o, kModelUnlit, false);
  sobj_bind_motion(o);
  play_first_motion(o, 0, kPlayFlags);
  set_speed(o, 0);
  const Vec4 centre{0, 0, 0, 0};
  add_sphere(o, {500, 500, 80, 0}, root_of(o), &centre, kSphereSolid | kSphereOff);
}
// state and sub_state are separate latches, so each flag is answered once. If both flags are up on
// the same call, the shutting part runs second and its speed of 0 stands.
void motion_door_main(GameObject* o) {
  if (o->state == 0 && flag(kFlagDoorRuns)) {
    set_speed(o, kHalfSpeed);
    o->state = 1;
  }
  if (o->sub_state == 0 && flag(kFlagDoorShut)) {
    play_first_motion(o, kDoorShutFrame, kPlayFlags);
    set_speed(o, 0);
    o->sphere_flags &= ~kSphereOff;
    o->sub_state = 1;
  }
}

// Spinner 0x65: turns about its z axis while its event flag is set.
constexpr uint32_t kStorySpinnerShown = 463, kFlagSpin = 3077;
constexpr float kSpinStart = 300.0f, kSpinStep = 46.022f;

void spinner_init(GameObject* o) {
  lit_init(o);
  o->angles.z = int16_t(kSpinStart);
  if (EventPropWork* w = work_of(o)) w->spin = kSpinStart;
}
void spinner_main(GameObject* o) {
  sobj_model_flag(o, kModelFlagHidden, !flag(kStorySpinnerShown));
  EventPropWork* w = work_of(o);
  if (w == nullptr || !flag(kFlagSpin)) return;
  // The running angle is a float so that the 0.022 in each step is not lost: 300 becomes 346.022,
  // then 392.044, stored as 346 and 392. Casting through int32_t lets the sum outgrow int16_t and
  // wrap; 65536 is sixteen turns of 4096, so the wrap does not show.
  w->spin += kSpinStep;
  o->angles.z = int16_t(int32_t(w->spin));
}

// Looping machine 0x70: two sounds at set frames of its motion.
struct MachineSound {
  int32_t frame;
  uint32_t id;
  Vec4 at;
};
const MachineSound kMachineSounds[2] = {{60, 0x1106080f, {880.0f, 720.0f, 960.0f, 1.0f}},
                                        {10, 0x1206080f, {1120.0f, 720.0f, 995.0f, 1.0f}}};

void machine_init(GameObject* o) {
  lit_init(o);
  sobj_model_flag(o, kModelUnlit, false);
  sobj_bind_motion(o);
  play_first_motion(o, 0, kPlayLoop);
}
void machine_main(GameObject* o) {
  MotionControllerLayers* l = layers_of(o);
  if (l == nullptr) return;
  // A sound needs an exact frame match, and the looping motion brings the match round again. Each
  // sound plays at its row's fixed position, not at the object's.
  const int32_t frame = motion_get_frame(l, 0);
  for (const MachineSound& s : kMachineSounds)
    if (frame == s.frame) se_request(s.id, int32_t(emu::to_addr(o)), &s.at, 0, 0, 0, 0);
}

// Set piece 0x72: three attachments hang on it; after its event frame it moves off and comes to
// rest at its final place.
constexpr uint32_t kStorySetPieceGone = 308;
constexpr uint32_t kSetPieceStartFrame = 3430, kSetPieceTravel = 1800;
constexpr uint32_t kBeforeFirst = 209, kBeforeLast = 221, kAfterFirst = 222, kAfterLast = 225;
constexpr float kSetPieceAccel = -0.0016666667f, kSetPieceTop = -5.0f;
constexpr Vec4 kSetPieceRest{2000.0f, 0.0f, -6762.499f, 1.0f};

// Both ranges include their last part: 209 to 221 show before the event and 222 to 225 after it,
// never together.
void set_piece_look(GameObject* o, bool after) {
  Model* m = o->model.get();
  for (uint32_t p = kBeforeFirst; p <= kBeforeLast; ++p) npc_part_show(m, p, !after);
  for (uint32_t p = kAfterFirst; p <= kAfterLast; ++p) npc_part_show(m, p, after);
}
void set_piece_init(GameObject* o) {
  lit_init(o);
  o->state = 0;
  sobj_model_flag(o, kModelUnlit, false);
  sobj5_d8_create_for(o);
  sobj5_d9_create_for(o);
  sobj5_de_create_for(o);
  set_piece_look(o, flag(kStorySetPieceGone));
}
// Speeds up by about 1/600 per call along the object's own z axis, turned into world space by its
// yaw. From rest the speed is near -1 after 600 calls and near -3 at the end of the trip, short of
// the -5 limit.
void set_piece_travel(GameObject* o, EventPropWork* w) {
  // The old value is compared, so values 0 to 1800 keep this state. The 1802nd call reads 1801 and
  // is the last to travel; the next one writes the rest position.
  if (w->timer0++ > kSetPieceTravel) o->state = 2;
  w->accel[0] = w->accel[1] = 0.0f;
  w->accel[2] = kSetPieceAccel;
  w->velocity[0] = w->velocity[1] = 0.0f;
  w->velocity[2] += w->accel[2];
  if (w->velocity[2] < kSetPieceTop) w->velocity[2] = kSetPieceTop;
  Mat4 turn;
  calc_rot_matrix_y(turn, o->angles.y);
  Vec4 d;
  Vu0ApplyMatrix(d, turn, Vec4{w->velocity[0], w->velocity[1], w->velocity[2], 0.0f});
  o->position.x += d.x;
  o->position.y += d.y;
  o->position.z += d.z;
}
void set_piece_main(GameObject* o) {
  EventPropWork* w = work_of(o);
  // Tested ahead of the switch on every call, so a story flag raised midway ends the trip and
  // places the object within the same call.
  if (flag(kStorySetPieceGone)) o->state = 2;
  switch (o->state) {
    case 0:
      // Using >= still starts the move when the clock has jumped past the frame.
      if (stage_obj_event_clock() >= kSetPieceStartFrame) {
        o->state = 1;
        if (w) w->timer0 = 0;
        set_piece_look(o, true);
      }
      break;
    case 1:
      if (w) set_piece_travel(o, w);
      break;
    case 2:
      o->position = kSetPieceRest;
      break;
    default:
      break;
  }
}

// Sliding bar 0x82: a story flag shows it; it then slides 10 units along -x.
constexpr uint32_t kStoryBarShown = 2573, kFlagBarHome = 3075;
constexpr float kBarHomeX = 4727.0f, kBarStartX = 4737.0f, kBarStep = 0.2f;
constexpr uint32_t kBarWait = 25;

void bar_home(GameObject* o, uint8_t state) {
  o->position.x = kBarHomeX;
  o->state = state;
}
// state is left alone, so a bar that starts out shown still runs through the states of bar_main.
// It finds x already at 4727 there and does not move.
void bar_init(GameObject* o) {
  lit_init(o);
  sobj_model_flag(o, kModelUnlit, false);
  const bool shown = flag(kStoryBarShown);
  sobj_model_flag(o, kModelFlagHidden, !shown);
  o->position.x = shown ? kBarHomeX : kBarStartX;
}
void bar_main(GameObject* o) {
  EventPropWork* w = work_of(o);
  switch (o->state) {
    case 0:
      if (flag(kStoryBarShown)) {
        sobj_model_flag(o, kModelFlagHidden, false);
        o->state = 1;
      }
      break;
    case 1:
      // Counting from 0, the 26th call ends the wait. Without a work block only the home flag
      // leads out of this state.
      if (w && ++w->timer0 > kBarWait) o->state = 2;
      if (flag(kFlagBarHome)) bar_home(o, 3);
      break;
    case 2:
      // The 10 units from 4737 take about 50 steps of 0.2, and the call after that ends the slide.
      if (o->position.x <= kBarHomeX)
        ++o->state;
      else
        o->position.x -= kBarStep;
      // state is 2 here, or 3 if the slide has just ended, so the result is 3 or 4. Neither has a
      // case above, and the bar is finished either way.
      if (flag(kFlagBarHome)) bar_home(o, uint8_t(o->state + 1));
      break;
    default:
      break;
  }
}

}  // namespace

void sobj5_50_run(GameObject* o) { sobj_kind_run(o, wings_init, wings_main); }

// Keeps its own progress in sub_state while wings_main uses state. Flag 3072 moves it from 0 to 1
// and flag 3073 from 1 to 2, one step per call, so this path opens only wings that it has first
// attached to the root.
void sobj5_50_post(GameObject* o) {
  Model* m = o->model.get();
  if (o->sub_state == 0) {
    if (!flag(kFlagWingsFollow)) return;
    // The wings ride the model's own placing matrix for the event.
    if (m != nullptr)
      for (uint32_t i = 0; i < 3 && i < m->joint_count; ++i) {
        ModelJoint* j = model_joint(m, i);
        sobj_joint_mode(m, i, kJointModeLocal);
        // A zero offset under the root matrix puts each wing's origin on the model's own, so the
        // wings move with it.
        j->local.row[3] = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
        j->parent_matrix = emu::to_addr(&m->root);
      }
    o->sub_state = 1;
  } else if (o->sub_state == 1 && flag(kFlagWingsOpen)) {
    wings_snap_open(o);
    o->sub_state = 2;
  }
}

void sobj5_63_run(GameObject* o) { sobj_kind_run(o, wall_init, wall_main); }
void sobj5_64_run(GameObject* o) { sobj_kind_run(o, motion_door_init, motion_door_main); }
void sobj5_65_run(GameObject* o) { sobj_kind_run(o, spinner_init, spinner_main); }
void sobj5_70_run(GameObject* o) { sobj_kind_run(o, machine_init, machine_main); }
void sobj5_72_run(GameObject* o) { sobj_kind_run(o, set_piece_init, set_piece_main); }
void sobj5_82_run(GameObject* o) { sobj_kind_run(o, bar_init, bar_main); }
