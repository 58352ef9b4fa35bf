// em0d's frame: its data, init, main, body step and post pose, the hit handler with the side
// armour stages, the flinch and the debris pieces.
#include "game/special/em0d.h"

#include <initializer_list>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_jbody.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/flow/progress.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/object/targeting.h"
#include "game/part/part.h"
#include "game/record/game_record.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"
#include "game/special/kind_program.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"

namespace {

using namespace em0d;

constexpr uint16_t kObjFlags = 0x46;
constexpr uint32_t kLockPoint = 0x80000000;
constexpr uint32_t kDefeatFlag = 3073;
constexpr uint8_t kReactionDeflected = 9;
constexpr uint8_t kStruckKind = 0xce;
// Twenty parts shown for two updates each make a loop of 40 updates.
constexpr uint8_t kFlipFirst = 34, kFlipLast = 53, kFlipFrames = 2;
constexpr int32_t kTurnStep = 0x155;
constexpr uint32_t kSparkJoint = 12;
constexpr uint32_t kEventQuake = 0x40, kEventDustLeft = 0x4, kEventDustRight = 0x8;
constexpr uint8_t kDebrisClass = 5, kDebrisKind = 0x25;

// Hit points by area (0xD05, other) and difficulty.
constexpr int32_t kHp[2][4] = {{7000, 9000, 12000, 15000}, {4000, 5000, 7000, 8500}};
constexpr uint8_t kJointSize[kEm0dJoints] = {64, 32, 32, 24, 16, 32, 32, 24, 16, 64,
                                             24, 16, 16, 16, 16, 32, 32, 24, 24, 24,
                                             16, 16, 16, 16, 32, 32, 24, 24, 16, 16};

struct SpherePlace {
  int8_t joint;  // -1: the enemy's position
  Vec4 normal, second;
};
// The row order is the sphere index: collision_setup adds them in this order and sphere_place
// looks the sizes up by the same number.
constexpr SpherePlace kSpheres[kEm0dSpheres] = {
    {-1, {140, 300, 140, 1}, {10, 300, 10, 1}},
    {11, {40, 200, 40, 1}, {0, 0, 0, 1}},
    {20, {40, 200, 40, 1}, {0, 0, 0, 1}},
};
struct VolumeRow {
  uint8_t joint;
  float radius;
  uint32_t flags;
};
// Row 1 is the left side and row 2 the right. em0d_hit and lock_points tell the sides apart by
// these indices, so the order must stay.
constexpr VolumeRow kVolumes[kEm0dVolumes] = {{1, 100, kLockPoint}, {11, 60, 0}, {20, 60, 0}};

// The flinch sets: the bare machine's (think sub-mode 1) and the armoured one's, by hit side.
constexpr ActFlinch kFlinchBare[4] = {
    {136, 0, 4, 184, 0, 0, 8, 16},
    {137, 0, 4, 184, 0, 0, 8, 16},
    {139, 0, 4, 184, 0, 0, 8, 16},
    {138, 0, 4, 184, 0, 0, 8, 16},
};
constexpr ActFlinch kFlinchArmoured[4] = {
    {128, 0, 0, 184, 0, 0, 8, 4},
    {129, 0, 0, 184, 0, 0, 8, 4},
    {131, 0, 0, 184, 0, 0, 8, 4},
    {130, 0, 0, 184, 0, 0, 8, 4},
};

Model* model_of(EnemyObject* e) { return e->model.get(); }
void part_hide(Model* m, uint32_t i) {
  if (ModelPart* p = model_part(m, i)) p->flags |= kPartHidden;
}
void part_show(Model* m, uint32_t i) {
  if (ModelPart* p = model_part(m, i)) p->flags &= ~kPartHidden;
}

// Without a layout the reference goes to one shared static word, so callers can read and write
// without a null test.
uint32_t& kept_events(EnemyObject* e) {
  static uint32_t none = 0;
  Em0dLayout* l = em0d_layout(e);
  return l != nullptr ? l->events : none;
}

// Null for an index past the enemy's volumes, so callers must test the result before using it.
HitVolume* volume(EnemyObject* e, uint32_t i) {
  return i < e->hit_volume_count ? e->hit_volumes[i].get() : nullptr;
}

// One stage of a side's armour: a part off, the one under it opaque, a piece and its effect.
void armour_row(EnemyObject* e, const Em0dArmourRow& r) {
  Model* m = model_of(e);
  part_hide(m, r.hidden);
  if (m != nullptr) model_part_clear_translucent(m, r.opaque);
  em0d_debris_spawn(e, r.debris);
  em0d_fx_break_spawn(e, r.effect);
}

bool any_part_struck(EnemyObject* e) {
  for (uint32_t key = 0; key < 2; ++key)
    if (PartObject* p = part_find(e, kStruckKind, key); p != nullptr && p->hits_dealt != 0)
      return true;
  return false;
}

// Steps 1 and 6 of the main: the event word kept, the window counted down.
int32_t counters(EnemyObject* e) {
  kept_events(e) = act::motion_keys(e);
  // The test for zero keeps the unsigned window from wrapping round to 65535.
  if (Em0dWork* w = em0d_work(e); w != nullptr && w->hit_window != 0) --w->hit_window;
  return 0;
}

int32_t hit_handler(EnemyObject* e) { return em0d_hit(e); }

int32_t release(EnemyObject* e) { return obj_turn_step(e, e->target_angle, kTurnStep) == 0; }

// Swaps the shown part of the looping set by hiding the old one and showing the next: 40 goes to
// 41, and 53 goes back to 34. It stands still while the enemy is in its reaction state.
void flipbook(EnemyObject* e) {
  Em0dWork* w = em0d_work(e);
  if (w == nullptr || e->state == act::kStateReaction) return;
  // The count must be at least 1 here, since a decrement from 0 would wrap; em0d_init and the
  // reload below both set it to 2.
  if (--w->flipbook_count != 0) return;
  Model* m = model_of(e);
  part_hide(m, uint32_t(w->flipbook_part));
  w->flipbook_part = int8_t(w->flipbook_part >= kFlipLast ? kFlipFirst : w->flipbook_part + 1);
  part_show(m, uint32_t(w->flipbook_part));
  w->flipbook_count = kFlipFrames;
}

// At most one side volume carries the lock flag afterwards. Both are cleared first, so without a
// target neither has it, and the right side is tried only when the left test fails.
void lock_points(EnemyObject* e) {
  HitVolume* left = volume(e, 1);
  HitVolume* right = volume(e, 2);
  if (left != nullptr) left->flags &= ~kLockPoint;
  if (right != nullptr) right->flags &= ~kLockPoint;
  if (e->target.get() == nullptr) return;
  if (obj_turn_step_offset(e, 3072, e->target_angle, kTurnStep) == 0) {
    if (left != nullptr) left->flags |= kLockPoint;
  } else if (obj_turn_step_offset(e, 1024, e->target_angle, kTurnStep) == 0) {
    if (right != nullptr) right->flags |= kLockPoint;
  }
}

// Steps 5 to 7 of the main, after the state routine.
void after_state(EnemyObject* e) {
  // The strikes em0d_hit counts are dropped once the state routine has run, so they do not pile up
  // from frame to frame.
  if (Em0dWork* w = em0d_work(e)) w->part_struck = 0;
  lock_points(e);
  // These are the events stored by counters at the start of the frame, so a motion changed by the
  // state routine does not alter which effects play now.
  const uint32_t events = kept_events(e);
  if (events & kEventQuake) quake();
  if (events & kEventDustLeft) em0d_fx_dust_spawn(e, 0);
  if (events & kEventDustRight) em0d_fx_dust_spawn(e, 1);
  sound_at_joint(e, kRunningSound, 0, 0x4);
}

// The flinch does not advance until the hit stop has run out.
void state_react(EnemyObject* e) {
  if (e->hit_stop == 0) act_flinch(e);
}

const KindStep kThink[] = {think_wait, think, think, think_hidden};
// Sub-mode 1 is the bare machine; act_flinch and the half-hit-point rule in em0d_hit test the same
// numbers.
const KindStep kThinkSub[] = {think_main, think_bare};
const KindStep kIdle[] = {act_idle};
const KindStep kMove[] = {act_walk};
const KindStep kAppear[] = {act_appear};
// The position in this table is the sub-state of state 2. em0d_post_pose poses the barrels for 2
// (sweep), 3 (barrage) and 8 (spin), so a change of order here must be made there too.
const KindStep kAttack[] = {act_strike, act_aimed, act_sweep,    act_barrage, act_volley,
                            act_charge, act_ram,   act_relocate, act_spin};

// State 3 is the only one given a single routine instead of a sub-state table, as the reaction
// number in its sub-state does not pick the code. States from 5 up fall back to idling.
const KindProgram kProgram = [] {
  KindProgram p;
  p.kind = 0x0d;
  p.think = kThink;
  p.think_sub = kThinkSub;
  p.sub_states[0] = kIdle;
  p.sub_states[1] = kMove;
  p.sub_states[2] = kAttack;
  p.states[3] = state_react;
  p.sub_states[4] = kAppear;
  for (uint32_t s = 5; s < kKindStates; ++s) p.sub_states[s] = kIdle;
  p.voice_stride = 0;  // the init sets it once
  p.counters = counters;
  p.hit_handler = hit_handler;
  p.release = release;
  p.before_push = flipbook;
  p.post = after_state;
  return p;
}();

// Builds the joint table and lists inside the extra work and points the enemy's effect data at
// them, so the layout must stay in place while the enemy lives. Each joint word packs size, 0x8000
// and index: joint 1 with size 32 gives 0x00208001.
void body_description(EnemyObject* e, Em0dLayout* l) {
  for (uint32_t j = 0; j < kEm0dJoints; ++j)
    l->joint_points[j] = uint32_t(kJointSize[j]) << 16 | 0x8000 | j;
  // One list of every joint serves each list slot.
  for (uint32_t j = 0; j < kEm0dJoints; ++j) l->list_bytes[j] = uint8_t(j);
  // The mark follows the 30 joint indices at byte 30, which still fits the 32-byte list.
  l->list_bytes[kEm0dJoints] = 0x80;
  for (uint32_t& list : l->lists) list = emu::to_addr(l->list_bytes);
  e->effect_params[0] = kEm0dJoints;
  e->effect_params[1] = e->effect_params[2] = e->effect_params[3] = 0;
  e->effect_data[0] = reinterpret_cast<uint8_t*>(l->joint_points);
  e->effect_data[1] = reinterpret_cast<uint8_t*>(l->lists);
  e->effect_data[2] = nullptr;
}

void collision_setup(EnemyObject* e, Em0dLayout* l) {
  CollisionBody* body = &l->body;
  collision_body_init(body, 150.0f, 300.0f, -50.0f, &e->position);
  body->top = 300.0f;
  body->bottom = -200.0f;
  collision_set_mask(body, 0x1f001100);
  collision_probe_set_owner(body, emu::to_addr(e));
  e->body = body;
  Model* m = model_of(e);
  // Every sphere starts at its normal size. The first has no joint and is added with a null
  // matrix; the other two follow the matrices of joints 11 and 20.
  for (const SpherePlace& s : kSpheres) {
    Vec4 size = s.normal;
    collision_sphere_add(
        e, &size, s.joint >= 0 ? model_world_matrix(m, uint32_t(s.joint)) : nullptr, nullptr);
  }
}

}  // namespace

