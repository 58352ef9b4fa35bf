// The chain's hook points (class-5 kind 0x1e): small winged lights that rest above the spots of
// their route, fly to the spot nearest the player and glow brighter as the player comes near;
// fully bright, the chain may hook them, and the spot's action then moves the point in step with
// the player through hand-shake bits of the player's flags. Some first wait for a flag, for the
// companion or for the enemy that carries them.
#include <cmath>
#include <cstring>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_pause.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect2/effect_joint_sprite.h"
#include "game/flow/progress.h"
#include "game/flow/trigger_records.h"
#include "game/object/game_object.h"
#include "game/object/hit_reception.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/player/pl01_grapple_point.h"
#include "game/player/player_object.h"
#include "game/player/sb06.h"
#include "game/player/weapon_part.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stageobj/river_kinds.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stageobj_enemy_link.h"
#include "game/stageobj/stageobj_services.h"
#include "game/trigger/triggers.h"

// The chain character reads the head of the work as its own view of the point.
static_assert(offsetof(HookWork, entry) == offsetof(GrappleWork, type));
static_assert(offsetof(HookWork, move_frames) == offsetof(GrappleWork, timer));
static_assert(offsetof(HookWork, move_total) == offsetof(GrappleWork, total));
static_assert(offsetof(HookWork, hook_ready) == offsetof(GrappleWork, ready));
// hook_reaction puts the address of a route entry into the work, where the chain character reads
// it as its own type, so both must have one size.
static_assert(sizeof(HookRouteEntry) == sizeof(GrappleType));

