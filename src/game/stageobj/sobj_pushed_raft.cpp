// The raft of areas 0x403-0x405 (class-5 kind 0x55): it drifts into place during the area's
// event, then moves along +x while the player and the companion push it. In area 0x404 it drives
// the water level, which costs the player hit points once it has risen too high.
#include <cmath>

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_pause.h"
#include "game/flow/progress.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stageobj/river_kinds.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stageobj_area_link.h"

namespace {

// A raft created in kParkArea goes into kArrival or kParkedState. One created in the other areas
// goes straight into kRide.
constexpr uint16_t kParkArea = 0x403, kWaterArea = 0x404, kEndArea = 0x405;
constexpr uint32_t kGoneFlag = 291, kParkedFlag = 462, kArrivalFlag = 3076, kSkipFlag = 3074;
constexpr SobjBodyShape kBody{155.0f, 0.0f, 0.0f, 0.0f, 300.0f, 0x10001100};
constexpr uint32_t kNoWallPush = 0x2;  // the actor flag word
constexpr uint32_t kSphereFlags = 0x2c4;
constexpr Vec4 kSphereOffset{0.0f, -100.0f, 0.0f, 1.0f};
constexpr uint32_t kStreamScene = 0x40000000;  // state word A
constexpr Vec4 kParked{10020, 750, 8200, 1}, kArrived{9525, 750, 8200, 1},
    kEndPlace{7643, 800, 8213, 1};
constexpr int16_t kParkedTurn = 3504, kArrivedTurn = 512;
// Both limits are read against the event clock, not against a frame count of the raft's own, so
// the stages end in step with the event.
constexpr uint32_t kDriftEnd = 350, kSettleEnd = 600;

constexpr float kPush = 2.2f;
constexpr uint32_t kPushHelp = 0x20;  // the player's second flag word: a full push
constexpr uint8_t kCompanionKind = 2;
constexpr int32_t kCompanionFacing = 1024, kTurnStep = 1023;
// kTurnOrigin is the x at which the raft's z angle is 0. ride works the angle out from x alone,
// using kTurnScale units for each unit of distance.
constexpr float kEndX = 7640.0f, kTurnOrigin = 8700.0f;
constexpr int32_t kTurnScale = -3;

constexpr uint32_t kPushSound = 0x5505, kWaveA = 0x01005505, kWaveB = 0x02005505;
constexpr int32_t kPushKey = 16, kWaveKeyA = 32, kWaveKeyB = 33;
constexpr uint32_t kPushEvery = 60, kWaveEvery = 5;
constexpr uint32_t kWaveClockEnd = 11400;
constexpr float kWaveFar = 18000.0f, kWaveY = 600.0f, kWaveZ = 8200.0f;

constexpr float kWaterLow = 670.0f, kWaterHigh = 760.0f, kWaterFall = 0.5f, kWaterRise = 0.2f;
constexpr uint32_t kIdleRise = 90;
constexpr uint32_t kHeadJoint = 12;

enum : uint8_t { kArrival, kRide, kParkedState };

PushedRaftWork* work_of(GameObject* o) {
  return o->extra_work ? emu::to_ptr<PushedRaftWork>(o->extra_work.addr) : nullptr;
}
ActorObject* actor(GameObject* o) { return static_cast<ActorObject*>(o); }

void park(GameObject* o) {
  o->position = kParked;
  o->angles.z = kParkedTurn;
}

// The flags and the area choose the starting state here. With kGoneFlag set the object ends before
// any setup in the first two areas, while in kEndArea it stays and is put at kEndPlace.
void raft_init(GameObject* o) {
  const uint16_t area = g_AreaState.area;
  if (game_flag_test(kGoneFlag) && (area == kParkArea || area == kWaterArea)) {
    o->routine = kRoutineEnd;
    return;
  }
  sobj_standard_init(o);
  Model* m = o->model.get();
  if (m != nullptr) model_reset_light_colours(m);
  PushedRaftWork* w = work_of(o);
  sobj_body_setup(o, kBody);
  // The bit is cleared for every raft first. The parked branch below sets it again, and arrival
  // sets it when the drift begins.
  actor(o)->actor_flag_word &= ~kNoWallPush;
  Vec4 size{170.0f, 350.0f, 0.0f, 1.0f};
  collision_sphere_add(o, &size, m != nullptr ? &m->root : nullptr, &kSphereOffset);
  o->sphere_flags |= kSphereFlags;
  if (area != kParkArea) {
    o->state = kRide;
    o->sub_state = 0;
    if (area == kEndArea && game_flag_test(kGoneFlag)) o->position = kEndPlace;
  } else if (game_flag_test(kParkedFlag)) {
    park(o);
    actor(o)->actor_flag_word |= kNoWallPush;
    o->state = kParkedState;
  } else {
    // waves stops for good once this counter reaches kWaveClockEnd, so a new arrival has to start
    // it from 0.
    game_record().raft_counter = 0;
    o->state = kArrival;
  }
  if (w != nullptr) {
    w->idle = 0;
    // The first train of waves starts on the 90th call of waves, and later gaps are drawn at
    // random there.
    w->wave_timer = 90;
    w->wave_length = 0;
    w->timer0 = 0;
  }
}

// Sub-state 0 waits for kArrivalFlag, 1 drops the raft and lets it drift, and 2 settles it until
// the clock passes kSettleEnd. The skip test comes first on each frame, so it can cut in at any
// stage. It sets kArrivalFlag too, so the flag ends up set on both paths.
void arrival(GameObject* o, PushedRaftWork* w) {
  if (game_flag_test(kSkipFlag) && !(state_word_a() & kStreamScene)) {
    o->state = kParkedState;
    park(o);
    game_flag_set(kArrivalFlag);
    return;
  }
  const uint32_t clock = stage_obj_event_clock();
  switch (o->sub_state) {
    case 0:
      if (!game_flag_test(kArrivalFlag)) return;
      w->vel.y = 0.0f;
      actor(o)->actor_flag_word |= kNoWallPush;
      w->accel.y = -0.2f;
      o->sub_state = 1;
      return;
    case 1:
      // The clock ends this stage whatever step the motion has reached. Setting position and angle
      // outright gives the next stage the same starting pose each time.
      if (clock > kDriftEnd) {
        o->position = kArrived;
        o->angles.z = kArrivedTurn;
        o->sub_state = 2;
        return;
      }
      // The steps shape a fall into the water. The raft drops under -0.2 a frame until y is 800 or
      // less, is braked to a quarter of its speed and pushed up by 0.1, rises to 740, and slows
      // under -0.02. When it starts down again its vertical motion is zeroed and the sideways
      // drift begins.
      switch (o->step) {
        case 0:
          if (o->position.y <= 800.0f) {
            w->vel.y *= 0.25f;
            w->accel.y = 0.1f;
            o->step = 1;
          }
          break;
        case 1:
          if (w->vel.y > 0.0f) o->step = 2;
          break;
        case 2:
          if (o->position.y >= 740.0f) {
            w->accel.y = -0.02f;
            o->step = 3;
          }
          break;
        case 3:
          if (w->vel.y < 0.0f) {
            w->vel.y = w->accel.y = w->vel.x = 0.0f;
            w->accel.x = 0.005f;
            o->step = 4;
          }
          break;
        default:
          // The drift gains 0.005 a frame, so it takes about 20 frames to reach its limit of 0.1.
          w->vel.x = std::fmin(w->vel.x + w->accel.x, 0.1f);
          o->position.x += w->vel.x;
          break;
      }
      w->vel.y += w->accel.y;
      o->position.y += w->vel.y;
      // The turn is 4 units a frame during the fall and braking and 1 after that. The mask keeps
      // the angle in 0..4095, so 2 - 4 becomes 4094.
      o->angles.z = int16_t((o->angles.z + (o->step <= 1 ? -4 : -1)) & 0xfff);
      return;
    case 2:
      if (clock > kSettleEnd) {
        o->state = kParkedState;
        return;
      }
      o->angles.z = int16_t((o->angles.z - 2) & 0xfff);
      o->position.x += 0.5f;
      return;
    default:
      return;
  }
}

GameObject* companion() {
  for (GameObject* c = obj_first(1); c != nullptr; c = obj_next())
    if (c->kind == kCompanionKind) return c;
  return nullptr;
}

// Returns this frame's movement along x, or 0 when nobody pushes. The player gives 2.2 with
// kPushHelp set and 1.1 without it, and the companion adds 2.2.
float push_of() {
  float push = 0.0f;
  if (GameObject* p = obj_player(); p != nullptr && collision_stage_object_test(p)) {
    push = kPush;
    if (!(pl_block_of(p)->player_flags2 & kPushHelp)) push *= 0.5f;
  }
  if (GameObject* c = companion(); c != nullptr && collision_stage_object_test(c)) {
    push += kPush;
    // This halving falls on the whole sum, the player's share included: 2.2 + 2.2 = 4.4 becomes
    // 2.2, and 1.1 + 2.2 = 3.3 becomes 1.65.
    if (obj_turn_step(c, kCompanionFacing, kTurnStep) != 0) push *= 0.5f;
  }
  return push;
}

void waves(PushedRaftWork* w) {
  if (game_record().raft_counter >= kWaveClockEnd) return;
  if (w->wave_timer > 0) --w->wave_timer;
  if (w->wave_timer == 0) {
    // The next gap is 300 to 720 frames and the train lasts 60 to 187, so one train is over before
    // the next is drawn.
    w->wave_timer = int16_t(300 + 60 * (rand_int32() & 7));
    w->wave_length = int16_t(60 + (rand_int32() & 127));
  }
  if (w->wave_length <= 0) return;
  bool started = false;
  // The return above keeps the length positive here. That matters because kWaveEvery is unsigned,
  // and a negative length would be converted to a huge value before the remainder is taken.
  if (w->wave_length % kWaveEvery == 0) {
    GameObject* p = obj_player();
    const float px = p != nullptr ? p->position.x : 0.0f;
    // The sound sits halfway between the player and x 18000, so for a player at 8000 it comes from
    // 13000.
    const Vec4 at{(px + kWaveFar) * 0.5f, kWaveY, kWaveZ, 1.0f};
    se_request(kWaveA, kWaveKeyA, &at, 0, 0, 0, 0);
    se_request(kWaveB, kWaveKeyB, &at, 0, 0, 0, 0);
    started = true;
  }
  // The parameter is 1 on each fifth frame and 0 on the others. A train that runs to its end has
  // length 1 on its last frame, so it leaves the parameter at 0.
  stageobj_area_404_param_set(started ? 1 : 0);
  --w->wave_length;
}

// Only kWaterArea changes the level, but the hit point test runs in the other areas as well. From
// lowest to highest the water needs about 450 frames, and 180 to fall back.
void water(PushedRaftWork* w) {
  float& level = g_AreaState.water_level;
  if (g_AreaState.area == kWaterArea) {
    // The water falls while the raft is pushed or has stood for less than 90 frames.
    if (w->idle < kIdleRise)
      level = std::fmax(level - kWaterFall, kWaterLow);
    else
      level = std::fmin(level + kWaterRise, kWaterHigh);
  }
  GameObject* p = obj_player();
  const Model* m = p != nullptr ? p->model.get() : nullptr;
  // The level is clamped to exactly kWaterHigh, so this comparison lets the full level through.
  // Below it no hit points are lost, however low the head is.
  if (p == nullptr || level < kWaterHigh) return;
  // The head height is the translation row of the joint's world matrix. A player whose model is
  // absent or has too few joints is measured at the object's own position.
  const float head = m != nullptr && kHeadJoint < m->joint_count
                         ? model_world_matrix(m, kHeadJoint)->row[3].y
                         : p->position.y;
  if (level > head) pl_add_hp(p, -1, true);
}

// idle counts the frames since the last push and timer0 the frames of the current one. Both must
// be updated before the sound tests and before water, which read them.
void ride(GameObject* o, PushedRaftWork* w) {
  const float push = push_of();
  // The push sound's clock restarts with each push, so a push sounds at once and every 60
  // frames after.
  if (push == 0.0f) {
    ++w->idle;
    w->timer0 = 0;
  } else {
    w->idle = 0;
  }
  const uint16_t area = g_AreaState.area;
  if (!(area == kEndArea && o->position.x >= kEndX)) {
    if (push != 0.0f) {
      if (w->timer0 % kPushEvery == 0) se_request(kPushSound, kPushKey, &o->position, 0, 0, 0, 0);
      // On the first frame without a push idle is exactly 1, so the stop request goes out once and
      // is not repeated while the raft stands.
      ++w->timer0;
    } else if (w->idle == 1) {
      se_stop(kPushSound, kPushKey);
    }
    if (area == kParkArea || area == kWaterArea) waves(w);
  }
  water(w);
  o->position.x += push;
  // At x 8000 this gives (8000 - 8700) * -3 = 2100. At 9000 it gives -900, which the mask turns
  // into 3196.
  o->angles.z = int16_t(int32_t((o->position.x - kTurnOrigin) * float(kTurnScale)) & 0xfff);
}

// kParkedState has no branch, so a parked raft does nothing more. Without its work block the raft
// does not run at all.
void raft_main(GameObject* o) {
  PushedRaftWork* w = work_of(o);
  if (w == nullptr) return;
  if (o->state == kArrival) arrival(o, w);
  if (o->state == kRide) ride(o, w);
}

}  // namespace

void sobj5_55_run(GameObject* o) { sobj_kind_run(o, raft_init, raft_main); }