// Records 0 and 1 belong to final_break_row. The armour stages use the rest, even numbers for the
// left side and odd for the right.
const Em0dDebris Em0dDebrisRecords[8] = {
    {{0, 0, -0.296706f, 0}, {-70, -87, 0, 1}, 0, 0x4b000d02, 7, 3},
    {{0, 3.14159f, -0.296706f, 0}, {70, -87, 0, 1}, 0, 0x4b000d02, 7, 3},
    {{0, 0, 0, 0}, {-43, 12, 0, 1}, 16, 0x4c000d02, 15, 7},
    {{0, 3.14159f, 0, 0}, {43, 12, 0, 1}, 25, 0x4d000d02, 15, 7},
    {{0, 0, 0, 0}, {-43, 12, 0, 1}, 15, 0x4c000d02, 13, 6},
    {{0, 3.14159f, 0, 0}, {43, 12, 0, 1}, 24, 0x4d000d02, 13, 6},
    {{0, 0, 0, 0}, {24, 70, -30, 1}, 10, 0x4b000d02, 9, 4},
    {{0, 0, 0, 0}, {-24, 70, -30, 1}, 19, 0x4b000d02, 11, 5},
};

// Indexed by side, then by stage. The first two numbers are model parts, the third a record of
// Em0dDebrisRecords and the fourth the effect stage for em0d_fx_break_spawn.
const Em0dArmourRow Em0dArmour[2][3] = {
    {{12, 13, 2, 2}, {10, 11, 4, 4}, {14, 15, 6, 0}},
    {{20, 21, 3, 3}, {18, 19, 5, 5}, {22, 23, 7, 1}},
};

