// em2a's set-up with its hit-effect block, its main and its think: the host choice with its
// eligibility rules, the latch chance, the attach point on the host's joint and the hover bob.
#include <array>
#include <cstring>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/effect/joint_position.h"
#include "game/effect2/fx30.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/kinds/em2a.h"
#include "game/enemy/core/kind_common.h"
#include "game/enemy/core/kind_hit_fx.h"
#include "game/enemy/core/kind_setup.h"
#include "game/object/collision_sphere.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "sdk/vu0_math.h"

namespace {

constexpr float kSize = 20.0f;
constexpr uint32_t kCollNoFloorNoPush = 3;
constexpr KindVolume kVolume{0, {0.0f, 0.0f, 0.0f, 1.0f}, 25.0f, 0x80000000};

constexpr float kBobAmps[4] = {3.0f, 2.0f, 1.0f, 0.5f};
// Masks for chance(), which tests one of 32 bits: four set bits give 4 in 32, and the eight in
// kLatchEnemy give 8 in 32.
constexpr uint32_t kPlayerHostMask = 0x0000000f;
constexpr uint32_t kLatchPlayer = 0x0000000f, kLatchEnemy = 0x000000ff;
constexpr float kNearest = 1000000.0f;
constexpr float kClimb = 200.0f;
constexpr uint8_t kBobClimb = 5;

// HostKindTable: by a candidate's set_param, the kind it must have (0xff: any).
constexpr uint8_t kAnyKind = 0xff;
// Entries 0 to 6 accept any kind, entry 8 wants kind 0x01 and the others want kind 0x00. The index
// must be below 24, which em2a_eligible checks before reading.
constexpr uint8_t kHostKind[24] = {kAnyKind, kAnyKind, kAnyKind, kAnyKind, kAnyKind, kAnyKind,
                                   kAnyKind, 0x00,     0x01,     0x00,     0x00,     0x00,
                                   0x00,     0x00,     0x00,     0x00,     0x00,     0x00,
                                   0x00,     0x00,     0x00,     0x00,     0x00,     0x00};
// AttachTable: by the host's kind, plus 2 for an enemy; every offset is (0, 0, 0).
struct AttachRow {
  Vec4 offset;
  uint8_t joint;
};
constexpr uint32_t kAttachRows = 34;
constexpr uint8_t kAttachJoints[14] = {16, 15, 10, 17, 18, 19, 16, 16, 19, 17, 19, 17, 17, 10};
constexpr std::array<AttachRow, kAttachRows> attach_table() {
  std::array<AttachRow, kAttachRows> t{};
  for (uint32_t row = 0; row < kAttachRows; ++row)
    t[row] = AttachRow{{0.0f, 0.0f, 0.0f, 1.0f}, row < 14 ? kAttachJoints[row] : uint8_t(0)};
  return t;
}
constexpr std::array<AttachRow, kAttachRows> AttachTable = attach_table();
// A host whose row lies past the table (enemy kinds above 0x1f) hangs the pest on joint 0, as
// the table's last rows do.
constexpr AttachRow kAttachPast{{0.0f, 0.0f, 0.0f, 1.0f}, 0};
constexpr uint8_t kNoKinds[] = {0x2a, 0x26, 0x27};

// The hit-effect block: joint 0, then joint 0's matrix on offset vector n; the offset vector
// block (table C) is the kind's own, and the footstep sparks slot stays empty.
constexpr KindFxPoint kPoints[] = {
    {0, kFxAlone, 10}, {0, 0x40, 8}, {0, 0x41, 8}, {0, 0x42, 8}, {0, 0x43, 8},
    {0, 0x44, 8},      {0, 0x45, 8}, {0, 0x46, 8}, {0, 0x47, 8}, {0, 0x48, 8},
    {0, 0x49, 8},      {0, 0x4a, 8}, {0, 0x4b, 8}, {0, 0x4c, 8},
};
constexpr uint8_t G = kFxGroup, E = kFxListEnd;
constexpr uint8_t kAll[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, E};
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
constexpr Vec4 kOffsets{0.0f, 12.5f, 10.0f, 1.0f};

KindFxCache g_fx;
KindFxCache g_offsets;
Em2aKindWork g_none{};

void hit_fx_setup(EnemyObject* e) {
  kind_hit_fx_set(e, kHitFx, g_fx);
  // The offset vector is copied into console memory once and reused until the static generation
  // changes. If the allocation fails, the block stays 0, so the next set-up tries again.
  if (g_offsets.block == 0 || g_offsets.generation != emu::console_static_generation()) {
    void* at = emu::console_static_bytes(sizeof kOffsets, 16);
    if (at != nullptr) std::memcpy(at, &kOffsets, sizeof kOffsets);
    g_offsets.block = at != nullptr ? emu::to_addr(at) : 0;
    g_offsets.generation = emu::console_static_generation();
  }
  e->effect_data[2] = emu::cptr<uint8_t>(g_offsets.block);
  e->hit_effect = {};
}

// Bits 8 to 12 of the draw pick one bit of the mask, and the result is whether it is set. With
// mask 0x0f a draw of 0x300 picks bit 3 and succeeds, while 0x900 picks bit 9 and fails.
bool chance(uint32_t mask) {
  const uint32_t v = frand_step(g_System.fast_random[0]);
  return ((mask >> ((v >> 8) & 31)) & 1) != 0;
}

// em2a_init starts the think here at sub-step 2, which enters state 4 (appear) with the low four
// bits of spawn_mode. Sub-step 1 waits until the target is nearer than 400 before mode 1 starts
// choosing hosts; sub-step 0 goes there at once.
void think_mode0(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (e->think_sub) {
    case 0:
      enemy_think_set(e, 1);
      return;
    case 1:
      if (e->target_distance < 400.0f) enemy_think_set(e, 1);
      return;
    case 2:
      enemy_state_set(e, 4, e->spawn_mode & 15, 0);
      return;
    default:
      return;
  }
}

// Empty because em2a_main runs em2a_bob after the state's routine, whichever state is current.
void hover(GameObject*) {}
void latch_state(GameObject* o) { em2a_latch(o); }
void react_state(GameObject* o) {
  static constexpr EnemyStep kReactions[31] = {
      em2a_react, em2a_react, em2a_react, em2a_react, em2a_react, em2a_react, em2a_react,
      em2a_react, em2a_react, em2a_react, em2a_react, em2a_react, em2a_react, em2a_react,
      em2a_react, em2a_react, em2a_react, em2a_react, em2a_react, em2a_react, em2a_react,
      em2a_react, em2a_react, em2a_react, em2a_react, em2a_react, em2a_react, em2a_react,
      em2a_react, em2a_react, em2a_react};
  // Run while hit_stop counts too; a code past slot 30 runs slot 0 (the dispatcher's fallback).
  enemy_step_run(o, enemy_steps(kReactions), o->sub_state);
}
void appear_state(GameObject* o) { em2a_appear(o); }

constexpr EnemyStep kThink[] = {think_mode0, em2a_think, em2a_think, em2a_think,
                                em2a_think,  em2a_think, em2a_think, em2a_think};
constexpr EnemyStep kStates[] = {hover, hover, latch_state, react_state, appear_state,
                                 hover, hover, hover,       hover};

}  // namespace