namespace {

constexpr uint8_t kRaftKind = 0x99, kCompanionKind = 6;
constexpr uint16_t kRideArea = 0xa02;
// Brightness steers more than the look: 128 makes a resting point ready for the hook, and 0 makes
// hook_main hide it and drop it as a target. 48 is the least a roaming point shows.
constexpr uint8_t kFull = 128, kFloor = 48, kCarriedDim = 64, kAppearLevel = 112;
constexpr float kFade = 150.0f;
constexpr uint32_t kEventFreeze = 0x8000000;  // the freeze word: an event or in-area mode runs
constexpr uint32_t kHiddenFlag = 134;
constexpr uint32_t kCompanionCalls = 0x2000;  // state word A
constexpr float kCompanionNear = 40.0f;
constexpr uint32_t kCarriedByEnemy = 0x800;
// The player's hand-shake bits (its second lock word) and its grab byte.
constexpr uint32_t kHookable = 0x10000, kThrowing = 0x20000, kMoveStart = 0x40000,
                   kMoveHeld = 0x80000;
constexpr uint8_t kGrabbing = 0x1;

constexpr uint32_t kAppearSound = 0x1e05, kRoamSound = 0x1001e05;
constexpr uint32_t kActionSounds[9] = {0x4001e05, 0x4001e05, 0x1001e05, 0x2001e05, 0x3001e05,
                                       0x4001e05, 0x4001e05, 0x4001e05, 0};

constexpr uint32_t kLightSprite = 0x00ff0002, kLightCategory = 0x100000;
constexpr float kVolumeRadius = 50.0f;
constexpr uint32_t kVolumeFlags = 0xc0000000;
constexpr uint8_t kHitGuard = 8;
constexpr uint8_t kLockable = 3;
constexpr uint16_t kVisible = 0x2, kCameraTest = 0x4;

// 120 frames at this rate make one full circle. Phase 60 gives sin(0), so the rest phase is the
// one with no height offset on the way through the middle.
constexpr float kBobFrames = 120.0f, kBobRest = 60.0f, kBobRate = 0.0523599f, kBobHeight = 8.0f;
constexpr float kWingStep = 4.23993f, kWingScale = 0.610865f, kPi = 3.14159265f;
constexpr uint32_t kWingJoints[2] = {2, 3};
constexpr int32_t kFaceStep = 0x30;
constexpr float kEase = 16.0f;
constexpr uint16_t kSettleFrames = 20, kBrakeFrames = 16;

// A point goes from waiting either straight to roaming, when its condition was met beforehand, or
// through the appearance. A hook takes it to the last state, whose return flight ends in roaming
// again.
enum : uint8_t { kWait, kAppear, kRoam, kHooked };

// Wait data by type.
struct RevealData {
  float x, y, z;
  uint16_t yaw, unread;
  float sphere[4];
  uint32_t reveal_flag, hint_flag;
};
// The wait data is read in place from the table's bytes, so field order and size have to match
// them; the unread half word keeps the floats after it aligned.
static_assert(sizeof(RevealData) == 40);
struct CarrierData {
  float offset[3];
  int16_t angles[3];
  uint8_t set_id, joint, dim;
};
struct HiddenPartsData {
  uint32_t flag;
  float x, y, z;
  int16_t angles[3];
};
// Action data: the move of actions 2 and 4 after three words the point does not read; action 3's
// move; action 7's far point and whether it is measured in 3D.
struct MoveData {
  float to[3];
  int32_t frames;
};
struct FarPointData {
  float point[3];
  uint32_t full;
};

HookWork* work_of(GameObject* o) {
  return o->extra_work ? emu::to_ptr<HookWork>(o->extra_work.addr) : nullptr;
}
// No check is made that the bytes really hold a T: the wait type or the action decides which one
// is asked for. A null pointer stays null even with an offset.
template <typename T>
const T* data_of(emu::cptr<const uint8_t> p, uint32_t offset = 0) {
  return p ? reinterpret_cast<const T*>(p.get() + offset) : nullptr;
}

bool passed(uint32_t flag) { return flag == 0 || game_flag_test(flag); }
// Flag 0 means opposite things in these two tests: a wait without a flag has passed, while a point
// without a done flag is never done.
bool done(const HookWork* w) {
  return w->record.done_flag != 0 && game_flag_test(w->record.done_flag);
}
// An all-zero record names no route: such a point stays where it was made, dark.
bool has_route(const HookWork* w) { return w->record.entry_count != 0 && w->record.entries; }
const HookRouteEntry& entry_at(const HookWork* w, uint32_t i) {
  // An index past the route reads entry 0. The route must exist, so callers check has_route first;
  // hook_main does so before it runs a state.
  return w->record.entries.get()[i < w->record.entry_count ? i : 0];
}
// The table's actions and wait types outside the known ones act as 0.
uint32_t action_of(const HookRouteEntry& e) { return e.action <= 8 ? e.action : 0; }
uint16_t wait_type(const HookWork* w) { return w->record.wait_type <= 5 ? w->record.wait_type : 0; }

CharacterBlock* player_block() {
  GameObject* p = obj_player();
  return p != nullptr ? pl_block_of(p) : nullptr;
}
uint32_t lock_bits() {
  const CharacterBlock* b = player_block();
  return b != nullptr ? b->lock_flags2 : 0;
}
// These bits are how point and player keep step. The point raises the hookable bit, clears the
// start bit it has been waiting for, and raises the held bit, then waits for that one to drop.
// Without a player the write is skipped and the bits read as 0.
void lock_bits_set(uint32_t bits, bool on) {
  if (CharacterBlock* b = player_block())
    b->lock_flags2 = on ? b->lock_flags2 | bits : b->lock_flags2 & ~bits;
}
bool grabbing() {
  const CharacterBlock* b = player_block();
  return b != nullptr && (b->grab_flags & kGrabbing);
}

void sound(GameObject* o, uint32_t id) {
  if (id != 0) se_request(id, int32_t(emu::to_addr(o)), &o->position, 0, 0, 0, 0);
}
void sound_stop(GameObject* o, uint32_t id) {
  if (id != 0) se_stop(id, int32_t(emu::to_addr(o)));
}

float distance(const Vec4& a, const float* p, bool flat) {
  const float dx = p[0] - a.x, dy = flat ? 0.0f : p[1] - a.y, dz = p[2] - a.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// In the ride area the raft's position stands for the player's when brightness is measured. The
// choice of the nearest spot still uses the player's own position. With neither raft nor player
// the origin is returned.
Vec4 reference_point() {
  if (g_AreaState.area == kRideArea)
    for (GameObject* o = obj_first(5); o != nullptr; o = obj_next())
      if (o->kind == kRaftKind) return o->position;
  GameObject* p = obj_player();
  return p != nullptr ? p->position : Vec4{};
}

uint8_t entry_target(const HookWork* w) {
  if (!has_route(w)) return 0;
  // The floor of 48 keeps a point with a route from reaching brightness 0 while it roams, however
  // far the player is, since 0 would hide it.
  const uint8_t b = hook_reach_brightness(entry_at(w, hook_nearest_entry(w->record)).reach);
  return b > kFloor ? b : kFloor;
}

GameObject* companion() {
  for (GameObject* c = obj_first(1); c != nullptr; c = obj_next())
    if (c->kind == kCompanionKind && c->number == 0) return c;
  return nullptr;
}

// ---- Motion.

void wings(GameObject* o, HookWork* w) {
  // The phase moves about 243 degrees a frame and is wrapped back to at most pi, so it never grows
  // large enough to lose precision.
  w->wing_phase += kWingStep;
  while (w->wing_phase > kPi) w->wing_phase -= 2.0f * kPi;
  // The sine is shifted to run from 0 to 2, which opens the wings between 0 and about 1.22 radians
  // and never past the closed pose.
  const float c = (std::sin(w->wing_phase) + 1.0f) * kWingScale;
  Model* m = o->model.get();
  if (m == nullptr || m->binds == 0) return;
  const Vec4* binds = emu::to_ptr<const Vec4>(m->binds);
  for (uint32_t k = 0; k < 2; ++k) {
    const uint32_t j = kWingJoints[k];
    if (j >= m->joint_count) continue;
    ModelJoint* joint = model_joint(m, j);
    // The wings get opposite angles about z. The bind position is written afterwards, because the
    // matrix was made from angles alone.
    calc_rot_matrix_xyz_rad(joint->local, Vec4{0.0f, 0.0f, k == 0 ? -c : c, 0.0f});
    joint->local.row[3] = Vec4{binds[j].x, binds[j].y, binds[j].z, 1.0f};
  }
}

// A grab glides the bob to its rest height over 16 frames rather than stopping it dead. From grab
// phase 100, with 8 frames left, the phase is half of 100 plus half of 60, so 80. hook_reaction
// stores the starting phase and the count.
void bob(GameObject* o, HookWork* w) {
  if (grabbing()) {
    if (w->ease == 0.0f) {
      w->bob_phase = kBobRest;
    } else {
      w->ease -= 1.0f;
      const float t = w->ease / kEase;
      w->bob_phase = t * w->grab_phase + (1.0f - t) * kBobRest;
    }
  } else {
    w->bob_phase += 1.0f;
    if (w->bob_phase > kBobFrames) w->bob_phase = 0.0f;
  }
  // The bob moves joint 0 and not the object, so the position used for flight and distances stays
  // steady.
  if (Model* m = o->model.get(); m != nullptr && m->joint_count != 0)
    model_joint(m, 0)->local.row[3].y = kBobHeight * std::sin(w->bob_phase * kBobRate - kPi);
  wings(o, w);
}

void face(GameObject* o, HookWork* w) {
  if (w->brightness != 0) {
    if (GameObject* p = obj_player())
      obj_turn_toward_point(o, p->position.x, p->position.z, kFaceStep);
    bob(o, w);
  } else {
    o->angles.y = entry_at(w, w->index).yaw;
  }
}

Vec4& vel(GameObject* o) { return pl01_grapple_velocity(o); }

// The flight sets off along the way the model faces, not towards the target; flight_step then
// bends it round. The steer count limits how sharply it may turn at first.
void flight_start(GameObject* o, HookWork* w) {
  w->speed = 5.0f;
  w->steer = 255;
  const Model* m = o->model.get();
  const Vec4 ahead =
      m != nullptr ? m->root.row[2] : Vec4{calc_sin(o->angles.y), 0, calc_cos(o->angles.y), 0};
  vel(o) = Vec4{ahead.x * 5.0f, ahead.y * 5.0f, ahead.z * 5.0f, 0.0f};
}

Vec4 unit(const Vec4& v) {
  const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return l > 0.0f ? Vec4{v.x / l, v.y / l, v.z / l, 0.0f} : Vec4{};
}

bool flight_step(GameObject* o, HookWork* w, const float* t) {
  if (w->steer != 0) --w->steer;
  const Vec4 target{t[0], t[1], t[2], 1.0f};
  const float d = distance(o->position, t, false);
  // Arrival is reported without a last step, once the target is within one step plus 1.5 units.
  // The caller is expected to snap the point onto it through arrive.
  if (d <= w->speed + 1.5f) return true;
  // Speed climbs to 15 while the target is over 250 units away and falls to 3 within 100. In
  // between it is kept.
  if (d > 250.0f) w->speed = std::fmin(w->speed + 0.5f, 15.0f);
  if (d < 100.0f) w->speed = std::fmax(w->speed - 0.5f, 3.0f);
  const Vec4 h = unit(vel(o));
  Vec4 p{o->position.x + h.x * w->speed, o->position.y + h.y * w->speed,
         o->position.z + h.z * w->speed, 1.0f};
  Vec4 to{target.x - p.x, target.y - p.y, target.z - p.z, 0.0f};
  const Vec4 n = unit(to);
  // With the target almost straight behind, the pull would run along the line of flight and give
  // no side to turn to. The small lift gives it one.
  if (n.x * h.x + n.y * h.y + n.z * h.z < -0.98f) to.y += 0.05f;
  float l = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
  // While the steer count lasts the pull is at most 1.5 units a frame, which draws a wide curve.
  // After that it may be 30, so a point still circling its target is turned in sharply.
  const float limit = w->steer != 0 ? 1.5f : 30.0f;
  if (l > limit) l = limit;
  const Vec4 u = unit(to);
  p.x += u.x * l;
  p.y += u.y * l;
  p.z += u.z * l;
  const Vec4 step = unit(Vec4{p.x - o->position.x, p.y - o->position.y, p.z - o->position.z, 0});
  vel(o) = Vec4{step.x * w->speed, step.y * w->speed, step.z * w->speed, 0.0f};
  const Vec4 old = o->position;
  o->position.x += vel(o).x;
  o->position.y += vel(o).y;
  o->position.z += vel(o).z;
  o->angles.y = int16_t(angle_of_points(old.x, old.z, o->position.x, o->position.z));
  return false;
}

void arrive(GameObject* o, HookWork* w, const float* at) {
  o->position = Vec4{at[0], at[1], at[2], 1.0f};
  w->timer0 = w->timer1 = kSettleFrames;
}

// True once the settle has ended (state 2 taken).
bool settle(GameObject* o, HookWork* w, uint8_t from) {
  if (w->timer0 != 0) --w->timer0;
  const int32_t p = 100 * int32_t(w->timer0) / int32_t(kSettleFrames);
  // Blends from the old level to the target by the share of 20 frames left. From 128 to 48 with 10
  // frames left this gives 24 + 64 = 88. The last frame lands on the target itself, and the point
  // goes on to roam.
  w->brightness = uint8_t((entry_target(w) * (100 - p)) / 100 + (from * p) / 100);
  face(o, w);
  if (w->timer0 != 0) return false;
  o->state = kRoam;
  o->sub_state = 0;
  w->step = 0;
  return true;
}

// ---- States.

void to_state(GameObject* o, uint8_t state) {
  o->state = state;
  // The sub-state counts steps within a state, so it must restart with each change; the old number
  // would land in the middle of the new state.
  o->sub_state = 0;
}

void wait_reveal(GameObject* o, HookWork* w) {
  const RevealData* d = data_of<RevealData>(w->record.wait_data);
  if (d == nullptr) return to_state(o, kRoam);
  switch (o->sub_state) {
    case 0:
      // A reveal flag already set skips the appearance and goes straight to roaming. Otherwise the
      // hint flag must pass before the point starts to glow for the player.
      if (passed(d->reveal_flag))
        to_state(o, kRoam);
      else if (passed(d->hint_flag))
        o->sub_state = 1;
      break;
    case 1: {
      w->brightness = hook_reach_brightness(d->sphere);
      GameObject* player = obj_player();
      GameObject* sb = companion();
      // The order of these tests matters: sb06_go_to acts on the companion, so it is reached only
      // when the glow is full, the player can act and the state word has not already settled the
      // matter.
      if (w->brightness == kFull && player != nullptr && pl_can_act(player) &&
          ((state_word_a() & kCompanionCalls) || (sb != nullptr && sb06_go_to(sb, o) != 0))) {
        o->sub_state = 2;
        if (passed(d->reveal_flag)) to_state(o, kAppear);
      }
      break;
    }
    default: {
      w->brightness = kFull;
      GameObject* sb = companion();
      if (state_word_a() & kCompanionCalls) {
        game_flag_set(d->reveal_flag);
        to_state(o, kAppear);
      } else if (sb != nullptr && distance(o->position, &sb->position.x, false) < kCompanionNear) {
        // Setting the flag makes the reveal lasting: a later placement or wait finds it passed and
        // uses the route at once.
        game_flag_set(d->reveal_flag);
        sb06_follow_reset(sb);
        to_state(o, kAppear);
      }
      break;
    }
  }
}

void wait_flag(GameObject* o, HookWork* w) {
  const uint32_t* flag = data_of<uint32_t>(w->record.wait_data);
  if (o->sub_state > 1) return;
  if (flag == nullptr || passed(*flag)) {
    if (flag != nullptr && *flag != 0) game_flag_set(*flag);
    // Sub-state 1 shows that the flag was still missing on an earlier frame, so its change is
    // played as an appearance. A flag found set on the first look leads to roaming without one.
    to_state(o, o->sub_state == 1 ? kAppear : kRoam);
  } else {
    o->sub_state = 1;
  }
}

Mat4& model_matrix(GameObject* o) { return o->model.get()->root; }

// Brings each axis to a length of one over the given scale, so that an enemy scaled by 2 gets axes
// of 0.5. A scale of 0 counts as 1 to avoid the division. Called with a scale of 1, it leaves
// plain unit axes.
void normalise_axes(Mat4& m, const Vec4& scale) {
  const float s[3] = {scale.x, scale.y, scale.z};
  for (int r = 0; r < 3; ++r) {
    const Vec4 u = unit(m.row[r]);
    const float k = s[r] != 0.0f ? 1.0f / s[r] : 1.0f;
    m.row[r] = Vec4{u.x * k, u.y * k, u.z * k, 0.0f};
  }
}

// The enemy that carries the point, while it is still the object seen when it took it.
ActorObject* carrier(HookWork* w) {
  GameObject* e = w->carrier.get();
  if (e == nullptr || !obj_is_valid(e) || e->class_id != w->carrier_class ||
      e->kind != w->carrier_kind)
    return nullptr;
  return static_cast<ActorObject*>(e);
}

void wait_carried(GameObject* o, HookWork* w) {
  const CarrierData* d = data_of<CarrierData>(w->record.wait_data);
  Model* m = o->model.get();
  if (d == nullptr) return to_state(o, kRoam);
  switch (o->sub_state) {
    case 0:
      if (stageobj_enemy_set_defeated(d->set_id))
        to_state(o, kRoam);
      else
        o->sub_state = 1;
      break;
    case 1: {
      GameObject* e = stageobj_enemy_by_defeat_id(d->set_id);
      // An enemy that has not been made yet, or has no model, is looked for again on the next
      // frame.
      if (e == nullptr || e->model.get() == nullptr || m == nullptr) break;
      model_joint_attach_rotated(m, 0, e->model.get(), d->joint, d->offset[0], d->offset[1],
                                 d->offset[2], d->angles[0], d->angles[1], d->angles[2]);
      static_cast<ActorObject*>(e)->actor_flag_word |= kCarriedByEnemy;
      if (d->dim == 1) w->brightness = kCarriedDim;
      w->carrier = e;
      // Class and kind go beside the pointer for carrier, which compares them and so does not
      // mistake another sort of object in the same slot for the enemy.
      w->carrier_class = e->class_id;
      w->carrier_kind = e->kind;
      o->sub_state = 2;
      break;
    }
    default: {
      ActorObject* e = carrier(w);
      if (e != nullptr && e->hp >= 0) {
        if (m != nullptr) normalise_axes(model_matrix(o), e->scale);
        break;
      }
      // The enemy is gone: the point drops off where it hangs.
      if (m != nullptr) {
        for (uint32_t i = 0; i < 4 && i < m->part_count; ++i)
          model_part(m, i)->flags &= ~kPartHidden;
        normalise_axes(model_matrix(o), Vec4{1, 1, 1, 0});
        if (m->joint_count != 0) {
          // The world position has to be read while the joint still hangs on the enemy. The lines
          // after it cut the parent and clear the local matrix, after which the object's own
          // position places the point.
          o->position = model_world_matrix(m, 0)->row[3];
          ModelJoint* j = model_joint(m, 0);
          j->parent_matrix = 0;
          j->parent = 0xff;
          j->angles[0] = j->angles[1] = j->angles[2] = 0;
          j->local.row[3] = Vec4{0, 0, 0, 1};
        }
      }
      o->position.w = 1.0f;
      w->carrier = nullptr;
      to_state(o, kAppear);
      break;
    }
  }
}

void wait_hidden_parts(GameObject* o, HookWork* w) {
  const HiddenPartsData* d = data_of<HiddenPartsData>(w->record.wait_data);
  // The point shines at full strength while it waits. Its parts 2 and 3 were hidden when it was
  // placed and come back once the flag passes.
  w->brightness = kFull;
  if (d == nullptr || passed(d->flag)) {
    if (Model* m = o->model.get())
      for (uint32_t i = 2; i < 4 && i < m->part_count; ++i) model_part(m, i)->flags &= ~kPartHidden;
    to_state(o, o->sub_state == 1 ? kAppear : kRoam);
  } else {
    o->sub_state = 1;
  }
}

void wait(GameObject* o, HookWork* w) {
  switch (wait_type(w)) {
    case 1:
      return wait_reveal(o, w);
    // Types 2 and 4 wait in the same way and differ only in where sobj5_1e_place first puts the
    // point.
    case 2:
    case 4:
      return wait_flag(o, w);
    case 3:
      return wait_carried(o, w);
    case 5:
      return wait_hidden_parts(o, w);
    default:
      return to_state(o, kRoam);
  }
}

void appear(GameObject* o, HookWork* w) {
  const HookRouteEntry& first = entry_at(w, 0);
  switch (o->sub_state) {
    case 0:
      vel(o) = Vec4{0.0f, 12.0f, 0.0f, 0.0f};
      o->angles.x = o->angles.z = 0;
      w->brightness = kAppearLevel;
      sound(o, kAppearSound);
      o->sub_state = 1;
      break;
    case 1:
      // The leap starts at 12 and loses 0.5 a frame, so it tops out after 24 frames, 138 units
      // higher. The flight begins from there.
      vel(o).y -= 0.5f;
      o->position.y += vel(o).y;
      if (vel(o).y <= 0.0f) {
        flight_start(o, w);
        o->sub_state = 2;
      }
      break;
    case 2:
      bob(o, w);
      // The first flight goes to entry 0 whichever spot is nearest; roaming picks the nearest one
      // afterwards.
      if (flight_step(o, w, first.rest)) {
        arrive(o, w, first.rest);
        o->sub_state = 3;
      }
      break;
    default:
      if (entry_target(w) == kFull) {
        w->timer0 = 1;  // the settle ends at once
      }
      settle(o, w, kFull);
      break;
  }
}

void roam(GameObject* o, HookWork* w) {
  w->brightness = entry_target(w);
  const uint32_t nearest = hook_nearest_entry(w->record);
  switch (o->sub_state) {
    case 0: {
      const uint8_t was = w->index;
      // The spot is fixed for the whole flight. If another becomes the nearest on the way or at
      // rest, sub-state 0 runs again and starts a new flight. The sound plays only when the spot
      // really changed, not when the point returns to the same one.
      w->index = uint8_t(nearest);
      flight_start(o, w);
      o->sub_state = 1;
      if (w->index != was) sound(o, kRoamSound);
      break;
    }
    case 1:
      bob(o, w);
      if (nearest != w->index) {
        o->sub_state = 0;
      } else if (flight_step(o, w, entry_at(w, w->index).rest)) {
        sound_stop(o, kRoamSound);
        o->sub_state = 2;
      }
      break;
    default: {
      if (nearest != w->index) {
        o->sub_state = 0;
        break;
      }
      face(o, w);
      const CharacterBlock* b = player_block();
      // While the player is throwing at or holding this very point, it stays ready even if its
      // brightness has dropped below full.
      const bool aimed = b != nullptr &&
                         ((b->grab_flags & kGrabbing) || (b->lock_flags2 & kThrowing)) &&
                         b->lockon_target.get() == o;
      w->hook_ready = aimed ? 1 : (w->brightness == kFull ? 1 : 0);
      break;
    }
  }
}

// The hooked actions' sub-states: 0 the hook, then the action's own, then the return.
enum : uint8_t { kHook, kAct1, kAct2, kAct3, kAct4, kReturn = 10, kReturnFly, kReturnSettle };

void move_begin(GameObject* o, HookWork* w, const MoveData* d) {
  // A missing or non-positive frame count becomes 1 so the division holds, and missing data aims
  // at the present position, which gives no movement. A way of 300 units in 60 frames makes 5 a
  // frame.
  const int32_t frames = d != nullptr && d->frames > 0 ? d->frames : 1;
  const float f = float(frames);
  const float* to = d != nullptr ? d->to : &o->position.x;
  vel(o) = Vec4{(to[0] - o->position.x) / f, (to[1] - o->position.y) / f,
                (to[2] - o->position.z) / f, 0.0f};
  w->timer0 = uint16_t(frames);
  w->move_frames = w->move_total = uint16_t(frames);
}

// Bobbing until the player starts the move.
bool started(GameObject* o, HookWork* w) {
  bob(o, w);
  return (lock_bits() & kMoveStart) != 0;
}

// The move's start bit handed back, then 16 slowing frames from `next` on.
void brake_from(GameObject* o, HookWork* w, uint8_t next) {
  lock_bits_set(kMoveStart, false);
  w->timer0 = kBrakeFrames;
  o->sub_state = next;
}

// Still (bobbing) while the player's move holds the point.
void held(GameObject* o, HookWork* w, uint8_t next) {
  bob(o, w);
  if (!(lock_bits() & kMoveHeld)) brake_from(o, w, next);
}

// One of the 16 slowing frames; after the last the point returns.
void brake(GameObject* o, HookWork* w) {
  if (w->timer0 != 0) --w->timer0;
  // The factor runs from 15/16 down to 0, which adds up to 7.5 full steps: at 5 units a frame the
  // point glides another 37.5 units before it turns back.
  const float k = float(w->timer0) / float(kBrakeFrames);
  o->position.x += vel(o).x * k;
  o->position.y += vel(o).y * k;
  o->position.z += vel(o).z * k;
  if (w->timer0 == 0) o->sub_state = kReturn;
}

void hooked(GameObject* o, HookWork* w) {
  const HookRouteEntry& e = entry_at(w, w->index);
  const uint32_t action = action_of(e);
  const uint32_t id = kActionSounds[action];
  // Action 3 has its move at the start of its data, while actions 2 and 4 have it after three
  // words, hence the 12 bytes. For the other actions the pointer stays null.
  const MoveData* move = action == 3                  ? data_of<MoveData>(e.action_data)
                         : action == 2 || action == 4 ? data_of<MoveData>(e.action_data, 12)
                                                      : nullptr;
  // The first step and the three return steps are shared by the actions and leave the function
  // here. Other sub-states fall through to the action's own steps below.
  switch (o->sub_state) {
    case kHook:
      w->brightness = kFull;
      face(o, w);
      w->hook_ready = 0;
      o->sub_state = kAct1;
      return;
    case kReturn:
      if (action != 4) w->brightness = kFloor;
      // The player may have been carried far off, so the nearest spot is looked up again and the
      // return flight need not lead to the spot where the hook took hold.
      w->index = uint8_t(hook_nearest_entry(w->record));
      flight_start(o, w);
      if (action <= 1 || action >= 5) sound(o, id);
      o->sub_state = kReturnFly;
      [[fallthrough]];
    case kReturnFly:
      bob(o, w);
      if (flight_step(o, w, entry_at(w, w->index).rest)) {
        arrive(o, w, entry_at(w, w->index).rest);
        sound_stop(o, id);
        o->sub_state = kReturnSettle;
      }
      return;
    case kReturnSettle:
      settle(o, w, action == 4 ? kFull : kFloor);
      return;
    default:
      break;
  }
  switch (action) {
    case 2:
      if (o->sub_state == kAct1) {
        if (!started(o, w)) return;
        move_begin(o, w, move);
        sound(o, id);
        o->sub_state = kAct2;
      } else if (o->sub_state == kAct2) {
        o->position.x += vel(o).x;
        o->position.y += vel(o).y;
        o->position.z += vel(o).z;
        if (w->timer0 != 0) --w->timer0;
        // In action 2 the point moves itself, one step a frame until the timer is out, and then
        // gives the start bit back and slows down.
        if (w->timer0 == 0) brake_from(o, w, kAct3);
      } else {
        brake(o, w);
      }
      return;
    case 3:
      if (o->sub_state == kAct1) {
        if (!started(o, w)) return;
        vel(o) = Vec4{0.0f, -6.0f, 0.0f, 0.0f};
        sound(o, id);
        o->sub_state = kAct2;
      } else if (o->sub_state == kAct2) {
        // The point first dips under the pull: steps of -5, -4, -3, -2 and -1 take it 15 units
        // down. When the speed turns positive the move begins, measured from the lowered position.
        vel(o).y += 1.0f;
        if (vel(o).y <= 0.0f) {
          o->position.y += vel(o).y;
          return;
        }
        // The held bit must be up before the next frame, because held takes a cleared bit as the
        // end of the player's move and would brake at once.
        lock_bits_set(kMoveHeld, true);
        move_begin(o, w, move);
        o->sub_state = kAct3;
      } else if (o->sub_state == kAct3) {
        held(o, w, kAct4);
      } else {
        brake(o, w);
      }
      return;
    case 4:
      if (o->sub_state == kAct1) {
        if (!started(o, w)) return;
        // Action 4 is the held move without the dip: the point stays in place until the player's
        // side is finished, then brakes with the speed worked out here.
        lock_bits_set(kMoveHeld, true);
        move_begin(o, w, move);
        w->step = 1;
        sound(o, id);
        o->sub_state = kAct2;
      } else if (o->sub_state == kAct2) {
        held(o, w, kAct3);
      } else {
        brake(o, w);
      }
      return;
    default:
      w->brightness = kFull;
      bob(o, w);
      // The plain actions have no move of their own: the point bobs in place until the grab ends.
      if (!grabbing()) o->sub_state = kReturn;
      return;
  }
}

// ---- Callbacks.

void hook_ready_step(GameObject* o) {
  HookWork* w = work_of(o);
  if (w == nullptr) return;
  o->step = w->brightness == kFull ? kFull : 0;  // the light sprite's strength
  HitVolume* v = o->hit_volume_count != 0 ? o->hit_volumes[0].get() : nullptr;
  if (v != nullptr) {
    // For 8 frames after a hit the volume stays off, so one throw is not taken twice.
    if (o->countdown != 0) {
      --o->countdown;
      v->active = 0;
    } else {
      v->active = w->hook_ready;
    }
    // This comes after the ready value so that a finished point or one without a route cannot be
    // hooked, even if the value was left set.
    if (done(w) || !has_route(w)) v->active = 0;
    if (v->active) lock_bits_set(kHookable, true);
  }
  hit_volume_update(o);
}

void hook_reaction(GameObject* o) {
  HookWork* w = work_of(o);
  if (w == nullptr || obj_hit_receive(o) == 0) return;
  // The guard starts before the grab is decided, so a refused hit also switches the volume off for
  // its 8 frames.
  o->countdown = kHitGuard;
  if (done(w) || !has_route(w)) return;
  GameObject* player = obj_player();
  if (player == nullptr || !pl_grab_allowed(player, o, true)) return;
  const HookRouteEntry& e = entry_at(w, w->index);
  // The entry is stored before the grab starts, since the chain character reads it from the head
  // of the work.
  w->entry = &e;
  if (pl_grab_start(player, o, 0, uint8_t(e.action), nullptr, nullptr, 0, 0) == 0) return;
  // The bob's phase is kept at the moment of the grab as the starting point of the ease in bob. A
  // grab that did not start has returned above and leaves phase and state alone.
  w->grab_phase = w->bob_phase;
  w->ease = kEase;
  o->state = kHooked;
  o->sub_state = 0;
  w->step = 0;
}

// ---- Kind routines.

void hook_init(GameObject* o) {
  o->flags |= kCameraTest;
  o->frame_hook = obj_code_register(hook_ready_step);
  o->hit_reaction = obj_code_register(hook_reaction);
  Model* m = o->model.get();
  if (m != nullptr) m->bound_centre = emu::to_addr(&m->root.row[3]);
  if (o->hit_volume_count != 0) {
    const Vec4 origin{0.0f, 0.0f, 0.0f, 1.0f};
    hit_volume_setup(o, 0, 1, 1, nullptr, kVolumeRadius, &origin, kVolumeRadius, &origin, 0,
                     kVolumeFlags);
  }
  if (HookWork* w = work_of(o)) {
    // The record was written when the point was placed, so it is carried over the reset of the
    // work; otherwise the point would lose its route and wait data.
    const HookPointRecord record = w->record;
    *w = HookWork{};
    w->record = record;
    w->steer = 255;
  }
  if (m != nullptr)
    for (uint32_t j : kWingJoints)
      if (j < m->joint_count) model_joint(m, j)->angles[0] = model_joint(m, j)->angles[2] = 0;
  if (EffectInstance* e = effect_create(kLightSprite, kLightCategory)) {
    e->owner = o;
    e->update = effect_routine_id(ascr_e00_bone_sprite_update);
    e->draw = effect_routine_id(ascr_e00_bone_sprite_draw);
  }
  if (m != nullptr) model_hide_group(m, 1);
  o->countdown = 0;
  o->state = o->sub_state = o->parameter = o->step = 0;
  o->target_class = kLockable;
  o->routine = kRoutineMain;
}

void hook_main(GameObject* o) {
  HookWork* w = work_of(o);
  if (w == nullptr) return;
  Model* m = o->model.get();
  if (m != nullptr)
    m->flags =
        game_flag_test(kHiddenFlag) ? m->flags | kModelFlagHidden : m->flags & ~kModelFlagHidden;
  // A finished point and one without a route run no state at all. Brightness 0 then sends them
  // through the branch below that hides them.
  if (done(w) || !has_route(w)) {
    w->brightness = 0;
    w->hook_ready = 0;
  } else {
    switch (o->state) {
      case kWait:
        wait(o, w);
        break;
      case kAppear:
        appear(o, w);
        break;
      case kRoam:
        roam(o, w);
        break;
      case kHooked:
        hooked(o, w);
        break;
      default:
        break;
    }
  }
  if (w->brightness == 0) {
    o->flags &= ~kVisible;
    // Resetting the phase lets the point start from its middle height when it shows again.
    w->bob_phase = kBobRest;
    w->ease = 0.0f;
    o->target_class = 0;
    return;
  }
  o->flags |= kVisible;
  if (m != nullptr) {
    for (uint32_t i = 2; i < 4 && i < m->part_count; ++i) model_part_set_alpha_ref(m, i, 1);
    model_set_alpha_blend_all(m, 0x64, kFull);
  }
  o->target_class = kLockable;
}

}  // namespace

uint8_t hook_reach_brightness(const float (&s)[4]) {
  if (state_word_b() & kEventFreeze) return 0;
  // The fourth value holds two things: its size is the reach and a negative sign asks for a
  // distance without height. Past the reach the light fades over 150 units: with a reach of 200, a
  // distance of 275 gives 64 and one over 350 gives 0.
  const float r = std::fabs(s[3]);
  const float d = distance(reference_point(), s, s[3] < 0.0f);
  if (d < r) return kFull;
  if (d > r + kFade) return 0;
  return uint8_t(int32_t(float(kFull) * (1.0f - (d - r) / kFade)));
}

uint32_t hook_nearest_entry(const HookPointRecord& record) {
  const HookRouteEntry* entries = record.entries.get();
  GameObject* p = obj_player();
  if (entries == nullptr || p == nullptr) return 0;
  uint32_t best = 0;
  float best_d = 0.0f;
  for (uint32_t i = 0; i < record.entry_count; ++i) {
    const HookRouteEntry& e = entries[i];
    float d = distance(p->position, e.reach, e.reach[3] < 0.0f);
    // An action 7 spot can also be reached from its far end, so beyond its own reach it is ranked
    // by the distance to the far point instead.
    if (action_of(e) == 7 && d > std::fabs(e.reach[3]))
      if (const FarPointData* far = data_of<FarPointData>(e.action_data))
        d = distance(p->position, far->point, far->full == 0);
    // The strict comparison keeps the earlier entry when two are equally near, so the choice does
    // not flicker between them.
    if (i == 0 || d < best_d) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

void sobj5_1e_run(GameObject* o) { sobj_kind_run(o, hook_init, hook_main); }

void sobj5_1e_place(GameObject* o, const void* bytes) {
  HookWork* w = o != nullptr ? work_of(o) : nullptr;
  if (w == nullptr || bytes == nullptr) return;
  // The bytes must be a complete record. Copying it here, ahead of hook_init, lets the wait data
  // decide the starting place. When the wait is already over, or nothing to stand on is found, the
  // point starts at its first spot.
  std::memcpy(&w->record, bytes, sizeof w->record);
  const HookPointRecord& r = w->record;
  const uint16_t type = wait_type(w);
  if (type == 1) {
    if (const RevealData* d = data_of<RevealData>(r.wait_data);
        d != nullptr && !passed(d->reveal_flag)) {
      o->position = Vec4{d->x, d->y, d->z, 1.0f};
      o->angles.y = int16_t(d->yaw);
      return;
    }
  } else if (type == 2) {
    const uint32_t* flag = data_of<uint32_t>(r.wait_data);
    // The point starts on the pickup named by the low 16 bits of the flag, as long as that flag
    // has not passed.
    GameObject* pickup = flag != nullptr && !passed(*flag)
                             ? pickup_object_find(&g_MapTriggers, *flag & 0xffff)
                             : nullptr;
    if (pickup != nullptr) {
      o->position = pickup->position;
      o->angles.y = pickup->angles.y;
      return;
    }
  } else if (type == 4) {
    const uint32_t* flag = data_of<uint32_t>(r.wait_data);
    // Looks for the stage object whose first trigger key is the awaited flag and takes over its
    // position and heading.
    if (flag != nullptr && !passed(*flag))
      for (GameObject* s = obj_first(5); s != nullptr; s = obj_next())
        if (static_cast<ActorObject*>(s)->trigger_keys[0] == *flag) {
          o->position = s->position;
          o->angles.y = s->angles.y;
          return;
        }
  } else if (type == 5) {
    const HiddenPartsData* d = data_of<HiddenPartsData>(r.wait_data);
    if (d != nullptr && !passed(d->flag)) {
      // Counterpart of wait_hidden_parts, which shows these two parts again.
      if (Model* m = o->model.get())
        for (uint32_t i = 2; i < 4 && i < m->part_count; ++i)
          model_part(m, i)->flags |= kPartHidden;
      o->position = Vec4{d->x, d->y, d->z, 1.0f};
      o->angles = AngleVec{d->angles[0], d->angles[1], d->angles[2]};
      return;
    }
  }
  if (!has_route(w)) return;  // no route: it stays where it was made
  const HookRouteEntry& first = entry_at(w, 0);
  o->position = Vec4{first.rest[0], first.rest[1], first.rest[2], 1.0f};
  o->angles.y = first.yaw;
}

int32_t sobj5_1e_flag_test(GameObject* o) {
  // Class and kind are compared before the work is read, because another kind's work has a
  // different layout. Other objects, and null, answer 0.
  const bool hook = o != nullptr && o->class_id == kGrappleClass && o->kind == kGrappleKind;
  const HookWork* w = hook ? work_of(o) : nullptr;
  return w != nullptr && done(w) ? 1 : 0;
}