namespace em0d {

// The mask keeps the result within 0-3, the columns of the hit point table.
uint8_t difficulty() { return uint8_t(game_record().difficulty & 3); }
bool area_is(uint16_t area) { return area_current_code() == area; }
uint32_t rnd() { return rand_int32(); }

void quake() {
  enemy_shake_request(0, 0, 0x600, 30);
  enemy_rumble(2, 1);
}

void sound_at(EnemyObject* e, uint32_t id, const Vec4& at) {
  se_request(id, int32_t(emu::to_addr(e)), &at, 0, 0, 0, 0);
}

void sound_at_joint(EnemyObject* e, uint32_t id, uint32_t joint, uint32_t flags) {
  const Vec4 at = joint_world_point(e, joint);
  se_request(id, int32_t(emu::to_addr(e)), &at, flags, 0, 0, 0);
}

void sphere_place(EnemyObject* e, uint32_t i, bool second, int32_t frames) {
  if (i >= e->sphere_count) return;
  collision_sphere_set(e, i, second ? kSpheres[i].second : kSpheres[i].normal, frames);
}

// Works like one armour stage for both sides at once: parts 30 and 32 go, 31 and 33 turn opaque.
// Break effect 6 lies just past the 0-5 used by the armour rows.
void final_break_row(EnemyObject* e) {
  Model* m = model_of(e);
  for (uint32_t p : {30u, 32u}) part_hide(m, p);
  if (m != nullptr)
    for (uint32_t p : {31u, 33u}) model_part_clear_translucent(m, p);
  em0d_fx_smoke_spawn(e);
  em0d_fx_break_spawn(e, 6);
  em0d_debris_spawn(e, 0);
  em0d_debris_spawn(e, 1);
}

// The target is set to the player again on each call, before the sub-mode's routine runs.
void think(EnemyObject* e) {
  target_set(e, obj_player());
  kind_think_sub_run(e, kProgram);
}

// Both think numbers must match for the bare set, so sub-mode 1 under another think mode still
// gets the armoured flinches. The mask keeps the side within the four rows.
void act_flinch(EnemyObject* e) {
  const bool bare = e->think_mode == 1 && e->think_sub == 1;
  enemy_act_flinch(e, &(bare ? kFlinchBare : kFlinchArmoured)[hit_side(e) & 3]);
}

}  // namespace em0d

