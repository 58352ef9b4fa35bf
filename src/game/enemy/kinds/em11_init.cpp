// em11's set-up with its hit-effect block and morph sequence, its draw and extra callbacks, its
// strike window, its block and its flight steps.
#include <cmath>
#include <cstring>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_sequence.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_player.h"
#include "game/enemy/kinds/em11_internal.h"
#include "game/enemy/kinds/em11_pending.h"
#include "game/enemy/core/kind_hit_fx.h"
#include "game/enemy/core/kind_setup.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/sound/sound_services.h"

namespace {

// Sets up an em11 and supplies the flight, sound, sequence and hand-volume helpers that its states
// share. em11_init clears the Em11Work block at the front of the extra work, puts the sequence
// player behind it and leaves the think routine on its appearing branch. Later code reaches the
// block through em11::work, and the flight helpers carry their speed in move_vel from one call to
// the next. The offset table for the hit effects is copied once and shared until the console's
// static generation changes.
constexpr uint16_t kObjStepsAlways = 0x4;
constexpr uint32_t kCollNoFloor = 0x1;
constexpr float kShape = 40.0f;
constexpr KindVolume kVolume{0, {0.0f, 0.0f, 0.0f, 1.0f}, 25.0f, 0x80000000};
// The morph sequence player lies behind the block in the extra work.
constexpr uint32_t kSeqOffset = 96;
// em11_init assigns a whole fresh Em11Work at the start of the extra work, so a block larger than
// 96 bytes would overlap the sequence player. Raise kSeqOffset along with the block.
static_assert(sizeof(Em11Work) <= kSeqOffset);

// Joint 0 alone, then joint 0's matrix on each of the thirteen offset points.
constexpr KindFxPoint kPoints[] = {
    {0, kFxAlone, 20}, {0, 0x40, 15}, {0, 0x41, 15}, {0, 0x42, 15}, {0, 0x43, 15},
    {0, 0x44, 15},     {0, 0x45, 15}, {0, 0x46, 15}, {0, 0x47, 15}, {0, 0x48, 15},
    {0, 0x49, 15},     {0, 0x4a, 15}, {0, 0x4b, 15}, {0, 0x4c, 15},
};
// In the lists below, plain numbers index kPoints, G parts one group from the next and E ends the
// list.
constexpr uint8_t G = kFxGroup, E = kFxListEnd;
constexpr uint8_t kAll[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, E};
// Joint 0 leads, then the middle points with z from -10 to 0, then those at z 20 and those at z
// -18 to -30. Index n goes with offset n - 1, so 6 is {-15, 30, 0}.
constexpr uint8_t kOutward[] = {0, G, 6, 7, 8, 9, G, 1, 2, 3, 4, 5, 10, 11, 12, 13, E};
constexpr uint8_t kInward[] = {1, 2, 3, 4, 5, 10, 11, 12, 13, G, 6, 7, 8, 9, G, 0, E};
const KindFxSource kHitFx{
    {14, 0, 0, 0},
    kPoints,
    sizeof kPoints / sizeof kPoints[0],
    kind_fx_lists(kAll, kOutward, kInward, kAll, kAll, kAll, kAll),
    {{0, {0, 0}, 0.0f}, {0, {0, 0}, 0.0f}},
    {0, 0, 0, 0},
};
constexpr Vec4 kOffsets[13] = {
    {0, 25, 20, 1},   {-25, 8, 20, 1},  {25, 8, 20, 1},    {-15, -20, 20, 1}, {15, -20, 20, 1},
    {-15, 30, 0, 1},  {18, 26, -3, 1},  {-24, 5, -10, 1},  {26, 1, -2, 1},    {-12, 22, -23, 1},
    {12, 16, -24, 1}, {-9, -8, -30, 1}, {17, -12, -18, 1},
};

constexpr Vec4 kFirstPatrolPoint{1100.0f, 250.0f, 417.0f, 1.0f};
constexpr uint16_t kPatrolMode = 0x8000;

KindFxCache g_fx;
KindFxCache g_offsets;
Em11Work g_spare{};

void hit_fx_setup(EnemyObject* e) {
  kind_hit_fx_set(e, kHitFx, g_fx);
  // The stored address counts only for the generation it was made in, so a new generation forces a
  // fresh copy. A failed allocation stores 0, which makes the next set-up try again.
  if (g_offsets.block == 0 || g_offsets.generation != emu::console_static_generation()) {
    void* at = emu::console_static_bytes(sizeof kOffsets, 16);
    if (at != nullptr) std::memcpy(at, kOffsets, sizeof kOffsets);
    g_offsets.block = at != nullptr ? emu::to_addr(at) : 0;
    g_offsets.generation = emu::console_static_generation();
  }
  e->effect_data[2] = emu::cptr<uint8_t>(g_offsets.block);
  e->hit_effect = {};
}

// Any early return leaves e->sequence untouched: it is set only after the player is bound to the
// model and put on sequence 0. The code that plays sequences tests the field for null, so an em11
// without one still runs.
void sequence_setup(EnemyObject* e) {
  uint8_t* extra = e->extra_work.get();
  if (extra == nullptr || e->model.get() == nullptr) return;
  const uint32_t data = seqreg_find_ssq(e->class_id, e->kind, e->sub);
  if (data == 0) return;
  auto* p = reinterpret_cast<SequencePlayer*>(extra + kSeqOffset);
  seq_init(p);
  if (!seq_bind(p, data, e->model.get())) return;
  seq_set(p, 0);
  e->sequence = emu::cptr<SequencePlayer>(emu::to_addr(p));
}

float approach(float v, float to, float accel) { return v + (v > to ? -accel : accel); }
// The limit is soft: a speed past it is scaled down, not clamped. With v 4.5, accel 0.18, limit
// 4.5 and damping 0.95 the speed becomes 4.68, then 4.446. A negative accel pushes away from the
// target, and an accel of 0 coasts on the present speed.
float axis(float v, float pos, float to, float limit, float accel, float damping) {
  v = pos > to ? v - accel : v + accel;
  if (std::fabs(v) > limit) v *= damping;
  return v;
}

}  // namespace

