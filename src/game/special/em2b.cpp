// em2b's frame: its data, init, main, body callback, window-strike test, senses and thinks.
#include "game/special/em2b.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_motion_services.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_object.h"
#include "game/flow/progress.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/player/player_states.h"
#include "game/record/game_record.h"
#include "game/sound/sound_services.h"
#include "game/special/joint_block.h"
#include "game/special/kind_program.h"
#include "game/stage/area_state.h"
#include "game/stageobj/stageobj_services.h"

namespace {

// Builds one guarding enemy and runs it every frame through a table of callbacks. Init fills the
// extra work, collision, hit volumes and first think mode; main then hands the object to the kind
// program, whose counters step aims the shared work pointer before thinking and whose post step
// bends the playback speed afterwards. Thinking senses the surroundings first and picks a new
// action only when none is running. The body callback aims the pointer again and settles the guard
// marks of the hit volumes, so neither it nor main may use the work block before that.
constexpr uint16_t kAreaLone = 0x02c, kAreaInert = 0x101, kAreaArena = 0x102;
constexpr uint16_t kObjInit = 0x46, kObjPassive = 0x20, kObjShown = 0x2;
constexpr uint8_t kInertNumber = 0x7f, kInertDone = 4;
constexpr uint32_t kCtrlFlag = 0x20, kNoLayer = 0x80;
constexpr uint32_t kKeyGuard = 0x10000000;
constexpr int32_t kGuardArc = 0x555;
constexpr uint8_t kHardest = 3;
constexpr uint8_t kWindowOpen = 255, kWindowShut = 254;
constexpr float kWindowNear = 100.0f, kWindowFar = 400.0f;
constexpr float kBandNear = 200.0f, kBandFar = 500.0f, kWakeDistance = 300.0f;
constexpr float kWallProbe = 150.0f;
constexpr uint32_t kWallBehind = 0x1, kWallLeft = 0x2, kWallRight = 0x4;
constexpr uint32_t kTargetBehind = 0x800, kTargetLeft = 0x1000, kTargetRight = 0x2000;
constexpr uint8_t kPlayerIdle = 4;
constexpr uint8_t kFlagDelay = 40, kSpecialHits = 3;
constexpr Vec4 kInertPlace{2057.0f, 414.0f, 2269.9f, 1.0f};
constexpr Vec4 kArenaPlace{1316.7f, 1500.4f, 1363.1f, 1.0f};
constexpr int16_t kArenaYaw = 0x230;
constexpr uint32_t kInertCollision = 3, kInertPush = 4;

struct VolumeRow {
  uint8_t joint;
  uint32_t flags;
};
constexpr VolumeRow kVolumes[kEm2bVolumes] = {{10, 0}, {0, 0x80000000}};
constexpr Vec4 kVolumeStart{0, 10, 0, 1}, kVolumeEnd{0, -25, 0, 1};
constexpr float kVolumeStartRadius = 20.0f, kVolumeEndRadius = 30.0f;

// Event bits of the previous frame and what each does to the playback speed, in this order.
constexpr struct {
  uint32_t bit;
  int32_t change;
} kSpeedEvents[4] = {{0x80, 0x80}, {0x10, -0x20}, {0x20, -0x40}, {0x40, -0x80}};
constexpr uint32_t kStepRight = 0x200, kStepLeft = 0x100, kStepKinds = 0x300;
constexpr uint32_t kStepJointRight = 8, kStepJointLeft = 4;

// A single joint carries bit 15 and a pair does not, which keeps the two kinds of word apart:
// joint(12, 1) is 0xC8001 and pair(12, 1, 2) is 0xC0201.
constexpr uint32_t joint(uint32_t size, uint32_t j) { return size << 16 | 0x8000 | j; }
constexpr uint32_t pair(uint32_t size, uint32_t a, uint32_t b) { return size << 16 | b << 8 | a; }

// Both marks lie above the highest point index, 32, so they can share a byte list with the
// indices. G separates the groups within a list and E ends each list.
constexpr uint8_t G = 0x40, E = 0x80;
// The numbers index Em2bJointPoints, so reordering that table changes every list. This list names
// 30 points, the first value of kJointCounts; 9, 16 and 21 are left out.
constexpr uint8_t kList0[] = {0,  1,  23, 2,  24, 3,  4,  5,  25, 6,  26, 7,  8,  10, 27, 30,
                              11, 12, 13, 14, 28, 15, 29, 17, 18, 19, 31, 20, 32, 22, E};
constexpr uint8_t kList2[] = {0,  G,  10, 1,  5,  27, 30, G,  11, 23, 25, 13, 14,
                              18, 19, G,  12, 2,  6,  28, 31, G,  24, 26, 15, 20,
                              G,  3,  7,  29, 32, G,  4,  8,  17, 22, E};
// The same 30 points as kList2 in the opposite direction: that list starts at point 0 and this one
// ends there.
constexpr uint8_t kList3[] = {4,  8, 17, 22, G,  3,  7,  29, 32, G,  24, 26, 15,
                              20, G, 2,  6,  28, 31, 12, G,  23, 25, 14, 19, 11,
                              G,  1, 5,  13, 27, 18, 30, 10, G,  0,  E};
constexpr uint8_t kList4[] = {13, 14, 28, 15, 29, 17, E};
constexpr uint8_t kList5[] = {18, 19, 31, 20, 32, 22, E};
constexpr uint8_t kList6[] = {1, 23, 2, 24, 3, 4, E};
constexpr uint8_t kList7[] = {5, 25, 6, 26, 7, 8, E};
static_assert(sizeof kList0 + sizeof kList2 + sizeof kList3 + sizeof kList4 + sizeof kList5 +
                  sizeof kList6 + sizeof kList7 <=
              kEm2bListBytes);
constexpr uint8_t kJointCounts[4] = {30, 12, 12, 10};

Em2bWork* g_work = nullptr;
// busy as this frame's main began: an action that started in the frame takes its base speed.
uint8_t g_busy_before = 0;

bool area_is(uint16_t a) { return area_current_code() == a; }
bool arena() { return area_is(kAreaLone) || area_is(kAreaArena); }
uint8_t difficulty() { return uint8_t(game_record().difficulty & 3); }

// Without extra work the pointer keeps its earlier target, so callers must not take a call as
// proof that the block is this object's own.
void work_from(GameObject* o) {
  if (Em2bLayout* l = em2b_layout(o)) g_work = &l->work;
}

// The class test comes before pl_block_of, so the player block is read only for classes 0 and 1.
bool player_special(GameObject* pl) {
  return pl != nullptr && pl->class_id <= 1 && (pl_block_of(pl)->player_flags & kPlSpecialMode);
}

// Only a controller of kind 1 may be cast to the layered type. For others the result is null, and
// the callers then leave the track speed alone.
MotionControllerLayers* layers(EnemyObject* e) {
  MotionController* c = act::controller(e);
  return c != nullptr && c->kind == 1 ? static_cast<MotionControllerLayers*>(c) : nullptr;
}

// The state word without its step: a placement leaves the running step as it stands.
void place_state(EnemyObject* e, uint8_t state, uint8_t sub, uint8_t param) {
  e->state = state;
  e->sub_state = sub;
  e->parameter = param;
}

// The inert figure: standing where the area wants it, not hittable, not pushed, not locked on.
void inert_placement(EnemyObject* e, uint8_t param) {
  // The position and state are written directly, without going through enemy_state_set. The
  // parameter is the caller's: em2b_think_mode4 passes 1 and uses it to see that the placement is
  // done.
  e->position = kInertPlace;
  place_state(e, 0, 1, param);
  e->angles.x = e->angles.y = e->angles.z = 0;
  // Bounded by the object's own volume count as well as the kind's, since a slot may be missing or
  // empty.
  for (uint32_t i = 0; i < kEm2bVolumes && i < e->hit_volume_count; ++i)
    if (HitVolume* v = e->hit_volumes[i].get()) v->active = 0;
  e->coll_flags = kInertCollision;
  e->target_level = 0;
  collision_spheres_clear(e);
  e->sphere_flags = kInertPush;
}

int32_t counters(EnemyObject* e) {
  // Must come first in the frame: the think and post steps reach the block through em2b_work,
  // which would otherwise still give the block of another em2b.
  work_from(e);
  g_busy_before = e->busy;
  // Repeats on each frame while the number is 0x7f. In area 0x101 em2b_think_mode3 replaces the
  // number with 4, which ends the forcing.
  if (e->number == kInertNumber) e->think_mode = 3;
  return 0;
}

// The previous frame's events: the speed of the running action and the footsteps.
void post(EnemyObject* e) {
  Em2bWork& w = em2b_work();
  MotionControllerLayers* c = layers(e);
  const uint32_t ev = c != nullptr ? motion_get_prev_event(c, 0) : 0;
  // Busy rising from 0 within the frame means an action has just begun, so its untouched speed is
  // taken here before any event alters it.
  if (g_busy_before == 0 && e->busy != 0) w.base_speed = c != nullptr ? motion_get_speed(c, 0) : 0;
  // Changes add up from the base speed and not from the current one, so an event repeated on later
  // frames does not compound. With base 0x100 and bits 0x10 and 0x40 set, the speed goes to 0xE0
  // and then 0x60. Without any of these events nothing is written and the last speed stays.
  int32_t s = w.base_speed;
  for (const auto& k : kSpeedEvents) {
    if (!(ev & k.bit)) continue;
    // A track without a layer reads speed 0; the slow-downs never play it backwards.
    s = std::max(s + k.change, 0);
    if (c != nullptr) motion_set_speed(c, s, 0);
  }
  for (auto [bit, j] :
       {std::pair{kStepRight, kStepJointRight}, std::pair{kStepLeft, kStepJointLeft}}) {
    if (!(ev & bit)) continue;
    // Static, so the address handed to the sound request outlives this call. Both feet share the
    // one point.
    static Vec4 at;
    at = joint_world_point(e, j);
    se_request_surface(ev & kStepKinds, &at, int32_t(emu::to_addr(e)));
  }
}

// For think_sub 2: no decision is made and the state stays as it is.
void think_none(EnemyObject*) {}

// Declared ahead because the program table stores this function, while its body needs the finished
// table.
void state_frozen_in_hitstop(EnemyObject* e);

// Indexed by think mode. Modes 1 and 2 share the normal think; init starts in mode 1, or in mode 4
// when spawn_mode is 1.
constexpr KindStep kThink[5] = {em2b_think_mode0, em2b_think, em2b_think, em2b_think_mode3,
                                em2b_think_mode4};
constexpr KindStep kThinkSub[3] = {em2b_decide, em2b_guard_stance, think_none};
constexpr KindStep kThinkMode0[2] = {em2b_think_start, em2b_think_wait_near};

const KindProgram kProgram = [] {
  KindProgram p;
  p.kind = kEm2bKind;
  p.think = KindTable(kThink);
  p.think_sub = KindTable(kThinkSub);
  // These five states share the idle table. State 5 is given none here.
  for (uint32_t s : {0u, 4u, 6u, 7u, 8u}) p.sub_states[s] = KindTable(Em2bIdles);
  p.sub_states[1] = KindTable(Em2bMoves);
  p.sub_states[2] = KindTable(Em2bAttacks);
  p.sub_states[3] = KindTable(Em2bReactions);
  // Attacks and reactions go through the hit-stop test below, while idles and moves carry on
  // during hit stop.
  p.states[2] = p.states[3] = state_frozen_in_hitstop;
  // The busy test sits inside em2b_think, because sensing and the guard release have to run during
  // an action too.
  p.think_gate = KindThinkGate::kAlways;
  p.counters = counters;
  p.hit_handler = em2b_hit_handler;
  p.post = post;
  return p;
}();

void state_frozen_in_hitstop(EnemyObject* e) {
  // While hit stop lasts the whole action step is skipped, so neither its motion nor its step
  // number moves on.
  if (e->hit_stop == 0) kind_sub_state_run(e, kProgram);
}

}  // namespace