Em0dLayout* em0d_layout(GameObject* enemy) {
  return reinterpret_cast<Em0dLayout*>(enemy->extra_work.get());
}
Em0dWork* em0d_work(GameObject* enemy) {
  Em0dLayout* l = em0d_layout(enemy);
  return l != nullptr ? &l->work : nullptr;
}

// Sets the enemy up once. The layout in the extra work must exist, otherwise nothing is set; it is
// reset before the collision body and the effect tables are built in it.
void em0d_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em0dLayout* l = em0d_layout(e);
  if (l == nullptr) return;
  Model* m = model_of(e);

  e->flags |= kObjFlags;
  e->coll_flags = 0;
  e->hit_state = 0;
  e->frame_hook = obj_code_register(em0d_body_step);
  e->post_hook = obj_code_register(em0d_post_pose);

  if (MotionController* c = act::controller(e)) {
    if (m != nullptr) motion_bind_model(c, m, 0xffe0f);
    // The cast to the layered controller is valid only for this kind, so the test must stay in
    // front of it.
    if (c->kind == 1)
      motion_layers_assign(static_cast<MotionControllerLayers*>(c), 0, 0x80, 0x80, 0x80);
    motion_set_joint_masks(c, 0x1ff, 0, 0x3ffffe01, 0);
    c->flags |= 0x2;
  }

  // Zero armour counts mean both sides are fully plated, since em0d_hit counts up from here and
  // marks a lost side with a negative number.
  l->work = Em0dWork{};
  l->events = 0;
  l->work.flipbook_part = kFlipFirst;
  l->work.flipbook_count = kFlipFrames;
  // Part 34 is left visible because it is the flipbook's first; hiding starts at 35.
  for (uint32_t p = kFlipFirst + 1; p <= kFlipLast; ++p) part_hide(m, p);

  collision_setup(e, l);

  for (uint32_t i = 0; i < kEm0dVolumes && i < e->hit_volume_count; ++i) {
    const VolumeRow& v = kVolumes[i];
    const Vec4 origin{0, 0, 0, 1};
    hit_volume_setup(e, i, 1, 1, model_world_matrix(m, v.joint), v.radius, &origin, v.radius,
                     &origin, 0, v.flags);
  }
  hit_volume_activate_all(e);

  body_description(e, l);

  const Vec4 trail{0, 34, 96, 1};
  fx10_spawn_trail(e, 0, 9, 256, 0x30070f7f, &trail);
  fx10_spawn_trail(e, 1, 9, 4096, 0x30070f7f, &trail);

  const bool rest = area_is(kAreaRest);
  // The rest area uses the first row: difficulty 2 gives 12000 there and 7000 elsewhere. The
  // number set next makes em0d_hit let nine more hits land on a side before its first plate goes.
  e->hp = e->hp_max = kHp[rest ? 0 : 1][difficulty()];
  e->number = rest ? 1 : 0;
  e->busy = 0;
  enemy_think_set(e, 0);
  se_set_voice_stride(6);
}