namespace em11 {

Em11Work& work(GameObject* o) {
  if (Em11Work* w = em11_work(o)) return *w;
  DbgReportOnce("em11 without its block", o != nullptr ? o->kind : -1);
  // The spare is shared and is cleared on each fallback, so nothing written to it lasts beyond the
  // next one, not even through a reference taken earlier.
  g_spare = Em11Work{};
  return g_spare;
}

uint32_t rnd() { return rand_int32(); }

void fly3(EnemyObject* e, const Vec4& to, float limit, float accel) {
  Vec4& v = e->move_vel;
  v.x = axis(v.x, e->position.x, to.x, limit, accel, 0.98f);
  v.y = axis(v.y, e->position.y, to.y, limit, accel, 0.98f);
  v.z = axis(v.z, e->position.z, to.z, limit, accel, 0.98f);
  e->position.x += v.x;
  e->position.y += v.y;
  e->position.z += v.z;
}

void flyxz(EnemyObject* e, const Vec4& to, float limit, float accel) {
  Vec4& v = e->move_vel;
  v.x = axis(v.x, e->position.x, to.x, limit, accel, 0.95f);
  v.z = axis(v.z, e->position.z, to.z, limit, accel, 0.95f);
  e->position.x += v.x;
  e->position.z += v.z;
}

// The last two parameters are accel then limit, the reverse of fly3 and flyxz. Both are floats, so
// the compiler will not catch a swap.
void flyy(EnemyObject* e, const Vec4& to, float accel, float limit) {
  Vec4& v = e->move_vel;
  v.y = axis(v.y, e->position.y, to.y, limit, accel, 0.95f);
  e->position.y += v.y;
}

// The two phases run apart: the first moves the height at the caller's rate, the second tilts
// angles.x by up to 127 either way in about 126 calls a cycle. Both wrap at a full turn.
void bob(EnemyObject* e, float rate, float amplitude) {
  constexpr float kTurn = 6.2831855f;
  Em11Work& w = work(e);
  w.bob_phase[0] = std::fmod(w.bob_phase[0] + rate, kTurn);
  // Whole units only: a small amplitude adds nothing.
  e->position.y += std::trunc(std::sin(w.bob_phase[0]) * amplitude);
  w.bob_phase[1] = std::fmod(w.bob_phase[1] + 0.05f, kTurn);
  e->angles.x = int16_t(std::trunc(std::sin(w.bob_phase[1]) * 127.0f));
}

Vec4 target_at(const EnemyObject* e) {
  const Vec4* t = e->target_point.get();
  return t != nullptr ? *t : e->position;
}

// Vertical speed is ignored, so an em11 that still climbs or sinks can count as slow.
bool slow(const EnemyObject* e) {
  return std::fabs(e->move_vel.x) < 0.5f && std::fabs(e->move_vel.z) < 0.5f;
}

void face(EnemyObject* e, int32_t step) {
  const Vec4 t = target_at(e);
  obj_turn_toward_point(e, t.x, t.z, step);
}

void sound(EnemyObject* e, uint32_t id) {
  Vec4 at = e->position;
  if (const Model* m = e->model.get()) at = m->root.row[3];
  se_request(id, 0, &at, 0, 0, 0, 0);
}

// The value in next is only stored here; sequence_step switches to it once sequence 0 has reached
// its end.
void seq_restart(EnemyObject* e, uint8_t next) {
  work(e).next_seq = next;
  e->step = 0;
  if (SequencePlayer* p = e->sequence.get()) seq_set(p, 0);
}

bool special(uint8_t mode) {
  constexpr uint32_t kModeChallenge = 0x1000;
  GameObject* p = obj_player();
  if (p == nullptr || (mode_flags() & kModeChallenge) || p->kind == 3 || p->kind > 4)
    return false;
  const Em11PlayerFields& f = em11_player_fields(p);
  return f.special_mode == mode && f.special_word != 0;
}

void hand_volumes(EnemyObject* e, bool on) {
  GameObject* hand = e->children[0].get();
  if (hand == nullptr || !obj_is_valid(hand)) return;
  if (on)
    hit_volume_activate_all(hand);
  else
    hit_volume_deactivate_all(hand);
}

}  // namespace em11