// Words 0 to 22 are the single joints in order, and 23 to 32 are joint pairs; 23, for example,
// joins joints 1 and 2.
const uint32_t Em2bJointPoints[kEm2bJointWords] = {
    joint(16, 0),     joint(12, 1),     joint(12, 2),     joint(10, 3),     joint(10, 4),
    joint(12, 5),     joint(12, 6),     joint(10, 7),     joint(10, 8),     joint(16, 9),
    joint(16, 10),    joint(10, 11),    joint(10, 12),    joint(10, 13),    joint(10, 14),
    joint(10, 15),    joint(10, 16),    joint(10, 17),    joint(10, 18),    joint(10, 19),
    joint(10, 20),    joint(10, 21),    joint(10, 22),    pair(12, 1, 2),   pair(10, 2, 3),
    pair(12, 5, 6),   pair(10, 6, 7),   pair(10, 10, 14), pair(10, 14, 15), pair(10, 16, 17),
    pair(10, 10, 19), pair(10, 19, 20), pair(10, 21, 22),
};

Em2bLayout* em2b_layout(GameObject* o) {
  return reinterpret_cast<Em2bLayout*>(o->extra_work.get());
}

Em2bWork& em2b_work() {
  static Em2bWork none;
  if (g_work != nullptr) return *g_work;
  none = Em2bWork{};
  return none;
}