void em0d_main(GameObject* o) { kind_program_run(enemy_of(o), kProgram); }

void em0d_body_step(GameObject* o) {
  // The volumes are switched before the update, so the update works with this frame's setting.
  if (enemy_of(o)->no_hit_frames != 0)
    hit_volume_disable_all(o);
  else
    hit_volume_enable_all(o);
  hit_volume_update(o);
}

// Turns single joints on top of the animated pose, using the angles kept in the kind work. It
// writes local matrices, so it needs both the work and the model.
void em0d_post_pose(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em0dWork* w = em0d_work(e);
  Model* m = model_of(e);
  if (w == nullptr || m == nullptr) return;
  const auto local = [m](uint32_t j) -> Mat4* {
    ModelJoint* jt = model_joint(m, j);
    return jt != nullptr ? &jt->local : nullptr;
  };
  // Joint 27 takes the three rotation rows of joint 18 and keeps its own fourth row, so both
  // barrels turn alike while each stays in its place.
  const auto spin_barrels = [&] {
    Mat4* a = local(18);
    Mat4* b = local(27);
    if (a == nullptr) return;
    calc_rot_matrix3_z(*a, w->spin);
    if (b != nullptr)
      for (int r = 0; r < 3; ++r) b->row[r] = a->row[r];
  };
  const auto tilt = [&](uint32_t j, int32_t x, int32_t y) {
    if (Mat4* t = local(j)) calc_rot_matrix3_xyz(*t, AngleVec{int16_t(x), int16_t(y), 0});
  };
  if (e->state == 2) {
    switch (e->sub_state) {
      case 2:
        spin_barrels();
        tilt(17, 0, 30);
        tilt(26, 0, -30);
        break;
      case 8:
        spin_barrels();
        break;
      case 3:
        spin_barrels();
        tilt(17, 60, int16_t(w->tilt_left));
        tilt(26, 60, int16_t(w->tilt_right));
        break;
      default:
        break;
    }
  }
  // Applied in any state. At zero the joint is left as it was, so clearing the aim in em0d_hit
  // stops this override.
  if (w->aim != 0)
    if (Mat4* t = local(9)) calc_rot_matrix3_y(*t, w->aim);
}

