// The sinking platform (class-5 kind 0x4c) of areas 0xa01 and 0xa06: it carries four collision
// groups of the area. While the heavy enemy (class 2, kind 0x0b) stands on it, it shudders and
// sinks a stage at a time, waiting between stages; when the enemy leaves it rises back. In its
// last sink it kills the player.
#include <iterator>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "game/object/collision_group.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/player/player_flow.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stageobj/river_kinds.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stageobj_area_link.h"

namespace {

// Each frame platform_main looks for the enemy, lets platform_state move the platform, then hands
// the resulting motion to the four collision groups so that the floor follows the model. The stage
// and target height kept in PlatformWork decide how far a sink goes. platform_init must run first,
// because it clears that work and places the groups at kStart. An object without a work block gets
// no motion at all.
constexpr uint16_t kFirstArea = 0xa01, kSecondArea = 0xa06;
constexpr uint32_t kGroupsFirst[4] = {0, 1, 2, 3}, kGroupsOther[4] = {2, 3, 4, 5};
constexpr float kStageHeights[4] = {420, 320, 180, 120};
constexpr uint8_t kHeavyKind = 0x0b;
constexpr float kStandReach = 50.0f;
// The region the enemy must stand in, corners in order.
constexpr Vec4 kRegion[4] = {
    {4355, 0, 5142, 1}, {5195, 0, 5242, 1}, {5134, 0, 6333, 1}, {4365, 0, 6261, 1}};
constexpr Vec4 kStart{4730, 487, 5750, 1};

constexpr uint32_t kCarry = kCollisionEndSwitchOff, kCollide = kCollisionEndSwitchOn;
constexpr uint32_t kShudderSound = 0x4c05, kSinkSound = 0x01004c05, kRiseSound = 0x02004c05;
constexpr uint16_t kShudderFrames = 43, kShudderStep = 96, kWaitFrames = 180;
constexpr float kShudderTilt = 16.0f;
constexpr float kSinkSpeed = -10.0f, kLastSink = -0.3f, kRiseSpeed = 1.5f;
constexpr float kKillHeight = 65.0f, kTop = 500.0f, kRiseSoundLow = 420.0f, kRiseSoundHigh = 440.0f;
constexpr uint16_t kShakeY = 1024;
constexpr int16_t kShakeFrames = 32;
constexpr uint32_t kPlatformModelFlag = 0x4;

enum : uint8_t { kUp, kShudder, kSinking, kLast, kRising, kWaiting, kHeld };

PlatformWork* work_of(GameObject* o) {
  return o->extra_work ? emu::to_ptr<PlatformWork>(o->extra_work.addr) : nullptr;
}

// Returned as a reference to the whole array so that callers can loop over it. Any area but
// kFirstArea gets groups 2-5.
const uint32_t (&groups())[4] {
  return g_AreaState.area == kFirstArea ? kGroupsFirst : kGroupsOther;
}

// Only the group and end mode change per call; from, to, turn and frames stay in w->move, so set
// them before calling.
void move_group(PlatformWork* w, uint32_t group, uint32_t mode) {
  w->move.group = group;
  w->move.end_mode = mode;
  collision_group_move(&w->move);
}

void sound(GameObject* o, uint32_t id) {
  se_request(id, int32_t(emu::to_addr(o)), &o->position, 0, 0, 0, 0);
}

bool enemy_on(const GameObject* o) {
  // obj_next takes no argument, so the walk's position is kept elsewhere: start no other walk
  // inside this loop.
  for (GameObject* e = obj_first(2); e != nullptr; e = obj_next()) {
    if (e->kind != kHeavyKind || !obj_is_valid(e) || static_cast<const ActorObject*>(e)->hp <= 0)
      continue;
    const float dy = e->position.y - o->position.y;
    if (dy < -kStandReach || dy > kStandReach) continue;
    if (point_in_quad_xz(kRegion, e->position)) return true;
  }
  return false;
}

void platform_init(GameObject* o) {
  sobj_standard_init(o);
  if (Model* m = o->model.get()) {
    model_reset_light_colours(m);
    m->flags |= kPlatformModelFlag;
  }
  o->state = 0;
  PlatformWork* w = work_of(o);
  if (w == nullptr) return;
  *w = PlatformWork{};
  w->move.frames = 1;
  w->move.turn[0] = o->angles.x;
  w->move.from = w->move.to = kStart;
  for (uint32_t g : groups()) move_group(w, g, kCarry);
  move_group(w, groups()[0], kCollide);
}

// The state step; returns once the frame's state work is done.
void platform_state(GameObject* o, PlatformWork* w, bool enemy) {
  // With no enemy, kUp past stage 0, kSinking and kWaiting all fall through to kHeld, which starts
  // the rise. Keep the order of these cases.
  switch (o->state) {
    case kUp:
      w->slot = 0;
      if (enemy) {
        o->state = kShudder;
        w->timer0 = w->timer1 = 0;
        w->vel_y = kSinkSpeed;
        sound(o, kShudderSound);
        return;
      }
      if (w->stage == 0) return;
      [[fallthrough]];
    case kSinking:
      if (enemy) {
        o->position.y += w->vel_y;
        // From y 487 at -10 a frame the first sink passes 420 on its seventh frame and stops at
        // 417; the second goes from 417 to 317.
        if (o->position.y >= w->target) return;
        ++w->stage;
        if (w->stage == 1) {
          o->state = kWaiting;
          w->timer0 = 0;
        } else if (w->stage == 2) {
          // kHeld has no timer, so stage 2 lasts until the enemy leaves. The last sink is reached
          // only through kRising, when the enemy returns at or below 320.
          o->state = kHeld;
        } else {
          o->state = kLast;
          w->vel_y = kLastSink;
        }
        return;
      }
      [[fallthrough]];
    case kWaiting:
      if (enemy) {
        if (++w->timer0 > kWaitFrames) o->state = kUp;
        return;
      }
      [[fallthrough]];
    case kHeld:
      if (!enemy) {
        o->state = kRising;
        w->vel_y = kRiseSpeed;
      }
      return;
    case kShudder:
      // The shudder runs its 43 frames even if the enemy steps off; kSinking then turns the
      // platform back up. The angle steps 0, 96, up to 4032, about one turn of 4096.
      o->angles.z = int16_t(calc_sin(w->timer0) * kShudderTilt);
      w->timer0 = uint16_t(w->timer0 + kShudderStep);
      if (++w->timer1 < kShudderFrames) return;
      o->state = kSinking;
      screfc_shake_request(0, 0, kShakeY, kShakeFrames);
      w->target = kStageHeights[w->stage < 4 ? w->stage : 3];
      sound(o, kSinkSound);
      if (g_AreaState.area == kFirstArea) stageobj_area_a01_set();
      if (g_AreaState.area == kSecondArea) stageobj_area_a06_set();
      return;
    case kLast:
      o->position.y += w->vel_y;
      if (!enemy) {
        o->state = kRising;
        w->vel_y = kRiseSpeed;
      } else if (o->position.y < kKillHeight) {
        // Leaving kLast here makes the kill happen once per sink. At -0.3 a frame, going from 177
        // to below 65 takes 374 frames.
        o->state = kHeld;
        if (GameObject* player = obj_player()) pl_kill(player);
      }
      return;
    case kRising:
      if (enemy) {
        const float y = o->position.y;
        // The stage is taken afresh from the height: 400 gives stage 1 and target 320, while 317
        // gives stage 2 and target 180, which leads to kLast.
        w->stage = y >= kTop || y > kStageHeights[0] ? 0 : y > kStageHeights[1] ? 1 : 2;
        w->rise_sound = 0;
        o->state = kSinking;
        w->vel_y = kSinkSpeed;
        w->target = kStageHeights[w->stage];
        return;
      }
      o->position.y += w->vel_y;
      // At 1.5 a frame several frames fall inside this window, so the latch keeps it to one sound
      // per rise.
      if (!w->rise_sound && o->position.y > kRiseSoundLow && o->position.y < kRiseSoundHigh) {
        w->rise_sound = 1;
        sound(o, kRiseSound);
      }
      if (o->position.y > kTop) {
        o->position.y = kTop;
        o->state = kUp;
        w->stage = 0;
        w->rise_sound = 0;
        screfc_shake_request(0, 0, kShakeY, kShakeFrames);
      }
      return;
    default:
      return;
  }
}

void platform_main(GameObject* o) {
  PlatformWork* w = work_of(o);
  if (w == nullptr) return;
  w->prev_slot = w->slot;
  w->z_angle = o->angles.z;
  // Saved before the state step, so the groups get the same motion as the model, including the
  // clamp at kTop.
  const Vec4 before = o->position;
  platform_state(o, w, enemy_on(o));
  // The groups follow the frame's motion and turn; then the slot that collides is switched on.
  w->move.from = before;
  w->move.to = o->position;
  w->move.turn[2] = int16_t(o->angles.z - w->z_angle);
  for (uint32_t g : groups()) move_group(w, g, kCarry);
  move_group(w, groups()[w->slot], kCollide);
}

}  // namespace

void sobj5_4c_run(GameObject* o) { sobj_kind_run(o, platform_init, platform_main); }