void em2b_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em2bLayout* l = em2b_layout(e);
  // Without extra work init stops before it changes anything, and em2b_main makes the same test,
  // so such an object is never run.
  if (l == nullptr) return;
  Model* model = e->model.get();

  // 1.
  e->flags |= kObjInit;
  e->coll_flags = 0;
  e->hit_state = 0;
  e->frame_hook = obj_code_register(em2b_volume_callback);

  // 2.
  if (MotionController* c = act::controller(e)) {
    // Binding needs a model, but the masks and the controller flag below are set even without one.
    if (model != nullptr) motion_bind_model(c, model, 0xffe0f);
    if (c->kind == 1)
      motion_layers_assign(static_cast<MotionControllerLayers*>(c), 0, kNoLayer, kNoLayer,
                           kNoLayer);
    motion_set_joint_masks(c, 0x1ff, 0, 0xfffffe01, 3);
    c->flags |= kCtrlFlag;
  }

  // 3.
  CollisionBody* body = &l->body;
  collision_body_init(body, 50.0f, 150.0f, -50.0f, &e->position);
  collision_probe_set_vertical(body, 170.0f, -200.0f, &e->position);
  collision_probe_set_owner(body, emu::to_addr(o));
  collision_radius_change(body, 1, 50.0f);
  collision_set_mask(body, 0x1f001100);
  e->body = body;

  // 4.
  Vec4 size{50.0f, 180.0f, 0.0f, 1.0f};
  const Vec4 origin{0, 0, 0, 1};
  collision_sphere_add(e, &size, model_world_matrix(model, 0), &origin);
  enemy_shapes_set(e->kind, 50.0f, 180.0f, 5.0f, 180.0f);

  // 5.
  for (uint32_t i = 0; i < kEm2bVolumes && i < e->hit_volume_count; ++i) {
    // A joint the model does not have gives a null frame instead of an index past the end. Both
    // volumes have the same shape, from radius 20 at height 10 to radius 30 at height -25 in the
    // joint's frame.
    const VolumeRow& v = kVolumes[i];
    const Mat4* frame = model != nullptr && v.joint < model->joint_count
                            ? model_world_matrix(model, v.joint)
                            : nullptr;
    hit_volume_setup(e, i, 2, 1, frame, kVolumeStartRadius, &kVolumeStart, kVolumeEndRadius,
                     &kVolumeEnd, 0, v.flags);
  }
  hit_volume_activate_all(e);

  // 6.
  std::memcpy(l->joint_points, Em2bJointPoints, sizeof Em2bJointPoints);
  joint_lists_place(l->lists, l->list_bytes,
                    {{kList0, sizeof kList0},
                     {kList0, sizeof kList0},
                     {kList2, sizeof kList2},
                     {kList3, sizeof kList3},
                     {kList4, sizeof kList4},
                     {kList5, sizeof kList5},
                     {kList6, sizeof kList6},
                     {kList7, sizeof kList7}});
  // Comes after the copies above, as the block is handed the points and lists held in this
  // object's extra work.
  joint_block_set(e, kJointCounts, l->joint_points, l->lists);

  // 7.
  sobj6_33_create_for(e);

  // 8.
  e->busy = 0;
  // Mode 4 puts up the inert figure with its weapon hidden; mode 1 goes straight to the normal
  // think.
  if (e->spawn_mode == 1)
    enemy_think_set(e, 4, 0, 0, 0);
  else
    enemy_think_set(e, 1, 0, 3, 0);
  enemy_state_word_set(e, 0);

  // 9.
  e->strike_window_cb = enemy_window_cb_register(
      difficulty() == kHardest ? enemy_strike_window_test : em2b_strike_window_test);

  // 10.
  e->hp = e->hp_max = kEm2bHp;

  // 11.
  l->work = Em2bWork{};
  // A single life also means a constant guard mark, because the body callback sets it whenever
  // lives is 1 or less.
  l->work.lives = area_is(kAreaLone) ? 1 : 3;
  l->work.special_hits = kSpecialHits;
  l->work.flag_delay = kFlagDelay;
  l->untrackable = 0;
  e->kind_work = emu::to_addr(&l->work);
  // Makes em2b_work valid between init and the first main or callback.
  g_work = &l->work;
}