// Takes one frame's hits in order: weapon parts, deflection, hit burst, armour of the struck side,
// sounds, then damage and reaction. Armour is counted before enemy_take_hit, so a hit that only
// pushes still wears the plates down. Returns 1 only when the reaction state was set.
int32_t em0d_hit(EnemyObject* e) {
  Em0dWork* w = em0d_work(e);
  if (w == nullptr) return 0;
  // Counted before the test for hits taken, so a part's strike registers even in a frame when the
  // enemy itself is not hit.
  if (any_part_struck(e)) ++w->part_struck;
  if (e->hits_taken == 0) return 0;

  // A deflected hit leaves before the burst, the armour and enemy_take_hit, so it costs no plate.
  if (hit_reaction(e) == kReactionDeflected) {
    fx00_spawn_sparks(joint_world_point(e, kSparkJoint));
    if (hit_source(e) == kHitFromPlayer && hit_weapon_class(e) == 0)
      sound_at_joint(e, 0x0300070f, kSparkJoint);
    return 0;
  }

  // The first hit opens a window of 480 that counters runs down; later hits raise the burst
  // without extending it. A hit after it has closed starts again at 1.
  if (w->hit_window != 0) {
    ++w->hit_burst;
  } else {
    w->hit_window = 480;
    w->hit_burst = 1;
  }

  const HitVolume* struck = e->last_hit.own_volume.get();
  // The null test matters because volume also returns null for a missing index, and two nulls
  // would otherwise match as a side hit.
  const bool left = struck != nullptr && struck == volume(e, 1);
  const bool right = struck != nullptr && struck == volume(e, 2);
  e->effect_params[3] = left ? 10 : right ? 19 : 0;

  bool bare = false;
  for (uint32_t side = 0; side < 2; ++side) {
    if (!(side == 0 ? left : right)) continue;
    int8_t& count = side == 0 ? w->armour_left : w->armour_right;
    const int8_t other = side == 0 ? w->armour_right : w->armour_left;
    if (count < 0) {
      bare = true;
      continue;
    }
    ++count;
    // Plates go at stages 1, 3 and 5, and halving gives rows 0, 1 and 2. With number 0 those are
    // hits 1, 3 and 5 on that side; otherwise the 9 taken off moves them to hits 10, 12 and 14.
    const int32_t stage = e->number != 0 ? count - 9 : count;
    if (stage == 1 || stage == 3 || stage == 5) armour_row(e, Em0dArmour[side][stage / 2]);
    // The last plate marks the side bare with -1. The final break is requested only when the other
    // side is already negative, so it comes with the second side lost.
    if (stage == 5) {
      count = -1;
      if (other < 0) w->final_break = 1;
    }
  }

  // The flagged sound wins over the other two. The hit that removes the last plate still sounds
  // armoured, because bare is set only when the side was negative beforehand.
  const uint32_t sound = (hit_flags(e) & 0x1000) ? 0x44000d02 : bare ? 0x43000d02 : 0x42000d02;
  sound_at_joint(e, sound, kSparkJoint);
  if (const int32_t own = int32_t(e->last_hit.param20); own != -1)
    sound_at_joint(e, uint32_t(own), kSparkJoint);

  int32_t result = 0;
  if (enemy_take_hit(e, 1) != 0) {
    obj_push_start(e, 10.0f, 6, 0);
  } else {
    // The reaction may cut an attack short, so the spheres return to normal size over 20 frames
    // and the angles read by em0d_post_pose are cleared.
    for (uint32_t i = 0; i < kEm0dSpheres; ++i) sphere_place(e, i, false, 20);
    w->aim = w->spin = 0;
    w->tilt_left = w->tilt_right = 0;
    enemy_state_set(e, act::kStateReaction, hit_reaction(e));
    // The reaction owns the enemy until its flinch ends: no think in between.
    e->busy = 1;
    result = 1;
  }

  if (e->hp < 0) sound_at(e, 0x46000d02, e->position);
  // At half the hit points or less, a living enemy in the main sub-mode loses the armour it has
  // left. With a maximum of 8500 this starts at 4250. The -2 makes later hits skip the stages
  // without dropping plates one by one.
  if (e->hp >= 0 && e->hp <= e->hp_max / 2 && e->think_mode == 1 && e->think_sub == 0) {
    // Only a side still plated is stripped; a hit after the strip leaves the break consumed.
    bool stripped = false;
    for (int8_t* c : {&w->armour_left, &w->armour_right})
      if (*c >= 0) {
        *c = -2;
        stripped = true;
      }
    if (stripped) w->final_break = 1;
  }
  if (e->hp < 0 && (area_is(kAreaCourt) || area_is(kAreaCourt2))) game_flag_set(kDefeatFlag);
  return result;
}