// Without extra work the caller gets one shared block, cleared on each such call, so the reference
// can be used but nothing written there is kept.
Em2aKindWork& em2a_kw(GameObject* o) {
  if (o != nullptr && o->extra_work.get() != nullptr)
    return *reinterpret_cast<Em2aKindWork*>(o->extra_work.get());
  DbgReportOnce("em2a without kind work", o != nullptr ? o->kind : 0);
  g_none = Em2aKindWork{};
  return g_none;
}

// The host is stored as a console address and checked again on each call. The player is accepted
// by identity alone, any other object only while obj_is_valid holds. A stale address gives null
// but is not cleared here.
GameObject* em2a_host(GameObject* o) {
  const uint32_t at = em2a_kw(o).host;
  GameObject* h = at != 0 ? emu::to_ptr<GameObject>(at) : nullptr;
  return h != nullptr && (h == obj_player() || obj_is_valid(h)) ? h : nullptr;
}

void em2a_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->flags |= kObjCameraTest;
  e->body_flags |= act::kBodyNoPush;
  e->coll_flags = kCollNoFloorNoPush;
  e->hit_state = 0;
  e->target_level = 0;
  e->frame_hook = obj_code_register(em2a_draw_cb);
  Vec4 size{kSize, kSize, 0.0f, 1.0f};
  collision_sphere_add(e, &size, nullptr, nullptr);
  enemy_shapes_set(e->kind, kSize, kSize, kSize, kSize);
  kind_volumes_setup(e, &kVolume, 1);
  if (Model* m = e->model.get()) model_show_only_group(m, 0);
  hit_fx_setup(e);
  e->busy = 0;
  enemy_think_set(e, 0, 2);
  e->turn_count = 0;
  e->turn_angle = 0;
  Em2aKindWork& w = em2a_kw(e);
  w = Em2aKindWork{};
  w.attach_point = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  w.fly_vel = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  fx30_spawn_on_enemy(e);
}

