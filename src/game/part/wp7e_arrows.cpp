// The arrow volleys of areas 0xA02 and 0xC0D (part kind 0x7e): invisible spawners out of sight
// (variant 0) shoot arrows (variant 1) that fly a low arc aimed near the player, strike the
// player, ride a barricade for a moment, or glance off a wall or a guard and drop.
#include "game/part/wp7e_area_spawn.h"

#include <cmath>

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion_services.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/object/collision_world.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/part/wp_trap_util.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"

using namespace wptrap;

namespace {

constexpr uint8_t kKind = 0x7e;
constexpr uint8_t kSpawner = 0, kArrow = 1;
constexpr uint8_t kFlying = 0, kStuck = 1, kDropping = 2;

// A spawner's frames between arrows, flight time in frames, trigger range and place. A range of 0
// turns off the distance test in may_shoot, as it does in all the records below; reserved is not
// read.
struct Placement {
  uint32_t interval;
  uint32_t flight;
  float range;
  uint32_t reserved;
  Vec4 position;
};
// Stands in the interval field of a list's last record. wp7e_area_spawn has no other bound, so a
// list without it would be read past its end.
constexpr uint32_t kListEnd = 0xffffffff;
// List A serves every area but 0xC0D; list C (area 0xC0E) holds the same records.
constexpr Placement kListA[] = {
    {120, 300, 0, 0, {2815, 710, -274, 1}},
    {90, 300, 0, 0, {3467, 1024, -278, 1}},
    {110, 300, 0, 0, {3984, 1058, -291, 1}},
    {90, 300, 0, 0, {4659, 854, -194, 1}},
    {100, 300, 0, 0, {5359, 742, -193, 1}},
    {90, 300, 0, 0, {6048, 689, -249, 1}},
    {120, 300, 0, 0, {6976, 481, 201, 1}},
    {100, 300, 0, 0, {3215, 1656, -262, 1}},
    {kListEnd, 0, 0, 0, {}},
};
constexpr Placement kListB[] = {
    {120, 300, 0, 0, {5483, 510, -274, 1}},
    {90, 300, 0, 0, {5960, 824, -278, 1}},
    {110, 300, 0, 0, {6077, 858, -291, 1}},
    {90, 300, 0, 0, {6281, 654, -194, 1}},
    {100, 250, 0, 0, {6577, 542, -193, 1}},
    {90, 220, 0, 0, {7004, 489, -249, 1}},
    {120, 300, 0, 0, {7343, 481, -249, 1}},
    {100, 240, 0, 0, {6569, 956, -262, 1}},
    {kListEnd, 0, 0, 0, {}},
};
constexpr const Placement* kListC = kListA;

constexpr uint32_t kFlightSounds[3] = {0x1406080f, 0x1506080f, 0x1606080f};
constexpr uint32_t kWallSounds[3] = {0x1706080f, 0x1806080f, 0x1906080f};
constexpr uint32_t kStickSound = 0x1a06080f;
constexpr uint32_t kFollow = 4;

constexpr AttackRecord kArrowTable[] = {{0, 5, 30, 8, 20, 0, 1, 1, 1, 0x2a000202, 0, 0x10},
                                        kAttackEnd};

constexpr uint16_t kAreaRaft = 0xa02, kAreaWood = 0xc0d, kAreaWoodEnd = 0xc0e;
constexpr uint32_t kRaftHalt = 3082;
constexpr float kWoodStart = 7000.0f;
constexpr float kArmGround = 500.0f, kArmHeight = 300.0f;
constexpr float kLowest = 200.0f;
constexpr float kLiftScale = 0.04f;
constexpr int32_t kPitchUp = 3024, kPitchDown = 900;
constexpr uint32_t kWallMask = 0x10000000, kFloorMask = 0x1;
constexpr float kNose = 90.0f;
constexpr uint32_t kGuarded = 0x8;
constexpr uint8_t kBarricadeClass = 5, kBarricadeKind = 0xda;
constexpr uint16_t kStickFrames = 60;
constexpr uint16_t kHideAfter = 4;
constexpr uint16_t kDropFrames = 60;
constexpr int16_t kDropRoll = 16;
constexpr uint16_t kFlagShown = kObjVisible;
constexpr uint16_t kFlagAway = kObjHidden;
constexpr float kCullRadius = 30.0f;
constexpr uint8_t kTrailType = 5;

ArrowWork* work(PartObject* p) { return reinterpret_cast<ArrowWork*>(p->extra_work.get()); }

void arrow_end(PartObject* p) {
  p->flags &= uint16_t(~kFlagShown);
  part_go_routine(p, kRoutineEnd);
}

// The flight sound is keyed by the arrow's address, so stopping one arrow's sound leaves the
// others playing.
void stop_flight(PartObject* p, const ArrowWork* w) {
  se_stop(w->flight_sound, int32_t(emu::to_addr(p)));
}

float ground_distance(const Vec4& a, const Vec4& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// The arrow's nose ahead of a point: (0, 0, 90) turned by its angles.
Vec4 nose_from(const PartObject* p, const Vec4& at) {
  Mat4 m{};
  calc_rot_matrix_zxy(m, p->angles);
  Vec4 v{};
  Vu0ApplyMatrix(v, m, Vec4{0, 0, kNose, 0});
  return Vec4{at.x + v.x, at.y + v.y, at.z + v.z, 1.0f};
}

// ---- The spawner.

bool may_shoot(const ArrowWork* w, const PartObject* p) {
  // A missing player blocks shooting in area 0xC0D and wherever a range is set, but not elsewhere.
  // In 0xC0D the spawners stay silent until the player's z reaches 7000.
  const GameObject* player = obj_player();
  if (g_AreaState.area == kAreaRaft && game_flag_test(kRaftHalt)) return false;
  if (g_AreaState.area == kAreaWood && (player == nullptr || player->position.z < kWoodStart))
    return false;
  if (w->trigger_range != 0.0f &&
      (player == nullptr || !(ground_distance(player->position, p->position) < w->trigger_range)))
    return false;
  return true;
}

void shoot(PartObject* spawner, const ArrowWork* sw) {
  PartObject* a = part_spawn(nullptr, kKind, 0, 0, 0, kCreateBuildModel);
  if (a == nullptr) return;
  ArrowWork* w = work(a);
  if (w == nullptr) {
    part_go_routine(a, kRoutineFree);
    return;
  }
  a->sub = kArrow;
  // The start is kept apart from the position because flight() works out each position afresh from
  // it.
  a->position = w->arrow_start = spawner->position;
  // The flight time is the one setting handed over; aim() fills in the rest on the arrow's first
  // step. armed is not written and is relied on to start at 0.
  w->flight_time = sw->flight_time;
}

void spawner_step(PartObject* p, ArrowWork* w) {
  if (p->state != 0) return;
  if (p->fade != 0) {
    --p->fade;
    return;
  }
  // fade stays 0 while shooting is blocked, so an arrow leaves on the first frame the condition
  // holds. With an interval of 120, shots in a row come 121 frames apart.
  if (!may_shoot(w, p)) return;
  p->fade = uint16_t(w->arrow_interval);
  shoot(p, w);
}

// ---- The arrow.

// Whether the raft's moving group carries the background this frame.
bool raft_moving() {
  const CollisionWorld* world = collision_world_get();
  if (world == nullptr) return false;
  for (const CollisionGroupMove& g : world->groups)
    if (g.group == 0 && g.moving && (g.delta.x != 0.0f || g.delta.z != 0.0f)) return true;
  return false;
}

uint32_t sound_of(const uint32_t (&table)[3]) {
  // The draw has four outcomes for three sounds; 3 falls back to the first, which is therefore
  // twice as likely as either of the others.
  const uint32_t n = rand_int32() & 3;
  return table[n == 3 ? 0 : n];
}

// Runs once, on the first flight step, and fixes the whole path: later movement of the player does
// not bend it. The sub_state set here keeps it from running again.
void aim(PartObject* p, ArrowWork* w) {
  p->sub_state = 1;
  p->fade = 0;
  const float r1 = rand_float(), r2 = rand_float();
  const float dx = (r1 - 0.5f) * 300.0f;
  float dz = 0.0f;
  if (g_AreaState.area == kAreaRaft)
    dz = raft_moving() ? -(r2 * 500.0f) - 1500.0f : -(r2 * 500.0f);
  else
    dz = -(r2 * 300.0f);
  const GameObject* player = obj_player();
  const Vec4 pl = player != nullptr ? part_joint0_point(player) : p->position;
  const Vec4 g = part_joint0_point(p);
  // d is the ground distance to a point scattered around the player: up to 150 either way in x,
  // and in z shifted by up to -300, or -500 on the raft, with a further -1500 while the raft
  // moves.
  const float ex = g.x + dx - pl.x, ez = g.z - (pl.z + dz);
  const float d = std::sqrt(ex * ex + ez * ez);
  // Avoids a division by zero for an arrow with no flight time.
  const float n = float(w->flight_time != 0 ? w->flight_time : 1);
  w->fall_base = 2.0f * d / n;
  w->run_speed = d / n;
  // This lift brings the arc back down after n frames. For n = 300 and equal heights it is 150:
  // the arrow peaks at t = 150, 450 above its start after kLiftScale, and is level with the start
  // again at t = 300.
  w->lift = n / 2.0f - (g.y - pl.y) / n;
  // The heading points at the player and not at the scattered point, so the scatter changes the
  // arrow's speed and leaves its direction alone.
  p->angles.y = int16_t(obj_angle_to_point(p, pl.x, pl.z));
  w->flight_sound = sound_of(kFlightSounds);
  w->impact_sound = sound_of(kWallSounds);
  sound_at(w->flight_sound, p->position);
}

// Hit volumes come from a shared pool, so an arrow takes one only when it is within 500 of the
// player on the ground and 300 in height. Until then armed stays 0 and flight() tries again each
// frame.
void arm(PartObject* p, ArrowWork* w) {
  const GameObject* player = obj_player();
  if (player == nullptr) return;
  if (!(ground_distance(player->position, p->position) < kArmGround) ||
      !(std::fabs(player->position.y - p->position.y) < kArmHeight))
    return;
  if (hit_volume_attach(p, 1) != 0) return;  // the pool is short: again next frame
  w->armed = 1;
  const Vec4 tip{0, 0, 54, 1};
  // The volume sits 54 ahead of joint 0 with radius 32 and follows that joint's frame.
  part_volume_setup(p, {0, 1, 1, tip, 32, tip, 32, 2, 0}, part_joint_frame(p, 0));
  p->attack_table = part_table_copy(kArrowTable);
  p->attack_found = part_attack_load(p, &p->attack, p->attack_table.get(), 0) ? 1 : 0;
  part_volume_set(p, 0, true);
}

// The pitch of a step: down the slope of its height against its ground run. A step straight up
// or down takes the steepest pitch; one that does not move keeps the pitch it had.
int16_t pitch_of(float dy, float dh, int16_t previous) {
  // These two tests keep dy / dh within -1 to 1, which asin needs, and leave a zero dh for the
  // next line only when dy is 0 too.
  if (dy > dh) return int16_t(kPitchUp);
  if (dy < -dh) return int16_t(kPitchDown);
  if (dh == 0.0f) return previous;
  constexpr float kPi = 3.14159265f;
  // 4096 units make a full turn, and the mask wraps negative angles into 0 to 4095. A rise of half
  // the ground run gives -341, stored as 3755; the same fall gives 341.
  return int16_t(int32_t(-std::asin(dy / dh) * 2048.0f / kPi) & 0xfff);
}

// The object the arrow struck, while it is still there.
GameObject* struck_of(const PartObject* p) {
  GameObject* s = p->struck.get();
  return s != nullptr && obj_is_valid(s) ? s : nullptr;
}
// A struck object in this condition cannot carry the arrow: it is ending, or it has no model whose
// joint could be followed.
bool struck_ending(const GameObject* s) {
  return s->routine == kRoutineEnd || s->routine == kRoutineFree || s->model.get() == nullptr;
}

void flight(PartObject* p, ArrowWork* w) {
  if (p->sub_state == 0) aim(p, w);
  if (w->armed == 0) arm(p, w);
  // Ends an arrow that met nothing on its way down. The looping sound has to be stopped here,
  // because no later step would do it.
  if (p->position.y < kLowest) {
    p->flags &= uint16_t(~kFlagShown);
    part_go_routine(p, kRoutineEnd);
    hit_volume_deactivate_all(p);
    stop_flight(p, w);
    return;
  }
  const Vec4 before = p->position;
  // fade is the flight's clock and is raised before use, so the first step already moves the arrow
  // to t = 1.
  const float t = float(++p->fade);
  const Vec4 run = turn_y(Vec4{0, 0, w->run_speed * t, 0}, p->angles.y);
  p->position.x = w->arrow_start.x + run.x;
  p->position.z = w->arrow_start.z + run.z;
  // Computed from the start point and the clock instead of added up, so rounding does not build up
  // over the flight.
  p->position.y = w->arrow_start.y + (t * w->lift - std::floor(t * t / 2.0f)) * kLiftScale;
  p->position.w = 1.0f;
  p->angles.x =
      pitch_of(p->position.y - before.y, ground_distance(p->position, before), p->angles.x);

  Vec4 hit{}, normal{};
  // The wall test covers the 90 units ahead of where the arrow stood before this step, using the
  // pitch just computed. It comes before the hit test, so a wall wins when both happen in one
  // frame.
  if (part_segment_hit(nose_from(p, before), before, kWallMask, &hit, &normal)) {
    p->state = kDropping;
    p->sub_state = 0;
    fx00_spawn_sparks_dir(hit, normal);
    sound_at(w->impact_sound, hit);
    stop_flight(p, w);
    return;
  }
  if (p->hits_dealt != 0 && p->hits_taken == 0) {
    stop_flight(p, w);
    // A guarded hit switches the volume off, so the falling arrow cannot strike again.
    if (p->struck_volume_flags & kGuarded) {
      p->state = kDropping;
      p->sub_state = 0;
      hit_volume_deactivate_all(p);
      return;
    }
    // stuck() picks up at sub_state 2, its set-up step, on the next update.
    p->state = kStuck;
    p->sub_state = 2;
    const GameObject* s = struck_of(p);
    if (s == nullptr || struck_ending(s)) arrow_end(p);
    sound_at(kStickSound, p->position);
    return;
  }
  sound_at(w->flight_sound, p->position, kFollow, p);
}

void stuck(PartObject* p, ArrowWork* w) {
  GameObject* s = struck_of(p);
  if (p->sub_state == 2) {
    p->sub_state = 3;
    p->fade = kStickFrames;
    w->timer1 = 0;
    part_volume_set(p, 0, false);
    // Only a barricade carries the arrow, at a random spot 25 to either side and 80 to 120 up from
    // its joint 0. After striking anything else, the player included, the arrow is hidden and ends
    // at once.
    if (s != nullptr && s->class_id == kBarricadeClass && s->kind == kBarricadeKind) {
      w->stick_joint = 0;
      const float x = rand_float(), y = rand_float();
      w->stick_offset = Vec4{(x - 0.5f) * 50.0f, y * 40.0f + 80.0f, -35.0f, 0};
    } else {
      p->flags = uint16_t((p->flags & ~kFlagShown) | kFlagAway);
      part_go_routine(p, kRoutineEnd);
      return;
    }
  } else if (p->sub_state == 3) {
    if (s == nullptr) {
      arrow_end(p);
      return;
    }
    // The joint 0 point stands in when the joint has no frame.
    const Vec4 j = part_joint0_point(s);
    const Mat4* m = part_joint_frame(s, w->stick_joint);
    const Vec4 at = m != nullptr ? m->row[3] : j;
    p->position =
        Vec4{at.x + w->stick_offset.x, at.y + w->stick_offset.y, at.z + w->stick_offset.z, 1.0f};
    // The arrow is hidden on the sixth of these calls, when timer1 is 5 before the raise, while
    // the part itself lives on until fade has run down from 60.
    if (w->timer1++ > kHideAfter) p->flags |= kFlagAway;
    if (p->fade-- == 0) {
      arrow_end(p);
      return;
    }
  }
  // Whatever it rides on ends, and so does the arrow; one that is gone is not read.
  if (p->struck.get() != nullptr && (s == nullptr || struck_ending(s))) arrow_end(p);
}

// Serves both the wall and the guarded hit; each sets sub_state to 0 so that the timer starts
// afresh here.
void dropping(PartObject* p, ArrowWork* w) {
  if (p->sub_state == 0) {
    p->sub_state = 1;
    p->fade = 0;
  }
  const Vec4 before = p->position;
  p->angles.z = int16_t(p->angles.z + kDropRoll);
  // The falling speed comes from the aim: with d = 3000 and 300 frames, fall_base is 20 and the
  // arrow sinks about 6.7 a frame.
  p->position.y -= w->fall_base / 3.0f;
  Vec4 hit{}, normal{};
  // The line runs from the nose at the old position to the new position, so it spans the step just
  // taken and a floor in between is not missed.
  const bool floor = part_segment_hit(nose_from(p, before), p->position, kFloorMask, &hit, &normal);
  // The timer is a fallback where there is no floor; it passes on the 62nd call.
  if (floor || p->fade++ > kDropFrames) arrow_end(p);
}

void wp7e_init(PartObject* p) {
  p->flags |= kObjCameraTest;
  p->routine = kRoutineMain;
  p->frame_hook = obj_code_register(part_volumes_follow);
  // A spawner stops here, without the visible flag, the culling set-up or the trail.
  if (p->sub != kArrow) return;
  p->flags |= kObjVisible | kObjCameraTest;
  if (Model* m = p->model.get()) {
    // Culling follows the model by pointing at the translation row of its world matrix. A world
    // address of 0 is left out, since adding the offset would give a false address.
    if (m->world != 0) m->bound_centre = m->world + uint32_t(offsetof(Mat4, row[3]));
    m->bound_radius = kCullRadius;
    m->flags |= kModelFlagAlwaysClip;
    model_show_only_group(m, 0);
  }
  fx07_spawn_part_effect(p, kTrailType);
}

void wp7e_main(PartObject* p) {
  ArrowWork* w = work(p);
  // A part without a work area does nothing here; its creators have already sent it to
  // kRoutineFree.
  if (w == nullptr) return;
  if (p->sub == kSpawner) {
    spawner_step(p, w);
    return;
  }
  if (p->sub != kArrow) return;
  switch (p->state) {
    case kFlying:
      flight(p, w);
      break;
    case kStuck:
      stuck(p, w);
      break;
    case kDropping:
      dropping(p, w);
      break;
    default:
      break;
  }
}

const Placement* area_list() {
  if (g_AreaState.area == kAreaWood) return kListB;
  if (g_AreaState.area == kAreaWoodEnd) return kListC;
  return kListA;
}

}  // namespace

// A record whose part cannot be made is skipped and the rest are still placed. sub and the work
// fields are written after part_spawn, so the first wp7e_run of the part has to come later than
// this.
void wp7e_area_spawn() {
  for (const Placement* r = area_list(); r->interval != kListEnd; ++r) {
    PartObject* p = part_spawn(nullptr, kKind, 0, 0, 0, kCreateBuildModel);
    if (p == nullptr) continue;
    ArrowWork* w = work(p);
    if (w == nullptr) {
      part_go_routine(p, kRoutineFree);
      continue;
    }
    p->position = r->position;
    p->sub = kSpawner;
    p->owner = p;
    // With no wait set, the first arrow leaves as soon as may_shoot allows it.
    p->fade = 0;
    w->arrow_interval = r->interval;
    w->flight_time = r->flight;
    w->trigger_range = r->range;
  }
}

void wp7e_run(GameObject* o) { part_kind_step(o, wp7e_init, wp7e_main); }