void em2b_main(GameObject* o) {
  if (em2b_layout(o) == nullptr) return;
  kind_program_run(enemy_of(o), kProgram);
}

void em2b_volume_callback(GameObject* o) {
  // Another em2b may have run since this one's main, so the pointer is aimed again.
  work_from(o);
  EnemyObject* e = enemy_of(o);
  // A passive object skips the marks, the timers and the end-of-lives countdown, but its volumes
  // are still updated at the bottom.
  if (!(e->flags & kObjPassive)) {
    Em2bWork& w = em2b_work();
    // Comes before the lives test, since enabling the volumes afterwards would undo the switch-off
    // made there.
    if (e->no_hit_frames != 0)
      hit_volume_disable_all(e);
    else
      hit_volume_enable_all(e);
    // The mark needs both a zero turn step within 0x555, about 120 degrees on the 4096-unit
    // circle, and the guard key in the motion. The else branch clears it, so the forced marks have
    // to follow.
    if (obj_turn_step(e, e->target_angle, kGuardArc) == 0 && (act::motion_keys(e) & kKeyGuard))
      hit_volume_set_flags(e, kEm2bGuardMark);
    else
      hit_volume_clear_flags(e, kEm2bGuardMark | kEm2bDeflectMark);
    // Counted down before the mark is set, so a timer of 1 still gives one marked frame.
    if (w.guard_timer != 0) {
      --w.guard_timer;
      hit_volume_set_flags(e, kEm2bGuardMark);
    }
    if (w.lives <= 1) hit_volume_set_flags(e, kEm2bGuardMark);
    // Only the deflect mark goes. The guard mark stays for the hit handler to read on the next
    // blow.
    if (w.guard_break != 0) hit_volume_clear_flags(e, kEm2bDeflectMark);
    // With flag_delay at 40, forty callbacks count down and the forty-first sets the flag, in the
    // arenas only.
    if (w.lives == 0) {
      for (uint32_t i = 0; i < kEm2bVolumes && i < e->hit_volume_count; ++i)
        if (HitVolume* v = e->hit_volumes[i].get()) v->active = 0;
      e->target_level = 0;
      if (w.flag_delay != 0)
        --w.flag_delay;
      else if (arena())
        game_flag_set(kEm2bArenaFlag);
    }
  }
  hit_volume_update(e);
}