// A frame in which em2a_hit_step reports a hit, or in which busy is set, skips the think, so host
// and state are not chosen anew. The attach point is refreshed last, after the state and the bob
// have moved em2a.
void em2a_main(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em2aKindWork& w = em2a_kw(e);
  if (em2a_hit_step(e) == 0 && e->busy == 0) kind_call(kThink, e->think_mode, e);
  e->target_point = &w.attach_point;
  obj_push_step(e);
  kind_call(kStates, e->state, e);
  em2a_bob(e);
  // An attach point above em2a restarts the small bob, replacing even a climb. While that lasts,
  // each frame sets the angle to 0 and steps it to 16, so the bob adds only a slight rise instead
  // of swinging.
  if (w.attach_point.y > e->position.y) w.bob_mode = 2;
  em2a_attach_update(e);
}

void em2a_draw_cb(GameObject* o) { kind_volumes_refresh(o); }

// em2a_bob works this off at 3 units a call: after 66 calls 2 units are left, and the 67th takes
// it to -1 and ends the climb, 201 units up before the sway is added.
void em2a_climb(GameObject* o) {
  Em2aKindWork& w = em2a_kw(o);
  w.bob_mode = kBobClimb;
  w.rise_left = kClimb;
}

// The candidate must really be an enemy, since it is cast before any test; em2a_choose_host passes
// objects from the class-2 list.
bool em2a_eligible(const GameObject* c) {
  const auto* e = static_cast<const EnemyObject*>(c);
  for (uint8_t k : kNoKinds)
    if (c->kind == k) return false;
  if (c->routine >= kRoutineEnd || c->state == 4 || e->fast_mode != 0 || e->hp <= 0) return false;
  // A set parameter without an entry in the table names no host rule: not a host.
  if (e->place_param >= sizeof kHostKind) return false;
  // With place_param 8 only a kind 0x01 enemy passes; with 3 any kind not in kNoKinds does.
  const uint8_t want = kHostKind[e->place_param];
  return want == kAnyKind || want == c->kind;
}

// The first draw returns the player outright, without looking at hp. Otherwise the nearest
// eligible enemy wins, the earlier in the list on equal distance. If none is eligible, a player
// with hp left is the fallback; an empty list starts a climb and gives no host.
GameObject* em2a_choose_host(GameObject* o) {
  GameObject* player = obj_player();
  if (chance(kPlayerHostMask)) return player;
  ObjectManager* m = obj_manager();
  ObjectNode* first = m->head[obj_list_of(2)].get();
  if (first == nullptr) {
    em2a_climb(o);
    return nullptr;
  }
  GameObject* best = nullptr;
  float nearest = kNearest;
  for (ObjectNode* n = first; n != nullptr; n = n->next.get()) {
    GameObject* c = n->object.get();
    if (c == nullptr || c == o || !em2a_eligible(c)) continue;
    const float d = calc_vec_distance(c->position, o->position);
    if (d < nearest) {
      nearest = d;
      best = c;
    }
  }
  if (best != nullptr) return best;
  return player != nullptr && static_cast<ActorObject*>(player)->hp > 0 ? player : nullptr;
}

