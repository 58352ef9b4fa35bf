// Small scene props and mechanisms: the flip panels of a puzzle sub-screen, floats that sink
// under the player, a blocker and a rising mechanism switched by game flags, turning wheels, a
// prop a flag removes and a lamp coloured by its number.
#include <iterator>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "game/flow/progress.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"
#include "game/puzzle/puzzle_record.h"
#include "game/record/game_record.h"
#include "game/sound/sound_services.h"
#include "game/stage/water.h"
#include "game/stageobj/scene_prop_kinds.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stageobj_services.h"

namespace {

// Drives seven independent prop kinds, each an init and, except for the lamp, a main handed to
// sobj_kind_run. The mains poll outside state on every call (game flags, the selected puzzle
// panel, the player's z or the event clock) and step a small state in the object. The kinds do not
// talk to each other; they share only the helpers for lighting, joints and spheres. Those helpers
// tolerate a missing model, so a prop without one still runs its logic.
constexpr uint32_t kModelUnlit = 0x4;
constexpr uint32_t kSphereNoPush = 0x2, kSphereNotSolid = 0x1;

void lit_init(GameObject* o) {
  sobj_standard_init(o);
  if (Model* m = o->model.get()) model_reset_light_colours(m);
}
// Null without a model or for an index past the last joint, so callers must test it.
ModelJoint* joint(GameObject* o, uint32_t j) {
  Model* m = o->model.get();
  return m != nullptr && j < m->joint_count ? model_joint(m, j) : nullptr;
}
// Scales the chosen rotation rows (bit r for row r) and the translation's y of joint 0, the
// model's own root frame.
void scale_root(GameObject* o, uint32_t rows, float factor) {
  // Multiplies in place, so a second call would scale again; the inits call it once.
  ModelJoint* j = joint(o, 0);
  if (j == nullptr) return;
  for (int r = 0; r < 3; ++r) {
    if (!(rows & (1u << r))) continue;
    Vec4& row = j->local.row[r];
    row.x *= factor;
    row.y *= factor;
    row.z *= factor;
  }
  // Applies whatever the mask says: the float passes 0x5, which spares row 1, yet its root height
  // is still doubled.
  j->local.row[3].y *= factor;
}
void sphere(GameObject* o, Vec4 size, const Vec4* offset, uint32_t set) {
  collision_sphere_add(o, &size, nullptr, offset);
  // Clears the no-push bit, then adds the caller's bits and keeps the rest. The blocker's 0x44
  // leaves 0x2 off.
  o->sphere_flags = (o->sphere_flags & ~kSphereNoPush) | set;
}
const Vec4* root_point(GameObject* o) {
  Model* m = o->model.get();
  return m != nullptr ? &m->root.row[3] : &o->position;
}

// ---- 0x5c: the flip panel ----

constexpr uint32_t kFlagPuzzleRuns = 4;
enum : uint8_t { kFlat = 0, kTurning = 1, kTurned = 2, kTurningBack = 3 };
// Turning takes 1024 / 32 = 32 calls. Going back takes 11: ten steps of 96 reach -64, and the next
// overshoots to 32 and is clamped to 0.
constexpr int16_t kTurnedAngle = -1024, kTurnStep = 0x20, kBackStep = 0x60;
constexpr uint32_t kSoundTurn = 0x206, kSoundBack = 0x1000206;

void panel_init(GameObject* o) {
  lit_init(o);
  sobj_model_flag(o, kModelUnlit, true);
  scale_root(o, 0x7, 2.0f);
  o->angles.y = 0;
}
void panel_main(GameObject* o) {
  // While the flag is off the panel is hidden and its state and angle are frozen, so a
  // half-finished turn resumes when the flag returns.
  if (!game_flag_test(kFlagPuzzleRuns)) {
    o->flags &= ~kObjVisible;
    return;
  }
  o->flags |= kObjVisible;
  const uint16_t selected = puzzle_panel_select();
  int16_t& x = o->angles.x;
  switch (o->state) {
    case kFlat:
      // The selection counts from one, with 0 for none, so the panel numbered 0 answers to 1.
      if (o->number + 1 == selected) {
        o->state = kTurning;
        se_request(kSoundTurn, 0, nullptr, 0, 0, 0, 0);
      }
      break;
    case kTurning:
      x = int16_t(x - kTurnStep);
      if (x <= kTurnedAngle) {
        x = kTurnedAngle;
        o->state = kTurned;
      }
      break;
    case kTurned:
      // Only an empty selection turns the panel back; selecting another panel leaves this one
      // turned.
      if (selected == 0) {
        o->state = kTurningBack;
        se_request(kSoundBack, 0, nullptr, 0, 0, 0, 0);
      }
      break;
    case kTurningBack:
      x = int16_t(x + kBackStep);
      if (x >= 0) {
        x = 0;
        o->state = kFlat;
      }
      break;
    default:
      break;
  }
}

// ---- 0x5f: the sinking float ----

struct FloatBand {
  float from, to;  // the player's z, both ends open
};
// The bands overlap between 3595 and 3605, so a player at z 3600 sinks both floats.
constexpr FloatBand kFloatBands[2] = {{3595.0f, 3800.0f}, {3400.0f, 3605.0f}};
constexpr float kFloatLow = 950.0f, kFloatHigh = 960.0f, kSinkStep = 1.0f, kRiseStep = 0.5f;
constexpr float kSinkImpulse = -0.5f, kRiseImpulse = 0.5f, kStartImpulse = 16.0f;
constexpr uint32_t kSoundSink = 0x5f06;

void float_init(GameObject* o) {
  // The scaling comes before the light colours are reset.
  scale_root(o, 0x5, 2.0f);
  lit_init(o);
}
bool player_on(const GameObject* o) {
  // A float numbered past the table never counts as stood on, so it rises to the upper limit and
  // stays.
  if (o->number >= std::size(kFloatBands)) return false;
  const FloatBand& b = kFloatBands[o->number];
  const float z = game_player().position.z;
  return z > b.from && z < b.to;
}
void float_main(GameObject* o) {
  // Saved before y changes, because the test at the end compares the old height with the new one.
  o->prev_position = o->position;
  float& y = o->position.y;
  if (player_on(o)) {
    // Clamped at 950: from 960 the float needs ten calls to sink and, at half the step, twenty to
    // rise. The water gets its impulse on every call, even when the float rests at a limit.
    y = y - kSinkStep > kFloatLow ? y - kSinkStep : kFloatLow;
    water_add_impulse(o->position, kSinkImpulse);
  } else {
    y = y + kRiseStep < kFloatHigh ? y + kRiseStep : kFloatHigh;
    water_add_impulse(o->position, kRiseImpulse);
  }
  // True only on the call that leaves the top, such as 960 to 959. A float that sinks again before
  // regaining 960 makes no new sound.
  if (o->prev_position.y >= kFloatHigh && y < kFloatHigh) {
    se_request(kSoundSink, int32_t(emu::to_addr(o)), root_point(o), 0, 0, 0, 0);
    water_add_impulse(o->position, kStartImpulse);
  }
}

// ---- 0x94: the flag-switched blocker ----

constexpr uint32_t kFlagBlockerGone = 521, kFlagBlockerOff = 3079, kFlagPassable = 3081,
                   kFlagPassing = 3080;
constexpr uint32_t kSolidSphere = 0x44;

void blocker_init(GameObject* o) {
  sobj_standard_init(o);
  const Vec4 offset{0.0f, 0.0f, 0.0f, 1.0f};
  sphere(o, Vec4{10.0f, 300.0f, 400.0f, 1.0f}, &offset, kSolidSphere);
}
void blocker_main(GameObject* o) {
  // Either flag ends the blocker for good, whatever its state, and its spheres are cleared first.
  if (game_flag_test(kFlagBlockerGone) || game_flag_test(kFlagBlockerOff)) {
    collision_spheres_clear(o);
    o->routine = kRoutineEnd;
    return;
  }
  if (o->state == 0) {
    // State 0 is solid and waits for one flag. State 1 is passable and lasts while a different
    // flag, first looked at on the next call, stays on.
    if (!game_flag_test(kFlagPassable)) return;
    o->sphere_flags |= kSphereNotSolid;
    o->state = 1;
  } else if (!game_flag_test(kFlagPassing)) {
    o->sphere_flags &= ~kSphereNotSolid;
    o->state = 0;
  }
}

// ---- 0x9c: the rising mechanism ----

constexpr uint32_t kFlagRise = 3074, kFlagRisen = 3075;
constexpr uint32_t kMotionFlags = 0x40040;
constexpr uint32_t kFirstMotionFrame = 60, kSecondMotionFrame = 211, kEndPoseFrame = 238;
constexpr uint8_t kRisen = 255;

void start_motion(GameObject* o, uint32_t code) {
  // Does nothing without a controller, which is why riser_init binds the motion before any state
  // can start one.
  if (MotionController* c = o->motion_links.motion_current.get())
    motion_ops(c).start(c, c->motion_bank[0], code, kMotionFlags);
}
// Without a controller there is nothing to wait for.
bool motion_ended(GameObject* o) {
  MotionController* c = o->motion_links.motion_current.get();
  return c == nullptr || (motion_ops(c).keep(c, 0) & 1u) != 0;
}
void riser_init(GameObject* o) {
  lit_init(o);
  sobj_model_flag(o, kModelUnlit, false);
  sobj_bind_motion(o);
  sobj_model_flag(o, kModelFlagHidden, true);
  const Vec4 offset{0.0f, -800.0f, 315.0f, 1.0f};
  // The sphere is added at once but marked not solid; riser_main clears that bit when the rise is
  // over.
  sphere(o, Vec4{120.0f, 250.0f, 90.0f, 1.0f}, &offset, kSolidSphere | kSphereNotSolid);
}
void riser_main(GameObject* o) {
  if (o->state == kRisen) return;
  // Tested ahead of the states, so it also cuts a running sequence short: the end pose is started
  // at frame 238 and the sphere turns solid.
  if (game_flag_test(kFlagRisen)) {
    start_motion(o, motion_code(1, 0, kEndPoseFrame));
    o->sphere_flags &= ~kSphereNotSolid;
    o->state = kRisen;
    return;
  }
  // The start frames are compared with this shared clock, not with time since the flag. Only one
  // state is passed per call, so a clock already at 300 starts the first motion and replaces it on
  // the next call.
  const uint32_t f = stage_obj_event_clock();
  switch (o->state) {
    case 0:
      if (!game_flag_test(kFlagRise)) break;
      sobj_model_flag(o, kModelFlagHidden, false);
      o->state = 1;
      break;
    case 1:
      if (f < kFirstMotionFrame) break;
      start_motion(o, motion_code(0));
      o->state = 2;
      break;
    case 2:
      if (f < kSecondMotionFrame) break;
      start_motion(o, motion_code(1));
      o->state = 3;
      break;
    case 3:
      // Solid only once the second motion has ended; without a controller that is immediately.
      if (!motion_ended(o)) break;
      o->sphere_flags &= ~kSphereNotSolid;
      o->state = kRisen;
      break;
    default:
      break;
  }
}

// ---- 0xb3: the turning wheels ----

constexpr int16_t kWheelSteps[2] = {0x10, 8};  // joints 1 and 2

void wheels_init(GameObject* o) {
  lit_init(o);
  o->state = o->sub_state = o->parameter = o->step = 0;
  sobj_model_flag(o, kModelUnlit, false);
}
void wheels_main(GameObject* o) {
  for (uint32_t i = 0; i < 2; ++i)
    if (ModelJoint* j = joint(o, i + 1)) {
      // The mask wraps the angle at 4096, so 4080 + 16 becomes 0. Joint 1 needs 256 calls for a
      // turn and joint 2, at half the step, 512.
      j->angles[2] = int16_t((j->angles[2] + kWheelSteps[i]) & 0xfff);
      calc_rot_matrix3_z(j->local, j->angles[2]);
    }
}

// ---- 0xb4: the prop a flag removes ----

uint16_t removal_flag(GameObject* o) { return static_cast<ActorObject*>(o)->trigger_keys[0]; }
void removed_init(GameObject* o) {
  // The flag number comes from the object's own first trigger key, so each placed prop can name
  // its own flag. If it is already set, the prop ends before any model setup.
  if (game_flag_test(removal_flag(o))) {
    o->routine = kRoutineEnd;
    return;
  }
  lit_init(o);
  sobj_model_flag(o, kModelUnlit, false);
}
void removed_main(GameObject* o) {
  // Polled on every call, so the prop also goes when the flag is set while it stands.
  if (game_flag_test(removal_flag(o))) o->routine = kRoutineEnd;
}

// ---- 0xb6: the lamp coloured by its number ----

struct Rgb {
  uint32_t r, g, b;
};
constexpr Rgb kLampColours[3] = {{110, 130, 160}, {65, 80, 100}, {80, 114, 140}};  // numbers 1-3

void coloured_lamp_init(GameObject* o) {
  lit_init(o);
  sobj_model_flag(o, kModelUnlit, false);
  Model* m = o->model.get();
  // Numbers count from one: 2 picks {65, 80, 100}. Any number outside 1 to 3 leaves the part's
  // colour alone, and so does a model without parts.
  if (m == nullptr || m->part_count == 0 || o->number < 1 || o->number > 3) return;
  const Rgb& c = kLampColours[o->number - 1];
  model_part_set_colour(m, 0, c.r, c.g, c.b);
}

}  // namespace

void sobj6_5c_run(GameObject* o) { sobj_kind_run(o, panel_init, panel_main); }
void sobj6_5f_run(GameObject* o) { sobj_kind_run(o, float_init, float_main); }
void sobj6_94_run(GameObject* o) { sobj_kind_run(o, blocker_init, blocker_main); }
void sobj6_9c_run(GameObject* o) { sobj_kind_run(o, riser_init, riser_main); }
void sobj6_b3_run(GameObject* o) { sobj_kind_run(o, wheels_init, wheels_main); }
void sobj6_b4_run(GameObject* o) { sobj_kind_run(o, removed_init, removed_main); }
// No main is given, since the colour is set once in the init.
void sobj6_b6_run(GameObject* o) { sobj_kind_run(o, coloured_lamp_init, nullptr); }
