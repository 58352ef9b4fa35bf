// The final stage's machine and scene devices: the spinning stage piece that turns a hall's
// background, the two dynamos that spin and throw arcs, the core the player breaks, its damage
// shell, and the debris a cut-scene throws. Game flag 776 records the core's destruction.
#include <cstring>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_pad.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/effect/trail_buffer.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/light.h"
#include "game/stageobj/final_stage_common.h"
#include "game/stageobj/final_stage_kinds.h"
#include "game/stageobj/model_parts.h"
#include "game/stageobj/shatter.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stageobj_area_link.h"
#include "sdk/vu0_math.h"

namespace {

using namespace final_stage;

// Ties the devices together: core_hit_step sets it when the core's hp falls below 0, dynamo_main
// and shell_main poll it to run down and to break, and the init functions of dynamo, core and
// shell read it so that a hall loaded afterwards starts in its final state.
constexpr uint32_t kFlagCoreDestroyed = 776;

bool flag(uint32_t n) { return game_flag_test(n); }

// Angles run 0 to 4095 for a full turn, so the mask wraps a negative yaw: -16 is stored as 4080.
// The joint's matrix does not follow the stored angle by itself, hence the rebuild. A missing
// joint is ignored.
void set_yaw(GameObject* o, uint32_t j, int32_t yaw) {
  if (ModelJoint* mj = joint(o, j)) {
    mj->angles[1] = int16_t(yaw & 0xfff);
    rebuild(mj);
  }
}
int32_t yaw_of(GameObject* o, uint32_t j) {
  const ModelJoint* mj = joint(o, j);
  return mj != nullptr ? mj->angles[1] & 0xfff : 0;
}
// The object's address goes along as the sound's owner. dynamo_main passes the same id and address
// to se_stop, so both must change together.
void sound_at(GameObject* o, uint32_t id, const Vec4& at, uint32_t flags) {
  se_request(id, int32_t(emu::to_addr(o)), &at, flags, 0, 0, 0);
}

// ---- Spinning stage piece 0x9e ----

struct SpinRow {
  // The duration counts spin_main calls. For each of the axes x, y and z, step is what a call adds
  // to the turning rate and limit is the highest rate allowed.
  uint16_t duration, step[3], limit[3];
};
// The slow turns about Y. A rate of 1 for 451 calls turns the long one by 451 units of 4096, about
// 40 degrees.
constexpr SpinRow kLong{450, {0, 1, 0}, {0, 1, 0}}, kMid{180, {0, 1, 0}, {0, 1, 0}},
    kShort{120, {0, 1, 0}, {0, 1, 0}};
// A random number masked to 0-15 picks the row, so the table must keep 16 entries. Repeating the
// slow rows is what sets the odds: 12 of 16 picks are slow Y turns, and the last four tilt the
// hall about X or about all three axes.
constexpr SpinRow kSpinRows[16] = {kLong,
                                   kLong,
                                   kMid,
                                   kMid,
                                   kShort,
                                   kLong,
                                   kLong,
                                   kMid,
                                   kMid,
                                   kShort,
                                   kLong,
                                   kLong,
                                   {80, {2, 0, 0}, {32, 0, 0}},
                                   {210, {4, 4, 4}, {12, 12, 12}},
                                   {50, {2, 0, 0}, {16, 0, 0}},
                                   {150, {1, 1, 1}, {1, 2, 1}}};
// A rate above this counts as fast. It is tested at every third call, so a period of 60 tests
// means 180 calls of fast turning.
constexpr uint16_t kFastRate = 9;
constexpr uint8_t kSoundPeriod = 60;
constexpr int32_t kViewModuleKind = 15;
constexpr uint8_t kViewModuleKey = 1;
constexpr float kViewDepth = 2000.0f;

struct SpinHall {
  uint16_t area;
  float scale;
  bool view_module;
};
// The row number doubles as the hall index given to stageobj_area_pivot_start and
// stageobj_area_pivot_turn, so reordering the rows changes which hall those calls mean.
constexpr SpinHall kSpinHalls[kStageObjPivotHalls] = {
    {0xd01, 1.0f, false}, {0xd05, 1.0f, false}, {0xd07, 1.25f, true}, {0xd08, 1.16f, true}};

// The hall's index in kSpinHalls, or kStageObjPivotHalls for another area.
uint32_t spin_hall() {
  uint32_t h = 0;
  while (h < kStageObjPivotHalls && kSpinHalls[h].area != g_AreaState.area) ++h;
  return h;
}
// Several modules of the kind may be live. Passing the last one found resumes the search after it,
// until one carries the wanted priority; null when none does.
ScreenEffectModule* view_module() {
  for (ScreenEffectModule* m = screfc_find_module(kViewModuleKind, nullptr); m != nullptr;
       m = screfc_find_module(kViewModuleKind, m))
    if (m->priority == kViewModuleKey) return m;
  return nullptr;
}

// Sets up the area's pivot before the first turn. In a hall that uses the view module, the module
// starts disabled and its address is kept in the work, so that spin_main can switch it without
// searching again.
void spin_init(GameObject* o) {
  init(o);
  auto* w = work_of<FinalSpinWork>(o);
  if (w == nullptr) return;
  const uint32_t hall = spin_hall();
  stageobj_area_pivot_start(hall, o, &w->stage);
  w->fast_rate = kFastRate;
  w->sound_period = kSoundPeriod;
  if (hall < kStageObjPivotHalls && kSpinHalls[hall].view_module)
    if (ScreenEffectModule* m = view_module()) {
      m->enable = 0;
      w->module = emu::cptr<uint8_t>(emu::to_addr(m));
    }
}
// Speeds up first, then turns, so a fresh rate of 0 already moves the angle on its first call. The
// cap holds from above only, which suffices because the steps in the table are not negative: rate
// 31 with step 2 and limit 32 gives 32.
void spin_step(int16_t& angle, int16_t& rate, uint16_t step, uint16_t limit) {
  rate = int16_t(rate + step);
  if (rate > int16_t(limit)) rate = int16_t(limit);
  angle = int16_t((angle + rate) & 0xfff);
}
// State 0 draws a row and state 1 turns by it until its time is up, then goes back to 0. Friction,
// the fast-turning count and the turn of the background run after the switch in both states.
void spin_main(GameObject* o) {
  auto* w = work_of<FinalSpinWork>(o);
  if (w == nullptr) return;
  const uint32_t hall = spin_hall();
  if (w->module.addr != 0) {
    auto* m = emu::to_ptr<ScreenEffectModule>(w->module.addr);
    // The piece counts as in view until it lies beyond a clip plane by more than its reach.
    m->enable = Vu0PointOutsideClipPlanes(o->position, kViewDepth) ? 0 : 1;
  }
  // Cleared on entry, so the 1 set further down lasts until the next call.
  o->sub_state = 0;
  switch (o->state) {
    // The row is copied into the work, so state 1 needs no row index. The rates restart from 0 but
    // the angles are kept, so the hall carries on from where the last row left it.
    case 0: {
      const SpinRow& r = kSpinRows[rand_int32() & 15];
      w->duration = r.duration;
      for (int a = 0; a < 3; ++a) {
        w->step[a] = r.step[a];
        w->limit[a] = r.limit[a];
        w->rate[a] = 0;
      }
      w->timer0 = 0;
      o->state = 1;
      break;
    }
    case 1:
      spin_step(o->angles.x, w->rate[0], w->step[0], w->limit[0]);
      spin_step(o->angles.y, w->rate[1], w->step[1], w->limit[1]);
      spin_step(o->angles.z, w->rate[2], w->step[2], w->limit[2]);
      // The test comes after the increment and is strict, so a duration of 80 gives 81 turning
      // steps.
      if (++w->timer0 > w->duration) o->state = 0;
      break;
    default:
      break;
  }
  // Friction: every third call takes 1 off a rate that is not 0. With step 2 the rate gains 5 in
  // three calls (2, 4, 6, then 5), and a slow row falls to 0 but is back at 1 before the next
  // turn. State 0 passes here too, with timer 0 and rates 0, which clears the sound count between
  // rows.
  if (w->timer0 % 3 == 0) {
    bool fast = false;
    for (int16_t& r : w->rate) {
      if (r != 0) --r;
      fast = fast || r > int16_t(w->fast_rate) || r < -int16_t(w->fast_rate);
    }
    // The count must be unbroken: one slow test restarts it. Of the table's rows only the one of
    // 210 calls can reach 60, at timer 180; the row of 80 gets 27 tests at the most.
    if (!fast) {
      w->sound_count = 0;
    } else if (++w->sound_count >= w->sound_period) {
      w->sound_count = 0;
      o->sub_state = 1;
    }
  }
  // The hall is given the piece's present angles, not the change made by this call, together with
  // the scale of its row.
  if (hall < kStageObjPivotHalls)
    stageobj_area_pivot_turn(hall, o, o->angles.x, o->angles.y, o->angles.z, kSpinHalls[hall].scale,
                             &w->stage);
}

// ---- Dynamos 0x9f ----

constexpr EffectId kArcId = 0xff052c;
// Sixteen arcs at 256 units apart close the ring of 4096.
constexpr uint32_t kArcCategory = 0x100000, kArcs = 16;
constexpr uint32_t kArcTrail = 0x1001013;
constexpr float kArcRadius = 35.0f, kArcDrop = -30.0f, kArcLength = 160.0f, kArcJitter = 8.0f;
constexpr uint32_t kSoundDynamo = 0x9f06, kSoundKeep = 4;
constexpr float kDynamoSoundZ = 6660.7f;
// From rest the top rate is reached after 32 calls; at 64 units a call the dynamo then makes a
// full turn in 64 calls.
constexpr int32_t kSpinUp = 2, kSpinTop = 64;
constexpr uint32_t kModelAtRest = 0x10;

// The arc's own bytes in the instance's parameters: index, visible-run switch, started, then
// its offset in the dynamo's frame.
struct ArcBytes {
  uint8_t index, shown, started, spare;
  float offset[3];
};
// The arc's state is laid over the instance's parameter bytes, so a field added to ArcBytes has to
// fit there as well.
static_assert(sizeof(ArcBytes) <= sizeof(EffectInstance::parameters));
ArcBytes* arc_bytes(EffectInstance* e) { return reinterpret_cast<ArcBytes*>(e->parameters); }

// The point at fraction t of the line from a to b, with a separate draw moving each axis: a draw
// of 0.75 shifts it by 2. Braces evaluate left to right, so x, y and z take their draws in that
// order.
Vec4 jittered(const Vec4& a, const Vec4& b, float t) {
  return Vec4{a.x + (b.x - a.x) * t + (table_draw() - 0.5f) * kArcJitter,
              a.y + (b.y - a.y) * t + (table_draw() - 0.5f) * kArcJitter,
              a.z + (b.z - a.z) * t + (table_draw() - 0.5f) * kArcJitter, 1.0f};
}
// Redraws one arc as a jagged line that falls 160 from a point on the dynamo's ring. The arc ends
// itself once its owner is gone; while the owner exists it is merely hidden when it should not
// show.
void arc_update(EffectInstance* e) {
  GameObject* o = sobj_effect_owner(e);
  if (o == nullptr) return sobj_effect_end(e);
  ArcBytes* a = arc_bytes(e);
  if (!a->started) {
    // One-time set-up, done on the first update. The frame list and the trail must exist before
    // points are pushed.
    a->started = 1;
    trail_create(e, kArcTrail);
    effect_frame_list(e, 0);
  }
  // Flips on each update, so an arc that may show is drawn on every other one and flickers.
  a->shown ^= 1;
  const Model* m = o->model.get();
  Vec4 top{};
  bool shown = a->shown != 0 && m != nullptr;
  if (shown) {
    // The offset is carried through the model's root matrix, so the arc's start goes round with
    // the dynamo.
    Vu0ApplyMatrix(top, m->root, Vec4{a->offset[0], a->offset[1], a->offset[2], 1.0f});
    // An arc shows while its start is no higher than the dynamo's centre, so as the ring turns the
    // arcs light up one after another on the lower side. A hidden model or object hides its arcs
    // too.
    shown = top.y <= m->root.row[3].y && !(m->flags & kModelFlagHidden) &&
            (o->flags & kObjVisible) != 0;
  }
  if (!shown) {
    e->flags &= uint16_t(~kEffectVisible);
    return;
  }
  e->flags |= kEffectVisible;
  const Vec4 bottom{top.x, top.y - kArcLength, top.z, 1.0f};
  // Without a trail buffer n is 1 and the line is just its two ends.
  const auto* trail = e->buffer ? emu::to_ptr<TrailBuffer>(e->buffer) : nullptr;
  const uint32_t n = trail != nullptr ? trail->n : 1u;
  // Pushes n + 1 points, which replaces the line drawn before. The ends stay exact and those
  // between are jittered; with n = 4, k = 1 lies at a quarter of the way. Testing k == 0 first
  // also keeps an n of 0 from reaching the division.
  for (uint32_t k = 0; k <= n; ++k) {
    e->position = k == 0 ? top : k == n ? bottom : jittered(top, bottom, float(k) / float(n));
    trail_push(e, kTrailShift);
  }
}
// Spreads the arcs evenly on a circle of radius 35 in the dynamo's own XZ plane: i = 4 gives angle
// 1024, a quarter turn, so x is 35 and z is 0. An effect that cannot be created is skipped and
// leaves a gap in the ring.
void arcs_create(GameObject* o) {
  for (uint32_t i = 0; i < kArcs; ++i) {
    EffectInstance* e = effect_create(kArcId, kArcCategory);
    if (e == nullptr) continue;
    e->update = effect_routine_id(arc_update);
    e->owner = o;
    ArcBytes* a = arc_bytes(e);
    const int32_t angle = int32_t(i * 256);
    a->index = uint8_t(i);
    a->offset[0] = kArcRadius * calc_sin(angle);
    a->offset[1] = kArcDrop;
    a->offset[2] = kArcRadius * calc_cos(angle);
  }
}

// After the core's destruction the dynamo starts at rest in state 3 and gets no arcs. Otherwise
// number 0 alone creates them, just as it alone handles the sound in dynamo_main.
void dynamo_init(GameObject* o) {
  init(o);
  o->angles.x = 2048;
  if (flag(kFlagCoreDestroyed))
    o->state = 3;
  else if (o->number == 0)
    arcs_create(o);
}
// State 0 starts the hum, 1 spins up and holds the top rate, 2 coasts to a stop after the core's
// destruction, and 3 is rest.
void dynamo_main(GameObject* o) {
  auto* w = work_of<FinalDynamoWork>(o);
  if (w == nullptr) return;
  const bool first = o->number == 0;
  // The hum takes x and y from the dynamo but a fixed z, so it does not sit at the object's own
  // depth.
  const Vec4 hum{o->position.x, o->position.y, kDynamoSoundZ, 1.0f};
  switch (o->state) {
    case 0:
      ++w->timer0;
      w->rate = 0;
      if (first) sound_at(o, kSoundDynamo, hum, 0);
      o->state = 1;
      break;
    case 1:
      if (flag(kFlagCoreDestroyed)) {
        o->state = 2;
        if (first) se_stop(kSoundDynamo, int32_t(emu::to_addr(o)));
        break;
      }
      // The request is repeated on each call with the keep flag, where state 0 made it with no
      // flags.
      if (first) sound_at(o, kSoundDynamo, hum, kSoundKeep);
      w->rate = w->rate + kSpinUp > kSpinTop ? kSpinTop : w->rate + kSpinUp;
      o->angles.z = int16_t((o->angles.z + w->rate) & 0xfff);
      break;
    case 2:
      // Turns before slowing. From 64 the rate passes 0 on the 65th call, after another 2080
      // units, about half a turn.
      o->angles.z = int16_t((o->angles.z + w->rate) & 0xfff);
      // Only state 0 moves the count (to 1), so the rate drops every frame.
      if (w->timer0 & 1) --w->rate;
      if (w->rate >= 0) break;
      sobj_model_flag(o, kModelAtRest, true);
      w->rate = 0;
      o->state = 3;
      break;
    // The flag is set here as well because a dynamo that dynamo_init put straight into rest never
    // passes through state 2.
    case 3:
      sobj_model_flag(o, kModelAtRest, true);
      break;
    default:
      break;
  }
}

// ---- Machine core 0xa0 ----

constexpr uint8_t kCoreTargetClass = 4;
constexpr float kCoreRadius = 80.0f;
constexpr Vec4 kCoreCentre{0.0f, 70.0f, 0.0f, 1.0f};
constexpr uint32_t kCoreVolumeFlags = 0x80000000;
constexpr uint32_t kSoundCoreHit = 0x200a006, kSoundCoreClose = 0x100a006;
// Hit bursts have a fixed x and y; core_hit_step supplies z from the hit.
constexpr float kBurstX = 1763.0f, kBurstY = 514.0f;
constexpr int16_t kBurstAngle = 1024;
constexpr uint32_t kBurstCategory = 0x100400;
constexpr int16_t kCoreTurn = 16;
// The two joints open by a quarter turn in opposite directions: 3072 is -1024 after wrapping.
constexpr int32_t kOpenYaw0 = 3072, kOpenYaw1 = 1024;
constexpr uint32_t kCoreHold = 121;
constexpr uint32_t kLightCore = 2;

// The cast is unchecked, so the object must really be an ActorObject.
int32_t& hp(GameObject* o) { return static_cast<ActorObject*>(o)->hp; }

void core_volume(GameObject* o, bool on) {
  if (on)
    hit_volume_activate_all(o);
  else
    hit_volume_deactivate_all(o);
}
void core_open_pose(GameObject* o) {
  set_yaw(o, 0, kOpenYaw0);
  set_yaw(o, 1, kOpenYaw1);
}
// Difficulty indexes a table of starting hp, and values of 4 and up use entry 3. hp and hp_max
// start equal because the shell judges its cracks by their ratio. With the destruction flag set
// the core goes to state 5, open and not hittable.
void core_init(GameObject* o) {
  init(o);
  auto* a = static_cast<ActorObject*>(o);
  o->target_class = kCoreTargetClass;
  const uint8_t d = game_record().difficulty < 4 ? game_record().difficulty : 3;
  a->hp = a->hp_max = kFinalCoreHp[d];
  o->frame_hook = obj_code_register(sobj_hit_guard_frame);
  Vec4 centre = kCoreCentre;
  hit_volume_setup(o, 0, 1, 1, nullptr, kCoreRadius, &centre, kCoreRadius, &centre, 0,
                   kCoreVolumeFlags);
  hit_volume_activate_all(o);
  if (flag(kFlagCoreDestroyed)) o->state = 5;
}
// The hit step; true when the frame's state step is to be skipped.
bool core_hit_step(GameObject* o) {
  if (hp(o) < 0) return true;
  if (o->countdown != 0) --o->countdown;
  // A hit with stun 3 freezes the core for the call that takes it and for three more. A new hit
  // waits in hits_taken until the stop has run out.
  if (o->hit_stop != 0) {
    --o->hit_stop;
    return true;
  }
  if (o->hits_taken == 0) return false;
  const LastHitBlock& h = o->last_hit;
  o->hit_stop = h.hit_stun;
  // A hit without damage still causes the sound, the shake and the burst below.
  if (h.damage != 0) hp(o) -= h.damage;
  if (hp(o) < 0) {
    // Dynamos and shell react to this flag, not to the hp. The volumes go off at the same moment,
    // so the wreck takes no more hits.
    game_flag_set(kFlagCoreDestroyed);
    core_volume(o, false);
  }
  sound_at(o, kSoundCoreHit, o->position, 0);
  screfc_shake_request(0, 0, 1024, 32);
  pad_vibrate_ramp(0, 128, 0, 30);
  const HitVolume* own = h.own_volume.get();
  // Takes the contact point when the hit names one of the core's volumes, else the attacker's own
  // position.
  const float z = own != nullptr ? own->contact_points[0].z : h.attacker_position.z;
  fx05_spawn_pair(Vec4{kBurstX, kBurstY, z, 1.0f}, h.param18, kBurstAngle, kBurstCategory);
  o->hits_taken = 0;
  return true;
}
// States 1 to 4 are opening, open, closing and the pause after it; state 0 is closed and has no
// exit of its own, so the cycle begins when the state becomes 1. The volumes are on in states 1 to
// 3 and off in 0, 4 and 5, so the core can be hit only while it moves or stands open.
void core_main(GameObject* o) {
  if (core_hit_step(o)) return;
  auto* w = work_of<FinalTimerWork>(o);
  if (w == nullptr) return;
  switch (o->state) {
    case 0:
      core_volume(o, false);
      w->timer0 = 0;
      break;
    case 1: {
      core_volume(o, true);
      const int32_t y0 = (yaw_of(o, 0) - kCoreTurn) & 0xfff;
      const int32_t y1 = (yaw_of(o, 1) + kCoreTurn) & 0xfff;
      set_yaw(o, 0, y0);
      set_yaw(o, 1, y1);
      // From closed, 64 steps of 16 bring the joints to 3072 and 1024, which still passes as on
      // the way. The 65th oversteps to 3056 and 1040, and the exact open pose is then set.
      if (y0 >= kOpenYaw0 && y1 < kOpenYaw1 + 1) break;
      core_open_pose(o);
      light_set_param(kLightCore, 0, 1);
      o->state = 2;
      w->timer0 = 0;
      break;
    }
    case 2:
      core_volume(o, true);
      // The core stands open for 121 calls before it starts to close.
      if (++w->timer0 < kCoreHold) break;
      sound_at(o, kSoundCoreClose, o->position, 0);
      o->state = 3;
      break;
    case 3: {
      core_volume(o, true);
      const int32_t y0 = (yaw_of(o, 0) + kCoreTurn) & 0xfff;
      const int32_t y1 = (yaw_of(o, 1) - kCoreTurn) & 0xfff;
      set_yaw(o, 0, y0);
      set_yaw(o, 1, y1);
      // Closed is yaw 0, so overstepping shows as a wrap: after 64 steps both joints are at 0, and
      // the 65th gives 16 and 4080. Either one ends the move, and both are set back to 0.
      if (!(y0 > 0 && y0 < 1024) && y1 < kOpenYaw0 + 1) break;
      set_yaw(o, 0, 0);
      set_yaw(o, 1, 0);
      light_set_param(kLightCore, 0, 0);
      o->state = 4;
      w->timer0 = 0;
      break;
    }
    case 4:
      core_volume(o, false);
      if (++w->timer0 >= kCoreHold) o->state = 0;
      break;
    // Reached from core_init when the core was destroyed earlier. The pose has to be set here
    // because the joints have not been through the opening.
    case 5:
      core_volume(o, false);
      core_open_pose(o);
      break;
    default:
      break;
  }
}

// ---- Damage shell 0xad: parts 0 base, 1 whole, 10 cracked, 11 badly cracked, 2-8 the wreck
// and its pieces (joints 1-7) ----

constexpr uint32_t kShellFrames = 121;
constexpr float kShellSpeed = 5.0f, kShellSpeedSpread = 3.0f, kShellSpread = 0.8f;

void shell_whole(GameObject* o) { show_only(o, {0, 1}); }
void shell_wreck(GameObject* o) { show_only(o, {0, 2, 3, 4, 5, 6, 7, 8}); }

// With the core already destroyed the wreck is shown at once in state 2, with no throwing of
// pieces.
void shell_init(GameObject* o) {
  init(o);
  if (flag(kFlagCoreDestroyed)) {
    o->state = 2;
    shell_wreck(o);
  } else {
    shell_whole(o);
  }
}
// Gives each piece an upward speed of 5 plus a random part, and a pull that stays constant for the
// whole flight. The pull along x is centred and can go either way, the one along z is not: a draw
// of 0.25 gives -0.2 on x but 0.2 on z.
void shell_break(GameObject* o, FinalShellWork* w) {
  o->state = 1;
  shell_wreck(o);
  for (uint32_t i = 0; i < kFinalShellPieces; ++i) {
    w->velocity[i] = Vec4{0.0f, kShellSpeed + kShellSpeedSpread * table_draw(), 0.0f, 0.0f};
    const float rx = table_draw(), rz = table_draw();
    w->accel[i] = Vec4{(rx - 0.5f) * kShellSpread, -kShellSpread, rz * kShellSpread, 0.0f};
  }
  w->timer0 = 0;
}
void shell_main(GameObject* o) {
  auto* w = work_of<FinalShellWork>(o);
  if (w == nullptr) return;
  switch (o->state) {
    case 0: {
      const auto* core = static_cast<const ActorObject*>(obj_find_numbered(6, 0xa0, 0, 0));
      // Tested before the core is looked at, so the shell breaks even when no core object is
      // found.
      if (flag(kFlagCoreDestroyed)) {
        shell_break(o, w);
        break;
      }
      // Without a core there is nothing to show: the shell keeps its look.
      if (core == nullptr) break;
      // Cracks appear below two thirds and below one third of the hp. Multiplying avoids the
      // rounding of a division, and 64 bits avoid overflow. With a maximum of 300 the first look
      // comes at 199 (597 < 600) and the second at 99 (297 < 300).
      const int64_t hp3 = int64_t(core->hp) * 3, max = core->hp_max;
      // sub_state only goes up, one step a call, so a core brought from full to under a third
      // shows the first cracks for one call before the worse ones.
      if (o->sub_state == 0 && hp3 < 2 * max) {
        o->sub_state = 1;
        show_only(o, {0, 10});
      } else if (o->sub_state == 1 && hp3 < max) {
        o->sub_state = 2;
        show_only(o, {0, 11});
      }
      break;
    }
    case 1:
      for (uint32_t i = 0; i < kFinalShellPieces; ++i) {
        ModelJoint* j = joint(o, 1 + i);
        if (j == nullptr) continue;
        Vec4& v = w->velocity[i];
        const Vec4& acc = w->accel[i];
        // Speed changes before place, so a piece starting at 5 upwards rises by 4.2 on its first
        // step.
        v = Vec4{v.x + acc.x, v.y + acc.y, v.z + acc.z, 0.0f};
        j->local.row[3].x += v.x;
        j->local.row[3].y += v.y;
        j->local.row[3].z += v.z;
        // Rolls the piece by 31 to 62 units, drawn anew on each call.
        j->angles[2] = int16_t((j->angles[2] + 31 + int32_t(rand_int32() & 31)) & 0xfff);
        rebuild(j);
      }
      // After 121 steps the pieces stop where they are; state 2 does not move them.
      if (++w->timer0 >= kShellFrames) o->state = 2;
      break;
    case 2:
      shell_wreck(o);
      break;
    default:
      break;
  }
}

// ---- Event debris 0xaf: its joints, freed from their parents, follow the cut-scene's
// controller frame ----

constexpr uint32_t kDebrisShow = 5455, kDebrisSecond = 5525, kDebrisThrow = 5678;
constexpr float kDebrisGravity = 0.25f, kDebrisFloor = 1499.0f, kDebrisTopSpeed = 15.0f;
constexpr uint32_t kDebrisCategory = 0x100000;
constexpr uint32_t kDebrisEffectJoints = 2;

// Our data: where the joints stand when the scene shows them, how they drift until the second
// placing, where that puts them, and by number the place, yaw and throw of each.
constexpr Vec4 kDebrisFirst[kFinalDebrisJoints] = {{1690.0f, 2120.0f, 3120.0f, 1.0f},
                                                   {1740.0f, 2150.0f, 3160.0f, 1.0f},
                                                   {1790.0f, 2110.0f, 3140.0f, 1.0f},
                                                   {1830.0f, 2140.0f, 3180.0f, 1.0f}};
// Added once per call while the first placing lasts. Over 69 calls joint 0 rises from 2120 to
// 2154.5; the second placing then sets it to 2300 outright, so drift does not build up.
constexpr Vec4 kDebrisDrift[kFinalDebrisJoints] = {{-0.3f, 0.5f, 0.2f, 0.0f},
                                                   {0.2f, 0.4f, -0.3f, 0.0f},
                                                   {0.4f, 0.6f, 0.1f, 0.0f},
                                                   {-0.1f, 0.3f, 0.4f, 0.0f}};
constexpr Vec4 kDebrisSecondPlace[kFinalDebrisJoints] = {{1700.0f, 2300.0f, 3110.0f, 1.0f},
                                                         {1750.0f, 2330.0f, 3150.0f, 1.0f},
                                                         {1800.0f, 2290.0f, 3135.0f, 1.0f},
                                                         {1840.0f, 2320.0f, 3170.0f, 1.0f}};
struct DebrisThrow {
  Vec4 place;
  int16_t yaw;
  Vec4 velocity;
};
// Rows go by object number. debris_throw checks the number against this before it reads the table.
constexpr uint32_t kDebrisRows = 2;
constexpr DebrisThrow kDebrisThrows[kDebrisRows][kFinalDebrisJoints] = {
    {{{1720.0f, 2400.0f, 3100.0f, 1.0f}, 0x100, {-3.0f, 6.0f, 2.0f, 0.0f}},
     {{1760.0f, 2420.0f, 3150.0f, 1.0f}, 0x480, {1.5f, 7.0f, -2.5f, 0.0f}},
     {{1800.0f, 2380.0f, 3130.0f, 1.0f}, 0x900, {3.5f, 5.0f, 1.0f, 0.0f}},
     {{1850.0f, 2410.0f, 3170.0f, 1.0f}, 0xc40, {-1.0f, 8.0f, 3.0f, 0.0f}}},
    {{{1650.0f, 2500.0f, 3300.0f, 1.0f}, 0x200, {-4.0f, 4.0f, -1.0f, 0.0f}},
     {{1700.0f, 2520.0f, 3340.0f, 1.0f}, 0x600, {2.0f, 6.5f, 1.5f, 0.0f}},
     {{1750.0f, 2480.0f, 3320.0f, 1.0f}, 0xa00, {1.0f, 5.5f, -3.0f, 0.0f}},
     {{1800.0f, 2510.0f, 3360.0f, 1.0f}, 0xe00, {-2.5f, 7.5f, 2.5f, 0.0f}}}};

// The debris' stage is kept here: the event's hold clears the object's state bytes after the
// first call.
struct FinalDebrisWork {
  Vec4 velocity[kFinalDebrisJoints];
  uint32_t stage;
  uint32_t spare[3];
};
// Spare words make up the fixed size of the work, so a new field has to take their room.
static_assert(sizeof(FinalDebrisWork) == kFinalDebrisWorkBytes);

// Our art data: a glow sprite, an emitter of sparks and a spray of dust at the joint, each a
// description head and the few fields of its kind that are not 0.
struct DescField {
  uint32_t at;
  uint16_t value;
};
// Clears the description, fills its head, then copies each 16-bit value to its byte offset. An
// offset must leave room for two bytes inside the description.
EffectDescription debris_record(uint8_t kind, uint32_t colour,
                                std::initializer_list<DescField> fields) {
  EffectDescription d{};
  d.bank = 2;
  d.kind = kind;
  d.flags = 0x19;
  d.colour = colour;
  for (const DescField& f : fields)
    std::memcpy(reinterpret_cast<uint8_t*>(&d) + f.at, &f.value, sizeof f.value);
  return d;
}
struct DebrisDescriptions {
  EffectDescription records[3];
};
SobjConsoleCopy<DebrisDescriptions> g_debris_descriptions{DebrisDescriptions{
    {debris_record(0, 0x40a0c8ff, {{fx03::kScaleBase, 120}}),
     debris_record(1, 0x2060a0e0, {{fx03::kInterval, 4}, {fx03::kHold, 8}, {fx03::kFadeOut, 10}}),
     debris_record(4, 0x2050708c,
                   {{fx03::kInterval, 3}, {fx03::kHold, 12}, {fx03::kFadeOut, 16}})}}};

// Falls back to the object's own position when there is no model or the joint number is out of
// range.
Vec4 joint_world(const GameObject* o, uint32_t j) {
  const Model* m = o->model.get();
  return m != nullptr && j < m->joint_count ? model_world_matrix(m, j)->row[3] : o->position;
}
// Moves the effect to its joint before stepping it, so it follows the debris through placing,
// throw and fall. The top byte of the id holds the kind that debris_effects packed there and
// selects the step routine.
void debris_effect_update(EffectInstance* e) {
  GameObject* o = sobj_effect_owner(e);
  if (o == nullptr) return sobj_effect_end(e);
  e->position = joint_world(o, e->parameters[sizeof(e->parameters) - 1]);
  switch (e->id >> 24) {
    case 0:
      fx03_sprite_step_event(e);
      break;
    case 1:
      fx03_emitter_step_event(e);
      break;
    default:
      fx03_spray_step_event(e);
      break;
  }
}
void debris_effects(GameObject* o) {
  DebrisDescriptions* all = g_debris_descriptions.get();
  if (all == nullptr) return;
  for (uint32_t j = 0; j < kDebrisEffectJoints; ++j)
    for (const EffectDescription& d : all->records) {
      // Bank in the low byte, entry above it, 0xff in the third and kind on top: the spray, with
      // bank 2, entry 0 and kind 4, becomes 0x04ff0002.
      const EffectId id =
          uint32_t(d.bank) | uint32_t(d.entry) << 8 | 0xffu << 16 | uint32_t(d.kind) << 24;
      EffectInstance* e = effect_create(id, kDebrisCategory);
      if (e == nullptr) continue;
      if (d.kind == 0)
        fx03_init_sprite_event(e, &d);
      else if (d.kind == 1)
        fx03_init_emitter(e, &d);
      else
        fx03_init_spray(e, &d);
      // Update routine, owner and joint byte are written after the family's init call, so these
      // are the values that stand.
      e->update = effect_routine_id(debris_effect_update);
      e->owner = o;
      // The joint it follows, in the last parameter byte the family kinds leave alone.
      e->parameters[sizeof(e->parameters) - 1] = uint8_t(j);
      e->position = joint_world(o, j);
    }
}

// A missing joint is passed over without shifting the others: j stays the joint's own number,
// which is what the tables and the velocities are indexed by.
template <typename F>
void each_debris_joint(GameObject* o, F f) {
  for (uint32_t j = 0; j < kFinalDebrisJoints; ++j)
    if (ModelJoint* mj = joint(o, j)) f(j, mj);
}
void debris_place(GameObject* o, const Vec4 (&table)[kFinalDebrisJoints]) {
  each_debris_joint(o, [&](uint32_t j, ModelJoint* mj) { mj->local.row[3] = table[j]; });
}
// Number 0 runs through the whole scene from stage 0. Other numbers start at stage 2 and stay
// hidden until the throw.
void debris_init(GameObject* o) {
  o->routine = kRoutineMain;
  o->state = o->number == 0 ? 0 : 2;
  if (auto* w = work_of<FinalDebrisWork>(o)) w->stage = o->state;
  o->flags |= 0x6;
  Model* m = o->model.get();
  if (m == nullptr) return;
  m->bound_centre = emu::to_addr(&m->root.row[3]);
  for (uint32_t j = 0; j < m->joint_count; ++j) {
    sobj_joint_mode(m, j, kJointModePosed);
    // With no parent matrix a joint's local translation is its place in the world, which is how
    // the tables give it.
    model_joint(m, j)->parent_matrix = 0;
  }
  for (uint32_t p = 0; p < m->part_count; ++p) npc_part_show(m, p, false);
}
void debris_show(GameObject* o) {
  Model* m = o->model.get();
  for (uint32_t p = 0; m != nullptr && p < m->part_count; ++p) npc_part_show(m, p, true);
}
void debris_throw(GameObject* o, FinalDebrisWork* w) {
  debris_show(o);
  // A number without a row is reported, its parts shown, and its stage stays at 2.
  if (o->number >= kDebrisRows) {
    DbgReportOnce("sobj6_af", __LINE__);
    return;
  }
  each_debris_joint(o, [&](uint32_t j, ModelJoint* mj) {
    const DebrisThrow& t = kDebrisThrows[o->number][j];
    mj->local.row[3] = t.place;
    mj->angles[0] = mj->angles[2] = 0;
    mj->angles[1] = t.yaw;
    rebuild(mj);
    w->velocity[j] = t.velocity;
  });
  w->stage = 3;
}
// Each joint falls on its own until it rests on the floor. Gravity takes 0.25 off the rise per
// call, so one thrown up at 6 climbs for about 24 calls. The drop is capped at 15 a call.
void debris_fall(GameObject* o, FinalDebrisWork* w) {
  each_debris_joint(o, [&](uint32_t j, ModelJoint* mj) {
    Vec4& v = w->velocity[j];
    Vec4& at = mj->local.row[3];
    if (at.y <= kDebrisFloor) return;
    v.y -= kDebrisGravity;
    if (v.y < -kDebrisTopSpeed) v.y = -kDebrisTopSpeed;
    at.x += v.x;
    at.y += v.y;
    at.z += v.z;
    // Landing exactly on the floor height is what makes the test above stop the joint from the
    // next call on.
    if (at.y < kDebrisFloor) at.y = kDebrisFloor;
  });
}

}  // namespace