// Init registers this test on every difficulty but 3, which uses the plain common test. It can
// only open a window further: results other than shut pass through unless the player's special
// mode opens it.
uint8_t em2b_strike_window_test(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  uint8_t r = enemy_strike_window_test(e);
  const float d = e->target_distance;
  // Sub-state 35 is the guard break. During it a shut window opens at distances strictly between
  // 100 and 400.
  if (r == kWindowShut && d > kWindowNear && d < kWindowFar && e->routine == kRoutineMain &&
      e->state == 3 && e->sub_state == 35)
    r = kWindowOpen;
  GameObject* pl = obj_player();
  // Measured to the player directly, because target_distance may belong to another target.
  if (player_special(pl) && calc_vec_distance(pl->position, e->position) < kWindowFar)
    r = kWindowOpen;
  return r;
}

void em2b_sense(EnemyObject* e) {
  Em2bWork& w = em2b_work();
  w.sense_flags = 0;
  // The mask carries the difference across the zero angle: target 0x100 and yaw 0xf00 give 0x200.
  // Values above 0x800 lie on the other side.
  w.target_offset = uint16_t((e->target_angle - e->angles.y) & 0xfff);
  const float d = e->target_distance;
  // Exactly 200 and exactly 500 both fall in band 1.
  w.dist_band = d < kBandNear ? 0 : (d > kBandFar ? 2 : 1);
  const Vec4 from = joint_world_point(e, 0);
  const struct {
    int32_t turn;
    uint32_t bit;
  } probes[3] = {{0x800, kWallBehind}, {0x400, kWallLeft}, {0xc00, kWallRight}};
  // Each probe reaches 150 units from joint 0 at yaw plus a half, quarter or three-quarter turn,
  // wrapped to 12 bits: yaw 0xc00 looks behind at 0x400.
  for (const auto& p : probes)
    if (enemy_probe_wall(from, int16_t((e->angles.y + p.turn) & 0xfff), kWallProbe))
      w.sense_flags |= p.bit;
  GameObject* t = e->target.get();
  // The quadrant bits stay clear for any target but the player. The front quadrant sets no bit
  // either.
  if (t == nullptr || t != obj_player()) return;
  switch (obj_point_quadrant(e, t->position.x, t->position.z)) {
    case 1:
      w.sense_flags |= kTargetBehind;
      break;
    case 2:
      w.sense_flags |= kTargetLeft;
      break;
    case 3:
      w.sense_flags |= kTargetRight;
      break;
    default:
      break;
  }
}