Em11Work* em11_work(GameObject* o) {
  if (o == nullptr || o->class_id != 2 || o->kind != kEm11Kind) return nullptr;
  return emu::cptr<Em11Work>(enemy_of(o)->kind_work).get();
}

bool em11_is_marked(GameObject* o) {
  const Em11Work* w = em11_work(o);
  return w != nullptr && ((w->flags & kEm11Escaping) || w->snatching != 0);
}

// Order matters here: kind_work must be set before work() is called, or the shared spare would be
// filled in instead of this enemy's block. The block is cleared before its fields are set.
void em11_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->flags |= kObjStepsAlways;
  e->body_flags |= em11::kBodyNoPush;
  e->coll_flags = kCollNoFloor;
  e->hit_state = 0;
  e->target_level = 0;
  e->frame_hook = obj_code_register(em11_draw_cb);
  e->extra_cb = obj_code_register(em11_extra);
  e->strike_window_cb = enemy_window_cb_register(em11_strike_window);
  Vec4 size{kShape, kShape, 0.0f, 1.0f};
  collision_sphere_add(e, &size, nullptr, nullptr);
  enemy_shapes_set(e->kind, kShape, kShape, kShape, kShape);
  kind_volumes_setup(e, &kVolume, 1);
  if (Model* m = e->model.get()) model_show_only_group(m, 0);
  hit_fx_setup(e);
  // Think sub 2 makes the first think enter the appear state, with the low four bits of spawn_mode
  // as its sub-state.
  enemy_think_set(e, 0, 2);
  e->busy = 0;
  e->turn_count = 0;
  e->turn_angle = 0;
  if (uint8_t* extra = e->extra_work.get()) e->kind_work = emu::to_addr(extra);
  Em11Work& w = em11::work(e);
  w = Em11Work{};
  w.home_y = e->position.y;
  w.target_pt = kFirstPatrolPoint;
  w.limit_index = uint8_t(em11::rnd() & 7);
  sequence_setup(e);
  // In patrol mode spawn_mode 0xf selects the instant appearance, and target_point is aimed at the
  // block's own point. The home height of 250 matches the y of the patrol points.
  if (mode_flags() & kPatrolMode) {
    e->spawn_mode = 0xf;
    w.patrol = 1;
    e->target_point = &w.target_pt;
    w.patrol_set = uint8_t(em11::rnd() & 1);
    w.home_y = 250.0f;
  }
}

void em11_draw_cb(GameObject* o) { kind_volumes_refresh(o); }

// Scales each axis row of the root matrix by its own factor, and the root's height too: with
// scale.y at 0.5, a root at y 250 is drawn at 125. Its x and z stay put.
void em11_extra(GameObject* o) {
  Model* m = o->model.get();
  if (m == nullptr) return;
  const float s[3] = {o->scale.x, o->scale.y, o->scale.z};
  for (int r = 0; r < 3; ++r) {
    m->root.row[r].x *= s[r];
    m->root.row[r].y *= s[r];
    m->root.row[r].z *= s[r];
  }
  m->root.row[3].y *= o->scale.y;
}

uint8_t em11_strike_window(GameObject*) { return kWindowNone; }