// Does the set-up alone; the movement is in sobj6_af_post.
void sobj6_af_run(GameObject* o) {
  if (o->routine == kRoutineInit) debris_init(o);
}

// Moves on by one stage a call at the most. The clock is compared with >=, so a frame number that
// is jumped over does not lose a stage.
void sobj6_af_post(GameObject* o) {
  auto* w = work_of<FinalDebrisWork>(o);
  if (w == nullptr) return;
  const uint32_t frame = stage_obj_event_clock();
  switch (w->stage) {
    case 0:
      if (frame < kDebrisShow) break;
      debris_effects(o);
      debris_show(o);
      debris_place(o, kDebrisFirst);
      w->stage = 1;
      break;
    case 1:
      if (frame >= kDebrisSecond) {
        debris_place(o, kDebrisSecondPlace);
        w->stage = 2;
        break;
      }
      each_debris_joint(o, [](uint32_t j, ModelJoint* mj) {
        Vec4& at = mj->local.row[3];
        at = Vec4{at.x + kDebrisDrift[j].x, at.y + kDebrisDrift[j].y, at.z + kDebrisDrift[j].z,
                  1.0f};
      });
      break;
    case 2:
      if (frame >= kDebrisThrow) debris_throw(o, w);
      break;
    case 3:
      debris_fall(o, w);
      break;
    default:
      break;
  }
}

void sobj6_9e_run(GameObject* o) { sobj_kind_run(o, spin_init, spin_main); }
void sobj6_9f_run(GameObject* o) { sobj_kind_run(o, dynamo_init, dynamo_main); }
void sobj6_a0_run(GameObject* o) { sobj_kind_run(o, core_init, core_main); }
void sobj6_ad_run(GameObject* o) { sobj_kind_run(o, shell_init, shell_main); }
