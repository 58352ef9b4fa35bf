// em0d's actions: idling and walking, single strikes, the turret and barrel attacks, the volleys
// of launched parts, the charge, the ram, the relocation between fixed spots and the appearance.
#include "base/calc.h"
#include "class/c_motion.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_object.h"
#include "game/object/obj_angle.h"
#include "game/object/obj_angle_heading.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/sound/sound_services.h"
#include "game/special/em0d.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"

namespace em0d {

namespace {

// Runs each action as a small state machine: a call does one frame of work for the current step,
// advances the running motion and moves to the next step when that motion ends. Attacks raise the
// busy flag and the hit state as they open and drop both through done(), which is also how an
// action that borrows another's steps sees it finish. The turret attacks share the aim, spin and
// tilt angles in Em0dWork and the barrel firing code. The charge and the relocation keep their own
// phase in the parameter byte and hand over to the volley, entering it part way through. The two
// per-enemy counters are reused by several actions, so a value lasts only as long as the action
// that set it.
constexpr uint32_t kHsAction = act::kHsAttack;
constexpr uint8_t kShotKind = 0xcc, kShellKind = 0xcd;
constexpr uint32_t kFireMotion = 86;
constexpr uint16_t kBarrelSpin = 0x83;
constexpr uint32_t kTargetReacting = 0x8;

struct Spot {
  float x, z;
};
// Entries 6 and 7 repeat the places of 2 and 3. The nearest-spot search in act_relocate compares
// with a strict less-than, so a repeat loses to the earlier entry, and index 6 is reached only by
// stepping on from 5.
constexpr Spot kSpots[8] = {{19800, 19600}, {19800, 20400}, {20400, 19600}, {20400, 20400},
                            {21000, 19600}, {21000, 20400}, {20400, 19600}, {20400, 20400}};
// Offsets in the space of joint 0: three mirrored left and right pairs, each higher and further
// along negative z than the last. The w of 1 lets the joint's translation apply. Both act_volley
// and act_appear index all six, one launch a frame.
constexpr Vec4 kLaunch[6] = {{38.5f, 63.5f, -70.5f, 1},  {-38.5f, 63.5f, -70.5f, 1},
                             {38.5f, 70.0f, -95.5f, 1},  {-38.5f, 70.0f, -95.5f, 1},
                             {38.5f, 76.0f, -120.0f, 1}, {-38.5f, 76.0f, -120.0f, 1}};

struct ParamMove {
  uint8_t param;
  ActMotionMove record;
};
constexpr ParamMove kIdle[] = {{0, {24, 0, 0x160, 1}},
                               {3, {27, 20, 0x200, 1}},
                               {5, {29, 0, 0x100, 1}},
                               {6, {132, 0, 0x100, 1}}};
constexpr ParamMove kWalk[] = {{2, {32, 10, 0x100, 1}},
                               {5, {36, 16, 0x180, 1}},
                               {6, {37, 30, 0x180, 1}},
                               {7, {38, 30, 0x180, 1}},
                               {11, {48, 60, 0x100, 1}}};
constexpr ActMotion kStrike[8] = {{82, 0, 0},   {83, 1, 0},   {99, 2, 16}, {100, 3, 16},
                                  {105, 4, 16}, {106, 5, 16}, {94, 6, 0},  {104, 7, 16}};

template <size_t N>
const ActMotionMove* record_of(const ParamMove (&table)[N], uint8_t param) {
  // A parameter the table does not list gets the first record instead of null, so callers pass the
  // result on untested. In kIdle, 5 finds the record of motion 29 while 4 falls back to that of
  // motion 24.
  for (const ParamMove& p : table)
    if (p.param == param) return &p.record;
  return &table[0].record;
}

Em0dWork& work(EnemyObject* e) {
  // Without a work block every caller gets this one shared scratch block, which spares them a null
  // test. Values written there are not tied to an enemy.
  static Em0dWork none{};
  Em0dWork* w = em0d_work(e);
  return w != nullptr ? *w : none;
}

void start(EnemyObject* e, uint32_t motion, uint32_t frame = 0) {
  act::motion_start(e, motion, 0, frame, act::kModeRoot);
}
void start_speed(EnemyObject* e, uint32_t motion, int32_t speed) {
  start(e, motion);
  // The speed goes in after the start, and only for a controller of kind 1, the kind the cast to
  // MotionControllerLayers relies on. With another kind the motion simply starts with no speed
  // set.
  if (MotionController* c = act::controller(e); c != nullptr && c->kind == 1)
    motion_set_speed(static_cast<MotionControllerLayers*>(c), speed, 0);
}
// This advances the motion as well as testing it, so a step may call it, or then(), once a frame
// at most. A second call in the same frame would advance the motion twice.
bool ended(EnemyObject* e) { return act::motion_advance(e); }
// At the running motion's end the next motion starts and the action goes on at step.
bool then(EnemyObject* e, uint32_t motion, uint8_t step) {
  if (!ended(e)) return false;
  start(e, motion);
  e->step = step;
  return true;
}

// The first step every attack shares.
void begin(EnemyObject* e, uint32_t motion) {
  start(e, motion);
  // Cleared here, so an attack with its own value has to set it after begin(), as act_aimed does
  // with 8.
  e->hit_param = 0;
  e->busy = 1;
  e->hit_state = kHsAction;
}
// The step is left alone. act_charge depends on busy falling to 0 here to learn that the borrowed
// volley is over.
void done(EnemyObject* e) {
  e->busy = 0;
  e->hit_state = 0;
}

// Angles are 12 bits, 4096 to a full turn. The step is done on a signed copy and the mask brings a
// negative result back into range: -16 is stored as 4080.
void step_angle(uint16_t& angle, int32_t target, int32_t by) {
  int16_t a = int16_t(angle);
  angle_step_toward(a, target, by);
  angle = uint16_t(a) & 0xfff;
}

// The key bits of the running motion decide in which frames the machine may turn, so calling this
// every frame is harmless outside them.
void steer(EnemyObject* e, int32_t by) {
  if (act::motion_keys(e) & act::kKeySteer) obj_turn_toward(e, e->target_angle, by);
}

// The offset needs a w of 1 for the joint's translation to count. If the joint has no matrix, the
// enemy's own position stands in, so a launch still gets a usable point.
Vec4 joint_point(EnemyObject* e, uint32_t joint, const Vec4& offset) {
  const Mat4* m = model_world_matrix(e->model.get(), joint);
  if (m == nullptr) return e->position;
  Vec4 out{};
  Vu0ApplyMatrix(out, *m, offset);
  out.w = 1.0f;
  return out;
}

// Returns null when no part could be spawned. Callers that write further fields, such as the
// volley number, must test the result first.
PartObject* launch(EnemyObject* e, uint8_t kind, uint8_t key, const Vec4& at) {
  PartObject* p = part_spawn(e, kind, 0, 0, 0, 0);
  if (p == nullptr) return nullptr;
  p->owner = e;
  p->part_key = key;
  p->position = at;
  return p;
}

// The turret back to the front; the attack ends with the motion, turret and barrels at rest.
void turret_home(EnemyObject* e, Em0dWork& w, int32_t by) {
  // Called on each frame of an attack's closing motion. Whatever angle is left when the motion
  // ends is snapped to 0 together with the spin, so the next attack does not inherit it.
  step_angle(w.aim, 0, by);
  if (!ended(e)) return;
  done(e);
  w.aim = w.spin = 0;
}

// Zero still counts as armed; only a negative value silences that side's shells and muzzle
// effects.
bool side_armed(const Em0dWork& w, uint32_t side) {
  return (side == 0 ? w.armour_left : w.armour_right) >= 0;
}

void muzzle_effects(EnemyObject* e) {
  const Em0dWork& w = work(e);
  for (uint32_t side = 0; side < 2; ++side)
    if (side_armed(w, side)) em0d_fx_muzzle_spawn(e, side);
}

// At the running motion's end the barrels start firing (step 3).
void fire_start(EnemyObject* e) {
  // Step 3 is fixed here, so an action that uses this must keep its firing case at 3. The muzzle
  // effects follow the fire motion and end once it is not running, hence they are spawned only
  // after it has started.
  if (!then(e, kFireMotion, 3)) return;
  muzzle_effects(e);
}

// One frame of the barrels firing.
void barrel_fire(EnemyObject* e) {
  Em0dWork& w = work(e);
  w.spin = uint16_t((w.spin + kBarrelSpin) & 0xfff);
  const int32_t f = act::motion_frame(e);
  if (f == 20) sound_at(e, 0x47000d02, e->position);
  // Shells leave on even frames only, one from each armed side. The key holds the low four bits of
  // the frame, plus 0x80 for the right side: frame 18 gives 0x02 and 0x82. The caller advances the
  // motion afterwards, so the frame read here is the current one.
  if (f & 1) return;
  for (uint32_t side = 0; side < 2; ++side)
    if (side_armed(w, side))
      launch(e, kShellKind, uint8_t((f & 15) + (side == 1 ? 0x80 : 0)),
             joint_world_point(e, side == 0 ? 18 : 27));
}

uint32_t target_hit_state(EnemyObject* e) {
  GameObject* t = e->target.get();
  if (t == nullptr) return 0;
  if (t->class_id == 0 || t->class_id == 1) return pl_block_of(t)->hit_state;
  if (t->class_id == 2) return enemy_of(t)->hit_state;
  return 0;
}

float spot_distance_sq(const EnemyObject* e, const Vec4& from, uint32_t spot) {
  const float dx = kSpots[spot].x - from.x, dz = kSpots[spot].z - from.z;
  (void)e;
  return dx * dx + dz * dz;
}

}  // namespace

// Holds the bursts left in act_barrage, the shots left in act_volley and the runs left in act_ram.
// It is returned by reference, so the actions count in the enemy's own layout.
uint16_t& action_count(EnemyObject* e) {
  static uint16_t none = 0;
  Em0dLayout* l = em0d_layout(e);
  return l != nullptr ? l->action_count : none;
}
// Holds the volley's index in act_volley and the legs left in act_relocate. The relocation is
// finished with its legs before the volley resets the field to 0.
uint16_t& second_count(EnemyObject* e) {
  static uint16_t none = 0;
  Em0dLayout* l = em0d_layout(e);
  return l != nullptr ? l->second_count : none;
}

void act_idle(EnemyObject* e) { enemy_act_motion_move(e, record_of(kIdle, e->parameter), 0); }
void act_walk(EnemyObject* e) { enemy_act_motion_move(e, record_of(kWalk, e->parameter), 0); }
// The mask keeps the index inside the eight entries, so a parameter of 9 picks entry 1.
void act_strike(EnemyObject* e) { enemy_act_motion(e, &kStrike[e->parameter & 7]); }

void act_aimed(EnemyObject* e) {
  Em0dWork& w = work(e);
  switch (e->step) {
    case 0:
      begin(e, 95);
      e->hit_param = 8;
      e->step = 1;
      break;
    case 1:
      if (!ended(e)) break;
      start(e, 96);
      w.aim = 0;
      e->step = 2;
      break;
    case 2:
      // The target's heading is absolute while the turret's angle is relative to the body, so the
      // body's heading is subtracted. With the target at 0x500 and the body at 0x400 the turret
      // heads for 0x100, sixteen frames away at 16 a frame.
      step_angle(w.aim, int32_t(e->target_angle) - (e->angles.y & 0xfff), 16);
      then(e, 97, 3);
      break;
    case 3:
      then(e, 98, 4);
      break;
    case 4:
      step_angle(w.aim, 0, 16);
      if (!ended(e)) break;
      done(e);
      w.aim = 0;
      break;
  }
}

void act_sweep(EnemyObject* e) {
  Em0dWork& w = work(e);
  switch (e->step) {
    case 0:
      begin(e, 84);
      w.aim = 0;
      // The sign of a trial turn picks the side to wind up to, a quarter turn (1024) from the
      // front. Step 1 then negates the target, and the firing step swings the turret to the
      // opposite side.
      w.aim_target = obj_turn_step(e, e->target_angle, 1) < 0 ? -1024 : 1024;
      e->step = 1;
      break;
    case 1:
      step_angle(w.aim, w.aim_target, 16);
      if (!ended(e)) break;
      start(e, 85);
      w.aim_target = int16_t(-w.aim_target);
      e->step = 2;
      break;
    case 2:
      fire_start(e);
      break;
    case 3:
      step_angle(w.aim, w.aim_target, 30);
      barrel_fire(e);
      then(e, 85, 4);
      break;
    case 4:
      then(e, 109, 5);
      break;
    case 5:
      turret_home(e, w, 16);
      break;
  }
}

void act_barrage(EnemyObject* e) {
  Em0dWork& w = work(e);
  uint16_t& bursts = action_count(e);
  // Each burst starts with level barrels and opens them to 384 either way before firing, 48 frames
  // at 8 a frame. The left target -384 is stored as 3712, the same angle in 12 bits.
  const auto tilts_reset = [&w] {
    w.tilt_left = w.tilt_right = 0;
    w.tilt_left_target = uint16_t(-384 & 0xfff);
    w.tilt_right_target = 384;
  };
  switch (e->step) {
    case 0:
      begin(e, 84);
      tilts_reset();
      w.aim = 0;
      w.aim_target = 0;
      bursts = 2;
      e->step = 1;
      break;
    case 1:
      then(e, 85, 2);
      break;
    case 2:
      step_angle(w.tilt_left, int16_t(w.tilt_left_target), 8);
      step_angle(w.tilt_right, int16_t(w.tilt_right_target), 8);
      step_angle(w.aim, w.aim_target, 16);
      if (!ended(e)) break;
      start(e, kFireMotion);
      muzzle_effects(e);
      w.tilt_left_target = 180;
      w.tilt_right_target = uint16_t(-180 & 0xfff);
      e->step = 3;
      break;
    case 3:
      step_angle(w.tilt_left, int16_t(w.tilt_left_target), 13);
      step_angle(w.tilt_right, int16_t(w.tilt_right_target), 13);
      barrel_fire(e);
      if (!ended(e)) break;
      start(e, 85);
      // The count is tested before it is lowered, so a start value of 2 gives three bursts: the
      // first straight ahead, the second at 3926 (170 short of a full turn) and the third at 170.
      if (bursts == 0) {
        e->step = 4;
        break;
      }
      --bursts;
      tilts_reset();
      w.aim_target = bursts == 1 ? int16_t(3926) : int16_t(170);
      e->step = 2;
      break;
    case 4:
      step_angle(w.aim, 0, 16);
      then(e, 109, 5);
      break;
    case 5:
      step_angle(w.tilt_left, 0, 16);
      step_angle(w.tilt_right, 0, 16);
      if (!ended(e)) break;
      done(e);
      w.tilt_left = w.tilt_right = 0;
      w.spin = 0;
      break;
  }
}

void act_spin(EnemyObject* e) {
  Em0dWork& w = work(e);
  // Here aim_target is the turning speed per frame, not an angle to reach. The turret moves before
  // the speed changes, so step 2 turns it by 10, then 11, then 12; firing adds 2 a frame and step
  // 4 takes 2 off.
  const auto turn_by = [&w](int32_t change) {
    w.aim = uint16_t((w.aim + w.aim_target) & 0xfff);
    w.aim_target = int16_t(w.aim_target + change);
  };
  switch (e->step) {
    case 0:
      begin(e, 84);
      w.aim = 0;
      w.aim_target = 10;
      e->step = 1;
      break;
    case 1:
      if (!ended(e)) break;
      start(e, 85);
      sound_at(e, 0x0d000d02, e->position);
      e->step = 2;
      break;
    case 2:
      turn_by(1);
      fire_start(e);
      break;
    case 3:
      turn_by(2);
      barrel_fire(e);
      then(e, 85, 4);
      break;
    case 4:
      turn_by(-2);
      then(e, 109, 5);
      break;
    case 5:
      turret_home(e, w, 4);
      break;
  }
}

void act_volley(EnemyObject* e) {
  uint16_t& shots = action_count(e);
  uint16_t& volley = second_count(e);
  switch (e->step) {
    case 0:
      begin(e, 87);
      e->step = 1;
      break;
    case 1:
      then(e, 88, 2);
      break;
    case 2:
      steer(e, 15);
      if (!ended(e)) break;
      start(e, 90);
      // This is an upper limit, since each repeat also needs a coin toss and a target that is not
      // reacting. Difficulty 1 with an hp band of 2 gives 2 + 2 + 1 = 5 volleys at most; 0 and 0
      // give exactly one.
      shots = uint16_t(difficulty() * 2 + (game_record().hp_band & 3) + 1);
      volley = 0;
      e->step = 3;
      break;
    case 3: {
      const int32_t f = act::motion_frame(e);
      if (f == 2) {
        quake();
        obj_turn_toward(e, e->target_angle, 100);
      }
      // Frames 2 to 7 launch one part each, with f - 2 as both the part's key and the index into
      // kLaunch. The volley's index goes into the part's number, which tells one volley's parts
      // from the next.
      if (f >= 2 && f <= 7)
        if (PartObject* p = launch(e, kShotKind, uint8_t(f - 2), joint_point(e, 0, kLaunch[f - 2])))
          p->number = uint8_t(volley);
      if (!ended(e)) break;
      if (shots != 0) --shots;
      if (shots != 0 && (rnd() & 1) && !(target_hit_state(e) & kTargetReacting)) {
        start_speed(e, 88, 0x180);
        e->step = 4;
      } else {
        start(e, 89);
        e->step = 5;
      }
      break;
    }
    case 4:
      if (!ended(e)) break;
      start(e, 90);
      ++volley;
      e->step = 3;
      break;
    case 5:
      if (ended(e)) done(e);
      break;
  }
}

void act_charge(EnemyObject* e) {
  switch (e->parameter) {
    case 0:
      begin(e, 45);
      // Entering act_volley at step 2 skips its own opening motions, so its steering step runs on
      // motion 45 and the parts launch when that ends.
      e->step = 2;
      se_stop(kRunningSound, int32_t(emu::to_addr(e)));
      e->parameter = 1;
      break;
    case 1:
      act_volley(e);
      if (e->busy != 0) break;
      start(e, 32);
      e->busy = 1;
      e->hit_state = kHsAction;
      em0d_fx_smoke_spawn(e);
      e->parameter = 2;
      break;
    case 2:
      if (ended(e)) done(e);
      break;
  }
}

void act_ram(EnemyObject* e) {
  Em0dWork& w = work(e);
  uint16_t& runs = action_count(e);
  steer(e, 16);
  switch (e->step) {
    case 0:
      start_speed(e, 101, 0x140);
      e->hit_param = 9;
      e->busy = 1;
      e->hit_state = kHsAction;
      for (uint32_t i = 0; i < kEm0dSpheres; ++i) sphere_place(e, i, true, 20);
      e->step = 1;
      break;
    case 1:
      if (!ended(e)) break;
      start_speed(e, 102, 0x140);
      sphere_place(e, 0, false, 30);
      // Distance, difficulty and a base of 2 are added and truncated: 850 away at difficulty 1
      // gives 8.5 + 3 + 2 = 13.5, so 13 runs.
      runs = uint16_t(int32_t(e->target_hdist * 0.01f + float(difficulty() * 3) + 2.0f));
      em0d_fx_sparks_spawn(e);
      e->step = 2;
      break;
    case 2: {
      // A struck part breaks off the run at once, without waiting for the motion's end. Otherwise
      // the choice is made at each end: with the target 320 or more away, a won toss keeps the ram
      // going even at zero runs, and in other cases zero runs stop it.
      bool stop = w.part_struck != 0;
      if (!stop) {
        if (!ended(e)) break;
        if (e->target_hdist >= 320.0f && (rnd() & 1)) {
          if (runs != 0) --runs;
        } else if (runs == 0) {
          stop = true;
        } else {
          --runs;
        }
        if (!stop) {
          start_speed(e, 102, 0x140);
          break;
        }
      }
      start_speed(e, 103, 0x140);
      sphere_place(e, 1, false, 60);
      sphere_place(e, 2, false, 60);
      e->step = 3;
      break;
    }
    case 3:
      if (ended(e)) done(e);
      break;
  }
}

void act_relocate(EnemyObject* e) {
  // The spots are fixed world coordinates that belong to these two areas, so anywhere else the
  // action gives way to another state before touching anything.
  if (!area_is(kAreaCourt) && !area_is(kAreaCourt2)) {
    enemy_state_set(e, 0, 0, 5);
    return;
  }
  Em0dWork& w = work(e);
  uint16_t& legs = second_count(e);
  switch (e->parameter) {
    case 0:
      begin(e, 43);
      e->no_hit_frames = 60;
      legs = 4;
      em0d_fx_smoke_spawn(e);
      e->parameter = 1;
      break;
    case 1: {
      e->no_hit_frames = 60;
      if (!ended(e)) break;
      start(e, 39);
      for (uint32_t i = 0; i < kEm0dSpheres; ++i) sphere_place(e, i, true, 6);
      const Vec4 from = e->target.get() != nullptr ? e->target.get()->position : e->position;
      uint32_t best = 0;
      for (uint32_t s = 1; s < 8; ++s)
        if (spot_distance_sq(e, from, s) < spot_distance_sq(e, from, best)) best = s;
      // If the spot nearest the target is the one already held, the next index is taken, so that a
      // new one is stored; 5 becomes 6.
      if (int32_t(best) == w.spot) best = (best + 1) & 7;
      w.spot = int8_t(best);
      e->parameter = 2;
      break;
    }
    case 2: {
      e->no_hit_frames = 60;
      const Spot& s = kSpots[w.spot & 7];
      obj_turn_toward_point(e, s.x, s.z, 30);
      if (!ended(e)) break;
      if (legs != 0) --legs;
      const float dx = s.x - e->position.x, dz = s.z - e->position.z;
      // The distance is compared squared: 122500 is 350 times 350. The legs are lowered first, so
      // a start value of 4 allows motion 39 to play four times at most before the machine stops,
      // wherever it has got to.
      if (legs != 0 && dx * dx + dz * dz > 122500.0f) {
        start(e, 39);
        break;
      }
      start(e, 44);
      for (uint32_t i = 0; i < kEm0dSpheres; ++i) sphere_place(e, i, false, 20);
      e->step = 2;
      e->no_hit_frames = 90;
      se_stop(kRunningSound, int32_t(emu::to_addr(e)));
      e->parameter = 3;
      break;
    }
    case 3:
      act_volley(e);
      break;
  }
}

void act_appear(EnemyObject* e) {
  e->no_hit_frames = 1;
  uint8_t& step = e->step;
  if (step == 0) {
    start(e, 48, 66);
    e->coll_flags |= 0x3;
    e->busy = 1;
    Mat4 turn{};
    calc_rot_matrix_y(turn, e->angles.y);
    // The launch velocity is given for a machine facing along z and is turned by its heading, so
    // it moves forward as it drops.
    Vu0ApplyMatrix(e->move_vel, turn, Vec4{0, -14.0f, 11.0f, 0});
    e->move_accel = Vec4{0, -0.6f, 0, 0};
    step = 1;
    return;
  }
  if (step >= 1 && step <= 6) {
    if (step == 1) quake();
    if (PartObject* p =
            launch(e, kShotKind, uint8_t(step - 1), joint_point(e, 0, kLaunch[step - 1])))
      p->number = 1;
    ++step;
    ended(e);  // the motion plays on through the launches and the fall
    return;
  }
  // The motion is advanced once here for both the fall and the landing. While falling, the
  // position moves before the velocity changes, so y drops by 14, then 14.6, then 15.2, until it
  // is below 410.
  const bool motion_done = ended(e);
  if (step == 7) {
    e->position.x += e->move_vel.x;
    e->position.y += e->move_vel.y;
    e->position.z += e->move_vel.z;
    e->move_vel.y += e->move_accel.y;
    if (e->position.y < 410.0f) {
      e->coll_flags &= ~0x3u;
      e->target_level = act::kTargetStanding;
      enemy_think_set(e, 1);
      step = 8;
    }
    return;
  }
  if (step == 8 && motion_done) e->busy = 0;
}

}  // namespace em0d