// A think_sub past the table falls back to entry 0, which starts the normal think.
void em2b_think_mode0(EnemyObject* e) { kThinkMode0[e->think_sub < 2 ? e->think_sub : 0](e); }

void em2b_think_start(EnemyObject* e) { enemy_think_set(e, 1, 0, 0, 0); }

void em2b_think_wait_near(EnemyObject* e) {
  if (e->target_distance < kWakeDistance) enemy_think_set(e, 1, 0, 0, 0);
}

void em2b_think(EnemyObject* e) {
  // The order matters: em2b_decide reads what the senses store, and the guard release may clear
  // busy, which lets a new decision follow in the same frame.
  em2b_sense(e);
  em2b_guard_release(e);
  if (e->busy != 0) return;
  if (Em2bLayout* l = em2b_layout(e)) l->untrackable = 0;
  kind_think_sub_run(e, kProgram);
}

void em2b_think_mode3(EnemyObject* e) {
  if (e->number == kInertNumber && area_is(kAreaInert)) {
    inert_placement(e, 0);
    e->hp = 1;
    e->number = kInertDone;
  } else if (arena()) {
    e->position = kArenaPlace;
    e->angles.x = e->angles.z = 0;
    e->angles.y = kArenaYaw;
    enemy_think_set(e, 1, 0, 0, 0);
    // Placed after the think mode is set, this leaves the first move as the state.
    place_state(e, 1, 0, 0);
  }
}

void em2b_think_mode4(EnemyObject* e) {
  // The placement stores 1 in parameter, so this runs once and the figure is then left alone.
  if (e->parameter != 0) return;
  inert_placement(e, 1);
  if (GameObject* w = part_find(e, kEm2bWeapon, 0)) w->flags &= uint16_t(~kObjShown);
}