// Creates one piece, shows a single part of its model, places it at the enemy's joint and flings
// it. An unknown record or a failed creation leaves nothing behind.
void em0d_debris_spawn(EnemyObject* e, uint32_t record) {
  if (record >= 8) return;
  const Em0dDebris& r = Em0dDebrisRecords[record];
  GameObject* piece =
      obj_create(ObjectCreateParams{kDebrisClass, kDebrisKind, 0, 1, 0, 0, kCreateBuildModel});
  if (piece == nullptr) return;
  piece->owner = e;
  if (Model* m = piece->model.get()) {
    // All parts are hidden first, so only the record's own part is seen.
    for (uint32_t p = 0; p < m->part_count; ++p) part_hide(m, p);
    part_show(m, r.part);
    if (ModelJoint* j = model_joint(m, r.joint)) Vu0RotateMatrixXYZ(j->local, j->local, r.rotation);
  }
  // The joint and sound word are stored on the piece itself, so they stay with it after this call.
  piece->number = r.joint;
  piece->reserved = r.sound;
  // The offset is turned and moved by the enemy joint's world matrix; without that matrix the
  // piece starts at the enemy's own position.
  if (const Mat4* at = model_world_matrix(model_of(e), r.enemy_joint)) {
    Vec4 p{};
    Vu0ApplyMatrix(p, *at, r.offset);
    piece->position = p;
  } else {
    piece->position = e->position;
  }
  // Set after both branches, so the position is a proper point whichever one supplied it.
  piece->position.w = 1.0f;
  piece->angles.y = e->angles.y;
  if (JointBodySet* set = piece->joint_bodies.get()) jbody_kick_random(set, r.joint);
  se_request(0x4e000d02, int32_t(emu::to_addr(piece)), &piece->position, 0, 0, 0, 0);
}