// The host is stored even when the latch draw fails and em2a goes back to hovering in state 0.
// Without a host no latch draw is made.
void em2a_think(GameObject* o) {
  GameObject* host = em2a_choose_host(o);
  em2a_kw(o).host = host != nullptr ? emu::to_addr(host) : 0;
  const uint32_t mask = host != nullptr && host->class_id == 0 ? kLatchPlayer : kLatchEnemy;
  if (host != nullptr && chance(mask))
    enemy_state_set(o, 2, 0, 0);
  else
    enemy_state_set(o, 0, 0, 0);
}

void em2a_attach_update(GameObject* o) {
  Em2aKindWork& w = em2a_kw(o);
  GameObject* host = em2a_host(o);
  // The address is dropped so that an object created there later is not taken for the host. The
  // attach point keeps its last value, and unlike the ending host below, this case starts no
  // climb.
  if (host == nullptr) {
    w.host = 0;
    return;
  }
  if (host->routine >= kRoutineEnd) {
    w.host = 0;
    em2a_climb(o);
    return;
  }
  // An enemy of kind 0x01 uses row 3, joint 17; one of kind 0x0c uses row 14, joint 0.
  const uint32_t row = host->kind + (host->class_id == 2 ? 2u : 0u);
  const AttachRow& r = row < kAttachRows ? AttachTable[row] : kAttachPast;
  Vec4 at = host->position;
  joint_world_position(host, uint16_t(0x8000 | r.joint), &at);
  Vec4 off = r.offset;
  // Only x and z turn with the host's heading; the height is added unrotated afterwards.
  obj_offset_rotated(at, Vec4{off.x, 0.0f, off.z, 1.0f}, host->angles.y);
  at.y += off.y;
  w.attach_point = Vec4{at.x, at.y, at.z, 1.0f};
}

// Modes 0, 2 and 5 set up a motion and fall through into 1, 3 and 6, which run it. Mode 1 steps 16
// of 4096 a call, so after 256 calls the angle wraps and mode 0 draws a new amplitude. Mode 3
// repeats until something else sets bob_mode.
void em2a_bob(GameObject* o) {
  Em2aKindWork& w = em2a_kw(o);
  switch (w.bob_mode) {
    case 0:
      w.bob_mode = 1;
      w.bob_amp = kBobAmps[rand_int32() & 3];
      [[fallthrough]];
    case 1:
      w.bob_angle = uint16_t((w.bob_angle + 16) & 0xfff);
      if (w.bob_angle < 16) w.bob_mode = 0;
      break;
    case 2:
      w.bob_angle = 0;
      w.bob_amp = 0.5f;
      w.bob_mode = 3;
      [[fallthrough]];
    case 3:
      w.bob_angle = uint16_t((w.bob_angle + 16) & 0xfff);
      break;
    case 5:
      w.bob_mode = 6;
      w.bob_angle = 0;
      w.bob_amp = 0.5f;
      [[fallthrough]];
    case 6:
      w.rise_left -= 3.0f;
      o->position.y += 3.0f;
      w.bob_angle = uint16_t((w.bob_angle + 16) & 0xfff);
      // With the angle back at 0 the last climbing call adds no sway, and the next call starts a
      // normal bob.
      if (w.rise_left < 0.0f) {
        w.bob_angle = 0;
        w.rise_left = 0.0f;
        w.bob_mode = 0;
      }
      break;
    default:
      break;
  }
  // The sine is added to the height as a speed, so the swing is far larger than bob_amp: half a
  // turn adds up to about 81 times the amplitude, some 244 units for 3.0.
  o->position.y += calc_sin(w.bob_angle) * w.bob_amp;
}