void em2b_decide(EnemyObject* e) {
  Em2bWork& w = em2b_work();
  // Counts decisions and not frames, since this runs only when no action is busy. A value of 3
  // gives two waiting decisions, and the third one attacks.
  if (e->think_param != 0) --e->think_param;
  const uint8_t band = w.dist_band;
  const int32_t lim = band == 0 ? 900 : 200;
  const int32_t off = w.target_offset;
  // The dead zone wraps around zero. With lim 200, offsets up to 200 and from 3896 count as
  // facing, so 3900 needs no turn; close up, lim 900 widens that to 3196.
  const bool turn = lim < off && off < 4096 - lim;
  const uint8_t last = e->state, last_param = e->parameter;
  const auto go = [e](uint8_t state, uint8_t sub, uint8_t param) {
    enemy_state_set(e, state, sub, param);
  };
  const bool wait = e->think_param != 0;
  if (turn) {
    // Holds only outside band 0, where a turn already means an offset between 900 and 3196. After
    // a reaction such a small misalignment gets move 1 instead of move 0.
    if (last == 3 && (off <= 900 || off >= 3196))
      go(1, 0, 1);
    else
      go(1, 0, band == 0 ? 6 : 0);
  } else if (band == 0) {
    // Once the wait is over, attack 0 comes three times in four and attack 1 otherwise.
    if (wait)
      go(1, 0, 1);
    else
      go(2, 0, (rand_int32() & 3) != 0 ? 0 : 1);
  } else if (band == 1) {
    if (!wait) {
      // Half the attacks are attack 2; the other half is split evenly between the opener and the
      // follow-up.
      if (rand_int32() & 1)
        go(2, 0, 2);
      else
        go(2, (rand_int32() & 1) ? 1 : 2, 0);
    } else if (rand_int32() % 5 == 0) {
      go(0, 0, 0);
    } else if (last != 1) {
      // From here the previous move steers the next: 0 or 1 leads to 2 or 3, 2 leads to idling,
      // and 3 or 4 leads to 4.
      go(1, 0, rand_int32() % 3 != 0 ? 4 : 3);
    } else if (last_param <= 1) {
      go(1, 0, (rand_int32() & 1) ? 2 : 3);
    } else if (last_param == 2) {
      go(0, 0, 0);
    } else if (last_param <= 4) {
      go(1, 0, 4);
    } else {
      go(1, 0, (rand_int32() & 3) != 0 ? 4 : 3);
    }
  } else {
    if (wait)
      go(1, 0, 0);
    else
      go(2, (rand_int32() & 1) ? 1 : 2, 0);
  }

  // Reads back the state just stored. An attack sets the next wait and leaves, as the wall
  // corrections below are for moves.
  if (e->state == 2) {
    switch (band) {
      case 0:
        // Half the time the wait is 2 or 3 decisions, otherwise 5 to 8.
        if (rand_int32() & 1)
          e->think_param = uint8_t(2 + (rand_int32() & 1));
        else
          e->think_param = uint8_t(5 + (rand_int32() & 3));
        break;
      case 1:
        e->think_param = uint8_t(3 + rand_int32() % 5);
        break;
      default:
        e->think_param = uint8_t(4 + rand_int32() % 6);
        break;
    }
    return;
  }
  // A move heading into a sensed wall is swapped for another: 1 with a wall behind and 2 with one
  // on the left become 3, while 3 and 4 with one on the right become 2.
  const uint32_t s = w.sense_flags;
  if (e->parameter == 1 && (s & kWallBehind))
    go(1, 0, 3);
  else if (e->parameter == 2 && (s & kWallLeft))
    go(1, 0, 3);
  else if ((e->parameter == 3 || e->parameter == 4) && (s & kWallRight))
    go(1, 0, 2);
  // Drops the remaining wait, so the next decision that needs no turn attacks.
  if (!turn && pl_state_query(obj_player(), 0) == kPlayerIdle) e->think_param = 0;
}

// Sub-state 33 with parameter 4 is the exact pair em2b_guard_release looks for, so change both
// together.
void em2b_guard_stance(EnemyObject* e) { enemy_state_set(e, 3, 33, 4); }

int32_t em2b_guard_release(EnemyObject* e) {
  Em2bWork& w = em2b_work();
  // Any non-zero player state ends the forced guard at once instead of letting the callback count
  // it down.
  if (pl_state_query(obj_player(), 0) != 0) w.guard_timer = 0;
  // Limited to the stance that the think itself took; a guard with another parameter plays to its
  // end.
  if (w.guard_timer == 0 && e->think_sub == 1 && e->sub_state == 33 && e->parameter == 4) {
    e->think_sub = 0;
    e->busy = 0;
  }
  return 0;
}
